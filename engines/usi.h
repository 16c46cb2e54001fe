#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/process.h"
#include "engines/uci.h"

namespace tvx::engines {

// The Shogi engine protocol (USI), the chess engine protocol's sibling: the same "id", "option"
// and "info" lines, "usi"/"usiok", "usinewgame", positions as SFEN ("position startpos|sfen
// BOARD SIDE HAND N [moves ...]") with the moves in USI notation (engines/usinotation.h),
// clocks named for the sides "b" (the side that moves first) and "w", and a best move that may
// be "resign" or "win" (the engine claims the game). Shogi is the only game it plays.

// The texts of the protocol, each on its own so that the tests can use them.
// "position startpos|sfen TEXT [moves ...]" (an empty text is the start position).
inline std::string UsiPositionCommand(std::string_view sfen,
                                      const std::vector<std::string>& moves) {
    return PositionCommand("sfen", sfen, moves);
}
// "go ...": the clocks as btime/wtime (our first player is "b") with binc/winc, or movetime,
// depth, nodes, infinite. USI has no moves to go.
inline std::string UsiGoCommand(const SearchLimits& limits) {
    return GoCommand(limits, true);
}
// An "option name ... type ..." line: UCI's, with USI's "filename" type read as a string.
std::optional<EngineOption> ParseUsiOption(std::string_view line);

// A USI engine in its process: the handshake, the options, the position, the search and its
// reports, the end of a game. Each call that waits for the engine waits at most the time it is
// given and says what went wrong in Problem(); the process is the caller's, which ends it when
// the engine failed.
class UsiEngine {
  public:
    using Outcome = EngineOutcome;

    explicit UsiEngine(EngineProcess& process) : process_(process) {}

    // "usi" up to "usiok": the identity and the options. Its only variant is "shogi".
    Outcome Handshake(int timeoutMs);
    // "isready" up to "readyok".
    Outcome WaitReady(int timeoutMs);
    void SetOption(std::string_view name, std::string_view value);
    void NewGame();
    void Position(std::string_view sfen, const std::vector<std::string>& moves);
    void Go(const SearchLimits& limits);
    void Stop();
    // Reads the search's reports up to "bestmove": each info goes to onInfo, the move into
    // move. "bestmove resign" is Done with an empty move and Resigned(); "bestmove win" is Done
    // with an empty move and ClaimedWin().
    Outcome WaitBestMove(int timeoutMs, const std::function<void(const SearchInfo&)>& onInfo,
                         std::string& move);
    bool Resigned() const { return resigned_; }
    bool ClaimedWin() const { return claimedWin_; }
    // "gameover win|lose|draw", from the engine's view.
    void GameOver(std::string_view result);
    // Ends the engine politely: "quit", then the process is stopped.
    void Quit(int graceMs = 500);

    const EngineIdentity& Identity() const { return identity_; }
    const std::string& Problem() const { return problem_; }

  private:
    Outcome ReadUntil(int timeoutMs, const std::function<bool(const std::string&)>& handle) {
        return ReadEngineLines(process_, timeoutMs, handle, problem_);
    }

    EngineProcess& process_;
    EngineIdentity identity_;
    std::string problem_;
    bool resigned_ = false;
    bool claimedWin_ = false;
};

}  // namespace tvx::engines
