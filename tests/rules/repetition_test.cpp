/*
 * Checks how often positions are counted, first through Rules with the current position and then
 * on a bare table with chosen keys and locks, including shared slots, a full table and clearing.
 */
#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::MakeRules;

TEST(Repetition, CountsRecordedPositions) {
    auto r = MakeRules(GameKind::Chess);
    // A reset leaves the given position recorded once, hence the count of 1.
    r->ResetRepetitions(r->Current);
    EXPECT_EQ(r->RepetitionCount(), 1u);
    r->RecordRepetition(r->Current);
    r->RecordRepetition(r->Current);
    EXPECT_EQ(r->RepetitionCount(), 3u);
    EXPECT_EQ(r->Repetitions.Stats().NewEntries, 1u);
    EXPECT_EQ(r->Repetitions.Stats().Repeated, 2u);

    r->SwitchSide();  // another key
    EXPECT_EQ(r->RepetitionCount(), 0u);
    EXPECT_EQ(r->Repetitions.Stats().NotFound, 1u);
}

TEST(Repetition, CollidingSlotsProbeOnwards) {
    RepetitionTable t;
    t.Record(5, 100);
    t.Record(5 + 2048, 200);  // same slot, other lock
    t.Record(5 + 2048, 200);
    EXPECT_EQ(t.Count(5, 100), 1u);
    // Key 5 leads to the slot where lock 100 sits; the probe moves on to lock 200.
    EXPECT_EQ(t.Count(5, 200), 2u);
    EXPECT_EQ(t.Count(6, 300), 0u);
}

TEST(Repetition, AFullTableRefusesNewPositionsButKeepsCounting) {
    RepetitionTable t;
    for (uint32_t i = 1; i <= 2047; ++i)
        t.Record(i, i);
    // One of the 2048 slots stays empty, so a search for an unknown position can end.
    EXPECT_EQ(t.Used(), 2047);
    t.Record(9999, 9999);
    EXPECT_EQ(t.Stats().Refused, 1u);
    EXPECT_EQ(t.Count(9999, 9999), 0u);  // the probe still ends
    t.Record(7, 7);
    EXPECT_EQ(t.Count(7, 7), 2u);
    t.Clear();
    EXPECT_EQ(t.Used(), 0);
    EXPECT_EQ(t.Count(7, 7), 0u);
}

}  // namespace
}  // namespace tvx::rules
