#ifndef PERNORA_FILEIO_H
#define PERNORA_FILEIO_H

#include "decoding/bytesink.h"

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The whole content of a file, in memory mapped for it alone: no 2 GiB limit,
// no copy when it grows, and huge pages for big files.
class FileContent
{
public:
    FileContent() = default;
    ~FileContent();
    FileContent(FileContent &&other) noexcept;
    FileContent(const FileContent &) = delete;
    FileContent &operator=(const FileContent &) = delete;

    std::string_view view() const { return {data, size}; }

private:
    friend FileContent read_file(const std::string &path);
    void reserve(std::size_t new_capacity);

    char *data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

// Reads the file at path whole. Throws OsError naming path, or std::bad_alloc.
FileContent read_file(const std::string &path);

// A newly created output file, written through a buffer. Errors while writing
// throw OsError without a path, as a full disk is not the file's fault.
class OutputFile : public ByteSink
{
public:
    explicit OutputFile(int fd);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void write(const char *data, std::size_t size) override;
    void close();

private:
    void flush();

    int fd;
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
};

// Creates a file that did not exist before, never through a link. Returns the
// open descriptor, or -1 when something already exists at path; other errors
// throw OsError naming path.
int create_new_file(const std::string &path, mode_t mode);

#endif
