#ifndef PERNORA_NAMING_H
#define PERNORA_NAMING_H

#include <cstdint>
#include <string>

// What ConverterApp::unique_output_path, the first free name, is made of. The
// copy moves on by turn number when its name turns up taken by the time it is
// complete, as the name may be taken by something that looks free (a dangling link).

// The name tried in turn number `i` for the copy of `filename` in `directory`:
// 0 is "変換後-{filename}", then "変換後-{stem}({i}){ext}" split at the last dot.
std::string output_candidate(const std::string &directory, const std::string &filename, std::uint64_t i);

// The first turn from `from` on whose candidate names nothing that exists.
std::uint64_t first_free_candidate(const std::string &directory, const std::string &filename, std::uint64_t from);

// Whether something exists at path, following links. A dangling link and a path
// that cannot be examined count as free.
bool path_exists(const std::string &path);

#endif
