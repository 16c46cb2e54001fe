// Jungle and Explosion: move generation, the chain reaction, evaluation outputs, game end and
// the text round trips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "roundtrip.h"
#include "rules/perft.h"
#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::BoardRows;
using testing::ExpectTreeReadsBack;
using testing::MakeRules;
using testing::PlacePieces;
using testing::Sq;

// The game-end test on the current position as a game started from r.Start; the verdict is
// empty while the game goes on.
std::pair<GameEndReport, std::optional<GameVerdict>> End(Rules& r) {
    const Position current = r.Current;
    r.ResetRepetitions(r.Current);
    std::optional<GameVerdict> verdict;
    const GameEndReport report =
        r.GameEnd(current, r.Start, 0, [&verdict](const GameVerdict& v) { verdict = v; });
    return {report, verdict};
}

std::set<std::string> Destinations(Rules& r, const char* from) {
    std::set<std::string> out;
    for (int i = 0; i < r.MoveCount(); ++i) {
        const PieceMove& m = r.PieceMoveAt(i);
        if (m.From != Sq(r, from)) continue;
        const Coord c = r.SquareXY(m.To);
        out.insert(std::string(1, static_cast<char>('a' + c.X)) + std::to_string(c.Y + 1));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Jungle. Squares are named from side 0's lower-left corner, "a1" to "g9"; the river fills
// b4..c6 and e4..f6, leaving the a, d and g files as land.

TEST(Jungle, CaptureRulesForBothSides) {
    struct Case {
        int mover, victim;
        bool takes;
    };
    const Case cases[] = {
        {8, 1, false},                              // the elephant may not take the rank-1 animal
        {1, 8, false},                              // nor the other way round
        {1, 1, true},  {5, 5, true}, {8, 8, true},  // equal ranks
        {8, 7, true},  {2, 1, true}, {3, 4, false},
    };
    auto r = MakeRules(GameKind::Jungle);
    for (const Case& c : cases) {
        for (const int side : {0, 1}) {
            const int sign = side == 0 ? 1 : -1;
            PlacePieces(*r, {{"a1", sign * c.mover}, {"a2", -sign * c.victim}}, side);
            r->GenerateMoves();
            r->LegalMoves(false);
            const std::string where = std::to_string(c.mover) + " on " + std::to_string(c.victim) +
                                      " side " + std::to_string(side);
            ASSERT_EQ(Destinations(*r, "a1"),
                      (c.takes ? std::set<std::string>{"a2", "b1"} : std::set<std::string>{"b1"}))
                << where;
            for (int i = 0; i < r->MoveCount(); ++i) {
                const PieceMove& m = r->PieceMoveAt(i);
                const bool capture = m.To == Sq(*r, "a2") && m.From == Sq(*r, "a1");
                EXPECT_EQ(m.MovePriority, capture ? 2 : 1) << where;
                EXPECT_EQ(m.Victim, capture ? -sign * c.victim : 0) << where;
                EXPECT_EQ(m.Mark, 0);
            }
            EXPECT_EQ(r->Gen.MaxPriority, c.takes ? 2 : 1) << where;
        }
    }
}

TEST(Jungle, RiverEdgesAndOwnPiecesBlock) {
    struct Case {
        std::vector<std::pair<const char*, int>> pieces;
        int side;
        const char* from;
        std::set<std::string> to;
    };
    const Case cases[] = {
        {{{"b3", 5}}, 0, "b3", {"a3", "c3", "b2"}},   // below the river
        {{{"f7", -5}}, 1, "f7", {"e7", "g7", "f8"}},  // above it
        {{{"d4", 6}}, 0, "d4", {"d3", "d5"}},         // the land between the two pools
        {{{"a5", 2}}, 0, "a5", {"a4", "a6"}},         // the edge beside the river
        {{{"g9", -3}}, 1, "g9", {"f9", "g8"}},        // a corner
        {{{"a1", 7}, {"a2", 3}, {"b1", 1}}, 0, "a1", {}},
        {{{"d5", -4}, {"d4", -8}, {"d6", -2}}, 1, "d5", {}},
    };
    auto r = MakeRules(GameKind::Jungle);
    for (const Case& c : cases) {
        PlacePieces(*r, c.pieces, c.side);
        r->GenerateMoves();
        EXPECT_EQ(Destinations(*r, c.from), c.to) << c.from;
    }
}

// No published figures exist for Jungle. Depth 1 by hand: the rank-3 and rank-2 animals in the
// corners have 2 steps each, the rank-7 and rank-5 animals on the second row 4 each, and the
// four animals of the third row 3 each (the rank-6 and rank-4 animals face the river, the
// rank-1 and rank-8 animals stand on the edge): 2 + 2 + 4 + 4 + 4 x 3 = 24. The armies are
// three river rows apart, so side 1 answers every move with the mirror of the same 24 moves.
// The deeper figures were confirmed by a separate count written over plain coordinates.
TEST(Jungle, StartPositionCounts) {
    auto r = MakeRules(GameKind::Jungle);
    Perft perft(*r);
    EXPECT_EQ(perft.Count(1), 24u);
    EXPECT_EQ(perft.Count(2), 576u);
    EXPECT_EQ(perft.Count(3), 12192u);
    EXPECT_EQ(perft.Count(4), 258062u);
    EXPECT_TRUE(r->PositionsEqual(r->Current, r->Start));
}

// Make and unmake along the whole tree: every position reached has the key the full
// computation gives, every unmake restores the position exactly, and the count agrees with a
// walk that restores copies instead.
uint64_t WalkWithUnmake(Rules& r, int depth, std::vector<std::vector<uint8_t>>& lists,
                        int& problems) {
    uint8_t* list = lists[depth].data();
    r.List = list;
    r.GenerateMoves();
    const int n = r.MoveCount();
    if (depth == 1) return static_cast<uint64_t>(n);
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t* move = list + i * sizeof(PieceMove);
        const Position before = r.Current;
        const UndoFields undo = UndoFields::Of(r.Current);
        r.MakeMove(move);
        r.SwitchSide();
        if (const std::string p = r.ConsistencyProblem(r.Current); !p.empty() && ++problems < 5) {
            ADD_FAILURE() << p;
        }
        total += WalkWithUnmake(r, depth - 1, lists, problems);
        r.SwitchSide();
        r.UnmakeMove(move);
        undo.RestoreInto(r.Current);
        if (!r.PositionsEqual(r.Current, before) || r.Current.Captured != before.Captured) {
            if (++problems < 5) ADD_FAILURE() << "unmake of move " << i << " differs";
        }
    }
    return total;
}

TEST(Jungle, MakeAndUnmakeKeepTheTreeConsistent) {
    auto r = MakeRules(GameKind::Jungle);
    // Besides the start, a position where the armies are in contact and captures happen in
    // the tree, including the rank-1 animal's and captures across the bridge squares.
    PlacePieces(*r, {{"d4", 8},
                     {"d5", -1},
                     {"d6", 3},
                     {"a4", 1},
                     {"a5", -8},
                     {"a6", 5},
                     {"g5", 4},
                     {"g6", -7},
                     {"c7", -5},
                     {"b7", 2},
                     {"b8", -3},
                     {"c8", 7}});
    const Position contact = r->Current;
    for (const Position& start : {r->Start, contact}) {
        r->CopyPosition(start, r->Current);
        constexpr int Depth = 4;
        std::vector<std::vector<uint8_t>> lists(Depth + 1,
                                                std::vector<uint8_t>(MaxMoves * sizeof(PieceMove)));
        uint8_t* const ownList = r->List;
        int problems = 0;
        const uint64_t walked = WalkWithUnmake(*r, Depth, lists, problems);
        r->List = ownList;
        EXPECT_EQ(problems, 0);
        EXPECT_TRUE(r->PositionsEqual(r->Current, start));

        // The same tree, each position restored from a copy.
        std::function<uint64_t(int)> copyWalk = [&](int depth) -> uint64_t {
            r->List = lists[depth].data();
            r->GenerateMoves();
            const int n = r->MoveCount();
            if (depth == 1) return static_cast<uint64_t>(n);
            uint64_t total = 0;
            for (int i = 0; i < n; ++i) {
                const Position saved = r->Current;
                r->MakeMove(lists[depth].data() + i * sizeof(PieceMove));
                r->SwitchSide();
                total += copyWalk(depth - 1);
                r->CopyPosition(saved, r->Current);
            }
            return total;
        };
        EXPECT_EQ(copyWalk(Depth), walked);
        r->List = ownList;
        Perft perft(*r);
        EXPECT_EQ(perft.Count(Depth), walked);
    }
}

TEST(Jungle, CaptureCountsAndRankOneRestartsNoProgress) {
    auto r = MakeRules(GameKind::Jungle);
    PlacePieces(*r, {{"a1", 5}, {"a2", -4}, {"g1", 1}});
    r->Current.LongDraw = 7;
    r->GenerateMoves();
    auto play = [&r](const char* from, const char* to) {
        for (int i = 0; i < r->MoveCount(); ++i) {
            const PieceMove& m = r->PieceMoveAt(i);
            if (m.From == Sq(*r, from) && m.To == Sq(*r, to)) {
                r->MakeMove(r->MoveAt(i));
                return;
            }
        }
        ADD_FAILURE() << "no move " << from << to;
    };
    play("a1", "b1");
    EXPECT_EQ(r->Current.LongDraw, 8u);
    play("g1", "g2");  // the rank-1 animal
    EXPECT_EQ(r->Current.LongDraw, 0u);
    PlacePieces(*r, {{"a1", 5}, {"a2", -4}});
    r->Current.LongDraw = 3;
    r->GenerateMoves();
    play("a1", "a2");
    EXPECT_EQ(r->Current.LongDraw, 0u);
    EXPECT_EQ(r->Current.CapturedOf(-4), 1);
}

TEST(Jungle, EvaluationSums) {
    auto r = MakeRules(GameKind::Jungle);
    r->GenerateMoves();
    EXPECT_GT(r->Gen.Sum[0], 0);
    EXPECT_EQ(r->Gen.Sum[0], r->Gen.Sum[1]);  // mirrored armies
    EXPECT_EQ(r->Gen.StaticEval, r->Eval.MobilityBonus[24]);

    // Any single animal gives a non-zero sum; an empty side has 0. The side with the higher
    // rank of two lone animals on mirrored squares is ahead.
    for (int rank = 1; rank <= 8; ++rank) {
        PlacePieces(*r, {{"d1", rank}}, 1);
        r->GenerateMoves();
        EXPECT_GT(r->Gen.Sum[0], 0) << rank;
        EXPECT_EQ(r->Gen.Sum[1], 0) << rank;
        EXPECT_EQ(r->MoveCount(), 0);
    }
    PlacePieces(*r, {{"d2", 6}, {"d8", -3}}, 0);
    r->GenerateMoves();
    EXPECT_GT(r->Gen.StaticEval, 0);
    r->SwitchSide();
    r->GenerateMoves();
    EXPECT_LT(r->Gen.StaticEval, 0);
}

TEST(Jungle, GameEnd) {
    auto r = MakeRules(GameKind::Jungle);
    EXPECT_EQ(End(*r).first.MovesLeft, 24);

    // Side 1 has lost its last animal.
    PlacePieces(*r, {{"d1", 3}, {"e1", 2}}, 1);
    auto [noPiece, noPieceVerdict] = End(*r);
    EXPECT_EQ(GameEndName(noPiece.State), "No Piece");
    EXPECT_EQ(noPiece.MovesLeft, 0);
    ASSERT_TRUE(noPieceVerdict.has_value());
    EXPECT_TRUE(noPieceVerdict->Decisive);
    EXPECT_EQ(ResultTexts[ResultAfterEnd(ResultNone, *noPieceVerdict, 1)], "1-0");

    // The same board with side 0 to move: the side that has nothing is not to move, and it
    // still loses.
    PlacePieces(*r, {{"d1", 3}, {"e1", 2}}, 0);
    auto [otherNoPiece, otherVerdict] = End(*r);
    EXPECT_EQ(GameEndName(otherNoPiece.State), "No Piece");
    ASSERT_TRUE(otherVerdict.has_value());
    EXPECT_TRUE(otherVerdict->Decisive);
    EXPECT_TRUE(otherVerdict->SideToMoveWins);
    EXPECT_EQ(ResultTexts[ResultAfterEnd(ResultNone, *otherVerdict, 0)], "1-0");

    // Side 0's rank-1 animal is boxed in by two animals it may not take: a decisive stalemate.
    PlacePieces(*r, {{"a1", 1}, {"a2", -8}, {"b1", -8}}, 0);
    auto [stalemate, stalemateVerdict] = End(*r);
    EXPECT_EQ(GameEndName(stalemate.State), "Stalemate");
    ASSERT_TRUE(stalemateVerdict.has_value());
    EXPECT_TRUE(stalemateVerdict->Decisive);
    EXPECT_FALSE(stalemateVerdict->SideToMoveWins);
    EXPECT_EQ(ResultTexts[ResultAfterEnd(ResultNone, *stalemateVerdict, 0)], "0-1");
}

TEST(Jungle, CapturesAreNeverCompulsory) {
    // The switch would only be read by the search; Jungle's set-up keeps it off.
    TGameOpt opt = Preset(GameKind::Jungle, 0);
    opt.MustCapture = true;
    auto r = MakeRules(GameKind::Jungle, opt);
    EXPECT_FALSE(r->Opt().MustCapture);
    EXPECT_EQ(r->Geo.MustCaptureLevel, 1);
}

TEST(Jungle, MoveAndPositionTextReadBack) {
    auto r = MakeRules(GameKind::Jungle);
    EXPECT_EQ(ExpectTreeReadsBack(*r, "start"), 0);
    // Armies in contact, one animal of each rank a side: captures for both sides, among them
    // the rank-1 animals' (written without a letter) taking each other.
    PlacePieces(*r, {{"d4", 8},
                     {"d6", 1},
                     {"a4", 3},
                     {"a6", 5},
                     {"g5", 4},
                     {"b7", 2},
                     {"c8", 7},
                     {"e7", 6},
                     {"d5", -1},
                     {"a5", -8},
                     {"g6", -7},
                     {"c7", -5},
                     {"b8", -3},
                     {"d7", -6},
                     {"f8", -4},
                     {"g4", -2}});
    EXPECT_EQ(ExpectTreeReadsBack(*r, "contact"), 0);
}

// ---------------------------------------------------------------------------------------------
// Explosion. Atom counts are written as the position text letters: "A".."D" for 1..4 atoms of
// side 0, lower case for side 1.

void PlayAt(Rules& r, const char* square) {
    StoneMove m;
    m.SetSquare(Sq(r, square));
    r.MakeMove(MoveBytes(m));
}

TEST(Explosion, Bursts) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> atoms;
        int side;
        const char* play;
        std::vector<std::string> after;  // the two bottom rows, row 2 first
    };
    const Case cases[] = {
        {"a corner bursts at 2 atoms", {{"a1", 1}}, 0, "a1", {"A.....", ".A...."}},
        {"the neighbours take the mover's colour before gaining",
         {{"a1", -1}, {"a2", 1}, {"b1", 1}},
         1,
         "a1",
         {"b.....", ".b...."}},
        {"an edge cell bursts at 3 atoms", {{"c1", 2}}, 0, "c1", {"..A...", ".A.A.."}},
        {"a chain: the corner turns and fills its edge neighbour, which bursts in turn",
         {{"a1", 1}, {"b1", -2}},
         0,
         "a1",
         {"AA....", "A.A..."}},
    };
    auto r = MakeRules(GameKind::Explosion);
    for (const Case& c : cases) {
        PlacePieces(*r, c.atoms, c.side);
        PlayAt(*r, c.play);
        const std::vector<std::string> rows = BoardRows(*r, r->Current);
        EXPECT_EQ((std::vector<std::string>{rows[4], rows[5]}), c.after) << c.name;
        EXPECT_EQ(r->ConsistencyProblem(r->Current), "") << c.name;
    }
    // The cell still short of capacity simply holds one more atom.
    PlacePieces(*r, {{"c3", 2}}, 0);
    PlayAt(*r, "c3");
    EXPECT_EQ(r->Current.Board[Sq(*r, "c3")], 3);
}

