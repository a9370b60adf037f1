#include "pathtext.h"

#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <memory>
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

static std::string working_directory()
{
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    return cwd ? std::string(cwd.get()) : std::string();
}

std::string absolute_normal_path(const std::string &path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        const std::string cwd = working_directory();
        if (cwd.empty())
            return {};
        absolute = cwd + '/' + absolute;
    }

    // Exactly two leading slashes are kept, also when nothing follows them.
    const std::size_t leading = std::min(absolute.find_first_not_of('/'), absolute.size());
    std::string result = leading == 2 ? "//" : "/";

    std::vector<std::string> components;
    std::size_t start = 0;
    while (start < absolute.size()) {
        std::size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string component = absolute.substr(start, end - start);
        if (component == "..") {
            if (!components.empty())
                components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }

    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i > 0)
            result += '/';
        result += components[i];
    }
    return result;
}

std::string parent_directory(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string last_component(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static QString visible_line_break(QChar c)
{
    const char16_t u = c.unicode();
    // C0 breaks have their own picture in the Control Pictures block.
    if (u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || (u >= 0x1C && u <= 0x1E))
        return QChar(0x2400 + u);
    if (u == 0x85 || u == 0x2028 || u == 0x2029)
        return QStringLiteral("<U+%1>").arg(unsigned(u), 4, 16, QLatin1Char('0')).toUpper();
    return c;
}

QString display_path(const std::string &path)
{
    const QString text = QString::fromUtf8(path.data(), int(path.size()));
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text)
        shown += visible_line_break(c);
    return shown;
}
