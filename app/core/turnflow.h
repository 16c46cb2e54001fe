#pragma once

// The core room of the desktop program: what every window shares under them. This file is the
// turn flow, the engine's and the game's host inside the program: whose move it is, playing
// moves, starting and stopping the engine, ending games. Beside it: the documents, the refresh
// slots, the game sounds, the command line, the speed mark and the Qt text helpers.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/externalengines.h"
#include "app/core/reportslots.h"
#include "app/core/sounds.h"
#include "engine/reports.h"
#include "engine/session.h"
#include "game/clock.h"
#include "game/currentgame.h"
#include "game/settings.h"
#include "rules/rules.h"
#include "support/random.h"

namespace tvx::app {

// The local date and time now (the tags of a new game).
std::tm LocalNow();

// What the turn flow needs from the desktop around it: the event pump, the message boxes and
// questions, the views and the document. The main window implements it with Qt; tests script it.
class TurnFlowUi {
  public:
    virtual ~TurnFlowUi() = default;

    // Processes all pending events: menu commands, board clicks, timer ticks, closing.
    virtual void ProcessEvents() = 0;
    virtual void ShowStatus(std::string_view text) = 0;
    virtual void ShowInformation(std::string_view text) = 0;
    virtual void ShowError(std::string_view text) = 0;
    // "Input New Move" with "New Variantion", "New Main Line", "Overwrite" and "Cancel".
    virtual game::NewMoveAnswer AskNewMove() = 0;
    // "Do you want a draw?" with Yes, No and No To All.
    enum class DrawAnswer { Yes, No, NoToAll };
    virtual DrawAnswer AskDraw() = 0;
    virtual bool AskOverwrite(std::string_view file) = 0;
    virtual bool AskRetry(std::string_view problem) = 0;
    // The menu items' enabled and checked states follow the engine's mode and the game.
    virtual void MenusChanged() = 0;
    // The current document was changed.
    virtual void DocumentModified() = 0;
    // Saves the current document ("Save Before New Game").
    virtual void SaveCurrentDocument() = 0;
    // The game or the record changed: views that are not refresh slots (title, players menu).
    virtual void GameChanged() = 0;
};

// The turn flow: everything the players do passes through here. A person's move and the
// engine's move are both played by PlayMove, which then decides who moves next; the engine
// runs inside the command that starts it and keeps the windows alive by calling the event pump,
// so commands arrive re-entrantly while it searches.
//
// Re-entrancy rules: a command handled while the engine searches never changes the position
// under the search. A person's move during analysis is parked (SearchResult 5) and played when
// the search has unwound; navigation and the other position-changing commands stop the search
// and are carried out once the engine is back; a second search is never nested, a request to
// start the engine while a run is active switches the active run's mode.
class TurnFlow final : public engine::EngineHost, public game::GameHost, public game::ClockHost {
  public:
    TurnFlow(TurnFlowUi& ui, GameSounds& sounds, std::filesystem::path programDir,
             std::function<uint64_t()> tickMs = {});
    ~TurnFlow() override;
    TurnFlow(const TurnFlow&) = delete;
    TurnFlow& operator=(const TurnFlow&) = delete;

    // ---- What the program is made of ----

    rules::Rules& Rules() { return *rules_; }
    const rules::Rules& Rules() const { return *rules_; }
    engine::EngineSession& Session() { return session_; }
    engine::Engine& Engine() { return session_.Searcher; }
    game::CurrentGame& Game() { return game_; }
    game::GameClock& Clock() { return clock_; }
    engine::LineList& Lines() { return lines_; }
    ReportSlots& Slots() { return slots_; }
    // The engines of other programs: the installed ones (the settings', set by the main window;
    // none: only the program's own engine plays) and their running processes.
    const game::InstalledEngines* Installed = nullptr;
    ExternalEngines& External() { return external_; }
    // The installed engine that plays the side to move (a side of type game::PlayerEngine,
    // named by its player tag), or analyses (the chosen analysis engine); none: the program's
    // own engine searches.
    const game::InstalledEngine* EngineForMode(uint8_t mode) const;

    // ---- Switches ----

