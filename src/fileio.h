#ifndef PERNORA_FILEIO_H
#define PERNORA_FILEIO_H

#include "decoding/bytesink.h"

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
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
    // The permission bits of the file that was read.
    mode_t mode() const { return file_mode; }

private:
    friend std::optional<FileContent> read_file(const std::string &path);
    void reserve(std::size_t new_capacity);

    char *data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    mode_t file_mode = 0;
};

// Reads the regular file at path whole, or gives nothing when path names
// something else by the time it is opened (a FIFO or a device put in its
// place), without waiting on it. Throws OsError naming path, or std::bad_alloc.
std::optional<FileContent> read_file(const std::string &path);

// A new output file, written through a buffer. Where the file system allows it
// is created without a name and named only when complete; elsewhere it is
// created under its name and removed again unless finished. Either way a
// failure leaves no truncated file under a name that looks finished. Errors
// while writing throw OsError without a path, as a full disk is not the file's fault.
class OutputFile final : public ByteSink
{
public:
    // A file in directory without a name, or nothing where the file system
    // cannot make one. Errors throw OsError naming shown_path, the name it is for.
    static std::optional<OutputFile> create_unnamed(const std::string &directory, mode_t mode,
                                                    const std::string &shown_path);
    // A file created at path, never through a link, or nothing when something
    // already exists there. Other errors throw OsError naming path.
    static std::optional<OutputFile> create_named(const std::string &path, mode_t mode);

    ~OutputFile();
    OutputFile(OutputFile &&other) noexcept;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void write(const char *data, std::size_t size) override;
    // Gives an unnamed file, complete but for what is buffered, its name;
    // false when something already exists at path.
    bool link_as(const std::string &path);
    // Writes out what is buffered and closes the file, which is then finished.
    void close();

private:
    OutputFile(int fd, std::string path);
    void flush();
    void remove_if_still_ours() const;

    int fd;
    std::string path;   // empty while the file has no name
    dev_t device = 0;
    ino_t inode = 0;
    bool finished = false;
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
};

#endif
