// The xboard side of the external engines: the protocol's texts, and conversations with a
// scripted engine of each version and in each way it can fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engines/process.h"
#include "engines/xboard.h"
#include "support/clock.h"
#include "tests/engines/scripted.h"

namespace tvx::engines {
namespace {

namespace fs = std::filesystem;

TEST(XboardTexts, Features) {
    // A quoted value may hold blanks, as "Crafty 25.2" does, and is kept without its quotes. An
    // unquoted one ends at the next blank. All values stay texts, so "1" and "0" are not turned
    // into numbers.
    const XboardFeatures f = ParseXboardFeatures(
        "feature myname=\"Crafty 25.2\" variants=\"normal,suicide\" setboard=1 usermove=1 "
        "done=0");
    EXPECT_EQ(f.at("myname"), "Crafty 25.2");
    EXPECT_EQ(f.at("variants"), "normal,suicide");
    EXPECT_EQ(f.at("setboard"), "1");
    EXPECT_EQ(f.at("done"), "0");
    // "feature" has to match as a whole word, so a longer word that begins with it gives no
    // features.
    EXPECT_TRUE(ParseXboardFeatures("featured x=1").empty());
    EXPECT_TRUE(ParseXboardFeatures("move e2e4").empty());
    // A quote that is never closed takes the rest of the line as the value, and the feature is not
    // lost.
    EXPECT_EQ(ParseXboardFeatures("feature myname=\"open").at("myname"), "open");
}

TEST(XboardTexts, Options) {
    using Type = EngineOption::Type;
    // The name is all that stands before the dash of the type, blanks included. The types are
    // mapped to those UCI uses: a file is a String, a slider is a Spin, and a check of 1 has the
    // default "true". The star in a combo marks the default and is not part of the value.
    const struct {
        const char* Text;
        const char* Name;
        Type Kind;
        const char* Default;
        int64_t Min, Max;
        std::vector<std::string> Values;
    } cases[] = {
        {"Hash -spin 64 1 1024", "Hash", Type::Spin, "64", 1, 1024, {}},
        {"Multi Word -check 1", "Multi Word", Type::Check, "true", 0, 0, {}},
        {"Book -file book.bin", "Book", Type::String, "book.bin", 0, 0, {}},
        {"Clear Hash -button", "Clear Hash", Type::Button, "", 0, 0, {}},
        {"Style -combo Solid /// *Wild /// Random",
         "Style",
         Type::Combo,
         "Wild",
         0,
         0,
         {"Solid", "Wild", "Random"}},
        {"Strength -slider 5 0 10", "Strength", Type::Spin, "5", 0, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<EngineOption> o = ParseXboardOption(c.Text);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->Name, c.Name);
        EXPECT_EQ(o->Kind, c.Kind);
        EXPECT_EQ(o->Default, c.Default);
        // Types without a range are expected to have 0 for both ends.
        EXPECT_EQ(o->Min, c.Min);
        EXPECT_EQ(o->Max, c.Max);
        EXPECT_EQ(o->Values, c.Values);
    }
    // A spin needs a default, a least and a greatest value, all of them numbers: "64" alone and "a
    // 1 2" are refused, and so is "5 9 1", whose least value 9 lies above its greatest 1. A
    // missing name, a missing type and an unknown type are refused too.
    for (const char* text : {"", "NoType", "-spin 1 2 3", "Hash -spin 64", "Hash -spin a 1 2",
                             "Hash -spin 5 9 1", "Hash -colour red"})
        EXPECT_FALSE(ParseXboardOption(text)) << text;
}

TEST(XboardTexts, ThinkingOutput) {
    // The four leading numbers are depth, score, time and nodes. The time is in hundredths of a
    // second, so 123 becomes 1230 ms.
    const auto plain = ParseXboardThinking("9 -35 123 456789 Nf3 d5 c4");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Depth, 9);
    EXPECT_EQ(plain->Centipawns, -35);
    EXPECT_EQ(plain->TimeMs, 1230);
    EXPECT_EQ(plain->Nodes, 456789);
    EXPECT_EQ(plain->Pv, (std::vector<std::string>{"Nf3", "d5", "c4"}));

