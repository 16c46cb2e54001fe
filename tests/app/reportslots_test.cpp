#include "app/core/reportslots.h"

#include <gtest/gtest.h>

namespace tvx::app {
namespace {

TEST(ReportSlots, DelayScreenThrottlesEachSlotAndTheTimerFlushes) {
    uint64_t now = 1000;
    ReportSlots slots([&now] { return now; });
    int board = 0, moves = 0;
    slots.SetHandler(ReportSlots::Board, [&] { ++board; });
    slots.SetHandler(ReportSlots::GameMoves, [&] { ++moves; });

    // The first request draws at once; requests within Delay Screen Time wait.
    slots.RequestRefresh(ReportSlots::Board);
    EXPECT_EQ(board, 1);
    now += 100;
    slots.RequestRefresh(ReportSlots::Board);
    slots.RequestRefresh(ReportSlots::Board);
    EXPECT_EQ(board, 1);
    EXPECT_EQ(slots.Pending(ReportSlots::Board), 2);
    // Another slot has its own time.
    slots.RequestRefresh(ReportSlots::GameMoves);
    EXPECT_EQ(moves, 1);
    // The timer flushes a pending slot only once its time has come, and only once.
    now += 299;
    slots.Flush();
    EXPECT_EQ(board, 1);
    now += 1;
    slots.Flush();
    slots.Flush();
    EXPECT_EQ(board, 2);
    EXPECT_EQ(slots.Pending(ReportSlots::Board), 0);
    EXPECT_EQ(moves, 1);  // nothing was pending there

    // Without Delay Screen every request draws.
    slots.DelayScreen = false;
    slots.RequestRefresh(ReportSlots::Board);
    slots.RequestRefresh(ReportSlots::Board);
    EXPECT_EQ(board, 4);
    // Slot numbers outside the table never reach past it.
    slots.RequestRefresh(-5);
    slots.RequestRefresh(99);
}

}  // namespace
}  // namespace tvx::app
