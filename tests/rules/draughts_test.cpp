// Draughts move generation and evaluation: published perft figures, the capture rules on small
// hand-made boards, the score formula, the game end, and round trips of every generated move
// through the notation and of positions through the position text.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "rules/notation.h"
#include "rules/perft.h"
#include "rules/positiontext.h"
#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::MakeRules;

using Rows = std::vector<std::string>;

constexpr int English = 1;         // 8x8, numbered from the bottom row (LongestJump off)
constexpr int SuicideEnglish = 2;  // 8x8, numbered from the top row (LongestJump on)

// Sets r.Current from rows drawn from the top row down, one character per column: "P"/"K" a man
// or king of side 0 (which moves up the board), "p"/"k" of side 1, anything else no piece.
void SetBoard(Rules& r, const Rows& rows, int side = 0) {
    ASSERT_EQ(static_cast<int>(rows.size()), r.Geo.Height);
    Position p;
    p.Board = r.EmptyBoard;
    for (int y = 0; y < r.Geo.Height; ++y) {
        const std::string& row = rows[r.Geo.MaxY - y];
        ASSERT_EQ(static_cast<int>(row.size()), r.Geo.Width) << row;
        for (int x = 0; x < r.Geo.Width; ++x) {
            const char c = row[x];
            const int code = c == 'P' ? 1 : c == 'K' ? 2 : c == 'p' ? -1 : c == 'k' ? -2 : 0;
            if (code == 0) continue;
            const int s = r.SquareAt(x, y);
            ASSERT_NE(s, 0) << "piece on a light square in " << row;
            p.Board[s] = static_cast<int8_t>(code);
        }
    }
    p.SideToMove = side;
    p.Ply = side;
    r.ComputeKey(p);
    r.CopyPosition(p, r.Current);
}

DraughtsMove MoveOf(const Rules& r, int index) {
    DraughtsMove m;
    std::memcpy(&m, r.MoveAt(index), sizeof m);
    return m;
}

std::string Name(const Rules& r, int square) {
    const Coord c = r.SquareXY(square);
    return std::string(1, static_cast<char>('a' + c.X)) + std::to_string(c.Y + 1);
}

// A move as "Kb2xd4xf6=K": the piece, the origin, "-" and the destination or "x" and each
// landing square, "=K" when it crowns and "." when it ends on the row before the far row. A
// jump whose captured square is not the one jumped over, or whose victim is not the piece
// standing there, is marked "?".
std::string Describe(const Rules& r, const DraughtsMove& m) {
    std::string t = std::abs(m.Piece) == 2 ? "K" : "";
    t += Name(r, m.Path[0]);
    if (m.PathLength == 1) {
        t += "-" + Name(r, m.Path[1]);
    } else {
        for (int jump = 1; jump <= m.Jumps(); ++jump) {
            const int from = m.Path[2 * jump - 2], over = m.Path[2 * jump - 1];
            const int to = m.Path[2 * jump];
            t += "x" + Name(r, to);
            if (2 * over != from + to || m.Victim(jump) != r.Current.Board[over]) t += "?";
        }
    }
    if (m.Promotion == 1) t += "=K";
    if (m.Promotion == 2) t += ".";
    return t;
}

// Generates the moves of r.Current and describes them in list order.
std::vector<std::string> Moves(Rules& r) {
    r.GenerateMoves();
    std::vector<std::string> out;
    for (int i = 0; i < r.MoveCount(); ++i)
        out.push_back(Describe(r, MoveOf(r, i)));
    return out;
}

std::vector<int> Priorities(const Rules& r) {
    std::vector<int> out;
    for (int i = 0; i < r.MoveCount(); ++i)
        out.push_back(r.MoveAt(i)[0]);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Perft against published counts.

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, separator);) {
        const size_t a = part.find_first_not_of(" \t\r");
        const size_t b = part.find_last_not_of(" \t\r");
        parts.push_back(a == std::string::npos ? "" : part.substr(a, b - a + 1));
    }
    return parts;
}