    bool AutomaticNewGame = false;
    bool SaveBeforeNewGame = false;
    bool AutomaticAnalysis = false;
    bool ProgramResign = true;
    int ResignScore = -900;
    bool ProgramOfferDraw = true;
    int32_t ReplayTime = 1000;  // ms
    bool DelaySound = true;
    uint32_t DelaySoundTime = 400;  // ms
    // Meant for analysing on the opponent's time; nothing sets it yet (see FinishEngineMove).
    bool Pondering = false;

    // ---- Hooks of the board windows ----

    // A move is about to be played (its record): the board may slide the piece.
    std::function<void(const std::vector<uint8_t>& move)> MoveStarts;
    // The fast timer's step for the boards' slides.
    std::function<void()> TimerStep;

    // ---- State ----

    uint8_t EngineMode() const { return session_.Searcher.EngineMode; }
    // True while the engine's run loop is active (the engine searches, or hands a move over).
    bool EngineRunning() const { return running_; }
    bool HasGame() const {
        return game_.Games.Index() >= 0 && game_.Game().Kind != rules::GameKind::None;
    }
    // The reason the current game ended (rules::EndCheckmate, ...), or GameGoesOn.
    uint8_t EndReason() const { return endReason_; }
    // Fast-timer ticks seen and the longest gap between two of them while the engine ran.
    uint64_t TimerTicks() const { return timerTicks_; }
    uint64_t TicksDuringSearch() const { return ticksDuringSearch_; }
    uint64_t Now() { return session_.Searcher.EngineNow(); }

    // ---- The turn ----

    // Plays a move (display index; game::NullMove passes) and decides who moves next. A
    // person's move while the engine analyses waits until the search has unwound.
    void PlayMove(uint16_t move, bool byEngine);
    // Ends the current game: decisive (the side to move has lost) or a draw, with its reason.
    void EndGame(bool decisive, uint8_t reason);
    // Decides who moves next in the current position (after a move, a new game, a change of
    // players): starts the engine for a Program side.
    void TurnDecision();
    // Starts the engine in mode 1 (analysing) or 2 (thinking for a move); with a run active,
    // the run switches to that mode instead.
    void StartEngine(uint8_t mode);
    // Asks a running search to stop with a result (engine::SearchAbort, ...).
    void RequestStop(uint8_t result);
    // Ends the engine's run as soon as possible, also between two searches (closing).
    void AbortRun();
    // True while a search is under way (the run is not between two searches).
    bool Searching() const { return running_ && !handingOver_; }

    // ---- Commands ----

    void OfferDraw();
    void Resign();
    // "Analyse, No Move" (0) and "Analyse, Do Move" (1).
    void Analyse(int tag);
    // The engine's reported line `index` joins the record as a variation from the current
    // position (where it was searched), once the engine is idle.
    void AddLineToGame(int index);
    // "Analyse Next, No Move" (0) and "Analyse Next, Do Move" (1): the last best move of this
    // position is left out and the engine looks for the next one.
    void AnalyseNext(int tag);
    // Root moves of the current position left out by "Analyse Next" (by candidate index).
    int ExcludedMoves() const;
    // The root moves left out of the searches of the current position (the move list's
    // switches and "Analyse Next"), by root move number.
    bool IsExcluded(int move) const;
    void SetExcluded(int move, bool excluded);
    void ClearExcluded();
    void GameAnalysis();
    // "Stop Analysis" and Esc: stops a replay, else a running search uses what it has.
    void StopAnalysis();
    // Goes to a ply of the displayed line. A running search is stopped first and the step is
    // taken once it has unwound.
    void GoToPly(int ply);
    // Runs a command that changes the position or the record: at once when the engine is idle,
    // else after stopping the search (abort) once the engine is back.
    void WhenIdle(std::function<void()> command);
    // "Replay Moves...": starts replaying at `intervalMs`, or stops a replay.
    void StartReplay(int32_t intervalMs);
    void StopReplay();
    bool Replaying() const { return EngineMode() == 3; }

