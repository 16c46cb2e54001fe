#include "rules/repetition.h"

namespace tvx::rules {

void RepetitionTable::Clear() {
    // Only Record fills slots, and each slot it fills counts in used_.
    if (used_ != 0) slots_.fill(Slot{});
    used_ = 0;
    stats_ = Statistics{};
}

int RepetitionTable::Probe(uint32_t hashKey, uint32_t hashLock) const {
    int i = static_cast<int>(hashKey & (Slots - 1));
    // At least one slot is always empty, so this ends within one round.
    while (slots_[i].Count != 0 && slots_[i].Lock != hashLock)
        i = (i + 1) & (Slots - 1);
    return i;
}

void RepetitionTable::Record(uint32_t hashKey, uint32_t hashLock) {
    Slot& slot = slots_[Probe(hashKey, hashLock)];
    if (slot.Count != 0) {
        ++slot.Count;
        ++stats_.Repeated;
        return;
    }
    if (used_ >= Slots - 1) {
        ++stats_.Refused;
        return;
    }
    slot.Lock = hashLock;
    slot.Count = 1;
    ++used_;
    ++stats_.NewEntries;
}

uint32_t RepetitionTable::Count(uint32_t hashKey, uint32_t hashLock) {
    const Slot& slot = slots_[Probe(hashKey, hashLock)];
    if (slot.Count != 0) {
        ++stats_.Found;
        return slot.Count;
    }
    ++stats_.NotFound;
    return 0;
}

}  // namespace tvx::rules
