#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/ttable.h"

namespace tvx::engine {
namespace {

// A table whose free memory, clock and status line the test controls. Every clock reading is
// 12 ms after the previous one, so each timed operation reports "0.012 s".
class TableTest : public ::testing::Test {
  protected:
    void Allocate(uint32_t positions) {
        table.UpdateHashMemoryLimit();
        table.AllocateHash(positions);
    }
    static HashSite Site(uint32_t key, uint32_t lock, int32_t ply = 2, int32_t side = 1) {
        return {key, lock, ply, side};
    }
    // Stores an exact score with a depth in whole plies, from a clean best line.
    void Store(uint32_t key, uint32_t lock, int plies, uint16_t move, rules::Score score = 0) {
        table.StoreHash(Site(key, lock), 0, HashEntry::Exact, plies * 256, move, score);
    }

    std::vector<std::string> lines;
    uint64_t freeBytes = uint64_t{1} << 30;  // 1 GB: about 53.7 million slots
    int64_t now = 0;
    TranspositionTable table{[this](std::string_view text) { lines.emplace_back(text); },
                             [this] { return freeBytes; }, [this] { return now += 12; }};
};

TEST(HashEntryLayout, TenLittleEndianBytesInFieldOrder) {
    const HashEntry e{0x04030201, -2, 0x0605, 7, HashEntry::Exact};
    std::array<uint8_t, HashEntry::Size> bytes{};
    e.Write(bytes.data());
    EXPECT_EQ(bytes,
              (std::array<uint8_t, 10>{0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0x05, 0x06, 7, 3}));
    const HashEntry back = HashEntry::Read(bytes.data());
    EXPECT_EQ(back.Lock, e.Lock);
    EXPECT_EQ(back.Score, -2);
    EXPECT_EQ(back.Move, 0x0605);
    EXPECT_EQ(back.Depth, 7);
    EXPECT_EQ(back.Bound, HashEntry::Exact);
}

TEST_F(TableTest, RequestsBecomeThePowerOfTwoAboveTwoThirds) {
    const struct {
        uint32_t Request, Slots;
    } cases[] = {
        {1, 1},
        {2, 2},
        {3, 4},
        {16384, 16384},
        {1000000, 1048576},
        {1600000, 2097152},
        {6710886, 8388608},  // the "Hash" option at 64 MB
    };
    for (const auto& c : cases) {
        Allocate(c.Request);
        EXPECT_EQ(table.HashAllocated(), c.Slots) << c.Request;
        EXPECT_EQ(table.HashSize(), c.Slots) << c.Request;
        EXPECT_EQ(table.Mask(), c.Slots - 1) << c.Request;
    }
}

TEST_F(TableTest, StatusLineShowsCountsSizesAndTime) {
    freeBytes = 60'000'000;  // limit 3,000,000 slots
    Allocate(1'000'000);
    EXPECT_EQ(table.HashMemoryLimit(), 3'000'000u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Hash tables 1048576 / 3000000 positions in 10 MB / 28.61 MB allocated at 0.012 s");
}

TEST_F(TableTest, RequestAboveTheLimitIsHalvedUntilItFits) {
    freeBytes = 2'000'000;  // limit 100,000 slots
    Allocate(1'000'000);    // 1,048,576 halved four times
    EXPECT_EQ(table.HashAllocated(), 65536u);
    EXPECT_EQ(table.Mask(), 65535u);
    EXPECT_EQ(lines.back(),
              "Hash tables 65536 / 100000 positions in 640 KB / 976.56 KB allocated at 0.012 s");

    // What the table already holds counts towards the limit: with no free memory left it can
    // still be reallocated at its own size, but not larger.
    freeBytes = 0;
    Allocate(1'000'000);
    EXPECT_EQ(table.HashMemoryLimit(), 65536u);
    EXPECT_EQ(table.HashAllocated(), 65536u);
}

TEST_F(TableTest, NoMemoryEndsAtAnEmptyTable) {
    freeBytes = 0;
    Allocate(1000);
    EXPECT_EQ(table.HashMemoryLimit(), 0u);
    EXPECT_EQ(table.HashAllocated(), 0u);
    EXPECT_EQ(table.HashSize(), 0u);
    EXPECT_EQ(table.Mask(), 0u);
    EXPECT_EQ(lines.back(), "Hash freed at 0.012 s");
    Store(5, 50, 1, 9);
    EXPECT_FALSE(table.Probe(Site(5, 50), 0).Hit);
    EXPECT_EQ(table.HashFillCount(), 0u);
}

TEST_F(TableTest, HugeFreeMemoryCapsTheLimitInsteadOfWrapping) {
    freeBytes = uint64_t{1} << 40;  // 55 billion slots
    table.UpdateHashMemoryLimit();
    EXPECT_EQ(table.HashMemoryLimit(), std::numeric_limits<uint32_t>::max());
    freeBytes = std::numeric_limits<uint64_t>::max();
    table.UpdateHashMemoryLimit();
    EXPECT_EQ(table.HashMemoryLimit(), std::numeric_limits<uint32_t>::max());
}

TEST_F(TableTest, OneSlotIsSharedByEveryPosition) {
    Allocate(1);
    EXPECT_EQ(table.Mask(), 0u);
    Store(0x1234, 77, 2, 5);
    // Another key selects the same slot and finds the entry when the lock matches.
    const HashProbe p = table.Probe(Site(0xFFFF'FFFF, 77), 0);
    EXPECT_TRUE(p.Usable);
    EXPECT_EQ(p.Move, 5);
    // Another position of equal depth takes the slot over.
    Store(0x9999, 88, 2, 6);
    EXPECT_FALSE(table.Probe(Site(0x1234, 77), 0).Hit);
    EXPECT_EQ(table.Probe(Site(0x1234, 88), 0).Move, 6);
    EXPECT_EQ(table.HashFillCount(), 1u);
}

TEST_F(TableTest, ResizingKeepsTheSlotsThatRemain) {
    Allocate(4);  // 4 slots
    ASSERT_EQ(table.HashAllocated(), 4u);
    Store(1, 101, 3, 11);
    Store(2, 102, 3, 12);
    Store(7, 107, 3, 17);  // slot 3 of the small table
    EXPECT_EQ(table.HashFillCount(), 3u);

    Allocate(16);  // 16 slots
    ASSERT_EQ(table.HashAllocated(), 16u);
    EXPECT_EQ(table.HashFillCount(), 0u);
    EXPECT_EQ(table.Probe(Site(1, 101), 0).Move, 11);
    EXPECT_EQ(table.Probe(Site(2, 102), 0).Move, 12);
    for (uint32_t key = 4; key < 16; ++key)
        EXPECT_EQ(table.ReadSlot(key).Bound, 0) << key;
    // Entries are not rehashed: key 7 now selects an empty slot, and the old entry in slot 3 is
    // found only by a position whose key selects slot 3 and whose lock matches.
    EXPECT_FALSE(table.Probe(Site(7, 107), 0).Hit);
    EXPECT_EQ(table.Probe(Site(3, 107), 0).Move, 17);
    EXPECT_FALSE(table.Probe(Site(3, 103), 0).Hit);

    Allocate(2);  // shrinking keeps slots 0 and 1
    ASSERT_EQ(table.HashAllocated(), 2u);
    EXPECT_EQ(table.Probe(Site(1, 101), 0).Move, 11);
    EXPECT_FALSE(table.Probe(Site(2, 102), 0).Hit);  // key 2 selects slot 0, which is empty
}

TEST_F(TableTest, DeeperOccupantStaysEqualDepthIsReplaced) {
    Allocate(16);
    Store(5, 500, 3, 1);
    Store(5, 501, 2, 2);  // shallower: ignored
    EXPECT_EQ(table.ReadSlot(5).Lock, 500u);
    EXPECT_EQ(table.ReadSlot(5).Move, 1);
    // 767/256 truncates to 2 whole plies: still shallower.
    table.StoreHash(Site(5, 502), 0, HashEntry::Exact, 767, 3, 0);
    EXPECT_EQ(table.ReadSlot(5).Move, 1);
    Store(5, 503, 3, 4);  // equal depth: replaced
    EXPECT_EQ(table.ReadSlot(5).Lock, 503u);
    EXPECT_EQ(table.ReadSlot(5).Move, 4);
    Store(5, 504, 4, 5);  // deeper: replaced
    EXPECT_EQ(table.ReadSlot(5).Depth, 4);
    EXPECT_EQ(table.HashFillCount(), 1u);  // only the first store filled an empty slot
}

TEST_F(TableTest, StoredDepthIsWholePliesWithinTheByte) {
    Allocate(16);
    const struct {
        int32_t RemainingDepth;
        uint8_t Plies;
    } cases[] = {{767, 2},  {768, 3},         {255, 0},     {-255, 0},
                 {-300, 0}, {255 * 256, 255}, {100000, 255}};
    for (const auto& c : cases) {
        table.ClearHash();
        table.StoreHash(Site(3, 30), 0, HashEntry::Exact, c.RemainingDepth, 1, 0);
        EXPECT_EQ(table.ReadSlot(3).Depth, c.Plies) << c.RemainingDepth;
    }
}

TEST_F(TableTest, PathDependentLinesAreNotStored) {
    Allocate(16);
    for (const uint8_t reason : {9, 16}) {
        table.StoreHash(Site(4, 40), reason, HashEntry::Exact, 512, 1, 25);
        EXPECT_EQ(table.ReadSlot(4).Bound, 0) << int{reason};
    }
    EXPECT_EQ(table.HashFillCount(), 0u);
    // A repetition of the game before the search (8) is no reason to hold back.
    table.StoreHash(Site(4, 40), 8, HashEntry::Exact, 512, 1, 25);
    EXPECT_EQ(table.ReadSlot(4).Bound, HashEntry::Exact);
}

TEST_F(TableTest, ProbeTakesAValueOnlyWhenRemainingDepthIsAtMostTheStoredPlies) {
    Allocate(16);
    const struct {
        int StoredPlies;
        int32_t RemainingDepth;  // 1/256 ply
        bool Usable;
    } cases[] = {
        {0, 0, true},     {0, -256, true},   {0, 1, false}, {3, 3, true},
        {3, 4, false},    {3, 256, false},  // one ply in 1/256 units is far above 3: no conversion
        {255, 255, true}, {255, 256, false},
    };
    for (const auto& c : cases) {
        table.ClearHash();
        Store(9, 90, c.StoredPlies, 42, 123);
        const HashProbe p = table.Probe(Site(9, 90), c.RemainingDepth);
        EXPECT_TRUE(p.Hit);
        EXPECT_EQ(p.Usable, c.Usable) << c.StoredPlies << " " << c.RemainingDepth;
        EXPECT_EQ(p.Depth, c.StoredPlies);
        EXPECT_EQ(p.Move, 42);
        if (c.Usable) {
            EXPECT_EQ(p.Value, -123);  // side flag 1 on store and probe
        }
    }
    EXPECT_FALSE(table.Probe(Site(9, 91), -1000).Hit);  // other lock
    EXPECT_FALSE(table.Probe(Site(8, 90), -1000).Hit);  // empty slot

    // The reserved bounds are never taken as a value.
    table.ClearHash();
    table.StoreHash(Site(9, 90), 0, 1, 0, 42, 123);
    EXPECT_TRUE(table.Probe(Site(9, 90), 0).Hit);
    EXPECT_FALSE(table.Probe(Site(9, 90), 0).Usable);
}

// Scores are stored from player 0's side and read back from the side to move of the probed
// position. Mate-class scores (magnitude 32734 and more) are stored counted from the stored
// position (half the storing ply further from zero, at most 32767) and read back counted from
// the root (half the probing ply toward zero).
TEST_F(TableTest, ScoresAreStoredForPlayerZeroAndMateScoresMoveByHalfThePly) {
    Allocate(16);
    const struct {
        int16_t Score;
        int StorePly, StoreSide;
        int16_t Stored;
        int ProbePly, ProbeSide;
        int16_t Probed;
    } cases[] = {
        {150, 3, 1, 150, 5, 1, -150},
        {150, 3, 0, -150, 5, 0, -150},
        {150, 3, 0, -150, 5, 1, 150},
        // 32760 + 4/2 stored; player 0 to move reads 32762 - 6/2.
        {32760, 4, 1, 32762, 6, 0, 32759},
        {32760, 4, 1, 32762, 6, 1, -32759},
        // Odd plies halve toward zero: -32760 - 5/2, negated; then -32762 + 2/2.
        {-32760, 5, 0, 32762, 2, 1, -32761},
        {32767, 1, 1, 32767, 1, 0, 32767},  // ply 1 moves nothing
        // The edge of the mate class.
        {32734, 2, 1, 32735, 2, 1, -32734},
        {32733, 8, 1, 32733, 8, 0, 32733},
        // Saturation at the ends of the range.
        {-32767, 9, 1, -32767, 3, 0, -32766},
        {32766, 9, 1, 32767, 9, 0, 32763},
    };
    for (const auto& c : cases) {
        table.StoreHash(Site(6, 60, c.StorePly, c.StoreSide), 0, HashEntry::Exact, 0, 1, c.Score);
        EXPECT_EQ(table.ReadSlot(6).Score, c.Stored) << c.Score;
        const HashProbe p = table.Probe(Site(6, 60, c.ProbePly, c.ProbeSide), 0);
        ASSERT_TRUE(p.Usable);
        EXPECT_EQ(p.Value, c.Probed) << c.Score << " probed at ply " << c.ProbePly;
    }
}

TEST_F(TableTest, SwitchedOffTableNeitherStoresNorFinds) {
    Allocate(16);
    Store(2, 20, 1, 7);
    ASSERT_EQ(table.HashFillCount(), 1u);

    table.SetEnabled(false, 1000);
    EXPECT_EQ(table.HashSize(), 0u);
    EXPECT_EQ(table.HashAllocated(), 16u);
    EXPECT_FALSE(table.Probe(Site(2, 20), 0).Hit);
    EXPECT_EQ(table.ReadSlot(2).Bound, 0);
    Store(3, 30, 1, 8);
    EXPECT_EQ(table.HashFillCount(), 1u);

    const size_t linesBefore = lines.size();
    table.SetEnabled(true, 1000);  // reuses the allocation and its contents
    EXPECT_EQ(table.HashSize(), 16u);
    EXPECT_EQ(lines.size(), linesBefore);
    EXPECT_EQ(table.Probe(Site(2, 20), 0).Move, 7);
    EXPECT_FALSE(table.Probe(Site(3, 30), 0).Hit);
}

TEST_F(TableTest, SwitchingOnWithoutAnAllocationAllocatesTheConfiguredSize) {
    freeBytes = 2'000'000;
    table.SetEnabled(true, 16384);
    EXPECT_EQ(table.HashMemoryLimit(), 100'000u);
    EXPECT_EQ(table.HashAllocated(), 16384u);
    EXPECT_EQ(table.HashSize(), 16384u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "Hash tables 16384 / 100000 positions in 160 KB / 976.56 KB allocated at 0.012 s");

    // Freeing switches it off for good; on again allocates anew.
    table.AllocateHash(0);
    EXPECT_EQ(table.HashAllocated(), 0u);
    EXPECT_EQ(table.HashSize(), 0u);
    EXPECT_EQ(lines.back(), "Hash freed at 0.012 s");
    table.SetEnabled(true, 4);
    EXPECT_EQ(table.HashSize(), 4u);
}

TEST_F(TableTest, ClearHashEmptiesTheTableAndRestartsTheFillCount) {
    Allocate(16);
    Store(1, 10, 1, 1);
    Store(2, 20, 1, 2);
    EXPECT_EQ(table.HashFillCount(), 2u);
    table.ClearHash();
    EXPECT_EQ(lines.back(), "Hash cleared at 0.012 s");
    EXPECT_EQ(table.HashFillCount(), 0u);
    EXPECT_FALSE(table.Probe(Site(1, 10), 0).Hit);
    EXPECT_FALSE(table.Probe(Site(2, 20), 0).Hit);
    Store(1, 10, 1, 1);
    EXPECT_EQ(table.HashFillCount(), 1u);
}

TEST_F(TableTest, RefreshReadsWithoutChangingAnything) {
    Allocate(1);  // 10 bytes: the last two do not make a whole word
    Store(0, 10, 2, 3, -40);
    table.RefreshHash();
    EXPECT_EQ(lines.back(), "Hash refreshed at 0.012 s");
    EXPECT_EQ(table.HashFillCount(), 1u);
    EXPECT_EQ(table.Probe(Site(0, 10), 0).Value, 40);

    table.AllocateHash(0);
    table.RefreshHash();  // nothing allocated: still one line, no access
    table.ClearHash();
    EXPECT_EQ(lines.back(), "Hash cleared at 0.012 s");
}

TEST(TranspositionTableDefaults, SystemMemoryAndNoStatusSink) {
    TranspositionTable table;
    table.UpdateHashMemoryLimit();
    EXPECT_GT(table.HashMemoryLimit(), 0u);
    table.AllocateHash(1000);
    EXPECT_EQ(table.HashAllocated(), 1024u);
}

}  // namespace
}  // namespace tvx::engine
