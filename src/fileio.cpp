#include "fileio.h"
#include "oserror.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <thread>
#include <utility>

namespace {

constexpr std::size_t output_buffer_size = 1 << 20;
constexpr std::size_t direct_write_size = 64 * 1024;
// Moving a big file in one read() or write() call is slower than in pieces of
// this size, which the page cache handles well.
constexpr std::size_t max_io_size = std::size_t(8) << 20;
constexpr std::size_t huge_page = std::size_t(2) << 20;
constexpr std::chrono::milliseconds lease_poll_interval(10);

void write_all(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::min(size, max_io_size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw OsError(errno);
        }
        data += n;
        size -= std::size_t(n);
    }
}

// How long the kernel gives a lease holder to let go, and a second more.
std::chrono::milliseconds lease_break_limit()
{
    int seconds = 45;   // the kernel's default, where /proc cannot tell
    std::ifstream("/proc/sys/fs/lease-break-time") >> seconds;
    return std::chrono::seconds(seconds + 1);
}

// Opens path to read without waiting on what it names, or gives nothing when
// that turns out not to be a regular file. Without O_NONBLOCK, a FIFO swapped
// in after the caller's check would block the window until someone writes to it.
std::optional<Descriptor> open_without_waiting(const std::string &path)
{
    std::optional<std::chrono::milliseconds> limit;
    for (std::chrono::milliseconds waited(0);; waited += lease_poll_interval) {
        Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (file.get() >= 0)
            return file;
        if (errno != EAGAIN)
            throw OsError(errno, path);
        // Another process holds a lease on the file (Samba's oplocks, an NFS
        // server's delegation), and this open has asked it to let go; the
        // kernel takes the lease away after lease-break-time at the latest.
        // Past that, something else answers, and waiting would not end.
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return std::nullopt;
        if (!limit)
            limit = lease_break_limit();
        if (waited >= *limit)
            throw OsError(EAGAIN, path);
        std::this_thread::sleep_for(lease_poll_interval);
    }
}

// The bits with the group part cut down to what everyone else may do, for
// people the group bits would otherwise let in without cause.
mode_t group_as_others(mode_t mode)
{
    return (mode & ~mode_t(070)) | (mode & (mode & 07) << 3);
}

// Links an unnamed file at target. Linking the descriptor itself needs a
// privilege before Linux 6.10; its name under /proc does not.
int link_unnamed(int fd, const std::string &target)
{
    const int linked = linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH);
    if (linked == 0 || errno != ENOENT)
        return linked;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
}

// An unnamed file in directory, or nothing where the file system cannot make
// one or it could not be named when complete (no privilege and no /proc).
std::optional<Descriptor> open_unnamed(const std::string &directory, mode_t mode, const std::string &shown_path)
{
    Descriptor file(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file.get() < 0) {
        // The file system has no unnamed files, or the kernel does not know them.
        if (errno == EOPNOTSUPP || errno == EISDIR)
            return std::nullopt;
        throw OsError(errno, shown_path);
    }
    // No link can ever be made at "." in the directory, so this one can only
    // fail: with EEXIST where linking works, before anything is written, and
    // without leaving a file behind should the directory be renamed meanwhile.
    if (link_unnamed(file.get(), directory + "/.") != 0 && errno == EEXIST)
        return file;
    return std::nullopt;
}

// A hidden name beside the copy that nobody takes for a finished copy, short
// enough for any file system however long the copy's own name is.
std::string temporary_name(const std::string &directory)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != sizeof random)
        throw OsError(errno);
    std::string name = directory + (directory == "/" ? "" : "/") + ".変換後-";
    for (const unsigned char r : random)
        name += letters[r % (sizeof letters - 1)];
    return name + ".part";
}

// A new file under a temporary name in directory, never through a link.
Descriptor open_temporary(const std::string &directory, mode_t mode, const std::string &shown_path,
                          std::string &path)
{
    for (;;) {
        path = temporary_name(directory);
        Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (file.get() >= 0)
            return file;
        if (errno != EEXIST)
            throw OsError(errno, shown_path);
    }
}

// The memory of the last small file read, kept for the next one: a run over
// thousands of small files then maps and zeroes no fresh pages for each.
struct SpareMemory
{
    char *data = nullptr;
    std::size_t capacity = 0;
} spare;

constexpr std::size_t spare_limit = std::size_t(1) << 20;

} // namespace

FileContent::~FileContent()
{
    if (!data)
        return;
    if (capacity <= spare_limit && !spare.data)
        spare = {data, capacity};
    else
        munmap(data, capacity);
}

FileContent::FileContent(FileContent &&other) noexcept
    : data(std::exchange(other.data, nullptr))
    , size(std::exchange(other.size, 0))
    , capacity(std::exchange(other.capacity, 0))
    , file_access(other.file_access)
{
}

