/*
 * Turns the host's tick count into engine milliseconds that never step back between two calls of
 * Reset. EngineNow measures each tick against a base, and SampleCpu supplies the processor time by
 * which a long gap is judged as work or as a pause.
 */
#include "engine/engineclock.h"

#include <algorithm>
#include <string>

#include "support/format.h"

namespace tvx::engine {

void EngineClock::Reset() {
    base_ = host_.TickMs();
    previous_ = 0;
    SampleCpu(base_);
}

void EngineClock::SampleCpu(uint64_t tick) {
    sampleTick_ = tick;
    sampleCpu_ = host_.CpuMs();
}

uint64_t EngineClock::EngineNow() {
    const uint64_t tick = host_.TickMs();
    // A tick count running behind the base (a host clock reset) reads as no time passing.
    const uint64_t reading = tick >= base_ ? tick - base_ : previous_;
    if (reading > previous_ + LagMs) {
        const uint64_t gap = reading - previous_;
        const uint64_t window = tick >= sampleTick_ ? tick - sampleTick_ : gap;
        const uint64_t before = sampleCpu_;
        SampleCpu(tick);
        const uint64_t ran = sampleCpu_ >= before ? sampleCpu_ - before : 0;
        if (2 * ran < window) {
            // After a gap of 10000 with 300 ran, the base grows by 9700 and previous_ by 300, so
            // tick minus base equals previous_ again.
            const uint64_t charged = std::min(gap, ran);
            base_ += gap - charged;
            previous_ += charged;
            host_.Status("Lag " + support::FormatSeconds(static_cast<int64_t>(gap - charged)));
            return previous_;
        }
    } else if (tick < sampleTick_ || tick - sampleTick_ >= CpuSampleMs) {
        SampleCpu(tick);
    }
    previous_ = std::max(previous_, reading);
    return previous_;
}

}  // namespace tvx::engine
