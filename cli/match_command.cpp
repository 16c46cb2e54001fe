// tavlix-cli match: two engines play a series of games against each other under a referee that
// checks every move and ends every game by the rules of its kind.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/match.h"
#include "engine/reports.h"
#include "engine/session.h"
#include "engines/external.h"
#include "engines/moves.h"
#include "engines/notation.h"
#include "game/currentgame.h"
#include "game/gamefiles.h"
#include "game/replay.h"
#include "game/writer.h"
#include "rules/gameend.h"
#include "rules/notation.h"
#include "rules/positiontext.h"
#include "support/clock.h"
#include "support/file.h"
#include "support/paths.h"

namespace tvx::cli {

EloEstimate EstimateElo(int wins, int draws, int losses) {
    EloEstimate e;
    const int n = wins + draws + losses;
    if (n == 0) return e;
    const double score = (wins + 0.5 * draws) / n;
    auto elo = [](double s) { return -400.0 * std::log10(1.0 / s - 1.0); };
    if (score <= 0.0 || score >= 1.0) {
        e.Difference = score <= 0.0 ? -INFINITY : INFINITY;
        return e;
    }
    // The standard deviation of the mean score from the spread of the single results.
    const double variance = (wins * (1.0 - score) * (1.0 - score) +
                             draws * (0.5 - score) * (0.5 - score) + losses * score * score) /
                            n;
    const double deviation = std::sqrt(variance / n);
    const double low = std::max(score - 1.96 * deviation, 1e-9);
    const double high = std::min(score + 1.96 * deviation, 1.0 - 1e-9);
    e.Difference = score == 0.5 ? 0.0 : elo(score);
    e.Margin = (elo(high) - elo(low)) / 2.0;
    e.Finite = true;
    return e;
}

namespace {

// Where a game starts: a kind and rules, a start position (none: the kind's own) and moves
// already played from it (generator order, as game records store them).
struct Opening {
    rules::GameKind Kind = rules::GameKind::Chess;
    rules::TGameOpt Opt;
    std::optional<rules::Position> Start;
    std::string Fen;
    std::vector<uint16_t> Moves;
};

std::string UpperExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

// A game host that prints the readers' messages instead of showing them.
class PrintingGameHost : public game::GameHost {
  public:
    PrintingGameHost() = default;
    explicit PrintingGameHost(std::ostream& out) : out_(&out) {}
    void SetStream(std::ostream* out) { out_ = out; }
    void ShowMessage(std::string_view text) override {
        if (out_ != nullptr) *out_ << text << "\n";
    }

  private:
    std::ostream* out_ = nullptr;
};

// The start positions of an openings file. Position files are read line by line as the chosen
// game; game files bring their own kind and rules, and each game's main line is played.
std::vector<Opening> ReadOpenings(const MatchSettings& s, std::ostream& out) {
    std::vector<Opening> openings;
    const std::string ext = UpperExtension(s.Openings);
    if (ext == ".FEN" || ext == ".EPD") {
        const std::optional<std::string> text = support::ReadWholeFile(s.Openings, {}, nullptr);
        if (!text) {
            out << "cannot read " << s.Openings.string() << "\n";
            return openings;
        }
        rules::Rules r;
        std::istringstream lines(*text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            Opening o{s.Kind, s.Opt, std::nullopt, {}, {}};
            size_t pos = 0;
            std::string problems;
            const rules::Position p = rules::TextToPosition(r, s.Kind, o.Opt, line, pos, problems);
            if (problems.empty()) problems = r.ConsistencyProblem(p);
            if (!problems.empty()) {
                out << s.Openings.string() << " line " << number
                    << " skipped: " << problems.substr(0, problems.find('\n')) << "\n";
                continue;
            }
            o.Opt = r.Opt();
            o.Start = p;
            o.Fen = line.substr(0, std::min(pos, line.size()));
            openings.push_back(std::move(o));
        }
        return openings;
    }
    if (ext != ".PGN" && ext != ".PDN") {
        out << s.Openings.string() << ": openings come from .fen, .epd, .pgn or .pdn files\n";
        return openings;
    }
    auto r = std::make_unique<rules::Rules>();
    PrintingGameHost host(out);
    game::CurrentGame games(*r, host);
    if (!game::OpenGameFile(s.Openings, games)) return openings;
    for (int i = 0; i < games.Games.Count(); ++i) {
        const game::TGame& g = games.Games.Game(i);
        Opening o{g.Kind, g.Rules, g.StartPosition, g.Tags[game::TagFEN], {}};
        for (const game::MoveList* list = g.FirstMoves.get(); list != nullptr;) {
            const game::MoveNode& node = list->Entries[static_cast<size_t>(list->Main)];
            o.Moves.push_back(node.Move);
            list = node.Next.get();
        }
        openings.push_back(std::move(o));
    }
    return openings;
}

// One engine of the match: its own rules object, session (options, table, book) and lines.
// What a player chose for a move, and how it kept time.
struct Choice {
    std::vector<uint8_t> Record;
    game::EngineMoveInfo Info;
    int32_t TimeMs = 0;
    // How the engine kept time: the longest gap between two readings of its clock, its
    // time limit for the move (empty: none) and, under a time control, what was left on its
    // clock when the move came (before any increment).
    uint64_t ReadingGapMs = 0;
    std::optional<int64_t> LimitMs;
    std::optional<int64_t> ClockLeftMs;
    // The engine's score of the position for the side that moved (centipawns, a mate as
    // +/-MateCentipawns); none when it told none.
    std::optional<int> Score;
    // An engine of another program that failed to give a legal move in time: why (for the
    // game's comment) and the "Termination" tag's value. The game is lost.
    std::string Failure;
    std::string Termination;
    // The failure is the other player's: the engine refused the other's last move as illegal
    // by its own rules. The other player loses.
    bool OtherAtFault = false;
};

// A mate's score for adjudication, beyond every other score.
constexpr int MateCentipawns = 30000;

// What a player is asked for a move: the game's position (with its history of positions, for
// the repetition rules), the clock, the other player's level, and for the engine protocols the
// start position (OwnStart: the kind's own, which the protocols need not spell out) and the
// move records played since, which each protocol writes in its own texts.
struct MoveRequest {
    const rules::Position& Position;
    const rules::RepetitionTable& History;
    const engine::LevelClockState& Clock;
    const engine::Level& Other;
    const rules::Position& Start;
    bool OwnStart;
    const std::vector<std::vector<uint8_t>>& Line;
    const rules::Rules& Referee;
    const game::CandidateList& Legal;
};

// One side of the match: the built-in engine or an engine of another program.
class MatchPlayer {
  public:
    virtual ~MatchPlayer() = default;
    virtual const engine::Level& Level() const = 0;
    // The engine's own name for the game's tags; empty: the program's.
    virtual std::string Identity() const { return {}; }
    virtual void NewGame(rules::GameKind kind, const rules::TGameOpt& opt, uint32_t seed) = 0;
    // The game ended: points is the player's result in half points (2 won, 1 drawn, 0 lost;
    // -1: unfinished).
    virtual void GameOver(int /*points*/) {}
    // An empty record: no move.
    virtual Choice Think(const MoveRequest& request) = 0;
    // Whether the player can start from a position of the opening's own.
    virtual bool TakesPositions() const { return true; }
};

class MatchEngine final : public MatchPlayer, public engine::EngineHost {
  public:
    MatchEngine(const MatchSettings& s, int index)
        : level_(s.Levels[static_cast<size_t>(index)]),
          rules_(std::make_unique<rules::Rules>()),
          session_(*rules_, *this, s.ProgramDir) {
        session_.Searcher.Clock.Reset();
        // A table of 16 MB unless the options say otherwise (the desktop's default is none).
        session_.Options.SetDefault(engine::OptHash, engine::CommandLineHashMb);
        for (const auto& [name, value] : s.Options[static_cast<size_t>(index)]) {
            const std::string problem = session_.SetOption(name, value);
            if (!problem.empty()) {
                std::ostringstream text;
                text << "--option" << index + 1 << ": " << problem;
                throw UsageError(text.str());
            }
        }
        session_.ApplyOptions();
    }

