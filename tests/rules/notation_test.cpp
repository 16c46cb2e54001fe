/*
 * Checks moves as text in both directions: MoveToText turns a move record into a string, and Read
 * turns a string back into an index in the current move list, with a stop position and messages.
 * One Rules object carries the state they share: the position in Current, the move list and the
 * options. A position and any pieces in hand must be set first, then the list built, then moves
 * looked up, because short texts depend on which other moves share a target square. Lists are
 * generated for real positions or filled by hand with records of the game's own type. The
 * round-trip tests join both directions, and the last tests feed damaged text to the reader.
 */
#include "rules/notation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "roundtrip.h"
#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::Display;
using testing::ExpectListReadsBack;
using testing::GenerateWithMarks;
using testing::MakeRules;
using testing::Read;
using testing::Reading;
using testing::Sq;

// Loads the board, side, castling and en-passant fields of a chess FEN into r.Current.
void LoadFen(Rules& r, std::string_view fen) {
    std::istringstream in{std::string(fen)};
    // A field absent from the text keeps its "-", so a FEN that stops after the side loads with no
    // castling rights and no en-passant square. Counters after the fourth field are not read.
    std::string board, side, castling = "-", ep = "-";
    in >> board >> side >> castling >> ep;
    Position p;
    p.Board = r.EmptyBoard;
    // A FEN starts at the top row, so y counts down while x counts up. For the row "1N5K" the 1
    // moves x to 1, N lands on file b, the 5 moves x from 2 to 7 and K lands on file h.
    int x = 0, y = r.Geo.MaxY;
    for (const char c : board) {
        if (c == '/') {
            --y;
            x = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            x += c - '0';
        } else {
            const int code = r.PieceFromLetter(static_cast<char>(std::toupper(c)));
            // ASSERT leaves this function only: r.Current keeps its previous position and the
            // calling test carries on. The macro also requires the function to return void.
            ASSERT_NE(code, 0) << fen;
            // Letters are looked up in upper case; the sign of the stored code tells the sides
            // apart, with lower-case (black) pieces negative.
            p.Board[r.SquareAt(x++, y)] = static_cast<int8_t>(std::islower(c) ? -code : code);
        }
    }
    p.SideToMove = side == "b" ? 1 : 0;
    // Slots 0 to 3 follow the order K, Q, k, q, so slots 0 and 1 are White's rights and 2 and 3
    // are Black's.
    for (int i = 0; i < 4; ++i)
        p.Castling[i] = castling.find("KQkq"[i]) != std::string::npos;
    if (ep != "-") p.EpSquare = static_cast<uint8_t>(Sq(r, ep.c_str()));
    // The key is computed once all the fields are set, and before the copy, so that Current
    // receives a key that matches its contents. The move list is not rebuilt here; callers must
    // generate it before they look up moves.
    r.ComputeKey(p);
    r.CopyPosition(p, r.Current);
}

// Returns the first list index whose squares and Special both match. Special must be given for
// double steps, castling, en passant and promotions, where it holds the new piece's code (5 for
// "=Q", 2 for "=N"). A miss records a failure but does not stop the test, so callers can receive
// -1. The list must hold PieceMove records.
int FindMove(Rules& r, const char* from, const char* to, uint8_t special = SpecialNone) {
    for (int i = 0; i < r.MoveCount(); ++i) {
        const PieceMove& m = r.PieceMoveAt(i);
        if (m.From == Sq(r, from) && m.To == Sq(r, to) && m.Special == special) return i;
    }
    ADD_FAILURE() << "no move " << from << "-" << to << " special " << int(special);
    return -1;
}

// Writes the listed move found by FindMove. A missing move gives "?", which matches no expected
// text, so the caller's comparison fails too instead of reading slot -1.
std::string Text(Rules& r, const char* from, const char* to, uint8_t special = SpecialNone,
                 bool display = false, NotationSettings s = {}, std::string_view sign = "x") {
    const int i = FindMove(r, from, to, special);
    return i < 0 ? std::string("?") : MoveToText(r, r.MoveAt(i), display, s, sign);
}

// Replaces the move list with hand-made records, bypassing the generator. M must be the record
// type of r's game, since the bytes are copied into the slots as they are and later read back as
// that type.
template <class M>
void SetList(Rules& r, const std::vector<M>& moves) {
    for (size_t i = 0; i < moves.size(); ++i) {
        std::memcpy(r.MoveAt(static_cast<int>(i)), &moves[i], sizeof(M));
    }
    // The count is what ends the list; older records beyond it stay in memory but are no longer
    // part of it.
    r.Gen.GenMoveCount = static_cast<int>(moves.size());
}

// ---------------------------------------------------------------------------------------------

TEST(NotationSquareName, StylesOfOneSquare) {
    auto chess = MakeRules(GameKind::Chess);
    const int e4 = Sq(*chess, "e4");
    EXPECT_EQ(SquareName(*chess, e4, 0).Full(), "e4");
    EXPECT_EQ(SquareName(*chess, e4, 1).Full(), "e4");
    // With x = 4 and y = 3 for e4, style 2 writes the file as x + 1 and the rank as a letter,
    // giving 5 and d. Style 4 below writes the zero-based x and y, giving 43.
    EXPECT_EQ(SquareName(*chess, e4, 2).Full(), "5d");
    EXPECT_EQ(SquareName(*chess, e4, 3).Full(), "29");  // 8 * 3 + 4 + 1
    EXPECT_EQ(SquareName(*chess, e4, 3).Rank, "");
    EXPECT_EQ(SquareName(*chess, e4, 4).Full(), "43");
    EXPECT_EQ(SquareName(*chess, e4, 1).File, "e");
    EXPECT_EQ(SquareName(*chess, e4, 1).Rank, "4");

    auto shogi = MakeRules(GameKind::Shogi);
    EXPECT_EQ(SquareName(*shogi, shogi->SquareAt(6, 6), 0).Full(), "7g");
    auto gomoku = MakeRules(GameKind::Gomoku);
    EXPECT_EQ(SquareName(*gomoku, gomoku->SquareAt(14, 14), 0).Full(), "o15");
    // The board is 15 wide, so the top right corner is 15 * 14 + 14 + 1 = 225.
    EXPECT_EQ(SquareName(*gomoku, gomoku->SquareAt(14, 14), 3).Full(), "225");
    EXPECT_EQ(SquareName(*gomoku, gomoku->SquareAt(12, 10), 4).Full(), "1210");
}

