#include <gtest/gtest.h>

#include <optional>

#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::MakeRules;
using testing::PlacePieces;

constexpr int DrawScore = -7;

// Runs the game-end test on the current position as a game started from r.Start and
// returns the report together with the verdict handed to the turn flow (if any).
// The verdict is reduced to "decisive"; tests of the Suicide reversal read the whole verdict.
std::pair<GameEndReport, std::optional<bool>> End(Rules& r, bool recordOnce = true,
                                                  GameVerdict* whole = nullptr) {
    const Position current = r.Current;
    if (recordOnce) r.ResetRepetitions(r.Current);
    std::optional<bool> verdict;
    const GameEndReport report =
        r.GameEnd(current, r.Start, DrawScore, [&verdict, whole](const GameVerdict& v) {
            verdict = v.Decisive;
            if (whole) *whole = v;
        });
    return {report, verdict};
}

TEST(GameEnd, MateStalemateAndPlay) {
    auto r = MakeRules(GameKind::Chess);
    auto [start, startVerdict] = End(*r);
    EXPECT_EQ(start.State, GameGoesOn);
    EXPECT_EQ(start.MovesLeft, 20);
    EXPECT_EQ(start.RootScore, 10);
    EXPECT_FALSE(startVerdict.has_value());

    PlacePieces(*r, {{"g8", -6}, {"f7", -1}, {"g7", -1}, {"h7", -1}, {"a8", 4}, {"g1", 6}}, 1);
    auto [mate, mateVerdict] = End(*r);
    EXPECT_EQ(mate.State, EndCheckmate);
    EXPECT_EQ(GameEndName(mate.State), "Checkmate");
    EXPECT_EQ(mate.MovesLeft, 0);
    EXPECT_EQ(mateVerdict, true);
    EXPECT_EQ(ResultTexts[ResultAfterEnd(ResultNone, {true, false}, 1)], "1-0");

    PlacePieces(*r, {{"a8", -6}, {"b6", 5}, {"c6", 6}}, 1);
    auto [stalemate, stalemateVerdict] = End(*r);
    EXPECT_EQ(GameEndName(stalemate.State), "Stalemate");
    EXPECT_EQ(stalemateVerdict, false);
    EXPECT_EQ(ResultTexts[ResultAfterEnd(ResultNone, {false, false}, 1)], "1/2-1/2");
}

TEST(GameEnd, RepetitionLimitsPerKind) {
    for (const auto& [kind, limit] :
         {std::pair{GameKind::Chess, 3}, std::pair{GameKind::Shogi, 4}}) {
        auto r = MakeRules(kind);
        r->ResetRepetitions(r->Current);
        for (int seen = 1; seen < limit; ++seen) {
            EXPECT_EQ(End(*r, false).first.State, GameGoesOn) << seen;
            r->RecordRepetition(r->Current);
        }
        auto [report, verdict] = End(*r, false);
        EXPECT_EQ(GameEndName(report.State), "Position Rep.") << KindName(kind);
        EXPECT_EQ(report.MovesLeft, 0);
        EXPECT_EQ(verdict, false);
    }
}

TEST(GameEnd, NoProgressAndLengthLimitsOverrideMate) {
    auto r = MakeRules(GameKind::Chess);
    PlacePieces(*r, {{"g8", -6}, {"f7", -1}, {"g7", -1}, {"h7", -1}, {"a8", 4}, {"g1", 6}}, 1);
    r->Current.LongDraw = 100;
    auto [report, verdict] = End(*r);
    EXPECT_EQ(GameEndName(report.State), "Moves Rep.");
    EXPECT_EQ(verdict, false);

    r = MakeRules(GameKind::Chess);
    r->Current.LongDraw = 99;
    EXPECT_EQ(End(*r).first.State, GameGoesOn);
    r->Current.LongDraw = 0;
    r->Current.Ply = 511;
    EXPECT_EQ(End(*r).first.State, GameGoesOn);
    r->Current.Ply = 512;
    EXPECT_EQ(End(*r).first.State, EndMovesRepetition);
}

