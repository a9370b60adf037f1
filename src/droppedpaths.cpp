#include "droppedpaths.h"
#include "decoding/utf8.h"

#include <QUrl>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// RFC 8089: a file URL names a file of this machine when it has no host, the
// host "localhost", or this machine's own name; any other host is another
// machine's, whose files are not here.
bool names_this_machine(const QString &host)
{
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    char name[HOST_NAME_MAX + 1] = {};
    return gethostname(name, HOST_NAME_MAX) == 0 && host.compare(QString::fromLocal8Bit(name), Qt::CaseInsensitive) == 0;
}

} // namespace

std::string local_path_bytes(const QUrl &url)
{
    if (!url.isLocalFile() || !names_this_machine(url.host()))
        return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

namespace {

// How much of a path too long to open its log line shows.
constexpr int shown_of_too_long = 1024;

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Whether the path that the percent-escaped text spells, up to a query or a
// fragment, is too long for any file to have it: its folder part PATH_MAX
// bytes or longer, or a component longer than NAME_MAX bytes. Only as much of
// it is read as tells.
bool spells_too_long_a_path(std::string_view encoded)
{
    std::size_t length = 0;      // bytes of the path before this one
    std::size_t component = 0;   // bytes of this one's component before it
    for (std::size_t i = 0; i < encoded.size() && encoded[i] != '?' && encoded[i] != '#'; ++i, ++length) {
        char byte = encoded[i];
        if (byte == '%' && i + 2 < encoded.size() && hex_digit_value(encoded[i + 1]) >= 0
            && hex_digit_value(encoded[i + 2]) >= 0) {
            byte = char(hex_digit_value(encoded[i + 1]) << 4 | hex_digit_value(encoded[i + 2]));
            i += 2;
        }
        if (byte == '/') {
            component = 0;
            continue;
        }
        // The folder part of a component that starts here ends at the "/" before it.
        if ((component == 0 && length > PATH_MAX) || ++component > NAME_MAX)
            return true;
    }
    return false;
}

// Where the path of a file URL, as a list spells it, starts: after "file:"
// and its host. Nothing for other URLs.
std::optional<std::size_t> file_url_path_start(std::string_view url)
{
    if (url.size() < 5 || qstrnicmp(url.data(), "file:", 5) != 0)
        return std::nullopt;
    return url.substr(5, 2) == "//" ? std::min(url.find_first_of("/?#", 7), url.size()) : 5;
}

// Whether the local path of a file URL, as the URL spells it, is no file's
// place: relative (resolved, it would name a file of whatever folder the
// program runs in), or with a "/" inside a name, which no name holds
// (decoded, it would part the name in two).
bool spells_no_place(const QUrl &url)
{
    const QString path = url.path(QUrl::FullyEncoded);
    return !path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("%2F"), Qt::CaseInsensitive);
}

DroppedPath local_place(const QUrl &url)
{
    DroppedPath place{local_path_bytes(url)};
    if (!place.path.empty() && spells_no_place(url)) {
        place.path.clear();
        place.no_place = true;
    }
    return place;
}

} // namespace

DroppedPath dropped_path(const QByteArray &entry)
{
    const std::string_view url(entry.constData(), std::size_t(entry.size()));
    const std::optional<std::size_t> start = file_url_path_start(url);
    if (!start || !spells_too_long_a_path(url.substr(*start)))
        return local_place(QUrl::fromEncoded(entry));
    // Only the scheme and the host are read as a URL, to tell whose file it names.
    if (local_path_bytes(QUrl::fromEncoded(entry.left(int(*start)) + '/')).empty())
        return {};
    // Each byte of the path takes at most three of the URL: this much of it
    // holds more than is shown, where there is more.
    std::string_view spelt = url.substr(*start, 3 * shown_of_too_long + 3);
    spelt = spelt.substr(0, spelt.find_first_of("?#"));
    const std::string first = QByteArray::fromPercentEncoding(QByteArray(spelt.data(), int(spelt.size()))).toStdString();
    std::size_t kept = std::min<std::size_t>(first.size(), shown_of_too_long);
    // Cut between characters: a name cut inside one would show as bytes.
    for (int i = 0; i < 3 && kept < first.size() && (static_cast<unsigned char>(first[kept]) & 0xC0) == 0x80; ++i)
        --kept;
    return {first.substr(0, kept), true, kept < first.size()};
}

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// name as a file manager that cannot pass on its bytes that are not UTF-8
// passes it on: each of them as one U+FFFD.
std::string as_passed_on(std::string_view name)
{
    std::string text;
    for (std::size_t length; !name.empty(); name.remove_prefix(length)) {
        length = first_utf8_character(name).length;
        if (length == 0) {
            text += replacement_character;
            length = 1;
        } else {
            text += name.substr(0, length);
        }
    }
    return text;
}

bool missing(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// The entries of folder that are not UTF-8, by how such a file manager passes
// them on; an empty one where several pass on alike.
std::unordered_map<std::string, std::string> entries_by_reading(const std::string &folder)
{
    std::unordered_map<std::string, std::string> entries;
    const std::unique_ptr<DIR, int (*)(DIR *)> listing(opendir(folder.c_str()), closedir);
    if (!listing)
        return entries;
    while (const dirent *entry = readdir(listing.get())) {
        std::string reading = as_passed_on(entry->d_name);
        // A name in UTF-8 is passed on as itself: had it been this one, it would exist.
        if (reading == entry->d_name)
            continue;
        const auto [seen, added] = entries.emplace(std::move(reading), entry->d_name);
        if (!added)
            seen->second.clear();
    }
    return entries;
}

} // namespace

std::string ReplacedNames::found(const std::string &path)
{
    if (path.find(replacement_character) == std::string::npos)
        return path;
    std::string found = path;
    for (std::size_t start = found.find_first_not_of('/'); start < found.size();) {
        const std::size_t end = std::min(found.find('/', start), found.size());
        const std::string name = found.substr(start, end - start);
        if (name.find(replacement_character) != std::string::npos && missing(found.substr(0, end))) {
            const std::string *entry = entry_reading_as(found.substr(0, start), name);
            if (entry == nullptr)
                return path;
            found.replace(start, name.size(), *entry);
            start += entry->size() + 1;
        } else {
            start = end + 1;
        }
    }
    return found;
}

const std::string *ReplacedNames::entry_reading_as(const std::string &folder, const std::string &name)
{
    auto read = folders.find(folder);
    if (read == folders.end())
        read = folders.emplace(folder, entries_by_reading(folder)).first;
    const auto entry = read->second.find(name);
    return entry == read->second.end() || entry->second.empty() ? nullptr : &entry->second;
}

bool name_not_passed_on(const std::string &path)
{
    return path.find(replacement_character) != std::string::npos && missing(path);
}
