#include "fileio.h"
#include "oserror.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr std::size_t output_buffer_size = 1 << 20;
constexpr std::size_t direct_write_size = 64 * 1024;
// Moving a big file in one read() or write() call is slower than in pieces of
// this size, which the page cache handles well.
constexpr std::size_t max_io_size = std::size_t(8) << 20;
constexpr std::size_t huge_page = std::size_t(2) << 20;

class Descriptor
{
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() { ::close(fd); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd; }

private:
    int fd;
};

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
    , file_mode(other.file_mode)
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

std::optional<FileContent> read_file(const std::string &path)
{
    // Without O_NONBLOCK, a FIFO swapped in after the caller's check would
    // block the window until someone writes to it.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        throw OsError(errno, path);
    struct stat st;
    if (fstat(file.get(), &st) != 0)
        throw OsError(errno, path);
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    const int flags = fcntl(file.get(), F_GETFL);
    if (flags < 0 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw OsError(errno, path);

    FileContent content;
    content.file_mode = st.st_mode & 07777;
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

OutputFile::OutputFile(int fd, std::string path)
    : fd(fd)
    , path(std::move(path))
    , buffer(new (std::nothrow) char[output_buffer_size])
{
    struct stat st;
    if (fstat(fd, &st) == 0) {
        device = st.st_dev;
        inode = st.st_ino;
    }
    if (!buffer) {
        ::close(fd);
        if (!this->path.empty())
            remove_if_still_ours();
        throw std::bad_alloc();
    }
}

OutputFile::OutputFile(OutputFile &&other) noexcept
    : fd(std::exchange(other.fd, -1))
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
    if (fd >= 0)
        ::close(fd);
    if (!finished && !path.empty())
        remove_if_still_ours();
}

std::optional<OutputFile> OutputFile::create_unnamed(const std::string &directory, mode_t mode,
                                                     const std::string &shown_path)
{
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0)
        return OutputFile(fd, std::string());
    // The file system has no unnamed files, or the kernel does not know them.
    if (errno == EOPNOTSUPP || errno == EISDIR)
        return std::nullopt;
    throw OsError(errno, shown_path);
}

std::optional<OutputFile> OutputFile::create_named(const std::string &path, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0)
        return OutputFile(fd, path);
    if (errno == EEXIST)
        return std::nullopt;
    throw OsError(errno, path);
}

static void write_all(int fd, const char *data, std::size_t size)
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

void OutputFile::write(const char *data, std::size_t size)
{
    // Large pieces, such as a run of valid UTF-8, go straight from the input:
    // copying them into the buffer first would cost as much as writing them.
    if (used + size > output_buffer_size || size >= direct_write_size)
        flush();
    if (size >= direct_write_size) {
        write_all(fd, data, size);
        return;
    }
    std::memcpy(buffer.get() + used, data, size);
    used += size;
}

void OutputFile::flush()
{
    write_all(fd, buffer.get(), used);
    used = 0;
}

bool OutputFile::link_as(const std::string &target)
{
    flush();
    // Linking the descriptor itself needs a privilege; its name under /proc does not.
    int linked = linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH);
    if (linked != 0 && errno == ENOENT) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW);
    }
    if (linked == 0) {
        path = target;
        return true;
    }
    if (errno == EEXIST)
        return false;
    throw OsError(errno, target);
}

void OutputFile::close()
{
    flush();
    const int closing = fd;
    fd = -1;
    // Some file systems report a failed write only here.
    if (::close(closing) != 0 && errno != EINTR)
        throw OsError(errno);
    finished = true;
}

void OutputFile::remove_if_still_ours() const
{
    // Someone may have put another file under the name meanwhile; that one stays.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode)
        unlink(path.c_str());
}
