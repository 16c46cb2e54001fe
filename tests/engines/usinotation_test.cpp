// The Shogi engine protocol's texts: square names, moves and SFEN positions, written and read
// back over random games, compared with what a real USI engine writes, and malformed texts
// refused.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engines/usinotation.h"
#include "support/random.h"

namespace tvx::engines {
namespace {

using rules::GameKind;

std::unique_ptr<rules::Rules> ShogiRules() {
    auto r = std::make_unique<rules::Rules>();
    r->SetupGame(GameKind::Shogi, rules::Preset(GameKind::Shogi, 0));
    return r;
}

// The legal moves of r's current position as record pointers.
std::vector<const uint8_t*> LegalRecords(rules::Rules& r) {
    r.GenerateMoves();
    r.LegalMoves(false);
    std::vector<const uint8_t*> records;
    for (int i = 0; i < r.MoveCount(); ++i)
        records.push_back(r.MoveAt(i));
    return records;
}

// Plays the USI moves from r's current position; fails the test on a move not found.
void Play(rules::Rules& r, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        const auto records = LegalRecords(r);
        const int found = FindUsiMove(r, records, text);
        ASSERT_GE(found, 0) << text;
        r.MakeMove(records[found]);
        r.SwitchSide();
    }
}

TEST(UsiNotation, SquareNamesCountFilesFromTheRightAndRanksFromTheTop) {
    auto r = ShogiRules();
    const struct {
        int X, Y;
        const char* Name;
    } cases[] = {{0, 8, "9a"}, {8, 8, "1a"}, {0, 0, "9i"},
                 {8, 0, "1i"}, {2, 2, "7g"}, {4, 4, "5e"}};
    for (const auto& c : cases) {
        const int square = r->SquareAt(c.X, c.Y);
        EXPECT_EQ(UsiSquareName(*r, square), c.Name);
        EXPECT_EQ(UsiSquareFromName(*r, c.Name), square) << c.Name;
    }
    for (const char* bad : {"", "0a", "9j", "a9", "10a", "5", "5E"})
        EXPECT_EQ(UsiSquareFromName(*r, bad), 0) << bad;
}

TEST(UsiNotation, StartPositionAndAGameAsAUsiEngineWritesThem) {
    auto r = ShogiRules();
    EXPECT_EQ(PositionToSfen(*r, r->Start, 1), UsiStartSfen);
    std::string problem;
    const auto start = SfenToPosition(*r, UsiStartSfen, problem);
    ASSERT_TRUE(start) << problem;
    EXPECT_TRUE(r->PositionsEqual(start->Position, r->Start));
    EXPECT_EQ(start->MoveNumber, 1);

    // The moves every text names: the first side's pawn and the bishop exchange with a
    // promotion, the recapture and a drop of the bishop taken.
    Play(*r, {"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"});
    // As a USI engine ("position startpos moves ..." and its "d" command) writes it.
    EXPECT_EQ(PositionToSfen(*r, r->Current, 6),
              "lnsgkg1nl/1r5s1/pppppp1pp/6p2/5B3/2P6/PP1PPPPPP/7R1/LNSGKGSNL w b 6");

    // A position of pieces in hand on both sides and promoted pieces on the board, read from
    // a USI engine's SFEN (its hands in another order) and written in R B G S N L P order.
    const auto late = SfenToPosition(
        *r, "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sgn3pb 124",
        problem);
    ASSERT_TRUE(late) << problem;
    EXPECT_EQ(late->MoveNumber, 124);
    EXPECT_EQ(late->Position.SideToMove, 1);
    EXPECT_EQ(late->Position.CapturedOf(7), 3);    // the second side's pawns
    EXPECT_EQ(late->Position.CapturedOf(-10), 1);  // the first side's silver
    EXPECT_EQ(PositionToSfen(*r, late->Position, late->MoveNumber),
              "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124");
}

// Random games with drops and promotions: every position's SFEN reads back as the same
// position, and every legal move's text is found again as that move and no other.
TEST(UsiNotation, RandomGamesReadBackPositionsAndMoves) {
    auto r = ShogiRules();
    int drops = 0, promotions = 0, handsHeld = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        support::Random rng(seed);
        r->CopyPosition(r->Start, r->Current);
        for (int ply = 0; ply < 160; ++ply) {
            const rules::Position& now = r->Current;
            const std::string sfen = PositionToSfen(*r, now, ply + 1);
            std::string problem;
            const auto back = SfenToPosition(*r, sfen, problem);
            ASSERT_TRUE(back) << sfen << ": " << problem;
            EXPECT_TRUE(r->BoardsEqual(back->Position, now)) << sfen;
            EXPECT_EQ(back->Position.Captured, now.Captured) << sfen;
            EXPECT_EQ(back->Position.SideToMove, now.SideToMove) << sfen;
            EXPECT_EQ(back->Position.Key(), now.Key()) << sfen;
            EXPECT_EQ(back->MoveNumber, ply + 1);
            EXPECT_EQ(PositionToSfen(*r, back->Position, back->MoveNumber), sfen);
            if (sfen.find(" - ") == std::string::npos) ++handsHeld;

            const auto records = LegalRecords(*r);
            if (records.empty()) break;
            std::set<std::string> texts;
            for (size_t i = 0; i < records.size(); ++i) {
                const std::string text = UsiMoveText(*r, records[i]);
                texts.insert(text);
                ASSERT_EQ(FindUsiMove(*r, records, text), static_cast<int>(i))
                    << sfen << " " << text;
                if (text[1] == '*') ++drops;
                if (text.back() == '+') ++promotions;
            }
            ASSERT_EQ(texts.size(), records.size()) << sfen;
            r->MakeMove(records[rng.Next(static_cast<uint32_t>(records.size()))]);
            r->SwitchSide();
        }
    }
    // The games reached what the texts have to tell apart.
    EXPECT_GT(drops, 1000);
    EXPECT_GT(promotions, 100);
    EXPECT_GT(handsHeld, 100);
}

