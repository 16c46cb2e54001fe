/*
 * Checks the lookup tables held in a rules object's Eval against exact numbers, for chess,
 * draughts, explosion, Gomoku and, as a contrast, Shogi. Each test makes its own rules object, so
 * changed settings do not leak from one test to another. A change to Settings reaches the tables
 * only through BuildEvalTables or SetupGame, so the tests change a setting, rebuild and then read
 * Eval. The last test covers when SetupGame has to refresh the tables instead of keeping the ones
 * it has.
 */
#include <gtest/gtest.h>

#include <set>

#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::MakeRules;
using testing::Sq;

TEST(EvalTables, MobilityBonusCurve) {
    auto r = MakeRules(GameKind::Chess);
    const std::vector<int> start(r->Eval.MobilityBonus.begin(), r->Eval.MobilityBonus.begin() + 11);
    EXPECT_EQ(start, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 6, 7, 7, 8}));
    EXPECT_EQ(r->Eval.MobilityBonus[15], 9);
    // Indices 16 and 24 are the two ends of the plateau at 10; their neighbours 15 and 25 give 9
    // and 11, so a shift of either step by one fails here.
    EXPECT_EQ(r->Eval.MobilityBonus[16], 10);
    EXPECT_EQ(r->Eval.MobilityBonus[20], 10);
    EXPECT_EQ(r->Eval.MobilityBonus[24], 10);
    EXPECT_EQ(r->Eval.MobilityBonus[25], 11);
    EXPECT_EQ(r->Eval.MobilityBonus[100], 11);
    EXPECT_EQ(r->Eval.MobilityBonus[511], 11);
}

TEST(EvalTables, AttackValuesAndMobilityWeightsFollowTheStyles) {
    auto r = MakeRules(GameKind::Chess);
    EXPECT_EQ(r->Eval.AttackValue[5], 17);
    EXPECT_EQ(r->Eval.AttackValue[1], 2);
    EXPECT_EQ(r->Eval.AttackValue[17], 13);
    EXPECT_EQ(r->Eval.MobilityWeight[3], 6);
    EXPECT_EQ(r->Eval.MobilityWeight[17], 60);

    // The two styles act on separate tables: StyleActive 0 clears the mobility weights while
    // StyleMaterial 1000 raises attack value 5 from 17 to 175, which fits 17.5 cut to an integer
    // at the default of 100.
    r->Settings.StyleActive = 0;
    r->Settings.StyleMaterial = 1000;
    r->BuildEvalTables();
    for (int c = 1; c <= MaxPieceCode; ++c)
        EXPECT_EQ(r->Eval.MobilityWeight[c], 0) << c;
    EXPECT_EQ(r->Eval.AttackValue[5], 175);

    r->Settings.StyleMaterial = 0;
    r->BuildEvalTables();
    for (int c = 1; c <= MaxPieceCode; ++c)
        EXPECT_EQ(r->Eval.AttackValue[c], 0) << c;
}

TEST(EvalTables, Centrality) {
    auto chess = MakeRules(GameKind::Chess);
    EXPECT_EQ(chess->Eval.Centrality[Sq(*chess, "a1")], 1);
    EXPECT_EQ(chess->Eval.Centrality[Sq(*chess, "b7")], 2);
    EXPECT_EQ(chess->Eval.Centrality[Sq(*chess, "e4")], 4);
    EXPECT_EQ(chess->Eval.Centrality[Sq(*chess, "h5")], 1);

    auto draughts = MakeRules(GameKind::Draughts);
    EXPECT_EQ(draughts->Eval.Centrality[draughts->SquareAt(0, 0)], 11);
    EXPECT_EQ(draughts->Eval.Centrality[draughts->SquareAt(1, 1)], 5);
    EXPECT_EQ(draughts->Eval.Centrality[draughts->SquareAt(2, 2)], 13);
    EXPECT_EQ(draughts->Eval.Centrality[draughts->SquareAt(4, 4)], 15);

    auto explosion = MakeRules(GameKind::Explosion);
    EXPECT_EQ(explosion->Eval.Centrality[explosion->SquareAt(0, 0)], 2);
    EXPECT_EQ(explosion->Eval.Centrality[explosion->SquareAt(2, 3)], 4);
}

TEST(EvalTables, DraughtsManAndKingValues) {
    auto r = MakeRules(GameKind::Draughts, 1);  // no BackwardJump, no FastKing
    const Geometry& g = r->Geo;
    for (int k = 0; k < g.SquareCount; ++k) {
        const int s = g.SquareList[k];
        const int y = g.Coords[s].Y;
        const int centre = r->Eval.Centrality[s];
        // A man gains 1, 2, 4 and so on with its row: on row 4 with centrality 15 it is worth 16 +
        // 90 + 30 = 136, and a king there 105.
        EXPECT_EQ(r->Eval.ManValue0[s], (1 << y) + 90 + 2 * centre) << s;
        // Mirror works on positions in SquareList, not on square codes, so its result goes through
        // the list again before it indexes ManValue1.
        EXPECT_EQ(r->Eval.ManValue1[g.SquareList[g.Mirror(k)]], r->Eval.ManValue0[s]) << s;
        EXPECT_EQ(r->Eval.KingValue[s], 90 + centre) << s;
    }

    r->Settings.StyleMaterial = 0;
    r->BuildEvalTables();
    for (int k = 0; k < g.SquareCount; ++k) {
        const int s = g.SquareList[k];
        // At StyleMaterial 0 the centrality share drops out and the base is a flat 100, so a man
        // on row 3 is worth 8 + 100 = 108.
        EXPECT_EQ(r->Eval.ManValue0[s], (1 << g.Coords[s].Y) + 100) << s;
        EXPECT_EQ(r->Eval.KingValue[s], 100) << s;
    }

    // The international preset adds 50 to men, Czech 500 to kings.
    auto international = MakeRules(GameKind::Draughts, 0);
    const int s0 = international->SquareAt(0, 0);
    EXPECT_EQ(international->Eval.ManValue0[s0], 1 + 90 + 2 * 11 + 50);
    auto czech = MakeRules(GameKind::Draughts, 3);
    EXPECT_EQ(czech->Eval.KingValue[czech->SquareAt(0, 0)], 90 + 11 + 500);
}

