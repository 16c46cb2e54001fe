#pragma once

// The engines of other programs inside the desktop program: their running processes (one per
// installed engine, started when first needed and kept for the next searches), the lines
// exchanged with them for the log window, and their search reports as the program's own lines.

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reports.h"
#include "engines/external.h"
#include "engines/notation.h"
#include "game/record.h"
#include "game/settings.h"
#include "rules/rules.h"

namespace tvx::app {

// One line of the engines' log.
struct EngineLogLine {
    uint64_t Ms = 0;  // the program's steady clock
    std::string Engine;
    engines::EngineProcess::Direction Direction = engines::EngineProcess::Direction::ToEngine;
    std::string Text;
};

class ExternalEngines {
  public:
    ExternalEngines() = default;
    ~ExternalEngines();
    ExternalEngines(const ExternalEngines&) = delete;
    ExternalEngines& operator=(const ExternalEngines&) = delete;

    // The running engine of that installed engine, or none while it is being started. An engine
    // that is not running (or whose settings changed) is started on a thread of its own, so that
    // a slow handshake never stops the windows: the caller polls until the engine is ready or
    // failed. A failed start gives none with the problem in problem (not empty).
    engines::ExternalEngine* Ready(const game::InstalledEngine& installed, std::string& problem);
    // Ends the engine (after a failure, or when it is no longer wanted).
    void Quit(std::string_view name);
    void QuitAll();
    // The handshake's time limit.
    int HandshakeMs = 10000;

    // The last MaxLogLines lines exchanged with the engines, and a count that grows with every
    // line (the log window redraws when it changed). Lines come also from the starting threads.
    static constexpr size_t MaxLogLines = 5000;
    std::vector<EngineLogLine> LogLines() const;
    uint64_t LogRevision() const;
    void ClearLog();

  private:
    struct Running {
        game::InstalledEngine Installed;
        std::unique_ptr<engines::ExternalEngine> Engine;
        std::future<std::string> Starting;  // valid while the start runs
    };
    void AddLog(const std::string& engine, engines::EngineProcess::Direction direction,
                std::string_view text);

    std::vector<std::unique_ptr<Running>> running_;
    mutable std::mutex logMutex_;
    std::deque<EngineLogLine> log_;
    uint64_t logRevision_ = 0;
};

// The search for a move or an analysis of the game's current position by an engine of another
// program: the game's start position and the moves to the current one in the protocol's
// notation. None when a move of the line has no text.
struct GameLine {
    std::string StartText;  // empty: the game's standard start position
    std::vector<std::string> Moves;
};
GameLine LineForEngine(rules::Rules& r, const game::TGame& g, int plies,
                       const engines::ProtocolNotation& notation);

// A search report of an engine of another program as a line of the program's reports: the
// score (mates as the program's mate scores), the figures and the moves of its line, found in
// r's lists from root on (legal at the root, generated beyond, as the reports replay them). None
// when the report has no line or its first move is not legal; the line ends at a move that is
// not found. r's position and list are as before on return.
std::optional<engine::LineRecord> ReportedLine(rules::Rules& r, const rules::Position& root,
                                               const engines::ProtocolNotation& notation,
                                               const engines::SearchInfo& info);

}  // namespace tvx::app
