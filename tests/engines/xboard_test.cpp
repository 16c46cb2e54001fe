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
    const XboardFeatures f = ParseXboardFeatures(
        "feature myname=\"Crafty 25.2\" variants=\"normal,suicide\" setboard=1 usermove=1 "
        "done=0");
    EXPECT_EQ(f.at("myname"), "Crafty 25.2");
    EXPECT_EQ(f.at("variants"), "normal,suicide");
    EXPECT_EQ(f.at("setboard"), "1");
    EXPECT_EQ(f.at("done"), "0");
    EXPECT_TRUE(ParseXboardFeatures("featured x=1").empty());
    EXPECT_TRUE(ParseXboardFeatures("move e2e4").empty());
    EXPECT_EQ(ParseXboardFeatures("feature myname=\"open").at("myname"), "open");
}

TEST(XboardTexts, ThinkingOutput) {
    const auto plain = ParseXboardThinking("9 -35 123 456789 Nf3 d5 c4");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Depth, 9);
    EXPECT_EQ(plain->Centipawns, -35);
    EXPECT_EQ(plain->TimeMs, 1230);
    EXPECT_EQ(plain->Nodes, 456789);
    EXPECT_EQ(plain->Pv, (std::vector<std::string>{"Nf3", "d5", "c4"}));

    const auto mate = ParseXboardThinking("12& 100003 10 99 1. e2e4 e7e5 2. g1f3");
    ASSERT_TRUE(mate);
    EXPECT_EQ(mate->Depth, 12);
    EXPECT_EQ(mate->MateIn, 3);
    EXPECT_EQ(mate->Pv, (std::vector<std::string>{"e2e4", "e7e5", "g1f3"}));
    const auto signed_ = ParseXboardThinking("4 +54 0 300 (Nc6) Nc3 Nf6");
    ASSERT_TRUE(signed_);
    EXPECT_EQ(signed_->Centipawns, 54);
    EXPECT_EQ(signed_->Pv, (std::vector<std::string>{"Nc3", "Nf6"}));
    const auto mated = ParseXboardThinking("5 -100002 10 99 e2e4");
    ASSERT_TRUE(mated);
    EXPECT_EQ(mated->MateIn, -2);

    for (const char* other : {"move e2e4", "Illegal move: e2e5", "1 2 3", "telluser hello 1 2"})
        EXPECT_FALSE(ParseXboardThinking(other)) << other;
}

TEST(XboardTexts, LevelCommands) {
    SearchLimits depth;
    depth.Depth = 7;
    EXPECT_EQ(XboardLevelCommands(depth, true), (std::vector<std::string>{"sd 7"}));
    SearchLimits perMove;
    perMove.MoveTimeMs = 2500;
    EXPECT_EQ(XboardLevelCommands(perMove, true), (std::vector<std::string>{"st 2"}));
    SearchLimits clock;
    clock.WhiteMs = 125000;
    clock.BlackMs = 61000;
    clock.BlackIncrementMs = 2100;
    clock.MovesToGo = 40;
    EXPECT_EQ(XboardLevelCommands(clock, false),
              (std::vector<std::string>{"level 40 1:1 2.1", "time 6100", "otim 12500"}));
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
    SearchLimits limits;
    limits.Depth = 3;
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
    engine_.Search("suicide", "", {"e2e4"}, limits, false);
    ASSERT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done);
    EXPECT_EQ(move, "d7d5");
    engine_.Quit();
    EXPECT_FALSE(process_.Running());
    const std::vector<std::string> expected = {
        "xboard",
        "protover 2",
        "accepted myname",
        "accepted setboard",
        "accepted usermove",
        "accepted variants",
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
    ASSERT_EQ(engine_.Handshake(300), XboardEngine::Outcome::Done) << engine_.Problem();
    EXPECT_EQ(engine_.Identity().Name, "");
    engine_.Search("normal", "", {"e2e4"}, SearchLimits{}, false);
    std::string move;
    ASSERT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done);
    EXPECT_EQ(move, "d7d5");
    // Without the usermove feature the moves go as they are.
    const std::vector<std::string> commands = Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "e2e4"), commands.end());
}

TEST_F(ScriptedBoardEngine, ACrashOrAResignationEndsTheWait) {
    Start("crash");
    ASSERT_EQ(engine_.Handshake(5000), XboardEngine::Outcome::Done);
    engine_.Search("normal", "", {}, SearchLimits{}, true);
    std::string move;
    EXPECT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Ended);
    EXPECT_NE(engine_.Problem().find("exited with status 4"), std::string::npos)
        << engine_.Problem();

    Start("resign");
    ASSERT_EQ(engine_.Handshake(5000), XboardEngine::Outcome::Done);
    engine_.Search("normal", "", {}, SearchLimits{}, true);
    EXPECT_EQ(engine_.WaitMove(5000, nullptr, move), XboardEngine::Outcome::Done);
    EXPECT_TRUE(engine_.Resigned());
    EXPECT_TRUE(move.empty());
    engine_.Quit();
}

}  // namespace
}  // namespace tvx::engines
