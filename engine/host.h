#pragma once

#include <cstdint>
#include <string_view>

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
    // One line for the main window's status line.
    virtual void Status(std::string_view text) { (void)text; }

    // Report hooks: the deepest ply reached, the root window of the ply-2 node, the move being
    // searched at ply 1 or 2 (-1: none), and a line found at the root.
    virtual void ReportSelectiveDepth(int ply) { (void)ply; }
    virtual void ReportRootWindow(int alpha, int beta) { (void)alpha, (void)beta; }
    virtual void ReportCurrentMove(int ply, int moveNumber) { (void)ply, (void)moveNumber; }
    virtual void ReportLine(int moveNumber, int score, int bound) {
        (void)moveNumber, (void)score, (void)bound;
    }
};

}  // namespace tvx::engine
