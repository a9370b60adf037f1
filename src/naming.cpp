#include "naming.h"

#include <sys/stat.h>

static const std::string prefix = "変換後-";

std::string output_candidate(const std::string &directory, const std::string &filename, std::uint64_t i)
{
    const std::string separator = directory == "/" ? "" : "/";
    const std::string base = prefix + filename;
    if (i == 0)
        return directory + separator + base;

    const std::size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : base.substr(dot);
    return directory + separator + stem + "(" + std::to_string(i) + ")" + extension;
}

std::uint64_t first_free_candidate(const std::string &directory, const std::string &filename, std::uint64_t from)
{
    std::uint64_t i = from;
    while (path_exists(output_candidate(directory, filename, i)))
        ++i;
    return i;
}

bool path_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
