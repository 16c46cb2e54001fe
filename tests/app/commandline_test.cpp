/*
 * Checks how command line parameters turn into options, files and warnings, and that the speed
 * measurement reports well-formed figures without disturbing the rules object it runs on. The
 * command line tests create files below a private root, hand a program and a working directory to
 * the parser and compare the record it returns. The speed mark tests mostly pass in a fake clock
 * that moves on by a fixed step at each reading, which makes the elapsed time, and with it the
 * printed rate, predictable. Two small text checkers accept any properly grouped figures where the
 * exact rate is not fixed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/commandline.h"
#include "app/core/speedmark.h"
#include "tests/rules/rules_fixture.h"

namespace tvx::app {
namespace {

namespace fs = std::filesystem;

// Starts every warning expected below; the parameter follows on the next line exactly as typed.
const std::string Illegal = "Illegal command line parameter\n";

// A program directory and a working directory of their own under the system's temporary
// folder, removed again after the test.
class CommandLineFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("tvx_commandline_" + std::to_string(::getpid()) + "_" + info->name());
        // A run that was killed may have left the same folder behind, and its files would change
        // what the parser finds.
        fs::remove_all(root_);
        programDir_ = root_ / "bin";
        workingDir_ = root_ / "work";
        fs::create_directories(programDir_);
        fs::create_directories(workingDir_);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code error;
        fs::remove_all(root_, error);
    }

    // Missing parent folders are made too, so touching "Games/inner.pgn" also creates the folder
    // "Games" that a test names by itself. The stream is a temporary and closes at the end of its
    // statement, so the file is complete before the parser looks for it.
    static void Touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "[Event \"?\"]\n";
    }
    CommandLine Parse(const std::vector<std::string>& parameters) const {
        return ParseCommandLine(parameters, programDir_, workingDir_);
    }

    // Both directories lie below root_, so removing root_ clears whatever a test made in them.
    fs::path root_, programDir_, workingDir_;
};

// The match works in both directions: "nog" starts "nogame", and "nogame" starts "nogamenow". Each
// case expects exactly one flag, so a parameter that fits two options has to stop at the first.
TEST_F(CommandLineFiles, OptionsMatchWhenTheShorterNameStartsTheLonger) {
    const struct {
        const char* Parameter;
        bool NoHash, NoGame, Help;
    } cases[] = {
        {"-NoGame", false, true, false},
        {"-nogame", false, true, false},
        {"-NOGAME", false, true, false},
        {"/NOGAME", false, true, false},
        {"-noGame", false, true, false},
        {"-No Game", false, true, false},    // blanks do not count
        {"-nog", false, true, false},        // an abbreviation
        {"-NoGameNow", false, true, false},  // the option's name starts the parameter
        {"/nohash", true, false, false},
        {"-no", true, false, false},  // both options start so; NoHash is tried first
        {"-n", true, false, false},
        {"-NoHashTable", true, false, false},
        {"-help", false, false, true},
        {"/h", false, false, true},
        {"-HeLp", false, false, true},
        {"/helpme", false, false, true},
    };
    for (const auto& c : cases) {
        const CommandLine line = Parse({c.Parameter});
        EXPECT_EQ(line.NoHash, c.NoHash) << c.Parameter;
        EXPECT_EQ(line.NoGame, c.NoGame) << c.Parameter;
        EXPECT_EQ(line.ShowHelp, c.Help) << c.Parameter;
        EXPECT_TRUE(line.Warnings.empty()) << c.Parameter;
        EXPECT_TRUE(line.Files.empty()) << c.Parameter;
    }
}

// "nox" shares two letters with both "nohash" and "nogame", but neither word starts the other, so
// it is refused. The blank in "- " is ignored for matching yet must still appear in the warning.
TEST_F(CommandLineFiles, AnOptionMatchingNothingIsIllegalAsTyped) {
    // "-" and "/" alone leave an empty name, which would start every name: refused.
    for (const std::string parameter : {"-x", "/x", "-", "/", "- ", "-nox", "-hx"}) {
        const CommandLine line = Parse({parameter});
        EXPECT_EQ(line.Warnings, std::vector<std::string>{Illegal + parameter}) << parameter;
        EXPECT_TRUE(line.ShowHelp) << parameter;
        EXPECT_FALSE(line.NoHash || line.NoGame) << parameter;
        EXPECT_TRUE(line.Files.empty()) << parameter;
    }
}

TEST_F(CommandLineFiles, EveryParameterIsReadAndEachIllegalOneWarnsInTurn) {
    Touch(workingDir_ / "a.pgn");
    // An illegal parameter at the front must not stop the reading of the rest. The empty one is
    // expected to leave no trace, neither a warning nor a file.
    const CommandLine line = Parse({"-x", "-nog", "a.pgn", "", "/y", "-nohash"});
    EXPECT_EQ(line.Warnings, (std::vector<std::string>{Illegal + "-x", Illegal + "/y"}));
    EXPECT_TRUE(line.ShowHelp);
    EXPECT_TRUE(line.NoGame);
    EXPECT_TRUE(line.NoHash);
    EXPECT_EQ(line.Files, std::vector<fs::path>{workingDir_ / "a.pgn"});
}

TEST_F(CommandLineFiles, FilesAreFoundInTheWorkingThenTheProgramDirectory) {
    Touch(workingDir_ / "game.pgn");
    Touch(programDir_ / "prog.pdn");
    Touch(programDir_ / "both.pgn");
    Touch(workingDir_ / "both.pgn");
    Touch(programDir_ / "Games" / "inner.pgn");
    Touch(root_ / "elsewhere.pgn");

    // The backslash in the fifth parameter has to be taken as a folder separator. "both.pgn"
    // exists in both directories but may appear in the result only once, and the files keep the
    // order of the parameters.
    const CommandLine line = Parse({"game.pgn", "prog.pdn", "both.pgn", "Games", "Games\\inner.pgn",
                                    (root_ / "elsewhere.pgn").string()});
    EXPECT_TRUE(line.Warnings.empty());
    EXPECT_FALSE(line.ShowHelp);
    const std::vector<fs::path> expected = {
        workingDir_ / "game.pgn",  // found in the working directory
        programDir_ / "prog.pdn",  // found in the program directory only
        workingDir_ / "both.pgn",  // the working directory comes first
        programDir_ / "Games",     // a folder counts
        programDir_ / "Games/inner.pgn",
        root_ / "elsewhere.pgn",  // absolute, whatever the two directories are
    };
    EXPECT_EQ(line.Files, expected);
}

TEST_F(CommandLineFiles, AMissingFileWarnsWithThePathLookedForInTheProgramDirectory) {
    Touch(workingDir_ / "there.pgn");
    const std::string absolute = (root_ / "gone.pgn").string();
    const struct {
        std::string Parameter;
        fs::path Looked;
    } cases[] = {
        {"missing.pgn", programDir_ / "missing.pgn"},
        {"Games\\missing.pgn", programDir_ / "Games/missing.pgn"},
        {"NoGame", programDir_ / "NoGame"},  // without "-" a name is a file, never an option
        {"%SystemRoot%\\Media\\ding.wav", programDir_ / "%SystemRoot%/Media/ding.wav"},
        {absolute, absolute},
    };
    for (const auto& c : cases) {
        // The second parameter names a file that exists, which shows that a missing file does not
        // keep a later one from being taken.
        const CommandLine line = Parse({c.Parameter, "there.pgn"});
        // The parameter is repeated as typed, while the path looked for has its separators
        // converted: "Games\missing.pgn" stays so on the second line and ends the last line as
        // "Games/missing.pgn".
        const std::string warning =
            Illegal + c.Parameter + "\nCommand line file not found\n" + c.Looked.string();
        EXPECT_EQ(line.Warnings, std::vector<std::string>{warning}) << c.Parameter;
        EXPECT_TRUE(line.ShowHelp) << c.Parameter;
        EXPECT_EQ(line.Files, std::vector<fs::path>{workingDir_ / "there.pgn"}) << c.Parameter;
    }
}

TEST_F(CommandLineFiles, ASlashLedNameOfNoOptionMayNameSomethingAtTheRoot) {
    // The top folder of the temporary folder ("/tmp" as a rule) exists and has no separator.
    const fs::path temp = fs::temp_directory_path();
    // The first element of an absolute path is the root itself, so the next one is the top folder:
    // "/tmp/x" gives "tmp".
    const std::string top = "/" + std::next(temp.begin())->string();
    const char initial = static_cast<char>(std::tolower(static_cast<unsigned char>(top[1])));
    // The option names begin with "n" or "h", so any other initial rules out a match and leaves
    // only the file lookup.
    if (initial == 'n' || initial == 'h') GTEST_SKIP() << top << " starts like an option";
    const CommandLine line = Parse({top});
    EXPECT_TRUE(line.Warnings.empty());
    EXPECT_EQ(line.Files, std::vector<fs::path>{fs::path(top)});
}

TEST(ParametersHelpText, HeadingRuleAndOneLinePerChoice) {
    std::vector<std::string> lines;
    std::istringstream in(ParametersHelpText());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::vector<std::string> expected = {
        "Param.\tDescription",
        std::string(96, '-'),
        "Help\tDislay this help dialog",
        "NoHash\tDo not allocate memory for hash table",
        "NoGame\tDo not load last loaded games",
    };
    EXPECT_EQ(lines, expected);
    // getline gives the same lines with or without a final line break, so its absence needs a
    // check of its own.
    EXPECT_NE(ParametersHelpText().back(), '\n');
}

// The speed mark.

using rules::GameKind;
using rules::Position;
using rules::Rules;

// Board and captured pieces are compared on top of PositionsEqual, so the result does not rest on
// what that call counts as equal. CurrentSteps belongs to the rules object, not to a position, and
// must fit the side to move in b.
bool SamePosition(const Rules& r, const Position& a, const Position& b) {
    return r.PositionsEqual(a, b) && a.Board == b.Board && a.Captured == b.Captured &&
           r.CurrentSteps == r.Geo.Steps[b.SideToMove];
}

// Plays the first legal move a number of times the way the game does, for a position with
// captures, hands and exploded cells in it.
void PlayFirstMoves(Rules& r, int plies) {
    // The move is copied into a local buffer before it is made, so MakeMove does not read from the
    // move list inside the rules object. A game that runs out of legal moves ends the loop early.
    for (int i = 0; i < plies; ++i) {
        r.GenerateMoves();
        r.LegalMoves(false);
        if (r.MoveCount() == 0) return;
        std::array<uint8_t, rules::MaxMoveBytes> move{};
        std::copy_n(r.MoveAt(0), r.Geo.MoveSize, move.begin());
        r.MakeMove(move.data());
        r.SwitchSide();
    }
}

// Whether text is a count with "," between groups of three digits ("0", "987", "12,345").
bool IsGroupedCount(std::string_view text) {
    if (text.empty() || (text[0] == '0' && text.size() > 1)) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Places are counted from the right: in "12,345" the comma at index 2 has 6 - 2 = 4
        // characters from itself to the end.
        const bool commaPlace = (text.size() - i) % 4 == 0;
        if (commaPlace ? text[i] != ',' : !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    // ",123" passes the loop, since its comma stands at a valid place, and is refused only here.
    return text[0] != ',';
}

// "<count> move generations / sec\n<count> do-back move / sec\n" with grouped counts.
bool HasSpeedMarkForm(std::string_view text) {
    // Each pass checks one line and cuts it off, so the two lines must come in this order;
    // whatever is left afterwards fails the final test.
    for (const std::string_view what : {" move generations / sec\n", " do-back move / sec\n"}) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return false;
        const std::string_view line = text.substr(0, end + 1);
        if (!line.ends_with(what) || !IsGroupedCount(line.substr(0, line.size() - what.size())))
            return false;
        text.remove_prefix(end + 1);
    }
    return text.empty();
}

TEST(SpeedMark, LeavesTheRulesAsTheyWereAtEveryClockReadingAndAfter) {
    struct Case {
        GameKind Kind;
        int Plies;
        std::vector<std::pair<const char*, int>> Pieces;  // instead of the start position
    };
    std::vector<Case> cases;
    for (const GameKind kind : {GameKind::Draughts, GameKind::Chess, GameKind::Shogi,
                                GameKind::Gomoku, GameKind::Jungle, GameKind::Explosion}) {
        cases.push_back({kind, 0, {}});
        cases.push_back({kind, 30, {}});
    }
    // In check from the rook on e8: most generated moves are illegal.
    cases.push_back(
        {GameKind::Chess, 0, {{"e1", 6}, {"a1", 4}, {"b2", 1}, {"e8", -4}, {"h8", -6}}});

    for (const Case& c : cases) {
        auto r = rules::testing::MakeRules(c.Kind);
        if (!c.Pieces.empty()) rules::testing::PlacePieces(*r, c.Pieces);
        PlayFirstMoves(*r, c.Plies);
        // The generator's own list, which the legality filter would shorten.
        r->GenerateMoves();
        // Taken after the list was generated, so position and list belong together when they are
        // compared again at the end.
        const Position before = r->Current;
        const int count = r->MoveCount();
        // MoveAt(count) points just past the last move, so this copies the bytes of the whole
        // list.
        const std::vector<uint8_t> list(r->MoveAt(0), r->MoveAt(count));
        const std::string what = std::string(rules::KindName(c.Kind)) + " after " +
                                 std::to_string(c.Plies) + (c.Pieces.empty() ? "" : " (set up)");

        int readings = 0;
        uint64_t ms = 0;
        // The clock doubles as a probe: at every reading the position must already be restored,
        // not just at the end. At 5 ms a reading, the minimum of 12 is first passed after 15.
        const auto clock = [&] {
            ++readings;
            EXPECT_TRUE(SamePosition(*r, r->Current, before)) << what << " at " << readings;
            return ms += 5;
        };
        const std::string text = CalculateSpeedMark(*r, clock, 12);
        EXPECT_TRUE(HasSpeedMarkForm(text)) << what << ": " << text;
        EXPECT_TRUE(SamePosition(*r, r->Current, before)) << what;
        EXPECT_EQ(r->ConsistencyProblem(r->Current), "") << what;
        // Stops the test on a different count, because the byte comparison below reads the list up
        // to that count.
        ASSERT_EQ(r->MoveCount(), count) << what;
        EXPECT_EQ(std::vector<uint8_t>(r->MoveAt(0), r->MoveAt(count)), list) << what;
        EXPECT_TRUE(r->WriteMoves) << what;
    }
}

TEST(SpeedMark, RateIsBatchesOfAHundredOverTheElapsedTime) {
    auto r = rules::testing::MakeRules(GameKind::Chess);
    // The start is not zero, so a rate taken from the reading itself instead of the difference
    // would show.
    uint64_t ms = 1000;
    // Readings 7 ms apart and a minimum of 20 ms: each line runs 3 batches in 21 ms,
    // 300 operations * 1000 / 21 = 14285 a second.
    const auto clock = [&ms] { return ms += 7; };
    const std::string text = CalculateSpeedMark(*r, clock, 20);
    // 300,000 / 21 is 14,285.7: the fraction is dropped, not rounded.
    EXPECT_EQ(text, "14,285 move generations / sec\n14,285 do-back move / sec\n");
}

TEST(SpeedMark, WithoutAClockTheSteadyClockTimesIt) {
    auto r = rules::testing::MakeRules(GameKind::Draughts);
    const std::string text = CalculateSpeedMark(*r, {}, 5);
    EXPECT_TRUE(HasSpeedMarkForm(text)) << text;
    // HasSpeedMarkForm accepts "0", so a do-back count of nothing has to be ruled out separately.
    EXPECT_FALSE(text.ends_with("\n0 do-back move / sec\n")) << text;
}

TEST(SpeedMark, WithoutALegalMoveTheDoBackLineCountsNothing) {
    auto r = rules::testing::MakeRules(GameKind::Chess);
    // Black to move is stalemated in the corner.
    rules::testing::PlacePieces(*r, {{"a8", -6}, {"b6", 5}, {"c7", 6}}, 1);
    const Position before = r->Current;
    uint64_t ms = 0;
    const auto clock = [&ms] { return ms += 50; };
    const std::string text = CalculateSpeedMark(*r, clock, 100);
    EXPECT_TRUE(HasSpeedMarkForm(text)) << text;
    // With no move to make and take back, the second line must still be printed, as a plain 0 and
    // not left out.
    EXPECT_TRUE(text.ends_with("\n0 do-back move / sec\n")) << text;
    EXPECT_TRUE(SamePosition(*r, r->Current, before));
}

}  // namespace
}  // namespace tvx::app
