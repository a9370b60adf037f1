#include "files/memory.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace {

// A number from a cgroup's file, or nothing where it says "max" or cannot be read.
std::optional<std::uint64_t> cgroup_number(const std::string &path)
{
    std::ifstream file(path);
    std::uint64_t value;
    if (file >> value)
        return value;
    return std::nullopt;
}

// The count named key in a cgroup's memory.stat, or 0 where it cannot be read.
std::uint64_t memory_stat(const std::string &path, const std::string &key)
{
    std::ifstream stat(path);
    std::string name;
    std::uint64_t value;
    while (stat >> name >> value) {
        if (name == key)
            return value;
    }
    return 0;
}

// What the cgroup in dir uses that the kernel cannot reclaim: the page cache
// of files read or written once (inactive_file) would give way before the
// limit is reached, so counting it would refuse memory that is there.
std::optional<std::uint64_t> unreclaimable_use(const std::string &dir, bool unified)
{
    const auto used = cgroup_number(dir + (unified ? "memory.current" : "memory.usage_in_bytes"));
    if (!used)
        return std::nullopt;
    // Version 1 counts its own cache in inactive_file, and that of its
    // descendants, which its usage counts too, in total_inactive_file.
    const std::uint64_t reclaimable = memory_stat(dir + "memory.stat", unified ? "inactive_file" : "total_inactive_file");
    return *used > reclaimable ? *used - reclaimable : 0;
}

} // namespace

std::optional<std::uint64_t> cgroup_memory_left()
{
    std::ifstream self("/proc/self/cgroup");
    return cgroup_memory_left(self, "/sys/fs/cgroup");
}

std::optional<std::uint64_t> cgroup_memory_left(std::istream &membership, const std::string &root)
{
    std::optional<std::uint64_t> left;
    for (std::string line; std::getline(membership, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool unified = controllers.empty();
        if (!unified && controllers != "memory" && controllers.find("memory,") != 0
            && controllers.find(",memory") == std::string::npos)
            continue;
        const std::string mount = unified ? root : root + "/memory";
        for (std::string group = line.substr(second + 1);; group = group.substr(0, group.rfind('/'))) {
            const std::string dir = mount + group + "/";
            const auto limit = cgroup_number(dir + (unified ? "memory.max" : "memory.limit_in_bytes"));
            const auto used = unreclaimable_use(dir, unified);
            if (limit && used)
                left = std::min(left.value_or(std::numeric_limits<std::uint64_t>::max()),
                                *limit > *used ? *limit - *used : 0);
            if (group.empty() || group == "/")
                break;
        }
    }
    return left;
}

std::uint64_t available_memory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::uint64_t kib = 0;
    while (meminfo >> name >> kib) {
        if (name == "MemAvailable:")
            return kib * 1024;
        meminfo.ignore(64, '\n');
    }
    // A kernel that cannot tell has no limit to tell of either.
    return std::numeric_limits<std::uint64_t>::max();
}
