#pragma once

#include <cstdint>

namespace tvx::support {

// The program's millisecond clock: a steady count from an arbitrary start, never set back. The
// engine's clock, the transposition table's timings, the run statistics and the desktop
// program's event-loop measurements all read it.
uint64_t SteadyMilliseconds();

}  // namespace tvx::support
