/*
 * Makes single hand-built moves in chess, chess with drops, shogi, draughts and stone placement,
 * and checks the board, counters and key that result. The move tests fill in a move record
 * themselves, so nothing here passes through the move generator. Nearly all go through
 * MakeAndTakeBack, which plays the move, undoes it and hands back a copy of the position reached.
 * The fixture's Current is then as it was before, so one set-up can serve several moves in a row.
 * The last tests compare, copy and mirror positions without making a move.
 */
#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::MakeRules;
using testing::PlacePieces;
using testing::Sq;

// Piece and victim carry the sign of their side, positive for side 0, as on the board. A promotion
// passes the new piece in special without a sign, even for side 1: 15 puts -15 on the board.
PieceMove Piece(const Rules& r, const char* from, const char* to, int piece, int victim = 0,
                uint8_t special = SpecialNone) {
    PieceMove m;
    m.From = static_cast<uint8_t>(Sq(r, from));
    m.To = static_cast<uint8_t>(Sq(r, to));
    m.Piece = static_cast<int8_t>(piece);
    m.Victim = static_cast<int8_t>(victim);
    m.Special = special;
    return m;
}

// Makes the move and switches sides as the game code does, checks that the incrementally
// kept key equals a key computed from scratch, then takes the move back the way the search
// does and checks that everything is as before. Returns the position after the move.
Position MakeAndTakeBack(Rules& r, const uint8_t* move) {
    const Position before = r.Current;
    r.MakeMove(move);
    r.SwitchSide();
    const Position after = r.Current;
    EXPECT_EQ(r.ConsistencyProblem(after), "");
    EXPECT_EQ(r.CurrentSteps, r.Geo.Steps[after.SideToMove]);

    // Undoing runs in reverse order: the side goes back first, so that UnmakeMove sees the mover
    // as the side to move, as MakeMove did.
    r.SwitchSide();
    r.UnmakeMove(move);
    // The comparison below covers UnmakeMove and the fields restored from the saved copy together.
    UndoFields::Of(before).RestoreInto(r.Current);
    EXPECT_TRUE(r.PositionsEqual(before, r.Current));
    // PositionsEqual looks at only part of the hands, so a shogi bishop left behind at -3 would
    // slip past it; the full Captured comparison catches that.
    EXPECT_EQ(before.Captured, r.Current.Captured);
    EXPECT_EQ(r.ConsistencyProblem(r.Current), "");
    return after;
}

// For an argument of exactly const uint8_t* the plain overload wins over this template. A pointer
// to non-const bytes would match the template better and call it again without end.
template <class M>
Position MakeAndTakeBack(Rules& r, const M& move) {
    return MakeAndTakeBack(r, MoveBytes(move));
}

// Two flags for each side, side 0 first, and within a pair the h-file wing before the a-file wing:
// index 0 is h1, 1 is a1, 2 is h8, 3 is a8.
constexpr std::array<uint8_t, 4> AllCastling = {1, 1, 1, 1};

TEST(MakeMove, PawnDoubleStepSetsEnPassantOnlyWhenAPawnCanTake) {
    auto r = MakeRules(GameKind::Chess);
    Position after = MakeAndTakeBack(*r, Piece(*r, "e2", "e4", 1, 0, SpecialDoubleStep));
    EXPECT_EQ(after.EpSquare, 0);
    EXPECT_EQ(after.Board[Sq(*r, "e4")], 1);
    EXPECT_EQ(after.Board[Sq(*r, "e2")], 0);
    EXPECT_EQ(after.SideToMove, 1);

    // With a pawn of side 1 on d4, beside the target e4, the square passed over is recorded. From
    // the start position no pawn could take, and the field stayed 0.
    PlacePieces(*r, {{"e1", 6}, {"e8", -6}, {"e2", 1}, {"d4", -1}});
    after = MakeAndTakeBack(*r, Piece(*r, "e2", "e4", 1, 0, SpecialDoubleStep));
    EXPECT_EQ(after.EpSquare, Sq(*r, "e3"));
}

