#include "game/printsheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/currentgame.h"
#include "game/pgnreader.h"

namespace tvx::game {
namespace {

// The last game of a game-file text, read by the program's reader.
struct ReadGame {
    std::unique_ptr<rules::Rules> R = std::make_unique<rules::Rules>();
    GameHost Host;
    CurrentGame G{*R, Host};

    explicit ReadGame(std::string_view text, bool pdn = false) {
        PgnReader reader(G);
        EXPECT_TRUE(reader.ReadGames(text, pdn));
    }
    const TGame& Game() const { return G.Games.Game(G.Games.Count() - 1); }
};

// A diagram row of the draughts board: for each column '.' a light square, ' ' an empty dark
// square, 'm' / 'k' the first player's man / king, 'M' / 'K' the second player's.
std::string Row(std::string_view cells) {
    std::string line = "\xBA";
    for (size_t x = 0; x < cells.size(); ++x) {
        if (x != 0) line += '\xB3';
        switch (cells[x]) {
            case 'm': line += "\xDB\xDB"; break;
            case 'k': line += "MM"; break;
            case 'M': line += "\xB1\xB1"; break;
            case 'K': line += "WW"; break;
            default: line += "  "; break;
        }
    }
    return line + "\xBA\r\n";
}

TEST(TextDiagram, DraughtsStartPositionInThePcBoxCharacters) {
    rules::Rules r;
    r.SetupGame(rules::GameKind::Draughts, rules::Preset(rules::GameKind::Draughts, 1));  // 8 x 8
    r.CopyPosition(r.Start, r.Current);

    const std::string between = "\xC7\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xC5"
                                "\xC4\xC4\xC5\xC4\xC4\xC5\xC4\xC4\xB6\r\n";
    std::string expected = "\xC9\xCD\xCD\xD1\xCD\xCD\xD1\xCD\xCD\xD1\xCD\xCD\xD1\xCD\xCD\xD1"
                           "\xCD\xCD\xD1\xCD\xCD\xD1\xCD\xCD\xBB\r\n";
    const std::vector<std::string> rows = {".M.M.M.M", "M.M.M.M.", ".M.M.M.M", " . . . .",
                                           ". . . . ", "m.m.m.m.", ".m.m.m.m", "m.m.m.m."};
    for (size_t i = 0; i < rows.size(); ++i) {
        expected += Row(rows[i]);
        if (i + 1 < rows.size()) expected += between;
    }
    expected += "\xC8\xCD\xCD\xCF\xCD\xCD\xCF\xCD\xCD\xCF\xCD\xCD\xCF\xCD\xCD\xCF"
                "\xCD\xCD\xCF\xCD\xCD\xCF\xCD\xCD\xBC\r\n\r\n";
    EXPECT_EQ(TextDiagram(r), expected);

    // Kings, and a board ten columns wide drawn with ten cells.
    ReadGame game("[GameType \"20\"]\n[FEN \"W:WK46,31:BK5,20\"]\n*\n", true);
    r.SetupGame(game.Game().Kind, game.Game().Rules);
    r.CopyPosition(game.Game().StartPosition, r.Current);
    const std::string ten = TextDiagram(r);
    EXPECT_NE(ten.find(Row(". . . . .K")), std::string::npos) << ten;
    EXPECT_NE(ten.find(Row(" . . . .M.")), std::string::npos) << ten;
    EXPECT_NE(ten.find(Row(".m. . . . ")), std::string::npos) << ten;
    EXPECT_NE(ten.find(Row("k. . . . .")), std::string::npos) << ten;
}

TEST(TextMoves, NumbersAndRowsWhetherTheFirstOrTheSecondPlayerBegins) {
    // The second player begins: its first move stands behind the number and the dots; checks
    // are marked and the last move ends its row.
    ReadGame black(
        "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 7\"]\n"
        "7... f6 8. d4 g5 9. Qh5 *\n");
    rules::Rules r;
    r.SetupGame(black.Game().Kind, black.Game().Rules);
    EXPECT_EQ(TextMoves(SheetMoveRows(r, black.Game(), false)),
              "7 . . .       f6\r\n8. d4 g5\r\n9. Qh5#\r\n");

    // The first player begins; with times, each move known carries its time.
    ReadGame white("1. e4 {[%emt 0:00:05]} e5 {[%emt 0:01:02]} 2. Nf3 *\n");
    const auto rows = SheetMoveRows(r, white.Game(), true);
    EXPECT_EQ(TextMoves(rows), "1. e4 (0:05) e5 (1:02)\r\n2. Nf3\r\n");
    EXPECT_EQ(TextMoves(SheetMoveRows(r, white.Game(), false)), "1. e4 e5\r\n2. Nf3\r\n");
}

TEST(TextSheet, PartsInOrderAndOnlyWhenAsked) {
    ReadGame game("[Event \"Club\"]\n[Site \"?\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n"
                  "[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
    const std::string all = TextSheet(game.Game(), {});
    EXPECT_EQ(all.rfind("Event: Club\r\nWhite: Ann\r\nBlack: Bob\r\nResult: 1-0\r\n\r\n\xC9", 0), 0u)
        << all;
    EXPECT_NE(all.find("\xBC\r\n\r\n1. e4 e5\r\n"), std::string::npos);
    EXPECT_EQ(TextSheet(game.Game(), {false, false, true, false}), "1. e4 e5\r\n");
    EXPECT_EQ(TextSheet(game.Game(), {false, false, false, false}), "");
}

TEST(PrintFile, RecognisedBySignatureAndLength) {
    const std::string header = PrintFileHeader();
    EXPECT_GE(header.size(), 256u);
    EXPECT_TRUE(IsPrintFile(header));
    EXPECT_TRUE(IsPrintFile(header + "1. e4 e5\r\n"));
    EXPECT_FALSE(IsPrintFile(header.substr(0, 255)));
    EXPECT_FALSE(IsPrintFile(std::string(300, 'x')));
    EXPECT_FALSE(IsPrintFile("x" + header));
}

}  // namespace
}  // namespace tvx::game
