// The line games: free placement (Gomoku, Tic Tac Toe) and falling stones. Expected scores of
// the hand-made positions are worked out in the comments beside them.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/notation.h"
#include "rules/perft.h"
#include "rules/positiontext.h"
#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::MakeRules;

constexpr int Standard = 0, FallDown = 1, TicTacToe = 2;

// Board rows by row number y (0 = the bottom row), each read from column 0: "A" a stone of
// side 0, "a" a stone of side 1, anything else an empty cell.
using Rows = std::vector<std::pair<int, std::string>>;

void Load(Rules& r, const Rows& rows, int side, int searchPly = 0) {
    Position p;
    p.Board = r.EmptyBoard;
    for (const auto& [y, cells] : rows) {
        for (size_t x = 0; x < cells.size(); ++x) {
            const char c = cells[x];
            if (c == 'A' || c == 'a')
                p.Board[r.SquareAt(static_cast<int>(x), y)] =
                    static_cast<int8_t>(c == 'A' ? 1 : -1);
        }
    }
    p.SideToMove = side;
    p.Ply = side;
    r.ComputeKey(p);
    r.CopyPosition(p, r.Current);
    r.SearchPly = searchPly;
}

int Score(Rules& r, const Rows& rows, int side, int searchPly = 0) {
    Load(r, rows, side, searchPly);
    r.GenerateMoves();
    return r.Gen.StaticEval;
}

int SquareOfMove(const Rules& r, int i) {
    return reinterpret_cast<const StoneMove*>(r.MoveAt(i))->Square();
}

std::vector<int> MoveSquares(const Rules& r) {
    std::vector<int> squares;
    for (int i = 0; i < r.MoveCount(); ++i)
        squares.push_back(SquareOfMove(r, i));
    return squares;
}

// ---------------------------------------------------------------------------------------------
// Move counts. The generator lists moves even after a line is complete (the game-end test
// stops a game, not the generator), so the counts are those of plain placement: 9!/(9-d)! for
// Tic Tac Toe, and 7^d for falling stones until a column can be full (7 of the 7^7 lines fill
// one column by the sixth move and leave only six moves).

TEST(LineGames, PerftFromTheStartPositions) {
    struct Case {
        int Slot;
        std::vector<uint64_t> Counts;  // depth 1, 2, ...
    };
    const Case cases[] = {
        {FallDown, {7, 49, 343, 2401, 16807}},
        {TicTacToe, {9, 72, 504, 3024, 15120}},
        {Standard, {225, 50400}},
    };
    for (const Case& c : cases) {
        auto r = MakeRules(GameKind::Gomoku, c.Slot);
        const Position start = r->Current;
        Perft perft(*r);
        for (size_t d = 1; d <= c.Counts.size(); ++d) {
            EXPECT_EQ(perft.Count(static_cast<int>(d)), c.Counts[d - 1])
                << r->Opt().Name << " depth " << d;
        }
        EXPECT_TRUE(r->PositionsEqual(r->Current, start));
        EXPECT_EQ(r->ConsistencyProblem(r->Current), "");
    }
}

// ---------------------------------------------------------------------------------------------
// Free placement.

TEST(FreePlacement, EveryEmptySquareInListOrderByCentrality) {
    auto r = MakeRules(GameKind::Gomoku, TicTacToe);
    Load(*r, {{0, "A.a"}, {1, ".A."}}, 1);
    r->GenerateMoves();
    // The list runs along the rows from the bottom: (1,0), (0,1), (2,1), then the top row.
    const std::vector<int> want = {r->SquareAt(1, 0), r->SquareAt(0, 1), r->SquareAt(2, 1),
                                   r->SquareAt(0, 2), r->SquareAt(1, 2), r->SquareAt(2, 2)};
    EXPECT_EQ(MoveSquares(*r), want);
    for (int i = 0; i < r->MoveCount(); ++i)
        EXPECT_EQ(r->MoveAt(i)[0], 1) << i;  // the border squares of a 3x3 board
    EXPECT_EQ(r->Gen.MaxPriority, 1);

    Load(*r, {}, 0);
    r->GenerateMoves();
    EXPECT_EQ(r->MoveAt(4)[0], 2);  // the centre is one step further from the edge
    EXPECT_EQ(r->Gen.MaxPriority, 2);

    // A full board without a line: no moves, and no line with two free cells, so no sums.
    Load(*r, {{2, "AaA"}, {1, "Aaa"}, {0, "aAA"}}, 1);
    r->GenerateMoves();
    EXPECT_EQ(r->MoveCount(), 0);
    EXPECT_EQ(r->Gen.Sum[0], 0);
    EXPECT_EQ(r->Gen.Sum[1], 0);
    EXPECT_EQ(r->Gen.StaticEval, 0);
}

