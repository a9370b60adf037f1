/*
 * Chooses the name for a copy of an input file. candidate_name builds the name for each turn, and
 * NameSearch walks the turns upward from where it stands, stopping at the first name that fstatat
 * cannot find in the folder. unique_output_path asks a fresh search for its first free name; where
 * the directory cannot be opened, fstatat on -1 fails at once and turn 0's name is given.
 */
#include "files/naming.h"
#include "files/folder.h"
#include "files/oserror.h"
#include "files/paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <utility>

std::string candidate_name(const std::string &filename, std::uint64_t turn)
{
    const std::string base = std::string(copy_prefix) + filename;
    if (turn == 0)
        return base;
    // Split at the last dot: "a.tar.gz" in turn 2 gives "変換後-a.tar(2).gz", and ".bashrc" gives
    // "変換後-(2).bashrc".
    const std::size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : base.substr(dot);
    return stem + "(" + std::to_string(turn) + ")" + extension;
}

NameSearch::NameSearch(int folder_fd, std::string input_name)
    : folder(folder_fd), filename(std::move(input_name))
{
    skip_taken();
}

void NameSearch::next()
{
    // skip_taken starts at the current turn, which it last found free, so the step past it comes
    // first.
    ++turn;
    skip_taken();
}

void NameSearch::skip_taken()
{
    struct stat st;
    for (;; ++turn) {
        current = candidate_name(filename, turn);
        if (fstatat(folder, current.c_str(), &st, 0) != 0)
            return;
    }
}

std::string unique_output_path(const std::string &directory, const std::string &filename)
{
    std::optional<Descriptor> folder;
    try {
        folder = open_folder(directory, directory);
    } catch (const OsError &) {
        // Not to be examined (no permission on the way, a name too long): free.
    }
    return joined_path(directory, NameSearch(folder ? folder->get() : -1, filename).name());
}
