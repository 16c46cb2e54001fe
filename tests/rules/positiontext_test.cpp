/*
 * Reads position texts into rules objects, writes positions back as text, and compares boards,
 * counters, keys, messages and the board size that results. Tables pin exact texts and exact
 * messages, random positions go through a write and a read, and damaged texts need only leave a
 * sound position that survives a second round trip. The tables and random positions use a fresh
 * Rules object per read, because a read replaces the object's geometry and current position. The
 * damage test reuses two objects across all its texts instead, so state left over from one text
 * can show up in the next.
 */
#include "rules/positiontext.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::BoardRows;
using testing::MakeRules;
using testing::Sized;
using testing::Sq;
using Rows = std::vector<std::string>;

// The outcome of reading one text with a fresh rules object.
struct ReadResult {
    // Kept together with P because P's square numbers only make sense with the geometry that this
    // object was given by the read.
    std::unique_ptr<Rules> R = std::make_unique<Rules>();
    Position P;
    TGameOpt Opt;
    std::string Messages;
    size_t Pos = 0;
};

// opt is a copy that the read updates with the board size; the caller finds the result in Opt.
// start is an offset into text, and Pos returns the offset where reading stopped, counted from the
// start of text as well.
ReadResult Read(GameKind kind, std::string_view text, TGameOpt opt = {}, size_t start = 0) {
    ReadResult out;
    out.Opt = opt;
    out.Pos = start;
    out.P = TextToPosition(*out.R, kind, out.Opt, text, out.Pos, out.Messages);
    return out;
}

// Everything the text describes (the hands are not part of it).
void ExpectSamePosition(const Rules& r, const Position& want, const Position& got) {
    // One geometry serves both boards, so the caller must know that their sizes agree.
    EXPECT_TRUE(r.BoardsEqual(want, got)) << PositionToText(r, got);
    EXPECT_EQ(want.SideToMove, got.SideToMove);
    EXPECT_EQ(want.Ply, got.Ply);
    EXPECT_EQ(want.LongDraw, got.LongDraw);
    EXPECT_EQ(want.Castling, got.Castling);
    EXPECT_EQ(want.EpSquare, got.EpSquare);
    // The two keys may come from different routes, such as ComputeKey and the reader, and must
    // still agree.
    EXPECT_EQ(want.Key(), got.Key());
}

