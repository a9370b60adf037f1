#ifndef PERNORA_FILES_MEMORY_H
#define PERNORA_FILES_MEMORY_H

#include <cstdint>
#include <optional>

// How much memory the cgroups of the process have left, where one of them is
// limited: the limit of the tightest of it and its ancestors less what they use.
std::optional<std::uint64_t> cgroup_memory_left();

// What the system says could be had without swapping (MemAvailable).
std::uint64_t available_memory();

#endif
