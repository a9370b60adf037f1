#include "resultlines.h"
#include "droppedpaths.h"
#include "files/oserror.h"
#include "pathtext.h"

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

// What stopped a file, as its line shows it.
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

} // namespace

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

QString shown_error(const std::exception &error)
{
    const auto *os_error = dynamic_cast<const OsError *>(&error);
    if (!os_error)
        return QString::fromUtf8(error.what());
    // The system's message in the user's language, as the toolkit set the
    // locale from the environment when it started; under C it is English.
    QString shown = QString::fromLocal8Bit(errno_text(os_error->error_number()).c_str());
    if (os_error->has_path())
        shown += QStringLiteral(": '") + display_path(os_error->path()) + QLatin1Char('\'');
    return shown;
}