TEST(EvalTables, GomokuLineValues) {
    auto r = MakeRules(GameKind::Gomoku);
    // The value sums the lengths of the row, column and both diagonals through the square, here 4
    // * 15; a line too short to win on adds 0.
    EXPECT_EQ(r->Eval.LineValue[r->SquareAt(7, 7)], 60);
    EXPECT_EQ(r->Eval.LineValue[r->SquareAt(0, 0)], 45);  // the short diagonal does not count
    EXPECT_EQ(r->Eval.LineValue[r->SquareAt(1, 0)], 15 + 15 + 14 + 0);

    auto ttt = MakeRules(GameKind::Gomoku, 2);
    EXPECT_EQ(ttt->Eval.LineValue[ttt->SquareAt(1, 1)], 12);
    EXPECT_EQ(ttt->Eval.LineValue[ttt->SquareAt(0, 0)], 9);
    // Row and column give 3 + 3; both diagonals through an edge square have only two squares and
    // add nothing.
    EXPECT_EQ(ttt->Eval.LineValue[ttt->SquareAt(1, 0)], 6);
}

TEST(EvalTables, PerturbStaysWithinTheRandomValue) {
    EvalSettings settings;
    support::Random rng(12345);
    EXPECT_EQ(Perturb(1000, settings, rng), 1000);  // random play off

    settings.RandomPlay = true;
    settings.RandomValue = 10;
    std::set<int> seen;
    // With R = 10 the factor runs from 90 to 110 percent, so 1000 becomes 900 to 1100 in steps of
    // 10. The fixed seed makes the 2000 draws repeatable, and they are enough to meet all 21
    // values.
    for (int i = 0; i < 2000; ++i) {
        const int v = Perturb(1000, settings, rng);
        EXPECT_GE(v, 900);
        EXPECT_LE(v, 1100);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 21u);  // (R - random(2R + 1) + 100) takes all 21 values
    EXPECT_EQ(*seen.begin(), 900);
    EXPECT_EQ(*seen.rbegin(), 1100);

    // A table build with random play gives other weights; switching it off restores them.
    auto r = MakeRules(GameKind::Chess);
    const auto plain = r->Eval.MobilityWeight;
    r->Settings.RandomPlay = true;
    r->Settings.RandomValue = 100;
    r->BuildEvalTables();
    EXPECT_NE(r->Eval.MobilityWeight, plain);
    r->Settings.RandomPlay = false;
    r->BuildEvalTables();
    EXPECT_EQ(r->Eval.MobilityWeight, plain);
}

// A set-up builds the tables again only when they could differ: another kind, options or
// settings, or random play (new draws for every game).
TEST(EvalTables, SetUpsBuildTheTablesForTheirKindOptionsAndSettings) {
    auto r = MakeRules(GameKind::Chess);
    const TGameOpt chess = r->Opt();
    // This must be a copy, since later set-ups overwrite r->Eval.
    const EvalTables plain = r->Eval;
    auto same = [](const EvalTables& a, const EvalTables& b) {
        // Only these four tables are compared; a difference in the man, king or line values would
        // go unnoticed.
        return a.MobilityWeight == b.MobilityWeight && a.AttackValue == b.AttackValue &&
               a.Centrality == b.Centrality && a.MobilityBonus == b.MobilityBonus;
    };
    // Settings changed between two set-ups of the same kind.
    r->Settings.StyleActive = 0;
    r->SetupGame(GameKind::Chess, chess);
    EXPECT_EQ(r->Eval.MobilityWeight[3], 0);
    r->Settings.StyleActive = 100;
    r->SetupGame(GameKind::Chess, chess);
    EXPECT_TRUE(same(r->Eval, plain));
    // Tables rebuilt by hand for other settings are not taken for the set-up's own.
    r->Settings.StyleMaterial = 0;
    // The hand build leaves tables for StyleMaterial 0, then the setting returns to 100. Kind,
    // options and settings now match the previous set-up, so comparing only those would keep the
    // wrong tables.
    r->BuildEvalTables();
    r->Settings.StyleMaterial = 100;
    r->SetupGame(GameKind::Chess, chess);
    EXPECT_TRUE(same(r->Eval, plain));
    // Another kind in between.
    r->SetupGame(GameKind::Shogi, Preset(GameKind::Shogi, 0));
    EXPECT_FALSE(same(r->Eval, plain));
    r->SetupGame(GameKind::Chess, chess);
    EXPECT_TRUE(same(r->Eval, plain));
    // Random play draws new tables for every game.
    r->Settings.RandomPlay = true;
    r->Settings.RandomValue = 100;
    r->SetupGame(GameKind::Chess, chess);
    const EvalTables first = r->Eval;
    r->SetupGame(GameKind::Chess, chess);
    EXPECT_FALSE(same(r->Eval, first));
}

}  // namespace
}  // namespace tvx::rules
