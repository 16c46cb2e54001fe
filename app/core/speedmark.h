#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tvx::rules {
class Rules;
}

namespace tvx::app {

// A millisecond tick count; only differences between two readings are used.
using MillisecondClock = std::function<uint64_t()>;

// "Calculate Speed Mark": how fast the rules work on their current position. Two measurements,
// each running batches of 100 operations until at least minimumMs have passed on the clock:
// move generations of the side to move, then making and taking back the first legal move. Each
// gives one line, the operations per second with "," grouping:
//
//     "1,234,567 move generations / sec\n"
//     "2,345,678 do-back move / sec\n"
//
// Without a legal move the second line counts 0. The clock is read only between batches, so at
// every reading the position is the one the call started with. When the call returns, the
// current position, the move list and the generator's results are all as they were.
std::string CalculateSpeedMark(rules::Rules& rules, const MillisecondClock& clock = {},
                               uint64_t minimumMs = 1000);

}  // namespace tvx::app