    const engine::Level& Level() const override { return level_; }

    // A new game under the kind and rules: an empty table and the game's own random draws.
    void NewGame(rules::GameKind kind, const rules::TGameOpt& opt, uint32_t seed) override {
        if (rules_->Kind() != kind || rules_->Opt() != opt) rules_->SetupGame(kind, opt);
        session_.Table.ClearHash();
        rules_->Rng = support::Random(seed);
        session_.Searcher.BookRandom = support::Random(seed ^ 0x5bd1e995u);
    }

    // Thinks for a move in the game's position (with the game's history of positions, for the
    // repetition rules) within the engine's level. Empty record: no move.
    Choice Think(const MoveRequest& request) override {
        const engine::LevelClockState& clock = request.Clock;
        rules_->CopyPosition(request.Position, rules_->Current);
        rules_->Repetitions = request.History;
        engine::Engine& e = session_.Searcher;
        session_.PrepareSearch();
        e.LevelInForce = level_;
        std::array<engine::Level, 2> levels{level_, request.Other};
        if (clock.SideToMove == 1) std::swap(levels[0], levels[1]);
        e.LevelBudget = engine::UpdateLevelLimits(levels, clock);
        e.Limits = {};
        e.EngineMode = 2;
        lines_.Reset();
        const uint64_t started = support::SteadyMilliseconds();
        const int best = e.Analyse(e.Limits);
        e.EngineMode = 0;
        Choice choice;
        choice.TimeMs = static_cast<int32_t>(
            std::min<uint64_t>(support::SteadyMilliseconds() - started, INT32_MAX));
        choice.ReadingGapMs = e.LongestReadingGap;
        const engine::LevelLimits& limits = e.LevelBudget;
        if (!limits.ByNodes && limits.HardLimit != engine::Unlimited)
            choice.LimitMs = limits.HardLimit;
        if (limits.TimeControl) {
            const size_t side = clock.SideToMove == 1 ? 1 : 0;
            choice.ClockLeftMs = int64_t{limits.Allowance[side]} - clock.Used[side] - choice.TimeMs;
        }
        if (best < 0) return choice;
        const uint8_t* record = e.RootMoveRecord(best);
        choice.Record.assign(record, record + rules_->Geo.MoveSize);
        choice.Info.Searched = e.SearchResult != engine::SearchDecided;
        if (lines_.Count() > 1) {
            choice.Info.Line = lines_[lines_.Count() - 1];
            const int score = choice.Info.Line->Score;
            if (score != engine::NoScore)
                choice.Score = std::abs(score) >= engine::MateClass
                                   ? (score > 0 ? MateCentipawns : -MateCentipawns)
                                   : score;
        }
        choice.Info.Stats = {e.Info, e.ElapsedMs, e.Nodes};
        return choice;
    }

    // ---- The engine's host ----
    uint64_t TickMs() override { return support::SteadyMilliseconds(); }
    void ReportLine(int move, int score, int bound) override {
        lines_.AddLine(*rules_, &session_.Table,
                       engine::RootLineSource(session_.Searcher, move, score, bound));
    }

