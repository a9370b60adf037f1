#ifndef PERNORA_FILES_WRITER_H
#define PERNORA_FILES_WRITER_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// What the copies written one after another share: the buffer of the last
// one, kept for the next, and how much of the cgroup's memory those kept in
// memory may take before it is looked at again. It outlives the copies.
class CopyMemory
{
private:
    friend class BufferedWriter;
    // The copies of a group that wait to be named would otherwise each hold a
    // megabyte, and memory fresh from the system for every copy costs more
    // than writing it.
    std::unique_ptr<char[]> spare_buffer;
    std::uint64_t unmeasured = 0;
};

// Writes a new file through a buffer that passes on to the next file once
// this one is complete, and starts the file's write-back as it grows, so that
// a big copy is mostly on the disk by the time it is complete. Errors throw
// OsError without a path.
class BufferedWriter
{
public:
    // A buffer for the next writer: the last one's, or a new one.
    static std::unique_ptr<char[]> take_buffer(CopyMemory &memory);

    // Writes to file_fd, which stays open while the writer lives. memory_backed:
    // the file lies on tmpfs or ramfs, memory of the cgroup that writes it.
    // memory is where its buffer goes once it is done with it.
    BufferedWriter(CopyMemory &memory, int file_fd, bool memory_backed, std::unique_ptr<char[]> write_buffer);

    void write(const char *data, std::size_t size);
    // Writes out what is buffered.
    void flush();
    // Writes out what is buffered, passes the buffer on, and has the system
    // start writing the file to the disk.
    void finish();
    bool holds_data() const { return used != 0; }

private:
    void count_against_memory(std::size_t size);

    CopyMemory &shared;
    int fd;
    bool in_memory;
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
    off_t written = 0;
    off_t written_back = 0;   // where the write-back started so far ends
};

#endif
