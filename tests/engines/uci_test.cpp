// The UCI side of the external engines: the protocol's texts, and whole conversations with a
// scripted engine that answers well or fails in each of the ways a real one can.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engines/process.h"
#include "engines/uci.h"
#include "support/clock.h"
#include "tests/engines/scripted.h"

namespace tvx::engines {
namespace {

namespace fs = std::filesystem;

// Splitting follows a shell's quoting but none of its expansions: a run of blanks is one break,
// quotes and a backslash keep a blank inside a word, and an empty pair of quotes still makes a
// word. Within double quotes a backslash is dropped before a quote but stays before "n".
TEST(SplitCommandLine, WordsAsAShellSplitsThem) {
    const struct {
        const char* Text;
        std::vector<std::string> Words;
    } cases[] = {
        {"stockfish", {"stockfish"}},
        {"  /usr/games/gnuchess  --uci  ", {"/usr/games/gnuchess", "--uci"}},
        {"engine \"a b\" 'c d' e\\ f", {"engine", "a b", "c d", "e f"}},
        {"x \"say \\\"hi\\\" \\n\"", {"x", "say \"hi\" \\n"}},
        {"x ''", {"x", ""}},
        {"a$HOME `b` >c", {"a$HOME", "`b`", ">c"}},
    };
    for (const auto& c : cases) {
        const auto words = SplitCommandLine(c.Text);
        // The assertion ends the test on a missing result, so the dereference below never meets an
        // empty optional.
        ASSERT_TRUE(words.has_value()) << c.Text;
        EXPECT_EQ(*words, c.Words) << c.Text;
    }
    for (const char* bad : {"", "   ", "engine \"open", "engine 'open"}) {
        // A fresh text for each case, so that the reason given for an earlier one can not satisfy
        // the check below.
        std::string problem;
        EXPECT_FALSE(SplitCommandLine(bad, &problem).has_value()) << bad;
        EXPECT_FALSE(problem.empty()) << bad;
    }
}

TEST(UciTexts, OptionsOfEveryType) {
    const auto spin = ParseUciOption("option name Hash type spin default 16 min 1 max 33554432");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->Name, "Hash");
    EXPECT_EQ(spin->Kind, EngineOption::Type::Spin);
    EXPECT_EQ(spin->Default, "16");
    EXPECT_EQ(spin->Min, 1);
    EXPECT_EQ(spin->Max, 33554432);

    // Names and values may hold blanks, so each has to run on to the next keyword and not to the
    // next word: "Analysis Contempt" ends at "type", and the last "var" takes the three words
    // "Black and White" as one value.
    const auto combo = ParseUciOption(
        "option name Analysis Contempt type combo default Both var Off var White var Both "
        "var Black and White");
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->Name, "Analysis Contempt");
    EXPECT_EQ(combo->Kind, EngineOption::Type::Combo);
    EXPECT_EQ(combo->Values, (std::vector<std::string>{"Off", "White", "Both", "Black and White"}));

    // "<empty>" is how the protocol spells a string with nothing in it, so the default has to come
    // out empty and not as those seven characters.
    const auto text = ParseUciOption("option name Book File type string default <empty>");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Kind, EngineOption::Type::String);
    EXPECT_EQ(text->Default, "");
    const auto check = ParseUciOption("option name Ponder type check default false");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Kind, EngineOption::Type::Check);
    EXPECT_EQ(check->Default, "false");
    // A button has no default or range, so the line may end right after its type.
    const auto button = ParseUciOption("option name Clear Hash type button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Name, "Clear Hash");
    EXPECT_EQ(button->Kind, EngineOption::Type::Button);

    // In turn: no name after the keyword, no type, a type that does not exist, no name at all, and
    // a line of another command.
    for (const char* bad : {"option name", "option name X", "option name X type dial",
                            "option type spin", "id name X"})
        EXPECT_FALSE(ParseUciOption(bad)) << bad;
}

