#ifndef PERNORA_FILES_NAMING_H
#define PERNORA_FILES_NAMING_H

#include <cstdint>
#include <string>
#include <string_view>

// What every copy's name begins with.
inline constexpr std::string_view copy_prefix = "変換後-";

// The name tried in turn `turn` for the copy of `filename`: 0 is
// "変換後-{filename}", then "変換後-{stem}({turn}){ext}" split at the last dot.
std::string candidate_name(const std::string &filename, std::uint64_t turn);

// The free names for the copy of `input_name` in an open folder, in the order
// they are tried. A name is taken when something exists there, following
// links; a dangling link, and a name that cannot be examined, count as free.
// The copy asks for the next one when its name turns up taken by the time it
// is complete, as something that looks free (a dangling link) may still take it.
class NameSearch
{
public:
    NameSearch(int folder_fd, std::string input_name);
    const std::string &name() const { return current; }
    // Moves on to the next free name after the current one.
    void next();

private:
    void skip_taken();

    int folder;
    std::string filename;
    std::uint64_t turn = 0;
    std::string current;
};

// The path the copy of filename in directory would get now: the first name
// free there. A folder that cannot be examined counts as holding none.
std::string unique_output_path(const std::string &directory, const std::string &filename);

#endif
