#include "pathtext.h"
#include "decoding/utf8.h"
#include "detection/japanesetext.h"
#include "files/naming.h"
#include "files/oserror.h"

#include <optional>
#include <string_view>

#include <iconv.h>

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

// bytes in the encoding `from` as the encoding `to`, through glibc's iconv;
// nothing where they are no text of `from` or `to` cannot hold it.
std::optional<std::string> converted(std::string_view bytes, const char *from, const char *to)
{
    const iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return std::nullopt;
    std::string out(bytes.size() * 4 + 16, '\0');
    char *in = const_cast<char *>(bytes.data());
    std::size_t in_left = bytes.size();
    char *put = out.data();
    std::size_t out_left = out.size();
    const bool whole = iconv(cd, &in, &in_left, &put, &out_left) != std::size_t(-1) && in_left == 0
        && iconv(cd, nullptr, nullptr, &put, &out_left) != std::size_t(-1);
    iconv_close(cd);
    if (!whole)
        return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
}

// The encodings a name may read in as Japanese text: as the Japanese text check
// names them, as the shown mark names them, and as iconv does. ISO-2022-JP is
// left out: its bytes are ASCII, which a name that is not UTF-8 never is alone.
struct NameEncoding
{
    const char *detected;
    const char *shown;
    const char *iconv_name;
};

constexpr NameEncoding name_encodings[] = {
    {"SHIFT_JIS", "Shift_JIS", "CP932"},
    {"EUC-JP", "EUC-JP", "EUC-JP-MS"},
};

struct Reading
{
    const NameEncoding *encoding;
    std::string utf8;
};

// What bytes read as in the Japanese encoding the Japanese text check finds in
// them, if that reading spells exactly these bytes again: code page 932 gives
// NEC's and IBM's copies of the same mark the same character, and a reading
// must stand for one name only.
std::optional<Reading> japanese_reading(std::string_view bytes)
{
    const char *detected = japanese_encoding(bytes);
    for (const NameEncoding &encoding : name_encodings) {
        if (detected == nullptr || std::string_view(detected) != encoding.detected)
            continue;
        std::optional<std::string> utf8 = converted(bytes, encoding.iconv_name, "UTF-8");
        if (utf8 && converted(*utf8, "UTF-8", encoding.iconv_name) == std::string(bytes))
            return Reading{&encoding, std::move(*utf8)};
    }
    return std::nullopt;
}

void append_text(QString &shown, std::string_view utf8)
{
    for (Utf8Character c{}; !utf8.empty(); utf8.remove_prefix(c.length)) {
        c = first_utf8_character(utf8);
        append_character(shown, c.value);
    }
}

// A name that is not UTF-8 is in some other encoding, where byte runs that
// happen to be valid UTF-8 mean nothing. Where it reads as Japanese text in
// Shift_JIS or EUC-JP, it shows as that text behind a mark of the encoding,
// "\[Shift_JIS]" or "\[EUC-JP]", which reaches to the end of the name; a
// copy's prefix stays before the mark, as itself. Otherwise all its bytes
// above ASCII are shown as \xHH.
void append_component(QString &shown, std::string_view component)
{
    if (is_valid_utf8(component)) {
        append_text(shown, component);
        return;
    }
    // A copy's prefix is UTF-8 whatever the rest of its name is.
    const bool copy = component.substr(0, copy_prefix.size()) == copy_prefix;
    const std::string_view own = copy ? component.substr(copy_prefix.size()) : component;
    if (const std::optional<Reading> reading = japanese_reading(own)) {
        if (copy)
            append_text(shown, copy_prefix);
        shown += QLatin1String("\\[") + QLatin1String(reading->encoding->shown) + QLatin1Char(']');
        append_text(shown, reading->utf8);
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