TEST(MakeMove, EnPassantCaptureRemovesThePawnBehind) {
    auto r = MakeRules(GameKind::Chess);
    PlacePieces(*r, {{"e1", 6}, {"e8", -6}, {"e2", 1}, {"d4", -1}});
    // Played without taking it back, because the capture below needs the en passant square this
    // move leaves.
    r->MakeMove(MoveBytes(Piece(*r, "e2", "e4", 1, 0, SpecialDoubleStep)));
    r->SwitchSide();
    ASSERT_EQ(r->Current.EpSquare, Sq(*r, "e3"));

    // The victim is 0 because e3 itself is empty; the special code is what makes the pawn on e4
    // disappear.
    const Position after = MakeAndTakeBack(*r, Piece(*r, "d4", "e3", -1, 0, SpecialEnPassant));
    EXPECT_EQ(after.Board[Sq(*r, "e4")], 0);
    EXPECT_EQ(after.Board[Sq(*r, "e3")], -1);
    EXPECT_EQ(after.EpSquare, 0);
    // Captures are filed under the signed code of the piece taken, so side 0's lost pawn counts at
    // 1, not -1.
    EXPECT_EQ(after.CapturedOf(1), 1);
    EXPECT_EQ(after.LongDraw, 0u);
}

TEST(MakeMove, CastlingMovesKingAndRookAndClearsTheSidesFlags) {
    auto r = MakeRules(GameKind::Chess);
    struct Case {
        const char *from, *to;
        int side;
        uint8_t special;
        const char *rookFrom, *rookTo;
        std::array<uint8_t, 4> castlingAfter;
    };
    for (const Case& c : {
             Case{"e1", "g1", 0, SpecialCastleMaxX, "h1", "f1", {0, 0, 1, 1}},
             Case{"e1", "c1", 0, SpecialCastle0, "a1", "d1", {0, 0, 1, 1}},
             Case{"e8", "g8", 1, SpecialCastleMaxX, "h8", "f8", {1, 1, 0, 0}},
             Case{"e8", "c8", 1, SpecialCastle0, "a8", "d8", {1, 1, 0, 0}},
         }) {
        PlacePieces(*r, {{"e1", 6}, {"a1", 4}, {"h1", 4}, {"e8", -6}, {"a8", -4}, {"h8", -4}},
                    c.side, AllCastling);
        const int king = c.side == 0 ? 6 : -6;
        const Position after = MakeAndTakeBack(*r, Piece(*r, c.from, c.to, king, 0, c.special));
        EXPECT_EQ(after.Board[Sq(*r, c.to)], king) << c.to;
        EXPECT_EQ(after.Board[Sq(*r, c.from)], 0) << c.to;
        EXPECT_EQ(after.Board[Sq(*r, c.rookTo)], c.side == 0 ? 4 : -4) << c.to;
        EXPECT_EQ(after.Board[Sq(*r, c.rookFrom)], 0) << c.to;
        EXPECT_EQ(after.Castling, c.castlingAfter) << c.to;
        EXPECT_EQ(after.LongDraw, 1u);
    }
}

TEST(MakeMove, CastlingFlagsFollowRookAndKingMovesAndRookCaptures) {
    auto r = MakeRules(GameKind::Chess);
    struct Case {
        const char *from, *to;
        int piece, victim;
        uint8_t special;
        std::array<uint8_t, 4> castlingAfter;
    };
    for (const Case& c : {
             Case{"a1", "a5", 4, 0, SpecialNone, {1, 0, 1, 1}},
             Case{"h1", "h5", 4, 0, SpecialNone, {0, 1, 1, 1}},
             Case{"e1", "e2", 6, 0, SpecialNone, {0, 0, 1, 1}},
             Case{"b5", "a6", 2, 0, SpecialNone, {1, 1, 1, 1}},
             // A promotion capturing the rook on h8 takes away that wing from side 1.
             Case{"g7", "h8", 1, -4, 5, {1, 1, 0, 1}},
         }) {
        // All five moves can be played from this one position. After the loop it is still on the
        // board, since the last move was taken back, and the promotion is played from it once
        // more.
        PlacePieces(*r,
                    {{"e1", 6},
                     {"a1", 4},
                     {"h1", 4},
                     {"b5", 2},
                     {"g7", 1},
                     {"e8", -6},
                     {"a8", -4},
                     {"h8", -4}},
                    0, AllCastling);
        const Position after =
            MakeAndTakeBack(*r, Piece(*r, c.from, c.to, c.piece, c.victim, c.special));
        EXPECT_EQ(after.Castling, c.castlingAfter) << c.from << c.to;
    }
    // The promotion itself: queen on h8, the rook in side 0's captures.
    const Position after = MakeAndTakeBack(*r, Piece(*r, "g7", "h8", 1, -4, 5));
    EXPECT_EQ(after.Board[Sq(*r, "h8")], 5);
    EXPECT_EQ(after.Board[Sq(*r, "g7")], 0);
    EXPECT_EQ(after.CapturedOf(-4), 1);
    EXPECT_EQ(after.LongDraw, 0u);
}

