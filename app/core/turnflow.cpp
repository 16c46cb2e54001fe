/*
 * Drives a game from turn to turn. PlayMove records a move and charges the clock, TurnDecision
 * picks who acts next, and StartEngine runs searches in a loop, with the program's own engine or
 * through RunExternalSearch. EngineMode is the shared state: 0 idle, 1 analysis, 2 search for a
 * move to play, 3 replay. Searches pump window events, so commands can arrive in the middle of
 * one; those that change the game go through WhenIdle, which stops the search and runs them once
 * it has unwound. Redraws are requested by slot number.
 */
#include "app/core/turnflow.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "app/core/speedmark.h"
#include "engine/levels.h"
#include "engines/limits.h"
#include "game/tables.h"
#include "support/clock.h"

namespace tvx::app {

namespace {

// Leaf reasons that say the line ends in a draw the engine cannot avoid or win.
bool DrawishReason(uint8_t reason) {
    return reason == engine::LeafGameRepetition || reason == engine::LeafSearchRepetition ||
           reason == engine::LeafNoPieceDraw || reason == engine::LeafStalemate;
}

// Joins the two 32-bit hash halves, lock on top: lock 1 and key 2 give 0x100000002. The key ties
// excluded moves and root move orders to the position they were made for.
uint64_t PositionKey(const rules::Position& p) {
    return (static_cast<uint64_t>(p.HashLock) << 32) | p.HashKey;
}

}  // namespace

std::tm LocalNow() {
    // localtime_r fills the caller's own structure, unlike localtime, which returns a shared
    // static one.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

TurnFlow::TurnFlow(TurnFlowUi& ui, GameSounds& sounds, std::filesystem::path programDir,
                   std::function<uint64_t()> tickMs)
    : ui_(ui),
      sounds_(sounds),
      tickMs_(tickMs ? std::move(tickMs) : std::function<uint64_t()>(support::SteadyMilliseconds)),
      rules_(std::make_unique<rules::Rules>()),
      session_(*rules_, *this, std::move(programDir)),
      game_(*rules_, *this),
      clock_(session_.Searcher.Clock, *this),
      slots_([this] { return Now(); }) {
    // The engine starts idle with its clock reset. The initialisers above pass earlier members on
    // to later ones (rules to session and game, the session's clock to clock_), so the order in
    // which the class declares them matters.
    session_.Searcher.EngineMode = 0;
    session_.Searcher.Clock.Reset();
    game_.Book = &session_.Book;
    // A move completed on the board is played like any other.
    game_.PlaySelected = [this](uint16_t move) { PlayMove(move, false); };
}

TurnFlow::~TurnFlow() = default;

// ---- The turn ----

void TurnFlow::PlayMove(uint16_t move, bool byEngine) {
    // The move is an index into the candidate list or NullMove. Sound and slide are taken from its
    // record first, because game_.PlayMove then advances the position that the record belongs to.
    if (!HasGame()) return;
    engine::Engine& e = Engine();
    // 1. A person's move during analysis waits until the search has unwound; while the engine
    // thinks for its own move or replays the game, the person has no move.
    if (!byEngine && Searching()) {
        // Only an analysis parks a move. There is room for one, so a second move made before the
        // search has unwound replaces the first.
        if (e.EngineMode == 1) {
            parkedMove_ = move;
            e.RequestStop(engine::SearchMoveWaits);
        }
        return;
    }
    if (!byEngine && e.EngineMode == 3) return;
    game::TGame& g = game_.Game();
    const game::CandidateList& candidates = game_.Candidates();
    // NullMove passes this bounds test on purpose; it has no record, and therefore neither sound
    // nor slide.
    if (move != game::NullMove && move >= candidates.Count()) return;

    // 2. The move's sound.
    const uint8_t* record =
        move == game::NullMove ? nullptr : candidates.Record(candidates.ToGenerator[move]);
    int sound = -1;
    if (record != nullptr) {
        sound = SoundEvent::Move;
        switch (g.Kind) {
            case rules::GameKind::Draughts: {
                rules::DraughtsMove m;
                // The record is raw bytes, so it is copied into a typed move instead of being read
                // through a cast pointer, which would depend on alignment.
                std::memcpy(&m, record, sizeof m);
                if (m.Jumps() > 0) sound = SoundEvent::Capture;
                break;
            }
            case rules::GameKind::Chess:
            case rules::GameKind::Shogi:
            case rules::GameKind::Jungle: {
                rules::PieceMove m;
                std::memcpy(&m, record, sizeof m);
                // Castling is tested first, so its sound wins whatever Victim holds. En passant is
                // tested by its own code, so it counts as a capture even with Victim at 0.
                if (m.Special == rules::SpecialCastle0 || m.Special == rules::SpecialCastleMaxX) {
                    sound = SoundEvent::Castle;
                } else if (m.Victim != 0 || m.Special == rules::SpecialEnPassant) {
                    sound = SoundEvent::Capture;
                }
                break;
            }
            default:
                break;
        }
    }
    if (sound >= 0) PlayGameSound(sound);
    // 3. The board slides the piece.
    if (record != nullptr && MoveStarts) {
        // The receiver gets its own copy of the bytes, since the candidate list changes as the
        // game goes on.
        MoveStarts(std::vector<uint8_t>(record, record + candidates.MoveSize));
    }

    // 4-7. Record the move with its time and the engine's line; the game code refreshes the
    // position, classifies the opening and ends a finished game.
    game::EngineMoveInfo info;
    if (byEngine) {
        info.Searched = e.SearchResult != engine::SearchDecided;
        // The last line is the engine's latest word, and entry 0 does not count as a result: with
        // Count() at 3 the move gets lines_[2], with Count() at 1 it gets no line.
        if (lines_.Count() > 1) info.Line = lines_[lines_.Count() - 1];
        info.Stats = {e.Info, e.ElapsedMs, e.Nodes};
    }
    // Kept so that the code below can tell a game ended by this move from one that already had a
    // result, for which AfterGameEnded must not run again.
    const uint8_t outcomeBefore = g.Outcome;
    // When the move is not played, the board is redrawn from the unchanged game, and mode 0 ends
    // an engine run that may be under way.
    if (!game_.PlayMove(move, byEngine, 0, byEngine ? &info : nullptr)) {
        slots_.RequestRefresh(ReportSlots::Board);
        e.EngineMode = 0;
        return;
    }
    // An engine's move is charged with its measured search time, capped so that the cast to 32
    // bits cannot wrap; a person's move passes -1 in its place.
    const int32_t time = clock_.ChargeMove(
        byEngine ? static_cast<int32_t>(std::min<uint64_t>(e.ElapsedMs, INT32_MAX)) : -1);
    // The time is stored in the move's node before RecomputeClock, which works out the totals from
    // the game.
    if (time != 0 && game_.CurrentNode() != nullptr) game_.CurrentNode()->Time = time;
    clock_.SetClockState(game::ClockState::Stopped);
    RecomputeClock();

    // 8. Who moves next, or the end of the game.
    if (game_.State() != rules::GameGoesOn) {
        e.EngineMode = 0;
        // Set before AfterGameEnded, which picks the closing sound by it.
        endReason_ = game_.State();
        if (g.Outcome != outcomeBefore) AfterGameEnded();
        ui_.GameChanged();
        return;
    }
    TurnDecision();
}

// Settles who acts in the position reached: an engine that plays the side to move, otherwise the
// automatic analysis, otherwise nobody. Without a game, a legal move or an open result the mode
// drops to 0, except that a replay keeps its mode 3.
void TurnFlow::TurnDecision() {
    engine::Engine& e = Engine();
    if (!HasGame() || game_.State() != rules::GameGoesOn || game_.Candidates().Count() == 0 ||
        game_.Game().Outcome != 0) {
        if (e.EngineMode != 3) e.EngineMode = 0;
        return;
    }
    // The clock is started first because StartEngine, when it begins a new run, returns only after
    // that run has ended.
    clock_.SetClockState(game::ClockState::Running);
    const game::TGame& g = game_.Game();
    const int side = g.CurrentPosition.SideToMove == 1 ? 1 : 0;
    if (game::EnginePlays(g.PlayerType[static_cast<size_t>(side)])) {
        StartEngine(2);
    } else if (AutomaticAnalysis) {
        StartEngine(1);
    } else {
        e.EngineMode = 0;
    }
}

// Starts a run and stays in it until no engine has anything left to do, which can cover many
// moves. Modes other than 1 and 2 are ignored.
void TurnFlow::StartEngine(uint8_t mode) {
    engine::Engine& e = Engine();
    if (mode != 1 && mode != 2) return;
    // Reached when a move or command inside the run asks for an engine. Only the mode changes; the
    // loop further up the call stack reads it, so searches do not nest.
    if (running_) {  // the active run continues in the requested mode
        e.EngineMode = mode;
        return;
    }
    if (!HasGame() || game_.Candidates().Count() == 0 || e.EngineMode == 3) return;
    running_ = true;
    e.EngineMode = mode;
    for (;;) {
        PrepareEngine();
        ui_.MenusChanged();
        try {
            const game::InstalledEngine* installed = EngineForMode(e.EngineMode);
            // HandOverToOtherEngine compares against this name. The empty name stands for the
            // program's own engine.
            searchingEngine_ = installed != nullptr ? installed->Name : std::string();
            if (installed != nullptr)
                RunExternalSearch(*installed);
            else
                e.RunSearch();
        } catch (...) {
            // The engine is idle again (RunSearch guarantees it); the run ends.
        }
        // The search has returned by now, so the queued commands may change the game, select
        // another one or set a new mode before the loop decides whether to go on.
        RunDeferred();
        // A move handed over made another engine's turn: the run goes on with that one.
        if (resumeMode_ != 0) {
            // A mode that a queued command has just set takes precedence over the one saved at the
            // handover.
            if (e.EngineMode == 0) e.EngineMode = resumeMode_;
            resumeMode_ = 0;
        }
        if ((e.EngineMode != 1 && e.EngineMode != 2) || !HasGame() ||
            game_.Candidates().Count() == 0) {
            break;
        }
    }
    // A replay keeps its mode; otherwise the engine is idle from here on. The flags are cleared
    // before MenusChanged so that the menus see the run as over.
    if (e.EngineMode != 3) e.EngineMode = 0;
    running_ = false;
    abortRun_ = false;
    ui_.MenusChanged();
    slots_.RequestRefresh(ReportSlots::Board);
}

// The stop request ends the current search. The flag outlives it, so PrepareEngine clears the mode
// if another search is about to follow; StartEngine resets the flag at the end of the run.
void TurnFlow::AbortRun() {
    if (!running_) return;
    abortRun_ = true;
    Engine().RequestStop(engine::SearchAbort);
}

void TurnFlow::RequestStop(uint8_t result) {
    // Without a search the request is dropped, so that it cannot be left over for the next one.
    if (Searching()) Engine().RequestStop(result);
}

// Sets up one search: root position, level, limits and excluded moves. It runs before the first
// search of each round in StartEngine, and again after a move when the same engine carries on.
void TurnFlow::PrepareEngine() {
    engine::Engine& e = Engine();
    game::TGame& g = game_.Game();
    session_.PrepareSearch();
    rules_->CopyPosition(g.CurrentPosition, rules_->Current);
    // The clock is recomputed before clock_.Limits() is read below, so the budget fits the
    // position about to be searched.
    RecomputeClock();
    const int side = g.CurrentPosition.SideToMove == 1 ? 1 : 0;
    e.LevelInForce = engine::LevelInForce(g.Levels, g.PlayerLevels, side);
    e.LevelBudget = clock_.Limits();
    e.Limits = {};
    if (gameAnalysis_) {
        // Game analysis gives every position the per-move limit of the level in force; a level
        // without one (infinite, time controls) gets five seconds a position.
        const engine::Level& level = e.LevelInForce;
        using namespace engine::LevelType;
        if (level.Type == FixedDepth) {
            // At least one ply, so a stored depth of 0 still gives a search.
            e.Limits.Depth = std::max<int>(1, level.Depth);
        } else if ((level.Type >= Minimal && level.Type <= Maximal) && level.ByNodes != 0) {
            // The node test stands before the time test because a Maximal level falls into both
            // type ranges; with ByNodes set, its node count decides.
            e.Limits.Nodes = static_cast<uint64_t>(std::max<int64_t>(1, level.Nodes));
        } else if (level.Type >= Hourglass && level.Type <= Maximal && level.Time > 0) {
            e.Limits.MoveTimeMs = level.Time;
        } else {
            // Also taken when a level's type has a time but the time is 0 or less.
            e.Limits.MoveTimeMs = 5000;
        }
    }
    // "Analyse Next" leaves moves out in the position it was asked for only.
    if (PositionKey(g.CurrentPosition) == excludedKey_ && ExcludedMoves() > 0) {
        // One flag per root move, in candidate order. The key comparison keeps flags set in one
        // position from being applied to the moves of another.
        e.RootExcluded.assign(excluded_.begin(), excluded_.end());
    } else {
        e.RootExcluded.clear();
    }
    // Afterwards, tests such as Count() > 1 speak of this search only, not of lines left from the
    // previous one.
    lines_.Reset();
    // Commands are waiting for the engine to stop, or the program closes: the run ends here.
    if (!deferred_.empty() || abortRun_) e.EngineMode = 0;
}

void TurnFlow::RunDeferred() {
    // Marks the run as being between two searches while the commands execute.
    handingOver_ = true;
    while (!deferred_.empty()) {
        std::vector<std::function<void()>> commands;
        // The queue is swapped out first because a command may add another one, which would
        // invalidate iterators into the vector being walked. The outer loop picks up such
        // additions.
        commands.swap(deferred_);
        for (auto& command : commands)
            command();
    }
    handingOver_ = false;
}

// Runs the command at once, or queues it and aborts the search. A queued command runs after the
// caller has returned, so it has to capture values rather than references to locals and check the
// game's state again.
void TurnFlow::WhenIdle(std::function<void()> command) {
    if (!Searching()) {
        command();
        return;
    }
    deferred_.push_back(std::move(command));
    Engine().RequestStop(engine::SearchAbort);
}

// ---- Engines of other programs ----

const game::InstalledEngine* TurnFlow::EngineForMode(uint8_t mode) const {
    // A null result sends StartEngine to the program's own search. That also covers a player or
    // analysis engine whose name is not among the installed ones.
    if (Installed == nullptr || !HasGame()) return nullptr;
    const game::TGame& g = game_.Game();
    if (mode == 2) {
        const int side = g.CurrentPosition.SideToMove == 1 ? 1 : 0;
        if (g.PlayerType[static_cast<size_t>(side)] != game::PlayerEngine) return nullptr;
        // For an engine player, the name in the White or Black tag is also the key under which the
        // engine is looked up.
        return Installed->Find(g.Tags[side == 0 ? game::TagWhite : game::TagBlack]);
    }
    // The game analysis and "Analyse Next" are the program's own engine's.
    if (mode != 1 || gameAnalysis_ || Installed->AnalysisEngine.empty()) return nullptr;
    const game::InstalledEngine* installed = Installed->Find(Installed->AnalysisEngine);
    // An analysis engine that cannot handle this game is passed over silently. For a playing
    // engine RunExternalSearch makes the same check and shows an error instead.
    if (installed == nullptr ||
        !engines::NotationFor(installed->Protocol, installed->Variants, g.Kind, g.Rules))
        return nullptr;
    return installed;
}

// Shuts the engine down and, if the game is still open, ends it with a decisive result. The error
// is shown in either case.
void TurnFlow::ExternalEngineFailed(const std::string& name, const std::string& failure,
                                    const std::string& termination) {
    external_.Quit(name);
    const std::string message = name + ": " + failure;
    if (HasGame() && game_.Game().Outcome == 0) {
        game::TGame& g = game_.Game();
        // The termination text selects the reason by exact match. EndTimeUp also makes
        // AfterGameEnded play the time-up sound.
        endReason_ = termination == "time forfeit" ? rules::EndTimeUp : rules::EndUnknown;
        game_.EndGame(rules::GameVerdict{true, false}, endReason_);
        // Tag and comment are written before AfterGameEnded, which may save the document and begin
        // a new game. An existing comment is kept and joined with "; ".
        g.Tags.Set(game::TagTermination, termination);
        g.GameComment += (g.GameComment.empty() ? "" : "; ") + message;
        AfterGameEnded();
    }
    ui_.ShowError(message);
}

// Each pass of the outer loop is one search: work out level and line, wait for the engine, poll
// it, then act on the result. It loops again for a restart or for the next move of the same
// engine, and returns when the run ends or another engine takes over.
void TurnFlow::RunExternalSearch(const game::InstalledEngine& installed) {
    engine::Engine& e = Engine();
    // Whatever happens, the engine is idle afterwards, as after the program's own search.
    struct Idle {
        TurnFlow& flow;
        // As a destructor this covers every return and also an exception. It clears the mode,
        // which is why HandOverToOtherEngine saves the next one in resumeMode_.
        ~Idle() {
            flow.Engine().EngineMode = 0;
            flow.RefreshMenus();
        }
    } idle{*this};
    const std::string& name = installed.Name;
    for (;;) {
        // A copy, because handling events can change EngineMode; a difference between the two
        // means that this search is no longer wanted.
        const uint8_t mode = e.EngineMode;
        if ((mode != 1 && mode != 2) || !HasGame()) return;
        const game::TGame& g = game_.Game();
        const int side = g.CurrentPosition.SideToMove == 1 ? 1 : 0;
        const std::optional<engines::ProtocolNotation> notation =
            engines::NotationFor(installed.Protocol, installed.Variants, g.Kind, g.Rules);
        if (!notation) {
            ui_.ShowError(name + " does not play " + std::string(rules::KindName(g.Kind)) + " (" +
                          g.Rules.Name + ")");
            return;
        }
        // The level of the side to move as the protocol says it; an analysis has none.
        engines::EngineSearch search;
        // Negative means no time limit. An analysis keeps it, so only a stop request can put it on
        // a deadline.
        int64_t waitMs = -1;
        if (mode == 2) {
            const std::array<engine::Level, 2> levels{
                engine::LevelInForce(g.Levels, g.PlayerLevels, 0),
                engine::LevelInForce(g.Levels, g.PlayerLevels, 1)};
            const std::optional<engines::ProtocolLevel> level = engines::LevelForProtocol(
                levels[static_cast<size_t>(side)], levels, clock_.LevelState());
            if (!level) {
                ui_.ShowError(name + ": " +
                              engines::RefusedLevelText(levels[static_cast<size_t>(side)]));
                SetClockEngineState(0);
                return;
            }
            search.Limits = level->Limits;
            waitMs = level->WaitMs + engines::GraceMs(level->WaitMs);
        } else {
            search.Limits.Infinite = true;
        }
        // Gives the engine the game up to the current ply as a start position and a move list in
        // its own notation, not just the bare position.
        const GameLine line = LineForEngine(*rules_, g, game_.CurrentPly(), *notation);
        search.Variant = notation->Variant;
        search.StartFen = line.StartText;
        search.Moves = line.Moves;
        search.WhiteToMove = side == 0;

        // The engine, started on its own thread when it is not running yet.
        std::string problem;
        engines::ExternalEngine* engine = nullptr;
        ui_.ShowStatus("Starting " + name + "...");
        for (;;) {
            // A null engine with an empty problem means it is still starting, so the loop keeps
            // the windows alive and asks again every 10 ms. A problem text ends the wait.
            engine = external_.Ready(installed, problem);
            if (engine != nullptr || !problem.empty()) break;
            ProcessEvents();
            // A changed mode, an aborted run or a waiting command gives up the wait.
            if (e.EngineMode != mode || abortRun_ || !deferred_.empty()) {
                ui_.ShowStatus("");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ui_.ShowStatus("");
        if (engine == nullptr) {
            // A failed start costs the game only when the engine was to move; in an analysis it is
            // just reported.
            if (mode == 2)
                ExternalEngineFailed(name, "the engine did not start: " + problem,
                                     "engine crashed");
            else
                ui_.ShowError(name + ": the engine did not start: " + problem);
            return;
        }

        if (!line.StartText.empty() && !engine->TakesPositions()) {
            ui_.ShowError(name + " plays only from the game's own start position");
            SetClockEngineState(0);
            return;
        }

        // The search, with the windows live between two polls.
        const rules::Position root = g.CurrentPosition;
        // The windows replay the engine's lines from its root.
        e.RootPosition = root;
        // The poll loop takes any other value here as a wish to stop, and the switch after the
        // loop uses it to choose what happens next.
        e.SearchResult = engine::SearchRunning;
        e.StopReason = engine::StopNone;
        e.Nodes = 0;
        e.ElapsedMs = 0;
        e.Info = {};
        // The Move List's scores: of the root moves the engine reported lines for, this search.
        const size_t rootMoves = static_cast<size_t>(game_.Candidates().Count());
        // One entry per root move in candidate order. NoScore keeps moves without a report apart
        // from those that scored 0.
        e.RootScore.assign(rootMoves, engine::NoScore);
        e.RootBound.assign(rootMoves, engine::BoundExact);
        e.RootDepth.assign(rootMoves, 0);
        SetClockEngineState(mode);
        const auto onInfo = [&](const engines::SearchInfo& info) {
            // Negative counts mean that the engine did not give the value, so the previous one
            // stays. Depth is capped to fit its byte: 300 is stored as 255.
            if (info.Nodes >= 0) e.Nodes = static_cast<uint64_t>(info.Nodes);
            if (info.Depth >= 0) e.Info.Depth = static_cast<uint8_t>(std::min(info.Depth, 255));
            const auto reported = ReportedLine(*rules_, root, *notation, info);
            if (!reported) return;
            // The first move of a reported line is a candidate number, and so the index into the
            // three arrays. The test below guards them against a number outside the list.
            const auto first = static_cast<size_t>(reported->Moves[0]);
            if (first < rootMoves) {
                e.RootScore[first] = reported->Score;
                e.RootBound[first] = reported->Bound;
                e.RootDepth[first] = reported->Depth;
            }
            // The lines are the main line's; the others only score their first moves.
            if (info.MultiPv <= 1) {
                e.Info.RootScore = reported->Score;
                e.Info.Bound = reported->Bound;
                lines_.Add(*reported, reported->ElapsedMs);
                for (int slot : {0, 1, 10, ReportSlots::AnalysisBoard, 15})
                    slots_.RequestRefresh(slot);
            }
        };
        engine->Search(search);
        const uint64_t started = Now();
        uint64_t stoppedAt = 0;
        std::string move;
        engines::EngineOutcome outcome;
        for (;;) {
            // Poll waits for at most PumpMs. Timeout means only that the search is still going,
            // and that is the chance to handle events and look at stop wishes.
            outcome = engine->Poll(engine::Engine::PumpMs, onInfo, move);
            e.ElapsedMs = Now() - started;
            if (outcome != engines::EngineOutcome::Timeout) break;
            ++ticksDuringSearch_;
            ProcessEvents();
            const bool stopWanted =
                e.SearchResult != engine::SearchRunning || e.EngineMode != mode || abortRun_;
            // Stop is sent once; stoppedAt at 0 marks that it has not been sent yet.
            if (stopWanted && stoppedAt == 0) {
                engine->Stop();
                stoppedAt = Now();
                if (!engine->Searching()) break;  // an analysis that ends without a move
            }
            // An engine that does not stop, or gives no move within its time and a grace, hangs.
            if ((stoppedAt != 0 && Now() - stoppedAt > 5000) ||
                (waitMs >= 0 && static_cast<int64_t>(e.ElapsedMs) > waitMs)) {
                // The outcome is still Timeout here, and the code below reads that as an engine
                // that hangs. The text set now is kept instead of asking the engine for its own.
                problem = "no move within " + std::to_string(e.ElapsedMs) + " ms";
                break;
            }
        }
        RefreshReports();
        if (outcome != engines::EngineOutcome::Done) {
            if (problem.empty()) problem = engine->Problem();
            const bool hung = outcome == engines::EngineOutcome::Timeout;
            // If the search had been aborted anyway, the failure is reported but does not cost the
            // game.
            if (mode == 2 && e.SearchResult != engine::SearchAbort) {
                ExternalEngineFailed(name,
                                     hung ? "the engine gave no move in time (" + problem + ")"
                                          : "the engine failed: " + problem,
                                     hung ? "time forfeit" : "engine crashed");
            } else {
                external_.Quit(name);
                ui_.ShowError(name + ": " + (hung ? "the engine hangs: " : "the engine failed: ") +
                              problem);
            }
            SetClockEngineState(0);
            return;
        }
        // The continue statements in this switch belong to the outer loop and begin a new search
        // with level, line and position worked out afresh.
        switch (e.SearchResult) {
            case engine::SearchAbort:
                SetClockEngineState(0);
                return;
            case engine::SearchMoveWaits:
                // Cleared first, so that the mode found after the parked move comes from
                // TurnDecision and tells whether this engine goes on.
                e.EngineMode = 0;
                PlayParkedMove();
                if (e.EngineMode == 1 || e.EngineMode == 2) continue;
                return;
            case engine::SearchRestart:
                continue;
            default:
                break;
        }
        if (const std::string refused = engine->RefusedMove(); !refused.empty()) {
            // The engine's rules forbid a move of the game that ours allow: it cannot go on from
            // this position, and the game stays as it is.
            external_.Quit(name);
            ui_.ShowError(name + " refuses the move \"" + refused +
                          "\" as illegal by its rules; it was stopped");
            SetClockEngineState(0);
            return;
        }
        // An analysis that has ended plays nothing, even if the engine named a move.
        if (e.EngineMode != 2) {
            SetClockEngineState(0);
            return;
        }
        // An analysis turned into a search for the move without naming one searches again.
        if (mode == 1 && move.empty()) continue;
        if (engine->ClaimedWin()) {
            ExternalEngineFailed(name, "the engine claimed a win the rules do not give",
                                 "illegal move");
            SetClockEngineState(0);
            return;
        }
        if (engine->Resigned() || move == "resign") {
            ui_.ShowInformation(name + " resigns");
            e.EngineMode = 0;
            EndGame(true, rules::EndResign);
            return;
        }
        const game::CandidateList& candidates = game_.Candidates();
        std::vector<const uint8_t*> records;
        // Records are listed in candidate order, so the index FindMove returns is already the move
        // number that PlayEngineMove expects.
        for (int i = 0; i < candidates.Count(); ++i)
            records.push_back(candidates.Record(candidates.ToGenerator[static_cast<size_t>(i)]));
        const int found = notation->FindMove(*rules_, records, move);
        if (found < 0) {
            ExternalEngineFailed(name,
                                 "the engine played \"" + (move.empty() ? "no move" : move) +
                                     "\", which is not a legal move",
                                 "illegal move");
            SetClockEngineState(0);
            return;
        }
        e.SearchResult = engine::SearchStopAndUse;
        PlayEngineMove(found);
        // The mode is 0 here when the game is over, a person is to move or a different engine
        // takes over; StartEngine deals with the last case.
        if (e.EngineMode != 1 && e.EngineMode != 2) return;
    }
}

// ---- The engine's move ----

void TurnFlow::FinishEngineMove(int moveNumber) {
    // While pondering, the result is not played. Otherwise the engine may resign instead of
    // moving, or play its move and then offer a draw.
    if (Pondering) return;
    engine::Engine& e = Engine();
    game::TGame& g = game_.Game();
    const int side = g.CurrentPosition.SideToMove == 1 ? 1 : 0;
    // Worked out before the move is played, because afterwards the other side is to move.
    const int opponent = 1 - side;
    const int32_t allowance = clock_.Limits().Allowance[static_cast<size_t>(opponent)];
    const bool stoppedByRule = e.StopReason == engine::StopMaxDepth ||
                               e.StopReason == engine::StopNoIncrement ||
                               e.StopReason == engine::StopLevel || e.StopReason == engine::StopWin;
    // Resigning and offering need a score worth relying on: a listed stop reason, a reported line,
    // and no root move left out, since the score would then not cover the whole position. An
    // opponent's allowance from 0 to 60000 rules both out; a negative one does not.
    const bool mayDecide = g.Kind != rules::GameKind::Explosion && !g.Rules.ReuseCaptured &&
                           !(g.Kind == rules::GameKind::Chess && g.Rules.MustCapture) &&
                           stoppedByRule && lines_.Count() > 1 &&
                           (allowance < 0 || allowance > 60000) &&
                           std::count(e.RootExcluded.begin(), e.RootExcluded.end(), 1) == 0;
    bool offerDraw = false;
    if (mayDecide) {
        const engine::LineRecord& line = lines_[lines_.Count() - 1];
        // A lower bound says that the true score may be higher, so it is no ground for resigning.
        if (ProgramResign && !DrawishReason(line.Reason) && line.Score < ResignScore &&
            line.Bound != engine::BoundLower) {
            if (g.PlayerType[static_cast<size_t>(opponent)] == game::PlayerProgram) {
                ui_.ShowStatus("I resign!");
            } else {
                ui_.ShowInformation("I resign!");
            }
            // The mode is cleared before EndGame, not after it, because an automatic new game may
            // set it to 2 again.
            e.EngineMode = 0;
            EndGame(true, rules::EndResign);
            return;
        }
        // With DrawScore at 0, an exact score of -71 allows an offer and -70 does not. OfferDraw
        // uses the same threshold when it answers a person's offer.
        if (ProgramOfferDraw && line.Score <= e.Options.DrawScore - 71 &&
            line.Bound == engine::BoundExact) {
            offerDraw = drawRandom_.Next(5) == 0;
        }
    }
    PlayMove(static_cast<uint16_t>(moveNumber), true);
    // The offer follows the move, so the result is checked once more: the move itself may have
    // ended the game.
    if (offerDraw && HasGame() && g.Outcome == 0 &&
        g.PlayerType[static_cast<size_t>(opponent)] == game::PlayerExternal &&
        !g.NoMoreDrawOffers) {
        PlayGameSound(SoundEvent::DrawOffer);
        switch (ui_.AskDraw()) {
            case TurnFlowUi::DrawAnswer::Yes:
                e.EngineMode = 0;
                EndGame(false, rules::EndDrawByPlayer);
                break;
            case TurnFlowUi::DrawAnswer::NoToAll:
                g.NoMoreDrawOffers = true;
                break;
            case TurnFlowUi::DrawAnswer::No:
                break;
        }
    }
}

// Ends a game that is still open. A second call does nothing, because the first has set the
// outcome.
void TurnFlow::EndGame(bool decisive, uint8_t reason) {
    if (!HasGame() || game_.Game().Outcome != 0) return;
    endReason_ = reason;
    game_.EndGame(rules::GameVerdict{decisive, false}, reason);
    AfterGameEnded();
}

// Common tail of the ways a game can end: sound, stopped clock, then either an automatic new game
// or a refresh of the finished one. endReason_ must be set by then.
void TurnFlow::AfterGameEnded() {
    game::TGame& g = game_.Game();
    const bool draw = g.Outcome == 2;
    // Tested ahead of the outcome, so a game drawn on time still gets the time-up sound.
    if (endReason_ == rules::EndTimeUp) {
        PlayGameSound(SoundEvent::TimeUp);
    } else if (!draw) {
        PlayGameSound(endReason_ == rules::EndResign ? SoundEvent::Resign : SoundEvent::Win);
    } else {
        PlayGameSound(SoundEvent::Draw);
    }
    clock_.SetClockState(game::ClockState::Stopped);
    ui_.DocumentModified();
    if (AutomaticNewGame) {
        // Saving comes first, while the finished game is still the current one.
        if (SaveBeforeNewGame) ui_.SaveCurrentDocument();
        StartNewGameLikeCurrent();
        RefreshAll();
        const game::TGame& fresh = game_.Game();
        const int side = fresh.CurrentPosition.SideToMove == 1 ? 1 : 0;
        if (game::EnginePlays(fresh.PlayerType[static_cast<size_t>(side)])) {
            // Set after RefreshAll, which stops the clock. Inside a run StartEngine only changes
            // the mode, and the loop already active searches the new game.
            clock_.SetClockState(game::ClockState::Running);
            StartEngine(2);
        }
    } else {
        slots_.RequestRefresh(ReportSlots::GameMoves);
        ui_.GameChanged();
    }
}

void TurnFlow::StartNewGameLikeCurrent() {
    const game::TGame& current = game_.Game();
    // Kind and rules are copied and the old game is remembered by index, so nothing relies on the
    // reference after NewGameRecord has added to the list of games.
    const rules::GameKind kind = current.Kind;
    const rules::TGameOpt opt = current.Rules;
    const int previous = game_.Games.Index();
    game_.NewGameRecord(kind, opt);
    game_.StartNewGame(&game_.Games.Game(previous), nullptr, LocalNow());
    game_.Game().PlayerLevels = game_.Games.Game(previous).PlayerLevels;
    endReason_ = rules::GameGoesOn;
    PlayGameSound(SoundEvent::NewGame);
    ui_.DocumentModified();
}

// ---- Commands ----

void TurnFlow::OfferDraw() {
    if (!HasGame() || game_.Game().Outcome != 0) return;
    WhenIdle([this] {
        // Checked a second time because the command may have waited for a search to unwind, and
        // the game may have ended or gone in between.
        if (!HasGame() || game_.Game().Outcome != 0) return;
        engine::Engine& e = Engine();
        bool accepted = false;
        if (lines_.Count() <= 1 || e.StopReason == engine::StopNoChoice) {
            ui_.ShowInformation("I have no idea about this position");
        } else {
            const engine::LineRecord& line = lines_[lines_.Count() - 1];
            if (DrawishReason(line.Reason)) {
                ui_.ShowInformation("Yes, I think game is really a draw");
                // The engine refuses while it stands well enough. With DrawScore at 0 it refuses
                // at -70 and accepts at -71.
                accepted = true;
            } else if (line.Score > e.Options.DrawScore - 71) {
                ui_.ShowInformation("I refuse");
            } else {
                ui_.ShowInformation(
                    "I accept (" +
                    engine::ScoreText(line.Score, false, engine::ScoreMode::Display, line.Bound) +
                    ")");
                accepted = true;
            }
        }
        if (accepted) {
            Engine().EngineMode = 0;
            EndGame(false, rules::EndDrawByPlayer);
        } else {
            PlayGameSound(SoundEvent::NoDraw);
        }
    });
}

void TurnFlow::Resign() {
    if (!HasGame() || game_.Game().Outcome != 0) return;
    WhenIdle([this] {
        Engine().EngineMode = 0;
        EndGame(true, rules::EndResign);
    });
}

void TurnFlow::Analyse(int tag) {
    if (!HasGame() || game_.Candidates().Count() == 0) return;
    engine::Engine& e = Engine();
    // Tag 0 becomes mode 1, analysis, and tag 1 becomes mode 2, a search whose move is played.
    const uint8_t mode = static_cast<uint8_t>(tag + 1);
    if (e.EngineMode == 0 && !running_) {
        // The clock is set first, since StartEngine does not return before the run is over.
        clock_.SetClockState(mode == 2 ? game::ClockState::Running : game::ClockState::Analysing);
        StartEngine(mode);
    } else if (e.EngineMode == 1 || e.EngineMode == 2) {
        // A search under way is not restarted; it carries on under the new mode, and only clock
        // and menus follow.
        e.EngineMode = mode;
        clock_.SetClockState(game::ClockState::Stopped);
        clock_.SetClockState(mode == 2 ? game::ClockState::Running : game::ClockState::Analysing);
        const int side = game_.Game().CurrentPosition.SideToMove == 1 ? 1 : 0;
        slots_.RequestRefresh(side == 0 ? 18 : 20);
        ui_.MenusChanged();
    }
}

int TurnFlow::ExcludedMoves() const {
    // Counts entries equal to 1, so code that sets a flag has to store exactly 1 and not just any
    // non-zero value.
    return static_cast<int>(std::count(excluded_.begin(), excluded_.end(), 1));
}

bool TurnFlow::IsExcluded(int move) const {
    // The flags apply only to the position they were set in; elsewhere every move counts as
    // included.
    if (!HasGame() || PositionKey(game_.Game().CurrentPosition) != excludedKey_) return false;
    return move >= 0 && move < static_cast<int>(excluded_.size()) &&
           excluded_[static_cast<size_t>(move)] != 0;
}

void TurnFlow::SetExcluded(int move, bool excluded) {
    if (!HasGame()) return;
    const int moves = game_.Candidates().Count();
    if (move < 0 || move >= moves) return;
    const uint64_t key = PositionKey(game_.Game().CurrentPosition);
    // Flags from another position are discarded before the first one is set here, which also makes
    // the array as long as the candidate list.
    if (key != excludedKey_ || excluded_.size() != static_cast<size_t>(moves)) {
        excluded_.assign(static_cast<size_t>(moves), 0);
        excludedKey_ = key;
    }
    excluded_[static_cast<size_t>(move)] = excluded ? 1 : 0;
    slots_.RequestRefresh(10);
}

void TurnFlow::ClearExcluded() {
    // The key and the array's length stay, so the next SetExcluded in this position can reuse
    // them.
    std::fill(excluded_.begin(), excluded_.end(), uint8_t{0});
    slots_.RequestRefresh(10);
}

// Excludes the best move of the last search and searches again among the rest. Repeated calls work
// down the list of moves, one best move at a time.
void TurnFlow::AnalyseNext(int tag) {
    if (!HasGame() || Engine().EngineMode == 3) return;
    if (running_) {
        // The running search stops first; then the next move is looked for.
        WhenIdle([this, tag] { AnalyseNext(tag); });
        return;
    }
    // With tag 1 the previous search played its move, so the position to search again lies one ply
    // back.
    if (tag == 1 && game_.CurrentPly() > 0) GoToPly(game_.CurrentPly() - 1);
    const game::TGame& g = game_.Game();
    const int moves = game_.Candidates().Count();
    if (moves == 0) return;
    const uint64_t key = PositionKey(g.CurrentPosition);
    if (key != excludedKey_ || excluded_.size() != static_cast<size_t>(moves)) {
        excluded_.assign(static_cast<size_t>(moves), 0);
        excludedKey_ = key;
    }
    // The last best move: the first root move of the engine's last search of this position.
    const engine::Engine& e = Engine();
    int excluded = ExcludedMoves();
    // The stored root order counts only if it belongs to this position, and at least one move must
    // remain: with 3 moves and 2 excluded, 3 - 2 is not above 1 and nothing more is left out.
    if (!e.RootOrder.empty() && PositionKey(e.RootPosition) == key && moves - excluded > 1) {
        const int best = e.RootOrder[0];
        if (best >= 0 && best < moves && excluded_[static_cast<size_t>(best)] == 0) {
            excluded_[static_cast<size_t>(best)] = 1;
            ++excluded;
        }
    }
    // With 30 moves of which 1 is excluded, this reads "Remain moves: 29,28/30".
    ui_.ShowStatus("Remain moves: " + std::to_string(moves - excluded) + "," +
                   std::to_string(moves - excluded - 1) + "/" + std::to_string(moves));
    Analyse(tag);
}

// Analyses the main line backwards, from its last position to ply 0, and stores each result in the
// game. Nothing starts while a run or a replay is active.
void TurnFlow::GameAnalysis() {
    if (!HasGame() || running_ || Engine().EngineMode != 0) return;
    // While this is set, PrepareEngine limits each search and EngineForMode keeps to the program's
    // own engine.
    gameAnalysis_ = true;
    stopGameAnalysis_ = false;
    game_.ShowPly(game::MainLineLength(game_.Game(), false));
    for (;;) {
        if (game_.Candidates().Count() > 0) {
            clock_.SetClockState(game::ClockState::Analysing);
            // Returns when the limit for this position is reached, so lines_ then holds its
            // result. A stop by the user leaves the loop before that position is stored.
            StartEngine(1);
            if (stopGameAnalysis_ || !HasGame()) break;
            StoreAnalysisInRecord();
        }
        const int ply = game_.CurrentPly();
        // The start position is analysed too; only then does the loop end.
        if (ply == 0) break;
        game_.ShowPly(ply - 1);
        RecomputeClock();
    }
    gameAnalysis_ = false;
    clock_.SetClockState(game::ClockState::Stopped);
    ui_.MenusChanged();
}

void TurnFlow::StoreAnalysisInRecord() {
    game::MoveList* list = game_.CurrentList();
    // Without a reported line the node keeps the analysis it already had.
    if (list == nullptr || lines_.Count() <= 1) return;
    engine::Engine& e = Engine();
    game::MoveNode& node = list->CurrentEntry();
    game::MoveDetails& d = node.Edit();
    d.Result = lines_[lines_.Count() - 1];
    d.EvalForm = game::EvalPoints;
    d.Stats = {e.Info, e.ElapsedMs, e.Nodes};
    ui_.DocumentModified();
    slots_.RequestRefresh(ReportSlots::GameMoves);
}

void TurnFlow::StopAnalysis() {
    if (Replaying()) {
        StopReplay();
        return;
    }
    // Two stops are needed: the flag ends the walk through the game, the request ends the current
    // search.
    if (gameAnalysis_) stopGameAnalysis_ = true;
    if (Searching()) Engine().RequestStop(engine::SearchStopAndUse);
}

void TurnFlow::GoToPly(int ply) {
    if (!HasGame()) return;
    if (Searching()) {
        // Queues a call to itself, which takes the path below once the search is gone.
        WhenIdle([this, ply] { GoToPly(ply); });
        return;
    }
    const int before = game_.CurrentPly();
    game_.ShowPly(ply);
    // When the ply did not change, the clock and the lines shown are left alone.
    if (game_.CurrentPly() == before) return;
    clock_.SetClockState(game::ClockState::Stopped);
    RecomputeClock();
    if (AutomaticAnalysis && Engine().EngineMode == 0) {
        StartEngine(1);
    } else {
        // The analysis windows show what is stored with the move leading on from here.
        const game::MoveNode* stored = game_.StoredAnalysis();
        lines_.Reset();
        // At most one line is stored with a move, so the windows show either that one or none.
        if (stored != nullptr) lines_.Assign({stored->Result()});
        for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15})
            slots_.RequestRefresh(slot);
    }
}

void TurnFlow::StartReplay(int32_t intervalMs) {
    // A replay shares EngineMode with the searches, so it can start only when the engine is idle.
    // No search runs in mode 3; TimerFast does the stepping.
    if (!HasGame() || running_ || Engine().EngineMode != 0) return;
    ReplayTime = intervalMs;
    clock_.SetClockState(game::ClockState::Stopped);
    Pondering = false;
    Engine().EngineMode = 3;
    nextReplay_ = Now() + static_cast<uint64_t>(std::max<int32_t>(0, ReplayTime));
    ui_.MenusChanged();
}

void TurnFlow::StopReplay() {
    if (Engine().EngineMode != 3) return;
    Engine().EngineMode = 0;
    ui_.MenusChanged();
}

// The periodic heartbeat: flushes delayed redraws, advances a running clock and steps a replay.
// The replay test comes last, so it sees a mode that the clock or TimerStep has just changed.
void TurnFlow::TimerFast() {
    ++timerTicks_;
    if (running_) ++ticksDuringSearch_;
    slots_.Flush();
    if (clock_.State() != game::ClockState::Stopped) clock_.ClockTick();
    if (TimerStep) TimerStep();
    if (Engine().EngineMode == 3 && Now() >= nextReplay_) {
        const int before = game_.CurrentPly();
        game_.ShowPly(before + 1);
        // ShowPly did not move, so the end of the game is reached.
        if (game_.CurrentPly() == before) {
            StopReplay();
        } else {
            RecomputeClock();
            // Counted from now and not from the missed due time, so a late tick causes no burst of
            // steps: with 1000 ms, a step made at 5030 is followed by one at 6030.
            nextReplay_ = Now() + static_cast<uint64_t>(std::max<int32_t>(0, ReplayTime));
        }
    }
}

void TurnFlow::RefreshAll() {
    if (!HasGame()) {
        lines_.Reset();
    } else {
        Pondering = false;
        // Selecting the shown game again rebuilds the rules for its kind and returns to the
        // ply that was shown.
        game_.SelectGame(game_.Games.Index());
        game_.RecomputeOpening();
        // A game with a result takes its reason from the state just rebuilt; an open one clears
        // what the previous game left behind.
        endReason_ = game_.Game().Outcome != 0 ? game_.State() : rules::GameGoesOn;
    }
    clock_.SetClockState(game::ClockState::Stopped);
    RecomputeClock();
    ui_.GameChanged();
    ui_.MenusChanged();
    slots_.RefreshAll();
}

// Has to follow a change of ply or of a recorded move time, since both totals and limits depend on
// the place in the game.
void TurnFlow::RecomputeClock() {
    if (!HasGame()) return;
    clock_.RecomputeClockTotals(game_.Game(), game_.CurrentPly());
    clock_.UpdateLimits(rules_->Geo.MaxGameLength, rules_->Geo.AverageGameLength);
}

void TurnFlow::PlayGameSound(int event) {
    // Drops the -1 of an unknown sound name, which GameSounds would otherwise treat as event 0.
    if (event < 0 || event >= SoundEvent::Count) return;
    const uint64_t now = Now();
    const size_t i = static_cast<size_t>(event);
    // The throttle holds whether or not "Delay Sound" is checked.
    if (soundPlayed_[i] && now - lastSound_[i] < DelaySoundTime) return;
    soundPlayed_[i] = true;
    lastSound_[i] = now;
    sounds_.Play(event);
}

// ---- engine::EngineHost ----

void TurnFlow::ProcessEvents() {
    ui_.ProcessEvents();
}

uint64_t TurnFlow::TickMs() {
    return tickMs_();
}

void TurnFlow::Status(std::string_view text) {
    ui_.ShowStatus(text);
}

void TurnFlow::ShowMessage(std::string_view text) {
    ui_.ShowInformation(text);
}

void TurnFlow::ReportLine(int moveNumber, int score, int bound) {
    // The program's own search delivers its lines here; those of other engines are added in
    // RunExternalSearch, which asks for the same slots.
    lines_.AddLine(*rules_, &session_.Table,
                   engine::RootLineSource(Engine(), moveNumber, score, bound));
    for (int slot : {0, 1, 10, ReportSlots::AnalysisBoard, 15})
        slots_.RequestRefresh(slot);
}

void TurnFlow::RefreshReports() {
    for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 22})
        slots_.RequestRefresh(slot);
}

