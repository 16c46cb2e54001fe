#include "support/format.h"

#include <array>
#include <string_view>

namespace tvx::support {

std::string FormatSize(uint64_t bytes) {
    static constexpr std::array<std::string_view, 5> Units = {"B", "KB", "MB", "GB", "TB"};
    if (bytes < 1024) return std::to_string(bytes) + " B";

    size_t unit = 1;
    uint64_t scale = 1024;
    while (unit + 1 < Units.size() && bytes / scale >= 1024) {
        ++unit;
        scale *= 1024;
    }
    // Whole units plus hundredths rounded half up; the remainder is below the scale (at most
    // 2^40), so remainder * 100 cannot overflow.
    uint64_t whole = bytes / scale;
    uint64_t hundredths = (bytes % scale * 100 + scale / 2) / scale;
    if (hundredths == 100) {
        ++whole;
        hundredths = 0;
    }
    if (whole == 1024 && unit + 1 < Units.size()) {
        whole = 1;
        ++unit;
    }

    std::string text = std::to_string(whole);
    if (hundredths != 0) {
        text += '.';
        text += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
    }
    text += ' ';
    text += Units[unit];
    return text;
}

std::string FormatSeconds(int64_t milliseconds) {
    // Work on the magnitude as unsigned so that the most negative value has a magnitude too.
    const bool negative = milliseconds < 0;
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(milliseconds) : static_cast<uint64_t>(milliseconds);
    std::string fraction = std::to_string(magnitude % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    return (negative ? "-" : "") + std::to_string(magnitude / 1000) + "." + fraction + " s";
}

}  // namespace tvx::support
