#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tvx::support {

// Free virtual memory in bytes: the memory the system can still hand out without swapping
// (MemAvailable) plus the free swap space (SwapFree), read from /proc/meminfo. When that file
// cannot be read or lacks MemAvailable, the figure comes from sysinfo(): free RAM, buffer RAM
// and free swap. Sizes the transposition table.
uint64_t FreeVirtualMemoryBytes();

// The same figure from the text of /proc/meminfo ("Name:   value kB" lines). Empty when the
// text has no MemAvailable line; a missing SwapFree line counts as no swap.
std::optional<uint64_t> ParseMemInfo(std::string_view text);

}  // namespace tvx::support