// The numeric style of draughts counts the dark squares 1, 2, 3, ... row by row: from the top
// row when LongestJump is set, otherwise from the bottom row, right to left.
TEST(NotationSquareName, DraughtsNumbersForBothLongestJumpSettings) {
    auto international = MakeRules(GameKind::Draughts, 0);  // 10x10, LongestJump on
    auto english = MakeRules(GameKind::Draughts, 1);        // 8x8, LongestJump off
    ASSERT_TRUE(international->Opt().LongestJump);
    ASSERT_FALSE(english->Opt().LongestJump);
    struct Case {
        const Rules* R;
        int X, Y;
        const char* Name;
    };
    // On the 10x10 board the top row holds 1 to 5 at x = 1, 3, 5, 7, 9, and the next row starts
    // with 6 at x = 0. On the 8x8 board the bottom row holds 1 to 4 at x = 6, 4, 2, 0, and the
    // next row starts with 5 at x = 7.
    for (const Case& c : {
             Case{international.get(), 1, 9, "1"},
             Case{international.get(), 9, 9, "5"},
             Case{international.get(), 0, 8, "6"},
             Case{international.get(), 8, 0, "50"},
             Case{english.get(), 6, 0, "1"},
             Case{english.get(), 0, 0, "4"},
             Case{english.get(), 7, 1, "5"},
             Case{english.get(), 1, 7, "32"},
         }) {
        EXPECT_EQ(SquareName(*c.R, c.R->SquareAt(c.X, c.Y), 0).Full(), c.Name) << c.X << "," << c.Y;
    }
    // Every playable square gets its own number, from 1 to the number of squares.
    for (const Rules* r : {international.get(), english.get()}) {
        // A set drops duplicates, so a full-sized set with least member 1 and greatest member
        // SquareCount can only be the unbroken run of numbers between them.
        std::set<int> numbers;
        for (int k = 0; k < r->Geo.SquareCount; ++k) {
            numbers.insert(SquareNumber(r->Geo, r->Geo.SquareList[k]));
        }
        EXPECT_EQ(static_cast<int>(numbers.size()), r->Geo.SquareCount);
        EXPECT_EQ(*numbers.begin(), 1);
        EXPECT_EQ(*numbers.rbegin(), r->Geo.SquareCount);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(NotationWriter, ChessForms) {
    auto r = MakeRules(GameKind::Chess);
    GenerateWithMarks(*r);
    // The first argument of Display is the square style; false for the second asks for the long
    // form, with the origin square written out.
    const NotationSettings longForm = Display(1, false);
    EXPECT_EQ(Text(*r, "g1", "f3"), "Nf3");
    EXPECT_EQ(Text(*r, "e2", "e4", SpecialDoubleStep), "e4");
    EXPECT_EQ(Text(*r, "g1", "f3", 0, true, longForm), "Ng1-f3");
    EXPECT_EQ(Text(*r, "e2", "e4", SpecialDoubleStep, true, longForm), "e2-e4");
    // Game files ignore the windows' settings.
    EXPECT_EQ(Text(*r, "g1", "f3", 0, false, Display(3, false)), "Nf3");
    // f3 has x = 5 and y = 2, so style 2 names it 6c.
    EXPECT_EQ(Text(*r, "g1", "f3", 0, true, Display(2, true)), "N6c");
    // A null pointer stands for the null move and gives the same text in both modes.
    EXPECT_EQ(MoveToText(*r, nullptr, false, {}), "--");
    EXPECT_EQ(MoveToText(*r, nullptr, true, longForm), "--");
}

TEST(NotationWriter, ChessDisambiguation) {
    auto r = MakeRules(GameKind::Chess);
    LoadFen(*r, "k7/8/8/8/8/5N2/8/1N5K w - - 0 1");
    GenerateWithMarks(*r);
    // Both knights reach d2, so the origin file is added. Only the b1 knight reaches c3, so "Nc3"
    // below needs nothing more.
    EXPECT_EQ(Text(*r, "b1", "d2"), "Nbd2");
    EXPECT_EQ(Text(*r, "f3", "d2"), "Nfd2");
    EXPECT_EQ(Text(*r, "b1", "c3"), "Nc3");
    EXPECT_EQ(Text(*r, "b1", "d2", 0, true, Display(1, false)), "Nb1-d2");

    LoadFen(*r, "7k/8/8/8/4R3/8/8/K3R3 w - - 0 1");  // rooks e1 and e4 share the file
    GenerateWithMarks(*r);
    EXPECT_EQ(Text(*r, "e1", "e2"), "R1e2");
    EXPECT_EQ(Text(*r, "e4", "e2"), "R4e2");
    EXPECT_EQ(Text(*r, "e1", "d1"), "Rd1");

    // A third rook on another file needs file and rank.
    LoadFen(*r, "7k/8/8/8/4R3/8/6R1/K3R3 w - - 0 1");
    GenerateWithMarks(*r);
    // Each rival move to the same square adds what tells it apart: the rook on e4 shares the file,
    // which calls for the rank, and the rook on g2 stands on another file, which calls for the
    // file. The g2 rook has no rival on its own file, so "Rge2" leaves out the rank.
    EXPECT_EQ(Text(*r, "e1", "e2"), "Re1e2");
    EXPECT_EQ(Text(*r, "g2", "e2"), "Rge2");
    // Style 3 has no rank part: a rank is given by the whole origin number.
    EXPECT_EQ(Text(*r, "e4", "e2", 0, true, Display(3, true)), "R2913");
}

TEST(NotationWriter, ChessCapturesPromotionsCastlingAndMarks) {
    auto r = MakeRules(GameKind::Chess);
    LoadFen(*r, "r3k2r/1P6/8/3pP3/4P3/8/8/R3K2R w KQkq d6 0 1");
    GenerateWithMarks(*r);
    EXPECT_EQ(Text(*r, "e4", "d5"), "exd5");
    EXPECT_EQ(Text(*r, "e4", "d5", 0, true, Display(1, false)), "e4xd5");
    // The expected literal is split after \xd7 because a hex escape takes in every hex digit that
    // follows; joined up, the "d5" would become part of the escape.
    EXPECT_EQ(Text(*r, "e4", "d5", 0, true, {}, "\xd7"),
              "e\xd7"
              "d5");
    EXPECT_EQ(Text(*r, "e5", "d6", SpecialEnPassant), "exd6");
    // The "ep" suffix belongs to display text; the game-file form of the same move above is plain
    // "exd6".
    EXPECT_EQ(Text(*r, "e5", "d6", SpecialEnPassant, true, {}), "exd6ep");
    EXPECT_EQ(Text(*r, "e5", "d6", SpecialEnPassant, true, Display(1, false)), "e5xd6ep");
    // A queen on b8 attacks the king on e8 along the empty squares c8 and d8, hence the "+". The
    // knight promotion below gives no check and gets no sign.
    EXPECT_EQ(Text(*r, "b7", "b8", 5), "b8=Q+");
    EXPECT_EQ(Text(*r, "b7", "b8", 2), "b8=N");
    EXPECT_EQ(Text(*r, "b7", "a8", 5), "bxa8=Q+");
    EXPECT_EQ(Text(*r, "e1", "g1", SpecialCastleMaxX), "O-O");
    EXPECT_EQ(Text(*r, "e1", "c1", SpecialCastle0), "O-O-O");
    EXPECT_EQ(Text(*r, "a1", "a8"), "Rxa8+");

    // The mark comes from the Mark byte that CheckMark fills.
    LoadFen(*r, "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2");
    GenerateWithMarks(*r);
    EXPECT_EQ(Text(*r, "d8", "h4"), "Qh4#");
    // The white pawn on d2 blocks the line from b4 to the king on e1, so there is no sign. In the
    // next position that pawn stands on d4 and the same bishop move gives check.
    EXPECT_EQ(Text(*r, "f8", "b4"), "Bb4");
    EXPECT_EQ(Text(*r, "d8", "h4", 0, true, Display(1, false)), "Qd8-h4#");
    LoadFen(*r, "rnbqkbnr/pppp1ppp/4p3/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 2");
    GenerateWithMarks(*r);
    EXPECT_EQ(Text(*r, "f8", "b4"), "Bb4+");
}

TEST(NotationWriter, CrazyhouseDrops) {
    auto r = MakeRules(GameKind::Chess, 3);
    LoadFen(*r, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // A negative code addresses side 0's hand, as pieces taken from the other side. The hand is
    // set after LoadFen, which replaces the whole of Current, and before the generation that lists
    // the drops.
    r->Current.CapturedOf(-2) = 1;
    r->Current.CapturedOf(-1) = 1;
    GenerateWithMarks(*r);
    // Drops are matched by piece and target square, since they have no origin square to pass to
    // FindMove.
    const auto drop = [&](int piece, const char* square, bool display = false,
                          NotationSettings s = {}) {
        for (int i = 0; i < r->MoveCount(); ++i) {
            const PieceMove& m = r->PieceMoveAt(i);
            if (m.Special == SpecialDrop && m.Piece == piece && m.To == Sq(*r, square)) {
                return MoveToText(*r, r->MoveAt(i), display, s);
            }
        }
        return std::string("no such drop");
    };
    EXPECT_EQ(drop(1, "e4"), "@e4");  // pawns have no letter
    EXPECT_EQ(drop(2, "d6"), "N@d6+");
    EXPECT_EQ(drop(2, "e4", true, Display(2, false)), "N@-5d");  // the long form adds "-"
}

// PathLength counts the steps, not the squares: a plain move has length 1 and uses Path[0] and
// Path[1].
DraughtsMove Plain(const Rules& r, int x0, int y0, int x1, int y1, int piece = 1,
                   uint8_t promotion = 0) {
    DraughtsMove m;
    m.PathLength = 1;
    m.Path[0] = static_cast<uint8_t>(r.SquareAt(x0, y0));
    m.Path[1] = static_cast<uint8_t>(r.SquareAt(x1, y1));
    m.Piece = static_cast<int8_t>(piece);
    m.Promotion = promotion;
    return m;
}

// A capture from (x, y) by diagonal jumps of dx, dy each.
DraughtsMove Capture(const Rules& r, int x, int y, std::initializer_list<std::pair<int, int>> jumps,
                     int piece = 1, uint8_t promotion = 0) {
    DraughtsMove m;
    m.Path[0] = static_cast<uint8_t>(r.SquareAt(x, y));
    // Each jump adds two path entries, the jumped square and then the landing square, so even
    // entries are squares the piece stands on. Two jumps of (-1, 1) from g3 store g3, f4, e5, d6,
    // c7 and end with PathLength 4.
    int k = 0;
    for (const auto& [dx, dy] : jumps) {
        if (k == 2 * MaxJumps) break;  // a record holds seven jumps
        m.Path[++k] = static_cast<uint8_t>(r.SquareAt(x + dx, y + dy));
        x += 2 * dx;
        y += 2 * dy;
        m.Path[++k] = static_cast<uint8_t>(r.SquareAt(x, y));
        // Here k is already even, so k / 2 numbers the victims from 1: the first jump gives 2 / 2
        // = 1.
        m.SetVictim(k / 2, -1);
    }
    m.PathLength = static_cast<uint8_t>(k);
    m.Piece = static_cast<int8_t>(piece);
    m.Promotion = promotion;
    return m;
}

// Draughts moves of side 0 (moving up the board); the board itself plays no part in notation.
std::vector<DraughtsMove> DraughtsList(const Rules& r) {
    // Crowning rows are taken from the top of the board so that the same list suits both 8x8 and
    // 10x10. The remaining coordinates fit the smaller board.
    const int top = r.Geo.MaxY;
    return {
        Plain(r, 2, 2, 3, 3),                    // two men reach the same square
        Plain(r, 4, 2, 3, 3),                    //
        Plain(r, 0, 2, 1, 3),                    // the only move to its square
        Capture(r, 6, 2, {{-1, 1}, {-1, 1}}),    // two pieces
        Plain(r, 2, top - 1, 1, top, 1, 1),      // crowns
        Plain(r, 5, top - 2, 6, top - 1, 1, 2),  // ends one row before crowning
        Plain(r, 7, 5, 6, 4, 2),                 // a king
        Capture(r, 7, 1, {{-1, 1}}, 2),          // a king's capture
    };
}

TEST(NotationWriter, DraughtsMoves) {
    auto r = MakeRules(GameKind::Draughts, 1);  // English: 8x8, numbered from the bottom row
    SetList(*r, DraughtsList(*r));
    const auto text = [&](int i, bool display = false, NotationSettings s = {}) {
        return MoveToText(*r, r->MoveAt(i), display, s);
    };
    // Moves 0 and 1 both end on 15, so each text names its origin. Move 2 has its target to itself
    // and shrinks to "16" in the short form.
    EXPECT_EQ(text(0), "11-15");
    EXPECT_EQ(text(1), "10-15");
    EXPECT_EQ(text(2), "16");
    EXPECT_EQ(text(2, true, Display(0, false)), "12-16");
    // A capture names its origin and every landing square, even when no other move ends there; the
    // jumped squares in between are left out. Here g3, e5 and c7 are 9, 18 and 27.
    EXPECT_EQ(text(3), "9x18x27");
    EXPECT_EQ(text(3, true, Display(1, true)), "g3xe5xc7");
    EXPECT_EQ(text(4), "32=K");
    EXPECT_EQ(text(5), "25");
    // Promotion value 2 shows as a trailing dot in display text and leaves no trace in the
    // game-file form above, while value 1 writes "=K".
    EXPECT_EQ(text(5, true, {}), "25.");
    EXPECT_EQ(text(5, true, Display(1, false)), "f6-g7.");
    EXPECT_EQ(text(6), "K17");
    EXPECT_EQ(text(7), "K5x14");
}

TEST(NotationWriter, StoneAndJungleMoves) {
    auto gomoku = MakeRules(GameKind::Gomoku);
    StoneMove stone;
    stone.SetSquare(gomoku->SquareAt(7, 7));
    EXPECT_EQ(MoveToText(*gomoku, MoveBytes(stone), false, {}), "h8");
    // The centre square (7, 7) is 15 * 7 + 7 + 1 = 113.
    EXPECT_EQ(MoveToText(*gomoku, MoveBytes(stone), true, Display(3, true)), "113");
    // Square 0 and a square just past LastSquare lie off the board on either side; both are
    // written as the null move instead of being turned into a name.
    stone.SetSquare(0);
    EXPECT_EQ(MoveToText(*gomoku, MoveBytes(stone), false, {}), "--");
    stone.SetSquare(gomoku->Geo.LastSquare + 1);
    EXPECT_EQ(MoveToText(*gomoku, MoveBytes(stone), false, {}), "--");

    auto explosion = MakeRules(GameKind::Explosion);
    stone.SetSquare(explosion->SquareAt(0, 0));
    EXPECT_EQ(MoveToText(*explosion, MoveBytes(stone), false, {}), "a1");
    EXPECT_EQ(MoveToText(*explosion, MoveBytes(stone), true, Display(4, true)), "00");

    auto jungle = MakeRules(GameKind::Jungle);
    PieceMove rat;
    rat.From = static_cast<uint8_t>(jungle->SquareAt(0, 2));
    rat.To = static_cast<uint8_t>(jungle->SquareAt(0, 3));
    rat.Piece = 1;
    EXPECT_EQ(MoveToText(*jungle, MoveBytes(rat), false, {}), "a4");
    EXPECT_EQ(MoveToText(*jungle, MoveBytes(rat), true, Display(1, false)), "a3-a4");
}

// Builds a record without asking whether the move is legal. A victim is passed as a negative code,
// and special carries either SpecialDrop or the code of the promoted piece.
PieceMove ShogiMove(const Rules& r, int piece, int x0, int y0, int x1, int y1, int victim = 0,
                    uint8_t special = SpecialNone) {
    PieceMove m;
    m.From = static_cast<uint8_t>(r.SquareAt(x0, y0));
    m.To = static_cast<uint8_t>(r.SquareAt(x1, y1));
    m.Piece = static_cast<int8_t>(piece);
    m.Victim = static_cast<int8_t>(victim);
    m.Special = special;
    return m;
}

// The moves come from no single position; they are chosen so that each writing rule meets a case.
// A drop repeats its target as its origin. ShogiMoves addresses the entries by index, so new ones
// belong at the end.
std::vector<PieceMove> ShogiList(const Rules& r) {
    constexpr int Bishop = 3, Pawn = 7, Gold = 11, PromotedPawn = 12, PromotedBishop = 16;
    return {
        ShogiMove(r, Pawn, 6, 2, 6, 3),                   // quiet
        ShogiMove(r, Bishop, 1, 1, 6, 6, -Pawn),          // capture
        ShogiMove(r, Pawn, 4, 4, 4, 4, 0, SpecialDrop),   // drop
        ShogiMove(r, Pawn, 2, 5, 2, 6),                   // may promote, or not
        ShogiMove(r, Pawn, 2, 5, 2, 6, 0, PromotedPawn),  //
        ShogiMove(r, PromotedPawn, 3, 6, 3, 7),           // a promoted piece
        ShogiMove(r, PromotedBishop, 7, 7, 8, 8, -Gold),  //
        ShogiMove(r, Gold, 3, 0, 4, 1),                   // golds on two files
        ShogiMove(r, Gold, 5, 0, 4, 1),                   //
        ShogiMove(r, Gold, 2, 0, 2, 1),                   // golds on one file
        ShogiMove(r, Gold, 2, 2, 2, 1),                   //
    };
}

TEST(NotationWriter, ShogiMoves) {
    auto r = MakeRules(GameKind::Shogi);
    SetList(*r, ShogiList(*r));
    const auto text = [&](int i, bool display = false, NotationSettings s = {}) {
        return MoveToText(*r, r->MoveAt(i), display, s);
    };
    EXPECT_EQ(text(0), "P-7d");
    EXPECT_EQ(text(0, true, Display(0, false)), "P7c-7d");
    EXPECT_EQ(text(1), "Bx7g");
    EXPECT_EQ(text(2), "P@-5e");  // Shogi always writes "-" for a non-capture
    // This move and the next share both squares and differ in Special alone. Declining to promote
    // leaves no mark, so "=+P" is the only difference between their texts.
    EXPECT_EQ(text(3), "P-3g");
    EXPECT_EQ(text(4), "P-3g=+P");
    EXPECT_EQ(text(5), "+P-4h");
    EXPECT_EQ(text(6), "+Bx9i");
    // The golds start on files 4 and 6, so the file number tells them apart. The pair below shares
    // file 3 and is told apart by the rank letters a and c.
    EXPECT_EQ(text(7), "G4-5b");
    EXPECT_EQ(text(8), "G6-5b");
    EXPECT_EQ(text(9), "Ga-3b");
    EXPECT_EQ(text(10), "Gc-3b");
}

TEST(NotationWriter, MarkCheckFindsShogiChecksAndMates) {
    // The gold dropped in front of the king, guarded by a pawn, mates; dropped beside that
    // square it only checks; far away it does nothing.
    constexpr int King = 6, Pawn = 7, Gold = 11;
    auto r = MakeRules(GameKind::Shogi);
    testing::PlacePieces(*r, {{"e1", King}, {"e9", -King}, {"e7", Pawn}});
    // The hand must be filled before the moves are generated, or there would be no gold drops to
    // find.
    r->Current.CapturedOf(-Gold) = 1;  // side 0's hand
    r->ComputeKey(r->Current);
    r->GenerateMoves();
    r->LegalMoves(false);
    const Position before = r->Current;
    // Returns the slot inside the list, not a copy, so that MarkCheck writes its result where
    // MoveToText then reads it.
    const auto drop = [&](const char* square) -> uint8_t* {
        for (int i = 0; i < r->MoveCount(); ++i) {
            const PieceMove& m = r->PieceMoveAt(i);
            if (m.Special == SpecialDrop && m.Piece == Gold && m.To == Sq(*r, square))
                return r->MoveAt(i);
        }
        ADD_FAILURE() << "no gold drop on " << square;
        return nullptr;
    };
    for (const auto& [square, mark] :
         {std::pair{"e8", 2}, std::pair{"d8", 1}, std::pair{"a2", 0}}) {
        uint8_t* move = drop(square);
        if (move == nullptr) continue;
        MarkCheck(*r, move);
        EXPECT_EQ(reinterpret_cast<const PieceMove*>(move)->Mark, mark) << square;
        const std::string text = MoveToText(*r, move, false, {});
        const char sign = text.back();
        // Turns the sign back into a mark, 0 for none, 1 for check and 2 for mate, so the text is
        // compared with the same number as the Mark byte.
        EXPECT_EQ(sign == '+' ? 1 : sign == '#' ? 2 : 0, mark) << text;
        // The position and the list are as they were.
        EXPECT_TRUE(r->PositionsEqual(r->Current, before)) << square;
        // The same pointer means that trying out the replies has neither moved the drop to another
        // slot nor replaced the list.
        EXPECT_EQ(drop(square), move);
    }
}

// ---------------------------------------------------------------------------------------------

TEST(NotationReader, PieceLettersAndPawnCaptures) {
    auto r = MakeRules(GameKind::Chess);
    LoadFen(*r, "7k/8/8/8/8/2n5/1P1B4/4K3 w - - 0 1");
    GenerateWithMarks(*r);
    const int pawn = FindMove(*r, "b2", "c3");
    const int bishop = FindMove(*r, "d2", "c3");
    // Case decides the meaning: a lower-case b is the pawn's file, an upper-case B the bishop.
    // Both pieces can take on c3, so a mix-up would return the other index.
    EXPECT_EQ(Read(*r, "bxc3").Index, pawn);
    EXPECT_EQ(Read(*r, "Bxc3").Index, bishop);
    EXPECT_EQ(Read(*r, "BXc3").Index, bishop);
    EXPECT_EQ(Read(*r, "b2c3").Index, pawn);
    EXPECT_EQ(Read(*r, "Bd2xc3").Index, bishop);

    // With no bishop move to c3, "BXc3" is read again as a pawn capture.
    LoadFen(*r, "7k/8/8/8/8/2n5/1P6/4K3 w - - 0 1");
    GenerateWithMarks(*r);
    const Reading again = Read(*r, "BXc3");
    EXPECT_EQ(again.Index, FindMove(*r, "b2", "c3"));
    EXPECT_EQ(again.Messages, "");
    // The second reading depends on the capital X. With a lower-case x the B stays a bishop, no
    // move fits and the failure is reported.
    EXPECT_EQ(Read(*r, "Bxc3").Messages, "Can not translate move Bxc3\n");
}

TEST(NotationReader, PromotionsCastlingAndMarks) {
    auto r = MakeRules(GameKind::Chess);
    LoadFen(*r, "r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1");
    GenerateWithMarks(*r);
    const int queen = FindMove(*r, "b7", "b8", 5);
    // The "=", "/" or nothing before the letter, the letter's case, the origin square and a check
    // sign make no difference: each spelling must find the same record without a message.
    for (const char* text : {"b8=Q", "b8Q", "b8/Q", "b8=q", "b7-b8=Q", "b7b8Q", "b8=Q+"}) {
        const Reading got = Read(*r, text);
        EXPECT_EQ(got.Index, queen) << text;
        EXPECT_EQ(got.Messages, "") << text;
    }
    EXPECT_EQ(Read(*r, "b8=N").Index, FindMove(*r, "b7", "b8", 2));
    EXPECT_EQ(Read(*r, "bxa8=Q").Index, FindMove(*r, "b7", "a8", 5));
    // Without a letter all four promotions fit: the last one in list order is taken.
    const Reading open = Read(*r, "b8");
    EXPECT_EQ(open.Index, FindMove(*r, "b7", "b8", 2));
    EXPECT_EQ(open.Messages, "4 translations for move b8\n");

    const int shortCastle = FindMove(*r, "e1", "g1", SpecialCastleMaxX);
    const int longCastle = FindMove(*r, "e1", "c1", SpecialCastle0);
    EXPECT_EQ(Read(*r, "O-O").Index, shortCastle);
    EXPECT_EQ(Read(*r, "O-O+").Index, shortCastle);
    EXPECT_EQ(Read(*r, "0-0").Index, shortCastle);
    EXPECT_EQ(Read(*r, "O-O-O+").Index, longCastle);
    // All six characters are consumed, so the check sign belongs to the move and is not left over
    // for the next reading.
    EXPECT_EQ(Read(*r, "O-O-O+").Pos, 6u);

    // Every move by its squares, as engines write moves.
    for (const auto& [text, move] :
         {std::pair{"e1g1", shortCastle}, std::pair{"e1c1", longCastle},
          std::pair{"a1a7", FindMove(*r, "a1", "a7")}, std::pair{"b7b8q", queen},
          std::pair{"b7a8n", FindMove(*r, "b7", "a8", 2)}}) {
        const Reading got = Read(*r, text);
        EXPECT_EQ(got.Index, move) << text;
        EXPECT_EQ(got.Messages, "") << text;
    }
    // Rank 9 does not exist on this board, so the text must fail and not wrap round to some other
    // square.
    EXPECT_EQ(Read(*r, "a1a9").Index, -1);
}

TEST(NotationReader, LegalMoveWinsSilentlyOverAnIllegalOne) {
    auto r = MakeRules(GameKind::Chess);
    // The knight on c3 is pinned against the king by the bishop on b4; both knights reach e4.
    LoadFen(*r, "7k/8/8/8/1b6/2N3N1/8/4K3 w - - 0 1");
    r->GenerateMoves();  // pseudo-legal: the pinned knight's moves are still listed
    const Reading got = Read(*r, "Ne4");
    EXPECT_EQ(got.Index, FindMove(*r, "g3", "e4"));
    EXPECT_EQ(got.Messages, "");

    // Two legal moves: the last one is taken and reported.
    LoadFen(*r, "7k/8/8/8/8/2N3N1/8/4K3 w - - 0 1");
    GenerateWithMarks(*r);
    const Reading two = Read(*r, "Ne4");
    // Taking the larger index keeps the test independent of which knight the generator lists
    // first.
    EXPECT_EQ(two.Index, std::max(FindMove(*r, "g3", "e4"), FindMove(*r, "c3", "e4")));
    EXPECT_EQ(two.Messages, "2 translations for move Ne4\n");
}

TEST(NotationReader, MessagesAndPosition) {
    auto r = MakeRules(GameKind::Chess);
    GenerateWithMarks(*r);
    const int nf3 = FindMove(*r, "g1", "f3");

    Reading got = Read(*r, "Qh5");
    EXPECT_EQ(got.Index, -1);
    EXPECT_EQ(got.Messages, "Can not translate move Qh5\n");

    // A character with no meaning ends the reading; what was read still counts.
    got = Read(*r, "Nf3?!");
    EXPECT_EQ(got.Index, nf3);
    // The message quotes the text up to and including the character that stopped the reading. That
    // "?" is consumed, so Pos is 4, while the "!" after it is untouched.
    EXPECT_EQ(got.Messages, "Illegal move format Nf3?\n");
    EXPECT_EQ(got.Pos, 4u);

    // Blanks before a move are skipped; a blank or "{" ends it and is left in place.
    const std::string line = "  Nf3 {good} e4";
    got = Read(*r, line);
    EXPECT_EQ(got.Index, nf3);
    EXPECT_EQ(got.Pos, 5u);
    EXPECT_EQ(Read(*r, "Nf3{good}").Pos, 3u);
    // The last argument is the offset at which reading starts: 12 is the blank after "}", so the
    // reader skips it and finishes at the end of the line.
    got = Read(*r, line, 0, 12);
    EXPECT_EQ(got.Index, FindMove(*r, "e2", "e4", SpecialDoubleStep));
    EXPECT_EQ(got.Pos, line.size());

    // The null move's text reads as no move, and is not an error.
    got = Read(*r, "-- e4");
    EXPECT_EQ(got.Index, -1);
    EXPECT_EQ(got.Messages, "");
    EXPECT_EQ(got.Pos, 2u);
    // Blanks alone leave an empty move text. Unlike "--", that is an error, and its message quotes
    // nothing after the last space.
    got = Read(*r, "   ");
    EXPECT_EQ(got.Index, -1);
    EXPECT_EQ(got.Messages, "Can not translate move \n");
}

TEST(NotationReader, DropSwitchesReuseCapturedOn) {
    auto r = MakeRules(GameKind::Chess);
    LoadFen(*r, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    r->Current.CapturedOf(-2) = 1;
    GenerateWithMarks(*r);
    ASSERT_FALSE(r->Opt().ReuseCaptured);

    // The list held no drops before this call, so the index returned refers to the list as it
    // stands after the reading, with drops included.
    const Reading got = Read(*r, "N@e4");
    EXPECT_TRUE(r->Opt().ReuseCaptured);
    EXPECT_EQ(got.Messages, "");
    // A failed reading gives -1, which must not reach PieceMoveAt, so the test stops here.
    ASSERT_GE(got.Index, 0);
    const PieceMove& m = r->PieceMoveAt(got.Index);
    EXPECT_EQ(m.Special, SpecialDrop);
    EXPECT_EQ(m.To, Sq(*r, "e4"));
    EXPECT_EQ(m.Piece, 2);
    // With no pawn in hand there is no pawn drop.
    EXPECT_EQ(Read(*r, "P@e4").Index, -1);
}

// ---------------------------------------------------------------------------------------------

// Every text the writer makes for the hand-made lists reads back to its move, for both
// numberings of draughts squares.
TEST(NotationRoundTrip, HandMadeListsOfOtherKinds) {
    for (const int slot : {0, 1, 2}) {
        auto r = MakeRules(GameKind::Draughts, slot);
        SetList(*r, DraughtsList(*r));
        ExpectListReadsBack(*r, std::string(r->Opt().Name));
    }
    auto shogi = MakeRules(GameKind::Shogi);
    SetList(*shogi, ShogiList(*shogi));
    ExpectListReadsBack(*shogi, "Shogi");

    auto gomoku = MakeRules(GameKind::Gomoku);
    std::vector<StoneMove> stones(4);
    stones[0].SetSquare(gomoku->SquareAt(0, 0));
    stones[1].SetSquare(gomoku->SquareAt(7, 7));
    // The last two stones have swapped coordinates, o14 and n15, so mixing up file and rank would
    // read each one back as the other.
    stones[2].SetSquare(gomoku->SquareAt(14, 13));
    stones[3].SetSquare(gomoku->SquareAt(13, 14));
    SetList(*gomoku, stones);
    ExpectListReadsBack(*gomoku, "Gomoku");
}

// The legal moves of the standard perft positions and of all their children, in every form
// with their check marks, read back to the same moves without a message.
TEST(NotationRoundTrip, PerftPositionsToDepthTwo) {
    const std::string path = std::string(TVX_REFDATA_DIR) + "/perft/perft_chess.txt";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << "reference data not found: " << path;

    auto r = MakeRules(GameKind::Chess);
    // The root list has to survive while the moves of each child position are generated, so the
    // two levels write to separate buffers by redirecting r->List.
    std::vector<uint8_t> rootList(MaxMoves * MaxMoveBytes), childList(MaxMoves * MaxMoveBytes);
    uint8_t* const ownList = r->List;
    int positions = 0, failures = 0;
    for (std::string line; std::getline(in, line);) {
        // The FEN is the part before the first semicolon, or the whole line if there is none.
        // Lines without a "/" hold no board and are skipped.
        const std::string fen = line.substr(0, line.find(';'));
        if (fen.find('/') == std::string::npos) continue;
        ++positions;
        LoadFen(*r, fen);
        r->List = rootList.data();
        GenerateWithMarks(*r);
        failures = ExpectListReadsBack(*r, fen, failures);
        // The count is saved because generating a child's moves replaces it; the loop has to run
        // over the root's count.
        const int n = r->MoveCount();
        for (int i = 0; i < n; ++i) {
            const Position saved = r->Current;
            r->MakeMove(rootList.data() + i * sizeof(PieceMove));
            // The replies belong to the other side, so the turn is switched before they are
            // generated.
            r->SwitchSide();
            r->List = childList.data();
            GenerateWithMarks(*r);
            failures = ExpectListReadsBack(*r, fen + " after move " + std::to_string(i), failures);
            // Both the position and the list pointer go back to the root before the next move is
            // made from it.
            r->CopyPosition(saved, r->Current);
            r->List = rootList.data();
        }
    }
    // r was declared before the two vectors and so outlives them; without this line it would be
    // left holding a pointer into freed memory.
    r->List = ownList;
    // Without this count, a shortened or differently laid out file would pass with few or no
    // positions read.
    EXPECT_EQ(positions, 7);
    EXPECT_EQ(failures, 0);
}

TEST(NotationRoundTrip, CrazyhouseDropsForBothSides) {
    auto r = MakeRules(GameKind::Chess, 3);
    for (const char* fen :
         {"r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 0 1",
          "r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 0 1"}) {
        LoadFen(*r, fen);
        // Both signs are filled so that whichever side is to move has one piece of each of these
        // kinds to drop.
        for (const int code : {1, 2, 3, 5}) {
            r->Current.CapturedOf(code) = 1;
            r->Current.CapturedOf(-code) = 1;
        }
        GenerateWithMarks(*r);
        // The position has 32 empty squares, so the three kinds other than pawns give 3 * 32 = 96
        // drops before any pawn drop or board move. A list without drops could not pass 100.
        EXPECT_GT(r->MoveCount(), 100);
        EXPECT_EQ(ExpectListReadsBack(*r, fen), 0);
    }
}

// ---------------------------------------------------------------------------------------------

// Reading any text returns a move of the list or -1, leaves the position inside the text and
// writes only whole message lines. Run under the sanitizers, this also shows that no read goes
// past the text or the slots.
void ExpectSaneReading(Rules& r, std::string_view text, int style) {
    // Copied by value before the reading, because a drop in the text can change the options inside
    // r.
    const TGameOpt opt = r.Opt();
    Reading got = Read(r, text, style);
    EXPECT_GE(got.Index, -1);
    // MoveCount is taken after the reading, so the index is checked against the list it refers to
    // even when that list was rebuilt.
    EXPECT_LT(got.Index, r.MoveCount());
    EXPECT_LE(got.Pos, text.size());
    // The empty test comes first because back() must not be called on an empty string.
    EXPECT_TRUE(got.Messages.empty() || got.Messages.back() == '\n');
    if (r.Opt().ReuseCaptured != opt.ReuseCaptured) {
        // A drop switched drops on; undo it for the next text.
        r.Geo.Opt = opt;
        // Putting the options back is not enough: the list may still contain drops, so it is
        // generated and filtered again from the unchanged position.
        r.GenerateMoves();
        r.LegalMoves(false);
    }
}

// Tries every prefix, from the empty text to the full one, and then every byte value at every
// place, one changed byte at a time. A text of n characters costs n + 1 + 256 * n readings, so six
// characters make 1543; keep the sample texts short.
void ExpectSaneReadingOfVariants(Rules& r, const std::vector<std::string>& texts, int style) {
    for (const std::string& text : texts) {
        for (size_t n = 0; n <= text.size(); ++n)
            ExpectSaneReading(r, text.substr(0, n), style);
        for (size_t i = 0; i < text.size(); ++i) {
            std::string mutated = text;
            for (int b = 0; b < 256; ++b) {
                mutated[i] = static_cast<char>(b);
                ExpectSaneReading(r, mutated, style);
            }
        }
    }
}

TEST(NotationReader, SurvivesMalformedText) {
    auto chess = MakeRules(GameKind::Chess);
    LoadFen(*chess, "r3k2r/1P6/8/3pP3/4P3/2n5/1P1B4/R3K2R w KQkq d6 0 1");
    // With a pawn in hand, "P@e4" among the texts can find a real drop, so the switching and
    // undoing in ExpectSaneReading is exercised too.
    chess->Current.CapturedOf(-1) = 1;
    GenerateWithMarks(*chess);
    ExpectSaneReadingOfVariants(
        *chess,
        {"O-O-O+", "e8=Q#", "e7e8Q", "P@e4", "BXc3", "exd6ep", "Rxa8+", "Bd2xc3", "1x22", "+P-4h"},
        0);
    // These texts are spelled in the style passed with them: square e8 is 8 * 7 + 4 + 1 = 61 in
    // style 3 and 47 in style 4.
    ExpectSaneReadingOfVariants(*chess, {"61=Q", "2x12", "21x44ep"}, 3);
    ExpectSaneReadingOfVariants(*chess, {"47=Q", "1x22", "40x53ep"}, 4);

    auto draughts = MakeRules(GameKind::Draughts, 0);
    SetList(*draughts, DraughtsList(*draughts));
    ExpectSaneReadingOfVariants(*draughts, {"9x18x27", "K45-40", "32=K", "25."}, 0);
    auto shogi = MakeRules(GameKind::Shogi);
    SetList(*shogi, ShogiList(*shogi));
    ExpectSaneReadingOfVariants(*shogi, {"+P-4h", "P-3g=+P", "P@5e", "Ga-3b"}, 0);

    for (Rules* r : {chess.get(), draughts.get(), shogi.get()}) {
        // The digit strings are longer than a 64-bit integer can hold, so a reader that adds up
        // digits without a limit would overflow. The string of two null bytes needs its explicit
        // length, because the constructor from a plain literal would stop at the first null and
        // give an empty string.
        for (const std::string& garbage :
             {std::string(), std::string(1000, '-'), std::string(1000, 'x'),
              std::string("99999999999999999999"), std::string(300, '9'),
              std::string("a1b2c3d4e5f6g7h8a1b2c3d4e5f6g7h8"), std::string("=+"),
              std::string("@@@@"), std::string("\0\0", 2)}) {
            for (int style = 0; style <= 4; ++style)
                ExpectSaneReading(*r, garbage, style);
        }
    }
    // The newline straight after the dashes shows that the message quotes a short piece of the
    // thousand-character text, not all of it.
    const Reading dashes = Read(*chess, std::string(1000, '-'));
    EXPECT_NE(dashes.Messages.find("Illegal move format ---------------\n"), std::string::npos);
}

}  // namespace
}  // namespace tvx::rules