TEST(UciTexts, InfoLines) {
    // Keywords take different numbers of words: "score" takes a kind and a number, "lowerbound"
    // stands alone, and "pv" takes all that follows, which is why it comes last.
    const SearchInfo full = ParseUciInfo(
        "info depth 12 seldepth 18 multipv 2 score cp -35 lowerbound nodes 123456 nps 987654 "
        "hashfull 321 time 125 currmove g1f3 currmovenumber 4 pv g1f3 d7d5 c2c4");
    EXPECT_EQ(full.Depth, 12);
    EXPECT_EQ(full.SelectiveDepth, 18);
    EXPECT_EQ(full.MultiPv, 2);
    EXPECT_EQ(full.Centipawns, -35);
    // Scores are optional values, so a mate that was not given differs from any number. A "cp"
    // score must leave MateIn unset.
    EXPECT_FALSE(full.MateIn);
    EXPECT_TRUE(full.LowerBound);
    EXPECT_FALSE(full.UpperBound);
    EXPECT_EQ(full.Nodes, 123456);
    EXPECT_EQ(full.NodesPerSecond, 987654);
    EXPECT_EQ(full.HashPermill, 321);
    EXPECT_EQ(full.TimeMs, 125);
    EXPECT_EQ(full.CurrentMove, "g1f3");
    EXPECT_EQ(full.CurrentMoveNumber, 4);
    EXPECT_EQ(full.Pv, (std::vector<std::string>{"g1f3", "d7d5", "c2c4"}));

    // The fields come in no fixed order: a depth after the score is still read. The minus sign is
    // kept, for a mate against the engine.
    const SearchInfo mate = ParseUciInfo("info score mate -3 upperbound depth 9");
    EXPECT_EQ(mate.MateIn, -3);
    EXPECT_TRUE(mate.UpperBound);
    EXPECT_EQ(mate.Depth, 9);

    // "string" takes the rest of the line as it stands, so no word of it is read as a keyword. A
    // depth that was not given stays -1, which no real depth can be.
    const SearchInfo text = ParseUciInfo("info string NNUE evaluation using nn.bin enabled");
    EXPECT_EQ(text.Text, "NNUE evaluation using nn.bin enabled");
    EXPECT_EQ(text.Depth, -1);

    // Broken values are passed over, the rest is read.
    const SearchInfo broken = ParseUciInfo("info depth x nodes 5 score cp y time");
    // "x" and "y" are no numbers and "time" has no value at the end of the line. Each costs its
    // own field alone: nodes still comes out as 5.
    EXPECT_EQ(broken.Depth, -1);
    EXPECT_EQ(broken.Nodes, 5);
    EXPECT_FALSE(broken.Centipawns);
}

// The word "moves" is written only when there are moves, and a position given by FEN changes
// "startpos" to "fen" with the text copied in unchanged.
TEST(UciTexts, PositionAndGoCommands) {
    EXPECT_EQ(UciPositionCommand("", {}), "position startpos");
    EXPECT_EQ(UciPositionCommand("", {"e2e4", "e7e5"}), "position startpos moves e2e4 e7e5");
    EXPECT_EQ(UciPositionCommand("8/8/8/8/8/8/8/K6k w - - 0 1", {"a1a2"}),
              "position fen 8/8/8/8/8/8/8/K6k w - - 0 1 moves a1a2");

    // Limits that were not set leave no word in the command, so the clock case names no depth and
    // the fixed case below names no clock.
    SearchLimits clock;
    clock.WhiteMs = 60000;
    clock.BlackMs = 59000;
    clock.WhiteIncrementMs = clock.BlackIncrementMs = 1000;
    clock.MovesToGo = 20;
    EXPECT_EQ(UciGoCommand(clock), "go wtime 60000 btime 59000 winc 1000 binc 1000 movestogo 20");
    SearchLimits fixed;
    fixed.Depth = 8;
    fixed.Nodes = 100000;
    fixed.MoveTimeMs = 250;
    EXPECT_EQ(UciGoCommand(fixed), "go depth 8 nodes 100000 movetime 250");
    // Infinite overrides the other limits: the depth of 3 must not appear, since it would let the
    // engine stop by itself.
    SearchLimits infinite;
    infinite.Infinite = true;
    infinite.Depth = 3;
    EXPECT_EQ(UciGoCommand(infinite), "go infinite");
    // With no value the word "value" is left out too, which is the form a button such as "Clear
    // Hash" needs.
    EXPECT_EQ(UciSetOptionCommand("Clear Hash", ""), "setoption name Clear Hash");
    EXPECT_EQ(UciSetOptionCommand("Skill Level", "3"), "setoption name Skill Level value 3");
}