  private:
    engine::Level level_;
    std::unique_ptr<rules::Rules> rules_;
    engine::EngineSession session_;
    engine::LineList lines_;
};

// The log of the lines exchanged with the engines of other programs, written by every game
// being played at the same time, a line at a time.
struct SharedLog {
    std::ofstream File;
    std::mutex Lock;
};

// An engine of another program in its own process, speaking the chess engine protocol (UCI) or
// the older xboard protocol: the one named, or the first whose handshake it answers. It is
// asked for each move with the game's start position and the moves played since, and searches
// within its level as the protocol expresses it.
class ExternalPlayer final : public MatchPlayer {
  public:
    // label names the engine in the log ("engine2").
    ExternalPlayer(const MatchSettings& s, int index, SharedLog* log, const std::string& label)
        : level_(s.Levels[static_cast<size_t>(index)]),
          external_(s.External[static_cast<size_t>(index)]),
          flag_("--engine" + std::to_string(index + 1)),
          kind_(s.Kind),
          opt_(s.Opt) {
        if (log != nullptr) {
            engine_.Process().Log = [log, label](engines::EngineProcess::Direction direction,
                                                 std::string_view line) {
                const char* arrow = direction == engines::EngineProcess::Direction::ToEngine ? " < "
                                    : direction == engines::EngineProcess::Direction::FromEngine
                                        ? " > "
                                        : " ! ";
                const std::lock_guard<std::mutex> guard(log->Lock);
                log->File << support::SteadyMilliseconds() << " " << label << arrow << line << "\n";
                log->File.flush();
            };
        }
        // A level the protocol has no words for is refused before any game.
        const uint8_t type = level_.Type;
        if (type == engine::LevelType::Infinite || type == engine::LevelType::ShortestWin ||
            type == engine::LevelType::WinIn || type == engine::LevelType::Hourglass ||
            type == engine::LevelType::None)
            throw UsageError("--level" + std::to_string(index + 1) +
                             ": the engine protocol can not express the level \"" +
                             engine::LevelText(level_, true) + "\"");
    }

    // Starts the engine and makes it ready; the problem when it could not be, or when it does
    // not play the match's game.
    std::string Start() {
        const std::string problem = engine_.Start(external_);
        if (!problem.empty()) return flag_ + ": " + problem;
        const std::optional<engines::ProtocolNotation> notation =
            engines::NotationFor(engine_.Protocol(), engine_.Identity().Variants, kind_, opt_);
        if (!notation) {
            std::string text =
                flag_ + ": " + engine_.Name() + " (" + engine_.Protocol() + ") does not play " +
                (opt_.Name.empty() ? std::string(rules::KindName(kind_)) : opt_.Name) + " (";
            const std::vector<std::string>& variants = engine_.Identity().Variants;
            if (variants.empty()) {
                text += "it plays standard chess only";
            } else {
                text += "its variants:";
                for (const std::string& v : variants)
                    text += " " + v;
            }
            engine_.Quit(500);
            return text + ")";
        }
        notation_ = *notation;
        return {};
    }

    const engine::Level& Level() const override { return level_; }
    std::string Identity() const override { return engine_.Name(); }
    bool TakesPositions() const override { return engine_.TakesPositions(); }

    void NewGame(rules::GameKind, const rules::TGameOpt&, uint32_t) override {
        // An engine that failed in the last game is started afresh for this one.
        if (failed_ || !engine_.Running()) {
            failed_ = !Start().empty();
            if (failed_) return;
        }
        if (!engine_.NewGame().empty()) failed_ = true;
    }

    Choice Think(const MoveRequest& request) override {
        Choice choice;
        if (failed_) {
            choice.Failure = "the engine no longer answers";
            choice.Termination = "engine crashed";
            return choice;
        }
        // The clocks: what each player has left of its allowance under a time control.
        engines::SearchLimits limits;
        int64_t waitMs = 60000;  // a depth or node search gets a minute
        std::array<engine::Level, 2> levels{level_, request.Other};
        if (request.Clock.SideToMove == 1) std::swap(levels[0], levels[1]);
        const engine::LevelLimits budget = engine::UpdateLevelLimits(levels, request.Clock);
        if (level_.Type == engine::LevelType::FixedDepth) {
            limits.Depth = std::max<int>(1, level_.Depth);
        } else if (level_.Type == engine::LevelType::TimeControl) {
            for (size_t side = 0; side < 2; ++side) {
                if (budget.Allowance[side] < 0) continue;
                const int64_t left = std::max<int64_t>(
                    0, int64_t{budget.Allowance[side]} - request.Clock.Used[side]);
                (side == 0 ? limits.WhiteMs : limits.BlackMs) = left;
                (side == 0 ? limits.WhiteIncrementMs : limits.BlackIncrementMs) =
                    levels[side].IncTime;
            }
            if (level_.ControlMoveCount[0] > 0) limits.MovesToGo = std::max(1, budget.MovesToGo);
            const size_t mover = request.Clock.SideToMove == 1 ? 1 : 0;
            waitMs = (mover == 0 ? limits.WhiteMs : limits.BlackMs);
            choice.ClockLeftMs = waitMs;
        } else if (level_.ByNodes) {
            limits.Nodes = std::max<int64_t>(1, level_.Nodes);
        } else {
            limits.MoveTimeMs = std::max<int64_t>(1, level_.Time);
            waitMs = limits.MoveTimeMs;
            choice.LimitMs = limits.MoveTimeMs;
        }
        const uint64_t started = support::SteadyMilliseconds();
        // The engine has its time and a grace for what lies between it and us.
        const int grace = 1000 + static_cast<int>(waitMs / 10);
        const int wait = static_cast<int>(std::min<int64_t>(waitMs + grace, INT32_MAX));
        const auto onInfo = [&choice](const engines::SearchInfo& info) {
            if (info.Nodes >= 0) choice.Info.Stats.Nodes = static_cast<uint64_t>(info.Nodes);
            // The main line's score; a bound is no score to judge by.
            if (info.MultiPv > 1 || info.LowerBound || info.UpperBound) return;
            if (info.Centipawns) choice.Score = *info.Centipawns;
            if (info.MateIn) choice.Score = *info.MateIn > 0 ? MateCentipawns : -MateCentipawns;
        };
        engines::EngineSearch search;
        search.Variant = notation_.Variant;
        // The kind's own start position needs no position text.
        if (!request.OwnStart)
            search.StartFen = notation_.PositionText(request.Referee, request.Start);
        for (const std::vector<uint8_t>& record : request.Line)
            search.Moves.push_back(notation_.MoveText(request.Referee, record.data()));
        search.Limits = limits;
        search.WhiteToMove = request.Clock.SideToMove == 0;
        engine_.Search(search);
        std::string move;
        const engines::EngineOutcome outcome = engine_.Poll(wait, onInfo, move);
        const std::string& problem = engine_.Problem();
        const uint64_t spent = support::SteadyMilliseconds() - started;
        choice.Info.Stats.ElapsedMs = spent;
        choice.TimeMs = static_cast<int32_t>(std::min<uint64_t>(spent, INT32_MAX));
        if (choice.ClockLeftMs) *choice.ClockLeftMs -= choice.TimeMs;
        switch (outcome) {
            case engines::EngineOutcome::Done:
                break;
            case engines::EngineOutcome::Timeout:
                failed_ = true;
                choice.Failure = "the engine gave no move in time (" + problem + ")";
                choice.Termination = "time forfeit";
                return choice;
            case engines::EngineOutcome::Ended:
            case engines::EngineOutcome::Overflow:
                failed_ = true;
                choice.Failure = "the engine failed: " + problem;
                choice.Termination = "engine crashed";
                return choice;
        }
        if (engine_.Resigned()) {
            choice.Failure = "the engine resigned";
            choice.Termination = "normal";
            return choice;
        }
        if (!engine_.RefusedMove().empty()) {
            // A move our rules allow and the engine's forbid (our Shogi allows a second pawn
            // on a file, for one): by the engine's rules the side that played it loses. The
            // engine now plays on from a position of its own and is started afresh.
            const auto after = static_cast<int>(request.Line.size()) - 1 - engine_.RefusedIndex();
            choice.OtherAtFault = after % 2 == 0;
            choice.Failure = "the engine refused the move \"" + engine_.RefusedMove() +
                             "\" as illegal by its rules (ours allow it); the " +
                             (choice.OtherAtFault ? "other side" : "engine") +
                             ", which played it, loses";
            choice.Termination = "illegal move";
            failed_ = true;
            return choice;
        }
        std::vector<const uint8_t*> records;
        for (int i = 0; i < request.Legal.Count(); ++i)
            records.push_back(request.Legal.Record(i));
        if (engine_.ClaimedWin()) {
            choice.Failure = "the engine claimed a win, which the rules here do not know";
            choice.Termination = "illegal move";
            return choice;
        }
        const int found = notation_.FindMove(request.Referee, records, move);
        if (found < 0) {
            choice.Failure = "the engine played \"" +
                             (move.empty() ? std::string("no move") : move) +
                             "\", which is not a legal move";
            choice.Termination = "illegal move";
            return choice;
        }
        choice.Record.assign(records[static_cast<size_t>(found)],
                             records[static_cast<size_t>(found)] + request.Referee.Geo.MoveSize);
        // Under a time control the engine's own clock is the game's: a flag that fell loses.
        if (choice.ClockLeftMs && *choice.ClockLeftMs < 0) {
            choice.Failure = "the engine's time ran out";
            choice.Termination = "time forfeit";
            choice.Record.clear();
        }
        return choice;
    }