    // A score above 100000 is a mate, and what exceeds it is the distance: 100003 is a mate in 3,
    // and -100002 further down is -2. The mark after the depth and the move numbers "1." and "2."
    // are dropped, so the line holds moves only.
    const auto mate = ParseXboardThinking("12& 100003 10 99 1. e2e4 e7e5 2. g1f3");
    ASSERT_TRUE(mate);
    EXPECT_EQ(mate->Depth, 12);
    EXPECT_EQ(mate->MateIn, 3);
    EXPECT_EQ(mate->Pv, (std::vector<std::string>{"e2e4", "e7e5", "g1f3"}));
    // A move in parentheses before the line is not one of its moves, so Pv begins with "Nc3". A
    // plus sign before the score is accepted.
    const auto signed_ = ParseXboardThinking("4 +54 0 300 (Nc6) Nc3 Nf6");
    ASSERT_TRUE(signed_);
    EXPECT_EQ(signed_->Centipawns, 54);
    EXPECT_EQ(signed_->Pv, (std::vector<std::string>{"Nc3", "Nf6"}));
    const auto mated = ParseXboardThinking("5 -100002 10 99 e2e4");
    ASSERT_TRUE(mated);
    EXPECT_EQ(mated->MateIn, -2);

    // Without four numbers in front a line is not thinking output: "1 2 3" has one too few. The
    // other lines have to stay available for reading as moves, errors or messages.
    for (const char* other : {"move e2e4", "Illegal move: e2e5", "1 2 3", "telluser hello 1 2"})
        EXPECT_FALSE(ParseXboardThinking(other)) << other;
}

TEST(XboardTexts, LevelCommands) {
    SearchLimits depth;
    depth.Depth = 7;
    EXPECT_EQ(XboardLevelCommands(depth, true), (std::vector<std::string>{"sd 7"}));
    SearchLimits perMove;
    perMove.MoveTimeMs = 2500;
    // "st" takes whole seconds, and 2500 ms is cut down to 2 rather than rounded up, so the engine
    // is not promised more time than it has.
    EXPECT_EQ(XboardLevelCommands(perMove, true), (std::vector<std::string>{"st 2"}));
    SearchLimits clock;
    clock.WhiteMs = 125000;
    clock.BlackMs = 61000;
    clock.BlackIncrementMs = 2100;
    clock.MovesToGo = 40;
    // The flag is false, so the second side is to move: "time" is its own clock and "otim" the
    // opponent's, in hundredths of a second (61000 ms is 6100, 125000 ms is 12500). In "level", 61
    // s is written "1:1" without padding, and the 2100 ms increment "2.1".
    EXPECT_EQ(XboardLevelCommands(clock, false),
              (std::vector<std::string>{"level 40 1:1 2.1", "time 6100", "otim 12500"}));

    // The first version's words, as the older GNU programs read them: the clocks become a
    // share of the time left per move (61 s over 40 moves to go plus 2.1 s).
    EXPECT_EQ(XboardLevelCommands(depth, true, true), (std::vector<std::string>{"depth", "7"}));
    // These programs want the seconds with two digits, unlike the "1:1" above.
    EXPECT_EQ(XboardLevelCommands(perMove, true, true), (std::vector<std::string>{"level 0 0:02"}));
    SearchLimits minutes;
    minutes.MoveTimeMs = 75000;
    // 75000 ms is 75 s, one minute and 15 seconds.
    EXPECT_EQ(XboardLevelCommands(minutes, true, true), (std::vector<std::string>{"level 0 1:15"}));
    // 61 s over 40 moves is 1.525 s. With the increment of 2.1 s that makes 3.625 s, cut down to
    // 3.
    EXPECT_EQ(XboardLevelCommands(clock, false, true), (std::vector<std::string>{"level 0 0:03"}));
    // A share below one second would come out as zero, so one second is the least that is given.
    SearchLimits shortClock;
    shortClock.WhiteMs = 900;
    EXPECT_EQ(XboardLevelCommands(shortClock, true, true),
              (std::vector<std::string>{"level 0 0:01"}));
}

// The dots between the number and the move mark the engine's own move. A number after the move is
// ignored, and "depth = " may stand in front. The number has to open what remains, so a thinking
// line that holds "1. ... e7e5" further on is not taken for a move.
TEST(XboardTexts, NumberedMoves) {
    const struct {
        const char* Line;
        const char* Move;  // none: nullptr
    } cases[] = {
        {"1. ... 7g7f 299990", "7g7f"},
        {"12. ... P*5e", "P*5e"},
        {"depth = 3. ... 8h2b+ 299390", "8h2b+"},
        {"1. 7g7f 300000", nullptr},  // the echo of a move read
        {"3 100003 5 345 1. ... e7e5", nullptr},
        {"My move is: e2e4", nullptr},
        {"move e2e4", nullptr},
        {"1. ...", nullptr},
        {"x1. ... e2e4", nullptr},
        {"depth = ", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> move = ParseXboardNumberedMove(c.Line);
        if (c.Move == nullptr) {
            EXPECT_FALSE(move) << c.Line;
        } else {
            EXPECT_EQ(move.value_or("none"), c.Move) << c.Line;
        }
    }
}

class ScriptedBoardEngine : public ScriptedProcess {
  protected:
    void Start(const std::string& mode) { StartScript("xboard-engine.sh", mode); }

    XboardEngine engine_{process_};
};

TEST_F(ScriptedBoardEngine, AMoveFromHandshakeToQuit) {
    Start("good");
    ASSERT_EQ(engine_.Handshake(5000), XboardEngine::Outcome::Done) << engine_.Problem();
    EXPECT_EQ(engine_.Identity().Name, "Scripted Board 2");
    EXPECT_EQ(engine_.Identity().Variants,
              (std::vector<std::string>{"normal", "suicide", "crazyhouse"}));
    // Its options, also two announced on one line.
    std::vector<std::string> options;
    // The names are gathered and sorted, so the check does not depend on the order in which the
    // engine announced them.
    for (const EngineOption& o : engine_.Identity().Options)
        options.push_back(o.Name);
    std::sort(options.begin(), options.end());
    EXPECT_EQ(options, (std::vector<std::string>{"Ponder", "Search Depth", "Style"}));
    SearchLimits limits;
    limits.Depth = 3;
    // The last argument is false because the second side is to move, as the "b" in the position
    // says.
    engine_.Search("normal", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", {},
                   limits, false);
    std::vector<SearchInfo> infos;
    std::string move;
    ASSERT_EQ(engine_.WaitMove(
                  5000, [&](const SearchInfo& i) { infos.push_back(i); }, move),
              XboardEngine::Outcome::Done);
    EXPECT_EQ(move, "e2e4");
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].MateIn, 3);
    // A second search on the same engine is set up from "new" again, so nothing of the first
    // position remains. The variant is named right after "new" and before any move, and "normal"
    // needs no such line.
    engine_.Search("suicide", "", {"e2e4"}, limits, false);
    ASSERT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done);
    EXPECT_EQ(move, "d7d5");
    engine_.Quit();
    EXPECT_FALSE(process_.Running());
    // The features are acknowledged by name before the first "new". Three options give two
    // "accepted option" lines, because two of them came on one line. Moves carry the word
    // "usermove" since the engine asked for it.
    const std::vector<std::string> expected = {
        "xboard",
        "protover 2",
        "accepted myname",
        "accepted setboard",
        "accepted usermove",
        "accepted variants",
        "accepted option",
        "accepted option",
        "accepted ping",
        "accepted sigint",
        "new",
        "force",
        "easy",
        "post",
        "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
        "sd 3",
        "go",
        "new",
        "variant suicide",
        "force",
        "easy",
        "post",
        "usermove e2e4",
        "sd 3",
        "go",
        "quit"};
    EXPECT_EQ(Commands(), expected);
}

