#include "converterapp.h"
#include "decoding/decoder.h"
#include "decoding/utf8.h"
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
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == EBADF || errno == ELOOP)
            return false;
        throw OsError(errno, path);
    }
    return S_ISREG(st.st_mode);
}

// Writes the decoded copy under the first free name and returns that name.
// The copy gets its name only once complete, so a failure such as a full disk
// leaves nothing that looks finished. A name that turns up taken before the
// copy gets it (even by a dangling link) moves on to the next one; nothing is
// ever replaced.
std::string write_copy(const std::string &directory, const std::string &filename, mode_t mode,
                       Decoder &decoder, std::string_view input)
{
    std::uint64_t i = first_free_candidate(directory, filename, 0);
    std::string out_path = output_candidate(directory, filename, i);
    const auto take_next_name = [&] {
        i = first_free_candidate(directory, filename, i + 1);
        out_path = output_candidate(directory, filename, i);
    };

    if (std::optional<OutputFile> copy = OutputFile::create_unnamed(directory, mode, out_path)) {
        decoder.decode(input, *copy);
        while (!copy->link_as(out_path))
            take_next_name();
        copy->close();
        return out_path;
    }
    for (;; take_next_name()) {
        if (std::optional<OutputFile> copy = OutputFile::create_named(out_path, mode)) {
            decoder.decode(input, *copy);
            copy->close();
            return out_path;
        }
    }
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
    try {
        convert_file(path);
    } catch (const std::bad_alloc &) {
        log(QStringLiteral("エラー: ") + display_path(path) + QStringLiteral(" -> ") + QString::fromUtf8(OsError(ENOMEM).what()));
    } catch (const std::exception &e) {
        log(QStringLiteral("エラー: ") + display_path(path) + QStringLiteral(" -> ") + QString::fromUtf8(e.what()));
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

    QString label = detect_encoding(input->view());
    std::unique_ptr<Decoder> decoder;
    try {
        decoder = make_decoder(label.toStdString());
    } catch (const DecoderRefused &) {
        decoder = make_utf8_decoder();
        label = QStringLiteral("utf-8 (forced)");
    }

    // The copy is readable by no one who cannot read the input.
    const std::string out_path = write_copy(parent_directory(path), last_component(path), input->mode() & 0666,
                                            *decoder, input->view());
    log(QStringLiteral("変換: %1 (%2) -> %3").arg(display_path(path), label, display_path(out_path)));
}

QString ConverterApp::detect_encoding(std::string_view data) const
{
    // One detector serves every file: reset, it is as a new one, and making
    // one costs more than detecting a small file.
    static const std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    uchardet_reset(detector.get());
    for (std::size_t offset = 0; offset < data.size(); offset += detector_chunk) {
        const std::string_view piece = data.substr(offset, detector_chunk);
        if (uchardet_handle_data(detector.get(), piece.data(), piece.size()) != 0)
            throw std::bad_alloc();
    }
    uchardet_data_end(detector.get());
    const char *name = uchardet_get_charset(detector.get());
    if (!name || !*name)
        return QStringLiteral("utf-8");
    return QString::fromLatin1(name);
}

std::string ConverterApp::unique_output_path(const std::string &directory, const std::string &filename) const
{
    return output_candidate(directory, filename, first_free_candidate(directory, filename, 0));
}