// Loads a PDN position ("B:W21,22:B1,K2") into r.Current. The colour whose men start on the
// squares numbered from 1 is "B"; our side 0 starts on row 0, so the colours map to our sides by
// where square 1 lies under the preset's numbering.
void LoadPdnFen(Rules& r, const std::string& fen) {
    int squareOne = 0;
    for (int k = 0; k < r.Geo.SquareCount && squareOne == 0; ++k) {
        if (SquareNumber(r.Geo, r.Geo.SquareList[k]) == 1) squareOne = r.Geo.SquareList[k];
    }
    const int blackSide = r.SquareXY(squareOne).Y == 0 ? 0 : 1;
    auto sideOf = [blackSide](char colour) { return colour == 'B' ? blackSide : blackSide ^ 1; };

    Position p;
    p.Board = r.EmptyBoard;
    const std::vector<std::string> fields = Split(fen, ':');
    ASSERT_GE(fields.size(), 3u) << fen;
    p.SideToMove = sideOf(fields[0][0]);
    p.Ply = p.SideToMove;
    for (size_t f = 1; f < fields.size(); ++f) {
        const int sign = sideOf(fields[f][0]) == 0 ? 1 : -1;
        for (std::string entry : Split(fields[f].substr(1), ',')) {
            int code = 1;
            if (!entry.empty() && entry[0] == 'K') {
                code = 2;
                entry.erase(0, 1);
            }
            const int number = std::stoi(entry);
            int square = 0;
            for (int k = 0; k < r.Geo.SquareCount && square == 0; ++k) {
                if (SquareNumber(r.Geo, r.Geo.SquareList[k]) == number) square = r.Geo.SquareList[k];
            }
            ASSERT_NE(square, 0) << fen << " square " << number;
            p.Board[square] = static_cast<int8_t>(sign * code);
        }
    }
    r.ComputeKey(p);
    r.CopyPosition(p, r.Current);
}

// The English checkers figures count every capture path, as our generator lists them; they
// hold for the Suicide English preset as well, whose moves are the same (its squares are
// numbered from the other end, so the position is read with the English numbering). The
// international start figures apply only while no international rule differs from ours: the
// first position where one does (a man that could go on capturing backwards) is reached after
// three plies. The Czech figures start from three rows of men, our Czech preset from two.
TEST(DraughtsPerft, PublishedCountsFromTheStart) {
    const std::string path = std::string(TVX_REFDATA_DIR) + "/perft/perft_draughts.txt";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << "reference data not found: " << path;
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(Split(line, ';'));
    }

    struct Case {
        const char* RuleSet;
        const char* Counting;
        int Slot;
        int NumberingSlot;  // the preset whose square numbers the file's position uses
        size_t MaxDepth;
    };
    constexpr uint64_t Budget = 50000;  // deeper figures are checked with tavlix-cli perft
    const Case cases[] = {
        {"english", "dup", English, English, 99},
        {"english", "dup", SuicideEnglish, English, 99},
        {"international", "unique", 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.RuleSet) + " preset " + std::to_string(c.Slot));
        auto r = MakeRules(GameKind::Draughts, c.Slot);
        auto numbering = MakeRules(GameKind::Draughts, c.NumberingSlot);
        int depthsChecked = 0;
        for (const auto& parts : lines) {
            if (parts.size() < 4 || parts[0] != c.RuleSet || parts[1] != c.Counting) continue;
            LoadPdnFen(*numbering, parts[2]);
            // Only the line that starts from the preset's start position.
            if (!r->BoardsEqual(numbering->Current, r->Start) ||
                numbering->Current.SideToMove != 0) {
                continue;
            }
            r->CopyPosition(r->Start, r->Current);
            Perft perft(*r);
            for (size_t d = 1; d <= c.MaxDepth && d + 2 < parts.size(); ++d) {
                const uint64_t want = std::stoull(parts[d + 2]);
                if (want > Budget) break;
                EXPECT_EQ(perft.Count(static_cast<int>(d)), want) << "depth " << d;
                ++depthsChecked;
            }
            EXPECT_TRUE(r->PositionsEqual(r->Current, r->Start));
        }
        EXPECT_GE(depthsChecked, 3);
    }
}

// ---------------------------------------------------------------------------------------------
// Generation.

