#include "converterapp.h"
#include "decoding/encodings.h"
#include "fileio.h"
#include "naming.h"
#include "oserror.h"
#include "pathtext.h"

#include <QMessageBox>

#include <uchardet/uchardet.h>

#include <sys/stat.h>

#include <cerrno>
#include <new>

namespace {

// The detector sees the whole input, in pieces: it counts lengths in 32 bits
// inside, and it only notices that it is sure of the answer between pieces,
// after which the rest costs nothing.
constexpr std::size_t detector_chunk = 64 * 1024;

struct DetectorDeleter
{
    void operator()(uchardet *detector) const { uchardet_delete(detector); }
};

// Whether path names a regular file, following links. A path that leads nowhere
// (missing, through a non-directory, a link loop) is simply not a file; any
// other failure to look is an error.
bool is_regular_file(const std::string &path)
{
    // No file has a NUL byte in its name, though a dropped URL may spell one;
    // the system calls would stop there and reach another file.
    if (path.find('\0') != std::string::npos)
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == EBADF || errno == ELOOP)
            return false;
        throw OsError(errno, path);
    }
    return S_ISREG(st.st_mode);
}

// Writes the decoded copy and gives it out_path, the first free name, or the
// next free one when that turns up taken by the time the copy is complete
// (even by a dangling link); nothing is ever replaced. Returns the name given.
std::string write_copy(const std::string &directory, const std::string &filename, std::string out_path,
                       Access access, Decoder &decoder, std::string_view input)
{
    OutputFile copy = OutputFile::create(directory, access, out_path);
    decoder.decode(input, copy);
    // Each taken name moves the search past a turn, so that it ends.
    for (std::uint64_t turn = 0; !copy.name_as(out_path);) {
        turn = first_free_candidate(directory, filename, turn + 1);
        out_path = output_candidate(directory, filename, turn);
    }
    copy.close();
    return out_path;
}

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
        for (const std::string &path : paths)
            convert_logging_errors(path);
    }

    QMessageBox::information(this, QStringLiteral("完了"),
                             QStringLiteral("変換処理が完了しました。ログを確認してください。"));
}

void ConverterApp::convert_logging_errors(const std::string &path)
{
    const auto log_error = [&](const std::exception &e) {
        log(QStringLiteral("エラー: ") + display_path(path) + QStringLiteral(" -> ") + QString::fromUtf8(e.what()));
    };
    try {
        convert_file(path);
    } catch (const std::bad_alloc &) {
        // Running out of memory reads as the system's own message for it, in the user's language.
        log_error(OsError(ENOMEM));
    } catch (const std::exception &e) {
        log_error(e);
    }
}

void ConverterApp::convert_file(const std::string &path)
{
    // read_file looks again at what it opened, in case something else was put in the file's place.
    const std::optional<FileContent> input = is_regular_file(path) ? read_file(path) : std::optional<FileContent>();
    if (!input) {
        log(QStringLiteral("スキップ（存在しないかファイルでない）: ") + display_path(path));
        return;
    }

    const LabelledDecoder chosen = decoder_for_label(detect_encoding(input->view()).toStdString());

    const std::string directory = parent_directory(path);
    const std::string filename = last_component(path);
    // The copy gets no permission the input lacks, and no execute bit.
    const Access access{input->access().mode & 0666, input->access().group};
    const std::string out_path = write_copy(directory, filename, unique_output_path(directory, filename), access,
                                            *chosen.decoder, input->view());
    log(QStringLiteral("変換: %1 (%2) -> %3").arg(display_path(path), QString::fromStdString(chosen.label),
                                                 display_path(out_path)));
}

QString ConverterApp::detect_encoding(std::string_view data) const
{
    // One detector serves every file: reset, it is as a new one, and making
    // one costs more than detecting a small file.
    static const std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    uchardet_reset(detector.get());
    for (std::size_t offset = 0; offset < data.size(); offset += detector_chunk) {
        const std::string_view piece = data.substr(offset, detector_chunk);
        // The detector fails only when it cannot allocate its state.
        if (uchardet_handle_data(detector.get(), piece.data(), piece.size()) != 0)
            throw std::bad_alloc();
    }
    uchardet_data_end(detector.get());
    const char *name = uchardet_get_charset(detector.get());
    return QString::fromStdString(encoding_label(name ? name : "", data));
}

std::string ConverterApp::unique_output_path(const std::string &directory, const std::string &filename) const
{
    return output_candidate(directory, filename, first_free_candidate(directory, filename, 0));
}