    void GameOver(int points) override {
        if (points >= 0 && !failed_)
            engine_.GameOver(points == 2 ? "win" : points == 1 ? "draw" : "lose");
    }

  private:
    engine::Level level_;
    engines::EngineCommand external_;
    std::string flag_;
    rules::GameKind kind_;
    rules::TGameOpt opt_;
    engines::ExternalEngine engine_;
    engines::ProtocolNotation notation_;
    bool failed_ = false;
};

// Wins, draws and losses of one engine.
struct Tally {
    int Wins = 0, Draws = 0, Losses = 0;
    void Add(int points2) { (points2 == 2 ? Wins : points2 == 1 ? Draws : Losses) += 1; }
    std::string Text() const {
        std::ostringstream text;
        text << "+" << Wins << " =" << Draws << " -" << Losses;
        return text.str();
    }
};

std::string Seconds(uint64_t ms) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << ms / 1000.0 << " s";
    return text.str();
}

// How an engine kept time over the match.
struct Timing {
    uint64_t LongestReadingGap = 0;
    std::optional<int64_t> WorstOverrun;  // move time less its limit, the largest
    std::optional<int64_t> LeastLeft;     // on the clock when a move came
    void Add(const Choice& c) {
        LongestReadingGap = std::max(LongestReadingGap, c.ReadingGapMs);
        if (c.LimitMs)
            WorstOverrun = std::max(WorstOverrun.value_or(INT64_MIN), c.TimeMs - *c.LimitMs);
        if (c.ClockLeftMs) LeastLeft = std::min(LeastLeft.value_or(INT64_MAX), *c.ClockLeftMs);
    }
    // Takes in another record of the same engine (of another game).
    void Add(const Timing& t) {
        LongestReadingGap = std::max(LongestReadingGap, t.LongestReadingGap);
        if (t.WorstOverrun)
            WorstOverrun = std::max(WorstOverrun.value_or(INT64_MIN), *t.WorstOverrun);
        if (t.LeastLeft) LeastLeft = std::min(LeastLeft.value_or(INT64_MAX), *t.LeastLeft);
    }
    std::string Text() const {
        std::ostringstream text;
        text << "clock read at most " << LongestReadingGap << " ms apart";
        if (WorstOverrun)
            text << ", move time against its limit at most " << std::showpos << *WorstOverrun
                 << std::noshowpos << " ms";
        if (LeastLeft) text << ", at least " << *LeastLeft << " ms left on the clock";
        return text.str();
    }
};

// Ends a game on the engines' scores as the adjudication settings say.
class Adjudicator {
  public:
    explicit Adjudicator(const MatchSettings& s) : s_(s) {}