    // The fast timer (every 20 ms): refresh slots, the clock, the replay.
    void TimerFast();
    // After the current document or game changed: rebuilds the game state and redraws.
    void RefreshAll();
    // A game sound by event number, throttled per event by Delay Sound Time.
    void PlayGameSound(int event);

    // ---- engine::EngineHost ----
    void ProcessEvents() override;
    uint64_t TickMs() override;
    void Status(std::string_view text) override;
    void ShowMessage(std::string_view text) override;
    void ReportLine(int moveNumber, int score, int bound) override;
    void RefreshReports() override;
    void RefreshMenus() override;
    void SetClockEngineState(int state) override;
    uint64_t MoveStartedAt(uint64_t now) override;
    void PlayEngineMove(int moveNumber) override;
    void PlayParkedMove() override;

    // ---- game::GameHost ----
    game::NewMoveAnswer AskNewMove() override;
    bool AskOverwrite(std::string_view file) override;
    bool AskRetry(std::string_view problem) override;
    bool EngineBusy() override;
    void BoardMarksChanged() override;
    void RefreshViews() override;
    void DocumentModified() override;
    // The status bar says how the game ended and why.
    void GameEnded(uint8_t endState) override;

    // ---- game::ClockHost ----
    void PlaySound(std::string_view name) override;
    void ClockStateChanged(uint8_t state) override;
    void StopSearch(int reason) override;
    void RedrawMoveTime(int side) override;
    void RedrawTotal(int side) override;
    void TimeUp(const game::FlagFall& flag) override;

  private:
    // Sets the engine's level, limits and options for the side to move (before every search).
    void PrepareEngine();
    // The search of an engine of another program, in the engine's place: what RunSearch does
    // for the program's own engine (modes, stops, the parked move, the move handed over), with
    // the engine's reports as lines. An engine that fails in a game loses it.
    void RunExternalSearch(const game::InstalledEngine& installed);
    // After a move handed over within a run: when the next search belongs to another engine
    // (the program's own or an installed one), the running engine's loop is ended and the run
    // resumes in the same mode with the other engine. True when it did.
    bool HandOverToOtherEngine();
    // The engine of another program playing the side to move failed: the game ends, lost for
    // it, with the reason in the game's comment and "Termination" tag, and a message.
    void ExternalEngineFailed(const std::string& name, const std::string& failure,
                              const std::string& termination);
    // The engine's move: resignation and draw offer, then the move itself.
    void FinishEngineMove(int moveNumber);
    // What follows the end of a game: sounds, clock, an automatic new game.
    void AfterGameEnded();
    void StartNewGameLikeCurrent();
    void RecomputeClock();
    // Stores the last line of the analysis in the node of the move leading on (game analysis).
    void StoreAnalysisInRecord();
    void RunDeferred();

    TurnFlowUi& ui_;
    GameSounds& sounds_;
    std::function<uint64_t()> tickMs_;
    std::unique_ptr<rules::Rules> rules_;
    engine::EngineSession session_;
    game::CurrentGame game_;
    game::GameClock clock_;
    ExternalEngines external_;
    // The installed engine of the search under way (empty: the program's own) and the mode a
    // run resumes in after handing a move over to another engine (0: none).
    std::string searchingEngine_;
    uint8_t resumeMode_ = 0;
    engine::LineList lines_;
    ReportSlots slots_;

    bool running_ = false;
    bool abortRun_ = false;
    // The run is between two searches: handing a move over or running waiting commands.
    bool handingOver_ = false;
    support::Random drawRandom_{0x0FFE4D};
    uint16_t parkedMove_ = game::NullMove;
    std::vector<std::function<void()>> deferred_;
    bool gameAnalysis_ = false;
    bool stopGameAnalysis_ = false;
    uint8_t endReason_ = rules::GameGoesOn;
    uint64_t nextReplay_ = 0;
    std::array<uint64_t, 16> lastSound_{};
    std::array<bool, 16> soundPlayed_{};
    // The root moves "Analyse Next" left out, for the position with this key.
    std::vector<uint8_t> excluded_;
    uint64_t excludedKey_ = 0;
    uint64_t timerTicks_ = 0;
    uint64_t ticksDuringSearch_ = 0;
};

}  // namespace tvx::app
