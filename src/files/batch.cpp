#include "files/batch.h"
#include "files/paths.h"

#include <sys/resource.h>

#include <algorithm>
#include <utility>

namespace {

// A group ends after so many copies or bytes of input, or when the run does.
constexpr std::size_t most_group_copies = 1024;
constexpr std::size_t most_group_bytes = std::size_t(64) << 20;
// A group of copies each in a folder of its own holds two descriptors a copy.
constexpr std::size_t most_copy_descriptors = 2 * most_group_copies;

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
        return most_copy_descriptors;
    // Two groups, and some to spare for the rest of the program and the run's
    // open folders; under a limit that leaves none, copies wait one at a time.
    constexpr std::size_t spare = 64;
    const std::size_t open = std::size_t(limit.rlim_cur);
    return std::clamp<std::size_t>(open > spare ? (open - spare) / 2 : 0, 2, most_copy_descriptors);
}

CopyBatch::CopyBatch(std::function<void(const SettledCopy &)> on_settled)
    : settled(std::move(on_settled)), most_descriptors(raise_open_file_limit_for_copies())
{
}

// A copy in the folder of the one before adds only its own descriptor.
void CopyBatch::add(std::unique_ptr<WrittenCopy> copy)
{
    group_bytes += copy->input_bytes;
    group_descriptors += group.empty() || group.back().copy->folder != copy->folder ? 2 : 1;
    group.push_back({std::move(copy), {}, nullptr});
    // The next copy may be in another folder.
    if (group.size() >= most_group_copies || group_bytes >= most_group_bytes
        || group_descriptors + 2 > most_descriptors)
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
    group_descriptors = 0;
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
                return f.device == copy->folder->device && f.inode == copy->folder->inode;
            }))
            folders.push_back({copy->folder->device, copy->folder->inode, waiting.copy.get()});
    }
    return folders;
}

// Their names may never reach the disk: each goes as it would at any other failure.
void CopyBatch::fail_copies_in(const Folder &folder, std::exception_ptr failure)
{
    for (Waiting &waiting : named) {
        if (waiting.copy && waiting.copy->folder->device == folder.device
            && waiting.copy->folder->inode == folder.inode) {
            waiting.failure = failure;
            waiting.copy.reset();
        }
    }
}
