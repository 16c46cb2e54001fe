/*
 * Checks what a set-up derives from a game kind and its options: square numbers, the square list,
 * step tables, limits, the start position and hash keys. Each test builds its rules through
 * MakeRules and compares them with figures worked out by hand. A square is a single number,
 * reached from coordinates by SquareAt or from text by SquareFromName, and SquareXY leads back.
 * The order of the square list matters beyond iteration, because Mirror pairs its entries to find
 * the opposite square.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::BoardRows;
using testing::MakeRules;
using testing::Sized;
using testing::Sq;
using Rows = std::vector<std::string>;

TEST(Geometry, Chess8x8Numbering) {
    auto r = MakeRules(GameKind::Chess);
    const Geometry& g = r->Geo;
    // A square is 21 + file + 10 x rank, both counted from 0, so h8 is 21 + 7 + 70 = 98. Eight
    // files in a stride of 10 leave two numbers between ranks that name no square.
    EXPECT_EQ(g.Stride, 10);
    EXPECT_EQ(g.FirstSquare, 21);
    EXPECT_EQ(g.LastSquare, 98);
    EXPECT_EQ(Sq(*r, "a1"), 21);
    EXPECT_EQ(Sq(*r, "h8"), 98);
    EXPECT_EQ(g.SquareCount, 64);
    EXPECT_EQ(r->SquareXY(21), (Coord{0, 0}));
    // Numbers outside the board give coordinates outside it: below the first square both are -1,
    // above the last both are 8.
    EXPECT_EQ(r->SquareXY(20), (Coord{-1, -1}));
    EXPECT_EQ(r->SquareXY(99), (Coord{8, 8}));
}

TEST(Geometry, ChessSquareListOrderAndMirror) {
    auto r = MakeRules(GameKind::Chess);
    const Geometry& g = r->Geo;
    const std::vector<int> head(g.SquareList.begin(), g.SquareList.begin() + 4);
    // Mirror relies on this order. Read backwards, the list must pair h8 at 0 with h1 at 63, and
    // a8 at 1 with a1 at 62.
    EXPECT_EQ(head, (std::vector<int>{Sq(*r, "h8"), Sq(*r, "a8"), Sq(*r, "g8"), Sq(*r, "b8")}));
    const std::vector<int> tail(g.SquareList.begin() + 60, g.SquareList.begin() + 64);
    EXPECT_EQ(tail, (std::vector<int>{Sq(*r, "b1"), Sq(*r, "g1"), Sq(*r, "a1"), Sq(*r, "h1")}));
    // Reversal reflects across the middle between the ranks: files stay, ranks swap.
    for (int k = 0; k < g.SquareCount; ++k) {
        const Coord a = g.Coords[g.SquareList[k]];
        const Coord b = g.Coords[g.SquareList[g.Mirror(k)]];
        EXPECT_EQ(a.X, b.X);
        EXPECT_EQ(a.Y, 7 - b.Y);
    }
    const auto e2 = std::find(g.SquareList.begin(), g.SquareList.end(), Sq(*r, "e2"));
    EXPECT_EQ(g.SquareList[g.Mirror(static_cast<int>(e2 - g.SquareList.begin()))], Sq(*r, "e7"));
}

TEST(Geometry, InternationalDraughtsNumbering) {
    auto r = MakeRules(GameKind::Draughts);
    const Geometry& g = r->Geo;
    // Only dark squares count, five to a row, and the stride spans two rows: a step of 5 up-left
    // and one of 6 up-right make 11. Rows start at 6, 12, 17, 23 and so on, which leaves 11, 22,
    // 33, 44 and 55 without a square.
    EXPECT_EQ(g.Stride, 11);
    EXPECT_EQ(g.FirstSquare, 6);
    EXPECT_EQ(g.LastSquare, 60);
    EXPECT_EQ(g.SquareCount, 50);
    std::set<int> squares(g.SquareList.begin(), g.SquareList.begin() + g.SquareCount);
    EXPECT_EQ(*squares.begin(), 6);
    EXPECT_EQ(*squares.rbegin(), 60);
    EXPECT_EQ(55u - squares.size(), 5u);  // five numbers of 6..60 name no square
    EXPECT_EQ(r->SquareAt(1, 0), 0);      // light square
    EXPECT_EQ(r->SquareAt(0, 0), 6);
    // Reversal is the half-turn.
    for (int k = 0; k < g.SquareCount; ++k) {
        const Coord a = g.Coords[g.SquareList[k]];
        const Coord b = g.Coords[g.SquareList[g.Mirror(k)]];
        EXPECT_EQ(a.X, 9 - b.X);
        EXPECT_EQ(a.Y, 9 - b.Y);
    }
    EXPECT_EQ(MakeRules(GameKind::Draughts, Sized(GameKind::Draughts, 0, 11, 10))->Geo.Stride, 13);
}

TEST(Geometry, DraughtsOfMixedParityKeepsTheTopRow) {
    // 8 columns and 7 rows: the top right cell is light, the top row still counts.
    auto r = MakeRules(GameKind::Draughts, Sized(GameKind::Draughts, 1, 8, 7));
    const Geometry& g = r->Geo;
    // Seven rows of four dark cells. In the top row these are columns 0, 2, 4 and 6, so the last
    // square is at 6, 6.
    EXPECT_EQ(g.SquareCount, 28);
    EXPECT_EQ(g.LastSquare,
              *std::max_element(g.SquareList.begin(), g.SquareList.begin() + g.SquareCount));
    EXPECT_EQ(g.LastSquare, r->SquareAt(6, 6));
    EXPECT_LT(g.Steps[0][4], g.Steps[0][5]);  // the capture code's row range is not empty
}

TEST(Geometry, JungleRiverIsOffBoard) {
    auto r = MakeRules(GameKind::Jungle);
    // 7 x 9 cells less the 12 of the river. River cells keep their numbers but stay out of the
    // square list.
    EXPECT_EQ(r->Geo.SquareCount, 51);
    for (int y = 3; y <= 5; ++y) {
        for (int x : {1, 2, 4, 5})
            EXPECT_EQ(r->Start.Board[r->SquareAt(x, y)], OffBoard);
        for (int x : {0, 3, 6})
            EXPECT_EQ(r->Start.Board[r->SquareAt(x, y)], 0);
    }
}

TEST(Geometry, CapacityAndFitting) {
    // The 255 is 15 numbers a row, two more than the files, times 17 rows, four more than the
    // ranks. A 14th rank would need 15 x 18 = 270 and a 14th file 16 x 17 = 272, both over 256.
    EXPECT_EQ(CapacityNeeded(GameKind::Chess, 13, 13), 255);
    EXPECT_EQ(FitHeight(GameKind::Chess, 13, 13), 13);
    EXPECT_EQ(FitHeight(GameKind::Chess, 13, 14), 13);
    EXPECT_EQ(FitWidth(GameKind::Chess, 14, 13), 13);
    EXPECT_EQ(FitHeight(GameKind::Gomoku, 23, 23), 19);  // 24 * 22 + 1 > 512 at 20 rows
    for (int k = 1; k < GameKindCount; ++k) {
        const auto kind = static_cast<GameKind>(k);
        for (int w = 2; w <= 23; ++w) {
            const int h = FitHeight(kind, w, 23);
            EXPECT_LE(CapacityNeeded(kind, w, h), InfoOf(kind).Capacity);
        }
    }
    // A size that does not fit never reaches beyond the board array.
    auto r = MakeRules(GameKind::Chess, Sized(GameKind::Chess, 0, 23, 23));
    EXPECT_LE(CapacityNeeded(GameKind::Chess, r->Geo.Width, r->Geo.Height), 256);
}

TEST(Geometry, DerivedValues) {
    struct Case {
        GameKind kind;
        int slot;
        int longDraw, maxLength, averageLength;
    };
    // For Gomoku the limits are the cell count, and the average is half of it rounded down: 225
    // gives 112, 9 gives 4.
    for (const Case& c : {
             Case{GameKind::Chess, 0, 100, 511, 75},
             Case{GameKind::Draughts, 0, 50, 511, 37},
             Case{GameKind::Gomoku, 0, 225, 225, 112},
             Case{GameKind::Gomoku, 2, 9, 9, 4},
             // 4 corners of 1, 16 edges of 2, 16 inner cells of 3: 84, less 36/8.
             Case{GameKind::Explosion, 0, 144, 84, 80},
         }) {
        auto r = MakeRules(c.kind, c.slot);
        EXPECT_EQ(r->Geo.LongDrawLimit, c.longDraw) << KindName(c.kind);
        EXPECT_EQ(r->Geo.MaxGameLength, c.maxLength) << KindName(c.kind);
        EXPECT_EQ(r->Geo.AverageGameLength, c.averageLength) << KindName(c.kind);
    }
    auto explosion = MakeRules(GameKind::Explosion);
    EXPECT_EQ(explosion->Geo.Neighbours[explosion->SquareAt(0, 0)], 2);
    EXPECT_EQ(explosion->Geo.Neighbours[explosion->SquareAt(3, 0)], 3);
    EXPECT_EQ(explosion->Geo.Neighbours[explosion->SquareAt(2, 3)], 4);

    EXPECT_TRUE(MakeRules(GameKind::Chess)->Geo.StandardChess);
    // Slot 3 reuses captured pieces, which changes play itself, while a shuffled start changes
    // only the set-up.
    EXPECT_FALSE(MakeRules(GameKind::Chess, 3)->Geo.StandardChess);
    EXPECT_TRUE(MakeRules(GameKind::Chess, 2)->Geo.StandardChess);  // shuffled start is allowed
    EXPECT_EQ(MakeRules(GameKind::Chess, 1)->Geo.MustCaptureLevel, 2);
    EXPECT_TRUE(MakeRules(GameKind::Jungle)->Geo.PieceMoves);
    EXPECT_FALSE(MakeRules(GameKind::Draughts)->Geo.PieceMoves);
}

TEST(Geometry, StartPositionOfEveryKind) {
    struct Case {
        GameKind kind;
        int slot;
        Rows rows;
    };
    // Rows run from the top, so side 1's lower-case pieces come first. A blank is a cell outside
    // play (light square or river), a dot an empty square.
    const Case cases[] = {
        {GameKind::Chess,
         0,
         {"rnbqkbnr", "pppppppp", "........", "........", "........", "........", "PPPPPPPP",
          "RNBQKBNR"}},
        {GameKind::Chess,
         2,
         {"bbqnnrkr", "pppppppp", "........", "........", "........", "........", "PPPPPPPP",
          "BBQNNRKR"}},
        {GameKind::Draughts,
         1,
         {" p p p p", "p p p p ", " p p p p", ". . . . ", " . . . .", "P P P P ", " P P P P",
          "P P P P "}},
        {GameKind::Draughts,
         3,
         {" p p p p", "p p p p ", " . . . .", ". . . . ", " . . . .", ". . . . ", " P P P P",
          "P P P P "}},
        {GameKind::Draughts,
         0,
         {" p p p p p", "p p p p p ", " p p p p p", "p p p p p ", " . . . . .", ". . . . . ",
          " P P P P P", "P P P P P ", " P P P P P", "P P P P P "}},
        {GameKind::Shogi,
         0,
         {"lnsgkgsnl", ".r.....b.", "ppppppppp", ".........", ".........", ".........", "PPPPPPPPP",
          ".B.....R.", "LNSGKGSNL"}},
        {GameKind::Jungle,
         0,
         {"c.....j", ".w...t.", "e.d.p.m", ".  .  .", ".  .  .", ".  .  .", "M.P.D.E", ".T...W.",
          "J.....C"}},
        {GameKind::Gomoku, 2, {"...", "...", "..."}},
        {GameKind::Explosion, 0, Rows(6, "......")},
    };
    for (const Case& c : cases) {
        auto r = MakeRules(c.kind, c.slot);
        EXPECT_EQ(BoardRows(*r, r->Start), c.rows) << Preset(c.kind, c.slot).Name;
        EXPECT_TRUE(r->PositionsEqual(r->Start, r->Current));
        EXPECT_EQ(r->ConsistencyProblem(r->Start), "");
    }
    auto gomoku = MakeRules(GameKind::Gomoku);
    EXPECT_EQ(gomoku->CountEmpty(gomoku->Start), 225);
}

TEST(Geometry, ChessStartOnOtherBoards) {
    struct Case {
        uint32_t width, height;
        int shuffle;
        std::string rank1;
        bool castling;
    };
    // Shuffle 0 is the ordinary set-up; other values are Chess960 numbers, where 518 gives the
    // same row. 960 wraps to number 0: bishops on b and a, queen on the first free file c, knights
    // on d and e, then rook, king, rook. Castling differs between 0 and 518 despite equal rows, so
    // it depends on the option, not on the placement.
    for (const Case& c : {
             Case{8, 8, 518, "RNBQKBNR", false},
             Case{8, 8, 0, "RNBQKBNR", true},
             Case{8, 8, 960, "BBQNNRKR", false},
             Case{6, 8, 0, "RNQKNR", true},  // later pieces overwrite earlier ones
             Case{5, 8, 0, "RNKNR", false},
         }) {
        TGameOpt o = Sized(GameKind::Chess, 0, c.width, c.height);
        o.Shuffle = c.shuffle;
        auto r = MakeRules(GameKind::Chess, o);
        EXPECT_EQ(BoardRows(*r, r->Start).back(), c.rank1) << c.width << " " << c.shuffle;
        EXPECT_EQ(r->Start.Castling[0] != 0, c.castling) << c.width << " " << c.shuffle;
        EXPECT_EQ(r->Start.Castling[3] != 0, c.castling) << c.width << " " << c.shuffle;
    }
}

TEST(Geometry, DraughtsLineSizeIsLoweredToHalfTheColumns) {
    TGameOpt o = Preset(GameKind::Draughts, 1);
    o.LineSize = 4;
    auto r = MakeRules(GameKind::Draughts, o);
    // Four rows a side would fill this 8 x 8 board completely. The stored option itself is
    // lowered, so read Opt() rather than the value passed in.
    EXPECT_EQ(r->Opt().LineSize, 3);
    EXPECT_EQ(BoardRows(*r, r->Start)[5], "P P P P ");  // rows 0..2 are filled
    EXPECT_EQ(BoardRows(*r, r->Start)[4], " . . . .");  // row 3 stays empty

    o.LineSize = 0;
    r = MakeRules(GameKind::Draughts, o);
    const Rows rows = BoardRows(*r, r->Start);
    EXPECT_EQ(rows[7], "P P P P ");  // row 0 is always filled
    EXPECT_EQ(rows[6], " . . . .");
    EXPECT_EQ(rows[0], " p p p p");
}

TEST(Geometry, StepTables) {
    auto chess = MakeRules(GameKind::Chess);
    const StepRow& c0 = chess->Geo.Steps[0];
    const StepRow& c1 = chess->Geo.Steps[1];
    // Entries 0 to 7 are single steps, diagonal before straight, and 8 to 15 knight jumps. Two
    // square ranges follow: 31 to 48 spans ranks 2 and 3, 91 to 98 is the last rank.
    const std::vector<int> expected0 = {9, 11, -11, -9, 10,  -1,  1,  -10, 19, 21,
                                        8, 12, -12, -8, -21, -19, 31, 48,  91, 98};
    EXPECT_EQ(std::vector<int>(c0.begin(), c0.begin() + 20), expected0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(c1[i], -c0[i]);
    // Ranges are reflected rather than negated, and their ends swap so that low stays below high:
    // with a1 + h8 = 119, 31 to 48 becomes 119 - 48 = 71 to 119 - 31 = 88.
    EXPECT_EQ(std::vector<int>(c1.begin() + 16, c1.begin() + 20),
              (std::vector<int>{71, 88, 21, 28}));
    EXPECT_EQ(chess->CurrentSteps, c0);

    // Pawns of a board of five rows never double-step: the range is empty.
    auto low = MakeRules(GameKind::Chess, Sized(GameKind::Chess, 0, 8, 5));
    EXPECT_GT(low->Geo.Steps[0][16], low->Geo.Steps[0][17]);

    auto shogi = MakeRules(GameKind::Shogi);
    // Entries 18 and 19 span three far rows in shogi, where chess has one: rows 6 to 8 for side 0,
    // ending at row 2 for side 1.
    EXPECT_EQ(shogi->Geo.Steps[0][18], shogi->SquareAt(0, 6));
    EXPECT_EQ(shogi->Geo.Steps[0][19], shogi->Geo.LastSquare);
    EXPECT_EQ(shogi->Geo.Steps[1][19], shogi->SquareAt(8, 2));

    auto draughts = MakeRules(GameKind::Draughts);
    const StepRow& d0 = draughts->Geo.Steps[0];
    const StepRow& d1 = draughts->Geo.Steps[1];
    // Entries 4 and 5 bound the rows from which a jump two rows forward still lands on the board:
    // 6 to 49 is rows 0 to 7. Entries 6 and 7 cover row 8, the last before the far row.
    EXPECT_EQ(std::vector<int>(d0.begin(), d0.begin() + 8),
              (std::vector<int>{5, 6, -6, -5, 6, 49, 50, 55}));
    EXPECT_EQ(std::vector<int>(d1.begin(), d1.begin() + 8),
              (std::vector<int>{-5, -6, 6, 5, 17, 60, 11, 16}));
    // Own man, enemy man, own king, enemy king as signed bytes.
    auto bytes = [](int16_t e) {
        return std::pair<int, int>{static_cast<int8_t>(e & 0xFF), static_cast<int8_t>(e >> 8)};
    };
    EXPECT_EQ(bytes(d0[8]), (std::pair<int, int>{1, -1}));
    EXPECT_EQ(bytes(d0[9]), (std::pair<int, int>{2, -2}));
    EXPECT_EQ(bytes(d1[8]), (std::pair<int, int>{-1, 1}));
    EXPECT_EQ(bytes(d1[9]), (std::pair<int, int>{-2, 2}));

    auto gomoku = MakeRules(GameKind::Gomoku);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(gomoku->Geo.Steps[0][2 * k], -gomoku->Geo.Steps[1][2 * k]);
    }
    auto jungle = MakeRules(GameKind::Jungle);
    EXPECT_EQ(jungle->Geo.Steps[1][4], -jungle->Geo.Stride);
}

TEST(Geometry, SquareFromName) {
    auto r = MakeRules(GameKind::Chess);
    EXPECT_EQ(r->SquareFromName("e2"), r->SquareAt(4, 1));
    EXPECT_EQ(r->SquareFromName("e2xyz"), r->SquareAt(4, 1));
    EXPECT_EQ(r->SquareFromName("z9"), r->SquareAt(7, 7));  // clamped
    EXPECT_EQ(r->SquareFromName("a0"), r->SquareAt(0, 0));
    // 0 reports a name that cannot be read: an upper-case file, a missing row, or a letter in
    // place of the row digit.
    EXPECT_EQ(r->SquareFromName("E2"), 0);
    EXPECT_EQ(r->SquareFromName("e"), 0);
    EXPECT_EQ(r->SquareFromName("ee"), 0);
}

TEST(Geometry, BuildSquareListSkipsOffBoardCellsAndMirrorNegates) {
    auto r = MakeRules(GameKind::Gomoku, 2);
    Board board = r->EmptyBoard;
    board[r->SquareAt(1, 1)] = OffBoard;
    board[r->SquareAt(0, 0)] = 1;
    BuildSquareList(r->Geo, board);
    EXPECT_EQ(r->Geo.SquareCount, 8);
    EXPECT_EQ(r->SquareXY(r->SquareAt(1, 1)), (Coord{-1, -1}));
    MirrorForSide1(r->Geo, board);
    // The stone at 0, 0 stays, and its negated copy lands on the half-turn square 2, 2.
    EXPECT_EQ(board[r->SquareAt(2, 2)], -1);
    EXPECT_EQ(board[r->SquareAt(0, 0)], 1);
}

TEST(HashKeys, DrawnFromTheFixedSequence) {
    auto a = MakeRules(GameKind::Chess);
    // The first key drawn belongs to the black king on h8, the thirteenth to the white king.
    EXPECT_EQ(a->Keys.Piece(-6, Sq(*a, "h8")), 0x45de33dcdc6d0808u);
    EXPECT_EQ(a->Keys.Piece(6, Sq(*a, "h8")), 0xae5b34be8eb8b546u);
    EXPECT_EQ(a->Keys.Piece(0, Sq(*a, "h8")), 0u);
    // Same keys in every set-up, whatever happened to other random use in between.
    a->Rng.Next(1000);
    auto b = MakeRules(GameKind::Chess);
    EXPECT_EQ(a->Start.Key(), b->Start.Key());
    a->SetupGame(GameKind::Chess, Preset(GameKind::Chess, 0));
    EXPECT_EQ(a->Keys.Z, b->Keys.Z);
    EXPECT_NE(MakeRules(GameKind::Shogi)->Start.Key(), b->Start.Key());
}

}  // namespace
}  // namespace tvx::rules