TEST_F(ScriptedBoardEngine, AnEngineOfTheFirstVersionIsTakenAsItIs) {
    Start("v1");
    // An engine that names no features is no failure: the outcome is Done with an empty name. The
    // short limit keeps the test quick.
    ASSERT_EQ(engine_.Handshake(300), XboardEngine::Outcome::Done) << engine_.Problem();
    EXPECT_EQ(engine_.Identity().Name, "");
    engine_.Search("normal", "", {"e2e4"}, SearchLimits{}, false);
    std::string move;
    ASSERT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done);
    EXPECT_EQ(move, "d7d5");
    // Without the usermove feature the moves go as they are.
    const std::vector<std::string> commands = Commands();
    // Matches the whole line, so "usermove e2e4" would not count.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "e2e4"), commands.end());
}

// An engine of the older GNU programs' dialect, as GNU Shogi speaks it: its error answer to
// "protover" ends the handshake at once; it is given the depth and a time per move in its own
// words, no "easy" or "post", and no position of its own; its numbered moves are taken, and its
// refusal of a move given is reported as that move's.
TEST_F(ScriptedBoardEngine, AnEngineOfTheOlderDialect) {
    Start("old");
    const uint64_t started = support::SteadyMilliseconds();
    ASSERT_EQ(engine_.Handshake(5000), XboardEngine::Outcome::Done) << engine_.Problem();
    // Well under the 5000 ms allowed, so the handshake must have ended on the engine's answer and
    // not by running out of time.
    EXPECT_LT(support::SteadyMilliseconds() - started, 2000u);
    EXPECT_TRUE(engine_.FirstVersion());
    EXPECT_FALSE(engine_.TakesPositions());
    SearchLimits depth;
    depth.Depth = 3;
    engine_.Search("normal", "", {"e2e4"}, depth, false);
    std::string move;
    ASSERT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done)
        << engine_.Problem();
    EXPECT_EQ(move, "d7d5");
    SearchLimits perMove;
    perMove.MoveTimeMs = 2500;
    // The whole game is given again from "new" for every search, so the moves passed must be
    // complete. With two moves played the first side is to move, hence true.
    engine_.Search("normal", "", {"e2e4", "d7d5"}, perMove, true);
    ASSERT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done);
    EXPECT_EQ(move, "e2e4");
    EXPECT_TRUE(engine_.RefusedMove().empty());
    // The depth goes out as two lines, "depth" and then "3", and the time per move as a "level"
    // cut down to whole seconds.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"xboard", "protover 2", "new", "force", "e2e4",
                                                    "depth", "3", "go", "new", "force", "e2e4",
                                                    "d7d5", "level 0 0:02", "go"}));

    engine_.Search("normal", "", {"e2e4", "h7h8n", "e7e5"}, depth, true);
    ASSERT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done);
    // A refusal is Done with no move and no resignation, so a caller that finds the move empty has
    // to ask RefusedMove as well.
    EXPECT_TRUE(move.empty());
    EXPECT_FALSE(engine_.Resigned());
    EXPECT_EQ(engine_.RefusedMove(), "h7h8n");
    // The index counts from 0 in the moves given: "h7h8n" is the second of three.
    EXPECT_EQ(engine_.RefusedIndex(), 1);

    // A start position of its own is not given to it.
    const size_t given = Commands().size();
    engine_.Search("normal", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", {},
                   depth, false);
    // Search returns nothing, so its failure is reported by the wait that follows, as Ended with
    // "setboard" in the reason.
    EXPECT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Ended);
    EXPECT_NE(engine_.Problem().find("setboard"), std::string::npos) << engine_.Problem();
    EXPECT_EQ(Commands().size(), given);
    engine_.Quit();

    // Mated in its own view, it says so in place of a move.
    Start("mated");
    ASSERT_EQ(engine_.Handshake(5000), XboardEngine::Outcome::Done);
    engine_.Search("normal", "", {"e2e4"}, depth, false);
    ASSERT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done);
    // The engine's word that it is mated counts as a resignation, with the outcome Done and no
    // move.
    EXPECT_TRUE(engine_.Resigned());
    EXPECT_TRUE(move.empty());
    engine_.Quit();
}

