#include "converterapp.h"
#include "decoding/bytesink.h"
#include "decoding/encodings.h"
#include "decoding/unicodetext.h"
#include "detection/label.h"
#include "files/folder.h"
#include "files/input.h"
#include "files/naming.h"
#include "files/oserror.h"
#include "files/output.h"
#include "files/paths.h"
#include "droppedpaths.h"
#include "pathtext.h"

#include <QMessageBox>

#include <uchardet/uchardet.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <utility>

namespace {

// The detector sees the whole input, in pieces: it counts lengths in 32 bits
// inside, and it only notices that it is sure of the answer between pieces,
// after which the rest costs nothing.
constexpr std::size_t detector_chunk = 64 * 1024;

// Copies are flushed to the disk a group at a time: the group ends after
// so many copies or bytes, or when the run does.
constexpr std::size_t group_copies = 1024;
constexpr std::size_t group_bytes = std::size_t(64) << 20;

struct DetectorDeleter
{
    void operator()(uchardet *detector) const { uchardet_delete(detector); }
};

// Where the decoders' UTF-8 goes: the copy, as long as the input is whole.
class CopySink final : public ByteSink
{
public:
    CopySink(OutputFile &copy, const FileContent &input) : copy(copy), input(input) {}
    void write(const char *data, std::size_t size) override
    {
        // The rest of a file cut short reads as zeros, which need no decoding.
        if (input.cut_short())
            input.check_whole();
        copy.write(data, size);
    }

private:
    OutputFile &copy;
    const FileContent &input;
};

// A copy written out but not yet on the disk or named, with what its log line needs.
struct PendingCopy
{
    std::string path;   // as listed
    std::string directory;
    QString label;
    Descriptor folder;
    NameSearch names;
    OutputFile copy;
    std::size_t size;
    // The folder, as it was when the copy was made: a folder that fails
    // later may not even tell what it is.
    dev_t folder_device;
    ino_t folder_inode;
};

// The label for data, the content of input where it is one: once that is
// found cut short, the detector stops, as the conversion fails anyway.
QString label_of(std::string_view data, const FileContent *input)
{
    const std::string decided = unicode_label(data);
    if (!decided.empty())
        return QString::fromStdString(decided);
    // One detector serves every file: reset, it is as a new one, and making
    // one costs more than detecting a small file. Process-wide state: one
    // thread detects one file at a time.
    static const std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    uchardet_reset(detector.get());
    for (std::size_t offset = 0; offset < data.size() && !(input && input->cut_short()); offset += detector_chunk) {
        const std::string_view piece = data.substr(offset, detector_chunk);
        // The detector fails only when it cannot allocate its state.
        if (uchardet_handle_data(detector.get(), piece.data(), piece.size()) != 0)
            throw std::bad_alloc();
    }
    uchardet_data_end(detector.get());
    const char *name = uchardet_get_charset(detector.get());
    return QString::fromStdString(encoding_label(name ? name : "", data));
}

// Reads, detects, decodes and writes the copy of path, which then waits to be
// named; nothing when path names no regular file.
std::unique_ptr<PendingCopy> write_copy(const std::string &path)
{
    // No file has a NUL byte in its name, though a dropped URL may spell one;
    // the system calls would stop there and reach another file.
    if (path.find('\0') != std::string::npos)
        return nullptr;
    const std::string directory = parent_directory(path);
    const std::string filename = last_component(path);
    // Everything from the read to the naming happens in the folder opened
    // here, wherever it is moved or whatever is put at its path meanwhile.
    std::optional<Descriptor> folder = open_folder(directory, path);
    const std::optional<FileContent> input = folder ? read_file(folder->get(), filename, path) : std::nullopt;
    if (!input)
        return nullptr;

    struct stat folder_status;
    if (fstat(folder->get(), &folder_status) != 0)
        throw OsError(errno, path);

    LabelledDecoder chosen = decoder_for_label(label_of(input->view(), &*input).toStdString());

    NameSearch names(folder->get(), filename);
    OutputFile copy = OutputFile::create(folder->get(), input->copy_access(), joined_path(directory, names.name()));
    CopySink sink(copy, *input);
    chosen.decoder->decode(input->view(), sink);
    input->check_whole();
    copy.finish_writing();
    return std::unique_ptr<PendingCopy>(new PendingCopy{path, directory, QString::fromStdString(chosen.label), std::move(*folder), std::move(names),
                                                        std::move(copy), input->view().size(), folder_status.st_dev,
                                                        folder_status.st_ino});
}

// Gives the copy, once on the disk, the first free name, or the next free one
// when that turns up taken by the time it is named (even by a dangling
// link); nothing is ever replaced. Returns the path it was given. The copy
// stays open until its name is on the disk, which a flush through it tells.
std::string name_copy(PendingCopy &pending)
{
    pending.copy.flush_to_disk();
    while (!pending.copy.name_as(pending.names.name(), joined_path(pending.directory, pending.names.name())))
        pending.names.next();
    return joined_path(pending.directory, pending.names.name());
}

QString converted_line(const PendingCopy &pending, const std::string &out_path)
{
    return QStringLiteral("変換: %1 (%2) -> %3")
        .arg(display_path(pending.path), pending.label, display_path(out_path));
}

QString skipped_line(const std::string &path)
{
    if (name_not_passed_on(path))
        return QStringLiteral("スキップ（ファイルマネージャーが名前を渡せませんでした）: ") + display_path(path);
    return QStringLiteral("スキップ（存在しないかファイルでない）: ") + display_path(path);
}

QString error_line(const std::string &path, const QString &error)
{
    return QStringLiteral("エラー: ") + display_path(path) + QStringLiteral(" -> ") + error;
}

// Runs step; a failure becomes the error as the log shows it.
template <class Step>
std::optional<QString> failure_of(Step step)
{
    try {
        step();
        return std::nullopt;
    } catch (const std::bad_alloc &) {
        // Running out of memory reads as the system's own message for it, in the user's language.
        return shown_error(OsError(ENOMEM));
    } catch (const std::exception &e) {
        return shown_error(e);
    }
}

// Each copy holds two descriptors open, its own and its folder's, until its
// name is on the disk, and the copies of the group before wait for that
// while the next group is written. The soft limit on them is
// raised as far as the hard one allows, as it is there to be raised by
// programs that need more (the hard one is 2^19 under systemd). Process-wide
// state: only ever raised, and the event loop waits with poll(), not select().
std::size_t copies_open_at_most()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return group_copies;
    return std::clamp<std::size_t>((std::size_t(limit.rlim_cur) - 64) / 4, 1, group_copies);
}

