#include "fileio.h"
#include "oserror.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t output_buffer_size = 1 << 20;
// Moving a big file in one read() or write() call is slower than in pieces of
// this size, which the page cache handles well.
constexpr std::size_t max_io_size = std::size_t(8) << 20;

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

constexpr std::size_t huge_page = std::size_t(2) << 20;

// New memory for capacity bytes, holding a copy of the first `keep` bytes of data. Large
// buffers ask for huge pages: faulting in a big file's worth of small pages
// costs as much as reading it.
char *allocate(const char *data, std::size_t keep, std::size_t capacity)
{
    void *memory = nullptr;
    if (capacity >= huge_page) {
        if (posix_memalign(&memory, huge_page, capacity) != 0)
            throw std::bad_alloc();
        madvise(memory, capacity, MADV_HUGEPAGE);
    } else if (!(memory = std::malloc(capacity))) {
        throw std::bad_alloc();
    }
    if (keep > 0)
        std::memcpy(memory, data, keep);
    return static_cast<char *>(memory);
}

} // namespace

FileContent read_file(const std::string &path)
{
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        throw OsError(errno, path);
    struct stat st;
    if (fstat(file.get(), &st) != 0)
        throw OsError(errno, path);

    FileContent content;
    // One byte more than the size lets the final read see the end without growing.
    std::size_t capacity = std::size_t(st.st_size) + 1;
    content.data.reset(allocate(nullptr, 0, capacity));
    for (;;) {
        if (content.size == capacity) {
            // The file grew while being read, or tells no size (as /proc files do).
            capacity *= 2;
            content.data.reset(allocate(content.data.get(), content.size, capacity));
        }
        const ssize_t n = ::read(file.get(), content.data.get() + content.size,
                                 std::min(capacity - content.size, max_io_size));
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

OutputFile::OutputFile(int fd)
    : fd(fd)
    , buffer(new char[output_buffer_size])
{
}

OutputFile::~OutputFile()
{
    if (fd >= 0)
        ::close(fd);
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
    if (used + size > output_buffer_size)
        flush();
    // Large pieces, such as a long run of valid UTF-8, go straight from the input.
    if (size >= output_buffer_size) {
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

void OutputFile::close()
{
    flush();
    const int closing = fd;
    fd = -1;
    // Some file systems report a failed write only here.
    if (::close(closing) != 0 && errno != EINTR)
        throw OsError(errno);
}

int create_new_file(const std::string &path, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno != EEXIST)
        throw OsError(errno, path);
    return fd;
}
