#include "files/output.h"
#include "files/memory.h"
#include "files/naming.h"
#include "files/oserror.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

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
constexpr long fuse_super_magic = 0x65735546;
// What the cgroup has left is looked at again each time the copies kept in
// memory have taken so many bytes more, and such a copy ends while this much
// is still left for the rest of the run.
constexpr std::uint64_t memory_step = std::uint64_t(8) << 20;
constexpr std::uint64_t memory_reserve = std::uint64_t(32) << 20;

// What the copies kept in memory may take before the cgroup is looked at again.
std::uint64_t memory_unmeasured = 0;

// Whether a flush that failed with error, or 0, has put the names given on
// the disk. Some file systems flush no folder; their entries go with the files.
bool flushed_names(int error)
{
    return error == 0 || error == EINVAL;
}

// The buffer of the last copy written, kept for the next one: the copies of a
// group that wait to be named would otherwise each hold a megabyte, and
// memory fresh from the system for every copy costs more than writing it.
std::unique_ptr<char[]> spare_buffer;

std::unique_ptr<char[]> take_buffer()
{
    if (spare_buffer)
        return std::move(spare_buffer);
    return std::unique_ptr<char[]>(new char[output_buffer_size]);
}

// A file-size limit (ulimit -f) is then a failed write of the file that
// passes it, EFBIG, rather than a signal that ends the whole run.
void refuse_oversize_writes_without_signal()
{
    static const bool ignored = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

// Links an unnamed file as name in folder. Linking the descriptor itself
// needs a privilege before Linux 6.10; its name under /proc does not.
int link_unnamed(int fd, int folder, const std::string &name)
{
    const int linked = linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH);
    if (linked == 0 || errno != ENOENT)
        return linked;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
}

// An unnamed file in folder, or nothing where the file system cannot make
// one or it could not be named when complete (no privilege and no /proc).
std::optional<Descriptor> open_unnamed(int folder, mode_t mode, const std::string &shown_path)
{
    Descriptor file(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (file.get() < 0) {
        // The file system has no unnamed files, or the kernel does not know them.
        if (errno == EOPNOTSUPP || errno == EISDIR)
            return std::nullopt;
        throw OsError(errno, shown_path);
    }
    // No link can ever be made at "." in the folder, so this one can only
    // fail: with EEXIST where linking works, before anything is written.
    if (link_unnamed(file.get(), folder, ".") != 0 && errno == EEXIST)
        return file;
    return std::nullopt;
}

// A hidden name beside the copy that nobody takes for a finished copy, short
// enough for any file system however long the copy's own name is.
std::string temporary_name()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != sizeof random)
        throw OsError(errno);
    std::string name = "." + std::string(copy_prefix);
    for (const unsigned char r : random)
        name += letters[r % (sizeof letters - 1)];
    return name + ".part";
}

// A new file under a temporary name in folder, never through a link.
Descriptor open_temporary(int folder, mode_t mode, const std::string &shown_path, std::string &name)
{
    for (;;) {
        name = temporary_name();
        Descriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (file.get() >= 0)
            return file;
        if (errno != EEXIST)
            throw OsError(errno, shown_path);
    }
}

} // namespace

OutputFile::OutputFile(int folder, Descriptor file, std::string temporary, std::unique_ptr<char[]> buffer)
    : folder(folder)
    , file(std::move(file))
    , name(std::move(temporary))
    , buffer(std::move(buffer))
{
    struct stat st;
    if (fstat(this->file.get(), &st) == 0) {
        device = st.st_dev;
        inode = st.st_ino;
    }
    struct statfs fs;
    if (fstatfs(this->file.get(), &fs) == 0) {
        on_fuse = fs.f_type == fuse_super_magic;
        in_memory = fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
    }
}

OutputFile::OutputFile(OutputFile &&other) noexcept
    : folder(other.folder)
    , file(std::move(other.file))
    , name(std::move(other.name))
    , device(other.device)
    , inode(other.inode)
    , on_fuse(other.on_fuse)
    , in_memory(other.in_memory)
    , stage(std::exchange(other.stage, Stage::closed))
    , file_system_error(other.file_system_error)
    , buffer(std::move(other.buffer))
    , used(std::exchange(other.used, 0))
    , written(other.written)
    , written_back(other.written_back)
{
}

OutputFile::~OutputFile()
{
    if (stage != Stage::closed && !name.empty())
        remove_if_still_ours();
}

OutputFile OutputFile::create(int folder, Access access, const std::string &shown_path)
{
    refuse_oversize_writes_without_signal();
    // Taken before the file is made, so that running out of memory leaves none.
    std::unique_ptr<char[]> buffer = take_buffer();
    std::string temporary;
    std::optional<Descriptor> file = open_unnamed(folder, access.mode, shown_path);
    if (!file)
        file.emplace(open_temporary(folder, access.mode, shown_path, temporary));
    OutputFile copy(folder, std::move(*file), temporary, std::move(buffer));
    restrict_access(copy.file.get(), access, shown_path);
    return copy;
}

void OutputFile::write(const char *data, std::size_t size)
{
    if (in_memory)
        count_against_memory(size);
    // Large pieces, such as a run of valid UTF-8, go straight from the input:
    // copying them into the buffer first would cost as much as writing them.
    if (used + size > output_buffer_size || size >= direct_write_size)
        flush_buffer();
    if (size >= direct_write_size) {
        write_all(file.get(), data, size);
        written += off_t(size);
    } else {
        if (!buffer)
            buffer = take_buffer();
        std::memcpy(buffer.get() + used, data, size);
        used += size;
    }
    if (written - written_back >= write_back_step)
        finish_writing();
}

