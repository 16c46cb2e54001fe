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
// The text of an "option" feature ("Hash -spin 64 1 1024", "Style -combo *Normal /// Wild",
// "Ponder -check 0"): an option as the engines of the chess protocol declare theirs (a check's
// default "true"/"false"; -save and -reset are buttons, -file and -path texts, -slider a number).
// None when the text is not one.
std::optional<EngineOption> ParseXboardOption(std::string_view text);
// A line of thinking output ("ply score time nodes pv..."): depth, the score in centipawns (a
// mate as the protocol's 100000 + moves), the time in centiseconds; none when it is not one.
std::optional<SearchInfo> ParseXboardThinking(std::string_view line);
// The move of the older engines' numbered form, "12. ... 7g7f" (the number counts the engine's
// own moves; the time it has left may follow), at the line's start or after a prompt the engine
// left without a line end ("depth = 1. ... 7g7f"); none for every other line, also for the
// echo of a move it read ("1. 7g7f").
std::optional<std::string> ParseXboardNumberedMove(std::string_view line);
// The commands that set the level: "sd N", "st S" (whole seconds, at least 1) or "level MPS
// BASE INC" with the clocks ("time"/"otim", in centiseconds) for the side to move. An engine of
// the protocol's first version knows neither "sd" nor "st" and reads "level" as the older GNU
// programs do: the depth as "depth" with the number on the next line, a time per move as "level
// 0 M:SS" (whole seconds, at least 1), and under the game clocks its share of the time left
// (over the moves to go, 40 when the control has none, plus the increment) as such a time.
std::vector<std::string> XboardLevelCommands(const SearchLimits& limits, bool whiteToMove,
                                             bool firstVersion = false);

// An engine of the xboard protocol in its process. Every game is set up afresh before each
// search: new, the variant, force, the position (setboard) and the moves played, the level, go;
// its thinking output becomes search reports. Each wait is bounded, as with UciEngine.
//
// An engine of the protocol's first version (it announced no features, GNU Shogi among them)
// is spoken to in the words those engines know: no "easy" and "post" (the older GNU programs
// take them as switches that "new" does not set back), no position but the game's own start
// (the first version has no setboard), the level as XboardLevelCommands says. Its move may come
// in the numbered form "1. ... 7g7f" only. That form is never taken from an engine that has
// announced features or has once been seen to give its move as "move X" or "My move is: X":
// some engines (GNU Chess) print both forms, and the move must not count twice. When the named
// form of a move taken in the numbered form comes only after the search (with the next one),
// it is known as that move by its text and passed over.
class XboardEngine {
  public:
    using Outcome = UciEngine::Outcome;

    explicit XboardEngine(EngineProcess& process) : process_(process) {}

    // "xboard", "protover 2" and the features up to "done=1". An engine that announces none
    // within the time, an engine of the first version, is taken as it is when firstVersion
    // allows (a silent program would be taken too: finding the protocol does not allow it).
    Outcome Handshake(int timeoutMs, bool firstVersion = true);
    // The features as announced, and the name ("myname"), the options ("option") and the
    // variants it plays.
    const XboardFeatures& Features() const { return features_; }
    const EngineIdentity& Identity() const { return identity_; }
    // Searches the position: the start position's text (empty: the standard one) and the moves
    // in coordinates, the variant ("normal" for chess) and the limits; infinite limits start
    // the engine's analysis mode, which gives no move and ends with "exit".
    void Search(std::string_view variant, std::string_view fen,
                const std::vector<std::string>& moves, const SearchLimits& limits,
                bool whiteToMove);
    // Reads the thinking output up to the engine's "move ..."; "resign" (or, from an engine of
    // the first version, "Black mates!" in place of a move: it sees itself mated) is Done with
    // an empty move and Resigned() true. An "Illegal move" answer naming one of the moves given
    // for the search is Done with an empty move and RefusedMove() saying which (the engine then
    // goes on from a position of its own, which no later move of it fits).
    Outcome WaitMove(int timeoutMs, const std::function<void(const SearchInfo&)>& onInfo,
                     std::string& move);
    bool Resigned() const { return resigned_; }
    // The move of the search the engine refused as illegal and its index among the moves
    // given; empty and -1: none.
    const std::string& RefusedMove() const { return refused_; }
    int RefusedIndex() const { return refusedIndex_; }
    // Whether the engine announced no features (the protocol's first version), and whether it
    // can be given a start position of its own (setboard).
    bool FirstVersion() const { return firstVersion_; }
    bool TakesPositions() const { return !firstVersion_; }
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
    bool firstVersion_ = false;
    // The engine was seen to give its move as "move X" or "My move is: X"; the last move it
    // gave in the numbered form while it was not.
    bool namedMoves_ = false;
    std::string numbered_;
    // The moves given for the search, and the one the engine refused.
    std::vector<std::string> given_;
    std::string refused_;
    int refusedIndex_ = -1;
    // The search could not be given to the engine (Problem() says why).
    bool notGiven_ = false;
};

}  // namespace tvx::engines
