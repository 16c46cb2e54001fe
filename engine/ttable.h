#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "rules/evaltables.h"

namespace tvx::engine {

// One slot of the transposition table as the program sees it. In the table every slot is 10
// bytes, little-endian, in this order: lock u32, score i16, move u16, depth u8, bound u8. The
// slots are read and written field by field, so the layout does not depend on the compiler.
struct HashEntry {
    static constexpr size_t Size = 10;
    static constexpr uint8_t Empty = 0;
    // The only bound the search writes: the score is the position's value. 1 and 2 are kept
    // free for an upper and a lower bound.
    static constexpr uint8_t Exact = 3;

    uint32_t Lock = 0;       // HashLock of the stored position
    rules::Score Score = 0;  // from the point of view of player 0 (to-move flag 0)
    uint16_t Move = 0;       // move number in the list of the storing ply
    uint8_t Depth = 0;       // remaining depth in whole plies
    uint8_t Bound = Empty;   // 0 = empty slot

    static HashEntry Read(const uint8_t* slot);
    void Write(uint8_t* slot) const;
};

// Where in the search the table is used: the key pair of the position being stored or probed,
// the ply p of the node doing it, and the position's side-to-move flag at that moment. Inside
// the node of ply p the flag names the side to move in the positions after the node's moves.
struct HashSite {
    uint32_t Key = 0;   // HashKey: selects the slot
    uint32_t Lock = 0;  // HashLock: confirms it
    int32_t Ply = 0;
    int32_t SideToMove = 0;
};

// What a probe found. Hit: the slot holds an entry whose lock matches. Usable: the entry also
// supplies a value (deep enough, exact bound); Value is then from the point of view of the side
// to move in the probed position, mate scores adjusted for the probing ply.
struct HashProbe {
    bool Hit = false;
    bool Usable = false;
    rules::Score Value = 0;
    uint8_t Depth = 0;
    uint16_t Move = 0;
};

// The engine's transposition table, shared by all game kinds: a directly indexed array of
// 10-byte slots whose count is a power of two, so the slot of a position is HashKey AND mask.
// No buckets, no chaining, no aging: a store replaces the occupant unless that one is deeper.
//
// The table survives from search to search; only AllocateHash, ClearHash and switching it off
// change it. Resizing, clearing and refreshing each write one status line. The search never
// keeps a slot address across a poll of the message loop, because a command handled there may
// resize or free the table: every store and probe recomputes the slot.
class TranspositionTable {
  public:
    // Bytes of free virtual memory; the table takes at most half of it.
    using MemorySource = std::function<uint64_t()>;
    // A millisecond tick count for timing the table operations.
    using ClockSource = std::function<int64_t()>;
    using StatusSink = std::function<void(std::string_view)>;

    // Every callback may be empty: then the system's free memory, the steady clock and no
    // status line are used.
    explicit TranspositionTable(StatusSink status = {}, MemorySource freeMemory = {},
                                ClockSource clock = {});
    // The table may hold gigabytes: it is never copied.
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Slots allocated; slots in use (equal to HashAllocated while switched on, else 0).
    uint32_t HashAllocated() const { return hashAllocated_; }
    uint32_t HashSize() const { return hashSize_; }
    uint32_t Mask() const { return mask_; }
    // Largest slot count an allocation may reach, as of the last UpdateHashMemoryLimit.
    uint32_t HashMemoryLimit() const { return hashMemoryLimit_; }
    // Stores into empty slots since the last allocation or clearing.
    uint32_t HashFillCount() const { return hashFillCount_; }

    // HashMemoryLimit = half the free virtual memory counted in 10-byte slots, plus the slots
    // already held (they would be reused). Called before every allocation.
    void UpdateHashMemoryLimit();
    // Resizes to the power of two nearest above two thirds of the request, halved while it
    // exceeds HashMemoryLimit; 0 frees the table. Slots that remain keep their entries and new
    // slots are empty. Allocation always switches the table on.
    void AllocateHash(uint32_t positions);
    // Empties every slot and restarts the fill count.
    void ClearHash();
    // Reads the whole table once so that its pages are in memory before a search.
    void RefreshHash();
    // Off keeps the allocation and contents but stops all probes and stores. On reuses the
    // allocation, or, when nothing is allocated, allocates configuredPositions.
    void SetEnabled(bool on, uint32_t configuredPositions);
    bool Enabled() const { return hashSize_ != 0; }

    // Stores the score of the site's position. lineReason is the leaf reason of the storing
    // ply's current best line: a line ended by a repetition on the search path (9) or by too
    // many moves without progress (16) has a value that depends on the path, so nothing is
    // stored. remainingDepth is in 1/256 ply. The search always passes HashEntry::Exact.
    void StoreHash(const HashSite& site, uint8_t lineReason, uint8_t bound, int32_t remainingDepth,
                   uint16_t move, rules::Score score);
    // Looks up the site's position for the node at site.Ply, whose RemainingDepth (1/256 ply)
    // is given. The stored whole-ply depth is compared with it unconverted, so in practice only
    // positions at and beyond the horizon take a value from the table.
    HashProbe Probe(const HashSite& site, int32_t remainingDepth) const;
    // Starts loading the slot of key into the cache, so that a probe a little later does not
    // wait for memory.
    void Prefetch(uint32_t key) const {
        if (hashSize_ != 0) __builtin_prefetch(SlotBytes(key));
    }
    // The slot that key selects, decoded; an empty entry while the table is off. Rebuilding a
    // line from the table reads slots this way.
    HashEntry ReadSlot(uint32_t key) const;

  private:
    uint8_t* SlotBytes(uint32_t key) {
        return slots_.data() + size_t{key & mask_} * HashEntry::Size;
    }
    const uint8_t* SlotBytes(uint32_t key) const {
        return slots_.data() + size_t{key & mask_} * HashEntry::Size;
    }
    void Report(std::string_view text) const;

    StatusSink status_;
    MemorySource freeMemory_;
    ClockSource clock_;

    std::vector<uint8_t> slots_;
    uint32_t hashAllocated_ = 0;
    uint32_t hashSize_ = 0;
    uint32_t mask_ = 0;
    uint32_t hashMemoryLimit_ = 0;
    uint32_t hashFillCount_ = 0;
};

}  // namespace tvx::engine
