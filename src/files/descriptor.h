#ifndef PERNORA_FILES_DESCRIPTOR_H
#define PERNORA_FILES_DESCRIPTOR_H

#include <cstddef>

// Owns an open file descriptor and closes it once.
class Descriptor
{
public:
    explicit Descriptor(int owned_fd)
        : fd(owned_fd) {}
    ~Descriptor();
    Descriptor(Descriptor &&other) noexcept;
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd; }
    // Closes it now and reports what the close says: some file systems report
    // a failed write only here. Throws OsError without a path.
    void close();

private:
    int fd;
};

// Writes all of data, in pieces the page cache handles well. Throws OsError
// without a path.
void write_all(int fd, const char *data, std::size_t size);

#endif
