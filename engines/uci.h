#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engines/process.h"

namespace tvx::engines {

// One option an engine offers, as its protocol declares it.
struct EngineOption {
    enum class Type { Check, Spin, Combo, String, Button };
    std::string Name;
    Type Kind = Type::String;
    std::string Default;
    int64_t Min = 0, Max = 0;         // spin
    std::vector<std::string> Values;  // combo
};

// Who the engine is and what it offers, as its handshake told.
struct EngineIdentity {
    std::string Name;
    std::string Author;
    std::vector<EngineOption> Options;
    // The variants it plays (UCI_Variant's values); empty: standard chess only.
    std::vector<std::string> Variants;
};

// One "info" line of a search. Fields the engine did not send keep their "absent" values.
struct SearchInfo {
    int Depth = -1;
    int SelectiveDepth = -1;
    std::optional<int> Centipawns;  // the score from the side to move's view...
    std::optional<int> MateIn;      // ...or a mate in so many moves (negative: being mated)
    bool LowerBound = false;        // the score is at least (fail high) or...
    bool UpperBound = false;        // ...at most (fail low) the value
    int64_t Nodes = -1;
    int64_t NodesPerSecond = -1;
    int64_t TimeMs = -1;
    int HashPermill = -1;
    std::string CurrentMove;
    int CurrentMoveNumber = -1;
    int MultiPv = 1;
    std::vector<std::string> Pv;  // the line, in the protocol's move texts
    std::string Text;             // "info string ..."
};

// How long and how deep a search may go; zero or negative fields are not sent.
struct SearchLimits {
    int Depth = 0;
    int64_t Nodes = 0;
    int64_t MoveTimeMs = 0;
    // The game clocks (-1: not sent), their increments and the moves to the next time control.
    int64_t WhiteMs = -1, BlackMs = -1;
    int64_t WhiteIncrementMs = 0, BlackIncrementMs = 0;
    int MovesToGo = 0;
    bool Infinite = false;
};

// The protocol's texts, each on its own so that the tests and the other protocols can use them.
// An "option name ... type ..." line; none when it is not one.
std::optional<EngineOption> ParseUciOption(std::string_view line);
// An "info ..." line; unknown words are passed over.
SearchInfo ParseUciInfo(std::string_view line);
// "position startpos|KEYWORD TEXT [moves ...]" as both engine protocols of this family write it
// (keyword "fen" for chess, "sfen" for Shogi; an empty text is the start position).
std::string PositionCommand(std::string_view keyword, std::string_view text,
                            const std::vector<std::string>& moves);
// "go ..." with the limits. The clocks are named for the first player and the second: "wtime"
// and "btime" (with "winc", "binc" and "movestogo") in chess; in Shogi the first player is "b"
// and the protocol has no moves to go.
std::string GoCommand(const SearchLimits& limits, bool shogi);
inline std::string UciPositionCommand(std::string_view fen, const std::vector<std::string>& moves) {
    return PositionCommand("fen", fen, moves);
}
inline std::string UciGoCommand(const SearchLimits& limits) {
    return GoCommand(limits, false);
}
// "setoption name NAME [value VALUE]".
std::string UciSetOptionCommand(std::string_view name, std::string_view value);

// How a wait for an engine ended.
enum class EngineOutcome {
    Done,      // the engine answered as it should
    Timeout,   // no answer within the time
    Ended,     // the engine's output ended: it quit or crashed
    Overflow,  // the engine flooded its output or sent a line without end
};

// Reads the engine's lines until handle takes one (returns true), within timeoutMs; otherwise
// says in problem why not (an engine that ended is waited for, so that it says how).
EngineOutcome ReadEngineLines(EngineProcess& process, int timeoutMs,
                              const std::function<bool(const std::string&)>& handle,
                              std::string& problem);

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> LineWords(std::string_view line);

// A whole number that is the whole text; false, with value unchanged, for anything else.
template <typename T>
bool ReadNumber(std::string_view text, T& value) {
    T parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

// A UCI engine in its process: the handshake, the options, the position, the search and its
// reports. Each call that waits for the engine waits at most the time it is given and says what
// went wrong in Problem(); the process is the caller's, which ends it when the engine failed.
class UciEngine {
  public:
    using Outcome = EngineOutcome;

    explicit UciEngine(EngineProcess& process) : process_(process) {}

    // "uci" up to "uciok": the identity, the options and the variants.
    Outcome Handshake(int timeoutMs);
    // "isready" up to "readyok".
    Outcome WaitReady(int timeoutMs);
    void SetOption(std::string_view name, std::string_view value);
    void NewGame();
    void Position(std::string_view fen, const std::vector<std::string>& moves);
    void Go(const SearchLimits& limits);
    void Stop();
    // Reads the search's reports up to "bestmove": each info goes to onInfo, the move (and the
    // move to ponder on, when the engine named one) into the arguments. A bestmove without a
    // move ("bestmove" alone or "(none)") is Done with an empty move.
    Outcome WaitBestMove(int timeoutMs, const std::function<void(const SearchInfo&)>& onInfo,
                         std::string& move, std::string* ponder = nullptr);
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
};

}  // namespace tvx::engines
