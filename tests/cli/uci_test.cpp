#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/uci.h"
#include "engines/process.h"
#include "engines/usinotation.h"
#include "rules/notation.h"
#include "rules/perft.h"
#include "rules/positiontext.h"
#include "rules/rules.h"

namespace tvx::cli {
namespace {

// Input as a program driving the engine sends it: it waits for each answer, except for the
// lines marked to arrive while the engine searches ("stop", "quit").
struct ScriptedInput : LineInput {
    struct Line {
        std::string Text;
        bool DuringSearch = false;
    };
    std::deque<Line> Lines;
    // The input ends after its lines (the other program closed it), rather than staying open.
    bool Closes = false;

    bool ReadLine(std::string& line, bool wait) override {
        if (Lines.empty() || (!wait && !Lines.front().DuringSearch)) return false;
        line = Lines.front().Text;
        Lines.pop_front();
        return true;
    }
    bool Ended() const override { return Closes && Lines.empty(); }
};

// A program folder of its own, with an opening list of the given lines when not empty.
std::filesystem::path ProgramDir(const std::string& name, const std::string& openings = "") {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tvx-uci-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "ECO");
    if (!openings.empty()) std::ofstream(dir / "ECO" / "ECO.txt") << openings;
    return dir;
}

std::vector<std::string> Session(ScriptedInput& in, const std::filesystem::path& dir) {
    std::ostringstream out;
    EXPECT_EQ(RunUci(in, out, dir), 0);
    std::filesystem::remove_all(dir);
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& head) {
    std::vector<std::string> found;
    for (const std::string& l : lines)
        if (l.rfind(head, 0) == 0) found.push_back(l);
    return found;
}

// The legal moves of a chess position in the protocol's form, for checking answers.
std::set<std::string> LegalTexts(const std::string& fen, const std::vector<std::string>& moves) {
    auto r = std::make_unique<rules::Rules>();
    rules::TGameOpt opt = rules::Preset(rules::GameKind::Chess, 0);
    size_t pos = 0;
    std::string messages;
    if (fen.empty()) {
        r->SetupGame(rules::GameKind::Chess, opt);
    } else {
        rules::TextToPosition(*r, rules::GameKind::Chess, opt, fen, pos, messages);
    }
    auto texts = [&r] {
        r->GenerateMoves();
        r->LegalMoves(false);
        std::vector<std::pair<std::string, int>> list;
        for (int i = 0; i < r->MoveCount(); ++i) {
            const rules::PieceMove& m = r->PieceMoveAt(i);
            std::string t =
                rules::SquareName(*r, m.From, 1).Full() + rules::SquareName(*r, m.To, 1).Full();
            if (m.Special >= 2 && m.Special <= 5) t += "nbrq"[m.Special - 2];
            list.emplace_back(t, i);
        }
        return list;
    };
    for (const std::string& text : moves) {
        for (const auto& [t, i] : texts()) {
            if (t != text) continue;
            r->MakeMove(r->MoveAt(i));
            r->SwitchSide();
            break;
        }
    }
    std::set<std::string> result;
    for (const auto& entry : texts())
        result.insert(entry.first);
    return result;
}

std::string BestMove(const std::vector<std::string>& lines) {
    const auto best = Starting(lines, "bestmove ");
    return best.empty() ? "" : best.back().substr(9);
}

TEST(Uci, GreetingOptionsAndASearchToDepth) {
    ScriptedInput in;
    in.Lines = {{"uci"},
                {"isready"},
                {"setoption name OwnBook value false"},
                {"position startpos moves e2e4 e7e5 g1f3"},
                {"go depth 4"},
                {"quit"}};
    const auto out = Session(in, ProgramDir("depth"));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "id name Tavlix 0.1.0");
    const auto options = Starting(out, "option name ");
    EXPECT_EQ(options.size(), 17u);  // the engine options and UCI_Variant
    for (const char* expected :
         {"option name Hash type spin default 16 min 0 max 2048",
          "option name OwnBook type check default true",
          "option name Book File type string default ECO/ECO.dat",
          "option name Clear Hash type button",
          "option name Draw Score type spin default 0 min -32733 max 32733"}) {
        EXPECT_NE(std::find(options.begin(), options.end(), expected), options.end()) << expected;
    }
    // The missing opening list is reported once the greeting is over.
    const auto uciok = std::find(out.begin(), out.end(), "uciok");
    ASSERT_NE(uciok, out.end());
    EXPECT_EQ((uciok + 1)->rfind("info string Can not read ", 0), 0u) << *(uciok + 1);
    EXPECT_NE(std::find(uciok, out.end(), "readyok"), out.end());

