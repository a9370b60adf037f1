#ifndef PERNORA_PATHTEXT_H
#define PERNORA_PATHTEXT_H

#include "files/paths.h"

#include <QString>

#include <exception>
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
// costs time and memory in proportion to its length.
struct DroppedPath
{
    std::string path;        // the local path's bytes; empty where the entry names no local file
    bool too_long = false;   // no file can have the path; path holds its first 1,024 bytes at most
    bool cut = false;        // path holds only the first bytes of the entry's path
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

// A path as the user sees it: UTF-8 text on one line, in which a backslash
// starts an escape for what would not show as itself: "\\" a backslash,
// "\n", "\r", "\t", "\xHH" a control character or a byte of a name that is not
// UTF-8, "\uHHHH" or "\UHHHHHHHH" a character that is invisible, breaks the
// line or is none at all. A name that is not UTF-8 but reads as Japanese text
// in Shift_JIS or EUC-JP shows as that text after "\[Shift_JIS]" or
// "\[EUC-JP]" (after a copy's "変換後-", which stays as it is), the text's
// characters encoded in that encoding up to the next "/". Each shown text
// stands for exactly one path.
QString display_path(const std::string &path);

// A failure as the log shows it. An OsError reads "[Errno 13] Permission
// denied", followed by ": '/the/path'" when the error concerns a file, the
// path shown as display_path shows it and the message the system's own, in
// the language of the locale ("許可がありません" on ja_JP); any other failure
// is its own description.
QString shown_error(const std::exception &error);

#endif
