/*
 * Drives one engine process through three protocol adapters that share process_, with protocol_
 * saying which of them is in use. Start settles protocol_; Identity, Poll, Problem and Quit then
 * pick the adapter by it and fall back to uci_ for any value but "usi" and "xboard". Search raises
 * searching_, Poll lowers it on any outcome but Timeout, and Stop mostly just asks the engine to
 * finish, so polling goes on after it. Failures of Start and NewGame come back as text, where
 * empty means success.
 */
#include "engines/external.h"

#include <algorithm>

namespace tvx::engines {

std::string ExternalEngine::Start(const EngineCommand& command, int handshakeMs) {
    // This has to come before protocol_ changes: Quit picks the adapter by it, so the previous
    // engine is dismissed in its own protocol.
    Quit(500);
    command_ = command;
    problem_.clear();
    EngineProcess::Options options;
    options.Arguments = command.Arguments;
    options.Folder = command.Folder;
    if (!process_.Start(options)) return process_.Problem();
    protocol_ = command.Protocol;
    if (protocol_.empty()) {
        // The chess engine protocol first, then the Shogi one; an engine that answers neither
        // is started again for the older one, which must announce itself (a silent program is
        // no engine). Each try has a fresh process: an engine may take a word it does not know
        // for a move.
        const int tryMs = std::min(handshakeMs, 3000);
        // With the default of 10000 ms the first two tries get 3000 ms each, and the last one
        // below gets the full 10000.
        if (uci_.Handshake(tryMs) == EngineOutcome::Done) {
            protocol_ = "uci";
        } else {
            process_.Stop(500);
            if (!process_.Start(options)) return process_.Problem();
            if (usi_.Handshake(tryMs) == EngineOutcome::Done) {
                protocol_ = "usi";
            } else {
                process_.Stop(500);
                if (!process_.Start(options)) return process_.Problem();
                if (xboard_.Handshake(handshakeMs, false) != EngineOutcome::Done) {
                    const std::string problem =
                        "no engine protocol handshake (uci, usi, xboard): " + xboard_.Problem();
                    process_.Stop(500);
                    return problem;
                }
                protocol_ = "xboard";
            }
        }
    } else if (protocol_ == "uci") {
        if (uci_.Handshake(handshakeMs) != EngineOutcome::Done)
            return "no engine protocol handshake: " + uci_.Problem();
    } else if (protocol_ == "usi") {
        if (usi_.Handshake(handshakeMs) != EngineOutcome::Done)
            return "no engine protocol handshake: " + usi_.Problem();
    } else if (protocol_ == "xboard") {
        if (xboard_.Handshake(handshakeMs) != EngineOutcome::Done)
            return "no engine protocol handshake: " + xboard_.Problem();
    } else {
        // The process was started before the name was looked at, so it must be ended here.
        process_.Stop(500);
        return "unknown engine protocol \"" + protocol_ + "\" (uci, usi, xboard)";
    }
    if (protocol_ == "xboard") {
        // The protocol's own options command (version 2).
        for (const auto& [name, value] : command.Options) {
            // A switch is 1 or 0 in this protocol.
            const auto& offered = xboard_.Identity().Options;
            const auto found =
                std::find_if(offered.begin(), offered.end(),
                             [&name](const EngineOption& o) { return o.Name == name; });
            // A Check option given as "true" or "1" is sent as 1 and any other value as 0. A name
            // the engine did not announce is no error here: its value goes out as written.
            const bool check = found != offered.end() && found->Kind == EngineOption::Type::Check;
            process_.Send("option " + name + "=" +
                          (check ? (value == "true" || value == "1" ? "1" : "0") : value));
        }
        // No readiness wait follows on this path; the two other protocols go on to WaitReady
        // below.
        return {};
    }
    for (const auto& [name, value] : command.Options) {
        // Unlike the xboard branch, an unannounced name ends Start with a problem. The options
        // before it in the list have been sent by then.
        const auto& offered = Identity().Options;
        if (std::none_of(offered.begin(), offered.end(),
                         [&name](const EngineOption& o) { return o.Name == name; }))
            return "the engine has no option \"" + name + "\"";
        // Both protocols set an option with the same words.
        process_.Send(UciSetOptionCommand(name, value));
    }
    // Asked only after the last option, so that the answer also covers the time the engine needs
    // to apply them.
    const EngineOutcome ready =
        protocol_ == "usi" ? usi_.WaitReady(handshakeMs) : uci_.WaitReady(handshakeMs);
    if (ready != EngineOutcome::Done) return "the engine is not ready: " + Problem();
    return {};
}

const EngineIdentity& ExternalEngine::Identity() const {
    return protocol_ == "xboard" ? xboard_.Identity()
           : protocol_ == "usi"  ? usi_.Identity()
                                 : uci_.Identity();
}

std::string ExternalEngine::Name() const {
    const std::string& name = Identity().Name;
    // Without an announced name, a program given as "/usr/games/foo" is called "foo"; with no
    // command either, the name is empty.
    if (!name.empty()) return name;
    if (command_.Arguments.empty()) return {};
    return std::filesystem::path(command_.Arguments.front()).filename().string();
}

std::string ExternalEngine::NewGame(int timeoutMs) {
    searching_ = analysing_ = false;
    if (protocol_ == "usi") {
        // The Shogi protocol is made ready before its new game.
        if (usi_.WaitReady(timeoutMs) != EngineOutcome::Done)
            return "the engine is not ready: " + usi_.Problem();
        usi_.NewGame();
        return {};
    }
    if (protocol_ != "uci") return {};  // the older protocol's game is set up at each search
    uci_.NewGame();
    // The order is the reverse of the USI one: the wait follows the new game command, so it covers
    // whatever the engine resets for it.
    if (uci_.WaitReady(timeoutMs) != EngineOutcome::Done)
        return "the engine is not ready: " + uci_.Problem();
    return {};
}

void ExternalEngine::Search(const EngineSearch& search) {
    searching_ = true;
    // Poll needs this later to tell a game's move from the one an analysis gives when it is
    // stopped.
    analysing_ = search.Limits.Infinite;
    if (protocol_ == "xboard") {
        xboard_.Search(search.Variant.empty() ? "normal" : search.Variant, search.StartFen,
                       search.Moves, search.Limits, search.WhiteToMove);
        return;
    }
    if (protocol_ == "usi") {
        // The position must be sent before the go command, which searches whatever position was
        // set last.
        usi_.Position(search.StartFen, search.Moves);
        usi_.Go(search.Limits);
        return;
    }
    if (!search.Variant.empty()) uci_.SetOption("UCI_Variant", search.Variant);
    uci_.Position(search.StartFen, search.Moves);
    uci_.Go(search.Limits);
}

EngineOutcome ExternalEngine::Poll(int timeoutMs,
                                   const std::function<void(const SearchInfo&)>& onInfo,
                                   std::string& move) {
    move.clear();
    // With no search running there is nothing to wait for: Done with an empty move. An xboard
    // analysis ends up here after Stop.
    if (!searching_) return EngineOutcome::Done;
    const EngineOutcome outcome = protocol_ == "xboard" ? xboard_.WaitMove(timeoutMs, onInfo, move)
                                  : protocol_ == "usi"  ? usi_.WaitBestMove(timeoutMs, onInfo, move)
                                                       : uci_.WaitBestMove(timeoutMs, onInfo, move);
    // Timeout alone keeps the search open, so the caller can poll again; after a move or a failure
    // a new Search is needed.
    if (outcome != EngineOutcome::Timeout) searching_ = false;
    // UCI and USI engines answer "stop" with a best move even in an analysis. It has to be read
    // off the pipe, but it is not handed on as a move to play.
    if (analysing_ && outcome == EngineOutcome::Done) move.clear();
    return outcome;
}

void ExternalEngine::Stop() {
    if (!searching_) return;
    if (protocol_ != "xboard") {
        // searching_ stays set: the engine still owes a best move, and Poll must read it or the
        // next search would take it for its own.
        process_.Send("stop");  // the same word in both engine protocols
    } else if (analysing_) {
        // The analysis mode of the older protocol ends without a move.
        process_.Send("exit");
        // No move will come that Poll could end on, so the search is closed here.
        searching_ = false;
    } else {
        process_.Send("?");  // move now
    }
}

const std::string& ExternalEngine::Problem() const {
    if (!problem_.empty()) return problem_;
    return protocol_ == "xboard" ? xboard_.Problem()
           : protocol_ == "usi"  ? usi_.Problem()
                                 : uci_.Problem();
}

void ExternalEngine::Quit(int graceMs) {
    // Cleared even when no process was started, so Searching() is false after any Quit. protocol_
    // is kept, and Identity still answers for the engine that was dismissed.
    searching_ = analysing_ = false;
    if (!process_.Started()) return;
    if (protocol_ == "xboard")
        xboard_.Quit(graceMs);
    else if (protocol_ == "usi")
        usi_.Quit(graceMs);
    else
        uci_.Quit(graceMs);
}

void ExternalEngine::GameOver(std::string_view result) {
    if (protocol_ == "usi" && process_.Started() && process_.Running()) usi_.GameOver(result);
}

}  // namespace tvx::engines