// With captures compulsory the first capture found throws away the plain moves written before
// it (and the promotion flag they raised), and no plain move is written after it. Without the
// switch both kinds are listed in the order they are found: side 0 walks the board from the top
// row down, right to left; a man tries forward-left first.
TEST(DraughtsGenerator, CompulsoryCaptureDropsThePlainMoves) {
    const Rows rows = {
        "........",  //
        "........",  //
        ".P......",  // b6: two plain moves onto the row before the far row
        "....p...",  //
        "...P....",  // d4: a plain move, then the capture d4xf6
        "P.......",  // a3: a plain move found after the capture
        "........",  //
        "........",  //
    };
    auto r = MakeRules(GameKind::Draughts, English);
    SetBoard(*r, rows);
    EXPECT_EQ(Moves(*r), (std::vector<std::string>{"d4xf6"}));
    EXPECT_EQ(r->Gen.CaptureFlag, 2);
    EXPECT_EQ(r->Gen.PromotionFlag, 0);
    EXPECT_EQ(r->Gen.MaxPriority, 32 * 2 + 127);

    TGameOpt free = Preset(GameKind::Draughts, English);
    free.MustCapture = false;
    r = MakeRules(GameKind::Draughts, free);
    SetBoard(*r, rows);
    EXPECT_EQ(Moves(*r), (std::vector<std::string>{"b6-a7.", "b6-c7.", "d4-c5", "d4xf6", "a3-b4"}));
    // MovePriority: Centrality of the destination (8x8: 11 on the edge, 5 one square in, 13
    // and 14 further in) for plain moves and single jumps alike.
    EXPECT_EQ(Priorities(*r), (std::vector<int>{11, 5, 13, 13, 5}));
    EXPECT_EQ(r->Gen.CaptureFlag, 1);
    EXPECT_EQ(r->Gen.PromotionFlag, 2);
    EXPECT_EQ(r->Gen.MaxPriority, 32 * 1 + 127);

    r->Current = r->Start;
    r->GenerateMoves();
    EXPECT_EQ(r->Gen.CaptureFlag, 0);
    EXPECT_EQ(r->Gen.MaxPriority, 127);
}

// A man's capture ends where it reaches the far row (crowned) or the row before it, even where
// a king could go on; a branching man capture gives one move per branch, the first one found
// extending the record and the next copying the part they share. Longer captures sort first:
// 8 x PathLength + Centrality of the last landing square.
TEST(DraughtsGenerator, ManCapturesStopOnTheLastTwoRows) {
    struct Case {
        const char* What;
        Rows Board;
        int Side;
        std::vector<std::string> Moves;
        std::vector<int> Priorities;
        int PromotionFlag;
    };
    const Case cases[] = {
        {"crowned on the far row; a king would go on over e7",
         {"........", "..p.p...", ".P......", "........", "........", "........", "........",
          "........"},
         0,
         {"b6xd8=K"},
         {11},
         1},
        {"stops on the row before the far row; a king would go on over d6",
         {"........", "........", ".p.p....", "P.......", "........", "........", "........",
          "........"},
         0,
         {"a5xc7."},
         {5},
         2},
        {"side 1: two branches that both crown",
         {"........", "........", "........", "......p.", ".....P..", "........", "...P.P..",
          "........"},
         1,
         {"g5xe3xg1=K", "g5xe3xc1=K"},
         {8 * 4 + 11, 8 * 4 + 11},
         1},
    };
    auto r = MakeRules(GameKind::Draughts, English);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SetBoard(*r, c.Board, c.Side);
        EXPECT_EQ(Moves(*r), c.Moves);
        EXPECT_EQ(Priorities(*r), c.Priorities);
        EXPECT_EQ(r->Gen.PromotionFlag, c.PromotionFlag);
    }
}

// Kings step and capture one square in every direction, trying backward-right, backward-left,
// forward-right and forward-left in turn.
TEST(DraughtsGenerator, KingCaptures) {
    auto r = MakeRules(GameKind::Draughts, English);

    // Two different second jumps: two moves that share the first one.
    SetBoard(*r, {"........", "........", "........", "..p.p...", "........", "..p.....",
                  ".K......", "........"});
    EXPECT_EQ(Moves(*r), (std::vector<std::string>{"Kb2xd4xf6", "Kb2xd4xb6"}));
    EXPECT_EQ(Priorities(*r), (std::vector<int>{8 * 4 + 13, 8 * 4 + 5}));

    // Around a square of four pieces and back to the start, both ways round; at the start the
    // king is next to two pieces it has already taken and does not jump them again.
    SetBoard(*r, {"........", "........", ".p.k....", "........", ".p.p....", "..K.....",
                  "........", "........"});
    EXPECT_EQ(Moves(*r), (std::vector<std::string>{"Kc3xe5xc7xa5xc3", "Kc3xa5xc7xe5xc3"}));
    EXPECT_EQ(Priorities(*r), (std::vector<int>{8 * 8 + 13, 8 * 8 + 13}));

    // Making the loop leaves the king where it was and takes all four pieces; taking it back
    // restores everything.
    const Position before = r->Current;
    const UndoFields undo = UndoFields::Of(r->Current);
    r->MakeMove(r->MoveAt(0));
    EXPECT_EQ(testing::BoardRows(*r, r->Current),
              (Rows{" . . . .", ". . . . ", " . . . .", ". . . . ", " . . . .", ". K . . ",
                    " . . . .", ". . . . "}));
    EXPECT_EQ(r->Current.CapturedOf(-1), 3);
    EXPECT_EQ(r->Current.CapturedOf(-2), 1);
    r->SwitchSide();
    EXPECT_EQ(r->ConsistencyProblem(r->Current), "");
    r->SwitchSide();
    r->UnmakeMove(r->MoveAt(0));
    undo.RestoreInto(r->Current);
    EXPECT_TRUE(r->PositionsEqual(r->Current, before));
}

