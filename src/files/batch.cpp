#include "files/batch.h"
#include "files/oserror.h"
#include "files/paths.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

// A group ends after so many copies or bytes of input, or when the run does.
constexpr std::size_t most_group_copies = 1024;
constexpr std::size_t most_group_bytes = std::size_t(64) << 20;

// Gives the copy, once on the disk, the first free name, or the next free one
// when that turns up taken by the time it is named (even by a dangling
// link); nothing is ever replaced. Returns the path it was given. The copy
// stays open until its name is on the disk, which a flush through it tells.
std::string name_copy(WrittenCopy &copy)
{
    copy.file.flush_to_disk();
    while (!copy.file.name_as(copy.names.name(), joined_path(copy.directory, copy.names.name())))
        copy.names.next();
    return joined_path(copy.directory, copy.names.name());
}

} // namespace

WrittenCopy::WrittenCopy(Descriptor folder, std::string directory, NameSearch names, OutputFile file,
                         std::size_t input_bytes, const std::string &shown_input)
    : folder(std::move(folder))
    , directory(std::move(directory))
    , names(std::move(names))
    , file(std::move(file))
    , input_bytes(input_bytes)
{
    struct stat status;
    if (fstat(this->folder.get(), &status) != 0)
        throw OsError(errno, shown_input);
    folder_device = status.st_dev;
    folder_inode = status.st_ino;
}

std::size_t raise_open_file_limit_for_copies()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return most_group_copies;
    // Two groups of copies, two descriptors each, and some to spare.
    return std::clamp<std::size_t>((std::size_t(limit.rlim_cur) - 64) / 4, 1, most_group_copies);
}

CopyBatch::CopyBatch(std::function<void(const SettledCopy &)> settled)
    : settled(std::move(settled)), most_copies(raise_open_file_limit_for_copies())
{
}

void CopyBatch::add(std::unique_ptr<WrittenCopy> copy)
{
    group_bytes += copy->input_bytes;
    group.push_back({std::move(copy), {}, nullptr});
    if (group.size() >= most_copies || group_bytes >= most_group_bytes)
        end_group();
}

void CopyBatch::finish()
{
    end_group();
    // The last group's names get a flush of their own.
    put_names_on_disk(FlushedFileSystems());
    settle_named();
}

void CopyBatch::end_group()
{
    std::vector<OutputFile *> files;
    for (Waiting &waiting : group)
        files.push_back(&waiting.copy->file);
    put_names_on_disk(OutputFile::flush_together(files));
    settle_named();
    name_group();
    named = std::move(group);
    group.clear();
    group_bytes = 0;
}

// The names reach the disk before the run says it is done; a folder whose
// file system's flush failed, or that cannot be flushed, fails the copies
// named in it.
void CopyBatch::put_names_on_disk(const FlushedFileSystems &flushed)
{
    for (const Folder &folder : folders_named_in()) {
        try {
            folder.first->file.flush_names(folder.first->directory, flushed.names_error(folder.device));
        } catch (const std::exception &) {
            fail_copies_in(folder, std::current_exception());
        }
    }
}

// Closes each copy of the group before, its name now on the disk, and tells what became of it.
void CopyBatch::settle_named()
{
    for (Waiting &waiting : named) {
        if (waiting.copy) {
            try {
                waiting.copy->file.close();
            } catch (const std::exception &) {
                waiting.failure = std::current_exception();
                waiting.copy.reset();
            }
        }
        settled({waiting.failure ? std::string() : waiting.path, waiting.failure});
    }
    named.clear();
}

void CopyBatch::name_group()
{
    for (Waiting &waiting : group) {
        try {
            waiting.path = name_copy(*waiting.copy);
        } catch (const std::exception &) {
            waiting.failure = std::current_exception();
            waiting.copy.reset();
        }
    }
}

std::vector<CopyBatch::Folder> CopyBatch::folders_named_in() const
{
    std::vector<Folder> folders;
    for (const Waiting &waiting : named) {
        const WrittenCopy *copy = waiting.copy.get();
        if (copy && std::none_of(folders.begin(), folders.end(), [&](const Folder &f) {
                return f.device == copy->folder_device && f.inode == copy->folder_inode;
            }))
            folders.push_back({copy->folder_device, copy->folder_inode, waiting.copy.get()});
    }
    return folders;
}

// Their names may never reach the disk: each goes as it would at any other failure.
void CopyBatch::fail_copies_in(const Folder &folder, std::exception_ptr failure)
{
    for (Waiting &waiting : named) {
        if (waiting.copy && waiting.copy->folder_device == folder.device && waiting.copy->folder_inode == folder.inode) {
            waiting.failure = failure;
            waiting.copy.reset();
        }
    }
}
