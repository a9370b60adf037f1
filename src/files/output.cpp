#include "files/output.h"
#include "files/newfile.h"
#include "files/oserror.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace {

constexpr long fuse_super_magic = 0x65735546;

// Whether a flush that failed with error, or 0, has put the names given on
// the disk. Some file systems flush no folder; their entries go with the files.
bool flushed_names(int error)
{
    return error == 0 || error == EINVAL;
}

// On tmpfs or ramfs, memory of the cgroup that writes it.
bool kept_in_memory(long file_system_type)
{
    return file_system_type == TMPFS_MAGIC || file_system_type == RAMFS_MAGIC;
}

// A file-size limit (ulimit -f) is then a failed write (EFBIG) rather than a
// signal that ends the run. Process-wide state: nothing else wants the signal.
void refuse_oversize_writes_without_signal()
{
    static const bool ignored = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

} // namespace

// A new file lies on its folder's file system: only a folder can be a mount point.
OutputFile::OutputFile(CopyMemory &memory, int folder_fd, long file_system_type, NewFile made,
                       std::unique_ptr<char[]> buffer)
    : folder(folder_fd)
    , file(std::move(made.file))
    , name(std::move(made.temporary))
    , on_fuse(file_system_type == fuse_super_magic)
    , writer(memory, file.get(), kept_in_memory(file_system_type), std::move(buffer))
{
}

OutputFile::OutputFile(OutputFile &&other) noexcept
    : folder(other.folder)
    , file(std::move(other.file))
    , name(std::move(other.name))
    , device(other.device)
    , inode(other.inode)
    , on_fuse(other.on_fuse)
    , stage(std::exchange(other.stage, Stage::closed))
    , file_system_error(other.file_system_error)
    , writer(std::move(other.writer))
{
}

OutputFile::~OutputFile()
{
    if (stage != Stage::closed && !name.empty())
        remove_if_still_ours();
}

OutputFile OutputFile::create(CopyMemory &memory, int folder, FileSystemFacts &file_system, Access access,
                              const std::string &shown_path)
{
    refuse_oversize_writes_without_signal();
    // Taken before the file is made, so that running out of memory leaves none.
    std::unique_ptr<char[]> buffer = BufferedWriter::take_buffer(memory);
    OutputFile copy(memory, folder, file_system.type, open_new_file(folder, file_system, access.mode, shown_path),
                    std::move(buffer));
    struct stat st;
    try {
        st = ::restrict_access(copy.file.get(), access, shown_path);
    } catch (const std::exception &) {
        // Its temporary name is removed only where it still leads to this file.
        if (fstat(copy.file.get(), &st) == 0)
            copy.take_identity(st);
        throw;
    }
    copy.take_identity(st);
    return copy;
}

OutputFile OutputFile::create(CopyMemory &memory, int folder, Access access, const std::string &shown_path)
{
    FileSystemFacts file_system(folder);
    return create(memory, folder, file_system, access, shown_path);
}

void OutputFile::restrict_access(Access access, const std::string &shown_path)
{
    ::restrict_access(file.get(), access, shown_path);
}

void OutputFile::write(const char *data, std::size_t size)
{
    writer.write(data, size);
}

void OutputFile::finish_writing()
{
    writer.finish();
}

void OutputFile::flush_to_disk()
{
    writer.finish();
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
        copy->stage = seen->second == 0 && !copy->writer.holds_data() ? Stage::on_disk : Stage::writing;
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
    writer.flush();
    if (!name_new_file(file.get(), folder, name, target, shown_path))
        return false;
    stage = Stage::named;
    return true;
}

void OutputFile::close()
{
    writer.flush();
    file.close();
    stage = Stage::closed;
}

void OutputFile::take_identity(const struct stat &st)
{
    device = st.st_dev;
    inode = st.st_ino;
}

void OutputFile::remove_if_still_ours() const
{
    // Someone may have put another file under the name meanwhile; that one stays.
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device && st.st_ino == inode)
        unlinkat(folder, name.c_str(), 0);
}