// Kings amid a lattice of enemy men on a large board have thousands of capture sequences; the
// list stops at MaxMoves records of complete captures and nothing is written past it.
TEST(DraughtsGenerator, CaptureTreesLargerThanTheListAreCut) {
    TGameOpt big = Preset(GameKind::Draughts, English);
    big.SquareX = big.SquareY = 16;
    auto r = MakeRules(GameKind::Draughts, big);
    Rows rows(16, std::string(16, '.'));
    for (int y = 1; y < 16; y += 2) {
        for (int x = 1; x < 16; x += 2)
            rows[15 - y][x] = 'p';
    }
    for (const int x : {4, 10}) {
        for (const int y : {4, 10})
            rows[15 - y][x] = 'K';
    }
    SetBoard(*r, rows);
    std::vector<uint8_t> exact(MaxMoves * sizeof(DraughtsMove));
    r->List = exact.data();
    r->GenerateMoves();
    ASSERT_EQ(r->MoveCount(), MaxMoves);
    for (int i = 0; i < MaxMoves; ++i) {
        const DraughtsMove m = MoveOf(*r, i);
        EXPECT_EQ(r->Current.Board[m.Path[0]], 2);
        EXPECT_GE(m.PathLength, 2);
        EXPECT_LE(m.PathLength, 14);
        EXPECT_EQ(Describe(*r, m).find('?'), std::string::npos) << Describe(*r, m);
    }
}

// The score is the ratio of the two material sums read as unsigned 16-bit values, plus the
// mobility bonus of the side to move: equal material 0, twice the opponent's +1024. Ratios too
// large for the score are held at +-32766; an opponent without material gives 32767.
TEST(DraughtsEvaluation, MaterialRatio) {
    // Twelve men against six, every man worth the same.
    auto r = MakeRules(GameKind::Draughts, English);
    r->Eval.ManValue0.fill(100);
    r->Eval.ManValue1.fill(100);
    const Rows twelveAgainstSix = {"........", "p.p.....", ".p.p.p.p", "........",
                                   "........", "P.P.P.P.", ".P.P.P.P", "P.P.P.P."};
    SetBoard(*r, twelveAgainstSix, 0);
    r->GenerateMoves();
    EXPECT_EQ(r->Gen.Sum, (std::array<int, 2>{1200, 600}));
    EXPECT_EQ(r->MoveCount(), 7);
    EXPECT_EQ(r->Gen.StaticEval, 1024 + 6);  // MobilityBonus[7] = 6
    SetBoard(*r, twelveAgainstSix, 1);
    r->GenerateMoves();
    EXPECT_EQ(r->MoveCount(), 7);
    EXPECT_EQ(r->Gen.StaticEval, -1024 + 6);

    // One piece a side: side 0's on a1, side 1's man on h8; each has one move (bonus 1).
    struct Case {
        int Own, Other;  // table values of side 0's piece and side 1's man
        bool King;       // side 0's piece is a king
        int Side;
        int Score;
    };
    const Case cases[] = {
        {200, 100, false, 0, 1024 + 1},
        {200, 100, false, 1, -1024 + 1},
        {300, 100, true, 0, 2048 + 1},
        {4000, 100, false, 0, 32766},  // 39936 is beyond the score range
        {4000, 100, false, 1, -32766 + 1},
        {7000, 100, false, 0, 32766},  // the 16-bit quotient overflows
        {7000, 100, false, 1, -32766 + 1},
        {65536 + 100, 100, false, 0, 1},  // read as 100 against 100
        {100, 0, false, 0, 32767},        // no bonus
        {0, 100, false, 0, 0},            // the side to move has nothing and no moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Own) + " against " + std::to_string(c.Other) + ", side " +
                     std::to_string(c.Side));
        const int a1 = r->SquareAt(0, 0), h8 = r->SquareAt(7, 7);
        (c.King ? r->Eval.KingValue : r->Eval.ManValue0)[a1] = c.Own;
        r->Eval.ManValue1[h8] = c.Other;
        Rows rows(8, "........");
        if (c.Own > 0) rows[7][0] = c.King ? 'K' : 'P';
        if (c.Other > 0) rows[0][7] = 'p';
        SetBoard(*r, rows, c.Side);
        r->GenerateMoves();
        EXPECT_EQ(r->Gen.Sum[0], c.Own);
        EXPECT_EQ(r->Gen.StaticEval, c.Score);
    }
}