    // Every depth reported, each line in the protocol's score form, then a legal answer.
    const auto info = Starting(out, "info depth ");
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.front().rfind("info depth 1 seldepth ", 0), 0u) << info.front();
    EXPECT_EQ(info.back().rfind("info depth 4 seldepth ", 0), 0u) << info.back();
    for (const std::string& line : info)
        EXPECT_NE(line.find(" score cp "), std::string::npos) << line;
    const std::set<std::string> legal = LegalTexts("", {"e2e4", "e7e5", "g1f3"});
    EXPECT_TRUE(legal.count(BestMove(out))) << BestMove(out);
    // Every move of every line is written in the protocol's form.
    const std::string firstPv = info.back().substr(info.back().find(" pv ") + 4);
    EXPECT_TRUE(legal.count(firstPv.substr(0, firstPv.find(' ')))) << info.back();
}

TEST(Uci, BadInputIsAnsweredAndChangesNothing) {
    ScriptedInput in;
    in.Lines = {{"setoption name OwnBook value false"},
                {"position startpos moves d2d4"},
                {"position startpos moves e2e5"},  // illegal: d2d4 stays
                {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra"},
                {"position fen 8/8/8/8/8/8/8/KQ6 w - - 0 1"},  // no black king
                {"position fen"},
                {"position"},
                {"position somewhere"},
                {"setoption name Nonsense value 3"},
                {"setoption name MultiPV value many"},
                {"setoption value 3"},
                {"setoption name MultiPV value 9999"},  // held to 512, no complaint
                {"setoption name MultiPV value 1"},
                {"go depth"},
                {"go depth two"},
                {"go searchmoves e2e4"},
                {"xyzzy plugh"},
                {""},
                {"   "},
                {std::string(100000, 'x')},
                {"go depth 2"},
                {"quit"}};
    const auto out = Session(in, ProgramDir("bad"));
    const auto errors = Starting(out, "info string ");
    EXPECT_EQ(errors.size(), 14u);
    for (const std::string& e : errors) {
        const bool known = e.find("error: ") != std::string::npos ||
                           e.find("unknown command: ") != std::string::npos;
        EXPECT_TRUE(known) << e;
    }
    EXPECT_EQ(errors[0], "info string error: illegal move e2e5");
    EXPECT_EQ(errors[6], "info string error: unknown option \"Nonsense\"");
    EXPECT_EQ(errors[12], "info string unknown command: xyzzy");
    // Only the last "go" searched, and from the position after d2d4.
    EXPECT_EQ(Starting(out, "bestmove ").size(), 1u);
    EXPECT_TRUE(LegalTexts("", {"d2d4"}).count(BestMove(out))) << BestMove(out);
}

TEST(Uci, SearchesThatEndByStopQuitOrTheirLimits) {
    {
        // An endless analysis answers only after "stop".
        ScriptedInput in;
        in.Lines = {{"go infinite"}, {"stop", true}, {"isready"}, {"quit"}};
        const auto out = Session(in, ProgramDir("stop"));
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out[out.size() - 2].rfind("bestmove ", 0), 0u);
        EXPECT_EQ(out.back(), "readyok");
        EXPECT_TRUE(LegalTexts("", {}).count(BestMove(out)));
    }
    {
        // "quit" during a search ends it without an answer; "isready" is answered at once.
        ScriptedInput in;
        in.Lines = {{"go infinite"}, {"isready", true}, {"quit", true}, {"go depth 1"}};
        const auto out = Session(in, ProgramDir("quit"));
        EXPECT_EQ(std::count(out.begin(), out.end(), "readyok"), 1);
        EXPECT_TRUE(Starting(out, "bestmove").empty());
    }
    // A "stop" always gets its answer: also when "quit" follows at once, or the input ends.
    for (const char* go : {"go infinite", "go depth 40"}) {
        for (const bool closes : {false, true}) {
            ScriptedInput in;
            in.Lines = {{"setoption name OwnBook value false"}, {go}, {"stop", true}};
            if (!closes) in.Lines.push_back({"quit", true});
            in.Closes = closes;
            const auto out = Session(in, ProgramDir("stopquit"));
            EXPECT_EQ(Starting(out, "bestmove ").size(), 1u) << go << " " << closes;
            EXPECT_TRUE(LegalTexts("", {}).count(BestMove(out))) << go << " " << closes;
        }
    }
    {
        // Mate in two moves: found, scored, and played.
        ScriptedInput in;
        in.Lines = {{"position fen 7k/8/5K2/8/8/8/8/R7 w - - 0 1"}, {"go mate 2"}, {"quit"}};
        const auto out = Session(in, ProgramDir("mate"));
        const auto info = Starting(out, "info depth ");
        ASSERT_FALSE(info.empty());
        EXPECT_NE(info.back().find(" score mate 2"), std::string::npos) << info.back();
        EXPECT_FALSE(BestMove(out).empty());
    }
    {
        // Stalemate, no legal move: the protocol's null move.
        ScriptedInput in;
        in.Lines = {{"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}, {"go depth 3"}, {"quit"}};
        EXPECT_EQ(BestMove(Session(in, ProgramDir("none"))), "0000");
    }
    // Clock, move time and node limits each end with a legal move.
    for (const char* go :
         {"go wtime 2000 btime 2000 winc 10 binc 10", "go wtime 500 btime 500 movestogo 5",
          "go movetime 50", "go nodes 2000"}) {
        ScriptedInput in;
        in.Lines = {{"setoption name OwnBook value false"}, {go}, {"quit"}};
        const auto out = Session(in, ProgramDir("limits"));
        EXPECT_TRUE(LegalTexts("", {}).count(BestMove(out))) << go;
    }
}

TEST(Uci, TheBookAnswersWithoutASearch) {
    // A book of one opening line: its first move is the answer, no line is searched.
    ScriptedInput in;
    in.Lines = {
        {"uci"}, {"go depth 6"}, {"position startpos moves c2c4"}, {"go depth 1"}, {"quit"}};
    const auto out = Session(in, ProgramDir("book", "1. c4 e5\tA20\tEnglish\tKing's English\n"));
    const auto best = Starting(out, "bestmove ");
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0], "bestmove c2c4");
    EXPECT_EQ(best[1], "bestmove e7e5");
    EXPECT_TRUE(Starting(out, "info depth").empty());
}