void TurnFlow::RefreshMenus() {
    ui_.MenusChanged();
}

// Fits the clock to the engine's mode. Mode 1 starts only a stopped clock, so one that is running
// for a player stays as it is; mode 2 also turns an analysing clock into a running one.
void TurnFlow::SetClockEngineState(int state) {
    if (state == 0) {
        // Called as a search starts (still running) and when an aborted search or a finished
        // analysis ends the run: then the clock stops.
        if (Engine().SearchResult != engine::SearchRunning) {
            clock_.SetClockState(game::ClockState::Stopped);
        }
    } else if (state == 1 && clock_.State() == game::ClockState::Stopped) {
        clock_.SetClockState(game::ClockState::Analysing);
    } else if (state == 2 && clock_.State() != game::ClockState::Running) {
        clock_.SetClockState(game::ClockState::Running);
    }
}

uint64_t TurnFlow::MoveStartedAt(uint64_t now) {
    // A stopped clock has no move under way, so the move counts as starting now.
    return clock_.State() != game::ClockState::Stopped ? clock_.MoveStart() : now;
}

// Plays the result of a search and prepares the next one if the mode calls for it and the same
// engine continues. The search loop that called it then reads EngineMode to see whether to go on.
void TurnFlow::PlayEngineMove(int moveNumber) {
    handingOver_ = true;
    FinishEngineMove(moveNumber);
    handingOver_ = false;
    engine::Engine& e = Engine();
    if ((e.EngineMode == 1 || e.EngineMode == 2) && !HandOverToOtherEngine()) PrepareEngine();
}