// A cell left above capacity (as a cut-off chain can leave it) bursts only as often as it is
// full: 5 atoms in an inner cell send one round and keep 1.
TEST(Explosion, OverfullCells) {
    auto r = MakeRules(GameKind::Explosion);
    PlacePieces(*r, {{"c3", 4}}, 0);
    PlayAt(*r, "c3");
    const std::vector<std::string> rows = BoardRows(*r, r->Current);
    EXPECT_EQ(rows[2], "..A...");  // row 4
    EXPECT_EQ(rows[3], ".AAA..");  // row 3: c3 keeps 1
    EXPECT_EQ(rows[4], "..A...");  // row 2
    EXPECT_EQ(r->ConsistencyProblem(r->Current), "");

    // A cell holds at most 17 atoms (the largest code with a key row): one more is lost, and
    // the bursts that follow keep the 17 atoms on the board.
    PlacePieces(*r, {{"a1", 17}}, 0);
    PlayAt(*r, "a1");
    EXPECT_EQ(r->ConsistencyProblem(r->Current), "");
    int atoms = 0;
    for (int k = 0; k < r->Geo.SquareCount; ++k) {
        const int cell = r->Current.Board[r->Geo.SquareList[k]];
        EXPECT_GE(cell, 0);
        atoms += cell;
    }
    EXPECT_EQ(atoms, 17);
}

