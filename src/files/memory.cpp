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

} // namespace

std::optional<std::uint64_t> cgroup_memory_left()
{
    std::ifstream self("/proc/self/cgroup");
    std::optional<std::uint64_t> left;
    for (std::string line; std::getline(self, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool unified = controllers.empty();
        if (!unified && controllers != "memory" && controllers.find("memory,") != 0
            && controllers.find(",memory") == std::string::npos)
            continue;
        const std::string root = unified ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        for (std::string group = line.substr(second + 1);; group = group.substr(0, group.rfind('/'))) {
            const std::string dir = root + group + "/";
            const auto limit = cgroup_number(dir + (unified ? "memory.max" : "memory.limit_in_bytes"));
            const auto used = cgroup_number(dir + (unified ? "memory.current" : "memory.usage_in_bytes"));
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