// The copies of one run, written as the work list goes and flushed to the
// disk and named a group at a time. The flush of a group's data also puts the
// names the group before was given on the disk, so those wait for it, and
// the last group's names get a flush of their own. Every entry's line reaches
// the log in work-list order, each copy's once its name is on the disk.
class Run
{
public:
    explicit Run(ConverterApp &window) : window(window), most_pending(copies_open_at_most()) {}

    void convert(const std::string &path)
    {
        std::unique_ptr<PendingCopy> pending;
        const std::optional<QString> failure = failure_of([&] { pending = write_copy(path); });
        if (pending) {
            pending_bytes += pending->size;
            ++pending_copies;
            entries.push_back({{}, std::move(pending)});
        } else {
            entries.push_back({failure ? error_line(path, *failure) : skipped_line(path), nullptr});
        }
        if (pending_copies >= most_pending || pending_bytes >= group_bytes)
            name_group();
    }

    void finish()
    {
        name_group();
        name_group();
    }

private:
    struct Entry
    {
        QString line;   // when there is no copy
        std::unique_ptr<PendingCopy> copy;
    };

    void name_group()
    {
        std::vector<OutputFile *> copies;
        for (Entry &entry : entries) {
            if (entry.copy)
                copies.push_back(&entry.copy->copy);
        }
        const std::vector<Folder> folders = folders_named_in(named);
        std::vector<dev_t> devices;
        for (const Folder &folder : folders)
            devices.push_back(folder.device);
        flush_folders(folders, OutputFile::flush_together(copies, devices));
        for (Entry &entry : named)
            log_named(entry);
        for (Entry &entry : entries) {
            if (entry.copy) {
                std::string out_path;
                const std::optional<QString> failure = failure_of([&] { out_path = name_copy(*entry.copy); });
                entry.line = failure ? error_line(entry.copy->path, *failure) : converted_line(*entry.copy, out_path);
                if (failure)
                    entry.copy.reset();
            }
        }
        named = std::move(entries);
        entries.clear();
        pending_bytes = 0;
        pending_copies = 0;
    }

