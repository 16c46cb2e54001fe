/*
 * Checks how the program's settings are read from ini text, held in memory and written back, along
 * with window placement, grid view keys, the run log and the choice of settings folder. Most tests
 * load text into a TDIniFile, read it into a Settings object and compare the fields, or write the
 * object and look the keys up again. The helpers ReadFrom and WrittenText replace the clock with a
 * constant zero, so elapsed time does not disturb comparisons. Reading counts one more run, which
 * the round trips subtract before comparing. Tests that touch the disk share a fixture that gives
 * each its own temporary folder.
 */
#include "game/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tvx::game::Direction;
using tvx::game::RunEnvironment;
using tvx::game::Settings;
using tvx::game::SettingsLocation;
using tvx::game::WindowPlacement;
using tvx::rules::GameKind;
using tvx::support::TDIniFile;

// Nothing is read from this folder. It is the base against which an ini resolves relative paths,
// so a file beneath it is stored as "Games/a.pgn" and comes back as "/prog/Games/a.pgn", while a
// path elsewhere stays absolute.
const fs::path ProgramDir = "/prog";

// Settings as the program starts with them from an empty file.
Settings ReadFrom(TDIniFile& ini) {
    // The object starts out default-constructed, and the main part, the dialogs and the levels are
    // each filled by a read call of their own. Leaving one out would leave its part untested by
    // the comparisons below.
    Settings settings;
    RunEnvironment environment;  // no run log
    environment.Milliseconds = [] { return int64_t{0}; };
    settings.ReadMain(ini, environment);
    settings.ReadDialogs(ini);
    settings.ReadLevels(ini);
    return settings;
}

// Gives the ini text that a save into an empty file produces. The settings come in by value, so
// changing RunStart here leaves the caller's object alone. With RunStart and the clock both zero,
// no time is added and RunTime is written as it stands. The level sections come out of these same
// two calls, as the "Levels0" case below relies on.
std::string WrittenText(Settings settings) {
    TDIniFile ini({}, ProgramDir);
    RunEnvironment environment;
    environment.Milliseconds = [] { return int64_t{0}; };
    settings.RunStart = 0;
    settings.WriteMain(ini, environment);
    settings.WriteDialogs(ini);
    return ini.Text();
}