// Stones that sit alone in the middle of the board with nothing within two cells of them along
// a line count 1 for that line (one stone, two free cells each way): 3 for the three lines
// that leave the row in the cases below.
TEST(FreePlacement, LinesFoursAndOpenThrees) {
    struct Case {
        const char* Name;
        int Slot;
        Rows Board;
        int Side;
        int Want;
    };
    const Case cases[] = {
        {"five of the side that moved", Standard, {{7, "....AAAAA"}}, 1, -32766},
        {"five of the side to move", Standard, {{7, "....AAAAA"}}, 0, 32766},
        {"three in a row", TicTacToe, {{2, "a.a"}, {1, "AAA"}}, 1, -32766},
        {"a diagonal three", TicTacToe, {{2, "..A"}, {1, "aA."}, {0, "A.a"}}, 1, -32766},
        // Only an unbroken run wins. Row sums, with two free cells seen: 3 + 4 + 5 + 4 + 3;
        // only the middle stone of the three sees its four with exactly two empty cells, and
        // one four of the other side is not enough. 0 - (19 + 5 * 3) = -34.
        {"a broken five is no line", Standard, {{7, "...AAA.AA"}}, 1, -34},
        {"own four with one free end", Standard, {{7, "...aAAAA."}}, 0, 32766},
        {"own two in Tic Tac Toe", TicTacToe, {{0, "AA."}, {1, "a.a"}}, 0, 32766},
        // The other side's four, closed at both ends after a single empty cell: no stone sees
        // two empty cells, so only the sums count: own 2 * 3 + 1 + 1 against 4 * 3.
        {"other four with one free end", Standard, {{7, "...aAAAA.a"}}, 1, -4},
        // Open at both ends: the two end stones each see a four with two empty cells.
        {"other open four", Standard, {{7, "....AAAA"}}, 1, -32765},
        // Every stone of a bounded open three sees it: three counts, more than one.
        {"own open three", Standard, {{7, "..a.AAA.a"}}, 0, 32764},
    };
    for (const Case& c : cases) {
        auto r = MakeRules(GameKind::Gomoku, c.Slot);
        EXPECT_EQ(Score(*r, c.Board, c.Side), c.Want) << c.Name;
    }
}

TEST(FreePlacement, OpenThreesDoNotCountAgainstAFour) {
    // Own open three (as above) while the other side has a broken four "aa.aa." of which one
    // stone counts a four: the score stays the difference of the sums.
    auto r = MakeRules(GameKind::Gomoku, Standard);
    const Rows board = {{7, "..a.AAA.a"}, {2, "aa.aa.A"}};
    const int score = Score(*r, board, 0);
    EXPECT_EQ(score, r->Gen.Sum[0] - r->Gen.Sum[1]);
    EXPECT_LT(r->Gen.StaticEval, 1000);
    EXPECT_EQ(Score(*r, {{7, "..a.AAA.a"}}, 0), 32764);
}

TEST(FreePlacement, LongLinesAreSeenWhole) {
    TGameOpt opt = Preset(GameKind::Gomoku, Standard);
    opt.LineSize = 8;
    auto r = MakeRules(GameKind::Gomoku, opt);
    EXPECT_EQ(Score(*r, {{3, ".AAAAAAAA"}}, 1), -32766);
    EXPECT_NE(Score(*r, {{3, ".AAAAAAA"}}, 1), -32766);
}

// ---------------------------------------------------------------------------------------------
// Falling stones on the 7x6 board. Line values there: 7 along the row, 6 along the column, and
// each diagonal of at least four cells by its length; a1 gets 7 + 6 + 6 = 19.