bool TurnFlow::HandOverToOtherEngine() {
    engine::Engine& e = Engine();
    const game::InstalledEngine* next = EngineForMode(e.EngineMode);
    // Compared by name, with the empty name for the program's own engine. The same engine on both
    // sides therefore stays in its loop, while a change from "" to an installed one hands over.
    if ((next != nullptr ? next->Name : std::string()) == searchingEngine_) return false;
    // The running engine's loop ends without a mode; the run starts the next one with it.
    resumeMode_ = e.EngineMode;
    e.EngineMode = 0;
    return true;
}

void TurnFlow::PlayParkedMove() {
    const uint16_t move = parkedMove_;
    // Emptied before the move is played, so the same move cannot be played twice.
    parkedMove_ = game::NullMove;
    // The run is between two searches: the person's move is played like any other, and a
    // Program to move continues the run.
    handingOver_ = true;
    PlayMove(move, false);
    handingOver_ = false;
    engine::Engine& e = Engine();
    if ((e.EngineMode == 1 || e.EngineMode == 2) && !HandOverToOtherEngine()) PrepareEngine();
}

// ---- game::GameHost ----

game::NewMoveAnswer TurnFlow::AskNewMove() {
    return ui_.AskNewMove();
}

bool TurnFlow::AskOverwrite(std::string_view file) {
    return ui_.AskOverwrite(file);
}

