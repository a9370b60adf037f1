#include "files/descriptor.h"
#include "files/oserror.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

// Moving a big file in one read() or write() call is slower than in pieces of
// this size.
constexpr std::size_t max_io_size = std::size_t(8) << 20;

Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close(fd);
}

Descriptor::Descriptor(Descriptor &&other) noexcept
    : fd(std::exchange(other.fd, -1)) {}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

void Descriptor::close()
{
    // Linux closes the descriptor also when close() is interrupted.
    if (::close(std::exchange(fd, -1)) != 0 && errno != EINTR)
        throw OsError(errno);
}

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
