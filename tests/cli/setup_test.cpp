/*
 * Runs the command line in-process through RunCli and checks exit code, standard output and error
 * text for the "setup" command. Each test passes its arguments to RunWith, which collects the
 * three results in a CliRun. Successful runs are matched by searching for fragments of the printed
 * text, so unrelated output may be added without breaking them, while failing runs must leave
 * standard output empty.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"

namespace tvx::cli {
namespace {

struct CliRun {
    int code;
    std::string out, err;
};

CliRun RunWith(std::vector<std::string> args) {
    std::ostringstream out, err;
    // Both streams are new for each call, so text from one run cannot satisfy a check on another.
    const int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(CliSetup, PrintsGeometryAndStartBoard) {
    const CliRun chess = RunWith({"setup", "--kind", "Chess"});
    ASSERT_EQ(chess.code, ExitOk) << chess.err;
    // A line break at both ends pins a whole line: "\nWidth: 8\n" does not match a width of 80.
    // The squares fit (y + 2) * stride + x + 1: (7,7) gives 9 * 10 + 8 = 98 and (7,0) gives 2 * 10
    // + 8 = 28.
    for (const char* line :
         {"TGameOpt: Kind=Chess Name=\"Standard\" SquareX=8 SquareY=8", "\nWidth: 8\n",
          "\nHeight: 8\n", "\nStride: 10\n", "\nFirstSquare: 21\n", "\nLastSquare: 98\n",
          "\nSquareCount: 64\n", "\nLongDrawLimit: 100\n", "0: 98 (7,7)", "63: 28 (7,0)",
          "\n 8  r n b q k b n r\n", "\n 1  R N B Q K B N R\n"}) {
        EXPECT_NE(chess.out.find(line), std::string::npos) << line << "\n" << chess.out;
    }

    // The kind is in lower case here and capitalised above; both spellings have to be accepted.
    const CliRun jungle = RunWith({"setup", "--kind", "jungle"});
    ASSERT_EQ(jungle.code, ExitOk);
    // Cells are two characters wide, so the dots stand in columns 0, 3 and 6 and the cells between
    // them print as blanks.
    EXPECT_NE(jungle.out.find("\n 5  .     .     .\n"), std::string::npos) << jungle.out;

    const CliRun draughts = RunWith({"setup", "--kind", "Draughts", "--preset", "1"});
    // By the same cell width the pieces stand in columns 1, 3, 5 and 7.
    EXPECT_NE(draughts.out.find("\n 8    p   p   p   p\n"), std::string::npos) << draughts.out;
}

TEST(CliSetup, OverridesEveryOption) {
    const CliRun r = RunWith({"setup",
                              "--kind",
                              "Chess",
                              "--width",
                              "10",
                              "--height",
                              "9",
                              "--shuffle",
                              "960",
                              "--suicide",
                              "--no-promote",
                              "--must-capture",
                              "--illegal",
                              "--reuse-captured",
                              "--longest-jump",
                              "--backward-jump",
                              "--fast-king",
                              "--fall",
                              "--line-size",
                              "4"});
    ASSERT_EQ(r.code, ExitOk) << r.err;
    // The adjacent literals join into one string, so the order of the fields and the single spaces
    // between them are checked too.
    EXPECT_NE(r.out.find("SquareX=10 SquareY=9 Shuffle=960 Suicide=1 ReuseCaptured=1 "
                         "MustCapture=1 Illegal=1 Promote=0 LongestJump=1 BackwardJump=1 "
                         "FastKing=1 Fall=1 LineSize=4"),
              std::string::npos)
        << r.out;
    // The stride follows the overridden width, two more than it: 10 + 2 = 12, as 8 gives 10 on the
    // standard board.
    EXPECT_NE(r.out.find("\nStride: 12\n"), std::string::npos);
}

TEST(CliSetup, BadArgumentsExitWithCode2) {
    // The element type is spelled out because nested braces alone give the loop no type to deduce;
    // the first entry is a run with no arguments at all.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"frobnicate"},
             {"setup", "--kind", "Checkers"},
             {"setup", "--kind"},
             {"setup", "--kind", "Shogi", "--preset", "1"},
             {"setup", "--width", "x"},
             {"setup", "--width", "30"},
             {"setup", "--height", "1"},
             {"setup", "--colour", "red"},
         }) {
        const CliRun r = RunWith(args);
        // back() on an empty vector is undefined, so the run without arguments gets an empty
        // label.
        EXPECT_EQ(r.code, ExitUsage) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
}  // namespace tvx::cli
