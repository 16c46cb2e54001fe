#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/process.h"
#include "engines/uci.h"

namespace tvx::engines {

// The features an engine of the older engine protocol (xboard, version 2) announced in its
// handshake, as name and value ("myname" without its quotes).
using XboardFeatures = std::map<std::string, std::string>;

// Every "name=value" of a "feature ..." line (values in double quotes may hold blanks).
XboardFeatures ParseXboardFeatures(std::string_view line);
// A line of thinking output ("ply score time nodes pv..."): depth, the score in centipawns (a
// mate as the protocol's 100000 + moves), the time in centiseconds; none when it is not one.
std::optional<SearchInfo> ParseXboardThinking(std::string_view line);
// The commands that set the level: "sd N", "st S" (whole seconds, at least 1) or "level MPS
// BASE INC" with the clocks ("time"/"otim", in centiseconds) for the side to move.
std::vector<std::string> XboardLevelCommands(const SearchLimits& limits, bool whiteToMove);

// An engine of the xboard protocol in its process. Every game is set up afresh before each
// search: new, the variant, force, the position (setboard) and the moves played, the level, go;
// its thinking output becomes search reports. Each wait is bounded, as with UciEngine.
class XboardEngine {
  public:
    using Outcome = UciEngine::Outcome;

    explicit XboardEngine(EngineProcess& process) : process_(process) {}

    // "xboard", "protover 2" and the features up to "done=1". An engine that announces none
    // within the time, an engine of the first version, is taken as it is when firstVersion
    // allows (a silent program would be taken too: finding the protocol does not allow it).
    Outcome Handshake(int timeoutMs, bool firstVersion = true);
    // The features as announced, and the name ("myname"), the variants it plays.
    const XboardFeatures& Features() const { return features_; }
    const EngineIdentity& Identity() const { return identity_; }
    // Searches the position: the start position's text (empty: the standard one) and the moves
    // in coordinates, the variant ("normal" for chess) and the limits; infinite limits start
    // the engine's analysis mode, which gives no move and ends with "exit".
    void Search(std::string_view variant, std::string_view fen,
                const std::vector<std::string>& moves, const SearchLimits& limits,
                bool whiteToMove);
    // Reads the thinking output up to the engine's "move ..."; "resign" is Done with an empty
    // move and Resigned() true.
    Outcome WaitMove(int timeoutMs, const std::function<void(const SearchInfo&)>& onInfo,
                     std::string& move);
    bool Resigned() const { return resigned_; }
    void Quit(int graceMs = 500);
    const std::string& Problem() const { return problem_; }

  private:
    bool Feature(std::string_view name) const;
    // ReadEngineLines with a wake-up: some engines of this protocol read their input through a
    // buffer that their wait on the pipe does not see, so a command that came with others
    // waits there for the next input. An empty line (which the protocol passes over) after
    // every quiet quarter of a second lets them go on.
    Outcome Read(int timeoutMs, const std::function<bool(const std::string&)>& handle);

    EngineProcess& process_;
    XboardFeatures features_;
    EngineIdentity identity_;
    std::string problem_;
    bool resigned_ = false;
};

}  // namespace tvx::engines