// A row of full inner cells on the widest board: each burst fills the next cell, one nesting
// level deeper. The cell bursting at the 20th level still spreads its atoms, but its
// neighbours no longer react: the next cell is left full, and the game is decided.
TEST(Explosion, ChainStopsAfterTwentyNestedBursts) {
    TGameOpt opt = Preset(GameKind::Explosion, 0);
    opt.SquareX = 23;
    opt.SquareY = 3;
    auto r = MakeRules(GameKind::Explosion, opt);
    Position p = r->Start;
    for (int x = 1; x <= 21; ++x)
        p.Board[r->SquareAt(x, 1)] = 3;
    r->ComputeKey(p);
    r->CopyPosition(p, r->Current);
    StoneMove m;
    m.SetSquare(r->SquareAt(1, 1));
    r->MakeMove(MoveBytes(m));
    EXPECT_EQ(r->ConsistencyProblem(r->Current), "");
    // Bursts at levels 1..20 are the cells x = 1..20; each sent one atom up and down, and
    // each but the last got one back from its right neighbour.
    const std::string outer = "." + std::string(20, 'A') + "..";
    EXPECT_EQ(BoardRows(*r, r->Current),
              (std::vector<std::string>{outer, std::string(20, 'A') + ".D.", outer}));

    // Side 1 to move faces a full cell of side 0: no moves, the opponent's sum holds the won
    // value and side 1's own sum is empty, which the game-end test reads as a lost game.
    r->SwitchSide();
    r->GenerateMoves();
    EXPECT_EQ(r->MoveCount(), 0);
    EXPECT_EQ(r->Gen.StaticEval, 32766);
    EXPECT_EQ(r->Gen.Sum[1], 0);
    EXPECT_EQ(r->Gen.Sum[0], 32767);
    EXPECT_EQ(r->Gen.MaxPriority, 0);
    auto [report, verdict] = End(*r);
    EXPECT_EQ(GameEndName(report.State), "No Piece");
    ASSERT_TRUE(verdict.has_value());
    EXPECT_TRUE(verdict->Decisive);
    EXPECT_EQ(ResultTexts[ResultAfterEnd(ResultNone, *verdict, 1)], "1-0");

    // With the full cell the side to move's own.
    r->SwitchSide();
    r->GenerateMoves();
    EXPECT_EQ(r->MoveCount(), 0);
    EXPECT_EQ(r->Gen.StaticEval, -32766);
    EXPECT_EQ(r->Gen.Sum[0], 32767);
    EXPECT_EQ(r->Gen.Sum[1], 0);
}