    // After a move of side (0 the first player) with the mover's score: whether the game is
    // decided now (Loser() then says who lost, -1 for a draw).
    bool Judge(int side, std::optional<int> moverScore) {
        if (!moverScore) {
            behind_ = {0, 0};
            even_ = 0;
            return false;
        }
        // The score from the first player's view.
        const int first = side == 0 ? *moverScore : -*moverScore;
        if (s_.ResignMoves > 0) {
            behind_[0] = first <= -s_.ResignScore ? behind_[0] + 1 : 0;
            behind_[1] = first >= s_.ResignScore ? behind_[1] + 1 : 0;
            for (int loser = 0; loser < 2; ++loser) {
                if (behind_[static_cast<size_t>(loser)] >= 2 * s_.ResignMoves) {
                    loser_ = loser;
                    return true;
                }
            }
        }
        if (s_.DrawMoves > 0) {
            even_ = std::abs(first) <= s_.DrawScore ? even_ + 1 : 0;
            if (even_ >= 2 * s_.DrawMoves) {
                loser_ = -1;
                return true;
            }
        }
        return false;
    }
    int Loser() const { return loser_; }

  private:
    const MatchSettings& s_;
    std::array<int, 2> behind_{};  // plies in a row with the first/second player behind
    int even_ = 0;
    int loser_ = -1;
};

// The move records on the game's line from its start position (an opening's moves, before the
// engines play).
std::vector<std::vector<uint8_t>> LineRecords(const rules::Rules& referee, const game::TGame& g) {
    auto r = std::make_unique<rules::Rules>();
    r->SetupGame(referee.Kind(), referee.Opt());
    r->CopyPosition(g.StartPosition, r->Current);
    std::vector<std::vector<uint8_t>> moves;
    for (const game::MoveList* list = g.FirstMoves.get(); list != nullptr;) {
        const game::MoveNode& node = list->CurrentEntry();
        if (!game::ReplayMove(*r, node.Move) || node.Move >= r->MoveCount()) break;
        const uint8_t* record = r->MoveAt(node.Move);
        moves.emplace_back(record, record + r->Geo.MoveSize);
        list = node.Next.get();
    }
    return moves;
}

// Whether p is the start position of the referee's kind and rules.
bool IsOwnStart(const rules::Rules& referee, const rules::Position& p) {
    auto r = std::make_unique<rules::Rules>();
    r->SetupGame(referee.Kind(), referee.Opt());
    return rules::PositionToText(*r, r->Current) == rules::PositionToText(referee, p);
}

std::string EngineName(int index, const engine::Level& level) {
    std::ostringstream text;
    text << "Engine " << index + 1 << " (" << engine::LevelText(level, false) << ")";
    return text.str();
}

// What one game leaves to the match: the lines it printed, its record's text for the games
// file, who moved first and the result, how the engines kept time, and whether the match must
// stop after it (the built-in engine played a move that is not legal).
struct GameResult {
    std::string Lines;
    std::string Record;
    int FirstEngine = 0;
    int Outcome = 0;  // 0: unfinished, else 1-0, draw, 0-1 as the record says
    std::array<Timing, 2> EngineTiming;
    bool StopsMatch = false;
};

// The things one game at a time needs of its own: the two players (each with its own rules
// object, table and book, or its own engine process) and the referee's rules and collection.
// The match has one table per game played at once; nothing is shared between them.
struct GameTable {
    std::array<std::unique_ptr<MatchPlayer>, 2> Players;
    std::unique_ptr<rules::Rules> Referee = std::make_unique<rules::Rules>();
    PrintingGameHost Host;
    game::CurrentGame Games{*Referee, Host};
    game::GameWriter Writer;
};

// Everything a game of the match is played from, shared read-only by the games being played.
struct MatchPlan {
    const MatchSettings& Settings;
    const std::vector<Opening>& Openings;
    std::tm Today{};
    bool AnyExternal = false;
    const MoveHook& Hook;
};

// Plays game number (from 0) of the match on table, with the referee checking every move.
GameResult PlayGame(const MatchPlan& plan, GameTable& table, int number) {
    const MatchSettings& s = plan.Settings;
    GameResult result;
    std::ostringstream out;
    table.Host.SetStream(&out);
    game::CurrentGame& games = table.Games;
    const std::unique_ptr<rules::Rules>& refereeRules = table.Referee;
    auto& engines = table.Players;
    const Opening& opening = plan.Openings[static_cast<size_t>(number / 2) % plan.Openings.size()];
    // Engine 1 moves first in the even games.
    const int firstEngine = number % 2;
    result.FirstEngine = firstEngine;
    const uint32_t seed = s.Seed * 2654435761u + static_cast<uint32_t>(number);

    games.NewGameRecord(opening.Kind, opening.Opt);
    games.StartNewGame(nullptr, nullptr, plan.Today);
    game::TGame& g = games.Game();
    if (opening.Start) {
        g.StartPosition = *opening.Start;
        if (!opening.Fen.empty()) {
            g.Tags.Set(game::TagSetUp, "1");
            g.Tags.Set(game::TagFEN, opening.Fen);
        }
        games.ResetToStart();
        games.RefreshPosition();
    }
    g.Tags.Set(game::TagEvent, "tavlix-cli match");
    g.Tags.Set(game::TagSite, "?");
    g.Tags.Set(game::TagRound, std::to_string(number + 1));
    const MatchPlayer& first = *engines[static_cast<size_t>(firstEngine)];
    const MatchPlayer& second = *engines[static_cast<size_t>(firstEngine ^ 1)];
    // An engine of another program is named by its own name.
    if (!first.Identity().empty()) g.Tags.Set(game::TagWhite, first.Identity());
    if (!second.Identity().empty()) g.Tags.Set(game::TagBlack, second.Identity());
    // The files name program players after the program: the game's comment tells the
    // engines apart.
    const std::string pairing = EngineName(firstEngine, first.Level()) + " - " +
                                EngineName(firstEngine ^ 1, second.Level());
    g.GameComment = pairing;
    g.PlayerType = {first.Identity().empty() ? game::PlayerProgram : game::PlayerEngine,
                    second.Identity().empty() ? game::PlayerProgram : game::PlayerEngine};
    g.PlayerLevels = true;
    g.Levels[0] = first.Level();
    g.Levels[1] = second.Level();
    if (first.Level() == second.Level()) g.Levels[2] = first.Level();
    for (auto& e : engines)
        e->NewGame(g.Kind, g.Rules, seed);

    // The opening's moves, played as a person would enter them.
    for (const uint16_t move : opening.Moves) {
        if (games.State() != rules::GameGoesOn || move >= games.Candidates().Count()) break;
        games.PlayMove(games.Candidates().ToDisplay[move], false);
    }
    if (games.State() != rules::GameGoesOn && g.Outcome == 0)
        games.EndGame(games.Verdict(), games.State());

    // The players of the position's sides: side 0 is the first player.
    engine::LevelClockState clock;
    clock.MaxGameLength = refereeRules->Geo.MaxGameLength;
    clock.AverageGameLength = refereeRules->Geo.AverageGameLength;
    const int startPly = g.StartPosition.Ply;
    // For the engine protocols: the start position and the moves played since (the opening's
    // moves are part of the game's line).
    const rules::Position start = g.StartPosition;
    const bool ownStart = plan.AnyExternal && IsOwnStart(*refereeRules, start);
    std::vector<std::vector<uint8_t>> playedMoves;
    if (plan.AnyExternal) playedMoves = LineRecords(*refereeRules, g);
    Adjudicator adjudicator(s);
    const uint64_t gameStarted = support::SteadyMilliseconds();
    while (games.State() == rules::GameGoesOn && games.CurrentPly() < s.MaxPlies) {
        const int side = g.CurrentPosition.SideToMove;
        const int index = side == 0 ? firstEngine : firstEngine ^ 1;
        MatchPlayer& mover = *engines[static_cast<size_t>(index)];
        clock.SideToMove = side;
        clock.PliesPlayed = g.CurrentPosition.Ply - startPly;
        const game::CandidateList& legal = games.Candidates();
        Choice choice = mover.Think({g.CurrentPosition, refereeRules->Repetitions, clock,
                                     engines[static_cast<size_t>(index ^ 1)]->Level(), start,
                                     ownStart, playedMoves, *refereeRules, legal});
        if (plan.Hook) plan.Hook(index, choice.Record);
        result.EngineTiming[static_cast<size_t>(index)].Add(choice);

        // An engine of another program that failed loses the game, which says why.
        if (!choice.Failure.empty()) {
            const std::string who = EngineName(index, mover.Level());
            out << "game " << number + 1 << ": " << who << ": " << choice.Failure << "\n";
            games.EndGame({true, choice.OtherAtFault},
                          choice.Termination == "time forfeit" ? rules::EndTimeUp
                          : choice.Termination == "normal"     ? rules::EndResign
                                                               : rules::EndUnknown);
            g.Tags.Set(game::TagTermination, choice.Termination);
            g.GameComment += "; " + who + ": " + choice.Failure;
            break;
        }

        // The referee: the move must be one of the position's legal moves.
        int found = -1;
        if (choice.Record.size() == static_cast<size_t>(legal.MoveSize)) {
            for (int i = 0; i < legal.Count() && found < 0; ++i) {
                if (rules::SameMove(g.Kind, legal.Record(i), choice.Record.data())) found = i;
            }
        }
        if (found < 0) {
            out << "game " << number + 1 << ": " << EngineName(index, mover.Level())
                << " played a move that is not legal at ply " << games.CurrentPly() + 1 << " (";
            if (choice.Record.empty()) {
                out << "no move";
            } else {
                for (size_t i = 0; i < choice.Record.size(); ++i)
                    out << (i ? " " : "") << int{choice.Record[i]};
            }
            out << "); the match stops\n";
            result.Lines = out.str();
            result.StopsMatch = true;
            games.CloseCollection();
            return result;
        }
        const int32_t charged = engine::ChargeMoveTime(mover.Level(), choice.TimeMs);
        clock.Used[static_cast<size_t>(side)] += charged;
        if (plan.AnyExternal) {
            const uint8_t* record = legal.Record(static_cast<int>(found));
            playedMoves.emplace_back(record, record + legal.MoveSize);
        }
        games.PlayMove(legal.ToDisplay[static_cast<size_t>(found)], true,
                       std::max<int32_t>(1, choice.TimeMs), &choice.Info);
        if (games.State() == rules::GameGoesOn && adjudicator.Judge(side, choice.Score)) {
            const int loser = adjudicator.Loser();
            const int toMove = g.CurrentPosition.SideToMove;
            if (loser < 0) {
                games.EndGame({false, false}, rules::EndDrawByPlayer);
            } else {
                games.EndGame({true, loser != toMove}, rules::EndResign);
            }
            g.Tags.Set(game::TagTermination, "adjudication");
            break;
        }
    }

    result.Outcome = g.Outcome;
    // Points of the first player, in half points: 1-0 is 2, a draw 1, 0-1 0.
    const int points = g.Outcome == 0 ? -1 : g.Outcome == 1 ? 2 : g.Outcome == 2 ? 1 : 0;
    engines[static_cast<size_t>(firstEngine)]->GameOver(points);
    engines[static_cast<size_t>(firstEngine ^ 1)]->GameOver(points < 0 ? -1 : 2 - points);
    std::ostringstream how;
    if (g.Outcome == 0) {
        how << "unfinished after " << games.CurrentPly() << " plies";
        // Stopped at the ply limit: the record says the game did not end.
        g.Tags.Set(game::TagTermination, "unterminated");
    } else {
        const std::string_view reason = rules::GameEndName(games.State());
        const std::string& termination = g.Tags[game::TagTermination];
        how << (!reason.empty()                                   ? std::string(reason)
                : !termination.empty() && termination != "normal" ? termination
                                                                  : std::string("ended"))
            << ", " << games.CurrentPly() << " plies";
    }
    out << "game " << number + 1 << "/" << s.Games << ": " << pairing << " "
        << rules::ResultTexts[g.Outcome] << " (" << how.str() << ", "
        << Seconds(support::SteadyMilliseconds() - gameStarted) << ")\n";
    result.Lines = out.str();
    if (!s.Out.empty()) result.Record = table.Writer.WriteGame(g, false);
    // Only the game being played is kept.
    games.CloseCollection();
    return result;
}

}  // namespace