// A scripted engine in its process, with the commands it read kept in a file.
class ScriptedEngine : public ScriptedProcess {
  protected:
    void Start(const std::string& mode) {
        // Set before the script starts, so that its first line of error output is caught as well.
        // The line arrives as a view and is copied into errors_, which keeps the text after the
        // callback has returned.
        process_.Log = [this](EngineProcess::Direction direction, std::string_view line) {
            if (direction == EngineProcess::Direction::ErrorOutput) errors_.emplace_back(line);
        };
        StartScript("uci-engine.sh", mode);
    }

    // Built on the base's process_. Base members are constructed before this one and destroyed
    // after it, so the process object exists for the engine's whole life.
    UciEngine engine_{process_};
    std::vector<std::string> errors_;
};

TEST_F(ScriptedEngine, AGameMoveFromHandshakeToQuit) {
    Start("good");
    ASSERT_EQ(engine_.Handshake(5000), UciEngine::Outcome::Done) << engine_.Problem();
    const EngineIdentity& id = engine_.Identity();
    EXPECT_EQ(id.Name, "Scripted Engine 1.0");
    EXPECT_EQ(id.Author, "The Tests");
    ASSERT_EQ(id.Options.size(), 5u);
    EXPECT_EQ(id.Options[3].Name, "Book File");
    EXPECT_EQ(id.Variants, (std::vector<std::string>{"chess", "crazyhouse", "giveaway"}));

    // The order of these calls is checked at the end against the commands the script kept: the
    // option, then the new game, then "isready" from WaitReady.
    engine_.SetOption("Hash", "32");
    engine_.NewGame();
    ASSERT_EQ(engine_.WaitReady(5000), UciEngine::Outcome::Done);
    engine_.Position("", {"d2d4", "d7d5"});
    SearchLimits limits;
    limits.Depth = 2;
    engine_.Go(limits);
    std::vector<SearchInfo> infos;
    std::string move, ponder;
    // The info lines go to the callback while the call waits, and the move and the expected reply
    // are filled in from the "bestmove" line that ends it.
    ASSERT_EQ(engine_.WaitBestMove(
                  5000, [&](const SearchInfo& info) { infos.push_back(info); }, move, &ponder),
              UciEngine::Outcome::Done)
        << engine_.Problem();
    EXPECT_EQ(move, "e2e4");
    EXPECT_EQ(ponder, "e7e5");
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[1].MateIn, -3);
    EXPECT_EQ(infos[1].Pv.size(), 2u);
    EXPECT_EQ(infos[2].Text, "scripted search done");
    engine_.Quit();
    // The process has to be gone as soon as Quit returns. The command file is read after that, so
    // the closing "quit" is in it.
    EXPECT_FALSE(process_.Running());
    EXPECT_EQ(process_.ExitText(), "exited with status 0");
    EXPECT_EQ(Commands(), (std::vector<std::string>{
                              "uci", "setoption name Hash value 32", "ucinewgame", "isready",
                              "position startpos moves d2d4 d7d5", "go depth 2", "quit"}));
}

