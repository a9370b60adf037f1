// The road of a dropped name on any bytes: URL to local bytes, to an absolute
// normal path, to the text shown in the list and the log. The input is tried
// both as a URL's own text and as a file name put into a file URL.
//
// Checked: normalising is idempotent and gives an absolute path without empty,
// "." or ".." components; a file name survives the URL whole; the shown form
// is one line.

#include "pathtext.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    for (const QChar c : shown) {
        const char16_t u = c.unicode();
        if (u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || (u >= 0x1C && u <= 0x1E) || u == 0x85 || u == 0x2028
            || u == 0x2029)
            fail("shown form breaks the line", path);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(bytes), int(size));

    check_path(local_path_bytes(QUrl::fromEncoded(input)));

    // A name as a file manager hands it over: an absolute path, percent-encoded.
    const QByteArray name = "/" + input;
    const QUrl url(QStringLiteral("file://") + QString::fromLatin1(name.toPercentEncoding("/")));
    const std::string local = local_path_bytes(url);
    if (!name.startsWith("//") && local != name.toStdString())
        fail("the file URL does not give the name back", name.toStdString());
    check_path(local);
    return 0;
}