// A folder of its own for each test, removed afterwards.
class SettingsOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name together keep test processes running side by side out
        // of each other's folders. Clearing the path first removes what an interrupted run with
        // the same id may have left.
        dir = fs::temp_directory_path() /
              ("tvx-settings-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure here instead of throwing, so a failed
        // clean-up does not turn into a failed test.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Binary mode hands the bytes over unchanged, which matters because the log checks compare
    // "\r\n" exactly. A file that cannot be opened gives an empty string, so a missing log shows
    // up as a text mismatch.
    static std::string FileText(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Valid from SetUp to TearDown; tests put whatever they create beneath it so that it is
    // removed with the folder.
    fs::path dir;
};

// ---- Defaults and round trips ----

TEST(SettingsModel, AnEmptyFileGivesTheDocumentedDefaults) {
    TDIniFile ini({}, ProgramDir);
    const Settings s = ReadFrom(ini);

    EXPECT_EQ(s.Statistics.RunCount, 1u);  // this run counts
    EXPECT_EQ(s.Files.ReopenLimit, 10);
    EXPECT_TRUE(s.Files.Reopen.empty());
    EXPECT_EQ(s.Moves.ReplayTime, 1000);
    EXPECT_TRUE(s.Moves.EvaluationProfile);
    EXPECT_EQ(s.Analysis.AnalysisFile, ProgramDir / "Analysis" / "Analysis.dat");
    EXPECT_EQ(s.Analysis.SaveAnalysisTime, 60000);
    EXPECT_EQ(s.Board.MouseCursor, -21);
    EXPECT_EQ(s.Board.Visibled1, 16);
    EXPECT_EQ(s.Engine.HashPositions, 16384u);
    EXPECT_EQ(s.Engine.ResignScore, -900);
    EXPECT_EQ(s.Engine.PriorityMainThread, 3);
    EXPECT_FALSE(s.View.Comment);
    EXPECT_EQ(s.View.DelaySoundTime, 400);
    EXPECT_EQ(s.Pieces.PieceScale, 80);
    // The array is indexed by the numeric value of the game kind, so renumbering GameKind would
    // also move these entries.
    EXPECT_EQ(s.Pieces.PieceFiles[static_cast<size_t>(GameKind::Chess)],
              ProgramDir / "Graphics" / "Chess" / "Ftoz.png");
    EXPECT_EQ(s.Pieces.PieceFiles[static_cast<size_t>(GameKind::Jungle)],
              ProgramDir / "Graphics" / "Jungle" / "Book.jpg");
    EXPECT_TRUE(s.Print.GIn);
    EXPECT_FALSE(s.Print.Ovr);
    for (const auto& level : s.Levels)
        EXPECT_EQ(level, tvx::engine::DefaultLevel());
    // The loop starts at 1 because 0 is not a playable kind: a stored GameType of 0 is replaced by
    // Draughts in the range test below. Comparing with the preset instead of fixed numbers lets
    // the presets change without touching this test.
    for (int k = 1; k < tvx::rules::GameKindCount; ++k) {
        const auto kind = static_cast<GameKind>(k);
        EXPECT_EQ(s.NewGame.Options[static_cast<size_t>(k)].SquareX,
                  tvx::rules::Preset(kind, 0).SquareX)
            << tvx::rules::KindName(kind);
        EXPECT_EQ(s.NewGame.Options[static_cast<size_t>(k)].LineSize,
                  tvx::rules::Preset(kind, 0).LineSize)
            << tvx::rules::KindName(kind);
    }
}

// The expected colour is worked out from the fills just read, so a change to the default squares
// must carry the neutral piece colour with it.
TEST(SettingsModel, TheNeutralPieceColourIsTheAverageOfTheDefaultSquares) {
    TDIniFile ini({}, ProgramDir);
    const Settings s = ReadFrom(ini);
    const uint32_t dark = s.Design.Fills[1].Color0;
    const uint32_t light = s.Design.Fills[2].Color0;
    uint32_t average = 0;
    // Each of the three low bytes is averaged by itself, so no carry runs from one colour channel
    // into the next. Division rounds down: 16 and 33 give 24. The loop ends before bit 24, which
    // leaves the high byte zero.
    for (int shift = 0; shift < 24; shift += 8)
        average |= ((((dark >> shift) & 0xFF) + ((light >> shift) & 0xFF)) / 2) << shift;
    EXPECT_EQ(s.Pieces.PieceColors[3], average);
}

// Any field that is written in one form and read in another, or left out of either side, could
// show up here, but only if its default differs from what a failed read yields. The next test
// therefore uses changed values.
TEST(SettingsModel, WritingTheDefaultsAndReadingThemBackGivesTheSameModel) {
    TDIniFile empty({}, ProgramDir);
    const Settings defaults = ReadFrom(empty);

    TDIniFile ini({}, ProgramDir);
    ini.LoadText(WrittenText(defaults));
    Settings back = ReadFrom(ini);
    back.Statistics.RunCount -= 1;  // reading counted one more run
    EXPECT_EQ(back, defaults);
}

TEST(SettingsModel, ChangedValuesOfEverySectionSurviveARoundTrip) {
    TDIniFile empty({}, ProgramDir);
    const Settings defaults = ReadFrom(empty);
    Settings s = defaults;
    // Too large for 32 bits, so a narrower conversion on either side would lose it.
    s.Statistics.RunTime = 5'000'000'000'000;
    s.Statistics.WriteBytes = -1;
    // The limit has to be at least the length of the Reopen list set next, because reading stops
    // at the limit and would otherwise cut the list short.
    s.Files.ReopenLimit = 3;
    // One path lies beneath the program folder and one outside it, so both the relative and the
    // absolute written form are read back.
    s.Files.Reopen = {ProgramDir / "Games" / "a.pgn", "/elsewhere/b.pgn"};
    s.Files.OpenedFiles = {"/elsewhere/c.pgn"};
    // The fields are left, top, width, height, maximised, keeps position and sizeable. Maximised
    // has to be false here, since a maximised window writes none of its numbers and the changed
    // ones would not come back.
    s.MainWindow = {10, -20, 800, 600, false, true, true};
    s.Game.BeforeNewGame = true;
    s.Moves.Notation = 4;
    // Written with two group separators, as "1,048,576", so the reader has to drop more than one
    // comma.
    s.Moves.ReplayTime = 1'048'576;
    s.Analysis.AnalysisFile = "/data/analysis.dat";
    s.Clock.Precision = 3;
    s.Clock.TimeStrategy = false;
    s.Board.Rotated = 3;
    s.Board.MouseCursor = -3;
    // The setters report whether the value was accepted. A refused value would leave the default
    // in place and the round trip would then prove nothing, hence the assertion.
    ASSERT_TRUE(s.Engine.Options.SetValue(tvx::engine::OptHash,
                                          s.Engine.Options[tvx::engine::OptHash].Max));
    ASSERT_TRUE(s.Engine.Options.SetText(tvx::engine::OptBookFile, "other.bin"));
    s.Engine.ResignScore = -1200;
    s.Engine.PriorityEngineThread = 5;
    // The first entry carries quotes in its command and an equals sign inside an option value,
    // which must be split only at the first one after the name: "Style=a=b" is Style with "a=b".
    // The second has an empty third field and no options, so empty parts have to survive too.
    s.Engines.List = {{"Partner 2.0",
                       "partner --threads \"2\"",
                       "/engines",
                       "uci",
                       {"chess"},
                       {{"Hash", "64"}, {"Style", "a=b"}}},
                      {"Shogi one", "shogi-engine", {}, "usi", {"shogi"}, {}}};
    s.Engines.AnalysisEngine = "Shogi one";
    s.Book.ECO = false;
    s.View.PGN = true;
    s.View.DelayScreenTime = 1234;
    s.Design.Fills[4].Color1 = 0xFF00FFFF;  // a system colour: the high byte is set
    s.Design.Fills[0].BorderSize = 200;
    s.Pieces.PieceColors[0] = 0x123456;
    s.Pieces.PieceFiles[static_cast<size_t>(GameKind::Shogi)] = ProgramDir / "mine" / "s.png";
    s.Sounds.Music = false;
    s.Print.FileName = "print out.txt";
    s.Print.Ovr = true;
    s.NewGame.GameType = GameKind::Gomoku;
    s.NewGame.Options[static_cast<size_t>(GameKind::Gomoku)].SquareX = 19;
    s.NewGame.Options[static_cast<size_t>(GameKind::Draughts)].FastKing = true;
    s.Levels[1].Type = tvx::engine::LevelType::TimeControl;
    // More than the 4,294,967,295 that 32 bits can hold, so the node count must stay 64 bits wide
    // through text and back.
    s.Levels[1].Nodes = 9'000'000'000;
    s.Levels[2].ControlTime[3] = 12345;
    // Makes sure that comparison notices the changes; an equality that ignored them would let the
    // checks below pass for nothing.
    ASSERT_FALSE(s == defaults);

    TDIniFile ini({}, ProgramDir);
    ini.LoadText(WrittenText(s));
    Settings back = ReadFrom(ini);
    back.Statistics.RunCount -= 1;
    // Comparing single sections first lets a failure point at the part that differs. The
    // comparison of the whole object at the end also covers those not listed, such as Clock,
    // Board, Engines and Sounds.
    EXPECT_EQ(back.Statistics, s.Statistics);
    EXPECT_EQ(back.Files, s.Files);
    EXPECT_EQ(back.MainWindow, s.MainWindow);
    EXPECT_EQ(back.Moves, s.Moves);
    EXPECT_EQ(back.Engine, s.Engine);
    EXPECT_EQ(back.Design, s.Design);
    EXPECT_EQ(back.Pieces, s.Pieces);
    EXPECT_EQ(back.NewGame, s.NewGame);
    EXPECT_EQ(back.Levels, s.Levels);
    EXPECT_EQ(back, s);
}

// The exact section and key names and the written form of some values.
TEST(SettingsModel, WritesEachValueUnderItsSectionAndKey) {
    TDIniFile empty({}, ProgramDir);
    Settings s = ReadFrom(empty);
    s.Files.Reopen = {ProgramDir / "Games" / "a.pgn"};
    s.Files.OpenedFiles = {"/x/b.pgn"};
    TDIniFile ini({}, ProgramDir);
    // The text is parsed again before the lookup, so the cases below see what a later start of the
    // program would find in the file.
    ini.LoadText(WrittenText(s));

    // The values show the written forms: integers from 1,000 up have comma groups, switches are 1
    // or 0, and files beneath the program folder are relative with forward slashes. Colours are
    // plain integers too, so 8,388,608 is 0x800000 and 32,768 is 0x008000. Changing a name or a
    // form here would cut users off from the settings they have already saved.
    const struct {
        const char* section;
        const char* key;
        std::string value;
    } cases[] = {
        {"Statistics", "RunTime", "0"},
        {"Reopen", "ReopenCount", "1"},
        {"Reopen", "Reopen0", "Games/a.pgn"},
        {"Opened Files", "Count", "1"},
        {"Opened Files", "File 0", "/x/b.pgn"},
        {"Game", "AutomaticNewGame", "0"},
        {"Moves", "ReplayTime", "1,000"},
        {"Analysis", "AnalysisFile", "Analysis/Analysis.dat"},
        {"Clock", "_TimeStrategy", "1"},
        {"Board", "MouseCursor", "-21"},
        {"Board", "SlideTime", "400"},
        {"Engine", "HashPositions", "16,384"},
        {"Engine", "ResignScore", "-900"},
        {"Engine", "Book File", s.Engine.Options[tvx::engine::OptBookFile].Text},
        {"Book", "GameECO", "1"},
        {"View", "FreeWindows", "1"},
        {"Background", "Color0", "5,132,860"},
        {"Background", "Effect", "16"},
        {"HighlitedSquare", "Color1", "8,388,608"},
        {"HighlitedSquare", "Style", "8"},
        {"ssTheTo", "Color0", "32,768"},
        {"Piece Set", "ChessPieceFileName", "Graphics/Chess/Ftoz.png"},
        {"Piece Set", "PieceColor3", "13,093,043"},
        {"Sounds", "Music", "1"},
        {"Print", "FileName", ""},
        {"Levels0", "Nodes", "10,000"},
        {"Levels2", "ControlTime1", "7,200,000"},
        {"New", "GameType", "1"},
        {"NewExplosion", "LineSize",
         std::to_string(tvx::rules::Preset(GameKind::Explosion, 0).LineSize)},
    };
    for (const auto& c : cases) {
        const auto value = ini.Find(c.section, c.key);
        // The assertion has to come before the value is dereferenced. It also ends the test at the
        // first missing key, whereas a wrong value lets the remaining cases run.
        ASSERT_TRUE(value.has_value()) << c.section << " / " << c.key;
        EXPECT_EQ(*value, c.value) << c.section << " / " << c.key;
    }
    // Buttons are not stored, and nothing of the window is written under another name.
    EXPECT_FALSE(ini.Contains("Engine", "Clear Hash"));
    EXPECT_FALSE(ini.Contains("Piece Set", "PieceFileName"));
}

TEST(SettingsModel, UnknownSectionsAndKeysSurviveAReadAndAWrite) {
    TDIniFile ini({}, ProgramDir);
    // Three things are mixed on purpose: a section the program does not know, an unknown key whose
    // value contains an equals sign, and two section names that differ only in case.
    ini.LoadText(
        "[Private]\nAlpha=1\n\n[Game]\nOldKey=keep=me\nAutomaticNewGame=1\n\n[game]\n"
        "BeforeNewGame=1\n");
    Settings s = ReadFrom(ini);
    EXPECT_TRUE(s.Game.AutomaticNewGame);
    EXPECT_FALSE(s.Game.BeforeNewGame);  // "[game]" is another section
    RunEnvironment environment;
    environment.Milliseconds = [] { return int64_t{0}; };
    // Writing goes into the same ini object that was read. That is what preserves foreign entries;
    // a fresh object, as WrittenText uses, would hold only what the settings themselves write.
    s.WriteMain(ini, environment);

    EXPECT_EQ(ini.Find("Private", "Alpha"), "1");
    EXPECT_EQ(ini.Find("Game", "OldKey"), "keep=me");
    EXPECT_EQ(ini.Find("game", "BeforeNewGame"), "1");
    // Known sections keep their place; new ones come after them.
    const auto& sections = ini.Sections();
    ASSERT_GE(sections.size(), 3u);
    EXPECT_EQ(sections[0].Name, "Private");
    EXPECT_EQ(sections[1].Name, "Game");
    // The unknown key is still the first of its section, so known keys are updated in place and
    // not removed and added again.
    EXPECT_EQ(sections[1].Keys[0].first, "OldKey");
    EXPECT_EQ(sections[2].Name, "game");
}

// Bad values are not all treated alike. Notation 9 falls back to 0, Precision 7 is held at the
// highest value 3, Rotated 5 becomes 1, the remainder of 5 by 4, and text that is no number gives
// the default. A game type outside the known kinds becomes Draughts.
TEST(SettingsModel, OutOfRangeValuesAreHeldToWhatTheProgramCanUse) {
    const struct {
        const char* text;
        // A plain function pointer is enough because the lambdas capture nothing; ProgramDir has
        // namespace scope. They return void, as the ASSERT macros require, and a failed ASSERT
        // leaves only that lambda, so the later cases still run.
        void (*check)(const Settings&);
    } cases[] = {
        {"[Moves]\nNotation=9\n", [](const Settings& s) { EXPECT_EQ(s.Moves.Notation, 0); }},
        {"[Clock]\nPrecision=7\n", [](const Settings& s) { EXPECT_EQ(s.Clock.Precision, 3); }},
        {"[Board]\nRotated=5\n", [](const Settings& s) { EXPECT_EQ(s.Board.Rotated, 1); }},
        {"[Board]\nSlideTime=abc\n", [](const Settings& s) { EXPECT_EQ(s.Board.SlideTime, 400); }},
        {"[New]\nGameType=0\n",
         [](const Settings& s) { EXPECT_EQ(s.NewGame.GameType, GameKind::Draughts); }},
        {"[New]\nGameType=7\n",
         [](const Settings& s) { EXPECT_EQ(s.NewGame.GameType, GameKind::Draughts); }},
        {"[New]\nGameType=5\n",
         [](const Settings& s) { EXPECT_EQ(s.NewGame.GameType, GameKind::Jungle); }},
        // More entries than the limit: the list stops at the limit.
        {"[Reopen]\nReopenLimit=2\nReopenCount=3\nReopen0=a\nReopen1=b\nReopen2=c\n",
         [](const Settings& s) {
             // The size is asserted before the element is indexed. Of a, b and c the first two are
             // kept, and the bare name "b" is resolved against the program folder.
             ASSERT_EQ(s.Files.Reopen.size(), 2u);
             EXPECT_EQ(s.Files.Reopen[1], ProgramDir / "b");
         }},
        // A missing entry is dropped rather than kept as an empty path.
        {"[Opened Files]\nCount=2\nFile 1=/x/y.pgn\n",
         [](const Settings& s) {
             // Count promises entries 0 and 1 but only "File 1" exists, so it moves up to index 0
             // of the list.
             ASSERT_EQ(s.Files.OpenedFiles.size(), 1u);
             EXPECT_EQ(s.Files.OpenedFiles[0], fs::path("/x/y.pgn"));
         }},
        {"[Opened Files]\nCount=-4\n",
         [](const Settings& s) { EXPECT_TRUE(s.Files.OpenedFiles.empty()); }},
        // A damaged engine entry (no command) and option lines without a name are left out.
        {"[Engines]\nCount=2\n[Engine 1]\nName=A\n[Engine 2]\nName=B\nCommand=b\n"
         "Variants=chess,,crazyhouse\nOptions=3\nOption1=Hash=8\nOption2==x\nOption3=Bare\n",
         [](const Settings& s) {
             // Engine sections are numbered from 1, yet a dropped entry leaves no gap: B comes
             // from "[Engine 2]" and lands at index 0.
             ASSERT_EQ(s.Engines.List.size(), 1u);
             const tvx::game::InstalledEngine& b = s.Engines.List[0];
             EXPECT_EQ(b.Name, "B");
             // The empty item between the two commas is dropped, so no variant without a name gets
             // into the list.
             EXPECT_EQ(b.Variants, (std::vector<std::string>{"chess", "crazyhouse"}));
             // Of the three options only "Hash=8" is kept. "=x" has nothing before its equals
             // sign, and "Bare" has no equals sign at all.
             ASSERT_EQ(b.Options.size(), 1u);
             EXPECT_EQ(b.Options[0], (std::pair<std::string, std::string>{"Hash", "8"}));
         }},
        {"[Engines]\nCount=100000\n",
         [](const Settings& s) { EXPECT_TRUE(s.Engines.List.empty()); }},
    };
    for (const auto& c : cases) {
        // Adds the ini text to each failure message, since the checks sit in lambdas and their
        // line alone would not always tell which input was being read.
        SCOPED_TRACE(c.text);
        TDIniFile ini({}, ProgramDir);
        ini.LoadText(c.text);
        c.check(ReadFrom(ini));
    }
}

// Reading into an object already in use must not leave old values behind. ReadFrom cannot show
// this because it starts from a new object, so the settings are changed first and then read from
// an empty ini.
TEST(SettingsModel, ReadingResetsWhatTheFileDoesNotHold) {
    Settings s;
    ASSERT_TRUE(s.Engine.Options.SetValue(tvx::engine::OptMultiPV, 3));
    s.Levels[0].Type = tvx::engine::LevelType::TimeControl;
    s.Levels[0].Depth = 9;
    s.Moves.ReplayTime = 1;
    TDIniFile ini({}, ProgramDir);
    RunEnvironment environment;
    environment.Milliseconds = [] { return int64_t{0}; };
    s.ReadMain(ini, environment);
    s.ReadLevels(ini);
    // Compared with the option's own default instead of a number, so the test follows the option
    // table.
    EXPECT_EQ(s.Engine.Options.Value(tvx::engine::OptMultiPV),
              s.Engine.Options[tvx::engine::OptMultiPV].Default);
    EXPECT_EQ(s.Levels[0], tvx::engine::DefaultLevel());
    EXPECT_EQ(s.Moves.ReplayTime, 1000);
}

// ---- Window placement ----

TEST(WindowPlacementTest, WritesOnlyTheKeysTheWindowKeepsAndNothingWhileMaximised) {
    // The last two columns follow from the first three: the position is written when the window is
    // not maximised and keeps its position, the size when it is not maximised and is sizeable. The
    // two maximised rows therefore expect nothing, whatever the other flags say.
    const struct {
        bool maximised;
        bool keepsPosition;
        bool sizeable;
        bool position;  // "Left" and "Top" written
        bool size;      // "Width" and "Height" written
    } cases[] = {
        {false, true, true, true, true},   {false, true, false, true, false},
        {false, false, true, false, true}, {true, true, true, false, false},
        {true, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "maximised " << c.maximised << " position "
                                        << c.keepsPosition << " sizeable " << c.sizeable);
        TDIniFile ini({}, ProgramDir);
        WindowPlacement window{1, 2, 300, 400, c.maximised, c.keepsPosition, c.sizeable};
        window.Write(ini, "fClock");
        EXPECT_EQ(ini.Contains("fClock", "Left"), c.position);
        EXPECT_EQ(ini.Contains("fClock", "Top"), c.position);
        EXPECT_EQ(ini.Contains("fClock", "Width"), c.size);
        EXPECT_EQ(ini.Contains("fClock", "Height"), c.size);
        // Looked up only where the key is expected. Four different numbers are used in the
        // placement, so a swap of Top with Left or Height with Width would be noticed.
        if (c.position) {
            EXPECT_EQ(ini.Find("fClock", "Top"), "2");
        }
        if (c.size) {
            EXPECT_EQ(ini.Find("fClock", "Height"), "400");
        }
    }
}

TEST(WindowPlacementTest, TheMainWindowKeepsItsOldPlacementWhenClosedMaximised) {
    TDIniFile ini({}, ProgramDir);
    ini.LoadText("[fMain]\nLeft=5\nTop=6\nWidth=700\nHeight=500\n");
    Settings s = ReadFrom(ini);
    EXPECT_EQ(s.MainWindow.Width, 700);
    // The size and position set below stand for a window filling the screen. Because it is
    // maximised, writing leaves the four keys alone, and the 700 and 5 loaded above remain as the
    // placement to return to.
    s.MainWindow.Maximised = true;
    s.MainWindow.Width = 1920;
    s.MainWindow.Left = 0;
    RunEnvironment environment;
    environment.Milliseconds = [] { return int64_t{0}; };
    s.WriteMain(ini, environment);
    EXPECT_EQ(ini.Find("fMain", "Width"), "700");
    EXPECT_EQ(ini.Find("fMain", "Left"), "5");
}

TEST(WindowPlacementTest, ReadingKeepsTheCurrentValuesForMissingAndUnkeptKeys) {
    TDIniFile ini({}, ProgramDir);
    ini.LoadText("[fMoves]\nLeft=11\nWidth=222\nHeight=333\n");
    // The placement has to hold usable values before Read is called, because a key that is missing
    // or not kept leaves its field as it was.
    WindowPlacement window{40, 50, 100, 120, false, true, false};  // not sizeable
    window.Read(ini, "fMoves");
    EXPECT_EQ(window.Left, 11);
    EXPECT_EQ(window.Top, 50);     // missing: the centred default stays
    EXPECT_EQ(window.Width, 100);  // a fixed-size window keeps its design size
    EXPECT_EQ(window.Height, 120);
}

// ---- Run statistics and run log ----

TEST_F(SettingsOnDisk, ReadingAndWritingLogTheRunAndCountItsTime) {
    const fs::path log = dir / "tavlix.log";
    int64_t clock = 10'000;
    RunEnvironment environment;
    environment.RunLog = log;
    // The lambda refers to the local variable, so adding to it moves the time on between calls
    // without any waiting.
    environment.Milliseconds = [&clock] { return clock; };
    environment.LocalDateTime = [] { return std::string("2024-05-06 07:08:09"); };

    TDIniFile ini({}, dir);
    // The stored time has a comma group, so the sum below is right only if "1,000" is read as one
    // thousand.
    ini.LoadText("[Statistics]\nRunCount=41\nRunTime=1,000\n");
    Settings s;
    s.ReadMain(ini, environment);
    EXPECT_EQ(s.Statistics.RunCount, 42u);
    EXPECT_EQ(FileText(log), "S\t2024-05-06 07:08:09\r\n");

    clock += 1500;
    s.WriteMain(ini, environment);
    // The 1,000 stored plus the 1,500 that passed since ReadMain.
    EXPECT_EQ(s.Statistics.RunTime, 2500);
    EXPECT_EQ(ini.Find("Statistics", "RunCount"), "42");
    EXPECT_EQ(ini.Find("Statistics", "RunTime"), "2,500");
    EXPECT_EQ(FileText(log), "S\t2024-05-06 07:08:09\r\nF\t2024-05-06 07:08:09\r\n");

    // "Save Settings" and then the end of the program: the time is not counted twice.
    clock += 500;
    s.WriteMain(ini, environment);
    // Only the 500 since the previous write are added to 2,500. Measuring from the start of the
    // run again would add 2,000 and give 4,500.
    EXPECT_EQ(ini.Find("Statistics", "RunTime"), "3,000");

    // The next run appends to the log and counts on from the saved statistics.
    Settings next;
    environment.StartNote = "note";
    next.ReadMain(ini, environment);
    EXPECT_EQ(next.Statistics.RunCount, 43u);
    EXPECT_EQ(next.Statistics.RunTime, 3000);
    const std::string text = FileText(log);
    // The last 29 characters are the start line, 2 + 19 + 2 = 23, and the note with its line end,
    // 6. Looking only at the end leaves open how many lines the earlier writes added.
    EXPECT_EQ(text.substr(text.size() - 29), "S\t2024-05-06 07:08:09\r\nnote\r\n");
}

TEST(RunLog, TheLocalTimeHasDateAndTime) {
    const std::string now = RunEnvironment::CurrentLocalDateTime();
    // The real clock is used, so only the shape can be checked. The length is asserted first
    // because the positions below are indexed directly; 19 is the length of "2024-05-06 07:08:09".
    ASSERT_EQ(now.size(), 19u);
    EXPECT_EQ(now[4], '-');
    EXPECT_EQ(now[10], ' ');
    EXPECT_EQ(now[13], ':');
}

TEST_F(SettingsOnDisk, AnUnwritableLogIsReportedNotFatal) {
    const fs::path blocker = dir / "file";
    std::ofstream(blocker) << "x";
    // An empty path means that no log is kept, and it too returns false. The second path fails
    // because its parent is a regular file, which holds even for a user with full rights.
    EXPECT_FALSE(tvx::game::AppendRunLogLine({}, "S"));
    EXPECT_FALSE(tvx::game::AppendRunLogLine(blocker / "tavlix.log", "S"));
    EXPECT_TRUE(tvx::game::AppendRunLogLine(dir / "tavlix.log", "S"));
}

// ---- Settings location ----

TEST_F(SettingsOnDisk, AWritableProgramFolderHoldsTheSettings) {
    // The lookup answers "/unused" to whatever name is asked for, so a result built from the
    // environment would show up in the paths compared below.
    const SettingsLocation at = tvx::game::LocateSettings(
        dir, [](const char*) -> std::optional<std::string> { return std::string("/unused"); });
    EXPECT_EQ(at.File, dir / "tavlix.ini");
    EXPECT_EQ(at.RunLog, dir / "tavlix.log");
    EXPECT_FALSE(at.Fallback);
    EXPECT_EQ(at.DataFolder, dir);
    EXPECT_TRUE(at.Note.empty());
    EXPECT_TRUE(fs::is_empty(dir));  // the writability probe leaves nothing behind
}

TEST_F(SettingsOnDisk, AnUnwritableProgramFolderFallsBackToTheConfigFolder) {
    // A folder beneath a regular file cannot be written, whoever runs the test.
    const fs::path blocker = dir / "file";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is used as a folder name.
    std::ofstream(blocker) << "x";
    const fs::path program = blocker / "bin";
    const fs::path config = dir / "config";
    const fs::path home = dir / "home";
    // Confirms the premise; were the folder writable, no fallback would take place and the checks
    // below would fail for a misleading reason.
    ASSERT_FALSE(tvx::game::FolderWritable(program));

    const SettingsLocation at =
        tvx::game::LocateSettings(program, [&](const char* name) -> std::optional<std::string> {
            if (std::string(name) == "XDG_CONFIG_HOME") return config.string();
            if (std::string(name) == "HOME") return home.string();
            return std::nullopt;
        });
    // The program's own files go to the user's data folder, with the analysis folder made.
    EXPECT_EQ(at.DataFolder, home / ".local" / "share" / "tavlix");
    EXPECT_TRUE(fs::is_directory(at.DataFolder / "Analysis"));
    EXPECT_NE(at.Note.find(at.DataFolder.string()), std::string::npos);
    EXPECT_TRUE(at.Fallback);
    EXPECT_EQ(at.File, config / "tavlix" / "tavlix.ini");
    EXPECT_EQ(at.RunLog, config / "tavlix" / "tavlix.log");
    EXPECT_TRUE(fs::is_directory(config / "tavlix"));
    EXPECT_NE(at.Note.find(at.File.string()), std::string::npos);
    EXPECT_TRUE(tvx::game::FolderWritable(config / "tavlix"));
}

TEST_F(SettingsOnDisk, TheConfigFolderComesFromTheEnvironment) {
    const std::string home = (dir / "home").string();
    const std::string xdg = (dir / "xdg").string();
    // XDG_CONFIG_HOME and XDG_DATA_HOME take precedence over HOME, but one that is empty or
    // relative is passed over as if unset. With no variables at all there is nowhere to fall back
    // to, and the program folder stays in use although it cannot be written.
    const struct {
        std::map<std::string, std::string> env;
        fs::path expected;  // empty: the program folder stays in use
        fs::path data;      // empty: the program folder
    } cases[] = {
        {{{"XDG_CONFIG_HOME", xdg}, {"HOME", home}},
         fs::path(xdg) / "tavlix" / "tavlix.ini",
         fs::path(home) / ".local" / "share" / "tavlix"},
        {{{"HOME", home}, {"XDG_DATA_HOME", xdg}},
         fs::path(home) / ".config" / "tavlix" / "tavlix.ini",
         fs::path(xdg) / "tavlix"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", home}, {"XDG_DATA_HOME", "relative"}},
         fs::path(home) / ".config" / "tavlix" / "tavlix.ini",
         fs::path(home) / ".local" / "share" / "tavlix"},
        {{{"XDG_CONFIG_HOME", "relative/cfg"}, {"HOME", home}},
         fs::path(home) / ".config" / "tavlix" / "tavlix.ini",
         fs::path(home) / ".local" / "share" / "tavlix"},
        {{}, {}, {}},
    };
    const fs::path program = dir / "program";
    for (const auto& c : cases) {
        // The third argument replaces the real writability check and refuses each folder, so all
        // cases reach the environment lookup without depending on the disk's permissions.
        const SettingsLocation at = tvx::game::LocateSettings(
            program,
            [&](const char* name) -> std::optional<std::string> {
                const auto found = c.env.find(name);
                // An unset variable gives no value, while one set to nothing gives an empty
                // string. The third case needs that difference to reach the code under test.
                if (found == c.env.end()) return std::nullopt;
                return found->second;
            },
            [](const fs::path&) { return false; });
        if (c.expected.empty()) {
            EXPECT_FALSE(at.Fallback);
            EXPECT_EQ(at.File, program / "tavlix.ini");
        } else {
            EXPECT_TRUE(at.Fallback);
            EXPECT_EQ(at.File, c.expected);
        }
        EXPECT_EQ(at.DataFolder, c.data.empty() ? program : c.data);
    }
}

}  // namespace