// An engine of the first version that gives each move twice, numbered and then named a moment
// later: the late second form is not taken as the next search's move.
TEST_F(ScriptedBoardEngine, AMoveGivenInTwoFormsCountsOnce) {
    Start("both");
    ASSERT_EQ(engine_.Handshake(300), XboardEngine::Outcome::Done) << engine_.Problem();
    std::vector<std::string> line;
    // The answers alternate so that a late second form shows up: if the named "e2e4" of the first
    // search were taken in the second, the move would be "e2e4" where "d7d5" is expected.
    for (const char* expected : {"e2e4", "d7d5", "e2e4"}) {
        // An even number of moves played means that the first side is to move, so the flag goes
        // true, false, true over the three rounds.
        engine_.Search("normal", "", line, SearchLimits{}, line.size() % 2 == 0);
        std::string move;
        ASSERT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done);
        EXPECT_EQ(move, expected) << "after " << line.size() << " moves";
        line.push_back(move);
    }
    engine_.Quit();
}

TEST_F(ScriptedBoardEngine, ACrashOrAResignationEndsTheWait) {
    Start("crash");
    ASSERT_EQ(engine_.Handshake(5000), XboardEngine::Outcome::Done);
    engine_.Search("normal", "", {}, SearchLimits{}, true);
    std::string move;
    // The exit ends the wait as Ended, with the status in the reason. The script is gone by then,
    // so the next Start needs no Quit before it.
    EXPECT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Ended);
    EXPECT_NE(engine_.Problem().find("exited with status 4"), std::string::npos)
        << engine_.Problem();

    Start("resign");
    ASSERT_EQ(engine_.Handshake(5000), XboardEngine::Outcome::Done);
    engine_.Search("normal", "", {}, SearchLimits{}, true);
    // Unlike the crash, a resignation is an answer: the outcome is Done, and the flag explains the
    // empty move.
    EXPECT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done);
    EXPECT_TRUE(engine_.Resigned());
    EXPECT_TRUE(move.empty());
    engine_.Quit();
}

}  // namespace
}  // namespace tvx::engines
