#ifndef PERNORA_FILES_MEMORY_H
#define PERNORA_FILES_MEMORY_H

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

// How much memory the cgroups of the process have left, where one of them is
// limited: the limit of the tightest of it and its ancestors less what they
// use and cannot reclaim.
std::optional<std::uint64_t> cgroup_memory_left();

// The same for the cgroups that membership lists, in the lines of
// /proc/self/cgroup, in the cgroup file systems mounted under root as they are
// under /sys/fs/cgroup (the memory controller of version 1 in root/memory).
std::optional<std::uint64_t> cgroup_memory_left(std::istream &membership, const std::string &root);

// What the system says could be had without swapping (MemAvailable).
std::uint64_t available_memory();

#endif