bool TurnFlow::AskRetry(std::string_view problem) {
    return ui_.AskRetry(problem);
}

bool TurnFlow::EngineBusy() {
    const uint8_t mode = Engine().EngineMode;
    // An analysis does not count as busy, which fits PlayMove: it accepts a person's move then and
    // parks it.
    return (running_ && mode == 2) || mode == 3;
}

void TurnFlow::BoardMarksChanged() {
    slots_.RequestRefresh(ReportSlots::Board);
}

void TurnFlow::RefreshViews() {
    for (int slot : {10, 11, 13, 14, 16, 17})
        slots_.RequestRefresh(slot);
}

void TurnFlow::AddLineToGame(int index) {
    // Entry 0 is refused, in line with the other places that take a result only when Count() is
    // above 1.
    if (!HasGame() || index <= 0 || index >= lines_.Count()) return;
    // The line as it is now (the engine may search on meanwhile). The lines shown belong to the
    // current position: a move or a navigation stops the search and shows the lines stored
    // with the game from there.
    const engine::LineRecord line = lines_[index];
    WhenIdle([this, line] {
        if (!HasGame()) return;
        const int added = game_.AddLine(line);
        ui_.ShowStatus(added > 0 ? "Line added to the game (" + std::to_string(added) + " moves)"
                                 : "The line has no move to add");
        RefreshAll();
    });
}

