#include "files/naming.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

std::string candidate_name(const std::string &filename, std::uint64_t turn)
{
    const std::string base = std::string(copy_prefix) + filename;
    if (turn == 0)
        return base;
    const std::size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : base.substr(dot);
    return stem + "(" + std::to_string(turn) + ")" + extension;
}

NameSearch::NameSearch(int folder, std::string filename) : folder(folder), filename(std::move(filename))
{
    skip_taken();
}

void NameSearch::next()
{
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