int RunMatch(const MatchSettings& s, std::ostream& out, const MoveHook& hook) {
    SharedLog log;
    if (!s.Log.empty()) {
        log.File.open(s.Log, std::ios::binary | std::ios::trunc);
        if (!log.File) {
            out << "cannot write " << s.Log.string() << "\n";
            return ExitFailure;
        }
    }
    const bool anyExternal = !s.External[0].Arguments.empty() || !s.External[1].Arguments.empty();
    // One table per game played at once, each with its own players; an engine of another
    // program is started once per table.
    const int concurrency = std::clamp(s.Concurrency, 1, s.Games);
    std::vector<std::unique_ptr<GameTable>> tables;
    for (int t = 0; t < concurrency; ++t) {
        auto table = std::make_unique<GameTable>();
        for (int e = 0; e < 2; ++e) {
            auto& player = table->Players[static_cast<size_t>(e)];
            if (s.External[static_cast<size_t>(e)].Arguments.empty()) {
                player = std::make_unique<MatchEngine>(s, e);
                continue;
            }
            // The log tells the engines of the tables apart when there is more than one.
            std::string label = "engine" + std::to_string(e + 1);
            if (concurrency > 1) label += "/" + std::to_string(t + 1);
            auto external =
                std::make_unique<ExternalPlayer>(s, e, log.File.is_open() ? &log : nullptr, label);
            const std::string problem = external->Start();
            if (!problem.empty()) {
                out << problem << "\n";
                return ExitFailure;
            }
            player = std::move(external);
        }
        tables.push_back(std::move(table));
    }
    std::vector<Opening> openings;
    if (s.Openings.empty()) {
        openings.push_back({s.Kind, s.Opt, std::nullopt, {}, {}});
    } else {
        openings = ReadOpenings(s, out);
        if (openings.empty()) {
            out << "no start position in " << s.Openings.string() << "\n";
            return ExitFailure;
        }
    }
    // A start position of the openings' own is refused before any game to an engine that can
    // not be given one.
    for (size_t e = 0; e < 2; ++e) {
        const MatchPlayer& player = *tables[0]->Players[e];
        if (player.TakesPositions()) continue;
        for (const Opening& o : openings) {
            if (!o.Start) continue;
            auto r = std::make_unique<rules::Rules>();
            r->SetupGame(o.Kind, o.Opt);
            if (IsOwnStart(*r, *o.Start)) continue;
            out << "--engine" << e + 1 << ": " << player.Identity()
                << " takes no start position (an engine of the xboard protocol's first version "
                   "has no setboard): it plays from the game's own start only\n";
            return ExitFailure;
        }
    }

    std::ofstream gameFile;
    if (!s.Out.empty()) {
        gameFile.open(s.Out, std::ios::binary | std::ios::trunc);
        if (!gameFile) {
            out << "cannot write " << s.Out.string() << "\n";
            return ExitFailure;
        }
    }

    MatchPlan plan{s, openings, {}, anyExternal, hook};
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &plan.Today);

    // Per engine: all games, and as the first and as the second player.
    std::array<Tally, 2> total;
    std::array<std::array<Tally, 2>, 2> bySide;
    std::array<Timing, 2> timing;
    int unfinished = 0;
    const uint64_t matchStarted = support::SteadyMilliseconds();

    // The games are handed out in order to the tables as they become free. A finished game
    // waits until the games before it are reported: the lines, the games file and the totals
    // come in game order, as when the games are played one after the other.
    std::mutex lock;
    int nextGame = 0;      // the next game to hand out
    int nextReport = 0;    // the next game to report
    bool stopped = false;  // the match stops: no more games are handed out
    int code = ExitOk;
    std::vector<std::optional<GameResult>> results(static_cast<size_t>(s.Games));
    // Reports the finished games that are next in order; called with the lock held.
    const auto report = [&] {
        while (!stopped && nextReport < s.Games && results[static_cast<size_t>(nextReport)]) {
            GameResult& r = *results[static_cast<size_t>(nextReport)];
            ++nextReport;
            out << r.Lines;
            out.flush();
            for (size_t e = 0; e < 2; ++e)
                timing[e].Add(r.EngineTiming[e]);
            if (r.StopsMatch) {
                stopped = true;
                code = ExitFailure;
                break;
            }
            if (r.Outcome == 0) {
                ++unfinished;
            } else {
                // Points of the first player, in half points: 1-0 is 2, a draw 1, 0-1 0.
                const int points = r.Outcome == 1 ? 2 : r.Outcome == 2 ? 1 : 0;
                const auto firstEngine = static_cast<size_t>(r.FirstEngine);
                total[firstEngine].Add(points);
                total[firstEngine ^ 1].Add(2 - points);
                bySide[firstEngine][0].Add(points);
                bySide[firstEngine ^ 1][1].Add(2 - points);
            }
            // Each game is added to the file as it is reported, so that a long match leaves
            // its games behind as it goes.
            if (gameFile.is_open()) {
                gameFile << r.Record;
                gameFile.flush();
                if (!gameFile) {
                    out << "cannot write " << s.Out.string() << "\n";
                    stopped = true;
                    code = ExitFailure;
                }
            }
            r = {};
        }
    };
    const auto play = [&](GameTable& table) {
        for (;;) {
            int number = 0;
            {
                const std::lock_guard<std::mutex> guard(lock);
                if (stopped || nextGame >= s.Games) return;
                number = nextGame++;
            }
            GameResult result = PlayGame(plan, table, number);
            const std::lock_guard<std::mutex> guard(lock);
            results[static_cast<size_t>(number)] = std::move(result);
            report();
        }
    };
    if (concurrency == 1) {
        play(*tables[0]);
    } else {
        std::vector<std::thread> threads;
        for (auto& table : tables)
            threads.emplace_back(play, std::ref(*table));
        for (std::thread& thread : threads)
            thread.join();
    }
    if (code != ExitOk) return code;

    const Tally& one = total[0];
    out << "games " << s.Games << " in " << Seconds(support::SteadyMilliseconds() - matchStarted)
        << "\n";
    for (int e = 0; e < 2; ++e) {
        const auto& sides = bySide[static_cast<size_t>(e)];
        out << EngineName(e, tables[0]->Players[static_cast<size_t>(e)]->Level()) << ": "
            << total[static_cast<size_t>(e)].Text() << " (as first player " << sides[0].Text()
            << ", as second player " << sides[1].Text() << ")\n";
    }
    for (int e = 0; e < 2; ++e)
        out << "Engine " << e + 1 << " timing: " << timing[static_cast<size_t>(e)].Text() << "\n";
    if (unfinished > 0) out << "unfinished " << unfinished << " (not counted)\n";
    const int counted = one.Wins + one.Draws + one.Losses;
    std::ostringstream score;
    score << std::fixed << std::setprecision(1) << one.Wins + 0.5 * one.Draws << "/" << counted;
    if (counted > 0) {
        score << " (" << std::setprecision(1) << 100.0 * (one.Wins + 0.5 * one.Draws) / counted
              << "%)";
    }
    out << "score of engine 1: " << score.str() << "\n";
    const EloEstimate elo = EstimateElo(one.Wins, one.Draws, one.Losses);
    std::ostringstream eloText;
    eloText << std::showpos << std::fixed << std::setprecision(1);
    if (elo.Finite) {
        eloText << elo.Difference << std::noshowpos << " +/- " << elo.Margin << " (95%)";
    } else if (counted > 0) {
        eloText << (elo.Difference > 0 ? "+inf" : "-inf") << " (one side scored everything)";
    } else {
        eloText.str("none (no game finished)");
    }
    out << "Elo difference: " << eloText.str() << "\n";
    return ExitOk;
}