namespace {

TEST(SoundSettingsKeys, EventsReadWithDefaultsAndWrittenOnlyWhenChanged) {
    TDIniFile empty({}, ProgramDir);
    Settings settings = ReadFrom(empty);
    // A reference into the settings, not a copy, so it also shows the changes made further down.
    const auto& events = settings.Sounds.Events;
    EXPECT_EQ(events[0].File, fs::path());  // "Warning" beeps
    EXPECT_EQ(events[2].File, ProgramDir / "Sounds" / "Move.wav");
    EXPECT_TRUE(events[11].Enabled);

    // Unchanged events are not written; changed ones are, and read back.
    std::string text = WrittenText(settings);
    // The line break before the name ties the match to the start of a line, so a longer key that
    // merely ends in "Move" does not count.
    EXPECT_EQ(text.find("\r\nMove="), std::string::npos) << text;
    EXPECT_EQ(text.find("Tick Enabled"), std::string::npos) << text;
    settings.Sounds.Events[11].Enabled = false;
    settings.Sounds.Events[3].File = ProgramDir / "Sounds" / "Take.wav";
    // The fields are assigned directly here, so the flag that marks the events as changed has to
    // be set along with them.
    settings.Sounds.EventsChanged = true;
    text = WrittenText(settings);
    EXPECT_NE(text.find("Tick Enabled=0"), std::string::npos) << text;
    TDIniFile back({}, ProgramDir);
    back.LoadText(text);
    const Settings read = ReadFrom(back);
    EXPECT_FALSE(read.Sounds.Events[11].Enabled);
    EXPECT_EQ(read.Sounds.Events[3].File, ProgramDir / "Sounds" / "Take.wav");
}

}  // namespace

namespace {

TEST(GridViewKeys, SortingColumnWidthsAndOrder) {
    tvx::game::GridViewSettings view;
    view.Widths = {100, 200, 50};
    view.Order = {0, 1, 2};
    view.SortBy = 1;
    view.SortBySwap = true;
    view.Widths[2] = 75;
    view.Order = {2, 0, 1};
    TDIniFile ini({}, ProgramDir);
    view.Write(ini, "DViewM");

    tvx::game::GridViewSettings read;
    // The reading side has the same three columns but different values, so equality with the
    // written view can come only from the file.
    read.Widths = {1, 1, 1};
    read.Order = {0, 1, 2};
    auto all = [](int) { return true; };
    read.Read(ini, "DViewM", all);
    EXPECT_EQ(read, view);
    // A column that cannot sort, or one the view does not have, sorts nothing.
    read.Read(ini, "DViewM", [](int column) { return column != 1; });
    EXPECT_EQ(read.SortBy, -1);
    // The view has columns 0 to 2. The predicate accepts any number, so 7 has to be refused by the
    // check against the number of columns.
    ini.WriteInteger("DViewM", "SortBy", 7);
    read.Read(ini, "DViewM", all);
    EXPECT_EQ(read.SortBy, -1);
}

}  // namespace