// On tmpfs or ramfs the copy is memory of the cgroup that writes it, which
// it cannot reclaim: past the cgroup's limit the whole process would be
// killed. Before that, the copy ends as it would on a full disk.
void OutputFile::count_against_memory(std::size_t size)
{
    if (size > memory_unmeasured) {
        const std::uint64_t step = std::max<std::uint64_t>(size, memory_step);
        const std::optional<std::uint64_t> left = cgroup_memory_left();
        if (left && *left < step + memory_reserve)
            throw OsError(ENOSPC);
        memory_unmeasured = step;
    }
    memory_unmeasured -= size;
}

void OutputFile::flush_buffer()
{
    write_all(file.get(), buffer.get(), used);
    written += off_t(used);
    used = 0;
}

void OutputFile::finish_writing()
{
    flush_buffer();
    if (buffer && !spare_buffer)
        spare_buffer = std::move(buffer);
    // A small copy is written back with the others of its group, which costs less.
    if (written - written_back < write_back_step / 8)
        return;
    // Only a start: file systems that cannot do it are flushed all the same later.
    if (written > written_back)
        sync_file_range(file.get(), written_back, written - written_back, SYNC_FILE_RANGE_WRITE);
    written_back = written;
}

void OutputFile::flush_to_disk()
{
    finish_writing();
    if (stage != Stage::writing)
        return;
    if ((on_fuse ? fsync(file.get()) : fdatasync(file.get())) != 0)
        throw OsError(errno);
    stage = Stage::on_disk;
}

FlushedFileSystems OutputFile::flush_together(const std::vector<OutputFile *> &copies)
{
    FlushedFileSystems result;
    std::vector<std::pair<dev_t, int>> &flushed = result.flushed;
    for (OutputFile *copy : copies) {
        // A FUSE file system hears nothing of syncfs(); its copies are flushed one by one.
        if (copy->on_fuse)
            continue;
        auto seen = std::find_if(flushed.begin(), flushed.end(), [&](const auto &f) { return f.first == copy->device; });
        if (seen == flushed.end()) {
            flushed.emplace_back(copy->device, syncfs(copy->file.get()) == 0 ? 0 : errno);
            seen = flushed.end() - 1;
        }
        copy->stage = seen->second == 0 && copy->used == 0 ? Stage::on_disk : Stage::writing;
        if (!flushed_names(seen->second))
            copy->file_system_error = seen->second;
    }
    return result;
}

std::optional<int> FlushedFileSystems::names_error(dev_t device) const
{
    const auto seen = std::find_if(flushed.begin(), flushed.end(), [&](const auto &f) { return f.first == device; });
    if (seen == flushed.end())
        return std::nullopt;
    return flushed_names(seen->second) ? 0 : seen->second;
}

void OutputFile::flush_names(const std::string &shown_path, std::optional<int> flushed_with_others)
{
    const int reported = file_system_error != 0 ? file_system_error : flushed_with_others.value_or(0);
    if (reported != 0)
        throw OsError(reported, shown_path);
    if (flushed_with_others)
        return;
    // The copy's descriptor was opened before anything of it was written, so
    // a flush through it reports every error of its file system since then;
    // one opened now would miss those reported before. A FUSE folder is asked
    // of its daemon, which answers for it as it is now.
    int flushed;
    if (on_fuse) {
        const Descriptor entries(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (entries.get() < 0)
            throw OsError(errno, shown_path);
        flushed = fsync(entries.get());
    } else {
        flushed = syncfs(file.get());
    }
    if (flushed != 0 && !flushed_names(errno))
        throw OsError(errno, shown_path);
}

bool OutputFile::name_as(const std::string &target, const std::string &shown_path)
{
    flush_buffer();
    if (!name.empty())
        return rename_without_replacing(target, shown_path);
    if (link_unnamed(file.get(), folder, target) == 0) {
        name = target;
        stage = Stage::named;
        return true;
    }
    if (errno == EEXIST)
        return false;
    throw OsError(errno, shown_path);
}

bool OutputFile::rename_without_replacing(const std::string &target, const std::string &shown_path)
{
    bool renamed = renameat2(folder, name.c_str(), folder, target.c_str(), RENAME_NOREPLACE) == 0;
    // EINVAL: the file system does not know the flag (ntfs-3g, exfat-fuse and
    // FUSE file systems in general). The kernel says so only after it has
    // looked the name up, in any letter case where the file system ignores
    // case, and found it free. A link cannot replace anything either.
    if (!renamed && errno == EINVAL) {
        if (linkat(folder, name.c_str(), folder, target.c_str(), 0) == 0) {
            const std::string temporary = std::exchange(name, target);
            stage = Stage::named;
            if (unlinkat(folder, temporary.c_str(), 0) != 0)
                throw OsError(errno, shown_path);
            return true;
        }
        // No hard links either (exfat-fuse), refused again only once the name
        // was found free: rename replaces at most a file made since.
        if (errno == EPERM || errno == EOPNOTSUPP)
            renamed = renameat(folder, name.c_str(), folder, target.c_str()) == 0;
    }
    if (renamed) {
        name = target;
        stage = Stage::named;
        return true;
    }
    if (errno == EEXIST)
        return false;
    throw OsError(errno, shown_path);
}

void OutputFile::close()
{
    flush_buffer();
    file.close();
    stage = Stage::closed;
}

void OutputFile::remove_if_still_ours() const
{
    // Someone may have put another file under the name meanwhile; that one stays.
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device && st.st_ino == inode)
        unlinkat(folder, name.c_str(), 0);
}