// ---------------------------------------------------------------------------------------------
// Game end.

TEST(DraughtsGameEnd, ASideWithoutMovesOrPiecesLoses) {
    // The side without moves or pieces loses, whether it is to move or not; in the Suicide
    // preset it wins.
    const Rows blocked = {".p......", "P.......", "........", "........",
                          "........", "........", "........", "........"};
    const Rows blackOnly = {".p......", "........", "........", "........",
                            "........", "........", "........", "........"};
    struct Case {
        Rows Board;
        int Slot, Side;
        uint8_t State;
        const char* Result;
    };
    const Case cases[] = {
        // a7 is blocked by b8, which it cannot jump: the board ends behind it.
        {blocked, English, 0, EndStalemate, "0-1"},
        {blackOnly, English, 0, EndNoPiece, "0-1"},
        {blackOnly, English, 1, EndNoPiece, "0-1"},
        {blackOnly, SuicideEnglish, 0, EndNoPiece, "1-0"},
        {blackOnly, SuicideEnglish, 1, EndNoPiece, "1-0"},
    };
    for (const Case& c : cases) {
        auto r = MakeRules(GameKind::Draughts, c.Slot);
        SetBoard(*r, c.Board, c.Side);
        r->ResetRepetitions(r->Current);
        std::optional<GameVerdict> verdict;
        const GameEndReport report =
            r->GameEnd(r->Current, r->Start, 0, [&verdict](const GameVerdict& v) { verdict = v; });
        const std::string label = std::to_string(c.Slot) + "/" + std::to_string(c.Side);
        EXPECT_EQ(report.State, c.State) << label << " " << GameEndName(report.State);
        EXPECT_EQ(report.MovesLeft, 0) << label;
        ASSERT_TRUE(verdict.has_value()) << label;
        EXPECT_TRUE(verdict->Decisive) << label;
        EXPECT_EQ(ResultTexts[ResultAfterEnd(ResultNone, *verdict, c.Side)], c.Result) << label;
    }
}

// ---------------------------------------------------------------------------------------------
// Round trips.

// The forms a move is written in: the game-file form (style 0, display off) and the windows'
// forms in every square-name style, short and long.
struct Form {
    int Style;
    bool Short;
};
constexpr Form AllForms[] = {{0, true}, {1, true},  {1, false}, {2, true}, {2, false},
                             {3, true}, {3, false}, {4, true},  {4, false}};

// Every move of r's list, written in every form, reads back to itself with no message and is
// read to its end. Returns the failures so far (reporting only the first few).
int ExpectListReadsBack(Rules& r, const std::string& where, int failures) {
    for (int i = 0; i < r.MoveCount(); ++i) {
        for (const Form f : AllForms) {
            NotationSettings settings;
            settings.Style = f.Style;
            settings.Short = f.Short;
            const std::string text = MoveToText(r, r.MoveAt(i), f.Style != 0, settings);
            size_t pos = 0;
            std::string messages;
            const int got = TranslateMove(r, text, pos, messages, f.Style);
            if (got == i && messages.empty() && pos == text.size()) continue;
            if (++failures <= 10) {
                ADD_FAILURE() << where << ": move " << i << " style " << f.Style
                              << (f.Short ? " short" : " long") << " \"" << text << "\" read as "
                              << got << " pos " << pos << " " << messages;
            }
        }
    }
    return failures;
}