// Start positions, and positions from outside, written exactly as known; each reads back
// without a message to the same position and text.
TEST(PositionText, KnownTexts) {
    // IsStart marks texts that the preset's own start position must also produce; the others are
    // only read and written back.
    struct Case {
        GameKind Kind;
        int Slot;
        bool IsStart;
        const char* Text;
    };
    // Only chess texts carry castling and en-passant fields; the other kinds go from the side
    // letter straight to the two counters. The letter for side 0 depends on the kind: w in chess,
    // b in draughts, r in Shogi.
    const Case cases[] = {
        {GameKind::Chess, 0, true, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {GameKind::Chess, 2, true, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w - - 0 1"},
        {GameKind::Chess, 0, false, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {GameKind::Chess, 0, false, "r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6 0 17"},
        {GameKind::Draughts, 1, true, "pppp/pppp/pppp/4/4/PPPP/PPPP/PPPP b 0 1"},
        {GameKind::Draughts, 0, true, "ppppp/ppppp/ppppp/ppppp/5/5/PPPPP/PPPPP/PPPPP/PPPPP b 0 1"},
        {GameKind::Shogi, 0, true,
         "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL r 0 1"},
        {GameKind::Jungle, 0, true,
         "c5j/1w3t1/e1d1p1m/1__1__1/1__1__1/1__1__1/M1P1D1E/1T3W1/J5C b 0 1"},
        {GameKind::Gomoku, 2, true, "3/3/3 b 0 1"},
        {GameKind::Gomoku, 1, false, "7/7/7/7/3a3/2aA1A1 b 3 3"},
        {GameKind::Explosion, 0, true, "6/6/6/6/6/6 w 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto start = MakeRules(c.Kind, c.Slot);
        if (c.IsStart) {
            EXPECT_EQ(PositionToText(*start, start->Start), c.Text);
        }

        ReadResult got = Read(c.Kind, c.Text, Preset(c.Kind, c.Slot));
        EXPECT_EQ(got.Messages, "");
        // The whole text must be consumed, so a field left unread fails even when no message was
        // given.
        EXPECT_EQ(got.Pos, std::string_view(c.Text).size());
        EXPECT_EQ(PositionToText(*got.R, got.P), c.Text);
        EXPECT_EQ(got.R->ConsistencyProblem(got.P), "");
        if (c.IsStart) {
            ExpectSamePosition(*start, start->Start, got.P);
        }
    }
}

TEST(PositionText, ReadsFieldsAfterTheBoard) {
    const char* board = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
    const ReadResult full = Read(GameKind::Chess, std::string(board) + " b KQkq e3 12 30");
    EXPECT_EQ(full.Messages, "");
    EXPECT_EQ(full.P.SideToMove, 1);
    EXPECT_EQ(full.P.Castling, (std::array<uint8_t, 4>{1, 1, 1, 1}));
    EXPECT_EQ(full.P.EpSquare, Sq(*full.R, "e3"));
    EXPECT_EQ(full.P.LongDraw, 12u);
    // Move 30 with side 1 to move: 2 * (30 - 1) + 1 = 59.
    EXPECT_EQ(full.P.Ply, 59);
    EXPECT_EQ(full.R->ConsistencyProblem(full.P), "");
    EXPECT_EQ(full.R->Current.Key(), full.P.Key());
    // The read also has to set the state derived from the side to move, here the step table of
    // side 1.
    EXPECT_EQ(full.R->CurrentSteps, full.R->Geo.Steps[1]);

    // Flags in any order, extra blanks between the fields.
    const ReadResult loose = Read(GameKind::Chess, std::string(board) + "  w \tqK   -  7 4");
    EXPECT_EQ(loose.Messages, "");
    // K is entry 0 and q is entry 3, whatever their order in the text.
    EXPECT_EQ(loose.P.Castling, (std::array<uint8_t, 4>{1, 0, 0, 1}));
    // Square 0 stands for no en-passant square, which the text writes as "-".
    EXPECT_EQ(loose.P.EpSquare, 0);
    EXPECT_EQ(loose.P.LongDraw, 7u);
    // Move 4 with side 0 to move: 2 * (4 - 1) + 0 = 6.
    EXPECT_EQ(loose.P.Ply, 6);

    // A text that ends after the board: side 0 and zero counters.
    const ReadResult bare = Read(GameKind::Chess, "8/8/8/8/8/8/8/8");
    EXPECT_EQ(bare.Messages, "");
    EXPECT_EQ(bare.P.SideToMove, 0);
    EXPECT_EQ(bare.P.Ply, 0);
    EXPECT_EQ(bare.P.LongDraw, 0u);
    EXPECT_EQ(bare.P.EpSquare, 0);

    // Move number 0 is refused; the ply stays at the side to move.
    const ReadResult zero = Read(GameKind::Chess, "8/8/8/8/8/8/8/8 b - - 3 0");
    EXPECT_EQ(zero.Messages, "Game offset out of range\n");
    EXPECT_EQ(zero.P.SideToMove, 1);
    EXPECT_EQ(zero.P.Ply, 1);
    EXPECT_EQ(zero.P.LongDraw, 3u);

    // Reading stops after the move number, and may start inside a longer text.
    const std::string line = "fen: 8/8/8/8/8/8/8/8 w - - 0 1 ; rest";
    const ReadResult inside = Read(GameKind::Chess, line, {}, 5);
    EXPECT_EQ(inside.Messages, "");
    // Pos counts from the start of line, not from offset 5, hence the subtraction. It stops right
    // after the "1", before the blank.
    EXPECT_EQ(line.substr(5, inside.Pos - 5), "8/8/8/8/8/8/8/8 w - - 0 1");
}

TEST(PositionText, ReadsPiecesOfEveryCase) {
    const ReadResult chess = Read(GameKind::Chess, "k7/8/8/8/8/8/8/K7 w - - 0 1");
    // The sign of a board value gives the side: lower case is negative, upper case positive, with
    // the same code for both kings.
    EXPECT_EQ(chess.P.Board[Sq(*chess.R, "a8")], -6);
    EXPECT_EQ(chess.P.Board[Sq(*chess.R, "a1")], 6);

    // Promoted Shogi pieces take two characters; the letter after "+" gives the side.
    const ReadResult shogi = Read(GameKind::Shogi, "+p+S+B+Rk+l+N1p/9/9/9/9/9/9/9/4K4 b 0 1");
    EXPECT_EQ(shogi.Messages, "");
    std::vector<int> top;
    // SquareAt counts rows from the bottom, so y = 8 is the first row of the text. Its 15
    // characters fill nine cells, as each "+" joins the letter after it and "1" is one empty cell.
    for (int x = 0; x < 9; ++x)
        top.push_back(shogi.P.Board[shogi.R->SquareAt(x, 8)]);
    EXPECT_EQ(top, (std::vector<int>{-12, 15, 16, 17, -6, -14, 13, 0, -7}));
    EXPECT_EQ(shogi.P.SideToMove, 1);  // "b": Blue, the second side of Shogi
}

// Board problems: the messages, and the board size that is built regardless.
TEST(PositionText, ReportsBoardProblems) {
    struct Case {
        GameKind Kind;
        const char* Text;
        const char* Messages;
        int Width, Height;
    };
    // Outside draughts the first row sets the width, held to 2..23, and the number of rows sets
    // the height, at least 2: "30/23" gives 23 by 2. In draughts the width is the sum of the first
    // two rows' dark squares, 5 + 4 = 9. The second may differ from the first by one at most, so
    // "4/7" counts as 4 + 5 = 9 and "4/1" as 4 + 3 = 7. Messages come in the order the problems
    // are met, and their row numbers start at 1.
    const Case cases[] = {
        {GameKind::Chess, "8/8/8/8/8/8/8/8 w - - 0 1", "", 8, 8},
        {GameKind::None, "8/8/8/8/8/8/8/8 w - - 0 1", "", 8, 8},  // read as chess
        {GameKind::Chess, "9/8/9/9/9/9/9/9 w - - 0 1", "Row 2 size mishmash\n", 9, 8},
        {GameKind::Chess, "9/10/9/9/9/9/9/9 w - - 0 1", "Row 2 too long\n", 9, 8},
        {GameKind::Chess, "8/8/8 w", "", 8, 3},
        {GameKind::Chess, "8/8/8/12", "", 8, 4},  // the last row is not checked
        {GameKind::Chess, "8 w - - 0 1", "Less that 2 rows\n", 8, 2},
        {GameKind::Chess, "1/2/2 w", "Row 1 too short\nFirst row too short\n", 2, 3},
        {GameKind::Chess, "8/8/1/8/8/8/8/8", "Row 3 too short\n", 8, 8},
        {GameKind::Chess, "", "First row too short\nLess that 2 rows\n", 2, 2},
        {GameKind::Chess, "30/23", "Row 1 too long\n", 23, 2},
        // 23 chess columns leave room for 6 rows.
        {GameKind::Chess, "23/23/23/23/23/23/23", "Column overflow\n", 23, 6},
        {GameKind::Chess, "X7/8/8/8/8/8/8/8", "Unknown figure X\n", 8, 8},
        {GameKind::Chess, "8/8/8/#8/8/8/8/8 w", "Figure, integer or '/' expected but # found\n", 8,
         8},
        {GameKind::Chess, "8/8/+8/8 w", "Figure, integer or '/' expected but + found\n", 8, 4},
        {GameKind::Chess, "+P7/8 w", "Unknown figure +P\n", 8, 2},
        {GameKind::Shogi, "+K8/9", "Unknown figure +K\n", 9, 2},
        {GameKind::Jungle, "1__1__1/7", "", 7, 2},
        {GameKind::Chess, "8/8/8/8/8/8/8/8 w X - 0 1", "- expected\n", 8, 8},
        {GameKind::Chess, "8/8/8/8/8/8/8/8 w - 5 0 1", "ep square expected\n", 8, 8},
        // Draughts rows count dark squares; the first two rows give the width.
        {GameKind::Draughts, "5/4/5/4/5/4/5/4/5 b", "", 9, 9},
        {GameKind::Draughts, "4/5/4/5 b", "", 9, 4},
        {GameKind::Draughts, "4/4/3/5/4 b", "Row 3 size mishmash\nRow 4 too long\n", 8, 5},
        {GameKind::Draughts, "4/7/4/4 b", "Row 2 too long\n", 9, 4},
        {GameKind::Draughts, "4/1/4/4 b", "Row 2 size mishmash\n", 7, 4},
        {GameKind::Draughts, "/1/1 b", "Row 1 too short\nFirst row too short\n", 2, 3},
        {GameKind::Draughts, "4 b", "Less that 2 rows\n", 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const ReadResult got = Read(c.Kind, c.Text, Preset(c.Kind, 0));
        EXPECT_EQ(got.Messages, c.Messages);
        EXPECT_EQ(got.R->Geo.Width, c.Width);
        EXPECT_EQ(got.R->Geo.Height, c.Height);
        // The size actually built goes back into the options, so they match the geometry even when
        // the text asked for something else.
        EXPECT_EQ(got.Opt.SquareX, static_cast<uint32_t>(c.Width));
        EXPECT_EQ(got.Opt.SquareY, static_cast<uint32_t>(c.Height));
        // Must hold for the faulty texts too: a message does not excuse an unsound position.
        EXPECT_EQ(got.R->ConsistencyProblem(got.P), "");
    }
}

TEST(PositionText, BoardProblemsKeepWhatWasRead) {
    // The over-long row keeps its first nine cells.
    const ReadResult longRow = Read(GameKind::Chess, "8k/9p/9/9/9/9/9/K8 w - - 0 1");
    EXPECT_EQ(longRow.Messages, "Row 2 too long\n");
    // BoardRows lists the top row first, the same order as the text. "8k" makes the board nine
    // wide, so the p of "9p" would be a tenth cell.
    EXPECT_EQ(BoardRows(*longRow.R, longRow.P)[0], "........k");
    EXPECT_EQ(BoardRows(*longRow.R, longRow.P)[1], ".........");

    // A single row becomes the top row of a two-row board.
    const ReadResult single = Read(GameKind::Chess, "K2k w - - 0 1");
    // The cells are K, two empty, k, which makes the width 4; the added second row is empty.
    EXPECT_EQ(BoardRows(*single.R, single.P), (Rows{"K..k", "...."}));

    // Rows past the largest board that fits replace the last row.
    const ReadResult tall = Read(GameKind::Chess, "23/23/23/23/23/23/K22");
    // The board has six rows, so the seventh, "K22", ends up where the sixth was.
    EXPECT_EQ(BoardRows(*tall.R, tall.P).back(), "K......................");

    // Unknown figures and stray characters: the figure takes a cell, the character does not.
    const ReadResult odd = Read(GameKind::Chess, "Xk6/8/8/8/8/8/8/K#7 w - - 0 1");
    // X leaves its cell empty and pushes k to the second column. In "K#7" the # adds nothing, so K
    // and seven empty cells still make eight.
    EXPECT_EQ(BoardRows(*odd.R, odd.P).front(), ".k......");
    EXPECT_EQ(BoardRows(*odd.R, odd.P).back(), "K.......");

    // Draughts entries fill the dark squares of each row from the left.
    const ReadResult draughts = Read(GameKind::Draughts, "1k2/P1p1/4/2K1 w 0 1");
    // Light squares print as blanks. "1k2" names the four dark squares of the top row: empty, k,
    // empty, empty. The dark squares shift by one column from row to row.
    EXPECT_EQ(BoardRows(*draughts.R, draughts.P),
              (Rows{" . k . .", "P . p . ", " . . . .", ". . K . "}));
    EXPECT_EQ(draughts.P.SideToMove, 1);
}

// Positions of every kind, preset and some other board sizes, filled at random from each
// kind's pieces with random counters, flags and en-passant squares, are written and read back
// unchanged.
TEST(PositionText, RoundTripsRandomPositions) {
    std::vector<std::pair<GameKind, TGameOpt>> games;
    for (int k = 1; k < GameKindCount; ++k) {
        const auto kind = static_cast<GameKind>(k);
        for (int slot = 0; slot < PresetCount(kind); ++slot)
            games.emplace_back(kind, Preset(kind, slot));
    }
    // Odd and even draughts widths are both needed, since with an odd width neighbouring rows hold
    // different numbers of dark squares. The list also has the smallest board, 2 by 2, and several
    // at the full width of 23.
    const std::tuple<GameKind, uint32_t, uint32_t> sizes[] = {
        {GameKind::Draughts, 9, 9},   {GameKind::Draughts, 8, 7},  {GameKind::Draughts, 9, 8},
        {GameKind::Draughts, 2, 2},   {GameKind::Draughts, 3, 5},  {GameKind::Draughts, 23, 18},
        {GameKind::Draughts, 22, 20}, {GameKind::Chess, 5, 5},     {GameKind::Chess, 8, 12},
        {GameKind::Chess, 23, 6},     {GameKind::Shogi, 11, 11},   {GameKind::Gomoku, 23, 19},
        {GameKind::Jungle, 9, 11},    {GameKind::Explosion, 2, 3}, {GameKind::Explosion, 23, 19},
    };
    for (const auto& [kind, w, h] : sizes)
        games.emplace_back(kind, Sized(kind, 0, w, h));

    // The seed is fixed and the output of mt19937 is set by the standard. Using % instead of a
    // library distribution, whose results may differ between implementations, gives the same
    // positions everywhere.
    std::mt19937 rng(20240611);
    auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (const auto& [kind, opt] : games) {
        const auto r = MakeRules(kind, opt);
        std::vector<int> codes;
        for (int code = 1; code <= InfoOf(kind).LargestPiece; ++code) {
            // Codes without a letter of their own show as "?" and could not be read back, so they
            // are never placed.
            if (PieceLetter(kind, code) != "?") codes.push_back(code);
        }
        // Round 0 keeps the start position untouched; the other eleven are random.
        for (int round = 0; round < 12; ++round) {
            Position want = r->Start;
            if (round > 0) {
                for (int k = 0; k < r->Geo.SquareCount; ++k) {
                    // About half the squares stay empty, which mixes runs of empty cells with
                    // pieces in the text.
                    const int code = below(2) ? 0 : codes[below(static_cast<int>(codes.size()))];
                    want.Board[r->Geo.SquareList[k]] = static_cast<int8_t>(below(2) ? code : -code);
                }
                want.SideToMove = below(2);
                // The text holds only a move number and a side, so the ply's parity has to match
                // the side. Side 1 with a draw of 7 gives ply 15, which is move 8 and reads back
                // as 2 * 7 + 1.
                want.Ply = want.SideToMove + 2 * below(400);
                want.LongDraw = static_cast<uint32_t>(below(300));
                // Other kinds have no text fields for these, so random values there would be lost
                // on the way.
                if (kind == GameKind::Chess) {
                    for (uint8_t& flag : want.Castling)
                        flag = static_cast<uint8_t>(below(2));
                    // The square need not fit the board's pawns: the reader takes it as written.
                    want.EpSquare = static_cast<uint8_t>(
                        below(2) ? 0 : r->Geo.SquareList[below(r->Geo.SquareCount)]);
                }
                // The fields above were set directly, so the key is stale until now and the
                // comparison after reading would fail.
                r->ComputeKey(want);
            }
            const std::string text = PositionToText(*r, want);
            SCOPED_TRACE(text);

            // The text alone decides the board size.
            TGameOpt readOpt = opt;
            // With the size cleared, a right size in the result can only come from the text.
            readOpt.SquareX = readOpt.SquareY = 0;
            const ReadResult got = Read(kind, text, readOpt);
            EXPECT_EQ(got.Messages, "");
            EXPECT_EQ(got.Pos, text.size());
            // Stops here on a mismatch, because the board comparison below uses r's geometry for
            // both positions.
            ASSERT_EQ(got.R->Geo.Width, r->Geo.Width);
            ASSERT_EQ(got.R->Geo.Height, r->Geo.Height);
            ExpectSamePosition(*r, want, got.P);
            EXPECT_EQ(PositionToText(*got.R, got.P), text);
        }
    }
}

// Checks what must hold after reading any text at all: a sound position that is also the
// current one, pos within the text, whole message lines, and a position the writer describes
// exactly (reading its text again changes nothing and reports nothing).
void ExpectSoundRead(Rules& r, Rules& again, GameKind kind, std::string_view text) {
    // The checks are ASSERTs, which leave only this function; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop at the first bad text.
    size_t pos = 0;
    std::string messages;
    // GameKind::None is read as chess, so it takes the chess options.
    TGameOpt opt = Preset(kind == GameKind::None ? GameKind::Chess : kind, 0);
    const Position p = TextToPosition(r, kind, opt, text, pos, messages);
    ASSERT_EQ(r.ConsistencyProblem(p), "");
    ASSERT_LE(pos, text.size());
    ASSERT_EQ(r.Current.Key(), p.Key());
    ASSERT_TRUE(messages.empty() || messages.back() == '\n');

    const std::string written = PositionToText(r, p);
    size_t pos2 = 0;
    std::string messages2;
    // Uses a second object so that r keeps the geometry needed to compare p with p2. The messages
    // must be empty now, even if the first text was faulty, as the writer produced this one.
    const Position p2 = TextToPosition(again, kind, opt, written, pos2, messages2);
    ASSERT_EQ(messages2, "") << written;
    ASSERT_EQ(again.Geo.Width, r.Geo.Width) << written;
    ASSERT_EQ(again.Geo.Height, r.Geo.Height) << written;
    ASSERT_TRUE(r.BoardsEqual(p, p2)) << written;
    ASSERT_EQ(p.Key(), p2.Key()) << written;
    ASSERT_EQ(p.Ply, p2.Ply) << written;
    ASSERT_EQ(p.LongDraw, p2.LongDraw) << written;
}

TEST(PositionText, SurvivesDamagedText) {
    const std::pair<GameKind, std::string> seeds[] = {
        {GameKind::Chess, "r3k2r/pp3ppp/8/3pP3/8/8/PPP2PPP/R3K2R w Kq d6 12 30"},
        {GameKind::Shogi, "ln1gk2nl/1r4+Sb1/p+pp1ppp1p/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL r 4 9"},
        {GameKind::Draughts, "1p1k1/pp2/K4/4/5/2P1/5/4/P1p2 w 3 14"},
        {GameKind::Jungle, "c5j/1w3t1/e1d1p1m/1__1__1/1__1__1/1__1__1/M1P1D1E/1T3W1/J5C b 0 1"},
        {GameKind::Explosion, "aB4/1c1A2/6/2Dd2/6/C4b w 5 7"},
        {GameKind::Gomoku, "7/7/7/7/3a3/2aA1A1 b 3 3"},
    };
    // The length is given because the literal starts with a NUL byte, at which the plain
    // constructor would stop. The set mixes bytes that mean something in some texts, such as / + _
    // and digits, with ones that do not.
    const std::string bytes = std::string("\0\xFF/9+ _-aZkKpw", 14);
    auto r = std::make_unique<Rules>();
    auto again = std::make_unique<Rules>();
    for (const auto& [kind, text] : seeds) {
        SCOPED_TRACE(text);
        // Runs from the empty text to the whole one, so the text is cut off inside every field
        // once.
        for (size_t n = 0; n <= text.size(); ++n)
            ASSERT_NO_FATAL_FAILURE(ExpectSoundRead(*r, *again, kind, text.substr(0, n)));
        for (size_t i = 0; i < text.size(); ++i) {
            std::string damaged = text;
            for (char b : bytes) {
                damaged[i] = b;
                ASSERT_NO_FATAL_FAILURE(ExpectSoundRead(*r, *again, kind, damaged));
            }
            // damaged[i] holds the last substitute by now; erasing it leaves the seed text without
            // its character i.
            damaged.erase(i, 1);
            ASSERT_NO_FATAL_FAILURE(ExpectSoundRead(*r, *again, kind, damaged));
        }
    }

    // Aims at number overflow, far too many rows or cells, and fields that break off. 4294967296
    // is one more than a uint32_t holds, and 2147483648 one more than a 32-bit int.
    const std::string garbage[] = {
        "99999999999999999999",
        "99999999999999999999/99999999999999999999/1 w - - 99999999999999999999 "
        "99999999999999999999",
        "8/8/8/8/8/8/8/8 w KQkq e99999999999999999999 4294967296 2147483648",
        std::string(600, '/'),
        std::string(600, '/') + " b",
        std::string(10000, 'P') + "/8",
        std::string(10000, '+'),
        "8/8 w KQkqKQkqKQkqKQkq",
        "8/8 w - e",
        "8/8 w - E",
    };
    // Starts at kind 0, unlike the random test, so each text is tried with every kind, whether or
    // not its letters suit it.
    for (int k = 0; k < GameKindCount; ++k) {
        for (const std::string& text : garbage) {
            // Some texts run to 10000 characters, so the trace shows only the first 80.
            SCOPED_TRACE(text.substr(0, 80));
            ASSERT_NO_FATAL_FAILURE(ExpectSoundRead(*r, *again, static_cast<GameKind>(k), text));
        }
    }
}

}  // namespace
}  // namespace tvx::rules
