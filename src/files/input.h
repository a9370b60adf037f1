#ifndef PERNORA_FILES_INPUT_H
#define PERNORA_FILES_INPUT_H

#include "files/access.h"
#include "files/descriptor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The folder at directory, opened once so that reading a file in it and
// writing its copy beside it happen in that folder wherever it is moved
// meanwhile; nothing when the path leads nowhere (missing, through a
// non-directory, a link loop). Other errors throw OsError naming shown_path.
std::optional<Descriptor> open_folder(const std::string &directory, const std::string &shown_path);

// The whole content of a file. A small file is read into memory kept from one
// file to the next; a bigger one is mapped, which costs no memory of its own
// and no zeroing of fresh pages. Should a mapped file be cut short while it is
// read, the missing pages read as zeros instead of ending the program, and
// the content is marked cut short.
class FileContent
{
public:
    ~FileContent();
    FileContent(FileContent &&other) noexcept;
    FileContent(const FileContent &) = delete;
    FileContent &operator=(const FileContent &) = delete;

    std::string_view view() const { return {data, size}; }
    // What its copy may grant.
    Access copy_access() const { return access; }
    // Whether part of the content was found missing while it was read.
    bool cut_short() const;
    // Throws OsError naming the file, as a failed read, when it was cut
    // short or is now shorter than what was read.
    void check_whole() const;

private:
    friend std::optional<FileContent> read_file(int folder, const std::string &name, const std::string &shown_path);
    FileContent(Descriptor file, std::string shown_path, Access access);
    void read_whole(std::size_t expected);
    void map(std::size_t length);
    void reserve(std::size_t new_capacity);

    Descriptor file;
    std::string shown_path;
    Access access;
    char *data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    bool mapped = false;
};

// Whether the mapped file now being read has been found cut short: reading
// on through what it no longer holds would only touch memory for nothing.
bool mapped_input_cut_short();

// Reads the regular file name in the open folder whole, or gives nothing when
// name is no regular file (missing, a directory, a FIFO or a device, also one
// put in its place meanwhile), without waiting on it. A lease that another
// process holds on the file is waited out. Throws OsError naming shown_path,
// or std::bad_alloc when the memory it needs is not to be had, which for a
// file that states no size is what the system has free less a reserve.
std::optional<FileContent> read_file(int folder, const std::string &name, const std::string &shown_path);

#endif