TEST(Explosion, MovesNeedOwnOrEmptyCells) {
    auto r = MakeRules(GameKind::Explosion);
    const int cells = r->Geo.SquareCount;
    // Side 1 owns nothing yet: every empty cell is a move.
    PlacePieces(*r, {{"a1", 1}, {"c3", 3}, {"f6", 1}}, 1);
    r->GenerateMoves();
    EXPECT_EQ(r->MoveCount(), cells - 3);
    EXPECT_EQ(r->Gen.Sum[1], 0);
    EXPECT_EQ(End(*r).first.State, GameGoesOn);

    // A full board: side 1 may only add to its own cells...
    Position p = r->Start;
    for (int k = 0; k < cells; ++k)
        p.Board[r->Geo.SquareList[k]] = 1;
    p.Board[Sq(*r, "d4")] = -2;
    p.SideToMove = 1;
    r->ComputeKey(p);
    r->CopyPosition(p, r->Current);
    r->GenerateMoves();
    ASSERT_EQ(r->MoveCount(), 1);
    EXPECT_EQ(reinterpret_cast<const StoneMove*>(r->MoveAt(0))->Square(), Sq(*r, "d4"));

    // ...and without one it has no move and has lost.
    p.Board[Sq(*r, "d4")] = 2;
    r->ComputeKey(p);
    r->CopyPosition(p, r->Current);
    auto [report, verdict] = End(*r);
    EXPECT_EQ(GameEndName(report.State), "No Piece");
    EXPECT_EQ(report.MovesLeft, 0);
    ASSERT_TRUE(verdict.has_value());
    EXPECT_TRUE(verdict->Decisive);
}

