#pragma once

#include <cstdint>

#include "engine/host.h"

namespace tvx::engine {

// The engine's millisecond clock: the host's tick count minus a base. A gap of more than
// LagMs between two readings is lag when this thread ran for less than half of it (a
// suspended or stopped process, a dialog that held the thread): only the processor time the
// thread used in the gap is charged, the rest is added to the base, and the status line shows
// "Lag " and the time left out. A gap the thread spent working is charged in full however long
// it is, so the engine's own search is never taken for lag.
class EngineClock {
  public:
    static constexpr uint64_t LagMs = 2000;
    // The thread's processor time is sampled once this much time has passed since the last
    // sample (a sample costs about a microsecond); the lag test compares the processor time used
    // since then with the ticks since then, a window at most this much longer than the gap.
    static constexpr uint64_t CpuSampleMs = 100;

    explicit EngineClock(EngineHost& host) : host_(host) {}

    // Starts counting from the host's current tick (the main window's first showing).
    void Reset();
    uint64_t EngineNow();

  private:
    void SampleCpu(uint64_t tick);

    EngineHost& host_;
    uint64_t base_ = 0;
    uint64_t previous_ = 0;
    uint64_t sampleTick_ = 0;  // the tick and the thread's processor time at the last sample
    uint64_t sampleCpu_ = 0;
};

}  // namespace tvx::engine
