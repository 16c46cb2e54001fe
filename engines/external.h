#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engines/process.h"
#include "engines/uci.h"
#include "engines/usi.h"
#include "engines/xboard.h"

namespace tvx::engines {

// What starts an engine of another program and how it is spoken to.
struct EngineCommand {
    std::vector<std::string> Arguments;  // the program first
    std::filesystem::path Folder;        // empty: the caller's working folder
    std::string Protocol;                // "uci", "usi" or "xboard"; empty: found by the handshakes
    std::vector<std::pair<std::string, std::string>> Options;  // name and value, in this order
};

// One search of an engine: the game's start position and the moves played since, in the
// protocol's texts, and how long or deep it may search (Infinite: an analysis, until Stop).
struct EngineSearch {
    std::string Variant;   // the protocol's name of the game played; empty: standard chess
    std::string StartFen;  // empty: the variant's own start position (USI: an SFEN)
    std::vector<std::string> Moves;
    SearchLimits Limits;
    bool WhiteToMove = true;
};

// An engine of another program in its own process, whichever protocol it speaks: started and
// made ready, then asked for searches one at a time. A search is started by Search and followed
// by Poll, which waits at most the time it is given, so that a caller with an event loop keeps it
// live between polls and one without simply polls with the whole time. Every wait is bounded; an
// engine that crashed, hung or flooded is reported with its reason and is not used again until
// it is started afresh.
class ExternalEngine {
  public:
    ExternalEngine() = default;
    ~ExternalEngine() { Quit(500); }
    ExternalEngine(const ExternalEngine&) = delete;
    ExternalEngine& operator=(const ExternalEngine&) = delete;

    // Starts the engine, finds its protocol when none is named (the chess engine protocol first,
    // then the Shogi one and then the older one, each in a fresh process), passes its options
    // and waits until it is ready.
    // Returns the problem, empty when the engine is ready.
    std::string Start(const EngineCommand& command, int handshakeMs = 10000);
    bool Running() { return process_.Started() && process_.Running(); }
    const std::string& Protocol() const { return protocol_; }
    // The engine's name (the program's file name when it told none), author, options, variants.
    const EngineIdentity& Identity() const;
    std::string Name() const;

    // A new game; the problem when the engine is not ready for it.
    std::string NewGame(int timeoutMs = 10000);
    void Search(const EngineSearch& search);
    // Reads the search's reports for up to timeoutMs: Done with the move (empty with Resigned()
    // or when an analysis was stopped), Timeout while the engine still thinks, Ended or Overflow
    // when it failed (Problem() says how).
    EngineOutcome Poll(int timeoutMs, const std::function<void(const SearchInfo&)>& onInfo,
                       std::string& move);
    // Asks the running search to end: a game's search still gives its move, an analysis ends
    // without one.
    void Stop();
    bool Searching() const { return searching_; }
    bool Resigned() const {
        return (protocol_ == "xboard" && xboard_.Resigned()) ||
               (protocol_ == "usi" && usi_.Resigned());
    }
    // A USI engine claimed the game won instead of moving ("bestmove win").
    bool ClaimedWin() const { return protocol_ == "usi" && usi_.ClaimedWin(); }
    // The move of the search that an xboard engine refused as illegal ("Illegal move ...")
    // and its index among the search's moves; empty and -1: none. The engine then plays on
    // from a position of its own: it is best started afresh.
    std::string RefusedMove() const {
        return protocol_ == "xboard" ? xboard_.RefusedMove() : std::string();
    }
    int RefusedIndex() const { return protocol_ == "xboard" ? xboard_.RefusedIndex() : -1; }
    // Whether a search may start from a position of its own (StartFen); an xboard engine of
    // the protocol's first version plays from the game's own start only.
    bool TakesPositions() const { return protocol_ != "xboard" || xboard_.TakesPositions(); }
    // Tells a USI engine how the game ended for it ("win", "lose", "draw"); the other
    // protocols are told nothing.
    void GameOver(std::string_view result);
    const std::string& Problem() const;
    // Ends the engine politely, then by force after graceMs.
    void Quit(int graceMs = 500);

    // Every line exchanged and the engine's error output (set before Start).
    EngineProcess& Process() { return process_; }

  private:
    EngineProcess process_;
    UciEngine uci_{process_};
    UsiEngine usi_{process_};
    XboardEngine xboard_{process_};
    EngineCommand command_;
    std::string protocol_;
    std::string problem_;
    bool searching_ = false;
    bool analysing_ = false;
};

}  // namespace tvx::engines
