/*
 * Measures free memory and thread processor time on Linux. The memory figure is taken from the
 * text of /proc/meminfo if possible, otherwise from sysinfo(). Sums and unit conversions on both
 * routes stop at the largest 64-bit value instead of wrapping, so a huge amount cannot turn into a
 * small one.
 */
#include "support/sysinfo.h"

#include <sys/sysinfo.h>
#include <time.h>

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace tvx::support {
namespace {

// The value of the line "name: value kB" in bytes, or empty when there is no such line or its
// number does not parse.
std::optional<uint64_t> MemInfoField(std::string_view text, std::string_view name) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // The length test comes first so that the look at the colon stays inside the line; the
        // colon rules out longer names with the same beginning.
        if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
            line[name.size()] != ':')
            continue;
        std::string_view rest = line.substr(name.size() + 1);
        const size_t digits = rest.find_first_not_of(" \t");
        if (digits == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(digits);
        uint64_t kilobytes = 0;
        // Parsing stops at the first non-digit, leaving " kB" unread: "MemAvailable:   2048 kB"
        // gives 2048, returned as 2097152 bytes.
        const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kilobytes);
        if (ec != std::errc{} || ptr == rest.data()) return std::nullopt;
        // The kernel writes every size in kB (units of 1024 bytes).
        if (kilobytes > std::numeric_limits<uint64_t>::max() / 1024)
            return std::numeric_limits<uint64_t>::max();
        return kilobytes * 1024;
    }
    return std::nullopt;
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                        : a + b;
}

}  // namespace

std::optional<uint64_t> ParseMemInfo(std::string_view text) {
    const std::optional<uint64_t> available = MemInfoField(text, "MemAvailable");
    if (!available) return std::nullopt;
    // A SwapFree value that does not parse counts as 0 too, whereas MemAvailable is required.
    return SaturatingAdd(*available, MemInfoField(text, "SwapFree").value_or(0));
}

uint64_t FreeVirtualMemoryBytes() {
    std::ifstream file("/proc/meminfo");
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        if (const std::optional<uint64_t> bytes = ParseMemInfo(text.str())) return *bytes;
    }
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    // The counts below are in units of mem_unit bytes. Taking 0 as 1 also keeps the later division
    // valid.
    const uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    const uint64_t units =
        SaturatingAdd(SaturatingAdd(info.freeram, info.bufferram), info.freeswap);
    return units > std::numeric_limits<uint64_t>::max() / unit
               ? std::numeric_limits<uint64_t>::max()
               : units * unit;
}

uint64_t ThreadCpuMs() {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    // Fractions of a millisecond are cut off: 1 s and 2,999,999 ns give 1002.
    return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1'000'000;
}

}  // namespace tvx::support