TEST_F(ScriptedEngine, EachFaultEndsTheWaitWithItsReason) {
    const struct {
        const char* Mode;
        UciEngine::Outcome Outcome;
        const char* Problem;
    } cases[] = {
        {"crash", UciEngine::Outcome::Ended, "exited with status 3"},
        {"hang", UciEngine::Outcome::Timeout, "no answer within 300 ms"},
        {"flood", UciEngine::Outcome::Overflow, "line longer than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        Start(c.Mode);
        // The handshake succeeds in all three modes, so the fault falls within the search. Each
        // round starts a new script under the same engine_ object.
        ASSERT_EQ(engine_.Handshake(5000), UciEngine::Outcome::Done);
        engine_.Position("", {});
        SearchLimits limits;
        limits.MoveTimeMs = 100;
        engine_.Go(limits);
        std::string move;
        const uint64_t started = support::SteadyMilliseconds();
        EXPECT_EQ(engine_.WaitBestMove(300, nullptr, move), c.Outcome);
        // The wait is given 300 ms. The much wider bound leaves room for a slow machine and still
        // catches a wait that does not end.
        EXPECT_LT(support::SteadyMilliseconds() - started, 3000u);
        // Looked for as a part of the text, since the reason may be worded with more around it.
        EXPECT_NE(engine_.Problem().find(c.Problem), std::string::npos) << engine_.Problem();
        EXPECT_TRUE(move.empty());
        // Whatever state it is in, the engine is ended within its grace time.
        engine_.Quit(300);
        EXPECT_FALSE(process_.Running());
    }
}

TEST_F(ScriptedEngine, AHandshakeThatNeverEndsTimesOut) {
    Start("silent");
    EXPECT_EQ(engine_.Handshake(300), UciEngine::Outcome::Timeout);
    process_.Stop(300);
    EXPECT_FALSE(process_.Running());
}

TEST_F(ScriptedEngine, ErrorOutputIsFollowed) {
    Start("stderr");
    ASSERT_EQ(engine_.Handshake(5000), UciEngine::Outcome::Done);
    // The warning reaches errors_ through the callback set in Start. It has to be there once the
    // handshake is over, with no further call to fetch it.
    EXPECT_EQ(errors_, (std::vector<std::string>{"warning: no tablebases"}));
}

TEST(EngineProcess, StartsInItsFolderWithoutAShell) {
    EngineProcess process;
    EngineProcess::Options options;
    options.Arguments = {"pwd"};
    options.Folder = fs::temp_directory_path();
    ASSERT_TRUE(process.Start(options)) << process.Problem();
    std::string line;
    ASSERT_EQ(process.ReadLine(line, 5000), EngineProcess::Read::Line);
    // The temporary folder may be reached through a symbolic link, so the program's answer is
    // compared with the resolved path.
    EXPECT_EQ(fs::path(line), fs::canonical(fs::temp_directory_path()));
    EXPECT_EQ(process.ReadLine(line, 5000), EngineProcess::Read::Ended);

    // The words go to the program as they are: no shell sees "$HOME" or ";".
    options.Arguments = {"echo", "$HOME;", "a  b"};
    // The options are used again for the next program, so the folder of the first has to be taken
    // out.
    options.Folder.clear();
    ASSERT_TRUE(process.Start(options));
    ASSERT_EQ(process.ReadLine(line, 5000), EngineProcess::Read::Line);
    // "echo" joins its arguments with one blank, so the two blanks in "a  b" survive only if it
    // was passed as a single word.
    EXPECT_EQ(line, "$HOME; a  b");

    // A program that can not be started is reported by Start itself, with its path in the reason,
    // and not later by a read.
    options.Arguments = {"/nonexistent/engine"};
    EXPECT_FALSE(process.Start(options));
    EXPECT_NE(process.Problem().find("can not start /nonexistent/engine"), std::string::npos)
        << process.Problem();
}

}  // namespace
}  // namespace tvx::engines