TEST(FallingStones, OneMovePerColumnAtItsLowestEmptyCell) {
    auto r = MakeRules(GameKind::Gomoku, FallDown);
    r->GenerateMoves();
    std::vector<int> priorities;
    for (int i = 0; i < r->MoveCount(); ++i) {
        EXPECT_EQ(SquareOfMove(*r, i), r->SquareAt(i, 0));
        priorities.push_back(r->MoveAt(i)[0]);
    }
    EXPECT_EQ(priorities, (std::vector<int>{19, 19, 18, 21, 18, 19, 19}));
    EXPECT_EQ(r->Gen.MaxPriority, 21);

    // Column 0 is full, column 2 holds two stones.
    Load(*r, {{0, "A.A"}, {1, "a.a"}, {2, "A"}, {3, "a"}, {4, "a"}, {5, "A"}}, 0);
    r->GenerateMoves();
    const std::vector<int> want = {r->SquareAt(1, 0), r->SquareAt(2, 2), r->SquareAt(3, 0),
                                   r->SquareAt(4, 0), r->SquareAt(5, 0), r->SquareAt(6, 0)};
    EXPECT_EQ(MoveSquares(*r), want);
}

TEST(FallingStones, CompletedFours) {
    struct Case {
        const char* Name;
        Rows Board;
        int Side;
        int SearchPly;
        int Want;
    };
    const Case cases[] = {
        {"the other side's four in column a",
         {{0, "A"}, {1, "A"}, {2, "A"}, {3, "A"}},
         1,
         0,
         -32766},
        {"later in the search", {{0, "A"}, {1, "A"}, {2, "A"}, {3, "A"}}, 1, 3, -32763},
        {"own four in the bottom row", {{0, "...aaaa"}}, 1, 0, 32766},
        {"own four, later in the search", {{0, "...aaaa"}}, 1, 2, 32764},
        // Own four in the bottom row, met first, and the other side's in column g.
        {"both: the completed four decides",
         {{0, "aaaa..A"}, {1, "......A"}, {2, "......A"}, {3, "......A"}},
         1,
         1,
         -32765},
    };
    auto r = MakeRules(GameKind::Gomoku, FallDown);
    for (const Case& c : cases) {
        EXPECT_EQ(Score(*r, c.Board, c.Side, c.SearchPly), c.Want) << c.Name;
        EXPECT_EQ(r->MoveCount(), 7) << c.Name;  // the moves are listed all the same
    }
}

// The score is (result of the column play-out, turned to the side to move) + 100 * (own
// threats - other threats) + the line-value ratio. Rows r = 1..6 in the notes below are board
// rows y + 1; P is 0 when the empty cells and the search ply have the same parity.
TEST(FallingStones, ThreatsAndTheColumnPlayOut) {
    struct Case {
        const char* Name;
        Rows Board;
        int Side;
        int SearchPly;
        int Want;
    };
    const Case cases[] = {
        {"empty board: nothing at stake", {}, 0, 0, 0},
        // A threat of the other side on the bottom row is met at once: only the threat count
        // (-100) and the other side's line values 19 + 19 + 18 count.
        {"immediate threat", {{0, "AAA"}}, 1, 0, -156},
        // Own threats at d3 and d4 (36 empty, P = 0): d4 is good, d3 bad, one row apart in one
        // column: +9000; two threats +200; line values 17 + 22 + 24 + 17 + 22 + 24 = 126 against
        // none.
        {"good and bad threat one row apart", {{2, "AAA"}, {3, "AAA"}}, 0, 0, 9326},
        {"the same with colours reversed", {{2, "aaa"}, {3, "aaa"}}, 1, 0, 9326},
        // The same threats belonging to the side that just moved: d3 good and d4 bad for it.
        {"facing them", {{2, "AAA"}, {3, "AAA"}}, 1, 0, -9326},
        // One good threat at d3 (39 empty, P = 1): the other side runs out of columns first:
        // +1000; one threat +100; line values 17 + 22 + 24.
        {"one good threat", {{2, "AAA"}}, 0, 0, 1163},
        {"one good threat, colours reversed", {{2, "aaa"}}, 1, 0, 1163},
        // One ply deeper the parity turns: d3 is a bad row, and a lone bad threat decides
        // nothing.
        {"one bad threat", {{2, "AAA"}}, 0, 1, 163},
        // The other side's good threat at d2 (the cell below it is empty): -1000 - 100 - (18 +
        // 19 + 23).
        {"the other side's good threat", {{1, "aaa"}}, 0, 0, -1160},
        // The same threat with its cell below taken is met at once, even on a row that would be
        // good for the other side (38 empty, ply 1: P = 1): no play-out, -100 for the threat and
        // the line values 21 against 60: -(20 * 60 / 21 + 1).
        {"the other side's threat, cell below taken", {{0, "...A"}, {1, "aaa"}}, 0, 1, -158},
        // Threats of both sides (d3 own, d4 other, both bad rows): the play-out gives 0, the
        // threat counts cancel and equal line values give -(20 * 63 / 63 + 1).
        {"threats of both sides", {{2, "AAA"}, {3, "....aaa"}}, 0, 0, -21},
    };
    auto r = MakeRules(GameKind::Gomoku, FallDown);
    for (const Case& c : cases)
        EXPECT_EQ(Score(*r, c.Board, c.Side, c.SearchPly), c.Want) << c.Name;
}

