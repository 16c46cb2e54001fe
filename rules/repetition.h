#pragma once

#include <array>
#include <cstdint>

namespace tvx::rules {

// Counts how often each position of the game being played has occurred: 2048 slots of
// (lock, count) addressed by the low key half, probing onwards to the next slot.
//
// A full table would make a probe run forever, so the table keeps at least one slot empty:
// once 2047 distinct positions are stored, further new positions are not stored (they count
// as never seen, and the Refused statistic grows). Positions already stored still count up.
class RepetitionTable {
  public:
    static constexpr int Slots = 2048;

    struct Statistics {
        uint32_t Found = 0;
        uint32_t NotFound = 0;
        uint32_t NewEntries = 0;
        uint32_t Repeated = 0;
        uint32_t Refused = 0;
    };

    void Clear();
    void Record(uint32_t hashKey, uint32_t hashLock);
    uint32_t Count(uint32_t hashKey, uint32_t hashLock);

    const Statistics& Stats() const { return stats_; }
    int Used() const { return used_; }

  private:
    struct Slot {
        uint32_t Lock = 0;
        uint32_t Count = 0;
    };
    // Index of the slot holding the lock, or of the empty slot where it would go.
    int Probe(uint32_t hashKey, uint32_t hashLock) const;

    std::array<Slot, Slots> slots_{};
    int used_ = 0;
    Statistics stats_;
};

}  // namespace tvx::rules
