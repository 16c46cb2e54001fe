#include "engines/usi.h"

namespace tvx::engines {

std::string UsiPositionCommand(std::string_view sfen, const std::vector<std::string>& moves) {
    std::string command = sfen.empty() ? "position startpos" : "position sfen " + std::string(sfen);
    if (!moves.empty()) {
        command += " moves";
        for (const std::string& move : moves)
            command += " " + move;
    }
    return command;
}

std::string UsiGoCommand(const SearchLimits& limits) {
    std::string command = "go";
    if (limits.Infinite) return command + " infinite";
    // The side that moves first is "b": our white.
    if (limits.WhiteMs >= 0) command += " btime " + std::to_string(limits.WhiteMs);
    if (limits.BlackMs >= 0) command += " wtime " + std::to_string(limits.BlackMs);
    if (limits.WhiteMs >= 0 && limits.WhiteIncrementMs > 0)
        command += " binc " + std::to_string(limits.WhiteIncrementMs);
    if (limits.BlackMs >= 0 && limits.BlackIncrementMs > 0)
        command += " winc " + std::to_string(limits.BlackIncrementMs);
    if (limits.Depth > 0) command += " depth " + std::to_string(limits.Depth);
    if (limits.Nodes > 0) command += " nodes " + std::to_string(limits.Nodes);
    if (limits.MoveTimeMs > 0) command += " movetime " + std::to_string(limits.MoveTimeMs);
    return command;
}

std::optional<EngineOption> ParseUsiOption(std::string_view line) {
    std::string text(line);
    const size_t filename = text.find(" type filename");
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
            const std::string value = line.substr(static_cast<size_t>(w[2].data() - line.data()));
            if (w[1] == "name") identity_.Name = value;
            if (w[1] == "author") identity_.Author = value;
        } else if (std::optional<EngineOption> option = ParseUsiOption(line)) {
            identity_.Options.push_back(std::move(*option));
        }
        return false;
    });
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

void UsiEngine::GameOver(std::string_view result) {
    process_.Send("gameover " + std::string(result));
}

void UsiEngine::Quit(int graceMs) {
    process_.Send("quit");
    process_.Stop(graceMs);
}

}  // namespace tvx::engines
