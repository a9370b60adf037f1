#ifndef PERNORA_PATHTEXT_H
#define PERNORA_PATHTEXT_H

#include <QString>

#include <string>

class QUrl;

// The local file path of a URL as the file system's bytes, or empty when the URL
// names no local file. Percent-escapes are decoded to bytes, not to UTF-8 text,
// so names in legacy encodings survive.
std::string local_path_bytes(const QUrl &url);

// Makes path absolute against the working directory and normalises it as text:
// repeated "/" collapse (a leading "//" stays), "." goes, ".." removes the
// component before it, no trailing "/". Links are not resolved. Empty when a
// relative path meets a working directory that cannot be read.
std::string absolute_normal_path(const std::string &path);

// The parent directory ("/" for the root) and the last component of an absolute path.
std::string parent_directory(const std::string &path);
std::string last_component(const std::string &path);

// A path as the user sees it: decoded as UTF-8, with every line-break character
// shown as a visible symbol so that one path stays on one line.
QString display_path(const std::string &path);

#endif
