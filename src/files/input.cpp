#include "files/input.h"
#include "files/memory.h"
#include "files/oserror.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <new>
#include <thread>
#include <utility>

namespace {

// Files up to this size are read into memory kept from one to the next:
// mapping each of thousands of small files costs more than reading it.
constexpr std::size_t read_limit = std::size_t(1) << 20;
// What a small file is read into: one byte more than the largest lets the
// final read see the end without growing. Only what the file holds is touched.
constexpr std::size_t small_capacity = read_limit + 1;
constexpr std::size_t max_read_size = std::size_t(8) << 20;
constexpr std::size_t huge_page = std::size_t(2) << 20;
constexpr std::chrono::milliseconds lease_poll_interval(10);
// A file that states no size (files in /proc, some FUSE files) may hold data
// without end: what reading it takes is held to what the system has free,
// less this much for everything else.
constexpr std::uint64_t unstated_size_reserve = std::uint64_t(512) << 20;

// How long the kernel gives a lease holder to let go, and a second more.
std::chrono::milliseconds lease_break_limit()
{
    int seconds = 45;   // the kernel's default, where /proc cannot tell
    std::ifstream("/proc/sys/fs/lease-break-time") >> seconds;
    return std::chrono::seconds(seconds + 1);
}

// Whether what name leads to is a regular file, following links. A name that
// leads nowhere is simply not a file; any other failure to look is an error.
bool is_regular_file(int folder, const std::string &name, const std::string &shown_path)
{
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, 0) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == EBADF || errno == ELOOP)
            return false;
        throw OsError(errno, shown_path);
    }
    return S_ISREG(st.st_mode);
}

// Opens name to read without waiting on what it names, or gives nothing when
// that turns out not to be a regular file. Without O_NONBLOCK, a FIFO swapped
// in after the check would block the window until someone writes to it.
std::optional<Descriptor> open_without_waiting(int folder, const std::string &name, const std::string &shown_path)
{
    std::optional<std::chrono::milliseconds> limit;
    for (std::chrono::milliseconds waited(0);; waited += lease_poll_interval) {
        Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (file.get() >= 0)
            return file;
        if (errno != EAGAIN)
            throw OsError(errno, shown_path);
        // Another process holds a lease on the file (Samba's oplocks, an NFS
        // server's delegation), and this open has asked it to let go; the
        // kernel takes the lease away after lease-break-time at the latest.
        // Past that, something else answers, and waiting would not end.
        if (!is_regular_file(folder, name, shown_path))
            return std::nullopt;
        if (!limit)
            limit = lease_break_limit();
        if (waited >= *limit)
            throw OsError(EAGAIN, shown_path);
        std::this_thread::sleep_for(lease_poll_interval);
    }
}

// What reading a file that states no size may take.
std::size_t memory_for_unstated_size()
{
    const std::uint64_t available = available_memory();
    if (available <= unstated_size_reserve)
        return 0;
    return std::size_t(std::min<std::uint64_t>(available - unstated_size_reserve, std::numeric_limits<std::size_t>::max()));
}

} // namespace

InputMemory::~InputMemory()
{
    if (data)
        munmap(data, capacity);
}

FileContent::FileContent(InputMemory &memory, Descriptor opened, std::string shown)
    : spare(memory), file(std::move(opened)), shown_path(std::move(shown))
{
}

FileContent::~FileContent()
{
    if (!data)
        return;
    if (capacity <= small_capacity && !spare.data) {
        spare.data = data;
        spare.capacity = capacity;
    } else {
        munmap(data, capacity);
    }
}

FileContent::FileContent(FileContent &&other) noexcept
    : spare(other.spare)
    , file(std::move(other.file))
    , shown_path(std::move(other.shown_path))
    , mapped(std::move(other.mapped))
    , data(std::exchange(other.data, nullptr))
    , size(std::exchange(other.size, 0))
    , capacity(std::exchange(other.capacity, 0))
{
}

Access FileContent::copy_access() const
{
    struct stat st;
    if (fstat(file.get(), &st) != 0)
        throw OsError(errno, shown_path);
    return ::copy_access(file.get(), st);
}

struct stat FileContent::stat_of_whole() const
{
    struct stat st;
    if (fstat(file.get(), &st) != 0)
        throw OsError(errno, shown_path);
    if (cut_short() || std::uint64_t(st.st_size) < view().size())
        throw OsError(EIO, shown_path);
    return st;
}

void FileContent::check_whole() const
{
    stat_of_whole();
}

Access FileContent::whole_copy_access() const
{
    return ::copy_access(file.get(), stat_of_whole());
}

void FileContent::map(std::size_t length)
{
    std::optional<MappedFile> mapping = MappedFile::map(file.get(), length);
    if (!mapping) {
        // The file system maps no files (some FUSE file systems): read it instead.
        read_whole(length);
        return;
    }
    mapped.emplace(std::move(*mapping));
}

void FileContent::reserve(std::size_t new_capacity)
{
    if (!data && spare.data && new_capacity <= spare.capacity) {
        data = std::exchange(spare.data, nullptr);
        capacity = spare.capacity;
        return;
    }
    // The pages are touched as they are read; where a cgroup limits memory,
    // running past it would have the whole process killed.
    const std::optional<std::uint64_t> left = new_capacity > small_capacity ? cgroup_memory_left() : std::nullopt;
    if (left && *left < new_capacity - capacity)
        throw std::bad_alloc();
    void *memory = data ? mremap(data, capacity, new_capacity, MREMAP_MAYMOVE)
                        : mmap(nullptr, new_capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    data = static_cast<char *>(memory);
    capacity = new_capacity;
    // Small pages make a big file cost as much to fault in as to read.
    if (capacity >= huge_page)
        madvise(data, capacity, MADV_HUGEPAGE);
}

void FileContent::read_whole(std::size_t expected)
{
    // A size that the file system claims is not trusted further than this.
    reserve(std::max(std::min(expected + 1, read_limit * 2), small_capacity));
    std::optional<std::size_t> bound;
    for (;;) {
        // The file is bigger than it said, or grew while being read.
        if (size == capacity) {
            std::size_t grown = capacity * 2;
            if (expected == 0) {
                if (!bound)
                    bound = memory_for_unstated_size();
                if (capacity >= *bound)
                    throw std::bad_alloc();
                grown = std::min(grown, *bound);
            }
            reserve(grown);
        }
        const ssize_t n = ::read(file.get(), data + size, std::min(capacity - size, max_read_size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw OsError(errno, shown_path);
        }
        if (n == 0)
            return;
        size += std::size_t(n);
    }
}

std::optional<FileContent> read_file(InputMemory &memory, int folder, const std::string &name,
                                     const std::string &shown_path)
{
    if (!is_regular_file(folder, name, shown_path))
        return std::nullopt;
    std::optional<Descriptor> opened = open_without_waiting(folder, name, shown_path);
    if (!opened)
        return std::nullopt;
    struct stat st;
    if (fstat(opened->get(), &st) != 0)
        throw OsError(errno, shown_path);
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    const int flags = fcntl(opened->get(), F_GETFL);
    if (flags < 0 || fcntl(opened->get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw OsError(errno, shown_path);

    FileContent content(memory, std::move(*opened), shown_path);
    const std::size_t stated = std::size_t(st.st_size);
    if (stated <= read_limit)
        content.read_whole(stated);
    else
        content.map(stated);
    return content;
}
