#include "cli/match.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "cli/cli.h"
#include "rules/positiontext.h"
#include "rules/rules.h"

namespace tvx::cli {
namespace {

struct CliResult {
    int Code;
    std::string Out, Err;
};

CliResult Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct TempDir {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("tvx-match-" + std::to_string(::getpid()));
    TempDir() { std::filesystem::create_directories(Path); }
    ~TempDir() { std::filesystem::remove_all(Path); }
};

TEST(MatchElo, FromWinsDrawsAndLosses) {
    struct Case {
        int W, D, L;
        double Difference;
    };
    for (const Case& c : {Case{5, 10, 5, 0.0}, Case{30, 0, 10, 190.85}, Case{10, 0, 30, -190.85},
                          Case{6, 8, 2, 88.74}}) {
        const EloEstimate e = EstimateElo(c.W, c.D, c.L);
        EXPECT_TRUE(e.Finite) << c.W << "/" << c.D << "/" << c.L;
        EXPECT_NEAR(e.Difference, c.Difference, 0.01) << c.W << "/" << c.D << "/" << c.L;
        EXPECT_GT(e.Margin, 0.0);
    }
    // Ten times the games with the same score: a margin about the square root of ten smaller.
    const double few = EstimateElo(6, 8, 2).Margin, many = EstimateElo(60, 80, 20).Margin;
    EXPECT_NEAR(few / many, std::sqrt(10.0), 0.5);
    // One side scored everything: no finite figure; no game: none at all.
    EXPECT_FALSE(EstimateElo(4, 0, 0).Finite);
    EXPECT_GT(EstimateElo(4, 0, 0).Difference, 0);
    EXPECT_LT(EstimateElo(0, 0, 3).Difference, 0);
    EXPECT_FALSE(EstimateElo(0, 0, 0).Finite);
}

TEST(Match, EveryKindAndPresetPlaysToAResultByItsRules) {
    for (const char* kind : {"Draughts", "Chess", "Shogi", "Gomoku", "Jungle", "Explosion"}) {
        for (int preset = 0; preset < 4; ++preset) {
            const CliResult r = Cli({"match", "--kind", kind, "--preset", std::to_string(preset),
                                     "--games", "2", "--level", "depth 1"});
            if (r.Code == ExitUsage && r.Err.find("preset") != std::string::npos) continue;
            const std::string label = std::string(kind) + " " + std::to_string(preset);
            ASSERT_EQ(r.Code, ExitOk) << label << r.Err << r.Out;
            // "game 1/2: Engine 1 (depth 1) - Engine 2 (depth 1) 1-0 (Checkmate, ...": engine 1
            // moves first in the first game, engine 2 in the second, and both games end.
            int games = 0;
            std::istringstream lines(r.Out);
            for (std::string line; std::getline(lines, line);) {
                if (!line.starts_with("game ")) continue;
                ++games;
                const char* first =
                    games == 1 ? ": Engine 1 (depth 1) - " : ": Engine 2 (depth 1) - ";
                EXPECT_EQ(line.find(first), line.find(':')) << line;
                const size_t result = line.find(" (depth 1) ", line.find(" - ")) + 11;
                EXPECT_NE(line.substr(result, 2), "* ") << label << ": " << line;
            }
            EXPECT_EQ(games, 2) << label << r.Out;
            EXPECT_EQ(r.Out.find("unfinished"), std::string::npos) << label;
            EXPECT_NE(r.Out.find("score of engine 1: "), std::string::npos) << label;
            EXPECT_NE(r.Out.find("Elo difference: "), std::string::npos) << label;
        }
    }
}

TEST(Match, ChessGamesAreReadWithoutErrorByAnIndependentPgnTool) {
    TempDir dir;
    const auto pgn = dir.Path / "games.pgn";
    const CliResult r =
        Cli({"match", "--games", "20", "--level", "depth 2", "--seed", "7", "--out", pgn.string()});
    ASSERT_EQ(r.Code, ExitOk) << r.Err << r.Out;
    const std::string text = ReadFile(pgn);
    EXPECT_EQ(Count(text, "[Event \"tavlix-cli match\"]"), 20);
    // Every game says how it ended: by the rules, or stopped unfinished.
    EXPECT_EQ(
        Count(text, "[Termination \"normal\"]") + Count(text, "[Termination \"unterminated\"]"), 20)
        << text;
    EXPECT_GT(Count(text, "[%eval "), 20);
    EXPECT_GT(Count(text, "[%emt "), 20);

    const auto log = dir.Path / "check.log";
    const std::string command = std::string(TVX_PGN_EXTRACT) + " -r -l" + log.string() + " " +
                                pgn.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string report = ReadFile(log);
    EXPECT_NE(report.find("20 games matched out of 20."), std::string::npos) << report;
    // The tool reports every problem with the file name and line.
    EXPECT_EQ(report.find("File "), std::string::npos) << report;
}

TEST(Match, OpeningsAreTakenInTurnEachWithBothColours) {
    TempDir dir;
    const auto fen = dir.Path / "start.epd";
    std::ofstream(fen) << "4k3/8/8/8/8/8/3PP3/4K3 w - - bm d4;\r\n"
                          "this is no position\r\n"
                          "4k3/3pp3/8/8/8/8/8/4K3 b - -\r\n";
    const auto out = dir.Path / "fen.pgn";
    const CliResult r = Cli({"match", "--games", "4", "--level", "depth 1", "--openings",
                             fen.string(), "--out", out.string(), "--max-plies", "6"});
    ASSERT_EQ(r.Code, ExitOk) << r.Err << r.Out;
    EXPECT_NE(r.Out.find("line 2 skipped"), std::string::npos) << r.Out;
    // Six plies end no game here: every game is recorded unfinished.
    EXPECT_EQ(Count(r.Out, "unfinished after 6 plies"), 4) << r.Out;
    const std::string text = ReadFile(out);
    EXPECT_EQ(Count(text, "[FEN \"4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1\"]"), 2) << text;
    EXPECT_EQ(Count(text, "[FEN \"4k3/3pp3/8/8/8/8/8/4K3 b - - 0 1\"]"), 2) << text;
    EXPECT_EQ(Count(text, "[Result \"*\"]"), 4);
    EXPECT_EQ(Count(text, "[Termination \"unterminated\"]"), 4) << text;
    EXPECT_EQ(Count(text, "{Engine 1 (depth 1) - Engine 2 (depth 1)}"), 2) << text;
    EXPECT_EQ(Count(text, "{Engine 2 (depth 1) - Engine 1 (depth 1)}"), 2) << text;

    // A game file: its main line is played before the engines take over.
    const auto games = dir.Path / "lines.pgn";
    std::ofstream(games) << "[Event \"a\"]\n\n1. f3 e5 (1... e6) 2. g4 *\n";
    const auto played = dir.Path / "played.pgn";
    const CliResult line = Cli({"match", "--games", "2", "--level", "depth 2", "--openings",
                                games.string(), "--out", played.string()});
    ASSERT_EQ(line.Code, ExitOk) << line.Err << line.Out;
    // Black mates at once, in both games.
    EXPECT_EQ(Count(line.Out, "0-1 (Checkmate, 4 plies"), 2) << line.Out;
    EXPECT_EQ(Count(ReadFile(played), "1. f3 e5 2. g4 Qh4# {"), 2) << ReadFile(played);
}

TEST(Match, AMoveThatIsNotLegalStopsTheMatch) {
    // Black's knight is pinned: its capture of d5 is generated but leaves the king attacked.
    const std::string position = "4k3/4n3/8/3P4/8/8/8/4R1K1 b - - 0 1";
    rules::Rules r;
    rules::TGameOpt opt = rules::Preset(rules::GameKind::Chess, 0);
    size_t pos = 0;
    std::string messages;
    r.Current = rules::TextToPosition(r, rules::GameKind::Chess, opt, position, pos, messages);
    ASSERT_EQ(messages, "");
    r.GenerateMoves();
    std::vector<uint8_t> illegal;
    for (int i = 0; i < r.MoveCount() && illegal.empty(); ++i) {
        const auto& m = *reinterpret_cast<const rules::PieceMove*>(r.MoveAt(i));
        if (m.Victim != 0) illegal.assign(r.MoveAt(i), r.MoveAt(i) + sizeof(rules::PieceMove));
    }
    ASSERT_FALSE(illegal.empty());
    ASSERT_FALSE(r.IsLegalMove(illegal.data()));

    TempDir dir;
    MatchSettings s;
    s.Opt = opt;
    s.Games = 2;
    s.Levels[0] = s.Levels[1] = engine::DefaultLevel();
    ASSERT_TRUE(engine::ParseLevelText("depth 1", s.Levels[0]));
    s.Levels[1] = s.Levels[0];
    s.Openings = dir.Path / "pinned.fen";
    std::ofstream(s.Openings) << position << "\n";
    int calls = 0, who = -1;
    std::ostringstream out;
    const int code = RunMatch(s, out, [&](int engine, std::vector<uint8_t>& record) {
        if (calls++ == 0) {
            who = engine;
            record = illegal;
        }
    });
    EXPECT_EQ(code, ExitFailure);
    EXPECT_EQ(who, 1);  // the second engine plays Black in the first game
    EXPECT_NE(out.str().find("game 1: Engine 2 (depth 1) played a move that is not legal at "
                             "ply 1"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(calls, 1);  // nothing more was played
}

// The engines' scores end games early when the adjudication switches say so: a draw when both
// keep the game even, a loss for the side both see far behind.
TEST(Match, GamesAreAdjudicatedOnTheEnginesScores) {
    TempDir dir;
    const auto pgn = dir.Path / "games.pgn";
    // Every score is within 100000 of even: each game is drawn once both players made a scored
    // move (the book's moves have no score).
    CliResult r = Cli({"match", "--games", "2", "--level", "depth 2", "--draw-moves", "1",
                       "--draw-score", "100000", "--out", pgn.string()});
    ASSERT_EQ(r.Code, ExitOk) << r.Err << r.Out;
    std::string text = ReadFile(pgn);
    EXPECT_EQ(Count(text, "[Termination \"adjudication\"]"), 2) << text;
    EXPECT_EQ(Count(text, "[Result \"1/2-1/2\"]"), 2) << text;

    // A deep engine against a shallow one: the games it wins early are adjudicated its way.
    r = Cli({"match", "--games", "4", "--level1", "depth 4", "--level2", "depth 1",
             "--resign-score", "400", "--resign-moves", "3", "--out", pgn.string()});
    ASSERT_EQ(r.Code, ExitOk) << r.Err << r.Out;
    text = ReadFile(pgn);
    EXPECT_GT(Count(text, "[Termination \"adjudication\"]"), 0) << r.Out;
    EXPECT_NE(r.Out.find("Engine 1 (depth 4): +4 =0 -0"), std::string::npos) << r.Out;
}

// The scripted engine of the engine tests, as a command line, answering as mode says.
std::string ScriptedEngine(const std::string& mode) {
    return std::string(TVX_ENGINE_FIXTURES) + "/uci-engine.sh /dev/null " + mode;
}

// An engine of another program that fails loses its game, which keeps its moves and says why;
// the match goes on, with the engine started afresh for the next game.
TEST(Match, AnEngineThatFailsLosesItsGameAndTheMatchGoesOn) {
    const struct {
        const char* Mode;
        const char* Termination;
        const char* Reason;
    } cases[] = {
        {"good", "illegal move", "the engine played \"e2e4\", which is not a legal move"},
        {"crash", "engine crashed", "the engine ended (it exited with status 3)"},
        {"hang", "time forfeit", "the engine gave no move in time"},
        {"flood", "engine crashed", "line longer than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        TempDir dir;
        const auto pgn = dir.Path / "games.pgn";
        const CliResult r = Cli({"match", "--games", "2", "--level1", "depth 2", "--level2", "1+0",
                                 "--engine2", ScriptedEngine(c.Mode), "--out", pgn.string()});
        ASSERT_EQ(r.Code, ExitOk) << r.Err << r.Out;
        EXPECT_EQ(Count(r.Out, c.Reason), 2) << r.Out;
        const std::string text = ReadFile(pgn);
        EXPECT_EQ(Count(text, "[Termination \"" + std::string(c.Termination) + "\"]"), 2) << text;
        // The engine's side is named by the engine, and it lost both games.
        EXPECT_EQ(Count(text, "\"Scripted Engine 1.0\"]"), 2) << text;
        EXPECT_EQ(Count(text, "[WhiteType \"program\"]"), 2);
        EXPECT_NE(r.Out.find("Engine 1 (depth 2): +2 =0 -0"), std::string::npos) << r.Out;
        // The game the engine played White in keeps the move it made before failing.
        if (std::string(c.Mode) == "good") {
            EXPECT_NE(text.find("1. e4 "), std::string::npos) << text;
        }
    }
}

// An engine that cannot be started, or never finishes its handshake, stops the match before
// any game with the reason.
TEST(Match, AnEngineThatDoesNotStartStopsTheMatch) {
    for (const auto& [engine, reason] :
         {std::pair<std::string, std::string>{"/nonexistent/engine", "can not start"},
          {ScriptedEngine("silent"), "no engine protocol handshake"}}) {
        const CliResult r = Cli({"match", "--engine1", engine});
        EXPECT_EQ(r.Code, ExitFailure) << r.Out;
        EXPECT_NE(r.Out.find("--engine1: " + reason), std::string::npos) << r.Out;
    }
    const CliResult r =
        Cli({"match", "--engine2", ScriptedEngine("good"), "--engine-option2", "Threads=4"});
    EXPECT_EQ(r.Code, ExitFailure);
    EXPECT_NE(r.Out.find("the engine has no option \"Threads\""), std::string::npos) << r.Out;
    const CliResult noLog = Cli(
        {"match", "--engine2", ScriptedEngine("good"), "--log", "/nonexistent/folder/engines.log"});
    EXPECT_EQ(noLog.Code, ExitFailure);
    EXPECT_NE(noLog.Out.find("cannot write /nonexistent/folder/engines.log"), std::string::npos)
        << noLog.Out;
}

// The games file without the move times and the time of day, which differ from run to run,
// and with its words one blank apart (the lines break where the texts' lengths say).
std::string WithoutMoveTimes(std::string text) {
    for (const char* what : {"[%emt ", "[Time "}) {
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
            text.erase(at, text.find(']', at) + 1 - at);
    }
    std::istringstream words(text);
    std::string joined;
    for (std::string word; words >> word;)
        joined += word + " ";
    return joined;
}

// The lines of the games (from "game "), each without its time ("..., 0.3 s)").
std::vector<std::string> GameLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("game ")) continue;
        const size_t time = line.rfind(", ");
        lines.push_back(time == std::string::npos ? line : line.substr(0, time));
    }
    return lines;
}

// Games played at once give what the same games give one after the other: the same records in
// the same order, the same lines and the same totals. The built-in engine at a fixed depth plays
// the same game for the same seed in whichever of its sessions.
TEST(Match, GamesPlayedAtOnceGiveTheSameGamesAsOneAfterTheOther) {
    TempDir dir;
    const auto epd = dir.Path / "start.epd";
    std::ofstream(epd) << "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -\n"
                          "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq -\n";
    struct Case {
        std::vector<std::string> Extra;
        const char* Label;
    };
    const Case cases[] = {
        {{"--level", "depth 2", "--max-plies", "60"}, "built-in"},
        {{"--level1", "depth 2", "--level2", "1+0", "--engine2", ScriptedEngine("good")},
         "scripted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        std::array<std::string, 2> records, outs;
        for (const int concurrency : {1, 3}) {
            const auto pgn = dir.Path / ("games" + std::to_string(concurrency) + ".pgn");
            const auto log = dir.Path / ("engines" + std::to_string(concurrency) + ".log");
            std::vector<std::string> args = {"match",
                                             "--games",
                                             "5",
                                             "--seed",
                                             "11",
                                             "--openings",
                                             epd.string(),
                                             "--out",
                                             pgn.string(),
                                             "--log",
                                             log.string(),
                                             "--concurrency",
                                             std::to_string(concurrency)};
            args.insert(args.end(), c.Extra.begin(), c.Extra.end());
            const CliResult r = Cli(args);
            ASSERT_EQ(r.Code, ExitOk) << r.Err << r.Out;
            const size_t i = concurrency == 1 ? 0 : 1;
            records[i] = WithoutMoveTimes(ReadFile(pgn));
            outs[i] = r.Out;
            EXPECT_EQ(Count(records[i], "[Event \"tavlix-cli match\"]"), 5);
            if (c.Extra.size() > 4 && concurrency == 3) {
                // Each of the three games at once had an engine process of its own.
                const std::string exchanged = ReadFile(log);
                for (const char* label :
                     {" engine2/1 < uci", " engine2/2 < uci", " engine2/3 < uci"})
                    EXPECT_NE(exchanged.find(label), std::string::npos) << label;
            }
        }
        EXPECT_EQ(records[0], records[1]);
        // The lines in game order with the same results, and the same totals.
        const std::vector<std::string> one = GameLines(outs[0]), three = GameLines(outs[1]);
        EXPECT_EQ(one, three);
        ASSERT_EQ(three.size(), c.Extra.size() > 4 ? 10u : 5u) << outs[1];
        for (const std::string& text :
             {std::string("Engine 1 ("), std::string("score of engine 1: "),
              std::string("Elo difference: ")}) {
            const auto line = [&text](const std::string& out) {
                const size_t at = out.find(text, out.find("games 5 in "));
                return out.substr(at, out.find('\n', at) - at);
            };
            EXPECT_EQ(line(outs[0]), line(outs[1])) << text;
        }
    }
}

// A real engine from the distribution plays the built-in one: every game ends by the rules or
// the ply limit and is read back by an independent tool without a problem.
TEST(Match, AgainstARealUciEngine) {
    const std::string stockfish = "/usr/games/stockfish";
    if (!std::filesystem::exists(stockfish)) GTEST_SKIP() << "no " << stockfish;
    TempDir dir;
    const auto pgn = dir.Path / "games.pgn";
    const CliResult r =
        Cli({"match", "--games", "2", "--level1", "depth 3", "--level2", "10+0.1", "--engine2",
             stockfish, "--engine-option2", "Skill Level=0", "--engine-option2", "Hash=16",
             // A reserve for a busy test machine's delays between the programs.
             "--engine-option2", "Move Overhead=300", "--out", pgn.string()});
    ASSERT_EQ(r.Code, ExitOk) << r.Err << r.Out;
    const std::string text = ReadFile(pgn);
    EXPECT_EQ(Count(text, "[Event \"tavlix-cli match\"]"), 2);
    EXPECT_EQ(Count(text, "\"Stockfish"), 2) << text;
    EXPECT_EQ(
        Count(text, "[Termination \"normal\"]") + Count(text, "[Termination \"unterminated\"]"), 2)
        << text << r.Out;
    const auto log = dir.Path / "check.log";
    const std::string command = std::string(TVX_PGN_EXTRACT) + " -r -l" + log.string() + " " +
                                pgn.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_NE(ReadFile(log).find("2 games matched out of 2."), std::string::npos) << ReadFile(log);
}

// An engine of the older protocol from the distribution, its protocol found by the handshakes:
// the games end by the rules, the record names it, and every line exchanged is in the log.
TEST(Match, AgainstARealXboardEngine) {
    const std::string gnuchess = "/usr/games/gnuchess";
    if (!std::filesystem::exists(gnuchess)) GTEST_SKIP() << "no " << gnuchess;
    TempDir dir;
    const auto pgn = dir.Path / "games.pgn";
    const auto log = dir.Path / "engines.log";
    const CliResult r =
        Cli({"match", "--games", "2", "--level1", "depth 3", "--level2", "10+0.1", "--engine2",
             gnuchess + " xboard", "--log", log.string(), "--out", pgn.string()});
    ASSERT_EQ(r.Code, ExitOk) << r.Err << r.Out;
    const std::string text = ReadFile(pgn);
    EXPECT_EQ(Count(text, "\"GNU Chess\"]"), 2) << text;
    EXPECT_EQ(
        Count(text, "[Termination \"normal\"]") + Count(text, "[Termination \"unterminated\"]"), 2)
        << text << r.Out;
    const std::string exchanged = ReadFile(log);
    EXPECT_NE(exchanged.find(" engine2 < protover 2\n"), std::string::npos);
    EXPECT_NE(exchanged.find(" engine2 > feature myname=\"GNU Chess\""), std::string::npos);
}

// The engine of another program, found on the search path or among the distribution's games;
// empty when it is not installed.
std::string InstalledEngine(const std::string& name) {
    for (const char* folder : {"/usr/games", "/usr/local/bin", "/usr/bin"}) {
        const std::filesystem::path file = std::filesystem::path(folder) / name;
        if (std::filesystem::exists(file)) return file.string();
    }
    return {};
}

// Real engines of other programs play the variants and Shogi against the built-in engine in
// their own protocols and notations: every game ends by the rules or by adjudication, and its
// record is read back without a problem.
TEST(Match, AgainstRealEnginesInVariantsAndShogi) {
    const struct {
        const char* Program;
        std::vector<std::string> Game;
        std::string Engine;  // the command after the program
        const char* Name;    // as the record names it
    } cases[] = {
        {"fairy-stockfish",
         {"--kind", "Chess", "--preset", "3"},
         " --proto2 uci",
         "Fairy-Stockfish"},
        {"fairy-stockfish",
         {"--kind", "Chess", "--preset", "1"},
         " --proto2 uci",
         "Fairy-Stockfish"},
        {"fairy-stockfish", {"--kind", "Shogi"}, " --proto2 usi", "Fairy-Stockfish"},
    };
    for (const auto& c : cases) {
        const std::string program = InstalledEngine(c.Program);
        if (program.empty()) continue;
        SCOPED_TRACE(c.Game[1] + " " + c.Game.back() + c.Engine);
        TempDir dir;
        const auto pgn = dir.Path / "games.pgn";
        std::vector<std::string> args = {"match",
                                         "--games",
                                         "2",
                                         "--level1",
                                         "depth 2",
                                         "--level2",
                                         "5+0.2",
                                         "--engine2",
                                         program,
                                         "--resign-score",
                                         "400",
                                         "--resign-moves",
                                         "2",
                                         "--draw-score",
                                         "20",
                                         "--draw-moves",
                                         "8",
                                         "--out",
                                         pgn.string(),
                                         "--engine-option2",
                                         "Hash=16",
                                         "--engine-option2",
                                         "Move Overhead=300"};
        args.insert(args.end(), c.Game.begin(), c.Game.end());
        const size_t proto = c.Engine.find("--proto2 ");
        args.push_back("--proto2");
        args.push_back(c.Engine.substr(proto + 9));
        const CliResult r = Cli(args);
        ASSERT_EQ(r.Code, ExitOk) << r.Err << r.Out;
        const std::string text = ReadFile(pgn);
        EXPECT_EQ(Count(text, std::string("\"") + c.Name), 2) << text;
        // Our rules differ a little from the engine's: our Shogi allows a second unpromoted pawn
        // on a file, our Crazyhouse pawn drops on the last ranks, our Give Away an en passant
        // left aside. The engine refuses such a move, then answers for the wrong side and
        // loses by "illegal move". Such a game still ends.
        const int ruleDifference = Count(text, "[Termination \"illegal move\"]");
        EXPECT_EQ(Count(text, "[Termination \"normal\"]") +
                      Count(text, "[Termination \"adjudication\"]") + ruleDifference,
                  2)
            << r.Out;
        // The games file is read back as the desktop program reads it.
        const auto back = dir.Path / "back.pgn";
        const CliResult read = Cli({"convert", pgn.string(), back.string()});
        EXPECT_EQ(read.Code, ExitOk) << read.Out << read.Err;
        EXPECT_EQ(Count(ReadFile(back), "[Event \"tavlix-cli match\"]"), 2) << read.Out;
    }
    // A game the engine does not play is refused before any game.
    const std::string fairy = InstalledEngine("fairy-stockfish");
    if (fairy.empty()) GTEST_SKIP() << "no fairy-stockfish";
    const CliResult refused =
        Cli({"match", "--kind", "Shogi", "--engine2", fairy, "--proto2", "uci"});
    EXPECT_EQ(refused.Code, ExitFailure);
    EXPECT_NE(refused.Out.find("--engine2: Fairy-Stockfish"), std::string::npos) << refused.Out;
    EXPECT_NE(refused.Out.find("does not play"), std::string::npos) << refused.Out;
}

// GNU Shogi speaks the xboard protocol's older dialect: it answers "protover" with an error,
// takes the depth on the line after "depth" and gives its moves only as "1. ... 7g7f". Both
// games end by the rules, a resignation, adjudication or an illegal move; the last is a
// measured difference of rules: GNU Shogi refuses a move ours allow (a second unpromoted pawn
// on a file, a pawn dropped where it cannot move: the side that played it loses), or promotes
// a lance, which our lances never do (GNU Shogi loses). A start position of the openings' own
// is refused before any game: the engine has no setboard.
TEST(Match, AgainstGnuShogiByTheXboardProtocol) {
    const std::string gnushogi = InstalledEngine("gnushogi");
    if (gnushogi.empty()) GTEST_SKIP() << "no gnushogi";
    TempDir dir;
    const auto pgn = dir.Path / "games.pgn";
    const auto log = dir.Path / "engines.log";
    const CliResult r = Cli(
        {"match",     "--kind",         "Shogi",   "--games",        "2",          "--level1",
         "depth 2",   "--level2",       "depth 2", "--engine2",      gnushogi,     "--proto2",
         "xboard",    "--resign-score", "400",     "--resign-moves", "2",          "--draw-score",
         "20",        "--draw-moves",   "8",       "--log",          log.string(), "--out",
         pgn.string()});
    ASSERT_EQ(r.Code, ExitOk) << r.Err << r.Out;
    const std::string text = ReadFile(pgn);
    EXPECT_EQ(Count(text, "\"gnushogi\"]"), 2) << text;
    const int refused = Count(text, "\" as illegal by its rules (ours allow it)");
    const int notOurs = Count(text, "\", which is not a legal move");
    EXPECT_EQ(Count(text, "[Termination \"illegal move\"]"), refused + notOurs) << text;
    // Each game on its own: a refused move loses for our engine, which played it; a move of
    // GNU Shogi's that ours do not know is a promotion.
    for (size_t at = text.find("[Event "); at != std::string::npos;) {
        const size_t next = text.find("[Event ", at + 1);
        const std::string game = text.substr(at, next - at);
        at = next;
        const bool white = game.find("[White \"gnushogi\"]") != std::string::npos;
        if (game.find("as illegal by its rules") != std::string::npos) {
            EXPECT_NE(game.find(white ? "[Result \"1-0\"]" : "[Result \"0-1\"]"), std::string::npos)
                << game;
        }
        const size_t played = game.find("the engine played \"");
        if (played != std::string::npos) {
            const size_t end = game.find('"', played + 19);
            EXPECT_EQ(game[end - 1], '+') << game;
        }
    }
    EXPECT_EQ(Count(text, "[Termination \"normal\"]") +
                  Count(text, "[Termination \"adjudication\"]") + refused + notOurs,
              2)
        << r.Out;
    // Its moves came in the numbered form, each taken once: every game has moves of both sides.
    const std::string exchanged = ReadFile(log);
    EXPECT_NE(exchanged.find(" engine2 > Illegal move (no match) protover\n"), std::string::npos);
    EXPECT_NE(exchanged.find(" engine2 < depth\n"), std::string::npos);
    EXPECT_NE(exchanged.find(". ... "), std::string::npos);
    EXPECT_EQ(Count(text, "[PlyCount \"0\"]") + Count(text, "[PlyCount \"1\"]"), 0) << text;
    const auto back = dir.Path / "back.pgn";
    const CliResult read = Cli({"convert", pgn.string(), back.string()});
    EXPECT_EQ(read.Code, ExitOk) << read.Out << read.Err;
    EXPECT_EQ(Count(ReadFile(back), "[Event \"tavlix-cli match\"]"), 2) << read.Out;

    // A position of its own after the first move of the start position.
    auto rules = std::make_unique<rules::Rules>();
    rules->SetupGame(rules::GameKind::Shogi, rules::Preset(rules::GameKind::Shogi, 0));
    rules->GenerateMoves();
    ASSERT_GT(rules->MoveCount(), 0);
    rules->MakeMove(rules->MoveAt(0));
    const auto fen = dir.Path / "start.fen";
    std::ofstream(fen) << rules::PositionToText(*rules, rules->Current) << "\n";
    const CliResult refusedStart = Cli({"match", "--kind", "Shogi", "--engine2", gnushogi,
                                        "--proto2", "xboard", "--openings", fen.string()});
    EXPECT_EQ(refusedStart.Code, ExitFailure) << refusedStart.Out;
    EXPECT_NE(refusedStart.Out.find("--engine2: gnushogi takes no start position"),
              std::string::npos)
        << refusedStart.Out;
}

TEST(Match, BadArgumentsAreUsageErrors) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"match", "--option1", "Hash"},
          std::vector<std::string>{"match", "--option2", "No Such Option=1"},
          std::vector<std::string>{"match", "--option1", "Hash=lots"},
          std::vector<std::string>{"match", "--level1", "sometimes"},
          std::vector<std::string>{"match", "--games", "0"},
          std::vector<std::string>{"match", "--out", "games.txt"},
          std::vector<std::string>{"match", "--engine2", "engine \"open"},
          std::vector<std::string>{"match", "--proto1", "winboard"},
          std::vector<std::string>{"match", "--engine-option1", "Hash=1"},
          std::vector<std::string>{"match", "--engine-option1", "Hash", "--engine1", "e"},
          std::vector<std::string>{"match", "--level2", "*5", "--engine2",
                                   ScriptedEngine("good")}}) {
        const CliResult r = Cli(args);
        EXPECT_EQ(r.Code, ExitUsage) << args[1] << " " << args[2] << r.Out;
        EXPECT_NE(r.Err.find(args[1]), std::string::npos) << r.Err;
    }
}

}  // namespace
}  // namespace tvx::cli
