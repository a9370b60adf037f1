#ifndef PERNORA_FILES_INPUT_H
#define PERNORA_FILES_INPUT_H

#include "files/access.h"
#include "files/descriptor.h"
#include "files/mapped.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The memory of the last small file read, kept for the next one: a run over
// thousands of small files then maps and zeroes no fresh pages for each. The
// files read one after another take it in turn; it outlives their content.
class InputMemory
{
public:
    InputMemory() = default;
    ~InputMemory();
    InputMemory(const InputMemory &) = delete;
    InputMemory &operator=(const InputMemory &) = delete;

private:
    friend class FileContent;
    char *data = nullptr;
    std::size_t capacity = 0;
};

// The whole content of a file. A small file is read into memory that an
// InputMemory keeps from one file to the next; a bigger one is mapped
// (MappedFile). Whether it was cut short while it was read goes with it.
class FileContent
{
public:
    ~FileContent();
    FileContent(FileContent &&other) noexcept;
    FileContent(const FileContent &) = delete;
    FileContent &operator=(const FileContent &) = delete;

    std::string_view view() const { return mapped ? mapped->view() : std::string_view(data, size); }
    // What its copy may grant as the file stands now, read from the open file
    // each time: asked again once the last byte is read, it tells what the
    // owner has taken back while the file was read.
    Access copy_access() const;
    // Whether part of the content was found missing while it was read:
    // reading on through it would only touch memory for nothing.
    bool cut_short() const { return mapped && mapped->cut_short(); }
    // Throws OsError naming the file, as a failed read, when it was cut
    // short or is now shorter than what was read.
    void check_whole() const;
    // Both at once, once the last byte is read: what its copy may grant now,
    // if it was whole.
    Access whole_copy_access() const;

private:
    friend std::optional<FileContent> read_file(InputMemory &memory, int folder, const std::string &name,
                                                const std::string &shown_path);
    FileContent(InputMemory &memory, Descriptor opened, std::string shown);
    struct stat stat_of_whole() const;
    void read_whole(std::size_t expected);
    void map(std::size_t length);
    void reserve(std::size_t new_capacity);

    InputMemory &spare;   // where its memory comes from and goes back to
    Descriptor file;
    std::string shown_path;
    std::optional<MappedFile> mapped;
    // What was read into memory, where it was not mapped.
    char *data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

// Reads the regular file name in the open folder whole, or gives nothing when
// name is no regular file (missing, a directory, a FIFO or a device, also one
// put in its place meanwhile), without waiting on it. A small file is read
// into what memory keeps where that is large enough. A lease that another
// process holds on the file is waited out. Throws OsError naming shown_path,
// or std::bad_alloc when the memory it needs is not to be had, which for a
// file that states no size is what the system has free less a reserve.
std::optional<FileContent> read_file(InputMemory &memory, int folder, const std::string &name,
                                     const std::string &shown_path);

#endif
