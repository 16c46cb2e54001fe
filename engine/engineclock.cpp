#include "engine/engineclock.h"

#include <algorithm>
#include <string>

#include "support/format.h"

namespace tvx::engine {

void EngineClock::Reset() {
    base_ = host_.TickMs();
    previous_ = 0;
}

uint64_t EngineClock::EngineNow() {
    const uint64_t tick = host_.TickMs();
    // A tick count running behind the base (a host clock reset) reads as no time passing.
    const uint64_t reading = tick >= base_ ? tick - base_ : previous_;
    if (reading > previous_ + 2000) {
        const uint64_t gap = reading - previous_;
        base_ += gap;
        host_.Status("Lag " + support::FormatSeconds(static_cast<int64_t>(gap)));
        return previous_;
    }
    previous_ = std::max(previous_, reading);
    return previous_;
}

}  // namespace tvx::engine
