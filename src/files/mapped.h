#ifndef PERNORA_FILES_MAPPED_H
#define PERNORA_FILES_MAPPED_H

#include <cstddef>
#include <optional>
#include <string_view>

// An open file mapped to read, which costs no memory of its own and no
// zeroing of fresh pages. While it lives it holds the one guard of the
// process against bus errors: should the file be cut short while it is read,
// the missing pages read as zeros instead of ending the program, and the
// mapping is marked cut short. A bus error sent by another process (kill
// -BUS) still takes its default action. As there is one guard, one file is
// mapped at a time.
class MappedFile
{
public:
    // The first length bytes of the open file fd, or nothing where they
    // cannot be mapped but for want of room (some FUSE file systems map no
    // files), which leaves them to be read. Throws std::bad_alloc where the
    // address space has no room for them, OsError without a path where the
    // guard cannot be set, and std::logic_error while another mapped file lives.
    static std::optional<MappedFile> map(int fd, std::size_t length);

    ~MappedFile();
    MappedFile(MappedFile &&other) noexcept;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    MappedFile &operator=(MappedFile &&) = delete;

    std::string_view view() const { return {data, length}; }
    // Whether part of the file was found missing while it was read: reading
    // on through what it no longer holds would only touch memory for nothing.
    bool cut_short() const;

private:
    MappedFile(char *start, std::size_t size);

    char *data;
    std::size_t length;
};

#endif
