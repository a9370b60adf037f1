#ifndef PERNORA_FILES_PATHS_H
#define PERNORA_FILES_PATHS_H

#include <string>

// Makes path absolute against the working directory and normalises it as text:
// repeated "/" collapse (a leading "//" stays), "." goes, ".." removes the
// component before it, no trailing "/". Links are not resolved. Empty when a
// relative path meets a working directory that cannot be read.
std::string absolute_normal_path(const std::string &path);

// The parent directory ("/" for the root) and the last component of an absolute path.
std::string parent_directory(const std::string &path);
std::string last_component(const std::string &path);

// name in directory, joined by one "/" (none more after the root).
std::string joined_path(const std::string &directory, const std::string &name);

#endif
