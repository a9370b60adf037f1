#include "pathtext.h"
#include "decoding/utf8.h"
#include "files/oserror.h"

#include <QUrl>

#include <algorithm>
#include <string_view>
#include <vector>

std::string local_path_bytes(const QUrl &url)
{
    if (url.toLocalFile().isEmpty())
        return {};
    std::string path;
    // Same shape as QUrl::toLocalFile(): a host makes a "//host/path" name.
    if (!url.host().isEmpty())
        path = "//" + url.host().toStdString();
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    if (!path.empty() && !encoded.startsWith('/'))
        path += '/';
    return path + QByteArray::fromPercentEncoding(encoded).toStdString();
}

namespace {

// Escapes that keep every character of a name visible, one name on one line,
// and that read back to exactly one name: a backslash starts each escape and
// is itself shown doubled. All of them are ASCII, which every font draws.
void append_escape(QString &shown, const char *form, char32_t value, int digits)
{
    shown += QLatin1String(form);
    shown += QStringLiteral("%1").arg(uint(value), digits, 16, QLatin1Char('0')).toUpper();
}

// Whether the text area would not show c as itself: control characters,
// the line and paragraph separators it breaks lines at, U+FFFC which it
// takes for an embedded object, format characters that are invisible or
// reorder the line (but the joiners, which shape the letters beside them),
// and code points that are not characters or not assigned, among them
// U+FDD0 and U+FDD1, which it takes for the edges of a frame.
bool needs_escape(char32_t c)
{
    switch (QChar::category(uint(c))) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_NotAssigned:
        return true;
    case QChar::Other_Format:
        return c != 0x200C && c != 0x200D;
    default:
        return c == QChar::ObjectReplacementCharacter;
    }
}

void append_character(QString &shown, char32_t c)
{
    switch (c) {
    case '\\': shown += QLatin1String("\\\\"); return;
    case '\n': shown += QLatin1String("\\n"); return;
    case '\r': shown += QLatin1String("\\r"); return;
    case '\t': shown += QLatin1String("\\t"); return;
    }
    if (!needs_escape(c)) {
        if (QChar::requiresSurrogates(uint(c))) {
            shown += QChar(QChar::highSurrogate(uint(c)));
            shown += QChar(QChar::lowSurrogate(uint(c)));
        } else {
            shown += QChar(char16_t(c));
        }
    } else if (c < 0x80) {
        append_escape(shown, "\\x", c, 2);
    } else {
        // \u, not \x: U+0085 must not read as a lone byte 0x85.
        append_escape(shown, c > 0xFFFF ? "\\U" : "\\u", c, c > 0xFFFF ? 8 : 4);
    }
}

struct CodePoint
{
    char32_t value;
    std::size_t length;   // 0 when no valid UTF-8 sequence starts there
};

// The character that the UTF-8 sequence at the start of bytes encodes, and
// its length: 0 where no valid sequence starts there.
CodePoint first_code_point(std::string_view bytes)
{
    const auto p = reinterpret_cast<const unsigned char *>(bytes.data());
    const int length = utf8_sequence_length(p, p + bytes.size());
    if (length <= 0)
        return {0, 0};
    char32_t value = length == 1 ? p[0] : p[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        value = value << 6 | (p[i] & 0x3F);
    return {value, std::size_t(length)};
}

bool is_utf8(std::string_view bytes)
{
    for (std::size_t length; !bytes.empty(); bytes.remove_prefix(length)) {
        length = first_code_point(bytes).length;
        if (length == 0)
            return false;
    }
    return true;
}

// A name that is not UTF-8 is in some other encoding, where byte runs that
// happen to be valid UTF-8 mean nothing; all its bytes above ASCII are shown
// as \xHH.
void append_component(QString &shown, std::string_view component)
{
    if (is_utf8(component)) {
        for (CodePoint c{}; !component.empty(); component.remove_prefix(c.length)) {
            c = first_code_point(component);
            append_character(shown, c.value);
        }
        return;
    }
    for (const char byte : component) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80)
            append_character(shown, b);
        else
            append_escape(shown, "\\x", b, 2);
    }
}

} // namespace

QString display_path(const std::string &path)
{
    QString shown;
    const std::string_view bytes = path;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find('/', start);
        append_component(shown, bytes.substr(start, end - start));
        if (end == std::string::npos)
            return shown;
        shown += QLatin1Char('/');
        start = end + 1;
    }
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
