// The road of a dropped name on any bytes: URL to local bytes, to an absolute
// normal path, to the text shown in the list and the log. The input is tried
// both as a URL's own text and as a file name put into a file URL.
//
// Checked: a path refused as too long for any file before its URL is parsed
// is so as the URL gives it; one refused as no file's place is relative or
// names another file than it spells; normalising is idempotent and gives an absolute path without empty,
// "." or ".." components; a file name survives the URL whole; the shown form
// is one line, holds nothing the text area treats specially, and reads back
// to exactly the path's bytes, names read as Japanese text included.

#include "droppedpaths.h"
#include "pathtext.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <iconv.h>

namespace {

void fail(const char *what, const std::string &path)
{
    std::fprintf(stderr, "%s: %s\n", what, QByteArray::fromStdString(path).toPercentEncoding("/").constData());
    std::abort();
}

bool is_normal(const std::string &path)
{
    if (path.empty() || path[0] != '/')
        return false;
    const std::string body = path.compare(0, 2, "//") == 0 ? path.substr(2) : path.substr(1);
    if (body.empty())
        return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = body.find('/', start);
        const std::string component = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// The bytes of text in UTF-8 as the encoding a shown mark names, through
// glibc's iconv; empty (no path's name) when it cannot hold them.
std::string encoded(const std::string &utf8, const QByteArray &mark)
{
    const char *name = mark == "Shift_JIS" ? "CP932" : mark == "EUC-JP" ? "EUC-JP-MS"
                                                                        : nullptr;
    const iconv_t cd = name ? iconv_open(name, "UTF-8") : iconv_t(-1);
    if (cd == iconv_t(-1))
        return {};
    std::string out(utf8.size() * 2 + 16, '\0');
    char *in = const_cast<char *>(utf8.data());
    std::size_t in_left = utf8.size(), out_left = out.size();
    char *put = out.data();
    const bool whole = iconv(cd, &in, &in_left, &put, &out_left) != std::size_t(-1);
    iconv_close(cd);
    out.resize(whole ? out.size() - out_left : 0);
    return out;
}

// Where the last character of UTF-8 text begins.
std::size_t last_character(const std::string &utf8)
{
    std::size_t start = utf8.size();
    while (start > 0 && (static_cast<unsigned char>(utf8[--start]) & 0xC0) == 0x80) {
    }
    return start;
}

// The bytes a shown name stands for, read as its escapes are documented; a
// mark "\[ENCODING]" means the rest of the name is text in that encoding, in
// which "\{HHHH}" after a character gives the bytes it is written in instead.
std::string unescaped_name(const QByteArray &text, const QByteArray &mark = {})
{
    std::string bytes;   // the text, in UTF-8 after a mark
    std::string written; // after a mark, what the text before bytes stands for
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        const char kind = ++i < text.size() ? text[i] : '\0';
        if (kind == '[') {
            const int close = text.indexOf(']', i);
            if (close < 0 || !mark.isEmpty())
                return {};
            return bytes + unescaped_name(text.mid(close + 1), text.mid(i + 1, close - i - 1));
        }
        if (kind == '{') {
            const int close = text.indexOf('}', i);
            const std::size_t character = last_character(bytes);
            if (close < 0 || mark.isEmpty() || character == bytes.size())
                return {};
            written += encoded(bytes.substr(0, character), mark)
                       + QByteArray::fromHex(text.mid(i + 1, close - i - 1)).toStdString();
            bytes.clear();
            i = close;
            continue;
        }
        const int digits = kind == 'x' ? 2 : kind == 'u' ? 4
                                         : kind == 'U'   ? 8
                                                         : 0;
        if (digits == 0) {
            bytes += kind == 'n' ? '\n' : kind == 'r' ? '\r'
                                      : kind == 't'   ? '\t'
                                                      : kind;
            continue;
        }
        bool ok = false;
        const uint value = text.mid(i + 1, digits).toUInt(&ok, 16);
        i += digits;
        if (!ok)
            return {};   // matches no path, so the caller reports it
        if (kind == 'x')
            bytes += char(value);
        else
            bytes += QString::fromUcs4(&value, 1).toUtf8().toStdString();
    }
    return mark.isEmpty() ? bytes : written + encoded(bytes, mark);
}

// The bytes a shown path stands for: its names, each read back, between "/".
std::string unescaped(const QString &shown)
{
    std::string bytes;
    const QList<QByteArray> names = shown.toUtf8().split('/');
    for (int i = 0; i < names.size(); ++i)
        bytes += (i > 0 ? "/" : "") + unescaped_name(names[i]);
    return bytes;
}

void check_path(const std::string &local)
{
    const std::string path = absolute_normal_path(local);
    if (path.empty())
        return;   // the working directory cannot be read
    if (!is_normal(path))
        fail("not absolute and normal", path);
    if (absolute_normal_path(path) != path)
        fail("normalising twice changes the path", path);
    const QString shown = display_path(path);
    for (const uint c : shown.toUcs4()) {
        if (QChar::category(c) == QChar::Other_Control || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1
            || c == QChar::ObjectReplacementCharacter)
            fail("shown form holds a character the text area breaks at or hides", path);
    }
    if (unescaped(shown) != path)
        fail("shown form does not read back to the path", path);
}

// Whether no file can have path: a folder part of PATH_MAX bytes or more, or
// a name longer than NAME_MAX.
bool too_long_for_a_file(const std::string &path)
{
    std::size_t start = 0;
    for (std::size_t end; (end = path.find('/', start)) != std::string::npos; start = end + 1) {
        if (end - start > NAME_MAX)
            return true;
    }
    return path.size() - start > NAME_MAX || (start > 0 && start - 1 >= PATH_MAX);
}

// A path refused as too long before its URL is parsed is so as the URL gives
// it, and shows its start; any other gives what the URL gives.
void check_dropped(const QByteArray &entry)
{
    const DroppedPath dropped = dropped_path(entry);
    const std::string whole = local_path_bytes(QUrl::fromEncoded(entry));
    if (dropped.no_place) {
        // Only a relative path, or a "/" inside a name, is no file's place.
        const QString spelt = QUrl::fromEncoded(entry).path(QUrl::FullyEncoded);
        if (whole.empty() || (whole[0] == '/' && !spelt.contains(QLatin1String("%2F"), Qt::CaseInsensitive)))
            fail("a place a file can have is refused", whole);
        return;
    }
    if (!dropped.too_long) {
        if (dropped.path != whole)
            fail("the dropped entry does not give its URL's path", whole);
        return;
    }
    if (!too_long_for_a_file(whole))
        fail("a path a file can have is refused", whole);
    // QUrl takes bytes above ASCII, which no URL of a list holds, for U+FFFD
    // where they are not UTF-8, and every "%" for itself once one is not
    // followed by two hex digits; the line shows them as they are spelt.
    const bool well_formed = std::none_of(entry.begin(), entry.end(), [](char c) { return c & 0x80; })
                             && !QRegularExpression("%(?![0-9A-Fa-f]{2})").match(QString::fromLatin1(entry.constData(), entry.size())).hasMatch();
    if (dropped.path.size() > 1024 || (well_formed && whole.compare(0, dropped.path.size(), dropped.path) != 0))
        fail("the refused path's line does not show its start", whole);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(bytes), int(size));

    check_path(local_path_bytes(QUrl::fromEncoded(input)));
    check_dropped(input);
    check_dropped("file:///" + QByteArray(NAME_MAX, 'n') + input);

    // A name as a file manager hands it over: an absolute path, percent-encoded.
    const QByteArray name = "/" + input;
    const QUrl url(QStringLiteral("file://") + QString::fromLatin1(name.toPercentEncoding("/")));
    const std::string local = local_path_bytes(url);
    if (!name.startsWith("//") && local != name.toStdString())
        fail("the file URL does not give the name back", name.toStdString());
    check_path(local);
    return 0;
}