// An output stream onto a file descriptor, unbuffered.
struct FdOutput : std::streambuf {
    explicit FdOutput(int fd) : Fd(fd) {}
    int overflow(int c) override {
        const char ch = static_cast<char>(c);
        return c == EOF || xsputn(&ch, 1) == 1 ? c : EOF;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize done = 0;
        while (done < n) {
            const ssize_t k = ::write(Fd, s + done, static_cast<size_t>(n - done));
            if (k <= 0) break;
            done += k;
        }
        return done;
    }
    int Fd;
};

TEST(Uci, StandardInputIsReadWhileTheEngineSearches) {
    int input[2], output[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    // The driving program starts a search without end, sends "stop" once the engine has
    // reported its second iteration, and "quit" after the answer. Its lines end in CR LF, the
    // last one has no line end at all.
    std::vector<std::string> seen;
    std::thread driver([&] {
        auto send = [fd = input[1]](const std::string& text) {
            ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        };
        FdLineInput answers(output[0]);
        auto waitFor = [&](const std::string& head) {
            std::string line;
            while (answers.ReadLine(line, true)) {
                seen.push_back(line);
                if (line.rfind(head, 0) == 0) return;
            }
        };
        send("setoption name OwnBook value false\r\ngo infinite\r\n");
        waitFor("info depth 2 ");
        send("stop\r\n");
        waitFor("bestmove ");
        send("quit");
        ::close(input[1]);
    });
    FdLineInput in(input[0]);
    FdOutput buffer(output[1]);
    std::ostream out(&buffer);
    const auto dir = ProgramDir("pipe");
    EXPECT_EQ(RunUci(in, out, dir), 0);
    std::filesystem::remove_all(dir);
    ::close(output[1]);  // ends the driver's reading should the answer never come
    driver.join();
    ::close(input[0]);
    ::close(output[0]);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().rfind("bestmove ", 0), 0u) << seen.back();
    EXPECT_TRUE(LegalTexts("", {}).count(BestMove(seen)));
}

