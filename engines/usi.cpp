/*
 * Speaks USI with a Shogi engine, borrowing the UCI parsing, command building and line reading and
 * adding what differs: the opening words, the "filename" option type, and best moves that end the
 * game. Handshake comes first; each search is Position, Go, WaitBestMove. Go and WaitBestMove
 * share the two result flags.
 */
#include "engines/usi.h"

namespace tvx::engines {

std::optional<EngineOption> ParseUsiOption(std::string_view line) {
    std::string text(line);
    const size_t filename = text.find(" type filename");
    // ParseUciOption turns down a kind it does not know, so the option would be lost. 14 is the
    // length of " type filename" with its leading blank.
    if (filename != std::string::npos) text.replace(filename, 14, " type string");
    return ParseUciOption(text);
}

UsiEngine::Outcome UsiEngine::Handshake(int timeoutMs) {
    identity_ = {};
    if (!process_.Send("usi")) {
        problem_ = "the engine does not read its input";
        return Outcome::Ended;
    }
    const Outcome outcome = ReadUntil(timeoutMs, [this](const std::string& line) {
        const std::vector<std::string_view> w = LineWords(line);
        if (w.empty()) return false;
        if (w[0] == "usiok") return true;
        if (w[0] == "id" && w.size() >= 3) {
            // The words point into line, so the difference is an offset: 8 in "id name My
            // Engine". The rest is taken as sent, both blanks included.
            const std::string value = line.substr(static_cast<size_t>(w[2].data() - line.data()));
            if (w[1] == "name") identity_.Name = value;
            if (w[1] == "author") identity_.Author = value;
        } else if (std::optional<EngineOption> option = ParseUsiOption(line)) {
            identity_.Options.push_back(std::move(*option));
        }
        return false;
    });
    // Set whatever the outcome of the wait; only a failed send returns before it.
    identity_.Variants = {"shogi"};
    return outcome;
}

UsiEngine::Outcome UsiEngine::WaitReady(int timeoutMs) {
    process_.Send("isready");
    return ReadUntil(timeoutMs, [](const std::string& line) { return line == "readyok"; });
}

void UsiEngine::SetOption(std::string_view name, std::string_view value) {
    process_.Send(UciSetOptionCommand(name, value));
}

void UsiEngine::NewGame() {
    process_.Send("usinewgame");
}

void UsiEngine::Position(std::string_view sfen, const std::vector<std::string>& moves) {
    process_.Send(UsiPositionCommand(sfen, moves));
}

void UsiEngine::Go(const SearchLimits& limits) {
    // The flags are cleared here and not in WaitBestMove, so they describe the latest search until
    // the next Go.
    resigned_ = claimedWin_ = false;
    process_.Send(UsiGoCommand(limits));
}

void UsiEngine::Stop() {
    process_.Send("stop");
}

UsiEngine::Outcome UsiEngine::WaitBestMove(int timeoutMs,
                                           const std::function<void(const SearchInfo&)>& onInfo,
                                           std::string& move) {
    move.clear();
    return ReadUntil(timeoutMs, [&](const std::string& line) {
        const std::vector<std::string_view> w = LineWords(line);
        if (w.empty()) return false;
        if (w[0] == "info") {
            if (onInfo) onInfo(ParseUciInfo(line));
            return false;
        }
        if (w[0] != "bestmove") return false;
        // A bare "bestmove" is accepted too, with an empty move and neither flag set.
        if (w.size() >= 2) {
            if (w[1] == "resign") {
                resigned_ = true;
            } else if (w[1] == "win") {
                claimedWin_ = true;
            } else {
                move = std::string(w[1]);
            }
        }
        return true;
    });
}

// Passes the word on as given and waits for no answer.
void UsiEngine::GameOver(std::string_view result) {
    process_.Send("gameover " + std::string(result));
}

void UsiEngine::Quit(int graceMs) {
    process_.Send("quit");
    process_.Stop(graceMs);
}

}  // namespace tvx::engines
