#include <gtest/gtest.h>

#include <algorithm>

#include "roundtrip.h"
#include "rules/perft.h"
#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::ExpectTreeReadsBack;
using testing::MakeRules;
using testing::PlacePieces;
using testing::Sq;

struct Listed {
    int from, to, piece, special;
    bool operator==(const Listed&) const = default;
};

// The listed moves of one origin square, in list order.
std::vector<Listed> MovesFrom(Rules& r, const char* from) {
    std::vector<Listed> moves;
    for (int i = 0; i < r.MoveCount(); ++i) {
        const PieceMove& m = r.PieceMoveAt(i);
        if (m.From == Sq(r, from) && m.Special != SpecialDrop)
            moves.push_back({m.From, m.To, m.Piece, m.Special});
    }
    return moves;
}

TEST(Shogi, StartPositionCounts) {
    auto r = MakeRules(GameKind::Shogi);
    Perft perft(*r);
    EXPECT_EQ(perft.Count(1), 30u);
    EXPECT_EQ(perft.Count(2), 900u);
    EXPECT_TRUE(r->PositionsEqual(r->Current, r->Start));
}

// Legality by attack tests keeps exactly the moves that making each move and generating again
// allows, in the same order: in random games (drops, promotions, checks) on two board sizes and
// without promotion, and in positions built for the cases the quick tests must get right.
TEST(Shogi, LegalMovesMatchGeneratingAfterEveryMove) {
    for (const uint32_t size : {9u, 5u}) {
        auto r = MakeRules(GameKind::Shogi, testing::Sized(GameKind::Shogi, 0, size, size));
        EXPECT_GT(testing::CompareLegalityOverRandomGames(*r, size, 3, 70), 100) << size;
    }
    TGameOpt plain = Preset(GameKind::Shogi, 0);
    plain.Promote = false;
    auto r = MakeRules(GameKind::Shogi, plain);
    EXPECT_GT(testing::CompareLegalityOverRandomGames(*r, 3, 2, 70), 60);

    r = MakeRules(GameKind::Shogi);
    const std::vector<std::vector<std::pair<const char*, int>>> positions = {
        // A lance looking down the king's file pins the silver: only its forward step stays.
        {{"e1", 6}, {"e3", 10}, {"e8", -9}, {"a9", -6}},
        // A promoted rook checks along the file: stepping back along it is no escape, though
        // its attack map does not reach behind the king.
        {{"e5", 6}, {"e8", -17}, {"a9", -6}, {"b1", 11}},
        // A bishop pins a gold on the diagonal.
        {{"e1", 6}, {"f2", 11}, {"h4", -3}, {"a9", -6}},
        // Two kings of a side are left to the general filter.
        {{"e1", 6}, {"e3", 6}, {"e8", -4}, {"a9", -6}, {"d2", 10}},
    };
    for (const auto& pieces : positions) {
        PlacePieces(*r, pieces);
        r->Current.CapturedOf(-7) = 1;  // a pawn in hand to drop
        const std::vector<std::string> legal = testing::LegalByGeneration(*r);
        EXPECT_EQ(testing::LegalByFilter(*r), legal) << pieces[0].first;
        EXPECT_EQ(testing::LegalByListing(*r).first, testing::WithoutPriority(legal))
            << pieces[0].first;
    }
}

// The search's early test for a move that left the mover's king attacked never calls a king
// capturable that the generation of the position reached would not flag, on two board sizes.
TEST(Shogi, KingSurelyCapturableOnlyWhereTheGenerationFlagsCheck) {
    for (const uint32_t size : {9u, 5u}) {
        auto r = MakeRules(GameKind::Shogi, testing::Sized(GameKind::Shogi, 0, size, size));
        EXPECT_GT(testing::CompareKingCaptureOverRandomGames(*r, size, 4, 150), 200) << size;
    }
}

TEST(Shogi, PromotionZone) {
    auto r = MakeRules(GameKind::Shogi);
    // Rows 6..8 are side 0's zone. Pawn, knight and silver get both moves; the lance stays a
    // lance; the rook's moves into the zone are promoted ones only.
    PlacePieces(*r,
                {{"e1", 6}, {"e9", -6}, {"a6", 7}, {"c6", 10}, {"g5", 8}, {"i8", 9}, {"b2", 4}});
    r->GenerateMoves();
    const int a6 = Sq(*r, "a6"), a7 = Sq(*r, "a7");
    EXPECT_EQ(MovesFrom(*r, "a6"), (std::vector<Listed>{{a6, a7, 7, 12}, {a6, a7, 7, 0}}));
    EXPECT_EQ(MovesFrom(*r, "c6").size(), 2u * 3u + 2u);  // three squares ahead, two behind
    EXPECT_EQ(MovesFrom(*r, "g5").size(), 4u);            // two jumps into the zone, both ways
    const auto lance = MovesFrom(*r, "i8");
    ASSERT_EQ(lance.size(), 1u);
    EXPECT_EQ(lance[0].special, 0);
    for (const Listed& m : MovesFrom(*r, "b2")) {
        const bool inZone = r->SquareXY(m.to).Y >= 6;
        EXPECT_EQ(m.special, inZone ? 17 : 0) << r->SquareXY(m.to).Y;
    }
    EXPECT_EQ(r->Gen.PromotionFlag, 2);

    // Without promotion nothing promotes and the rook moves into the zone as a rook.
    TGameOpt o = Preset(GameKind::Shogi, 0);
    o.Promote = false;
    r->SetupGame(GameKind::Shogi, o);
    PlacePieces(*r, {{"e1", 6}, {"e9", -6}, {"a6", 7}, {"b2", 4}});
    r->GenerateMoves();
    for (int i = 0; i < r->MoveCount(); ++i)
        EXPECT_EQ(r->PieceMoveAt(i).Special, 0);
    EXPECT_EQ(MovesFrom(*r, "b2").size(), 7u + 8u + 1u);  // b3..b9, the rest of row 2, b1
}