// The engine in a thread of its own behind two pipes, driven as a program with a real clock
// would drive it: each command is timed from the moment it is written.
class PipedEngine {
  public:
    using Clock = std::chrono::steady_clock;

    PipedEngine() : dir_(ProgramDir("timed")) {
        EXPECT_EQ(::pipe(input_), 0);
        EXPECT_EQ(::pipe(output_), 0);
        answers_.emplace(output_[0]);
        engine_ = std::thread([this] {
            FdLineInput in(input_[0]);
            FdOutput buffer(output_[1]);
            std::ostream out(&buffer);
            RunUci(in, out, dir_);
            ended_ = true;
            ::close(output_[1]);
        });
    }
    ~PipedEngine() {
        ::close(input_[1]);  // the end of the input ends the engine, searching or not
        engine_.join();
        ::close(input_[0]);
        ::close(output_[0]);
        std::filesystem::remove_all(dir_);
    }

    void Send(const std::string& line) {
        const std::string text = line + "\n";
        // Taken before writing: the engine may read the line and start its clock before this
        // thread runs again.
        sent_ = Clock::now();
        ASSERT_EQ(::write(input_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Milliseconds since the last command was sent.
    int64_t SinceSent() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent_).count();
    }
    // Reads answers as they come, for `ms` or until one starts with `head` (true then); every
    // line goes to Seen and to `onLine`. Waits ten seconds at most for `head`.
    bool Read(const std::string& head, int64_t ms = 10000,
              const std::function<void(const std::string&)>& onLine = {}) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        std::string line;
        while (Clock::now() < deadline) {
            while (answers_->ReadLine(line, false)) {
                Seen.push_back(line);
                if (onLine) onLine(line);
                if (!head.empty() && line.rfind(head, 0) == 0) return true;
            }
            pollfd p{output_[0], POLLIN, 0};
            if (::poll(&p, 1, 2) > 0 && (p.revents & POLLIN) == 0) return false;  // ended
        }
        return false;
    }
    // Whether the engine has returned, waiting up to `ms` after the last command for it.
    bool EndsWithin(int64_t ms) {
        while (!ended_ && SinceSent() <= ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ended_;
    }

    std::vector<std::string> Seen;

  private:
    int input_[2] = {-1, -1};
    int output_[2] = {-1, -1};
    std::filesystem::path dir_;
    std::optional<FdLineInput> answers_;
    std::thread engine_;
    std::atomic<bool> ended_{false};
    Clock::time_point sent_ = Clock::now();
};

TEST(Uci, AnswersInTimeWhileSearching) {
    PipedEngine engine;
    engine.Send("setoption name OwnBook value false");
    engine.Send("isready");
    ASSERT_TRUE(engine.Read("readyok"));

    // A middle game with 300 ms on each clock: the move comes inside that time.
    const std::string fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    engine.Send("position fen " + fen);
    engine.Send("go wtime 300 btime 300");
    ASSERT_TRUE(engine.Read("bestmove "));
    EXPECT_LE(engine.SinceSent(), 300);
    EXPECT_TRUE(LegalTexts(fen, {}).count(BestMove(engine.Seen))) << engine.Seen.back();
    // A time per move is kept to within 50 ms. The engine counts whole milliseconds, so its
    // 200 may be up to one short of ours.
    engine.Send("go movetime 200");
    ASSERT_TRUE(engine.Read("bestmove "));
    EXPECT_GE(engine.SinceSent(), 199);
    EXPECT_LE(engine.SinceSent(), 250);

    // More than two seconds between two searches (the other side thinking) are not lag.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    // An endless analysis for a second: every line gives the time since "go" as it is when
    // the line is written (read here a little later); then "isready" and "stop" are each
    // answered within 100 ms.
    engine.Send("go infinite");
    int lines = 0;
    auto checkTime = [&engine, &lines](const std::string& line) {
        const size_t at = line.find(" time ");
        if (line.rfind("info depth ", 0) != 0 || at == std::string::npos) return;
        ++lines;
        const int64_t reported = std::stoll(line.substr(at + 6));
        const int64_t measured = engine.SinceSent();
        EXPECT_LE(reported, measured + 1) << line;
        EXPECT_GE(reported, measured - 250) << line;
    };
    engine.Read("", 1000, checkTime);
    EXPECT_GE(lines, 2);
    engine.Send("isready");
    ASSERT_TRUE(engine.Read("readyok"));
    EXPECT_LE(engine.SinceSent(), 100);
    engine.Send("stop");
    ASSERT_TRUE(engine.Read("bestmove "));
    EXPECT_LE(engine.SinceSent(), 100);

    // "quit" during a search: the engine has ended within 100 ms.
    engine.Send("go infinite");
    ASSERT_TRUE(engine.Read("info depth 1 "));
    engine.Send("quit");
    EXPECT_TRUE(engine.EndsWithin(100));
    for (const std::string& line : engine.Seen)
        EXPECT_EQ(line.find("Lag"), std::string::npos) << line;
}

TEST(Uci, VariantOptionOffersTheVariantsOurRulesPlay) {
    ScriptedInput in;
    in.Lines = {{"uci"},
                {"setoption name UCI_Variant value crazyhouse"},
                {"setoption name UCI_Variant value Chess"},
                {"position startpos moves e2e4"},
                {"go depth 2"},
                {"quit"}};
    const auto out = Session(in, ProgramDir("variant"));
    std::string offered = "option name UCI_Variant type combo default chess";
    for (const UciVariant& v : UciVariants())
        offered += " var " + std::string(v.Name);
    EXPECT_EQ(Starting(out, "option name UCI_Variant "), std::vector<std::string>{offered});
    EXPECT_EQ(Starting(out, "info string error"),
              std::vector<std::string>{"info string error: unknown variant \"crazyhouse\""});
    EXPECT_EQ(LegalTexts("", {"e2e4"}).count(BestMove(out)), 1u) << BestMove(out);
}

// Every variant offered counts its legal-move trees as a real engine of the protocol does
// (its "go perft" after "setoption name UCI_Variant"), from positions of each variant.
TEST(Uci, VariantsCountMovesAsAProtocolEngineDoes) {
    const std::string program = "/usr/games/fairy-stockfish";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "no " << program;
    const std::map<std::string_view, std::vector<std::string>> positions = {
        {"chess",
         {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}},
    };
    engines::EngineProcess engine;
    ASSERT_TRUE(engine.Start({{program}, {}, 64 * 1024, 4 * 1024 * 1024})) << engine.Problem();
    auto readUntil = [&engine](std::string_view head) {
        std::string line;
        while (engine.ReadLine(line, 10000) == engines::EngineProcess::Read::Line)
            if (line.rfind(head, 0) == 0) return line;
        return std::string();
    };
    engine.Send("uci");
    ASSERT_FALSE(readUntil("uciok").empty());
    for (const UciVariant& v : UciVariants()) {
        ASSERT_TRUE(positions.count(v.Name)) << v.Name << " has no positions to compare";
        engine.Send("setoption name UCI_Variant value " + std::string(v.Name));
        for (const std::string& fen : positions.at(v.Name)) {
            engine.Send("position fen " + fen);
            engine.Send("go perft 3");
            const std::string theirs = readUntil("Nodes searched: ");
            ASSERT_FALSE(theirs.empty()) << fen;

            auto r = std::make_unique<rules::Rules>();
            rules::TGameOpt opt = rules::Preset(v.Kind, v.Preset);
            size_t pos = 0;
            std::string messages;
            rules::TextToPosition(*r, v.Kind, opt, fen, pos, messages);
            ASSERT_EQ(messages, "") << fen;
            rules::Perft perft(*r);
            EXPECT_EQ(std::to_string(perft.Count(3)), theirs.substr(16)) << v.Name << " " << fen;
        }
    }
    engine.Send("quit");
    engine.Stop();
}

std::vector<std::string> UsiSession(ScriptedInput& in, const std::filesystem::path& dir) {
    std::ostringstream out;
    EXPECT_EQ(RunUsi(in, out, dir), 0);
    std::filesystem::remove_all(dir);
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The legal Shogi moves, in the protocol's text, of an SFEN (empty: the start) after moves.
std::set<std::string> LegalUsiTexts(const std::string& sfen,
                                    const std::vector<std::string>& moves) {
    auto r = std::make_unique<rules::Rules>();
    r->SetupGame(rules::GameKind::Shogi, rules::Preset(rules::GameKind::Shogi, 0));
    std::string problem;
    const auto p =
        engines::SfenToPosition(*r, sfen.empty() ? engines::UsiStartSfen : sfen, problem);
    EXPECT_TRUE(p) << problem;
    if (p) r->CopyPosition(p->Position, r->Current);
    auto records = [&r] {
        r->GenerateMoves();
        r->LegalMoves(false);
        std::vector<const uint8_t*> list;
        for (int i = 0; i < r->MoveCount(); ++i)
            list.push_back(r->MoveAt(i));
        return list;
    };
    for (const std::string& text : moves) {
        const auto list = records();
        const int found = engines::FindUsiMove(*r, list, text);
        EXPECT_GE(found, 0) << text;
        if (found < 0) break;
        r->MakeMove(list[found]);
        r->SwitchSide();
    }
    std::set<std::string> texts;
    for (const uint8_t* m : records())
        texts.insert(engines::UsiMoveText(*r, m));
    return texts;
}

TEST(Usi, HandshakeAndSearchesFromPositionsWithDrops) {
    const std::vector<std::string> moves = {"7g7f", "3c3d", "8h2b+", "3a2b", "B*4e"};
    const std::string handsSfen =
        "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/"
        "LN2+p3L w Sbgn3p 124";
    ScriptedInput in;
    in.Lines = {{"usi"},
                {"isready"},
                {"setoption name USI_Hash value 8"},
                {"setoption name USI_Ponder value false"},
                {"usinewgame"},
                {"position startpos moves 7g7f 3c3d 8h2b+ 3a2b B*4e"},
                {"go depth 2"},
                {"position sfen " + handsSfen},
                {"go btime 0 wtime 0 byoyomi 200"},
                {"gameover lose"},
                {"quit"}};
    const auto out = UsiSession(in, ProgramDir("usi"));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "id name Tavlix 0.1.0");
    EXPECT_NE(std::find(out.begin(), out.end(), "usiok"), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "readyok"), out.end());
    EXPECT_EQ(Starting(out, "uciok"), std::vector<std::string>{});
    EXPECT_EQ(Starting(out, "option name UCI_Variant"), std::vector<std::string>{});
    EXPECT_EQ(Starting(out, "info string error"), std::vector<std::string>{});