void TurnFlow::GameEnded(uint8_t endState) {
    // Only announces the result in the status line. Sound, clock and a possible new game are left
    // to AfterGameEnded.
    const game::TGame& g = game_.Game();
    const std::string reason = rules::EndReasonText(g.Kind, g.Rules.LineSize, endState);
    ui_.ShowStatus("Game over: " + std::string(game::ResultText(g.Outcome)) +
                   (reason.empty() ? "" : ", " + reason));
}

void TurnFlow::DocumentModified() {
    ui_.DocumentModified();
}

// ---- game::ClockHost ----

void TurnFlow::PlaySound(std::string_view name) {
    PlayGameSound(SoundEventFromName(name));
}

void TurnFlow::ClockStateChanged(uint8_t) {
    ui_.MenusChanged();
}

void TurnFlow::StopSearch(int reason) {
    RequestStop(static_cast<uint8_t>(reason));
}

void TurnFlow::RedrawMoveTime(int side) {
    // The even numbers 18 and 20 are the totals of sides 0 and 1, the odd ones 19 and 21 their
    // move times.
    slots_.RequestRefresh(side == 0 ? 19 : 21);
}

void TurnFlow::RedrawTotal(int side) {
    slots_.RequestRefresh(side == 0 ? 18 : 20);
}

void TurnFlow::TimeUp(const game::FlagFall& flag) {
    // A flag that falls after the game has a result changes nothing.
    if (!HasGame() || game_.Game().Outcome != 0) return;
    endReason_ = rules::EndTimeUp;
    game_.EndGame(flag.VerdictFor(game_.Game().CurrentPosition.SideToMove), rules::EndTimeUp);
    // An automatic new game must not replace the position under a running search.
    if (Searching()) {
        // The game is marked as over at once; only what follows waits. Clearing the mode keeps the
        // stopped search from going on to another one, and WhenIdle sends the abort.
        Engine().EngineMode = 0;
        WhenIdle([this] { AfterGameEnded(); });
    } else {
        AfterGameEnded();
    }
}

}  // namespace tvx::app
