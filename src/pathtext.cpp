#include "pathtext.h"
#include "decoding/utf8.h"
#include "detection/japanesetext.h"
#include "files/naming.h"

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

void append_text(QString &shown, std::string_view utf8)
{
    for (Utf8Character c{}; !utf8.empty(); utf8.remove_prefix(c.length)) {
        c = first_utf8_character(utf8);
        append_character(shown, c.value);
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

// The characters of bytes that read in the encoding, each as itself, and
// after it "\{HHHH}", its bytes, where the name writes it in another of the
// codes the encoding has for it than the one it is written back in: code page
// 932 holds ∵ in JIS row 2 (81 E6) and IBM's block (FA 5B), and 髙 in IBM's
// block (FB FC) and NEC's copy of it (EE E0), and every shown text must stand
// for one name. Nothing where a byte is no character of the encoding.
std::optional<QString> shown_reading(std::string_view bytes, const NameEncoding &encoding)
{
    const std::optional<std::string> utf8 = converted(bytes, encoding.iconv_name, "UTF-8");
    if (!utf8)
        return std::nullopt;
    QString shown;
    // The common case, where every character is in the code it is written back in.
    if (converted(*utf8, "UTF-8", encoding.iconv_name) == std::string(bytes)) {
        append_text(shown, *utf8);
        return shown;
    }
    std::string_view text = *utf8;
    for (Utf8Character c{}; !text.empty(); text.remove_prefix(c.length)) {
        c = first_utf8_character(text);
        const std::string character(text.substr(0, c.length));
        // The character's own bytes: the shortest start of the rest that reads as it alone.
        std::size_t length = 1;
        while (length <= bytes.size() && converted(bytes.substr(0, length), encoding.iconv_name, "UTF-8") != character)
            ++length;
        if (length > bytes.size())
            return std::nullopt;
        append_character(shown, c.value);
        const std::string_view code = bytes.substr(0, length);
        if (converted(character, "UTF-8", encoding.iconv_name) != std::string(code)) {
            char32_t value = 0;
            for (const char byte : code)
                value = value << 8 | static_cast<unsigned char>(byte);
            append_escape(shown, "\\{", value, int(code.size()) * 2);
            shown += QLatin1Char('}');
        }
        bytes.remove_prefix(length);
    }
    return shown;
}

// Bytes that read as Japanese text in Shift_JIS or EUC-JP, behind the mark of
// the encoding, "\[Shift_JIS]" or "\[EUC-JP]", which reaches to the end of the name.
bool append_japanese(QString &shown, std::string_view bytes)
{
    const char *detected = japanese_encoding(bytes);
    for (const NameEncoding &encoding : name_encodings) {
        if (detected == nullptr || std::string_view(detected) != encoding.detected)
            continue;
        if (const std::optional<QString> reading = shown_reading(bytes, encoding)) {
            shown += QLatin1String("\\[") + QLatin1String(encoding.shown) + QLatin1Char(']') + *reading;
            return true;
        }
    }
    return false;
}

void append_bytes(QString &shown, std::string_view bytes)
{
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80)
            append_character(shown, b);
        else
            append_escape(shown, "\\x", b, 2);
    }
}

// How much of the start of a name is UTF-8 written before a Japanese rest, as
// where a name in Shift_JIS was given a word in front: the longest valid start
// that ends in a character of three bytes or more, which Shift_JIS and EUC-JP
// spell by chance far more rarely than a letter of two; 0 where there is none.
std::size_t utf8_start(std::string_view name)
{
    std::size_t end = 0;
    std::size_t wide_end = 0;
    for (Utf8Character c = first_utf8_character(name); c.length != 0;
         c = first_utf8_character(name.substr(end))) {
        end += c.length;
        if (c.length >= 3)
            wide_end = end;
    }
    return wide_end;
}

// A start in UTF-8 as text, and the ASCII after it, then a rest that reads as
// Japanese text behind its mark: the mark stands where the other encoding begins.
bool append_utf8_then_japanese(QString &shown, std::string_view name)
{
    std::size_t mark = utf8_start(name);
    if (mark == 0)
        return false;
    while (mark < name.size() && static_cast<unsigned char>(name[mark]) < 0x80)
        ++mark;
    QString rest;
    if (!append_japanese(rest, name.substr(mark)))
        return false;
    append_text(shown, name.substr(0, mark));
    shown += rest;
    return true;
}

// A name that is not UTF-8 is in some other encoding, where byte runs that
// happen to be valid UTF-8 mean nothing, but for a copy's prefix, which is
// UTF-8 whatever the rest of its name is, and a start in UTF-8 before a rest
// that reads as Japanese text. Where no part reads as Japanese text, all the
// bytes above ASCII after a copy's prefix are shown as \xHH.
void append_component(QString &shown, std::string_view component)
{
    if (is_valid_utf8(component)) {
        append_text(shown, component);
        return;
    }
    if (component.substr(0, copy_prefix.size()) == copy_prefix) {
        append_text(shown, copy_prefix);
        component.remove_prefix(copy_prefix.size());
    }
    if (!append_utf8_then_japanese(shown, component) && !append_japanese(shown, component))
        append_bytes(shown, component);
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
