/*
 * Runs the command line inside the test process: each argument list goes to RunCli with string
 * streams as output and error, and the checks read the exit code and the text. Tests that use
 * RunWith also hand over DiagramCommand, the drawing function; those that call RunCli directly go
 * without it. Tests that need files make a directory named with the process id, so runs at the
 * same time do not collide, and remove it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "cli/cli.h"
#include "cli/commands.h"

namespace tvx::cli {
namespace {

struct CliRun {
    int code;
    std::string out, err;
    // A plain substring search. A text that begins with a newline must start a line, and so can
    // not match the first line of the output.
    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

CliRun RunWith(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = RunCli(args, out, err, DiagramCommand);
    return {code, out.str(), err.str()};
}

constexpr const char* Kiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST(CliPerft, CountsWithTiming) {
    // With no --fen the count is from the chess start position: 20 moves at depth 1, 400 at depth
    // 2, 8902 at depth 3.
    const CliRun start = RunWith({"perft", "--depth", "3"});
    ASSERT_EQ(start.code, ExitOk) << start.err;
    EXPECT_TRUE(start.Has("nodes 8902\n")) << start.out;
    // Time and speed differ from run to run, so only the labels at the line starts are checked.
    EXPECT_TRUE(start.Has("\ntime ")) << start.out;
    EXPECT_TRUE(start.Has("\nnps ")) << start.out;

    // Kiwipete has castling, pins and captures near the root, which the start position does not
    // reach at this depth: 48 moves, then 2039.
    const CliRun kiwipete = RunWith({"perft", "--fen", Kiwipete, "--depth", "2"});
    EXPECT_TRUE(kiwipete.Has("nodes 2039\n")) << kiwipete.out;
}

TEST(CliPerft, DivideListsEveryRootMoveWithItsCount) {
    const CliRun r = RunWith({"perft", "--depth", "2", "--divide"});
    ASSERT_EQ(r.code, ExitOk) << r.err;
    EXPECT_EQ(r.out.rfind("nodes 400\n") != std::string::npos, true) << r.out;
    // Black has 20 replies to any first move, so each root move counts 20 and the total is 20 * 20
    // = 400. The leading newline matters: without it "a3 20" would also be found inside "Na3 20".
    for (const char* line : {"\ne4 20\n", "\nNf3 20\n", "\na3 20\n", "\nNa3 20\n"}) {
        EXPECT_TRUE(r.Has(line)) << line << r.out;
    }
    // 20 divide lines before the totals.
    const std::string divide = r.out.substr(0, r.out.find("nodes "));
    EXPECT_EQ(std::count(divide.begin(), divide.end(), '\n'), 20);
}

TEST(CliMoves, ListsMovesScoreAndGameEnd) {
    const CliRun start = RunWith({"moves"});
    ASSERT_EQ(start.code, ExitOk) << start.err;
    EXPECT_TRUE(start.Has("\nmoves 20\n")) << start.out;
    EXPECT_TRUE(start.Has("\nstatic 10\n")) << start.out;
    // While the game goes on the number ends the line; a finished game has the reason's name after
    // it, as in the mated position below.
    EXPECT_TRUE(start.Has("\ngameend 0\n")) << start.out;
    EXPECT_TRUE(start.Has("Nf3  priority ")) << start.out;

    // Mate in one: the mating move carries the mate mark.
    const CliRun mateInOne = RunWith({"moves", "--fen", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"});
    EXPECT_TRUE(mateInOne.Has("Ra8#  priority ")) << mateInOne.out;
    EXPECT_TRUE(mateInOne.Has("mark 2\n")) << mateInOne.out;

    // The position after Ra8# with Black to move: the rook checks along the last rank and Black's
    // own pawns shut the king in.
    const CliRun mated = RunWith({"moves", "--fen", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1"});
    EXPECT_TRUE(mated.Has("moves 0\n")) << mated.out;
    EXPECT_TRUE(mated.Has("gameend 8 Checkmate\n")) << mated.out;
}

TEST(CliFen, MessagesThenTheTextWrittenBack) {
    const CliRun r = RunWith({"fen", "--fen", "9/10/9/9/9/9/9/9 w - X 0 0"});
    ASSERT_EQ(r.code, ExitOk) << r.err;
    // The whole output is compared, so the bad en passant field "X" becomes "-" without a message.
    // Row 2 is cut from 10 to 9 squares and the last number is raised from 0 to 1, yet the command
    // still exits with ExitOk.
    EXPECT_EQ(r.out,
              "message: Row 2 too long\n"
              "message: Game offset out of range\n"
              "fen: 9/9/9/9/9/9/9/9 w - - 0 1\n");

    const CliRun jungle =
        RunWith({"fen", "--kind", "Jungle", "--fen",
                 "c5j/1w3t1/e1d1p1m/1__1__1/1__1__1/1__1__1/M1P1D1E/1T3W1/J5C b 0 1"});
    // A valid text comes back unchanged and with no message line before it.
    EXPECT_EQ(jungle.out,
              "fen: c5j/1w3t1/e1d1p1m/1__1__1/1__1__1/1__1__1/M1P1D1E/1T3W1/J5C b 0 1\n");
}

TEST(CliCommands, BadArgumentsExitWithCode2) {
    // In turn: a value out of range, an option without its value, an unknown option, an unknown
    // kind, and a required option left out.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"perft", "--depth", "0"},
             {"perft", "--depth"},
             {"perft", "--depth", "2", "--frob"},
             {"moves", "--kind", "Nowhere"},
             {"fen"},
         }) {
        const CliRun r = RunWith(args);
        EXPECT_EQ(r.code, ExitUsage) << args[0] << " " << args.back();
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace tvx::cli

namespace tvx::cli {
namespace {

TEST(CliAnalyse, PrintsLinesThenTheBestMove) {
    const CliRun mate =
        RunWith({"analyse", "--fen", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "--depth", "3"});
    ASSERT_EQ(mate.code, ExitOk) << mate.err;
    // The best move is accepted with or without the mate sign.
    EXPECT_TRUE(mate.Has("\nbest Ra8#\n") || mate.Has("\nbest Ra8\n")) << mate.out;
    EXPECT_TRUE(mate.Has("pv Ra8")) << mate.out;
    // The slash ends the number, so "depth 1/" can not match a line for depth 10.
    EXPECT_TRUE(mate.Has("depth 1/")) << mate.out;
    EXPECT_TRUE(mate.Has("\nnodes ")) << mate.out;

    // A level's short form sets the limit: "depth 2" stops after the second iteration.
    const CliRun level = RunWith({"analyse", "--level", "depth 2", "--multipv", "3"});
    ASSERT_EQ(level.code, ExitOk) << level.err;
    EXPECT_TRUE(level.Has("depth 2/")) << level.out;
    EXPECT_FALSE(level.Has("depth 3/")) << level.out;
    EXPECT_TRUE(level.Has("\nstop Level\n")) << level.out;

    const CliRun draughts =
        RunWith({"analyse", "--kind", "Draughts", "--preset", "1", "--nodes", "2000"});
    // The limit here is a node count, so neither the depth nor the move is fixed; only a best line
    // is required.
    ASSERT_EQ(draughts.code, ExitOk) << draughts.err;
    EXPECT_TRUE(draughts.Has("\nbest ")) << draughts.out;

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"analyse", "--level", "nonsense"},
                                               {"analyse", "--depth", "0"},
                                               {"analyse", "--multipv", "x"}}) {
        EXPECT_EQ(RunWith(args).code, ExitUsage) << args[1];
    }
}

}  // namespace
}  // namespace tvx::cli

namespace tvx::cli {
namespace {

TEST(CliGameFiles, PgnPrintsMessagesAndWritesBackAndConvertChangesTheFormat) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tvx-cli-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto pgn = dir / "in.pgn";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before RunCli reads it.
    std::ofstream(pgn) << "[Event \"x\"]\n[Variant \"Atomic\"]\n1. e4 e5 2. Nf3 *\n";

    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"pgn", pgn.string()}, out, err), ExitOk);
    EXPECT_NE(out.str().find("[Warning] (2, 2..8): Unknown variant value"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("1. e4 e5 2. Nf3  *"), std::string::npos) << out.str();

    std::ostringstream stats;
    EXPECT_EQ(RunCli({"pgn", pgn.string(), "--stats"}, stats, err), ExitOk);
    // Single moves are counted, not numbered pairs: e4, e5 and Nf3 make 3.
    EXPECT_NE(stats.str().find("games 1\nmoves 3\n"), std::string::npos) << stats.str();

    std::ostringstream converted;
    const auto fen = dir / "out.FEN";
    EXPECT_EQ(RunCli({"convert", pgn.string(), fen.string()}, converted, err), ExitOk);
    std::ifstream in(fen);
    std::string line;
    std::getline(in, line);
    // The line holds the start position of the game, not the one after Nf3. Lines end in "\r\n"
    // and getline removes only the "\n", so the "\r" stays.
    EXPECT_EQ(line, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\r");
    std::ostringstream refused;
    EXPECT_EQ(RunCli({"convert", pgn.string(), (dir / "out.DAT").string()}, refused, err),
              ExitFailure);
    // The refusal is written to the output stream, while usage errors go to the error stream.
    EXPECT_NE(refused.str().find("Save format not supported"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(CliDiagram, DrawsThePositionInTheFormatOfTheFile) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tvx-cli-diagram-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const CliRun shogi = RunWith({"diagram", "--kind", "Shogi", "--out", (dir / "s.png").string(),
                                  "--size", "300", "--coordinates"});
    ASSERT_EQ(shogi.code, ExitOk) << shogi.err << shogi.out;
    EXPECT_TRUE(shogi.Has("x300\n")) << shogi.out;  // a square board: 300 high
    EXPECT_GT(std::filesystem::file_size(dir / "s.png"), 1000u);
    const CliRun gif =
        RunWith({"diagram", "--fen", Kiwipete, "--rotate", "1", "--out", (dir / "k.gif").string()});
    ASSERT_EQ(gif.code, ExitOk) << gif.err;
    std::ifstream in(dir / "k.gif", std::ios::binary);
    // Starts as four zero bytes, so a missing or shorter file fails the comparison.
    std::string magic(4, '\0');
    in.read(magic.data(), 4);
    EXPECT_EQ(magic, "GIF8");
    // An unknown picture format is a failure of the work, ExitFailure; leaving out --out, as in
    // the next check, is a usage error.
    EXPECT_EQ(RunWith({"diagram", "--out", (dir / "x.tiff").string()}).code, ExitFailure);
    EXPECT_EQ(RunWith({"diagram", "--kind", "Chess"}).code, ExitUsage);
    // Without the drawing function (tavlix-cli itself hands the command to tavlix-diagram).
    std::ostringstream out, err;
    // The call has no fourth argument. The error must name the other program, and no picture file
    // may be left behind.
    EXPECT_EQ(RunCli({"diagram", "--out", (dir / "n.png").string()}, out, err), ExitUsage);
    EXPECT_NE(err.str().find("tavlix-diagram"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir / "n.png"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tvx::cli
