// The Shogi engine protocol (USI) side of the external engines: its texts, whole conversations
// with a scripted engine that answers well or fails, and the protocol found by the handshakes.
#include "engines/usi.h"

#include <gtest/gtest.h>

#include "engines/external.h"
#include "support/clock.h"
#include "tests/engines/scripted.h"

namespace tvx::engines {
namespace {

// A position of its own is announced by "sfen" where UCI has "fen". Promotions ("8h2b+") and drops
// ("P*5e") go through as they are written.
TEST(UsiTexts, PositionGoAndOptions) {
    EXPECT_EQ(UsiPositionCommand("", {}), "position startpos");
    EXPECT_EQ(UsiPositionCommand("", {"7g7f", "3c3d", "8h2b+", "P*5e"}),
              "position startpos moves 7g7f 3c3d 8h2b+ P*5e");
    EXPECT_EQ(UsiPositionCommand("4k4/9/9/9/9/9/9/9/4K4 b 2P 1", {"P*5e"}),
              "position sfen 4k4/9/9/9/9/9/9/9/4K4 b 2P 1 moves P*5e");

    // Fields not named in a case keep their defaults and leave no word in the command. The first
    // case sets one increment, so "binc" appears without "winc".
    const struct {
        SearchLimits Limits;
        const char* Text;
    } cases[] = {
        // The first player's clock is "b"'s; no moves to go in this protocol.
        {{.WhiteMs = 60000, .BlackMs = 59000, .WhiteIncrementMs = 1000, .MovesToGo = 40},
         "go btime 60000 wtime 59000 binc 1000"},
        {{.WhiteMs = 5000, .BlackMs = 7000, .WhiteIncrementMs = 100, .BlackIncrementMs = 200},
         "go btime 5000 wtime 7000 binc 100 winc 200"},
        {{.MoveTimeMs = 300}, "go movetime 300"},
        {{.Depth = 6}, "go depth 6"},
        {{.Nodes = 5000}, "go nodes 5000"},
        {{.Depth = 6, .Infinite = true}, "go infinite"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsiGoCommand(c.Limits), c.Text);

    // USI's file name options are strings; the rest is UCI's.
    const auto file = ParseUsiOption("option name BookFile type filename default book.db");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Kind, EngineOption::Type::String);
    EXPECT_EQ(file->Default, "book.db");
    // The extra type does not loosen the parser: an unknown one is still refused.
    EXPECT_FALSE(ParseUsiOption("option name X type colour default red"));
}

class ScriptedUsiEngine : public ScriptedProcess {
  protected:
    void Start(const std::string& mode) { StartScript("usi-engine.sh", mode); }

    UsiEngine engine_{process_};
};

TEST_F(ScriptedUsiEngine, AGameMoveFromHandshakeToQuit) {
    Start("good");
    ASSERT_EQ(engine_.Handshake(5000), EngineOutcome::Done) << engine_.Problem();
    const EngineIdentity& id = engine_.Identity();
    EXPECT_EQ(id.Name, "Scripted Shogi 1.0");
    EXPECT_EQ(id.Author, "The Tests");
    ASSERT_EQ(id.Options.size(), 3u);
    EXPECT_EQ(id.Options[1].Name, "BookFile");
    EXPECT_EQ(id.Options[2].Values, (std::vector<std::string>{"Normal", "Aggressive"}));
    // The script is expected to count as an engine for Shogi and nothing else.
    EXPECT_EQ(id.Variants, (std::vector<std::string>{"shogi"}));

    engine_.SetOption("USI_Hash", "64");
    // Here "isready" goes out before "usinewgame", the reverse of the UCI game's order. The list
    // of commands at the end holds the calls to it.
    ASSERT_EQ(engine_.WaitReady(5000), EngineOutcome::Done);
    engine_.NewGame();
    engine_.Position("", {"7g7f"});
    SearchLimits limits;
    // WhiteMs belongs to the side that moves first, which this protocol calls black: 10000 has to
    // come out as "btime" and 9000 as "wtime".
    limits.WhiteMs = 10000;
    limits.BlackMs = 9000;
    engine_.Go(limits);
    std::vector<SearchInfo> infos;
    std::string move;
    ASSERT_EQ(engine_.WaitBestMove(
                  5000, [&](const SearchInfo& info) { infos.push_back(info); }, move),
              EngineOutcome::Done)
        << engine_.Problem();
    EXPECT_EQ(move, "3c3d");
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].Centipawns, -45);
    EXPECT_TRUE(infos[1].LowerBound);
    EXPECT_EQ(infos[1].Pv, (std::vector<std::string>{"7g7f", "3c3d", "2g2f"}));
    // A search that ended with a move must leave the resignation flag down.
    EXPECT_FALSE(engine_.Resigned());
    // The result is told before Quit, while the engine can still read it, so "gameover lose"
    // stands before "quit" in the list.
    engine_.GameOver("lose");
    engine_.Quit();
    EXPECT_FALSE(process_.Running());
    EXPECT_EQ(process_.ExitText(), "exited with status 0");
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"usi", "setoption name USI_Hash value 64", "isready",
                                        "usinewgame", "position startpos moves 7g7f",
                                        "go btime 10000 wtime 9000", "gameover lose", "quit"}));
}