void FileContent::reserve(std::size_t new_capacity)
{
    if (!data && spare.data && new_capacity <= spare.capacity) {
        data = std::exchange(spare.data, nullptr);
        capacity = spare.capacity;
        return;
    }
    void *memory = data ? mremap(data, capacity, new_capacity, MREMAP_MAYMOVE)
                        : mmap(nullptr, new_capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    data = static_cast<char *>(memory);
    capacity = new_capacity;
    // Small pages make a big file cost as much to fault in as to read; where
    // the kernel can, it also faults the pages in at once, which is cheaper
    // than one by one inside read().
    if (capacity >= huge_page) {
        madvise(data, capacity, MADV_HUGEPAGE);
        madvise(data + size, capacity - size, MADV_POPULATE_WRITE);
    }
}

Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

Descriptor::Descriptor(Descriptor &&other) noexcept : fd(std::exchange(other.fd, -1)) {}

void Descriptor::close()
{
    // Linux closes the descriptor also when close() is interrupted.
    if (::close(std::exchange(fd, -1)) != 0 && errno != EINTR)
        throw OsError(errno);
}

std::optional<FileContent> read_file(const std::string &path)
{
    const std::optional<Descriptor> opened = open_without_waiting(path);
    if (!opened)
        return std::nullopt;
    const Descriptor &file = *opened;
    struct stat st;
    if (fstat(file.get(), &st) != 0)
        throw OsError(errno, path);
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    const int flags = fcntl(file.get(), F_GETFL);
    if (flags < 0 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw OsError(errno, path);

    FileContent content;
    // With an access ACL the group bits are the ACL's mask, which may grant
    // more than the owning group's own entry does.
    const bool has_acl = fgetxattr(file.get(), "system.posix_acl_access", nullptr, 0) > 0;
    content.file_access = {has_acl ? group_as_others(st.st_mode & 07777) : st.st_mode & 07777, st.st_gid};
    // One byte more than the size lets the final read see the end without growing.
    content.reserve(std::size_t(st.st_size) + 1);
    for (;;) {
        // The file grew while being read.
        if (content.size == content.capacity)
            content.reserve(content.capacity * 2);
        const ssize_t n = ::read(file.get(), content.data + content.size,
                                 std::min(content.capacity - content.size, max_io_size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw OsError(errno, path);
        }
        if (n == 0)
            return content;
        content.size += std::size_t(n);
    }
}

OutputFile::OutputFile(Descriptor file, std::string path, std::unique_ptr<char[]> buffer)
    : file(std::move(file))
    , path(std::move(path))
    , buffer(std::move(buffer))
{
    struct stat st;
    if (fstat(this->file.get(), &st) == 0) {
        device = st.st_dev;
        inode = st.st_ino;
    }
}

OutputFile::OutputFile(OutputFile &&other) noexcept
    : file(std::move(other.file))
    , path(std::move(other.path))
    , device(other.device)
    , inode(other.inode)
    , finished(std::exchange(other.finished, true))
    , buffer(std::move(other.buffer))
    , used(std::exchange(other.used, 0))
{
}

OutputFile::~OutputFile()
{
    if (!finished && !path.empty())
        remove_if_still_ours();
}

OutputFile OutputFile::create(const std::string &directory, Access access, const std::string &shown_path)
{
    // Taken before the file is made, so that running out of memory leaves none.
    std::unique_ptr<char[]> buffer(new char[output_buffer_size]);
    std::string path;
    std::optional<Descriptor> file = open_unnamed(directory, access.mode, shown_path);
    if (!file)
        file.emplace(open_temporary(directory, access.mode, shown_path, path));
    OutputFile copy(std::move(*file), path, std::move(buffer));
    copy.restrict_access(access, shown_path);
    return copy;
}

void OutputFile::restrict_access(Access access, const std::string &shown_path) const
{
    // A default ACL of the directory gives a new file entries of its own, for
    // people the input may not let in, and takes the umask's place: the copy
    // keeps no entries and no permission bit that mode lacks.
    if (fremovexattr(file.get(), "system.posix_acl_access") != 0 && errno != ENODATA && errno != EOPNOTSUPP)
        throw OsError(errno, shown_path);
    struct stat st;
    if (fstat(file.get(), &st) != 0)
        throw OsError(errno, shown_path);
    // The copy is made in the converting user's group (or a set-group-ID
    // folder's), whose members the input's group bits were never meant for.
    const mode_t mode = st.st_gid == access.group ? access.mode : group_as_others(access.mode);
    // File systems without permissions of their own (FAT) ignore the change or refuse it.
    if ((st.st_mode & ~mode & 07777) != 0 && fchmod(file.get(), st.st_mode & mode & 07777) != 0 && errno != EPERM)
        throw OsError(errno, shown_path);
}

void OutputFile::write(const char *data, std::size_t size)
{
    // Large pieces, such as a run of valid UTF-8, go straight from the input:
    // copying them into the buffer first would cost as much as writing them.
    if (used + size > output_buffer_size || size >= direct_write_size)
        flush();
    if (size >= direct_write_size) {
        write_all(file.get(), data, size);
        return;
    }
    std::memcpy(buffer.get() + used, data, size);
    used += size;
}

void OutputFile::flush()
{
    write_all(file.get(), buffer.get(), used);
    used = 0;
}

bool OutputFile::name_as(const std::string &target)
{
    flush();
    const int named = path.empty() ? link_unnamed(file.get(), target) : rename_without_replacing(target);
    if (named == 0) {
        path = target;
        return true;
    }
    if (errno == EEXIST)
        return false;
    throw OsError(errno, target);
}

int OutputFile::rename_without_replacing(const std::string &target)
{
    const int renamed = renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    // EINVAL: the file system does not know the flag (ntfs-3g, exfat-fuse and
    // FUSE file systems in general). The kernel says so only after it has
    // looked the name up, in any letter case where the file system ignores
    // case, and found it free. A link cannot replace anything either.
    if (renamed == 0 || errno != EINVAL)
        return renamed;
    if (link(path.c_str(), target.c_str()) == 0) {
        const std::string temporary = std::exchange(path, target);
        if (unlink(temporary.c_str()) != 0)
            throw OsError(errno, temporary);
        return 0;
    }
    // No hard links either (exfat-fuse), refused again only once the name was
    // found free: rename replaces at most a file made since.
    if (errno != EPERM && errno != EOPNOTSUPP)
        return -1;
    return rename(path.c_str(), target.c_str());
}

void OutputFile::close()
{
    flush();
    file.close();
    finished = true;
}

void OutputFile::remove_if_still_ours() const
{
    // Someone may have put another file under the name meanwhile; that one stays.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode)
        unlink(path.c_str());
}
