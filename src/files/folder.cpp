#include "files/folder.h"
#include "files/oserror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>

namespace {

// The folders kept open between files. Dropped files mostly come from a few
// folders; each kept one holds a descriptor beside the batch's copies.
constexpr std::size_t most_recent_folders = 8;

bool leads_nowhere(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

} // namespace

std::optional<Descriptor> open_folder(const std::string &directory, const std::string &shown_path)
{
    Descriptor folder(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        return folder;
    if (leads_nowhere(errno))
        return std::nullopt;
    throw OsError(errno, shown_path);
}

FileSystemFacts::FileSystemFacts(int fd)
{
    struct statfs fs;
    type = fstatfs(fd, &fs) == 0 ? long(fs.f_type) : 0;
}

// A folder kept open cannot be freed, so no other folder of its file system
// can take its inode number meanwhile: where the path leads to that number
// now, it leads to this very folder, as if opened again.
std::shared_ptr<const OpenFolder> RunFolders::folder_at(const std::string &directory, const std::string &shown_path)
{
    struct stat st;
    if (stat(directory.c_str(), &st) != 0) {
        if (leads_nowhere(errno))
            return nullptr;
        throw OsError(errno, shown_path);
    }
    if (!S_ISDIR(st.st_mode))
        return nullptr;
    const auto known = std::find_if(recent.begin(), recent.end(), [&](const auto &folder) {
        return folder->device == st.st_dev && folder->inode == st.st_ino;
    });
    std::shared_ptr<const OpenFolder> folder = known != recent.end() ? *known : opened(directory, shown_path);
    if (!folder)
        return nullptr;
    if (known != recent.end())
        recent.erase(known);
    else if (recent.size() == most_recent_folders)
        recent.erase(recent.begin());
    recent.push_back(folder);
    return folder;
}

// The path may lead elsewhere by now than where it led a moment ago: the
// folder is what the descriptor opened.
std::shared_ptr<const OpenFolder> RunFolders::opened(const std::string &directory, const std::string &shown_path)
{
    std::optional<Descriptor> descriptor = open_folder(directory, shown_path);
    if (!descriptor)
        return nullptr;
    struct stat st;
    if (fstat(descriptor->get(), &st) != 0)
        throw OsError(errno, shown_path);
    auto folder = std::make_shared<OpenFolder>(OpenFolder{std::move(*descriptor), st.st_dev, st.st_ino, nullptr});
    folder->file_system = file_system_of(*folder);
    return folder;
}

std::shared_ptr<FileSystemFacts> RunFolders::file_system_of(const OpenFolder &folder)
{
    const auto known = std::find_if(file_systems.begin(), file_systems.end(),
                                    [&](const auto &f) { return f.first == folder.device; });
    if (known != file_systems.end())
        return known->second;
    file_systems.emplace_back(folder.device, std::make_shared<FileSystemFacts>(folder.descriptor.get()));
    return file_systems.back().second;
}
