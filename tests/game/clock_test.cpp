/*
 * Drives the game clock with a hand-set tick count and checks what it charges, limits, shows and
 * reports. The fixture wires a fake time source through the engine clock into GameClock and
 * records each callback the clock makes. A test sets levels and moves in the game, calls Refresh
 * so that totals and then limits are recomputed, starts the clock and moves time on with Advance.
 * The flag tests start one second short of the limit. The remaining tests cover the text formats
 * and the splitting, joining and clamping of entered times.
 */
#include "game/clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engineclock.h"
#include "engine/host.h"
#include "rules/positiontext.h"
#include "rules/rules.h"

namespace tvx::game {
namespace {

using engine::Level;
using engine::LevelType::TimeControl;

// The time base: a tick count the test sets. The thread does no work of its own, so a long gap
// between two readings is always a pause of the machine.
struct FakeEngineHost : engine::EngineHost {
    // Starts above zero, and the fixture resets the engine clock only after this is set, so times
    // are measured from here.
    uint64_t Now = 100000;
    std::vector<std::string> StatusLines;
    uint64_t TickMs() override { return Now; }
    uint64_t CpuMs() override { return 0; }
    void Status(std::string_view text) override { StatusLines.emplace_back(text); }
};

// Records what the clock asks of the program.
struct RecordingClockHost : ClockHost {
    std::vector<std::string> Sounds;
    std::vector<std::string> StatusLines;
    std::vector<FlagFall> Flags;
    std::vector<int> StopReasons;
    std::array<int, 2> MoveTimeRedraws{};
    std::array<int, 2> TotalRedraws{};
    int StateChanges = 0;

    void PlaySound(std::string_view name) override { Sounds.emplace_back(name); }
    void Status(std::string_view text) override { StatusLines.emplace_back(text); }
    void ClockStateChanged(uint8_t) override { ++StateChanges; }
    void StopSearch(int reason) override { StopReasons.push_back(reason); }
    void RedrawMoveTime(int side) override { ++MoveTimeRedraws[side]; }
    void RedrawTotal(int side) override { ++TotalRedraws[side]; }
    void TimeUp(const FlagFall& flag) override { Flags.push_back(flag); }
};

// Builds a level with a single period. Its move count keeps the default, so the control time
// covers the game as far as these tests play it.
Level TimeControlLevel(uint32_t controlTime, uint32_t freeTime = 0, uint32_t incTime = 0) {
    Level level;
    level.Type = TimeControl;
    level.ControlCount = 1;
    level.ControlTime[0] = controlTime;
    level.FreeTime = freeTime;
    level.IncTime = incTime;
    return level;
}

// Appends a line of moves with the given times to the end of the displayed line.
void AppendMoves(TGame& game, const std::vector<int32_t>& times) {
    // Points at the link to fill rather than at a list, so an empty game and a game with moves are
    // extended by the same code. The walk follows the current entry of each list, which is the
    // displayed variation.
    std::unique_ptr<MoveList>* owner = &game.FirstMoves;
    while (*owner)
        owner = &(*owner)->CurrentEntry().Next;
    for (int32_t time : times) {
        *owner = std::make_unique<MoveList>();
        (*owner)->CurrentEntry().Time = time;
        owner = &(*owner)->CurrentEntry().Next;
    }
}

// A chess game whose players both use `level` (the common level).
struct ClockFixture : ::testing::Test {
    FakeEngineHost EngineHost;
    engine::EngineClock Time{EngineHost};
    RecordingClockHost Host;
    GameClock Clock{Time, Host};
    TGame Game;