TEST(MakeMove, LongDrawCountsQuietPieceMovesAndNullMoves) {
    auto r = MakeRules(GameKind::Chess);
    r->Current.LongDraw = 7;
    // Each take-back restores the 7, so the three moves count from the same value: 8 for the
    // knight, 0 for the pawn, 8 for the null move.
    EXPECT_EQ(MakeAndTakeBack(*r, Piece(*r, "g1", "f3", 2)).LongDraw, 8u);
    EXPECT_EQ(MakeAndTakeBack(*r, Piece(*r, "e2", "e3", 1)).LongDraw, 0u);
    r->MakeMove(nullptr);
    EXPECT_EQ(r->Current.LongDraw, 8u);
}

TEST(MakeMove, DropTakesThePieceFromTheHand) {
    auto r = MakeRules(GameKind::Chess, 3);
    PlacePieces(*r, {{"e1", 6}, {"e8", -6}});
    // The hand is filed under the code the piece had on the other side, hence -2 for a knight that
    // is dropped as 2.
    r->Current.CapturedOf(-2) = 1;  // side 0 holds a knight
    const Position before = r->Current;
    const Position after = MakeAndTakeBack(*r, Piece(*r, "e4", "e4", 2, 0, SpecialDrop));
    EXPECT_EQ(after.Board[Sq(*r, "e4")], 2);
    EXPECT_EQ(after.CapturedOf(-2), 0);
    // The keys differ by the side to move and the new knight alone; the hand going from 1 to 0
    // leaves no trace in them.
    EXPECT_EQ(after.Key() ^ before.Key(), r->Keys.SideKey ^ r->Keys.Piece(2, Sq(*r, "e4")));
}

TEST(MakeMove, ShogiCaptureOfAPromotedPieceDemotesItIntoTheHand) {
    auto r = MakeRules(GameKind::Shogi);
    PlacePieces(*r, {{"e1", 6}, {"e9", -6}, {"e5", 4}, {"e7", -16}});
    const Position after = MakeAndTakeBack(*r, Piece(*r, "e5", "e7", 4, -16));
    EXPECT_EQ(after.CapturedOf(-3), 1);  // side 0 may now drop a bishop
    EXPECT_EQ(after.CapturedOf(-16), 0);
    EXPECT_EQ(after.Board[Sq(*r, "e7")], 4);
    EXPECT_EQ(r->Current.CapturedOf(-3), 0);

    // A pawn promoting in the zone; side 1's promoted piece is negative.
    PlacePieces(*r, {{"e1", 6}, {"e9", -6}, {"c6", 7}, {"g4", -10}}, 0);
    EXPECT_EQ(MakeAndTakeBack(*r, Piece(*r, "c6", "c7", 7, 0, 12)).Board[Sq(*r, "c7")], 12);
    PlacePieces(*r, {{"e1", 6}, {"e9", -6}, {"c6", 7}, {"g4", -10}}, 1);
    EXPECT_EQ(MakeAndTakeBack(*r, Piece(*r, "g4", "g3", -10, 0, 15)).Board[Sq(*r, "g3")], -15);
    // No single offset leads back from a promoted code: 12 becomes 7, but 17 becomes 4. The sign
    // is kept, and an unpromoted code such as 11 comes back unchanged.
    EXPECT_EQ(Demote(-17), -4);
    EXPECT_EQ(Demote(12), 7);
    EXPECT_EQ(Demote(11), 11);
}

TEST(MakeMove, DraughtsMultiJumpCrownsOnTheFarRow) {
    auto r = MakeRules(GameKind::Draughts, 1);
    auto at = [&r](int x, int y) { return static_cast<uint8_t>(r->SquareAt(x, y)); };
    Position p;
    p.Board = r->EmptyBoard;
    p.Board[at(1, 3)] = 1;
    p.Board[at(2, 4)] = -1;
    p.Board[at(4, 6)] = -2;
    p.Board[at(6, 0)] = 1;
    // MakeMove updates the key step by step, so it must be right before the first move or the
    // check against a fresh key fails.
    r->ComputeKey(p);
    r->CopyPosition(p, r->Current);
    r->Current.LongDraw = 4;

    DraughtsMove m;
    // The path alternates landing squares and jumped squares, and its length is the index of the
    // last entry: 4 for five squares. Jump 1 takes the piece at Path[1], jump 2 the one at
    // Path[3].
    m.PathLength = 4;
    m.Path = {at(1, 3), at(2, 4), at(3, 5), at(4, 6), at(5, 7)};
    m.Piece = 1;
    m.SetVictim(1, -1);
    m.SetVictim(2, -2);
    m.Promotion = 1;
    Position after = MakeAndTakeBack(*r, m);
    EXPECT_EQ(after.Board[at(5, 7)], 2);
    EXPECT_EQ(after.Board[at(1, 3)], 0);
    EXPECT_EQ(after.Board[at(2, 4)], 0);
    EXPECT_EQ(after.Board[at(4, 6)], 0);
    EXPECT_EQ(after.CapturedOf(-1), 1);
    EXPECT_EQ(after.CapturedOf(-2), 1);
    EXPECT_EQ(after.LongDraw, 0u);

    DraughtsMove plain;
    plain.PathLength = 1;
    plain.Path[0] = at(6, 0);
    plain.Path[1] = at(7, 1);
    plain.Piece = 1;
    after = MakeAndTakeBack(*r, plain);
    EXPECT_EQ(after.Board[at(7, 1)], 1);
    // Unlike a chess pawn move, a plain step by a man counts as quiet: 4 becomes 5.
    EXPECT_EQ(after.LongDraw, 5u);
}

