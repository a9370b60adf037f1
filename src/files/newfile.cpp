#include "files/newfile.h"
#include "files/naming.h"
#include "files/oserror.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

namespace {

// Links an unnamed file as name in folder. Linking the descriptor itself
// needs a privilege before Linux 6.10; its name under /proc does not.
int link_unnamed(int fd, int folder, const std::string &name)
{
    const int linked = linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH);
    if (linked == 0 || errno != ENOENT)
        return linked;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
}

// Whether the unnamed file fd in folder can be named when complete: not
// without a privilege and /proc. No link can ever be made at "." in the
// folder, so this one can only fail: with EEXIST where linking works, before
// anything is written. The program changes neither its privileges nor what
// is mounted, so the first answer on a file system stands for the run.
bool can_name_unnamed(int fd, int folder)
{
    return link_unnamed(fd, folder, ".") != 0 && errno == EEXIST;
}

// An unnamed file in folder, or nothing where the file system cannot make
// one or it could not be named when complete.
std::optional<Descriptor> open_unnamed(int folder, FileSystemFacts &file_system, mode_t mode,
                                       const std::string &shown_path)
{
    if (file_system.names_unnamed_files == false)
        return std::nullopt;
    Descriptor file(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file.get() < 0) {
        // The file system has no unnamed files, or the kernel does not know them.
        if (errno == EOPNOTSUPP || errno == EISDIR) {
            file_system.names_unnamed_files = false;
            return std::nullopt;
        }
        throw OsError(errno, shown_path);
    }
    if (!file_system.names_unnamed_files)
        file_system.names_unnamed_files = can_name_unnamed(file.get(), folder);
    if (*file_system.names_unnamed_files)
        return file;
    return std::nullopt;
}

// A hidden name beside the copy that nobody takes for a finished copy, short
// enough for any file system however long the copy's own name is.
std::string temporary_name()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != sizeof random)
        throw OsError(errno);
    std::string name = "." + std::string(copy_prefix);
    for (const unsigned char r : random)
        name += letters[r % (sizeof letters - 1)];
    return name + ".part";
}

// A new file under a temporary name in folder, never through a link.
Descriptor open_temporary(int folder, mode_t mode, const std::string &shown_path, std::string &name)
{
    for (;;) {
        name = temporary_name();
        Descriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (file.get() >= 0)
            return file;
        if (errno != EEXIST)
            throw OsError(errno, shown_path);
    }
}

// The temporary name's file under target, where nothing may be replaced.
bool rename_without_replacing(int folder, std::string &name, const std::string &target, const std::string &shown_path)
{
    bool renamed = renameat2(folder, name.c_str(), folder, target.c_str(), RENAME_NOREPLACE) == 0;
    // EINVAL: the file system does not know the flag (ntfs-3g, exfat-fuse and
    // FUSE file systems in general). The kernel says so only after it has
    // looked the name up, in any letter case where the file system ignores
    // case, and found it free. A link cannot replace anything either.
    if (!renamed && errno == EINVAL) {
        if (linkat(folder, name.c_str(), folder, target.c_str(), 0) == 0) {
            const std::string temporary = std::exchange(name, target);
            if (unlinkat(folder, temporary.c_str(), 0) != 0)
                throw OsError(errno, shown_path);
            return true;
        }
        // No hard links either (exfat-fuse), refused again only once the name
        // was found free: rename replaces at most a file made since.
        if (errno == EPERM || errno == EOPNOTSUPP)
            renamed = renameat(folder, name.c_str(), folder, target.c_str()) == 0;
    }
    if (renamed) {
        name = target;
        return true;
    }
    if (errno == EEXIST)
        return false;
    throw OsError(errno, shown_path);
}

} // namespace

NewFile open_new_file(int folder, FileSystemFacts &file_system, mode_t mode, const std::string &shown_path)
{
    std::optional<Descriptor> file = open_unnamed(folder, file_system, mode, shown_path);
    if (file)
        return {std::move(*file), {}};
    std::string temporary;
    Descriptor named = open_temporary(folder, mode, shown_path, temporary);
    return {std::move(named), std::move(temporary)};
}

bool name_new_file(int fd, int folder, std::string &name, const std::string &target, const std::string &shown_path)
{
    if (!name.empty())
        return rename_without_replacing(folder, name, target, shown_path);
    if (link_unnamed(fd, folder, target) == 0) {
        name = target;
        return true;
    }
    if (errno == EEXIST)
        return false;
    throw OsError(errno, shown_path);
}