    ClockFixture() {
        Time.Reset();
        Game.Kind = rules::GameKind::Chess;
    }
    // Fills the two player slots and the common slot alike, so the result does not depend on which
    // one the clock picks.
    void SetLevel(const Level& level) { Game.Levels = {level, level, level}; }
    // The order matters: UpdateLimits receives neither game nor ply, so it works from what
    // RecomputeClockTotals has just left in the clock.
    void Refresh(int ply) {
        Clock.RecomputeClockTotals(Game, ply);
        Clock.UpdateLimits();
    }
    // Advances the tick count in steps the lag rule lets through, ticking the clock each time.
    void Advance(uint64_t ms, uint64_t step = 100) {
        while (ms > 0) {
            const uint64_t now = std::min(ms, step);
            EngineHost.Now += now;
            ms -= now;
            Clock.ClockTick();
        }
    }
};

// ---- Charges ----

TEST_F(ClockFixture, MoveChargesFollowFreeTimeAndIncrement) {
    struct Case {
        uint8_t type;
        uint32_t freeTime, incTime;
        int32_t moveTime, expectedCharge;
    };
    const Case cases[] = {
        {TimeControl, 2000, 0, 1500, 0},     // within the free time
        {TimeControl, 2000, 0, 5000, 3000},  // only the time beyond it
        {TimeControl, 2000, 0, 2000, 0},     // exactly the free time
        {TimeControl, 0, 0, 1500, 1500},     // no free time
        {TimeControl, 0, 2000, 1500, -500},  // the increment is given back
        {TimeControl, 2000, 2000, 1500, -2000},
        {engine::LevelType::Average, 2000, 2000, 1500, 1500},  // only time controls know both
    };
    for (const Case& c : cases) {
        Level level = TimeControlLevel(600000, c.freeTime, c.incTime);
        level.Type = c.type;
        SetLevel(level);
        // AppendMoves extends whatever line is there, so the moves of the previous case have to go
        // first.
        Game.FirstMoves.reset();
        Game.ClockStart = {10000, 20000};
        AppendMoves(Game, {c.moveTime, 9999});
        // Only the first move is counted at ply 1, so the 9999 ms of the second must leave side 1
        // at its starting 20000.
        Refresh(1);
        EXPECT_EQ(Clock.Used(0), 10000 + c.expectedCharge) << c.moveTime << " free " << c.freeTime;
        EXPECT_EQ(Clock.Used(1), 20000);
    }
}

// Three moves of 500 ms with 2000 back each time leave -4500 used, so the remaining time is 300000
// + 4500 = 304500, shown as 5:04.5.
TEST_F(ClockFixture, IncrementsCanMakeUsedNegativeAndRemainingTimeGrow) {
    SetLevel(TimeControlLevel(300000, 0, 2000));
    AppendMoves(Game, {500, 4000, 500, 4000, 500, 4000});
    Refresh(6);
    EXPECT_EQ(Clock.Used(0), 3 * (500 - 2000));
    EXPECT_EQ(Clock.Used(1), 3 * (4000 - 2000));
    // The remaining time shown is more than the whole control time.
    EXPECT_EQ(Clock.DisplayedTotal(0), 300000 + 4500);
    EXPECT_FALSE(Clock.OverLimit(0));
    EXPECT_EQ(Clock.TotalText(0), "    5:04.5");
}

TEST_F(ClockFixture, EachPlayerIsChargedUnderItsOwnLevel) {
    Game.PlayerLevels = true;
    Game.Levels[0] = TimeControlLevel(60000, 2000);
    Game.Levels[1] = Level{};  // no time control: every millisecond counts
    // The common level must be ignored while players have their own. If it were used, side 0 would
    // be charged 3000 - 5000 = -2000 instead of 3000 - 2000 = 1000.
    Game.Levels[2] = TimeControlLevel(60000, 0, 5000);
    AppendMoves(Game, {3000, 3000});
    Refresh(2);
    EXPECT_EQ(Clock.Used(0), 1000);
    EXPECT_EQ(Clock.Used(1), 3000);
    EXPECT_EQ(Clock.Limit(0), 60000);
    EXPECT_EQ(Clock.Limit(1), GameClock::NoLimit);
}

// ---- Going back and forth ----

TEST_F(ClockFixture, GoingBackRecomputesUsedFromTheEarlierMovesOnly) {
    Game.ClockStart = {100, 200};
    AppendMoves(Game, {1000, 2000, 4000, 8000, 16000});
    struct Case {
        int ply;
        int32_t used0, used1;
        int sideToMove;
        int32_t lastMoveTime;  // shown as the move time of the side that just moved
    };
    const Case cases[] = {
        {5, 100 + 1000 + 4000 + 16000, 200 + 2000 + 8000, 1, 16000},
        {4, 100 + 1000 + 4000, 200 + 2000 + 8000, 0, 8000},
        {2, 100 + 1000, 200 + 2000, 0, 2000},
        {1, 100 + 1000, 200, 1, 1000},
        {0, 100, 200, 0, 0},
        {9, 100 + 1000 + 4000 + 16000, 200 + 2000 + 8000, 1, 16000},  // past the end of the line
    };
    for (const Case& c : cases) {
        Clock.RecomputeClockTotals(Game, c.ply);
        EXPECT_EQ(Clock.Used(0), c.used0) << "ply " << c.ply;
        EXPECT_EQ(Clock.Used(1), c.used1) << "ply " << c.ply;
        EXPECT_EQ(Clock.SideToMove(), c.sideToMove) << "ply " << c.ply;
        // The side that is not to move made the last move, and its move time shows that move's
        // stored time. At ply 0 there is no such move and the value is 0.
        EXPECT_EQ(Clock.Elapsed(1 - c.sideToMove), c.lastMoveTime) << "ply " << c.ply;
    }
}

TEST_F(ClockFixture, OnlyTheDisplayedVariationIsCharged) {
    AppendMoves(Game, {1000, 2000});
    // A second alternative for the second move, followed by the displayed line.
    MoveList& second = *Game.FirstMoves->CurrentEntry().Next;
    // The reference is to the list and not to one of its entries, so it stays valid when the
    // entries grow.
    second.Entries.emplace_back();
    second.Entries.back().Time = 7000;
    second.Current = 1;
    Clock.RecomputeClockTotals(Game, 2);
    EXPECT_EQ(Clock.Used(1), 7000);
    second.Current = 0;
    Clock.RecomputeClockTotals(Game, 2);
    EXPECT_EQ(Clock.Used(1), 2000);
}

// Sides follow the start position and not the parity of the ply: moves 1 and 3 go to side 1 for
// 1000 + 4000, and move 2 goes to side 0.
TEST_F(ClockFixture, SecondPlayerMovingFirstIsChargedForTheFirstMove) {
    Game.StartPosition.SideToMove = 1;
    AppendMoves(Game, {1000, 2000, 4000});
    Clock.RecomputeClockTotals(Game, 3);
    EXPECT_EQ(Clock.Used(1), 5000);
    EXPECT_EQ(Clock.Used(0), 2000);
    EXPECT_EQ(Clock.SideToMove(), 0);
}

// ---- Limits ----

TEST_F(ClockFixture, LimitsFollowTheTimeControlPeriods) {
    Level level;
    level.Type = TimeControl;
    level.ControlCount = 3;
    level.ControlTime = {7200000, 3600000, 1800000, 0};
    level.ControlMoveCount = {40, 20, 0};
    SetLevel(level);
    AppendMoves(Game, std::vector<int32_t>(2 * 100, 1000));
    struct Case {
        int moves;  // made by each side
        int32_t limit;
        // A value of -1 marks the open last period, where the number of moves to go is not
        // checked.
        int32_t movesToGo;
    };
    const Case cases[] = {
        {0, 7200000, 40},
        {10, 7200000, 30},
        {39, 7200000, 1},
        {40, 7200000 + 3600000, 20},
        {59, 7200000 + 3600000, 1},
        {60, 7200000 + 3600000 + 1800000, -1},
        {100, 7200000 + 3600000 + 1800000, -1},
    };
    for (const Case& c : cases) {
        Refresh(2 * c.moves);
        EXPECT_EQ(Clock.Limit(0), c.limit) << c.moves << " moves";
        EXPECT_EQ(Clock.Limit(1), c.limit) << c.moves << " moves";
        if (c.movesToGo > 0) {
            EXPECT_EQ(Clock.Limits().MovesToGo, c.movesToGo) << c.moves;
        }
    }
}

// Halving the 21 plies would give both sides 10 moves and miss that side 1 has completed its 11.
// Side 1 therefore has 60000 + 30000, while side 0, now to move, still needs 11 - 10 = 1 move.
TEST_F(ClockFixture, LimitsCountTheMovesOfASecondPlayerThatMovedFirst) {
    Level level;
    level.Type = TimeControl;
    level.ControlCount = 2;
    level.ControlTime = {60000, 30000, 0, 0};
    level.ControlMoveCount = {11, 0, 0};
    SetLevel(level);
    Game.StartPosition.SideToMove = 1;
    AppendMoves(Game, std::vector<int32_t>(21, 1000));
    Refresh(21);  // the second player made 11 moves, the first player 10
    EXPECT_EQ(Clock.Limit(1), 90000);
    EXPECT_EQ(Clock.Limit(0), 60000);
    EXPECT_EQ(Clock.Limits().MovesToGo, 1);
}

// ---- Running the clock ----

TEST_F(ClockFixture, TicksCountTheMoveTimeAndPlayTheTickEverySecond) {
    Clock.Settings.Precision = 1;
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    EXPECT_EQ(Host.StateChanges, 1);
    Advance(950);
    EXPECT_EQ(Clock.Elapsed(0), 950);
    EXPECT_TRUE(Host.Sounds.empty());
    EXPECT_EQ(Host.MoveTimeRedraws[0], 9);  // 100, 200 .. 900
    Advance(2100);
    EXPECT_EQ(Clock.Elapsed(0), 3050);
    EXPECT_EQ(Host.Sounds, std::vector<std::string>(3, "Tick"));
    EXPECT_EQ(Host.MoveTimeRedraws[0], 30);
    EXPECT_EQ(Clock.RunningTotal(), 3050);
    EXPECT_EQ(Clock.Total(0), 3050);
}

TEST_F(ClockFixture, ALongPauseOfTheMachineIsNotCounted) {
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(1500);
    // The tick count is moved directly because Advance would split the gap into steps that all
    // count.
    EngineHost.Now += 60000;  // the machine slept for a minute
    Clock.ClockTick();
    EXPECT_EQ(Clock.Elapsed(0), 1500);
    // The lag message goes through the engine's host and not the clock's, so it is looked for in
    // EngineHost.
    ASSERT_EQ(EngineHost.StatusLines.size(), 1u);
    EXPECT_EQ(EngineHost.StatusLines[0].rfind("Lag ", 0), 0u);
    Advance(500);
    EXPECT_EQ(Clock.Elapsed(0), 2000);
}

// At 1500 ms the move is still within its 2000 free and the total stays at 10000; at 3500 ms it
// has grown by 1500. ChargeMove returns the whole move time of 3500, while the used time grows by
// the charge alone.
TEST_F(ClockFixture, FreeTimeIsNotChargedWhileTheMoveRuns) {
    SetLevel(TimeControlLevel(600000, 2000));
    Game.ClockStart = {10000, 0};
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(1500);
    EXPECT_EQ(Clock.RunningTotal(), 10000);
    Advance(2000);
    EXPECT_EQ(Clock.RunningTotal(), 11500);
    EXPECT_EQ(Clock.ChargeMove(), 3500);
    EXPECT_EQ(Clock.Used(0), 11500);
    EXPECT_GT(Host.TotalRedraws[0], 0);
}

// The given time is what is returned for the move, but the player is charged by the clock's own
// measurement: 1200 and not 1180.
TEST_F(ClockFixture, AnEngineMoveStoresTheEnginesOwnTime) {
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(1200);
    EXPECT_EQ(Clock.ChargeMove(1180), 1180);
    EXPECT_EQ(Clock.Used(0), 1200);
}

// Pausing keeps the move time running but takes it out of the total, and a move charged in that
// state costs and returns 0.
TEST_F(ClockFixture, PausedClockCountsButChargesNothing) {
    Game.ClockStart = {5000, 0};
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(1000);
    Clock.SetClockState(ClockState::Paused);
    Advance(1000);
    EXPECT_EQ(Clock.Elapsed(0), 2000);  // the move start was kept
    EXPECT_EQ(Clock.Total(0), 5000);
    EXPECT_EQ(Clock.ChargeMove(), 0);
    EXPECT_EQ(Clock.Used(0), 5000);
    // Running again from the paused state keeps the move's time.
    Clock.SetClockState(ClockState::Running);
    Advance(100);
    EXPECT_EQ(Clock.Elapsed(0), 2100);
}

// Going from stopped to running begins a new move time, unlike going from paused to running.
// Restart does the same for a clock that is already running.
TEST_F(ClockFixture, StartingFromStoppedRestartsTheMoveTime) {
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(1700);
    Clock.SetClockState(ClockState::Stopped);
    Advance(1000);
    EXPECT_EQ(Clock.Elapsed(0), 1700);  // a stopped clock does not count
    Clock.SetClockState(ClockState::Running);
    Advance(300);
    EXPECT_EQ(Clock.Elapsed(0), 300);
    Clock.Restart();
    Advance(100);
    EXPECT_EQ(Clock.Elapsed(0), 100);
}

// ---- Flag ----

struct FlagFixture : ClockFixture {
    FlagFixture() {
        SetLevel(TimeControlLevel(60000));
        Game.ClockStart = {59000, 0};
    }
};

TEST_F(FlagFixture, FlagFallsOnlyWhenRunningOverTheLimit) {
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(1000);
    EXPECT_TRUE(Host.Flags.empty());  // exactly at the limit
    // The total becomes 60001: a flag needs more than the limit, not just the limit itself. The
    // text then shows a minus sign although the missing millisecond is cut off at one decimal.
    Advance(1);
    ASSERT_EQ(Host.Flags.size(), 1u);
    EXPECT_EQ(Host.Flags[0].Side, 0);
    EXPECT_FALSE(Host.Flags[0].Draw);
    EXPECT_EQ(Host.Flags[0].Result(), rules::ResultBlackWins);
    EXPECT_EQ(Host.StatusLines, std::vector<std::string>{"Time is up"});
    EXPECT_EQ(Host.StopReasons, std::vector<int>{1});
    EXPECT_TRUE(Clock.OverLimit(0));
    EXPECT_EQ(Clock.TotalText(0), "-    0:00.0");
}

TEST_F(FlagFixture, PausedOrAnalysingClockNeverRaisesTheFlag) {
    for (uint8_t state : {ClockState::Paused, ClockState::Analysing}) {
        Refresh(0);
        // Passing through the stopped state ends what the previous round left, so both states are
        // entered in the same way.
        Clock.SetClockState(ClockState::Stopped);
        Clock.SetClockState(state);
        Advance(5000);
        // The direct check is made with the total's redraw forced, and even then neither a flag
        // nor a message may appear.
        Clock.CheckFlag(0, true);
        EXPECT_TRUE(Host.Flags.empty());
        EXPECT_TRUE(Host.StatusLines.empty());
    }
}

// Only the message remains: the program is not told that time is up and the search is not stopped.
TEST_F(FlagFixture, WithoutAutoFlagTimeUpIsOnlyAMessage) {
    Clock.Settings.AutoFlag = false;
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(1100);
    EXPECT_TRUE(Host.Flags.empty());
    EXPECT_TRUE(Host.StopReasons.empty());
    ASSERT_FALSE(Host.StatusLines.empty());
    EXPECT_EQ(Host.StatusLines.back(), "Time is up");
}

// The 59000 + 5000 ms used would be past the fixture's limit, but a level without time control
// replaces that limit with NoLimit.
TEST_F(FlagFixture, LevelsWithoutTimeControlNeverFlag) {
    SetLevel(Level{});
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(5000);
    EXPECT_TRUE(Host.Flags.empty());
    EXPECT_EQ(Clock.Limit(0), GameClock::NoLimit);
}

TEST_F(FlagFixture, ChargedMoveOverTheLimitFlagsTheMover) {
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(2000);
    // The flag already fell during Advance. Clearing it makes the one found below the flag raised
    // by ChargeMove itself.
    Host.Flags.clear();
    const int redraws = Host.TotalRedraws[0];
    Clock.ChargeMove();
    EXPECT_EQ(Clock.Used(0), 61000);
    EXPECT_EQ(Host.TotalRedraws[0], redraws + 1);
    ASSERT_EQ(Host.Flags.size(), 1u);
    const FlagFall flag = Host.Flags[0];
    // The game ends in the position after the move, with the opponent to move: still a loss for
    // the side whose flag fell.
    EXPECT_EQ(rules::ResultAfterEnd(rules::ResultNone, flag.VerdictFor(1), 1),
              rules::ResultBlackWins);
    EXPECT_EQ(rules::ResultAfterEnd(rules::ResultNone, flag.VerdictFor(0), 0),
              rules::ResultBlackWins);
}

// The material sums the position's refresh leaves in the generator.
std::array<int, 2> MaterialSums(rules::GameKind kind, const std::string& text) {
    auto r = std::make_unique<rules::Rules>();
    rules::TGameOpt opt = rules::Preset(kind, 0);
    size_t pos = 0;
    std::string messages;
    rules::TextToPosition(*r, kind, opt, text, pos, messages);
    EXPECT_EQ(messages, "") << text;
    r->GenerateMoves();
    return r->Gen.Sum;
}

// What counts is the material of the opponent, who would win on time: the flagged side has its
// full army in every case. Too little on the other side turns the loss into a draw.
TEST_F(FlagFixture, FlagAgainstBareMaterialIsADrawInChessOnly) {
    struct Case {
        rules::GameKind kind;
        const char* position;  // the first player (full army) is to move and runs out of time
        bool draw;
    };
    const Case cases[] = {
        // King and knight cannot mate.
        {rules::GameKind::Chess, "4kn2/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", true},
        // A rook and a pawn on top can.
        {rules::GameKind::Chess, "4kn1r/7p/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", false},
        {rules::GameKind::Chess, "4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", true},
    };
    for (const Case& c : cases) {
        Host.Flags.clear();
        Game.Kind = c.kind;
        const std::array<int, 2> sums = MaterialSums(c.kind, c.position);
        // The sums have to be in place before the time runs out, because the verdict is fixed when
        // the flag is raised.
        Clock.SetMaterialSums(sums);
        Refresh(0);
        // Restart also sets a stopped clock running, so no separate change of state is needed
        // before time is advanced.
        Clock.Restart();
        Advance(1100);
        ASSERT_FALSE(Host.Flags.empty()) << c.position;
        EXPECT_EQ(Host.Flags[0].Draw, c.draw) << c.position << " sums " << sums[1];
        EXPECT_EQ(Host.Flags[0].Result(), c.draw ? rules::ResultDraw : rules::ResultBlackWins);
        Clock.SetClockState(ClockState::Stopped);
    }
}

TEST_F(FlagFixture, LowMaterialGivesNoDrawOutsideChessAndShogi) {
    Game.Kind = rules::GameKind::Draughts;
    Clock.SetMaterialSums({5000, 100});
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(1100);
    ASSERT_EQ(Host.Flags.size(), 1u);
    EXPECT_FALSE(Host.Flags[0].Draw);
}

// VerdictFor takes the side to move because ResultAfterEnd reads a verdict from that side's view.
// Whichever side is to move, the final result must be the same: a draw, or a win for the side that
// did not run out of time.
TEST(FlagVerdict, VerdictIsADrawOrALossForTheFlaggedSide) {
    const FlagFall draw{.Side = 1, .Draw = true};
    for (int sideToMove : {0, 1}) {
        EXPECT_EQ(rules::ResultAfterEnd(rules::ResultNone, draw.VerdictFor(sideToMove), sideToMove),
                  rules::ResultDraw);
        const FlagFall second{.Side = 1, .Draw = false};
        EXPECT_EQ(
            rules::ResultAfterEnd(rules::ResultNone, second.VerdictFor(sideToMove), sideToMove),
            rules::ResultWhiteWins);
    }
}

// ---- Display ----

TEST(ClockFormat, TotalsAtEachPrecision) {
    struct Case {
        int64_t ms;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "    0:00"},
        {0, 3, "    0:00.000"},
        {5399, 0, "    0:05"},
        {5399, 1, "    0:05.3"},  // cut off, not rounded
        {5399, 2, "    0:05.39"},
        {5399, 3, "    0:05.399"},
        {754321, 1, "   12:34.3"},
        {3723456, 0, "1:02:03"},
        {3723456, 3, "1:02:03.456"},
        {36000000, 2, "10:00:00.00"},
        {MaxTimeInput, 3, "99:59:59.999"},
        {-4050, 1, "-    0:04.0"},
        {-3723456, 0, "-1:02:03"},
        {5399, 7, "    0:05.399"},  // held to 3 digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatClockTotal(c.ms, c.precision), c.text) << c.ms << " p" << c.precision;
    // The first separator stands between hours, minutes and seconds, the second before the
    // fraction.
    EXPECT_EQ(FormatClockTotal(3723456, 2, '.', ','), "1.02.03,45");
}

// Below one minute only plain seconds are shown, without padding. From 60000 ms on the text takes
// the same padded form as the totals.
TEST(ClockFormat, MoveTimesAtEachPrecision) {
    struct Case {
        int64_t ms;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "0"},
        {999, 0, "0"},
        {7250, 1, "7.2"},
        {7250, 2, "7.25"},
        {59999, 3, "59.999"},
        {60000, 1, "    1:00.0"},
        {754321, 2, "   12:34.32"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMoveTime(c.ms, c.precision), c.text) << c.ms << " p" << c.precision;
}

// With a time control the label shows 600000 - 65500 = 534500, which is 8:54.5; without one it
// shows the used time. The dial of a time control is set so that it reaches twelve o'clock when no
// time remains.
TEST_F(ClockFixture, TotalLabelShowsRemainingTimeOnlyForTimeControls) {
    Game.PlayerLevels = true;
    Game.Levels[0] = TimeControlLevel(600000);
    Game.Levels[1] = Level{};
    Game.ClockStart = {65500, 65500};
    Refresh(0);
    EXPECT_EQ(Clock.TotalText(0), "    8:54.5");
    EXPECT_EQ(Clock.TotalText(1), "    1:05.5");
    EXPECT_EQ(Clock.DialTime(0), 12 * 3600000 - 534500);
    EXPECT_EQ(Clock.DialTime(1), 65500);
    Clock.Settings.DisplayRemainTime = false;
    Clock.Settings.Precision = 0;
    EXPECT_EQ(Clock.TotalText(0), "    1:05");
}

// At precision 0 the shown total changes only at 1000 and 2000 within the 2500 ms, although the
// clock ticks 50 times. The forced check then redraws an unchanged value.
TEST_F(ClockFixture, TotalIsRedrawnOnlyWhenTheShownValueChanges) {
    Clock.Settings.Precision = 0;
    Refresh(0);
    Clock.SetClockState(ClockState::Running);
    Advance(2500, 50);
    EXPECT_EQ(Host.TotalRedraws[0], 2);
    Clock.CheckFlag(0, true);
    EXPECT_EQ(Host.TotalRedraws[0], 3);
}

// ---- Time input ----

TEST(TimeInput, SplitsAndJoinsTheParts) {
    EXPECT_EQ(SplitTime(MaxTimeInput), (TimeParts{99, 59, 59, 999}));
    EXPECT_EQ(SplitTime(3723456), (TimeParts{1, 2, 3, 456}));
    EXPECT_EQ(JoinTime({1, 2, 3, 456}), 3723456);
    // Parts beyond their usual range are simply added up: 90 minutes become 5400000 ms.
    EXPECT_EQ(JoinTime({0, 90, 0, 0}), 5400000);
}

TEST(TimeInput, ValuesAreClampedToTheirRange) {
    EXPECT_EQ(ClampTimeInput(-5, 0, MaxTimeInput), 0);
    // The sum is made in 64 bits, so a value above the maximum reaches the clamp as it is.
    EXPECT_EQ(ClampTimeInput(int64_t{MaxTimeInput} + 1, 0, MaxTimeInput), MaxTimeInput);
    EXPECT_EQ(ClampTimeInput(JoinTime({120, 0, 0, 0}), 0, MaxTimeInput), MaxTimeInput);
    EXPECT_EQ(ClampTimeInput(50, 100, 900), 100);
    EXPECT_EQ(ClampTimeInput(500, 100, 900), 500);
}

// Parts above the largest one the maximum needs shrink to zero, that one ends at the maximum's own
// value, and smaller parts keep their full range. Each range bounds its part alone: 2 hours and 59
// minutes fit the second case but join to 10740000, above 7200000.
TEST(TimeInput, TrackBarRangesShrinkToTheMaximum) {
    struct Case {
        int32_t minimum, maximum;
        TimeRange hours, minutes, seconds, millis;
    };
    const Case cases[] = {
        {0, MaxTimeInput, {0, 99}, {0, 59}, {0, 59}, {0, 1000}},
        {0, 7200000, {0, 2}, {0, 59}, {0, 59}, {0, 1000}},
        {0, 1800000, {0, 0}, {0, 30}, {0, 59}, {0, 1000}},
        {0, 45000, {0, 0}, {0, 0}, {0, 45}, {0, 1000}},
        {100, 900, {0, 0}, {0, 0}, {0, 0}, {100, 900}},
    };
    for (const Case& c : cases) {
        const TimeInputRanges r = TimeInputRangesFor(c.minimum, c.maximum);
        EXPECT_EQ(r.Hours, c.hours) << c.maximum;
        EXPECT_EQ(r.Minutes, c.minutes) << c.maximum;
        EXPECT_EQ(r.Seconds, c.seconds) << c.maximum;
        EXPECT_EQ(r.Millis, c.millis) << c.maximum;
    }
}

// The value set is the time used before the first move, so the moves up to the given ply are added
// again: 30000 + 2000 = 32000. A negative value is stored as 0, which leaves side 0 with its 1000
// ms move.
TEST_F(ClockFixture, PlayerClockStoresTheValueAndRecomputesTheTotals) {
    AppendMoves(Game, {1000, 2000});
    Refresh(2);
    Clock.SetPlayerClock(Game, 2, 1, 30000);
    EXPECT_EQ(Game.ClockStart[1], 30000);
    EXPECT_EQ(Clock.Used(1), 32000);
    EXPECT_EQ(Host.TotalRedraws[1], 1);
    Clock.SetPlayerClock(Game, 2, 0, -7);
    EXPECT_EQ(Game.ClockStart[0], 0);
    EXPECT_EQ(Clock.Used(0), 1000);
    EXPECT_EQ(PlayerClockCaption("White"), "White Clock");
}

}  // namespace
}  // namespace tvx::game