TEST(FallingStones, LargerBoardsAreEvaluatedEverywhere) {
    TGameOpt opt = Preset(GameKind::Gomoku, FallDown);
    opt.SquareX = 12;
    opt.SquareY = 10;
    auto r = MakeRules(GameKind::Gomoku, opt);
    r->GenerateMoves();
    EXPECT_EQ(r->MoveCount(), 12);
    // A four far from the lower-left corner: column l, rows 7 to 10.
    EXPECT_EQ(
        Score(*r,
              {{6, "...........A"}, {7, "...........A"}, {8, "...........A"}, {9, "...........A"}},
              1),
        -32766);
    // Stones on the top row, far from the lower-left corner (117 or 119 empty cells, P = 1).
    // One stone: only its line value 12 + 10 + 9 + 4 = 35 counts. With three, the other side
    // threatens i10 and l10, both good rows for it: its columns outlast ours in the play-out
    // (-1000); two threats -200; line values 35 + 32 + 32.
    EXPECT_EQ(Score(*r, {{9, "........a"}}, 0), -35);
    EXPECT_EQ(Score(*r, {{9, "........aaa"}}, 0), -1299);
}

// ---------------------------------------------------------------------------------------------
// Game end.

struct Ending {
    GameEndReport Report;
    std::optional<GameVerdict> Verdict;
};

Ending End(Rules& r) {
    const Position current = r.Current;
    r.ResetRepetitions(r.Current);
    Ending e;
    e.Report = r.GameEnd(current, r.Start, 0, [&e](const GameVerdict& v) { e.Verdict = v; });
    return e;
}

TEST(LineGamesEnd, LinesWinAndFullBoardsDraw) {
    struct Case {
        const char* Name;
        int Slot;
        Rows Board;
        int Side;
        const char* State;  // "" while the game goes on
        const char* Result;
    };
    const Case cases[] = {
        {"five in a row", Standard, {{7, "..aaAAAAA"}, {6, "..aa"}}, 1, "Checkmate", "1-0"},
        {"three in a row", TicTacToe, {{2, "aaa"}, {1, "AA."}, {0, "A.."}}, 0, "Checkmate", "0-1"},
        {"full board", TicTacToe, {{2, "AaA"}, {1, "Aaa"}, {0, "aAA"}}, 1, "No Piece", "1/2-1/2"},
        {"a completed four",
         FallDown,
         {{0, "Aaaa"}, {1, "A"}, {2, "A"}, {3, "A"}},
         1,
         "Checkmate",
         "1-0"},
        {"full board of falling stones",
         FallDown,
         {{5, "AAaAAAa"},
          {4, "aAAAaaA"},
          {3, "AAaaAaa"},
          {2, "aaAAAaA"},
          {1, "aaAaAAa"},
          {0, "aaAaaaA"}},
         0,
         "Stalemate",
         "1/2-1/2"},
        {"threes, no four", FallDown, {{0, "aAAA"}, {1, "a"}, {2, "a"}}, 0, "", "*"},
    };
    for (const Case& c : cases) {
        auto r = MakeRules(GameKind::Gomoku, c.Slot);
        Load(*r, c.Board, c.Side);
        const Ending e = End(*r);
        EXPECT_EQ(GameEndName(e.Report.State), c.State) << c.Name;
        const int result = e.Verdict ? ResultAfterEnd(ResultNone, *e.Verdict, c.Side) : ResultNone;
        EXPECT_EQ(ResultTexts[result], c.Result) << c.Name;
        EXPECT_EQ(e.Report.MovesLeft == 0, e.Verdict.has_value()) << c.Name;
    }
}

// ---------------------------------------------------------------------------------------------
// Move text and position text along the first two plies.

struct Form {
    int Style;  // 0: the game-file form (display off)
    bool Short;
};
constexpr Form AllForms[] = {{0, true}, {1, true},  {1, false}, {2, true}, {2, false},
                             {3, true}, {3, false}, {4, true},  {4, false}};