int MatchCommand(OptionReader& options, std::ostream& out) {
    MatchSettings s;
    const GameChoice game = ReadGameChoice(options);
    s.Kind = game.Kind;
    s.Opt = game.Opt;
    s.Games = static_cast<int>(options.Integer("games", 1, 1000000).value_or(2));
    auto level = [](const std::string& flag, const std::string& text) {
        engine::Level l = engine::DefaultLevel();
        if (!engine::ParseLevelText(text, l)) {
            throw UsageError("--" + flag + ": \"" + text + "\" is not a level");
        }
        return l;
    };
    const std::string common = options.Text("level").value_or("depth 4");
    const std::optional<std::string> level1 = options.Text("level1");
    const std::optional<std::string> level2 = options.Text("level2");
    s.Levels[0] = level(level1 ? "level1" : "level", level1.value_or(common));
    s.Levels[1] = level(level2 ? "level2" : "level", level2.value_or(common));
    for (int e = 0; e < 2; ++e) {
        const std::string flag = "option" + std::to_string(e + 1);
        for (const std::string& text : options.Texts(flag)) {
            const size_t equals = text.find('=');
            if (equals == std::string::npos || equals == 0) {
                throw UsageError("--" + flag + " needs NAME=VALUE, not \"" + text + "\"");
            }
            s.Options[static_cast<size_t>(e)].emplace_back(text.substr(0, equals),
                                                           text.substr(equals + 1));
        }
    }
    // Engines of other programs: their command lines, protocols and options.
    for (int e = 0; e < 2; ++e) {
        const std::string number = std::to_string(e + 1);
        engines::EngineCommand& external = s.External[static_cast<size_t>(e)];
        if (auto command = options.Text("engine" + number)) {
            std::string problem;
            const auto words = engines::SplitCommandLine(*command, &problem);
            if (!words) throw UsageError("--engine" + number + ": " + problem);
            external.Arguments = *words;
        }
        if (auto protocol = options.Text("proto" + number)) {
            if (*protocol != "uci" && *protocol != "usi" && *protocol != "xboard")
                throw UsageError("--proto" + number + ": \"" + *protocol +
                                 "\" is not spoken (uci, usi or xboard)");
            external.Protocol = *protocol;
        }
        for (const std::string& text : options.Texts("engine-option" + number)) {
            const size_t equals = text.find('=');
            if (equals == std::string::npos || equals == 0)
                throw UsageError("--engine-option" + number + " needs NAME=VALUE, not \"" + text +
                                 "\"");
            external.Options.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        }
        if (external.Arguments.empty() && !external.Options.empty())
            throw UsageError("--engine-option" + number + " needs --engine" + number);
    }
    s.ResignScore = static_cast<int>(options.Integer("resign-score", 1, 100000).value_or(1000));
    s.ResignMoves = static_cast<int>(options.Integer("resign-moves", 1, 10000).value_or(0));
    s.DrawScore = static_cast<int>(options.Integer("draw-score", 0, 100000).value_or(10));
    s.DrawMoves = static_cast<int>(options.Integer("draw-moves", 1, 10000).value_or(0));
    if (auto file = options.Text("log")) s.Log = *file;
    if (auto file = options.Text("openings")) s.Openings = *file;
    if (auto file = options.Text("out")) {
        s.Out = *file;
        const std::string ext = UpperExtension(s.Out);
        if (ext != ".PGN" && ext != ".PDN")
            throw UsageError("--out: games go to .pgn or .pdn files");
    }
    s.Seed = static_cast<uint32_t>(options.Integer("seed", 0, UINT32_MAX).value_or(1));
    s.MaxPlies = static_cast<int>(options.Integer("max-plies", 1, 100000).value_or(1000));
    s.Concurrency = static_cast<int>(options.Integer("concurrency", 1, 256).value_or(1));
    options.Finish();
    s.ProgramDir = support::ProgramDirectory();
    return RunMatch(s, out);
}

}  // namespace tvx::cli