TEST(UsiNotation, MalformedSfenIsRefusedWithAReason) {
    auto r = ShogiRules();
    const char* board = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL";
    const std::vector<std::string> bad = {
        "",
        board,
        std::string(board) + " b",
        std::string(board) + " x - 1",
        std::string(board) + " B - 1",
        std::string(board) + " b - 0",
        std::string(board) + " b - -3",
        std::string(board) + " b - 1 moves",
        std::string(board) + " b 0P 1",
        std::string(board) + " b 19P 1",
        std::string(board) + " b 2 1",
        std::string(board) + " b K 1",
        std::string(board) + " b +P 1",
        std::string(board) + " b X 1",
        std::string(board) + " b P 1",  // a nineteenth pawn
        std::string(board) + " b 3R 1",
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1 b - 1",              // eight ranks
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL/9 b - 1",  // ten ranks
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/8/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",    // a short rank
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/91/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",   // a long rank
        "lnsgkgsnl/1r5b1/ppppppppp/0/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSN+ b - 1",
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSG+KGSNL b - 1",
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGQGSNL b - 1",
        "lnsgkgsnl/1r5b1/ppppppppp/9/4K4/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",  // two kings
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL\xff b - 1",
    };
    for (const std::string& text : bad) {
        std::string problem;
        EXPECT_FALSE(SfenToPosition(*r, text, problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
    // A missing move number is the first move; blanks around the fields do not matter.
    std::string problem;
    const auto plain = SfenToPosition(*r, std::string("  ") + board + "  w  -  ", problem);
    ASSERT_TRUE(plain) << problem;
    EXPECT_EQ(plain->MoveNumber, 1);
    EXPECT_EQ(plain->Position.SideToMove, 1);
}

TEST(UsiNotation, MoveTextsThatNameNoLegalMove) {
    auto r = ShogiRules();
    Play(*r, {"7g7f", "3c3d"});
    const auto records = LegalRecords(*r);
    EXPECT_GE(FindUsiMove(*r, records, "8h2b+"), 0);
    for (const char* bad : {"", "7g7", "7g7f", "2g2f+", "P*5e", "p*5e", "2g2f ", "2G2F", "0a1b",
                            "5i5h5g", "8h2b++", "+8h2b"})
        EXPECT_EQ(FindUsiMove(*r, records, bad), -1) << bad;
}

}  // namespace
}  // namespace tvx::engines
