// Why a game ended: read from the final position of the record's line when the rules end it
// there, otherwise from the "Termination" tag and the result; kept through writing and reading.
#include "game/ending.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/currentgame.h"
#include "game/pgnreader.h"
#include "game/writer.h"
#include "rules/gameend.h"

namespace tvx::game {
namespace {

// Reads the text as one game and returns the words for its ending. With readBack set, it writes
// the game out and calls itself on that output without readBack, so the recursion stops after one
// round.
std::string Describe(const std::string& text, bool* readBack = nullptr) {
    auto r = std::make_unique<rules::Rules>();
    GameHost host;
    CurrentGame game(*r, host);
    PgnReader reader(game);
    EXPECT_TRUE(reader.ReadGames(text, false));
    EXPECT_TRUE(reader.Messages().Empty()) << reader.Messages().Text();
    // No expected text equals "no game", so input that reads as zero or several games fails the
    // caller's comparison before the record at index 0 is touched.
    if (game.Games.Count() != 1) return "no game";
    auto scratch = std::make_unique<rules::Rules>();
    const std::string description = EndDescription(*scratch, game.Games.Game(0));
    if (readBack != nullptr) {
        // Written and read again, the game tells the same.
        GameWriter writer;
        TGame& g = game.Games.Game(0);
        *readBack = Describe(writer.WriteGame(g, false)) == description;
    }
    return description;
}

// The first four cases and the Gomoku one have no Termination tag, so their words must come from
// the final position. "normal" names no reason by itself: the result turns it into "resignation"
// for 1-0, "draw agreed" for 1/2-1/2 and nothing for "*".
TEST(EndDescription, FromTheFinalPositionOrTheTerminationTag) {
    const struct {
        const char* Name;
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"checkmate", "1. f3 e5 2. g4 Qh4 0-1\n", "checkmate"},
        {"stalemate", "[SetUp \"1\"]\n[FEN \"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\"]\n1/2-1/2\n",
         "stalemate"},
        {"repetition", "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 1/2-1/2\n",
         "draw by repetition"},
        {"lack of material", "[SetUp \"1\"]\n[FEN \"8/8/8/4k3/8/8/8/4K3 w - - 0 1\"]\n1/2-1/2\n",
         "draw by lack of material"},
        {"resignation", "[Termination \"normal\"]\n1. e4 e5 1-0\n", "resignation"},
        {"draw agreed", "[Termination \"normal\"]\n1. e4 e5 1/2-1/2\n", "draw agreed"},
        {"time forfeit", "[Termination \"time forfeit\"]\n1. e4 0-1\n", "time forfeit"},
        {"adjudication", "[Termination \"adjudication\"]\n1. e4 1/2-1/2\n", "adjudication"},
        {"untold", "1. e4 e5 1-0\n", ""},
        {"going on", "[Termination \"normal\"]\n1. e4 e5 *\n", ""},
        {"three in a row",
         "[GameType \"Gomoku\"]\n[LineSize \"3\"]\n[SquareX \"3\"]\n[SquareY \"3\"]\n"
         "1. a1 b1 2. a2 b2 3. a3 1-0\n",
         "three in a row"},
    };
    for (const auto& c : cases) {
        // Starts false so that an early return in Describe, which leaves it unwritten, also fails
        // the check below.
        bool same = false;
        EXPECT_EQ(Describe(c.Text, &same), c.Expected) << c.Name;
        EXPECT_TRUE(same) << c.Name;
    }
}

TEST(EndDescription, EveryEndStateHasWords) {
    // State 0 and EndUnknown lie outside the loop; a state added between them without chess
    // wording fails here.
    for (uint8_t state = 1; state < rules::EndUnknown; ++state)
        EXPECT_FALSE(rules::EndReasonText(rules::GameKind::Chess, 0, state).empty()) << int{state};
    // The second argument is the line length: 5 gives "five in a row", as LineSize 3 gives "three
    // in a row" above.
    EXPECT_EQ(rules::EndReasonText(rules::GameKind::Gomoku, 5, rules::EndCheckmate),
              "five in a row");
    EXPECT_EQ(rules::EndReasonText(rules::GameKind::Draughts, 0, rules::EndStalemate),
              "no moves left");
    EXPECT_EQ(TerminationOf(rules::EndTimeUp), "time forfeit");
    EXPECT_EQ(TerminationOf(rules::EndCheckmate), "normal");
}

}  // namespace
}  // namespace tvx::game