TEST(Shogi, PromotedPiecesMove) {
    auto r = MakeRules(GameKind::Shogi);
    PlacePieces(*r, {{"a1", 6}, {"i9", -6}, {"e5", 16}, {"c3", 17}, {"g3", 12}});
    r->GenerateMoves();
    // Four steps, then the diagonals up to the enemy king and up to its own pieces.
    EXPECT_EQ(MovesFrom(*r, "e5").size(), 4u + (4u + 4u + 1u + 1u));
    // Four diagonal steps, then c4..c9, c2, c1, b3, a3, d3..f3 (g3 is its own).
    EXPECT_EQ(MovesFrom(*r, "c3").size(), 4u + (6u + 2u + 2u + 3u));
    EXPECT_EQ(MovesFrom(*r, "g3").size(), 6u);  // moves as a gold
}

TEST(Shogi, CapturesFillTheHandDemotedAndDropsGoAnywhere) {
    auto r = MakeRules(GameKind::Shogi);
    // Side 0 has a pawn on every file but one... and may still drop one on the last row.
    PlacePieces(*r, {{"e1", 6}, {"e9", -6}, {"e5", 4}, {"e7", -17}, {"a5", 7}});
    r->GenerateMoves();
    int capture = -1;
    for (int i = 0; i < r->MoveCount(); ++i) {
        const PieceMove& m = r->PieceMoveAt(i);
        if (m.From == Sq(*r, "e5") && m.To == Sq(*r, "e7") && m.Special == 17) capture = i;
    }
    ASSERT_GE(capture, 0);
    r->MakeMove(r->MoveAt(capture));
    r->SwitchSide();
    EXPECT_EQ(r->Current.CapturedOf(-4), 1);  // a plain rook in side 0's hand
    r->Current.CapturedOf(-7) = 1;            // and a pawn
    r->SwitchSide();                          // side 0 to move again
    r->GenerateMoves();
    int rookDrops = 0, pawnDrops = 0;
    bool pawnOnLastRow = false, pawnBesidePawn = false;
    for (int i = 0; i < r->MoveCount(); ++i) {
        const PieceMove& m = r->PieceMoveAt(i);
        if (m.Special != SpecialDrop) continue;
        EXPECT_EQ(r->Current.Board[m.To], 0);
        if (m.Piece == 4) ++rookDrops;
        if (m.Piece == 7) {
            ++pawnDrops;
            pawnOnLastRow |= r->SquareXY(m.To).Y == 8;
            pawnBesidePawn |= r->SquareXY(m.To).X == 0;
        }
    }
    const int empty = r->CountEmpty(r->Current);
    EXPECT_EQ(rookDrops, empty);
    EXPECT_EQ(pawnDrops, empty);
    EXPECT_TRUE(pawnOnLastRow);
    EXPECT_TRUE(pawnBesidePawn);
}

TEST(Shogi, OnlyCapturesRestartTheNoProgressCount) {
    auto r = MakeRules(GameKind::Shogi);
    r->Current.LongDraw = 5;
    r->GenerateMoves();
    r->MakeMove(r->MoveAt(0));  // a pawn step
    EXPECT_EQ(r->Current.LongDraw, 6u);
    EXPECT_EQ(r->Geo.LongDrawLimit, 130);
}

TEST(Shogi, MoveAndPositionTextReadBack) {
    auto r = MakeRules(GameKind::Shogi);
    EXPECT_EQ(ExpectTreeReadsBack(*r, "start"), 0);
    // Promoted pieces on the board and a hand of every piece: the root list only (several
    // hundred drops), then a tree from a position with a smaller hand.
    PlacePieces(*r, {{"e1", 6},
                     {"e9", -6},
                     {"b5", 16},
                     {"h5", -17},
                     {"c6", 7},
                     {"g4", -10},
                     {"d2", 12},
                     {"f8", -13},
                     {"a4", 9}});
    for (const int code : {3, 4, 7, 8, 9, 10, 11})
        r->Current.CapturedOf(-code) = 1;
    testing::GenerateWithMarks(*r);
    EXPECT_EQ(testing::ExpectListReadsBack(*r, "full hand"), 0);
    for (const int code : {3, 4, 7, 8, 9, 10, 11})
        r->Current.CapturedOf(-code) = 0;
    r->Current.CapturedOf(-4) = 1;
    r->Current.CapturedOf(7) = 1;
    EXPECT_EQ(ExpectTreeReadsBack(*r, "promoted pieces, a rook and a pawn in hand"), 0);
}

}  // namespace
}  // namespace tvx::rules