// Priorities and the score on the standard 6x6 board (random play off, so the centrality is
// 2 on the edge, 3 one cell in and 4 in the middle four cells).
TEST(Explosion, PrioritiesAndScore) {
    auto r = MakeRules(GameKind::Explosion);
    PlacePieces(*r, {{"a1", 1}, {"b1", 2}, {"c3", 1}, {"d4", 3}, {"b2", -3}, {"f6", -1}}, 0);
    r->GenerateMoves();
    auto priorityAt = [&r](const char* square) {
        for (int i = 0; i < r->MoveCount(); ++i) {
            const auto& m = *reinterpret_cast<const StoneMove*>(r->MoveAt(i));
            if (m.Square() == Sq(*r, square)) return static_cast<int>(m.MovePriority);
        }
        return -1;
    };
    struct Case {
        const char* square;
        int priority;  // -1: no move
    };
    const Case cases[] = {
        {"a6", 2 + 80 - 32},        // empty corner
        {"a3", 2 + 80 - 48},        // empty edge
        {"e2", 3 + 80 - 64},        // empty inner cell one in
        {"c4", 4 + 80 - 64},        // empty middle cell
        {"a1", 256 - 16 + 2 - 96},  // own corner, one short of bursting: 146
        {"b1", 256 - 16 + 2 - 96},  // own edge, one short
        {"d4", 256 - 16 + 4 - 96},  // own middle cell, one short: 148
        {"c3", 256 - 48 + 4 - 96},  // own middle cell, three short: 116
        {"b2", -1},                 // the opponent's cells
        {"f6", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(priorityAt(c.square), c.priority) << c.square;
    EXPECT_EQ(r->MoveCount(), 36 - 2);
    EXPECT_EQ(r->Gen.MaxPriority, 148);

    // Worth: 100 per atom + 16 x (atoms - capacity + 3) + centrality.
    const int own = (100 + 32 + 2) + (200 + 32 + 2) + (100 + 0 + 4) + (300 + 32 + 4);
    const int other = (300 + 32 + 3) + (100 + 32 + 2);
    EXPECT_EQ(r->Gen.Sum[0], own);
    EXPECT_EQ(r->Gen.Sum[1], other);
    EXPECT_EQ(r->Gen.StaticEval, own - other + 50);

    // "Style Material-Positional" scales the positional part: at 0 only the atoms count.
    r->Settings.StyleMaterial = 0;
    r->GenerateMoves();
    EXPECT_EQ(r->Gen.Sum[0], 700);
    EXPECT_EQ(r->Gen.Sum[1], 400);
    EXPECT_EQ(r->Gen.StaticEval, 350);
}

// Hand counts: 36 empty cells; side 1 then has the 35 others; side 0 then its own cell and
// the 34 empty ones (two single atoms cannot burst yet). Depth 4, where corners start to
// burst, was confirmed by a separate count written over plain coordinates.
TEST(Explosion, StartPositionCounts) {
    auto r = MakeRules(GameKind::Explosion);
    Perft perft(*r);
    EXPECT_EQ(perft.Count(1), 36u);
    EXPECT_EQ(perft.Count(2), 36u * 35u);
    EXPECT_EQ(perft.Count(3), 36u * 35u * 35u);
    EXPECT_EQ(perft.Count(4), 1500520u);
    EXPECT_TRUE(r->PositionsEqual(r->Current, r->Start));
}

// Random games to the end on several board sizes: after every move the incremental key
// equals the computed one and every cell is in range; the games end with a chain cut off (a
// cell left full) or with the side to move owning no cell on a full board.
TEST(Explosion, RandomGamesKeepTheKeyConsistent) {
    std::mt19937 rng(20240611);
    struct Size {
        int w, h, games;
    };
    int cutOff = 0, overfull = 0;
    for (const Size size : {Size{6, 6, 150}, Size{2, 2, 40}, Size{3, 5, 60}, Size{10, 9, 15}}) {
        TGameOpt opt = Preset(GameKind::Explosion, 0);
        opt.SquareX = size.w;
        opt.SquareY = size.h;
        auto r = MakeRules(GameKind::Explosion, opt);
        const std::string where = std::to_string(size.w) + "x" + std::to_string(size.h);
        for (int game = 0; game < size.games; ++game) {
            r->CopyPosition(r->Start, r->Current);
            for (int ply = 0;; ++ply) {
                r->GenerateMoves();
                if (r->MoveCount() == 0) break;
                // Every move adds an atom and a position with moves holds at most
                // capacity - 1 atoms per cell, which bounds the length of a game.
                ASSERT_LE(ply, r->Geo.MaxGameLength) << where;
                r->MakeMove(r->MoveAt(static_cast<int>(rng() % r->MoveCount())));
                r->SwitchSide();
                ASSERT_EQ(r->ConsistencyProblem(r->Current), "") << where << " ply " << ply;
            }
            bool full = false, ownOrEmpty = false;
            const int sign = r->Current.SideToMove == 0 ? 1 : -1;
            for (int k = 0; k < r->Geo.SquareCount; ++k) {
                const int s = r->Geo.SquareList[k];
                const int cell = r->Current.Board[s];
                if (std::abs(cell) >= r->Geo.Neighbours[s]) full = true;
                if (std::abs(cell) > 4) ++overfull;
                if (cell * sign >= 0) ownOrEmpty = true;
            }
            EXPECT_TRUE(full || !ownOrEmpty) << where;
            cutOff += full ? 1 : 0;
        }
    }
    // The games did reach the cut-off and cells above the largest letter.
    EXPECT_GT(cutOff, 0);
    EXPECT_GT(overfull, 0);
}

TEST(Explosion, MoveAndPositionTextReadBack) {
    auto r = MakeRules(GameKind::Explosion);
    // Cells of 1..3 atoms of both sides, below capacity, and empty cells.
    PlacePieces(*r,
                {{"a1", 1},
                 {"b1", 2},
                 {"c3", 3},
                 {"d2", 1},
                 {"f6", -1},
                 {"e6", -2},
                 {"d4", -3},
                 {"b5", -2},
                 {"a3", 2},
                 {"f1", -1}},
                0);
    EXPECT_EQ(ExpectTreeReadsBack(*r, "atoms of both sides"), 0);
}

}  // namespace
}  // namespace tvx::rules
