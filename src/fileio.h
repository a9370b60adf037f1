#ifndef PERNORA_FILEIO_H
#define PERNORA_FILEIO_H

#include "decoding/bytesink.h"

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Who may read and write a file: its permission bits, and the group that
// their group part is for.
struct Access
{
    mode_t mode;
    gid_t group;
};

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
    // Who may read and write the file that was read. Where an ACL decides,
    // the group bits are no more than both its mask and the others' bits.
    Access access() const { return file_access; }

private:
    friend std::optional<FileContent> read_file(const std::string &path);
    void reserve(std::size_t new_capacity);

    char *data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    Access file_access{0, 0};
};

// Reads the regular file at path whole, or gives nothing when path names
// something else by the time it is opened (a FIFO or a device put in its
// place), without waiting on it. A lease that another process holds on the
// file is waited out. Throws OsError naming path, or std::bad_alloc.
std::optional<FileContent> read_file(const std::string &path);

// Owns an open file descriptor and closes it once.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor();
    Descriptor(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd; }
    // Closes it now and reports what the close says: some file systems report
    // a failed write only here. Throws OsError without a path.
    void close();

private:
    int fd;
};

// A new output file, written through a buffer, that gets its name only when
// complete and never takes a name from anything that exists. Where the file
// system allows it the file has no name until then; elsewhere it is written
// under a hidden temporary name beside its own, which is all a killed run can
// leave. Either way a failure leaves no truncated file under a name that looks
// finished. Errors while writing throw OsError without a path, as a full disk
// is not the file's fault.
class OutputFile final : public ByteSink
{
public:
    // A file in directory for the copy that is to be named shown_path, with no
    // more access than access grants, whatever the directory's default ACL or
    // the group the file is made in. Errors throw OsError naming shown_path.
    static OutputFile create(const std::string &directory, Access access, const std::string &shown_path);

    ~OutputFile();
    OutputFile(OutputFile &&other) noexcept;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void write(const char *data, std::size_t size) override;
    // Gives the file, complete but for what is buffered, the name path; false
    // when something already exists there, which stays as it is. Other errors
    // throw OsError naming path.
    bool name_as(const std::string &path);
    // Writes out what is buffered and closes the file, which is then finished.
    void close();

private:
    OutputFile(Descriptor file, std::string path, std::unique_ptr<char[]> buffer);
    void restrict_access(Access access, const std::string &shown_path) const;
    // 0 once the temporary name is target, or -1 with errno set (EEXIST when taken).
    int rename_without_replacing(const std::string &target);
    void flush();
    void remove_if_still_ours() const;

    Descriptor file;
    std::string path;   // the file's name, temporary until named; empty while it has none
    dev_t device = 0;
    ino_t inode = 0;
    bool finished = false;
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
};

#endif
