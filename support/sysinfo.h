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

// The processor time the calling thread has used, in milliseconds (CLOCK_THREAD_CPUTIME_ID).
// Unlike the tick count it stands still while the thread waits or the process is stopped, so
// it tells a thread that worked through a long gap from one that was held up. About a
// microsecond per call: read it now and then, not at every node.
uint64_t ThreadCpuMs();

}  // namespace tvx::support
