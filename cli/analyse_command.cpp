/*
 * Analyses one position from the command line and prints the lines found, the best move and the
 * search figures. AnalyseCommand reads the position and limits, sets up the table, host and
 * engine, and starts the search. While it runs, the engine calls back into AnalyseHost, which
 * prints each line at once. Rules object and table are shared by the host and the engine, so the
 * host has to be attached to the engine before the search starts.
 */
#include <iomanip>
#include <sstream>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/position_options.h"
#include "engine/levels.h"
#include "engine/options.h"
#include "engine/reports.h"
#include "engine/search.h"
#include "rules/notation.h"
#include "support/clock.h"

namespace tvx::cli {

namespace {

// The command line's host: the steady clock, no events, and every root line printed as the
// search finds it.
class AnalyseHost : public engine::EngineHost {
  public:
    AnalyseHost(rules::Rules& rules, engine::TranspositionTable& table, std::ostream& out)
        : rules_(rules), table_(table), out_(out) {}

    // The engine needs its host when it is built, so the host learns of the engine afterwards.
    // ReportLine uses the pointer unchecked.
    void Attach(engine::Engine& engine) { engine_ = &engine; }

    uint64_t TickMs() override { return support::SteadyMilliseconds(); }

    void ReportLine(int move, int score, int bound) override {
        engine::Engine& e = *engine_;
        const int index =
            lines_.AddLine(rules_, &table_, engine::RootLineSource(e, move, score, bound));
        const engine::LineRecord& line = lines_[index];

        // Formatting in a separate stream keeps fixed and setprecision from sticking to out_,
        // which later prints the total time. An ElapsedMs of 1234 shows as 1.234.
        std::ostringstream text;
        text << "depth " << int{line.Depth} << "/" << int{line.SelectiveDepth} << " score "
             << engine::ScoreText(line.Score, false, engine::ScoreMode::Display, line.Bound)
             << " time " << std::fixed << std::setprecision(3) << line.ElapsedMs / 1000.0
             << " nodes " << e.Nodes << " pv";
        const auto moves = engine::LineMoveTexts(
            rules_, e.RootPosition, line, [](const rules::Rules& r, const uint8_t* m) {
                return rules::MoveToText(r, m, false, rules::NotationSettings{});
            });
        for (const std::string& m : moves)
            text << " " << m;
        const std::string reason = engine::ReasonText(line.Reason);
        if (!reason.empty()) text << " (" << reason << ")";
        out_ << text.str() << "\n";
    }

  private:
    rules::Rules& rules_;
    engine::TranspositionTable& table_;
    std::ostream& out_;
    engine::Engine* engine_ = nullptr;
    engine::LineList lines_;
};

// The limits a level gives a search that analyses without a clock running.
engine::SearchLimits LimitsOfLevel(const engine::Level& level, const rules::Rules& r) {
    using namespace engine::LevelType;
    // Zero in a field means no such limit, which is why the cases below raise their values to at
    // least 1.
    engine::SearchLimits limits;
    switch (level.Type) {
        case FixedDepth:
            limits.Depth = level.Depth;
            break;
        case WinIn:
            // A win in 3 needs three own moves and two replies between them: 2 * 3 - 1 = 5 plies.
            limits.Depth = 2 * level.WinIn - 1;
            break;
        case Minimal:
        case Equal:
        case Average:
        case Maximal:
            if (level.ByNodes) {
                // The maximum is taken while the number is signed; a negative one cast first would
                // become a huge limit.
                limits.Nodes = static_cast<uint64_t>(std::max<int64_t>(1, level.Nodes));
            } else {
                limits.MoveTimeMs = std::max<uint32_t>(1, level.Time);
            }
            break;
        case Hourglass:
        case TimeControl: {
            engine::LevelClockState clock;
            clock.SideToMove = r.Current.SideToMove;
            clock.MaxGameLength = r.Geo.MaxGameLength;
            clock.AverageGameLength = r.Geo.AverageGameLength;
            // Both sides get the same level, and the soft budget worked out for the side to move
            // becomes a plain time for this one move.
            const engine::LevelLimits l = engine::UpdateLevelLimits({level, level}, clock);
            limits.MoveTimeMs = static_cast<uint64_t>(std::max<int64_t>(1, l.SoftBudget));
            break;
        }
        default:
            break;  // infinite: only the other options limit the search
    }
    return limits;
}

}  // namespace

int AnalyseCommand(OptionReader& options, std::ostream& out) {
    auto r = ReadPosition(options, out);
    engine::SearchLimits limits;
    if (auto text = options.Text("level")) {
        engine::Level level = engine::DefaultLevel();
        if (!engine::ParseLevelText(*text, level)) {
            throw UsageError("--level: \"" + *text + "\" is not a level");
        }
        limits = LimitsOfLevel(level, *r);
    }
    // A single option replaces only its own field of the level: "depth 6" with --depth 8 searches
    // to 8, while adding --movetime keeps the depth and limits the time as well.
    if (auto v = options.Integer("depth", 1, engine::MaxPly)) limits.Depth = static_cast<int>(*v);
    if (auto v = options.Integer("movetime", 1, 1L << 40))
        limits.MoveTimeMs = static_cast<uint64_t>(*v);
    if (auto v = options.Integer("nodes", 1, 1L << 50)) limits.Nodes = static_cast<uint64_t>(*v);
    const int multiPV = static_cast<int>(options.Integer("multipv", 1, 512).value_or(1));
    const int hashMb =
        static_cast<int>(options.Integer("hash", 0, 2048).value_or(engine::CommandLineHashMb));
    // Has to follow the last option read, so a new option belongs above this line.
    options.Finish();
    // An infinite level alone also ends up here and gets depth 6, since nothing would stop the
    // search.
    if (limits.Depth == 0 && limits.MoveTimeMs == 0 && limits.Nodes == 0) limits.Depth = 6;

    engine::TranspositionTable table;
    table.UpdateHashMemoryLimit();
    // The product is formed in 64 bits because 2048 MB is 2^31 bytes, too much for an int. For 16
    // MB the argument is 16777216 / 10 = 1677721.
    table.AllocateHash(static_cast<uint32_t>(static_cast<uint64_t>(hashMb) * 1048576 / 10));
    if (hashMb == 0) table.SetEnabled(false, 0);
    r->ResetRepetitions(r->Current);

    AnalyseHost host(*r, table, out);
    engine::Engine engine(*r, table, host);
    host.Attach(engine);
    engine.Options.MultiPV = multiPV;
    engine.Clock.Reset();
    const int best = engine.Analyse(limits);
    // A negative index means there was no move to choose; that is a valid answer, not an error.
    if (best < 0) {
        out << "no moves\n";
        return ExitOk;
    }
    // best is an index into the move list, so the list is generated and filtered again before
    // MoveAt can turn it into a move.
    r->GenerateMoves();
    r->LegalMoves(false);
    const double seconds = engine.ElapsedMs / 1000.0;
    out << "best " << rules::MoveToText(*r, r->MoveAt(best), false, rules::NotationSettings{})
        << "\n";
    out << "nodes " << engine.Nodes << "\n";
    out << "time " << seconds << "\n";
    // A search too short to measure prints 0 instead of dividing by zero.
    out << "nps " << (seconds > 0 ? static_cast<uint64_t>(engine.Nodes / seconds) : 0) << "\n";
    const std::string_view stop = engine::StopReasonText(engine.StopReason);
    if (!stop.empty()) out << "stop " << stop << "\n";
    return ExitOk;
}

}  // namespace tvx::cli