// Every move of the current list, in every form, reads back to itself with no message. Style 4
// runs the two numbers together, so on a board of more than ten columns or rows a name such as
// "112" stands for two squares; it is left out there.
int ListReadsBack(Rules& r, const std::string& where, int failures) {
    const bool plainNumbersAmbiguous = r.Geo.Width > 10 || r.Geo.Height > 10;
    for (int i = 0; i < r.MoveCount(); ++i) {
        for (const Form f : AllForms) {
            if (f.Style == 4 && plainNumbersAmbiguous) continue;
            NotationSettings settings;
            settings.Style = f.Style;
            settings.Short = f.Short;
            const std::string text = MoveToText(r, r.MoveAt(i), f.Style != 0, settings);
            size_t pos = 0;
            std::string messages;
            const int got = TranslateMove(r, text, pos, messages, f.Style);
            if (got == i && messages.empty() && pos == text.size()) continue;
            if (++failures <= 10) {
                ADD_FAILURE() << where << ": move " << i << " style " << f.Style << " \"" << text
                              << "\" read as " << got << " " << messages;
            }
        }
    }
    return failures;
}

// The position's text reads back to the same position and text.
int TextReadsBack(const Rules& r, const Position& p, const std::string& where, int failures) {
    const std::string text = PositionToText(r, p);
    Rules again;
    TGameOpt opt = r.Opt();
    opt.SquareX = opt.SquareY = 0;  // the text alone gives the board size
    size_t pos = 0;
    std::string messages;
    const Position got = TextToPosition(again, GameKind::Gomoku, opt, text, pos, messages);
    const bool same = messages.empty() && again.Geo.Width == r.Geo.Width &&
                      again.Geo.Height == r.Geo.Height && r.BoardsEqual(p, got) &&
                      got.SideToMove == p.SideToMove && got.Key() == p.Key() &&
                      PositionToText(again, got) == text;
    if (!same && ++failures <= 10) ADD_FAILURE() << where << ": \"" << text << "\" " << messages;
    return failures;
}

// Visits the start position and the positions after one and two moves: every rootStep-th
// first move and below it every childStep-th reply (1: all of them). Each visit finds the
// position's moves generated into r's list.
void VisitToDepthTwo(Rules& r, int rootStep, int childStep,
                     const std::function<void(const std::string&)>& at) {
    std::vector<uint8_t> rootList(MaxMoves * MaxMoveBytes), childList(MaxMoves * MaxMoveBytes),
        leafList(MaxMoves * MaxMoveBytes);
    uint8_t* const ownList = r.List;
    r.List = rootList.data();
    r.GenerateMoves();
    const int n = r.MoveCount();
    at("start");
    for (int i = 0; i < n; i += rootStep) {
        const Position root = r.Current;
        r.MakeMove(rootList.data() + i * sizeof(StoneMove));
        r.SwitchSide();
        r.List = childList.data();
        r.GenerateMoves();
        const int children = r.MoveCount();
        const std::string where = "after move " + std::to_string(i);
        at(where);
        for (int j = 0; j < children; j += childStep) {
            const Position child = r.Current;
            r.MakeMove(childList.data() + j * sizeof(StoneMove));
            r.SwitchSide();
            r.List = leafList.data();
            r.GenerateMoves();
            at(where + ", " + std::to_string(j));
            r.CopyPosition(child, r.Current);
        }
        r.CopyPosition(root, r.Current);
    }
    r.List = ownList;
}

TEST(LineGamesText, MovesAndPositionsReadBackAlongTheFirstTwoPlies) {
    struct Case {
        int Slot, RootStep, ChildStep;
    };
    // The 15x15 tree is sampled: its move texts are the same 225 square names everywhere.
    for (const Case c : {Case{FallDown, 1, 1}, Case{TicTacToe, 1, 1}, Case{Standard, 56, 45}}) {
        auto r = MakeRules(GameKind::Gomoku, c.Slot);
        const std::string name(r->Opt().Name);
        int moveFailures = 0, textFailures = 0, positions = 0;
        VisitToDepthTwo(*r, c.RootStep, c.ChildStep, [&](const std::string& where) {
            ++positions;
            textFailures = TextReadsBack(*r, r->Current, name + " " + where, textFailures);
            moveFailures = ListReadsBack(*r, name + " " + where, moveFailures);
        });
        EXPECT_EQ(moveFailures, 0) << name;
        EXPECT_EQ(textFailures, 0) << name;
        EXPECT_GT(positions, 25) << name;
    }
}

}  // namespace
}  // namespace tvx::rules
