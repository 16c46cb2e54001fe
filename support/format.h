#pragma once

#include <cstdint>
#include <string>

namespace tvx::support {

// A byte count for status lines and reports, in units of 1024: "B", "KB", "MB", "GB", "TB".
// Counts below 1024 are written whole ("0 B", "1023 B"). Larger counts use the largest unit
// that is at most the count and show up to two decimals, rounded half up, with trailing
// zeros dropped ("160 KB", "1.5 MB", "2.34 GB"). A count that rounds up to 1024 of a unit is
// written in the next unit ("1 MB", not "1024 KB"); "TB" is the last unit ("2048 TB").
std::string FormatSize(uint64_t bytes);

// A duration given in milliseconds, written as seconds with three decimals and the unit:
// 12 -> "0.012 s", 1500 -> "1.500 s", -250 -> "-0.250 s".
std::string FormatSeconds(int64_t milliseconds);

}  // namespace tvx::support
