#pragma once

#include <cstdint>

#include "engine/host.h"

namespace tvx::engine {

// The engine's millisecond clock: the host's tick count minus a base. A jump of more than
// 2000 ms between two readings (a suspended machine, a blocking dialog) is not charged: the
// gap is added to the base, the reading repeats the previous one, and the status line shows
// "Lag " and the gap.
class EngineClock {
  public:
    explicit EngineClock(EngineHost& host) : host_(host) {}

    // Starts counting from the host's current tick (the main window's first showing).
    void Reset();
    uint64_t EngineNow();

  private:
    EngineHost& host_;
    uint64_t base_ = 0;
    uint64_t previous_ = 0;
};

}  // namespace tvx::engine
