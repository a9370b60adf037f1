#include "files/writer.h"
#include "files/descriptor.h"
#include "files/memory.h"
#include "files/oserror.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr std::size_t output_buffer_size = 1 << 20;
constexpr std::size_t direct_write_size = 64 * 1024;
// Write-back starts every so many bytes, so that a big copy is mostly on the
// disk by the time it is complete and dirty pages do not pile up in memory.
constexpr off_t write_back_step = off_t(8) << 20;
// What the cgroup has left is looked at again each time the copies kept in
// memory have taken so many bytes more, and such a copy ends while this much
// is still left for the rest of the run.
constexpr std::uint64_t memory_step = std::uint64_t(8) << 20;
constexpr std::uint64_t memory_reserve = std::uint64_t(32) << 20;

} // namespace

std::unique_ptr<char[]> BufferedWriter::take_buffer(CopyMemory &memory)
{
    if (memory.spare_buffer)
        return std::move(memory.spare_buffer);
    return std::unique_ptr<char[]>(new char[output_buffer_size]);
}

BufferedWriter::BufferedWriter(CopyMemory &memory, int file_fd, bool memory_backed, std::unique_ptr<char[]> write_buffer)
    : shared(memory), fd(file_fd), in_memory(memory_backed), buffer(std::move(write_buffer))
{
}

void BufferedWriter::write(const char *data, std::size_t size)
{
    if (in_memory)
        count_against_memory(size);
    // Large pieces, such as a run of valid UTF-8, go straight from the input:
    // copying them into the buffer first would cost as much as writing them.
    if (used + size > output_buffer_size || size >= direct_write_size)
        flush();
    if (size >= direct_write_size) {
        write_all(fd, data, size);
        written += off_t(size);
    } else {
        if (!buffer)
            buffer = take_buffer(shared);
        std::memcpy(buffer.get() + used, data, size);
        used += size;
    }
    if (written - written_back >= write_back_step)
        finish();
}

// On tmpfs or ramfs the copy is memory of the cgroup that writes it, which
// it cannot reclaim: past the cgroup's limit the whole process would be
// killed. Before that, the copy ends as it would on a full disk.
void BufferedWriter::count_against_memory(std::size_t size)
{
    if (size > shared.unmeasured) {
        const std::uint64_t step = std::max<std::uint64_t>(size, memory_step);
        const std::optional<std::uint64_t> left = cgroup_memory_left();
        if (left && *left < step + memory_reserve)
            throw OsError(ENOSPC);
        shared.unmeasured = step;
    }
    shared.unmeasured -= size;
}

void BufferedWriter::flush()
{
    write_all(fd, buffer.get(), used);
    written += off_t(used);
    used = 0;
}

void BufferedWriter::finish()
{
    flush();
    if (buffer && !shared.spare_buffer)
        shared.spare_buffer = std::move(buffer);
    // A small copy is written back with the others of its group, which costs less.
    if (written - written_back < write_back_step / 8)
        return;
    // Only a start: file systems that cannot do it are flushed all the same later.
    if (written > written_back)
        sync_file_range(fd, written_back, written - written_back, SYNC_FILE_RANGE_WRITE);
    written_back = written;
}
