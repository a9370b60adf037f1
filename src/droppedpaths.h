#ifndef PERNORA_DROPPEDPATHS_H
#define PERNORA_DROPPEDPATHS_H

#include <string>
#include <unordered_map>

class QByteArray;
class QUrl;

// The local file path of a URL as the file system's bytes, or empty when the URL
// names no local file: it is no file URL, or its host is another machine than
// this one ("localhost" or this machine's name). Percent-escapes are decoded to
// bytes, not to UTF-8 text, so names in legacy encodings survive.
std::string local_path_bytes(const QUrl &url);

// An entry of a dropped or pasted list of URLs (one URL, as the list spells
// it), read as local_path_bytes reads a URL. A local path too long for any
// file to have it, its folder part PATH_MAX bytes or longer or a component
// longer than NAME_MAX, is found so before the entry is parsed as a URL, which
// costs time and memory in proportion to its length. A file URL whose path
// is relative, or spells a "/" inside a name as "%2F", can be no file's
// place: read as a path, it would name another file than it spells.
struct DroppedPath
{
    std::string path;        // the local path's bytes; empty where the entry names no local file
    bool too_long = false;   // no file can have the path; path holds its first 1,024 bytes at most
    bool cut = false;        // path holds only the first bytes of the entry's path
    bool no_place = false;   // a local file URL that can be no file's place; path is empty
};
DroppedPath dropped_path(const QByteArray &entry);

// A file manager that cannot pass on the bytes of a name that are not UTF-8
// (KDE's Dolphin) gives U+FFFD for each of them. What such names of dropped
// paths stand for, keeping what it read of each folder for the other paths
// of the same drop.
class ReplacedNames
{
public:
    // The absolute path, where each component that holds U+FFFD and does not
    // exist is the one entry of its folder that reads as it when each byte
    // that is not UTF-8 is taken as one U+FFFD; path as it is where none or
    // several do.
    std::string found(const std::string &path);

private:
    // The entry of folder that reads as name, or nothing.
    const std::string *entry_reading_as(const std::string &folder, const std::string &name);

    // For each folder read, its entries that are not UTF-8 by how they read;
    // an empty entry where several read alike.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> folders;
};

// Whether path is a name such a file manager could not pass on: it holds
// U+FFFD, and nothing exists there.
bool name_not_passed_on(const std::string &path);

#endif
