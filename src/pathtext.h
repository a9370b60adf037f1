#ifndef PERNORA_PATHTEXT_H
#define PERNORA_PATHTEXT_H

#include "files/paths.h"

#include <QString>

#include <exception>
#include <string>

class QUrl;

// The local file path of a URL as the file system's bytes, or empty when the URL
// names no local file. Percent-escapes are decoded to bytes, not to UTF-8 text,
// so names in legacy encodings survive.
std::string local_path_bytes(const QUrl &url);

// A path as the user sees it: UTF-8 text on one line, in which a backslash
// starts an escape for what would not show as itself: "\\" a backslash,
// "\n", "\r", "\t", "\xHH" a control character or a byte of a name that is not
// UTF-8, "\uHHHH" or "\UHHHHHHHH" a character that is invisible, breaks the
// line or is none at all. Each shown text stands for exactly one path.
QString display_path(const std::string &path);

// A failure as the log shows it. An OsError reads "[Errno 13] Permission
// denied", followed by ": '/the/path'" when the error concerns a file, the
// path shown as display_path shows it and the message the system's own, in
// the language of the locale ("許可がありません" on ja_JP); any other failure
// is its own description.
QString shown_error(const std::exception &error);

#endif