// The position text of r.Current read back (the text alone gives the board size) is the same
// position: board, side, counters and key. Captured counts are not part of the text.
int ExpectTextReadsBack(Rules& r, Rules& reader, const std::string& where, int failures) {
    const std::string text = PositionToText(r, r.Current);
    TGameOpt opt = r.Opt();
    opt.SquareX = opt.SquareY = 0;
    size_t pos = 0;
    std::string messages;
    const Position got = TextToPosition(reader, GameKind::Draughts, opt, text, pos, messages);
    const Position& want = r.Current;
    const bool same = messages.empty() && pos == text.size() && reader.Geo.Width == r.Geo.Width &&
                      reader.Geo.Height == r.Geo.Height && r.BoardsEqual(want, got) &&
                      want.SideToMove == got.SideToMove && want.Ply == got.Ply &&
                      want.LongDraw == got.LongDraw && want.Key() == got.Key();
    if (!same && ++failures <= 10) {
        ADD_FAILURE() << where << ": \"" << text << "\" read back as \""
                      << PositionToText(reader, got) << "\" " << messages;
    }
    return failures;
}

// Makes each move of a list in turn (keeping the ply count the way a game does) and calls
// visit in the position after it.
template <class Visit>
void ForEachChild(Rules& r, uint8_t* list, Visit visit) {
    const int n = r.MoveCount();
    for (int i = 0; i < n; ++i) {
        const Position saved = r.Current;
        r.MakeMove(list + i * sizeof(DraughtsMove));
        r.SwitchSide();
        ++r.Current.Ply;
        visit(i);
        r.CopyPosition(saved, r.Current);
    }
}

// Every move along the depth-2 trees of the preset start positions and of positions with kings,
// multi-jump captures and men about to crown reads back from every form of its text, and every
// position of those trees down to depth 2 reads back from its position text. The English preset
// numbers the squares from the bottom row, the Suicide English one from the top row.
TEST(DraughtsRoundTrip, MovesAndPositionsOfDepthTwoTrees) {
    struct Root {
        int Slot;
        Rows Board;  // empty: the preset's start position
        int Side;
    };
    const Rows captures = {"........", "........", ".p.p....", "........",
                           ".p.p.p..", "..K.....", ".....p..", "....P..."};
    const Rows quiet = {"........", "P.....p.", ".P......", "..k.....",
                        "........", "P.P.....", ".......K", "....K..."};
    const Rows international = {"..........", "..........", "...p.p....", "..........",
                                "...p.p....", "....K.....", "..........", "..P.P.....",
                                "...p......", ".........."};
    std::vector<Root> roots;
    for (int slot = 0; slot < PresetCount(GameKind::Draughts); ++slot)
        roots.push_back({slot, {}, 0});
    for (const int slot : {English, SuicideEnglish}) {
        for (const int side : {0, 1}) {
            roots.push_back({slot, captures, side});
            roots.push_back({slot, quiet, side});
        }
    }
    roots.push_back({0, international, 0});
    roots.push_back({0, international, 1});

    auto reader = std::make_unique<Rules>();
    std::vector<uint8_t> rootList(MaxMoves * MaxMoveBytes), childList(MaxMoves * MaxMoveBytes);
    int failures = 0, movesRead = 0;
    for (size_t k = 0; k < roots.size(); ++k) {
        const Root& root = roots[k];
        auto r = MakeRules(GameKind::Draughts, root.Slot);
        if (!root.Board.empty()) SetBoard(*r, root.Board, root.Side);
        const std::string where = "root " + std::to_string(k);
        r->List = rootList.data();
        r->GenerateMoves();
        movesRead += r->MoveCount();
        failures = ExpectListReadsBack(*r, where, failures);
        failures = ExpectTextReadsBack(*r, *reader, where, failures);
        ForEachChild(*r, rootList.data(), [&](int i) {
            const std::string child = where + " move " + std::to_string(i);
            r->List = childList.data();
            r->GenerateMoves();
            movesRead += r->MoveCount();
            failures = ExpectListReadsBack(*r, child, failures);
            failures = ExpectTextReadsBack(*r, *reader, child, failures);
            ForEachChild(*r, childList.data(), [&](int j) {
                failures =
                    ExpectTextReadsBack(*r, *reader, child + " " + std::to_string(j), failures);
            });
            r->List = rootList.data();
        });
    }
    EXPECT_GT(movesRead, 400);
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tvx::rules