    // Closes a copy of the group before, its name now on the disk, and logs its line.
    void log_named(Entry &entry)
    {
        const std::optional<QString> failure = failure_of([&] {
            if (entry.copy)
                entry.copy->copy.close();
        });
        if (failure) {
            entry.line = error_line(entry.copy->path, *failure);
            entry.copy.reset();
        }
        window.log(entry.line);
    }

    // A folder that copies were named in, by the first of them.
    struct Folder
    {
        dev_t device;
        ino_t inode;
        PendingCopy *copy;
    };

    static std::vector<Folder> folders_named_in(const std::vector<Entry> &group)
    {
        std::vector<Folder> folders;
        for (const Entry &entry : group) {
            if (entry.copy && std::none_of(folders.begin(), folders.end(), [&](const Folder &f) {
                    return f.device == entry.copy->folder_device && f.inode == entry.copy->folder_inode;
                }))
                folders.push_back({entry.copy->folder_device, entry.copy->folder_inode, entry.copy.get()});
        }
        return folders;
    }

    // The names reach the disk before the run says it is done; a folder whose
    // file system's flush failed, or that cannot be flushed, fails the copies
    // named in it.
    void flush_folders(const std::vector<Folder> &folders, const std::vector<std::optional<int>> &flushed)
    {
        for (std::size_t i = 0; i < folders.size(); ++i) {
            PendingCopy &copy = *folders[i].copy;
            const std::optional<QString> failure = failure_of([&] { copy.copy.flush_names(copy.directory, flushed[i]); });
            if (failure)
                fail_copies_in(folders[i], *failure);
        }
    }

    // Their names may never reach the disk: each goes as it would at any other failure.
    void fail_copies_in(const Folder &folder, const QString &failure)
    {
        for (Entry &entry : named) {
            if (entry.copy && entry.copy->folder_device == folder.device && entry.copy->folder_inode == folder.inode) {
                entry.line = error_line(entry.copy->path, failure);
                entry.copy.reset();
            }
        }
    }

    ConverterApp &window;
    const std::size_t most_pending;
    std::vector<Entry> entries;
    std::vector<Entry> named;   // the group before, whose names wait for the next flush
    std::size_t pending_bytes = 0;
    std::size_t pending_copies = 0;
};

} // namespace

void ConverterApp::convert_dropped_files()
{
    if (paths.empty()) {
        QMessageBox::information(this, QStringLiteral("情報"),
                                 QStringLiteral("変換するファイルがありません。ファイルをドロップしてください。"));
        return;
    }

    {
        const LogBatch batch(*this);
        Run run(*this);
        for (const std::string &path : paths)
            run.convert(path);
        run.finish();
    }

    QMessageBox::information(this, QStringLiteral("完了"),
                             QStringLiteral("変換処理が完了しました。ログを確認してください。"));
}

void ConverterApp::convert_file(const std::string &path)
{
    const std::unique_ptr<PendingCopy> pending = write_copy(path);
    if (!pending) {
        log(skipped_line(path));
        return;
    }
    const std::string out_path = name_copy(*pending);
    pending->copy.flush_names(pending->directory);
    pending->copy.close();
    log(converted_line(*pending, out_path));
}

QString ConverterApp::detect_encoding(std::string_view data) const
{
    return label_of(data, nullptr);
}

std::string ConverterApp::unique_output_path(const std::string &directory, const std::string &filename) const
{
    // A folder that cannot be opened cannot be examined: its first name counts as free.
    const Descriptor folder(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return joined_path(directory, NameSearch(folder.get(), filename).name());
}
