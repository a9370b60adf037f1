#include "fileio.h"
#include "oserror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t output_buffer_size = 1 << 20;
// Kernels move at most this much per read() or write() call anyway.
constexpr std::size_t max_io_size = std::size_t(1) << 30;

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

char *grow(char *data, std::size_t capacity)
{
    char *grown = static_cast<char *>(std::realloc(data, capacity));
    if (!grown)
        throw std::bad_alloc();
    return grown;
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
    content.data.reset(grow(nullptr, capacity));
    for (;;) {
        if (content.size == capacity) {
            capacity *= 2;
            char *grown = grow(content.data.get(), capacity);
            content.data.release();
            content.data.reset(grown);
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
