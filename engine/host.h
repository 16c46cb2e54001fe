#pragma once

#include <cstdint>
#include <string_view>

#include "support/sysinfo.h"

namespace tvx::engine {

// What the engine needs from the program around it. The engine never goes around this
// interface: the desktop program implements it with its event loop and windows, the command
// line tool with standard input and output, tests with fakes.
class EngineHost {
  public:
    virtual ~EngineHost() = default;

    // Processes all pending events (input, painting, timers, commands). Commands handled here
    // may ask the running search to stop.
    virtual void ProcessEvents() {}
    // The operating system's millisecond tick count.
    virtual uint64_t TickMs() = 0;
    // The processor time this thread has used (ms). The engine clock reads it now and then to
    // tell its own work from a pause of the machine; a host with a made-up tick count makes
    // up this one to match.
    virtual uint64_t CpuMs() { return support::ThreadCpuMs(); }
    // One line for the main window's status line.
    virtual void Status(std::string_view text) { (void)text; }
    // A message box with an OK button (problems found loading the opening book).
    virtual void ShowMessage(std::string_view text) { (void)text; }

    // Report hooks: the deepest ply reached, the root window of the ply-2 node, the move being
    // searched at ply 1 or 2 (-1: none), and a line found at the root.
    virtual void ReportSelectiveDepth(int ply) { (void)ply; }
    virtual void ReportRootWindow(int alpha, int beta) { (void)alpha, (void)beta; }
    virtual void ReportCurrentMove(int ply, int moveNumber) { (void)ply, (void)moveNumber; }
    virtual void ReportLine(int moveNumber, int score, int bound) {
        (void)moveNumber, (void)score, (void)bound;
    }
    // Refreshes the clock display and the root report (at the end of every search).
    virtual void RefreshReports() {}
    // Refreshes the main window's menu states (the engine's mode changed).
    virtual void RefreshMenus() {}

    // The game clock's engine state: 0 off, 1 analysing, 2 thinking for a move.
    virtual void SetClockEngineState(int state) { (void)state; }
    // The engine-clock time at which the current move began on the game clock, so that time
    // already used on this move counts against the search; `now` when there is no game clock.
    virtual uint64_t MoveStartedAt(uint64_t now) { return now; }

    // The turn flow. PlayEngineMove plays root move `moveNumber` (its index in the legal move
    // list of the searched position) as the program's move; PlayParkedMove plays the move the
    // user entered while the engine was thinking. Both leave the engine's mode saying what
    // follows: 2 the program is to move again, 1 analysis goes on, 0 the engine stops. For
    // modes 1 and 2 the engine's rules object must hold the position to search next.
    virtual void PlayEngineMove(int moveNumber) { (void)moveNumber; }
    virtual void PlayParkedMove() {}
};

}  // namespace tvx::engine
