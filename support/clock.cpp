/*
 * Reads the standard steady clock and returns its count as unsigned whole milliseconds.
 */
#include "support/clock.h"

#include <chrono>

namespace tvx::support {

uint64_t SteadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace tvx::support