// Resigning and claiming a win are proper answers, so the outcome is Done. What sets them apart
// from a move is the flag, and a caller has to look at the flags before using the move.
TEST_F(ScriptedUsiEngine, EveryAnswerToASearchIsReadForWhatItIs) {
    const struct {
        const char* Mode;
        EngineOutcome Outcome;
        const char* Move;
        bool Resigned, ClaimedWin;
        const char* Problem;
    } cases[] = {
        {"resign", EngineOutcome::Done, "", true, false, ""},
        {"win", EngineOutcome::Done, "", false, true, ""},
        // Read as it is: the referee finds it names no move.
        {"malformed", EngineOutcome::Done, "0z0z", false, false, ""},
        {"crash", EngineOutcome::Ended, "", false, false, "exited with status 3"},
        {"hang", EngineOutcome::Timeout, "", false, false, "no answer within 300 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        Start(c.Mode);
        ASSERT_EQ(engine_.Handshake(5000), EngineOutcome::Done);
        engine_.Position("", {});
        SearchLimits limits;
        limits.MoveTimeMs = 100;
        engine_.Go(limits);
        // Filled beforehand to show that the call writes move in all of these outcomes, also when
        // the engine crashes or stays silent. A move left from an earlier search must not pass for
        // an answer.
        std::string move = "stale";
        const uint64_t started = support::SteadyMilliseconds();
        EXPECT_EQ(engine_.WaitBestMove(300, nullptr, move), c.Outcome);
        EXPECT_LT(support::SteadyMilliseconds() - started, 3000u);
        EXPECT_EQ(move, c.Move);
        // One engine_ object goes through all the modes, so the flags must start afresh with each
        // search: after "resign", the "win" case expects Resigned to be false again.
        EXPECT_EQ(engine_.Resigned(), c.Resigned);
        EXPECT_EQ(engine_.ClaimedWin(), c.ClaimedWin);
        EXPECT_NE(engine_.Problem().find(c.Problem), std::string::npos) << engine_.Problem();
        // Ends this script before the next round starts another in the same process_.
        engine_.Quit(300);
        EXPECT_FALSE(process_.Running());
    }
}

// An engine that does not answer the chess engine protocol is asked for the Shogi one in a
// fresh process; one that answers the chess protocol is taken for that.
TEST(ExternalEngineProtocol, TheShogiProtocolIsFoundAfterTheChessOne) {
    const std::string script = std::string(TVX_ENGINE_FIXTURES) + "/usi-engine.sh";
    for (const auto& [mode, protocol] :
         {std::pair<std::string, std::string>{"good", "usi"}, {"uci", "uci"}}) {
        SCOPED_TRACE(mode);
        ExternalEngine engine;
        EngineCommand command;
        // The script takes the file for its commands and then its mode, in the order StartScript
        // passes them. The commands are not looked at here, so they go to /dev/null.
        command.Arguments = {script, "/dev/null", mode};
        // Set only in the mode that speaks USI, where the script announces "Aggressive" among an
        // option's values.
        if (mode == "good") command.Options = {{"Style", "Aggressive"}};
        // Start and NewGame answer with a text, where an empty one means success, so a failure
        // shows its reason in the test's output.
        ASSERT_EQ(engine.Start(command), "");
        EXPECT_EQ(engine.Protocol(), protocol);
        // For the chess protocol it is enough that it was recognized. The search below is Shogi's.
        if (mode != "good") continue;
        EXPECT_EQ(engine.Name(), "Scripted Shogi 1.0");
        ASSERT_EQ(engine.NewGame(), "");
        EngineSearch search;
        // StartFen carries an SFEN here: "w" gives the move to the second side, "-" says no pieces
        // are in hand, and 2 is the move number.
        search.StartFen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 2";
        search.Limits.Depth = 3;
        engine.Search(search);
        std::string move;
        // Search returns no result of its own. Poll waits for the answer, here up to 5000 ms, and
        // fills in the move.
        EXPECT_EQ(engine.Poll(5000, nullptr, move), EngineOutcome::Done) << engine.Problem();
        EXPECT_EQ(move, "3c3d");
    }
}

}  // namespace
}  // namespace tvx::engines
