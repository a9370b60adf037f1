#include "files/mapped.h"
#include "files/oserror.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// The mapped file being read, for the handler of the bus errors that reading
// a page the file no longer holds raises. Process-wide state: one thread
// reads, and MappedFile lets one file at a time in.
struct MappedInput
{
    char *volatile start = nullptr;
    volatile std::size_t length = 0;
    volatile sig_atomic_t cut_short = 0;
} mapped_input;

// What handled bus errors before the guard. Process-wide state, as the
// signal's action is: one thread sets it.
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
                 MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
            != MAP_FAILED) {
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

std::optional<MappedFile> MappedFile::map(int fd, std::size_t length)
{
    // A second file would take the guard from the first, whose missing pages
    // would then end the program.
    if (mapped_input.start)
        throw std::logic_error("a file is mapped already: the guard against bus errors serves one");
    handle_bus_errors();
    void *memory = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        if (errno == ENOMEM)
            throw std::bad_alloc();
        return std::nullopt;
    }
    // Advice only: a kernel that ignores it reads the file all the same.
    madvise(memory, length, MADV_SEQUENTIAL);
    return MappedFile(static_cast<char *>(memory), length);
}

MappedFile::MappedFile(char *start, std::size_t size)
    : data(start), length(size)
{
    mapped_input.cut_short = 0;
    mapped_input.length = size;
    mapped_input.start = start;
}

MappedFile::~MappedFile()
{
    if (!data)
        return;
    mapped_input = {};
    munmap(data, length);
}

MappedFile::MappedFile(MappedFile &&other) noexcept
    : data(std::exchange(other.data, nullptr)), length(std::exchange(other.length, 0))
{
}

bool MappedFile::cut_short() const
{
    return data && mapped_input.cut_short;
}
