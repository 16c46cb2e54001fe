#include "game/record.h"

#include <gtest/gtest.h>

namespace tvx::game {
namespace {

TEST(MoveTree, LongLinesAreFreedWithoutRecursion) {
    // A line far longer than any game: freeing it must not overflow the stack.
    TGame game;
    game.FirstMoves = std::make_unique<MoveList>();
    MoveList* list = game.FirstMoves.get();
    for (int i = 0; i < 200000; ++i) {
        list->Entries[0].Next = std::make_unique<MoveList>();
        list = list->Entries[0].Next.get();
    }
    EXPECT_EQ(MainLineLength(game, true), 200001);
    ClearGameRecord(game);
    EXPECT_EQ(game.FirstMoves, nullptr);
    EXPECT_EQ(MainLineLength(game, false), 0);
}

}  // namespace
}  // namespace tvx::game
