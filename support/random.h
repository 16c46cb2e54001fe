#pragma once

#include <cstdint>

namespace tvx::support {

// The program's uniform pseudo-random generator: a multiplicative congruential generator
// state <- state * 134775813 + 1 (mod 2^32). A draw with range r returns the high 32 bits of
// the 64-bit product state * r after the update, so it lies in 0..r-1 (0 for range 0).
// Hash keys are drawn from this exact sequence starting at state 0; the opening-book file
// stores those keys, so the sequence must never change.
class Random {
  public:
    explicit Random(uint32_t seed = 0) : State(seed) {}

    uint32_t Next(uint32_t range) {
        State = State * 134775813u + 1u;
        return static_cast<uint32_t>((static_cast<uint64_t>(State) * range) >> 32);
    }

    uint32_t State;
};

}  // namespace tvx::support
