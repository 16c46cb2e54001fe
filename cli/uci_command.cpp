// tavlix-cli uci and usi: the engine behind a chess program's engine protocol (UCI) and a Shogi
// program's (USI). The two protocols share one conversation and differ in their words, their
// position and move texts and the side each clock word names.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/uci.h"
#include "engine/levels.h"
#include "engine/reports.h"
#include "engine/session.h"
#include "engines/moves.h"
#include "engines/usinotation.h"
#include "rules/notation.h"
#include "rules/positiontext.h"
#include "support/clock.h"
#include "support/paths.h"
#include "support/text.h"
#include "support/version.h"

namespace tvx::cli {

// ---- Input ----

namespace {
// A line that never ends is cut here rather than growing without bound.
constexpr size_t MaxLineBytes = 1 << 20;
}  // namespace

bool FdLineInput::TakeLine(std::string& line) {
    const size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
        line.assign(buffer_, 0, end);
        buffer_.erase(0, end + 1);
    } else if ((ended_ && !buffer_.empty()) || buffer_.size() >= MaxLineBytes) {
        line = std::move(buffer_);
        buffer_.clear();
    } else {
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool FdLineInput::ReadLine(std::string& line, bool wait) {
    for (;;) {
        if (TakeLine(line)) return true;
        if (ended_) return false;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, wait ? -1 : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return false;
        char chunk[4096];
        const ssize_t n = ready < 0 ? -1 : ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            ended_ = true;  // end of input, or an input that cannot be read
        } else {
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
}

namespace {

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The engine plays chess and Shogi with one king a side (code 6 in both kinds).
std::string KingProblem(const rules::Rules& r) {
    constexpr int King = 6;
    std::array<int, 2> kings{};
    for (int i = 0; i < r.Geo.SquareCount; ++i) {
        const int piece = r.Current.Board[r.Geo.SquareList[i]];
        if (std::abs(piece) == King) ++kings[piece > 0 ? 0 : 1];
    }
    return kings[0] == 1 && kings[1] == 1 ? "" : "each side needs one king";
}

std::optional<int64_t> Number(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The variants the chess engine protocol's UCI_Variant option names that our rules play move
// for move as the protocol's engines do: their legal-move counts (perft) agree from every
// position compared. The protocol's engines count differently for the others:
// - "crazyhouse" (our "Crazyhouse (Reuse Captured)"): our rules let a pawn be dropped on the
//   first and last rank and give a promoted piece back as itself, not as a pawn; from
//   "rnb1kbnr/ppp1pppp/8/3q4/8/8/PPPP1PPP/RNBQKBNR[Pp] w KQkq - 0 3" they count 62 moves,
//   our rules 63 (P@d8).
// - "giveaway" (our "Suicide (Give Away)"): an en-passant capture is compulsory there as any
//   capture is, but not in our rules; from the start position depth 5 gives 2732672 there and
//   2736702 here.
// - "suicide" and "antichess": as "giveaway", and no castling either.
// A variant enters this table when its counts agree (tests/cli/uci_test.cpp compares them with
// a real engine of the protocol when one is installed).
constexpr std::array<UciVariant, 1> Variants = {{{"chess", rules::GameKind::Chess, 0}}};

// The words and texts by which the two protocols differ.
struct Protocol {
    std::string_view Hello, HelloOk, NewGame;  // "uci", "uciok", "ucinewgame"
    std::string_view PositionText;             // "fen" or "sfen"
    std::string_view NoMove;                   // the best move when there is no legal move
    // The clock words of our side 0 and side 1: UCI's white moves first, USI's "b" (black).
    std::array<std::string_view, 2> TimeWords, IncrementWords;
    std::string (*MoveText)(const rules::Rules&, const uint8_t*);
    int (*FindMove)(const rules::Rules&, std::span<const uint8_t* const>, std::string_view);
};

constexpr Protocol UciProtocol = {"uci",
                                  "uciok",
                                  "ucinewgame",
                                  "fen",
                                  "0000",
                                  {"wtime", "btime"},
                                  {"winc", "binc"},
                                  engines::UciMoveText,
                                  engines::FindUciMove};
constexpr Protocol UsiProtocol = {"usi",
                                  "usiok",
                                  "usinewgame",
                                  "sfen",
                                  "resign",
                                  {"btime", "wtime"},
                                  {"binc", "winc"},
                                  engines::UsiMoveText,
                                  engines::FindUsiMove};

// What a "go" command asked for.
struct GoRequest {
    std::array<std::optional<int64_t>, 2> Time, Increment;  // by our side: 0, 1
    std::optional<int64_t> MovesToGo, Depth, Nodes, Mate, MoveTime, Byoyomi;
    bool Infinite = false;
    bool Ponder = false;
};

class UciEngine final : public engine::EngineHost {
  public:
    UciEngine(const Protocol& protocol, LineInput& in, std::ostream& out,
              const std::filesystem::path& programDir)
        : protocol_(protocol),
          in_(in),
          out_(out),
          rules_(std::make_unique<rules::Rules>()),
          session_(*rules_, *this, programDir) {
        session_.Searcher.Clock.Reset();
        // Engine users expect a table of 16 MB unless they say otherwise.
        session_.Options.SetDefault(engine::OptHash, engine::CommandLineHashMb);
        std::string error;
        SetPosition("", {}, error);
        session_.ApplyOptions();
    }

    int Run() {
        std::string line;
        while (!quit_) {
            if (!pending_.empty()) {
                line = std::move(pending_.front());
                pending_.pop_front();
            } else if (!in_.ReadLine(line, true)) {
                break;
            }
            Handle(line);
        }
        return ExitOk;
    }

    // ---- The engine's host ----

    uint64_t TickMs() override { return support::SteadyMilliseconds(); }

    // Input that arrives while the engine searches.
    void ProcessEvents() override {
        if (!searching_) return;
        std::string line;
        while (in_.ReadLine(line, false)) {
            const auto words = Words(line);
            const std::string_view command = words.empty() ? "" : words[0];
            if (command == "stop" || command == "ponderhit") {
                stopped_ = true;
                session_.Searcher.RequestStop(engine::SearchStopAndUse);
            } else if (command == "quit") {
                Quit();
            } else if (command == "isready") {
                Say("readyok");
            } else if (!command.empty()) {
                pending_.push_back(line);  // handled when the search is over
            }
        }
        // Nobody is left to write to the engine: it ends as on "quit".
        if (in_.Ended()) Quit();
    }

    // The table's status lines answer a changed "Hash" (not the start-up's sizing).
    void Status(std::string_view text) override {
        if (identified_) Info(text);
    }
    // Messages (the book's problems) wait for the greeting; they come after "uciok".
    void ShowMessage(std::string_view text) override {
        std::istringstream lines{std::string(text)};
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            if (identified_) {
                Info(line);
            } else {
                early_.push_back(line);
            }
        }
    }

    void ReportLine(int move, int score, int bound) override {
        engine::Engine& e = session_.Searcher;
        const int index =
            lines_.AddLine(*rules_, &session_.Table, engine::RootLineSource(e, move, score, bound));
        const engine::LineRecord& line = lines_[index];
        std::ostringstream text;
        text << "info depth " << int{line.Depth} << " seldepth " << int{line.SelectiveDepth};
        if (e.Options.MultiPV > 1) {
            // The rank the move takes: equal scores stay ahead of it.
            int rank = 1;
            for (const int other : e.RootOrder) {
                if (other != move && e.RootScore[other] != engine::NoScore &&
                    e.RootScore[other] >= score) {
                    ++rank;
                }
            }
            text << " multipv " << std::min(rank, e.Options.MultiPV);
        }
        // The time since "go" as the clock reads now, not as the last poll read it.
        const uint64_t ms = e.EngineNow() - e.StartTime;
        text << " score "
             << engine::ScoreText(score, false, engine::ScoreMode::Protocol,
                                  static_cast<uint8_t>(bound))
             << " nodes " << e.Nodes << " nps " << (e.Nodes * 1000 / std::max<uint64_t>(1, ms))
             << " time " << ms << " pv";
        for (const std::string& m :
             engine::LineMoveTexts(*rules_, e.RootPosition, line, protocol_.MoveText))
            text << " " << m;
        Say(text.str());
    }

    // The search's time counts from the moment "go" was read.
    uint64_t MoveStartedAt(uint64_t now) override { return std::min(now, goReadAt_); }

    // The program's move: the protocol only names it, the position stays as it is.
    void PlayEngineMove(int move) override {
        SayBestMove(move);
        session_.Searcher.EngineMode = 0;
    }

  private:
    // "quit" (or the end of the input) while searching: the search ends without a move, unless
    // a "stop" came first, whose "bestmove" is then given before the engine ends.
    void Quit() {
        quit_ = true;
        if (!stopped_) session_.Searcher.RequestStop(engine::SearchAbort);
    }

    void Say(std::string_view text) {
        out_ << text << '\n';
        out_.flush();
    }
    void Info(std::string_view text) { Say("info string " + std::string(text)); }

    void Handle(const std::string& line) {
        const auto words = Words(line);
        if (words.empty()) return;
        const std::string_view command = words[0];
        if (command == protocol_.Hello) {
            Identify();
            identified_ = true;
        } else if (command == "isready") {
            Say("readyok");
        } else if (command == protocol_.NewGame) {
            session_.Table.ClearHash();
            std::string error;
            SetPosition("", {}, error);
        } else if (command == "setoption") {
            SetOption(line, words);
        } else if (command == "position") {
            Position(words);
        } else if (command == "go") {
            // There is no game clock here: each search's clock starts when its "go" is read,
            // so the time the other side spent between two searches is never taken for lag.
            session_.Searcher.Clock.Reset();
            goReadAt_ = session_.Searcher.EngineNow();
            Go(words);
        } else if (command == "quit") {
            quit_ = true;
        } else if (command == "stop" || command == "ponderhit" || command == "debug" ||
                   (Usi() && command == "gameover")) {
            // Nothing is searching; debug output has nothing to add; the game's result
            // changes nothing here.
        } else {
            Info("unknown command: " + std::string(command));
        }
    }

    void Identify() {
        Say("id name " + std::string(support::ProgramName) + " " +
            std::string(support::ProgramVersion));
        Say("id author the " + std::string(support::ProgramName) + " developers");
        for (const engine::TOption& o : session_.Options.Table()) {
            std::string text = "option name " + std::string(o.Name) + " type ";
            switch (o.Kind) {
                case engine::OptionCheck:
                    text += "check default ";
                    text += o.Default != 0 ? "true" : "false";
                    break;
                case engine::OptionSpin:
                    text += "spin default " + std::to_string(o.Default) + " min " +
                            std::to_string(o.Min) + " max " + std::to_string(o.Max);
                    break;
                case engine::OptionCombo:
                    text += "combo default Item" + std::to_string(o.Default);
                    for (int i = o.Min; i <= o.Max; ++i)
                        text += " var Item" + std::to_string(i);
                    break;
                case engine::OptionButton:
                    text += "button";
                    break;
                default:
                    text += "string default " + std::string(o.DefaultText);
                    break;
            }
            Say(text);
        }
        if (!Usi()) {
            std::string variants = "option name UCI_Variant type combo default chess";
            for (const UciVariant& v : Variants)
                variants += " var " + std::string(v.Name);
            Say(variants);
        }
        Say(std::string(protocol_.HelloOk));
        for (const std::string& line : early_)
            Info(line);
        early_.clear();
    }

    // setoption name NAME [value VALUE]: the name may hold blanks, the value is the rest of the
    // line as it stands.
    void SetOption(const std::string& line, const std::vector<std::string_view>& words) {
        if (words.size() < 3 || words[1] != "name") {
            Info("error: setoption needs \"name\" and an option name");
            return;
        }
        std::string name;
        size_t i = 2;
        for (; i < words.size() && words[i] != "value"; ++i)
            name += (name.empty() ? "" : " ") + std::string(words[i]);
        std::string value;
        if (i < words.size()) {
            const size_t at = static_cast<size_t>(words[i].data() - line.data()) + 5;
            value = line.substr(at);
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
        }
        if (!Usi() && support::EqualIgnoringCase(name, "UCI_Variant")) {
            SetVariant(value);
            return;
        }
        // The protocol's own names of the table size and of pondering.
        if (Usi() && name == "USI_Hash") name = "Hash";
        if (Usi() && name == "USI_Ponder") return;
        const std::string error = session_.SetOption(name, value);
        if (!error.empty()) Info("error: " + error);
    }

    // UCI_Variant: the rules of the variant, from its start position.
    void SetVariant(const std::string& value) {
        for (const UciVariant& v : Variants) {
            if (!support::EqualIgnoringCase(v.Name, value)) continue;
            variant_ = v;
            std::string error;
            SetPosition("", {}, error);
            return;
        }
        Info("error: unknown variant \"" + value + "\"");
    }

    void Position(const std::vector<std::string_view>& words) {
        size_t i = 1;
        std::string fen;
        if (i < words.size() && words[i] == "startpos") {
            ++i;
        } else if (i < words.size() && words[i] == protocol_.PositionText) {
            for (++i; i < words.size() && words[i] != "moves"; ++i)
                fen += (fen.empty() ? "" : " ") + std::string(words[i]);
            if (fen.empty()) {
                Info("error: position " + std::string(protocol_.PositionText) +
                     " needs a position text");
                return;
            }
        } else {
            Info("error: position needs \"startpos\" or \"" + std::string(protocol_.PositionText) +
                 "\"");
            return;
        }
        std::vector<std::string> moves;
        if (i < words.size()) {
            if (words[i] != "moves") {
                Info("error: unexpected \"" + std::string(words[i]) + "\" in position");
                return;
            }
            for (++i; i < words.size(); ++i)
                moves.emplace_back(words[i]);
        }
        std::string error;
        if (!SetPosition(fen, moves, error)) {
            Info("error: " + error);
            // The position before the command stays.
            std::string ignored;
            SetPosition(fen_, moves_, ignored);
        }
    }

    // Sets up the position text (the start position when empty) and plays the moves; records
    // it as the current position when all went well.
    bool SetPosition(const std::string& fen, const std::vector<std::string>& moves,
                     std::string& error) {
        rules::Rules& r = *rules_;
        rules::TGameOpt opt = rules::Preset(variant_.Kind, variant_.Preset);
        if (fen.empty()) {
            r.SetupGame(variant_.Kind, opt);
        } else {
            std::string messages;
            if (Usi()) {
                r.SetupGame(variant_.Kind, opt);
                if (const auto p = engines::SfenToPosition(r, fen, messages)) {
                    r.CopyPosition(p->Position, r.Current);
                    messages = KingProblem(r);
                    if (!messages.empty()) messages = "SFEN \"" + fen + "\": " + messages;
                }
            } else {
                size_t pos = 0;
                rules::TextToPosition(r, variant_.Kind, opt, fen, pos, messages);
                if (messages.empty() && fen.find_first_not_of(' ', pos) != std::string::npos) {
                    messages = "unexpected text after the position";
                }
                if (messages.empty()) messages = r.ConsistencyProblem(r.Current);
                if (messages.empty()) messages = KingProblem(r);
                if (!messages.empty()) messages = "position text \"" + fen + "\": " + messages;
            }
            if (!messages.empty()) {
                error = messages.substr(0, messages.find('\n'));
                return false;
            }
        }
        r.ResetRepetitions(r.Current);
        for (const std::string& text : moves) {
            r.GenerateMoves();
            r.LegalMoves(false);
            std::vector<const uint8_t*> records;
            for (int k = 0; k < r.MoveCount(); ++k)
                records.push_back(r.MoveAt(k));
            const int found = protocol_.FindMove(r, records, text);
            if (found < 0) {
                error = "illegal move " + text;
                return false;
            }
            r.MakeMove(r.MoveAt(found));
            r.SwitchSide();
            r.RecordRepetition(r.Current);
        }
        fen_ = fen;
        moves_ = moves;
        return true;
    }

    void Go(const std::vector<std::string_view>& words) {
        GoRequest go;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string_view w = words[i];
            if (w == "infinite") {
                go.Infinite = true;
                continue;
            }
            if (w == "ponder") {
                go.Ponder = true;
                continue;
            }
            const Protocol& p = protocol_;
            std::optional<int64_t>* slot = w == p.TimeWords[0]        ? &go.Time[0]
                                           : w == p.TimeWords[1]      ? &go.Time[1]
                                           : w == p.IncrementWords[0] ? &go.Increment[0]
                                           : w == p.IncrementWords[1] ? &go.Increment[1]
                                           : w == "movestogo"         ? &go.MovesToGo
                                           : w == "depth"             ? &go.Depth
                                           : w == "nodes"             ? &go.Nodes
                                           : w == "movetime"          ? &go.MoveTime
                                           : w == "mate" && !Usi()    ? &go.Mate
                                           : w == "byoyomi" && Usi()  ? &go.Byoyomi
                                                                      : nullptr;
            if (slot == nullptr) {
                Info("error: go: unknown \"" + std::string(w) + "\"");
                return;
            }
            const auto value = i + 1 < words.size() ? Number(words[i + 1]) : std::nullopt;
            if (!value) {
                Info("error: go: " + std::string(w) + " needs a whole number");
                return;
            }
            *slot = *value;
            ++i;
        }
        Search(go);
    }

    void Search(const GoRequest& go) {
        rules::Rules& r = *rules_;
        engine::Engine& e = session_.Searcher;
        const int side = r.Current.SideToMove == 1 ? 1 : 0;
        auto clampTo = [](int64_t v, int64_t lo, int64_t hi) { return std::clamp(v, lo, hi); };

        engine::Level level = engine::DefaultLevel();
        engine::LevelClockState clock;
        clock.SideToMove = side;
        clock.PliesPlayed = std::max(0, r.Current.Ply);
        clock.MaxGameLength = r.Geo.MaxGameLength;
        clock.AverageGameLength = r.Geo.AverageGameLength;
        engine::SearchLimits limits;
        uint8_t mode = 2;
        if (go.Infinite || go.Ponder) {
            level.Type = engine::LevelType::Infinite;
            mode = 1;
        } else if (go.Byoyomi && *go.Byoyomi > 0 && go.Time[side].value_or(0) <= 0) {
            // The main time is spent: each move has the byoyomi period.
            level.Type = engine::LevelType::Equal;
            level.ByNodes = 0;
            level.Time = static_cast<uint32_t>(clampTo(*go.Byoyomi, 1, int64_t{UINT32_MAX}));
        } else if (go.Time[side]) {
            // The clock's time as a time control whose period ends after the moves to go (or
            // lasts the rest of the game). The allocation keeps its margin from the end of the
            // clock for what the search cannot see (writing the move, the pipe, the scheduler).
            const int64_t remaining = std::max<int64_t>(0, *go.Time[side]);
            level.Type = engine::LevelType::TimeControl;
            level.ByNodes = 0;
            // A byoyomi period after the main time is a time the move may take beyond it, as
            // an increment is.
            const int64_t extra = go.Increment[side].value_or(0) + go.Byoyomi.value_or(0);
            level.IncTime = static_cast<uint32_t>(clampTo(extra, 0, int64_t{UINT32_MAX}));
            level.FreeTime = 0;
            level.ControlTime = {};
            level.ControlMoveCount = {};
            level.ControlTime[0] =
                static_cast<uint32_t>(clampTo(remaining, 0, int64_t{UINT32_MAX}));
            if (go.MovesToGo && *go.MovesToGo > 0) {
                level.ControlCount = 2;
                level.ControlMoveCount[0] =
                    static_cast<uint32_t>(clampTo(*go.MovesToGo, 1, int64_t{UINT32_MAX}));
                clock.PliesPlayed = 0;  // the moves to go count from here
            } else {
                level.ControlCount = 1;
            }
        } else if (go.Mate) {
            level.Type = engine::LevelType::WinIn;
            level.WinIn = static_cast<uint8_t>(clampTo(*go.Mate, 1, engine::MaxPly / 2));
        } else if (go.MoveTime) {
            level.Type = engine::LevelType::Equal;
            level.ByNodes = 0;
            level.Time = static_cast<uint32_t>(clampTo(*go.MoveTime, 1, int64_t{UINT32_MAX}));
        } else if (go.Nodes) {
            level.Type = engine::LevelType::Equal;
            level.ByNodes = 1;
            level.Nodes = clampTo(*go.Nodes, 1, int64_t{1} << 62);
        } else if (go.Depth) {
            level.Type = engine::LevelType::FixedDepth;
            level.Depth = static_cast<uint8_t>(clampTo(*go.Depth, 1, engine::MaxPly));
        } else {
            level.Type = engine::LevelType::Infinite;
            mode = 1;
        }
        // Every limit named applies besides the level.
        if (go.Depth) limits.Depth = static_cast<int>(clampTo(*go.Depth, 1, engine::MaxPly));
        if (go.Nodes) limits.Nodes = static_cast<uint64_t>(clampTo(*go.Nodes, 1, int64_t{1} << 62));
        if (go.MoveTime)
            limits.MoveTimeMs = static_cast<uint64_t>(clampTo(*go.MoveTime, 1, int64_t{1} << 40));

        session_.PrepareSearch();
        e.LevelInForce = level;
        e.LevelBudget = engine::UpdateLevelLimits({level, level}, clock);
        e.Limits = limits;
        e.EngineMode = mode;
        lines_.Reset();
        stopped_ = false;
        bestSent_ = false;
        searching_ = true;
        e.RunSearch();
        searching_ = false;
        if (bestSent_ || (quit_ && !stopped_)) return;
        // An analysis gives its move only when told to stop.
        if (mode == 1 && !stopped_) WaitForStop();
        if (!quit_ || stopped_) SayBestMove(e.Info.RootMoveCount > 0 ? e.RootOrder[0] : -1);
    }

    void WaitForStop() {
        std::string line;
        while (in_.ReadLine(line, true)) {
            const auto words = Words(line);
            const std::string_view command = words.empty() ? "" : words[0];
            if (command == "stop" || command == "ponderhit") {
                stopped_ = true;
                return;
            }
            if (command == "quit") {
                quit_ = true;
                return;
            }
            if (command == "isready") {
                Say("readyok");
            } else if (!command.empty()) {
                pending_.push_back(line);
            }
        }
        quit_ = true;  // the input ended
    }

    void SayBestMove(int move) {
        bestSent_ = true;
        const std::string none(protocol_.NoMove);
        if (move < 0) {
            Say("bestmove " + none);  // no legal move
            return;
        }
        rules::Rules& r = *rules_;
        r.GenerateMoves();
        r.LegalMoves(false);
        Say("bestmove " + (move < r.MoveCount() ? protocol_.MoveText(r, r.MoveAt(move)) : none));
    }

    bool Usi() const { return &protocol_ == &UsiProtocol; }

    const Protocol& protocol_;
    // The rules played: chess or a variant UCI_Variant chose; Shogi for USI.
    UciVariant variant_ = Usi() ? UciVariant{"shogi", rules::GameKind::Shogi, 0} : Variants[0];
    LineInput& in_;
    std::ostream& out_;
    std::unique_ptr<rules::Rules> rules_;
    engine::EngineSession session_;
    engine::LineList lines_;
    std::deque<std::string> pending_;
    std::vector<std::string> early_;
    std::string fen_;  // the current position: text ("" for the start) and moves
    std::vector<std::string> moves_;
    uint64_t goReadAt_ = 0;  // engine-clock time at which the last "go" was read
    bool searching_ = false;
    bool stopped_ = false;
    bool bestSent_ = false;
    bool quit_ = false;
    bool identified_ = false;
};

}  // namespace

std::span<const UciVariant> UciVariants() {
    return Variants;
}

int RunUci(LineInput& in, std::ostream& out, const std::filesystem::path& programDir) {
    UciEngine engine(UciProtocol, in, out, programDir);
    return engine.Run();
}

int RunUsi(LineInput& in, std::ostream& out, const std::filesystem::path& programDir) {
    UciEngine engine(UsiProtocol, in, out, programDir);
    return engine.Run();
}

int UciCommand(OptionReader& options, std::ostream& out) {
    options.Finish();
    FdLineInput in(STDIN_FILENO);
    return RunUci(in, out, support::ProgramDirectory());
}

int UsiCommand(OptionReader& options, std::ostream& out) {
    options.Finish();
    FdLineInput in(STDIN_FILENO);
    return RunUsi(in, out, support::ProgramDirectory());
}

}  // namespace tvx::cli
