#include "converterapp.h"
#include "convert/detect.h"
#include "convert/run.h"
#include "droppedpaths.h"
#include "files/naming.h"
#include "files/oserror.h"
#include "pathtext.h"

#include <QMessageBox>

#include <cerrno>
#include <new>

namespace {

QString converted_line(const FileResult &result)
{
    return QStringLiteral("変換: %1 (%2) -> %3")
        .arg(display_path(result.path), QString::fromStdString(result.label), display_path(result.copy_path));
}

QString skipped_line(const std::string &path)
{
    if (name_not_passed_on(path))
        return QStringLiteral("スキップ（ファイルマネージャーが名前を渡せませんでした）: ") + display_path(path);
    return QStringLiteral("スキップ（存在しないかファイルでない）: ") + display_path(path);
}

// A failure as the log shows it.
QString failure_text(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        // Running out of memory reads as the system's own message for it, in the user's language.
        return shown_error(OsError(ENOMEM));
    } catch (const std::exception &e) {
        return shown_error(e);
    }
}

QString error_line(const FileResult &result)
{
    return QStringLiteral("エラー: ") + display_path(result.path) + QStringLiteral(" -> ") + failure_text(result.failure);
}

QString result_line(const FileResult &result)
{
    switch (result.outcome) {
    case FileResult::Outcome::converted:
        return converted_line(result);
    case FileResult::Outcome::skipped:
        return skipped_line(result.path);
    case FileResult::Outcome::failed:
        break;
    }
    return error_line(result);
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
        Run run([this](const FileResult &result) { log(result_line(result)); });
        for (const std::string &path : paths)
            run.convert(path);
        run.finish();
    }

    QMessageBox::information(this, QStringLiteral("完了"),
                             QStringLiteral("変換処理が完了しました。ログを確認してください。"));
}

void ConverterApp::convert_file(const std::string &path)
{
    std::exception_ptr failure;
    Run run([&](const FileResult &result) {
        if (result.outcome == FileResult::Outcome::failed)
            failure = result.failure;
        else
            log(result_line(result));
    });
    run.convert(path);
    run.finish();
    if (failure)
        std::rethrow_exception(failure);
}

QString ConverterApp::detect_encoding(std::string_view data) const
{
    return QString::fromStdString(::detect_encoding(data));
}

std::string ConverterApp::unique_output_path(const std::string &directory, const std::string &filename) const
{
    return ::unique_output_path(directory, filename);
}