    const auto best = Starting(out, "bestmove ");
    ASSERT_EQ(best.size(), 2u);
    const auto afterDrop = LegalUsiTexts("", moves);
    EXPECT_EQ(afterDrop.count(best[0].substr(9)), 1u) << best[0];
    EXPECT_EQ(LegalUsiTexts(handsSfen, {}).count(best[1].substr(9)), 1u) << best[1];
    // The main lines are written in the protocol's move text: the first move of each is legal.
    const auto infos = Starting(out, "info depth ");
    ASSERT_FALSE(infos.empty());
    const std::string& first = infos.front();
    ASSERT_NE(first.find(" pv "), std::string::npos) << first;
    const std::string move = first.substr(
        first.find(" pv ") + 4, first.find(' ', first.find(" pv ") + 4) - first.find(" pv ") - 4);
    EXPECT_EQ(afterDrop.count(move), 1u) << first;
}

TEST(Usi, BadInputIsAnsweredAndChangesNothing) {
    ScriptedInput in;
    in.Lines = {{"usi"},
                {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b P 1"},
                {"position sfen bad"},
                {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
                {"position startpos moves 7g7f 7g7f"},
                {"position sfen 9/9/9/9/9/9/9/9/4K4 b - 1"},
                {"position sfen 4k4/9/9/9/9/9/9/9/4K4 b 19P 1"},
                {"go mate 3"},
                {"go byoyomi soon"},
                {"uci"},
                {"go depth 1"},
                // The second side is mated: it has no move to give.
                {"position sfen 4k4/4G4/4P4/9/9/9/9/9/4K4 w - 1"},
                {"go depth 1"},
                {"quit"}};
    const auto out = UsiSession(in, ProgramDir("usi-bad"));
    EXPECT_EQ(Starting(out, "info string error").size(), 7u);
    EXPECT_EQ(Starting(out, "info string unknown command: uci").size(), 1u);
    const auto best = Starting(out, "bestmove ");
    ASSERT_EQ(best.size(), 2u);
    // Every bad position left the one with a pawn in hand.
    EXPECT_EQ(LegalUsiTexts("4k4/9/9/9/9/9/9/9/4K4 b P 1", {}).count(best[0].substr(9)), 1u)
        << best[0];
    EXPECT_EQ(best[1], "bestmove resign");
}

}  // namespace
}  // namespace tvx::cli
