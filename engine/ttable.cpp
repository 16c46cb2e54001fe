#include "engine/ttable.h"
#include "support/bytes.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "support/clock.h"
#include "support/format.h"
#include "support/sysinfo.h"

namespace tvx::engine {
namespace {

// Mate-class scores count plies from the root. A stored score must count from the stored
// position instead, so that a probe from another ply reads the right distance: on the way in
// the mate moves half the storing ply further from zero (the mate is that much nearer to the
// position than to the root), on the way out half the probing ply back toward zero.
constexpr int MateClass = 32734;

int MateOnStore(int score, int ply) {
    if (score >= MateClass) return std::min(32767, score + ply / 2);
    if (score <= -MateClass) return std::max(-32767, score - ply / 2);
    return score;
}

int MateOnProbe(int score, int ply) {
    if (score >= MateClass) return score - ply / 2;
    if (score <= -MateClass) return score + ply / 2;
    return score;
}

// The slot layout is fixed whatever the machine.
using support::ReadU16;
using support::ReadU32;
using support::WriteU16;
using support::WriteU32;

// Field offsets inside a slot.
constexpr size_t LockAt = 0, ScoreAt = 4, MoveAt = 6, DepthAt = 8, BoundAt = 9;

}  // namespace

HashEntry HashEntry::Read(const uint8_t* slot) {
    HashEntry e;
    e.Lock = ReadU32(slot + LockAt);
    e.Score = static_cast<rules::Score>(ReadU16(slot + ScoreAt));
    e.Move = ReadU16(slot + MoveAt);
    e.Depth = slot[DepthAt];
    e.Bound = slot[BoundAt];
    return e;
}

void HashEntry::Write(uint8_t* slot) const {
    WriteU32(slot + LockAt, Lock);
    WriteU16(slot + ScoreAt, static_cast<uint16_t>(Score));
    WriteU16(slot + MoveAt, Move);
    slot[DepthAt] = Depth;
    slot[BoundAt] = Bound;
}

TranspositionTable::TranspositionTable(StatusSink status, MemorySource freeMemory,
                                       ClockSource clock)
    : status_(std::move(status)),
      freeMemory_(freeMemory ? std::move(freeMemory)
                             : MemorySource(support::FreeVirtualMemoryBytes)),
      clock_(clock ? std::move(clock) : ClockSource(support::SteadyMilliseconds)) {}

void TranspositionTable::Report(std::string_view text) const {
    if (status_) status_(text);
}

void TranspositionTable::UpdateHashMemoryLimit() {
    // Counted in 64 bits and capped at the largest 32-bit count, so that a machine with more
    // than 80 GB free cannot wrap the limit round to a small number.
    const uint64_t slots = freeMemory_() / 2 / HashEntry::Size + hashAllocated_;
    hashMemoryLimit_ =
        static_cast<uint32_t>(std::min<uint64_t>(slots, std::numeric_limits<uint32_t>::max()));
}

void TranspositionTable::AllocateHash(uint32_t positions) {
    // 1. The power of two nearest above two thirds of the request. In 64 bits: for the largest
    //    requests it is 2^32, which step 2 always halves (the limit is a 32-bit count).
    uint64_t n = positions;
    if (n > 0) {
        const uint64_t target = n * 2 / 3 + 1;
        n = 1;
        while (n < target)
            n *= 2;
    }
    // 2. Halve until it fits the memory limit (a limit of 0 ends at 0: the table is freed).
    while (n > hashMemoryLimit_)
        n /= 2;

    // 3. The statistics start again.
    hashFillCount_ = 0;

    // 4.-5. Resize in place: the slots that remain keep their entries, added slots are zeroed
    //    (empty). Entries are not rehashed; one left in a slot its key no longer selects is
    //    found only by a position whose lock matches, which is harmless.
    const int64_t start = clock_();
    for (;;) {
        const size_t bytes = static_cast<size_t>(n) * HashEntry::Size;
        try {
            if (bytes > slots_.capacity()) slots_.reserve(bytes);  // exactly, no growth slack
            slots_.resize(bytes);
            if (bytes < slots_.capacity()) slots_.shrink_to_fit();
            break;
        } catch (const std::bad_alloc&) {
            // The free-memory figure is only an estimate; take a smaller table rather than none.
            // A failed reserve leaves the old contents as they were.
            n /= 2;
        }
    }
    const int64_t elapsed = clock_() - start;

    // 6. Allocation always switches the table on.
    hashAllocated_ = static_cast<uint32_t>(n);
    hashSize_ = hashAllocated_;
    mask_ = n > 0 ? hashAllocated_ - 1 : 0;

    // 7. One status line: final count against the limit, in slots and in bytes.
    if (n > 0) {
        Report("Hash tables " + std::to_string(n) + " / " + std::to_string(hashMemoryLimit_) +
               " positions in " + support::FormatSize(n * HashEntry::Size) + " / " +
               support::FormatSize(uint64_t{hashMemoryLimit_} * HashEntry::Size) +
               " allocated at " + support::FormatSeconds(elapsed));
    } else {
        Report("Hash freed at " + support::FormatSeconds(elapsed));
    }
}

void TranspositionTable::ClearHash() {
    const int64_t start = clock_();
    std::fill(slots_.begin(), slots_.end(), uint8_t{0});
    hashFillCount_ = 0;
    Report("Hash cleared at " + support::FormatSeconds(clock_() - start));
}

void TranspositionTable::RefreshHash() {
    const int64_t start = clock_();
    // Touch every whole 4-byte word; the volatile store keeps the reads from being dropped.
    uint32_t sum = 0;
    for (size_t at = 0; at + 4 <= slots_.size(); at += 4)
        sum ^= ReadU32(slots_.data() + at);
    volatile uint32_t sink = sum;
    (void)sink;
    Report("Hash refreshed at " + support::FormatSeconds(clock_() - start));
}

void TranspositionTable::SetEnabled(bool on, uint32_t configuredPositions) {
    if (!on) {
        hashSize_ = 0;
    } else if (hashAllocated_ > 0) {
        hashSize_ = hashAllocated_;
    } else {
        UpdateHashMemoryLimit();
        AllocateHash(configuredPositions);
    }
}

void TranspositionTable::StoreHash(const HashSite& site, uint8_t lineReason, uint8_t bound,
                                   int32_t remainingDepth, uint16_t move, rules::Score score) {
    // Nothing while switched off; nothing for a value that depends on the path (a repetition
    // on the search path, 9, or the no-progress rule, 16).
    if (hashSize_ == 0) return;
    if (lineReason == 9 || lineReason == 16) return;

    // Whole plies, truncated toward zero; the depth field holds at most 255.
    uint8_t* slot = SlotBytes(site.Key);
    const uint8_t depth = static_cast<uint8_t>(std::clamp(remainingDepth / 256, 0, 255));

    // A deeper occupant stays; an equally deep one is replaced by the newer result.
    const uint8_t oldBound = slot[BoundAt];
    if (oldBound != HashEntry::Empty && depth < slot[DepthAt]) return;
    if (oldBound == HashEntry::Empty) ++hashFillCount_;

    // The stored score is from player 0's point of view. Inside the storing node the
    // side-to-move flag names the side to move after its moves, and the score is from the
    // node's side: so flag 0 means the score is player 1's and is negated.
    int value = MateOnStore(score, site.Ply);
    if (site.SideToMove == 0) value = -value;
    HashEntry{site.Lock, static_cast<rules::Score>(value), move, depth, bound}.Write(slot);
}

HashProbe TranspositionTable::Probe(const HashSite& site, int32_t remainingDepth) const {
    HashProbe result;
    if (hashSize_ == 0) return result;
    const HashEntry e = HashEntry::Read(SlotBytes(site.Key));
    if (e.Bound == HashEntry::Empty || e.Lock != site.Lock) return result;
    result.Hit = true;
    result.Depth = e.Depth;
    result.Move = e.Move;

    // Whole plies against 1/256 ply, on purpose unconverted (see the header).
    if (int32_t{e.Depth} < remainingDepth) return result;
    // From player 0's view to the view of the side to move in the probed position; only
    // exact values are taken.
    if (e.Bound != HashEntry::Exact) return result;
    int value = site.SideToMove != 0 ? -int{e.Score} : int{e.Score};
    value = MateOnProbe(value, site.Ply);
    result.Usable = true;
    result.Value = static_cast<rules::Score>(value);
    return result;
}

HashEntry TranspositionTable::ReadSlot(uint32_t key) const {
    if (hashSize_ == 0) return {};
    return HashEntry::Read(SlotBytes(key));
}

}  // namespace tvx::engine