TEST(MakeMove, StonesCarryTheMoversSign) {
    auto r = MakeRules(GameKind::Gomoku);
    StoneMove m;
    m.SetSquare(r->SquareAt(7, 7));
    Position after = MakeAndTakeBack(*r, m);
    EXPECT_EQ(after.Board[r->SquareAt(7, 7)], 1);

    // The first stone is already off the board again; only the side changes, and since the move
    // record holds no colour, the same record now places -1.
    r->SwitchSide();
    m.SetSquare(r->SquareAt(14, 14));
    after = MakeAndTakeBack(*r, m);
    EXPECT_EQ(after.Board[r->SquareAt(14, 14)], -1);
    EXPECT_EQ(after.SideToMove, 0);
}

TEST(Position, EqualityKeyAndHands) {
    auto r = MakeRules(GameKind::Chess, 3);
    Position a = r->Start;
    Position b = r->Start;
    b.CapturedOf(5) = 1;
    b.CapturedOf(-3) = 2;
    EXPECT_TRUE(r->PositionsEqual(a, b));       // hands beyond -2..2 are not compared
    EXPECT_EQ(r->ComputeKeyValue(b), a.Key());  // hands are not part of the key
    // A piece at -2 lies within the compared range, so this one does make the positions differ.
    b.CapturedOf(-2) = 1;
    EXPECT_FALSE(r->PositionsEqual(a, b));
    b = a;
    b.Ply = 1;
    EXPECT_FALSE(r->PositionsEqual(a, b));
    b = a;
    b.Board[Sq(*r, "e4")] = 1;
    EXPECT_FALSE(r->BoardsEqual(a, b));
    EXPECT_EQ(r->CountEmpty(a), 32);
}

TEST(Position, CopyIntoTheCurrentPositionSelectsTheStepRow) {
    auto r = MakeRules(GameKind::Chess);
    Position p = r->Start;
    p.SideToMove = 1;
    r->ComputeKey(p);
    // Copying into Current must also switch the step row, or side 1 would go on using side 0's
    // steps.
    r->CopyPosition(p, r->Current);
    EXPECT_EQ(r->Current.SideToMove, 1);
    EXPECT_EQ(r->CurrentSteps, r->Geo.Steps[1]);
    EXPECT_EQ(r->Current.Key(), p.Key());
    r->CopyPosition(r->Start, r->Current);
    EXPECT_EQ(r->CurrentSteps, r->Geo.Steps[0]);
    EXPECT_TRUE(r->PositionsEqual(r->Current, r->Start));
}

TEST(Position, MirrorKeyIsTheKeyOfTheColourReversedPosition) {
    auto r = MakeRules(GameKind::Chess);
    EXPECT_EQ(r->MirrorKey(r->Start), r->Start.Key());  // the start is its own mirror

    PlacePieces(*r, {{"e1", 6}, {"h1", 4}, {"e4", 1}, {"e8", -6}, {"c6", -2}}, 0, {1, 0, 0, 0});
    const uint64_t mirrored = r->MirrorKey(r->Current);
    // Ranks are flipped and signs reversed while files stay: h1 4 becomes h8 -4, c6 -2 becomes c3
    // 2, and castling flag 0 moves to 2. The side to move is 0 in both.
    PlacePieces(*r, {{"e8", -6}, {"h8", -4}, {"e5", -1}, {"e1", 6}, {"c3", 2}}, 0, {0, 0, 1, 0});
    EXPECT_EQ(mirrored, r->Current.Key());

    // In shogi a rank flip alone would put each bishop on the file of a rook, so the mirror has to
    // turn the files round as well.
    auto shogi = MakeRules(GameKind::Shogi);
    EXPECT_EQ(shogi->MirrorKey(shogi->Start), shogi->Start.Key());  // half-turn symmetric
}

}  // namespace
}  // namespace tvx::rules