TEST(GameEnd, InsufficientMaterial) {
    auto r = MakeRules(GameKind::Chess);
    struct Case {
        std::vector<std::pair<const char*, int>> pieces;
        int side;
        uint8_t state;
        int rootScore;  // DrawScore when the material is drawn
    };
    const std::vector<Case> cases = {
        {{{"e1", 6}, {"e8", -6}}, 0, EndLowMaterial, DrawScore},
        {{{"e1", 6}, {"c1", 3}, {"e8", -6}}, 0, EndLowMaterial, DrawScore},
        {{{"e1", 6}, {"e8", -6}, {"b8", -2}}, 0, EndLowMaterial, DrawScore},  // colours reversed
        {{{"e1", 6}, {"c1", 2}, {"g1", 2}, {"e8", -6}},
         1,
         GameGoesOn,
         DrawScore},  // drawn, play on
        {{{"e1", 6}, {"c1", 3}, {"g1", 2}, {"e8", -6}}, 0, GameGoesOn, 0},
        {{{"e1", 6}, {"c2", 1}, {"e8", -6}}, 0, GameGoesOn, 0},
    };
    for (const Case& c : cases) {
        PlacePieces(*r, c.pieces, c.side);
        auto [report, verdict] = End(*r);
        EXPECT_EQ(report.State, c.state) << c.pieces.size() << " pieces";
        EXPECT_EQ(report.RootScore == DrawScore, c.rootScore == DrawScore);
        EXPECT_EQ(verdict.has_value(), c.state != GameGoesOn);
        if (verdict) {
            EXPECT_FALSE(*verdict);
        }
    }

    // With kings as ordinary pieces the material test is skipped.
    auto suicide = MakeRules(GameKind::Chess, 1);
    PlacePieces(*suicide, {{"e1", 6}, {"c1", 3}, {"e8", -6}});
    EXPECT_EQ(End(*suicide).first.State, GameGoesOn);
    EXPECT_EQ(suicide->InsufficientMaterial(suicide->Current, 0, 0), 2);  // the table itself knows
    EXPECT_EQ(MakeRules(GameKind::Shogi)->InsufficientMaterial(r->Current, 0, 0), 0);
}

TEST(GameEnd, SideWithoutPiecesAndTheResultStep) {
    // Give-away chess: the side to move has given away everything and so has won.
    auto r = MakeRules(GameKind::Chess, 1);
    PlacePieces(*r, {{"e8", -6}, {"a7", -1}}, 0);
    GameVerdict verdict;
    auto [report, decisive] = End(*r, true, &verdict);
    EXPECT_EQ(GameEndName(report.State), "No Piece");
    EXPECT_EQ(decisive, true);
    EXPECT_TRUE(verdict.SideToMoveWins);
    EXPECT_EQ(ResultTexts[ResultAfterEnd(ResultNone, verdict, 0)], "1-0");

    // The same material in ordinary chess rules would be a loss for the side to move.
    EXPECT_EQ(ResultTexts[ResultAfterEnd(ResultNone, {true, false}, 0)], "0-1");

    // A result once given stays.
    EXPECT_EQ(ResultAfterEnd(ResultWhiteWins, {false, false}, 0), ResultWhiteWins);
    EXPECT_EQ(ResultAfterEnd(ResultDraw, {true, false}, 1), ResultDraw);

    // Decisiveness by kind.
    EXPECT_TRUE(IsDecisive(EndNoPiece, false, false));
    EXPECT_FALSE(IsDecisive(EndNoPiece, true, false));  // a full Gomoku board
    EXPECT_TRUE(IsDecisive(EndStalemate, false, true));
    EXPECT_FALSE(IsDecisive(EndStalemate, false, false));
    for (uint8_t s : {EndMovesRepetition, EndPositionRepetition, EndDrawByPlayer, EndLowMaterial})
        EXPECT_FALSE(IsDecisive(s, false, false));
    for (uint8_t s : {EndResign, EndTimeUp, EndCheckmate})
        EXPECT_TRUE(IsDecisive(s, false, false));
    EXPECT_EQ(GameEndName(10), "Unknown");
    EXPECT_EQ(GameEndName(0), "");
}

}  // namespace
}  // namespace tvx::rules
