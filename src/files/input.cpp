#include "files/input.h"
#include "files/memory.h"
#include "files/oserror.h"

#include <fcntl.h>
#include <signal.h>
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

// The memory of the last small file read, kept for the next one: a run over
// thousands of small files then maps and zeroes no fresh pages for each.
struct SpareMemory
{
    char *data = nullptr;
    std::size_t capacity = 0;
} spare;

// The mapped file being read, for the handler of the bus errors that reading
// a page the file no longer holds raises.
struct MappedInput
{
    char *volatile start = nullptr;
    volatile std::size_t length = 0;
    volatile sig_atomic_t cut_short = 0;
} mapped_input;

struct sigaction previous_bus_action;
std::size_t page_size;

// Puts zero pages in the place of the file's missing ones, from the faulting
// page to the end, and marks the file cut short, so that the detector and the
// decoder read on and the conversion then fails. Other bus errors go to
// whatever handled them before; one sent by another process (kill -BUS)
// tells of no faulting access, and takes its default action at once.
void on_bus_error(int signal, siginfo_t *info, void *context)
{
    const int saved_errno = errno;
    if (info->si_code <= 0) {
        ::signal(SIGBUS, SIG_DFL);
        raise(SIGBUS);
        errno = saved_errno;
        return;
    }
    char *const start = mapped_input.start;
    char *const address = static_cast<char *>(info->si_addr);
    if (start && address >= start && address < start + mapped_input.length) {
        char *const page = start + (address - start) / page_size * page_size;
        if (mmap(page, std::size_t(start + mapped_input.length - page), PROT_READ,
                 MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED) {
            mapped_input.cut_short = 1;
            errno = saved_errno;
            return;
        }
    }
    if ((previous_bus_action.sa_flags & SA_SIGINFO) && previous_bus_action.sa_sigaction) {
        previous_bus_action.sa_sigaction(signal, info, context);
    } else if (previous_bus_action.sa_handler != SIG_DFL && previous_bus_action.sa_handler != SIG_IGN) {
        previous_bus_action.sa_handler(signal);
    } else {
        // The faulting access runs again and now meets the default action.
        sigaction(SIGBUS, &previous_bus_action, nullptr);
    }
    errno = saved_errno;
}

// Put in place for each mapped file, as anything else in the program may
// have set its own action for bus errors since the last one.
void handle_bus_errors()
{
    page_size = std::size_t(sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    struct sigaction before;
    if (sigaction(SIGBUS, &action, &before) != 0)
        throw OsError(errno);
    if (!((before.sa_flags & SA_SIGINFO) && before.sa_sigaction == on_bus_error))
        previous_bus_action = before;
}

} // namespace

std::optional<Descriptor> open_folder(const std::string &directory, const std::string &shown_path)
{
    Descriptor folder(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        return folder;
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
        return std::nullopt;
    throw OsError(errno, shown_path);
}

FileContent::FileContent(Descriptor file, std::string shown_path, Access access)
    : file(std::move(file)), shown_path(std::move(shown_path)), access(access)
{
}

FileContent::~FileContent()
{
    if (!data)
        return;
    if (mapped)
        mapped_input = {};
    if (!mapped && capacity <= small_capacity && !spare.data)
        spare = {data, capacity};
    else
        munmap(data, capacity);
}

FileContent::FileContent(FileContent &&other) noexcept
    : file(std::move(other.file))
    , shown_path(std::move(other.shown_path))
    , access(other.access)
    , data(std::exchange(other.data, nullptr))
    , size(std::exchange(other.size, 0))
    , capacity(std::exchange(other.capacity, 0))
    , mapped(other.mapped)
{
}

bool mapped_input_cut_short()
{
    return mapped_input.cut_short;
}

bool FileContent::cut_short() const
{
    return mapped && mapped_input.start == data && mapped_input.cut_short;
}

void FileContent::check_whole() const
{
    struct stat st;
    if (fstat(file.get(), &st) != 0)
        throw OsError(errno, shown_path);
    if (cut_short() || std::uint64_t(st.st_size) < size)
        throw OsError(EIO, shown_path);
}

void FileContent::map(std::size_t length)
{
    handle_bus_errors();
    void *memory = mmap(nullptr, length, PROT_READ, MAP_SHARED, file.get(), 0);
    if (memory == MAP_FAILED) {
        if (errno == ENOMEM)
            throw std::bad_alloc();
        // The file system maps no files (some FUSE file systems): read it instead.
        read_whole(length);
        return;
    }
    data = static_cast<char *>(memory);
    size = capacity = length;
    mapped = true;
    madvise(data, length, MADV_SEQUENTIAL);
    mapped_input.cut_short = 0;
    mapped_input.length = length;
    mapped_input.start = data;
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

std::optional<FileContent> read_file(int folder, const std::string &name, const std::string &shown_path)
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

    const Access access = copy_access(opened->get(), st);
    FileContent content(std::move(*opened), shown_path, access);
    const std::size_t stated = std::size_t(st.st_size);
    if (stated <= read_limit)
        content.read_whole(stated);
    else
        content.map(stated);
    return content;
}
