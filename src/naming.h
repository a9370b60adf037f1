#ifndef PERNORA_NAMING_H
#define PERNORA_NAMING_H

#include <cstdint>
#include <string>

// The name tried in turn number `i` for the copy of `filename` in `directory`:
// 0 is "変換後-{filename}", then "変換後-{stem}({i}){ext}" split at the last dot.
std::string output_candidate(const std::string &directory, const std::string &filename, std::uint64_t i);

// The first turn from `from` on whose candidate names nothing that exists.
std::uint64_t first_free_candidate(const std::string &directory, const std::string &filename, std::uint64_t from);

// Whether something exists at path, following links. A dangling link and a path
// that cannot be examined count as free.
bool path_exists(const std::string &path);

// The parent directory ("/" for the root) and the last component of an absolute path.
std::string parent_directory(const std::string &path);
std::string last_component(const std::string &path);

#endif
