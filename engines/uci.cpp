/*
 * Speaks UCI with an engine process: free functions turn protocol lines into values and values
 * into command lines, and UciEngine sends those commands and reads the answers. Waiting goes
 * through ReadEngineLines, which feeds lines to a handler until it accepts one, so the waiting
 * methods differ mainly in their handlers. The other commands are only sent, and a failed send
 * shows at the next wait at the earliest. A search runs as Position, Go, then WaitBestMove, which
 * also takes the reports in between.
 */
#include "engines/uci.h"

#include "support/clock.h"

namespace tvx::engines {

// The words are views into the caller's text, not copies: they hold only while that text lives
// unchanged.
std::vector<std::string_view> LineWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        // Blanks at the end of the line leave j equal to i; without the test an empty word would
        // be added.
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

namespace {

// The words from..to joined by single blanks (names and values may hold blanks).
std::string Join(const std::vector<std::string_view>& words, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += words[i];
    }
    return text;
}

}  // namespace

// Finds the word "type" first, since the name before it may have several words. In "option name
// Clear Hash type button" type stops at 4, the name is words 2 and 3, and the kind is word 5.
std::optional<EngineOption> ParseUciOption(std::string_view line) {
    const std::vector<std::string_view> w = LineWords(line);
    // Five words is the shortest declaration there can be: "option name X type button".
    if (w.size() < 5 || w[0] != "option" || w[1] != "name") return std::nullopt;
    size_t type = 2;
    while (type < w.size() && w[type] != "type")
        ++type;
    // type still at 2 means an empty name; the second test covers both a missing "type" and one
    // with no kind after it.
    if (type == 2 || type + 1 >= w.size()) return std::nullopt;
    EngineOption option;
    option.Name = Join(w, 2, type);
    const std::string_view kind = w[type + 1];
    if (kind == "check") {
        option.Kind = EngineOption::Type::Check;
    } else if (kind == "spin") {
        option.Kind = EngineOption::Type::Spin;
    } else if (kind == "combo") {
        option.Kind = EngineOption::Type::Combo;
    } else if (kind == "string") {
        option.Kind = EngineOption::Type::String;
    } else if (kind == "button") {
        option.Kind = EngineOption::Type::Button;
    } else {
        return std::nullopt;
    }
    // default/min/max/var each run up to the next of these words.
    const auto isKey = [](std::string_view word) {
        return word == "default" || word == "min" || word == "max" || word == "var";
    };
    // i stands on a key and end on the next key or the end of the line. In "default 16 min 1" the
    // first round takes "16" and moves i to "min". end is at least i + 1, so the loop always
    // advances, and a word that is no key is skipped with what follows it.
    for (size_t i = type + 2; i < w.size();) {
        size_t end = i + 1;
        while (end < w.size() && !isKey(w[end]))
            ++end;
        const std::string value = Join(w, i + 1, end);
        if (w[i] == "default") {
            // UCI writes an empty string default as "<empty>", because nothing after the word
            // would be hard to tell from a missing value.
            option.Default = value == "<empty>" ? std::string() : value;
        } else if (w[i] == "min") {
            // A bound that is not a whole number leaves the field at its 0.
            ReadNumber(std::string_view(value), option.Min);
        } else if (w[i] == "max") {
            ReadNumber(std::string_view(value), option.Max);
        } else if (w[i] == "var") {
            option.Values.push_back(value);
        }
        i = end;
    }
    return option;
}

// Walks the line as keys followed by values, from word 1 because word 0 is "info". An unknown key
// is passed over alone; its value is then looked at as a key in its turn.
SearchInfo ParseUciInfo(std::string_view line) {
    SearchInfo info;
    const std::vector<std::string_view> w = LineWords(line);
    for (size_t i = 1; i < w.size(); ++i) {
        const std::string_view key = w[i];
        const bool hasValue = i + 1 < w.size();
        // "string" and "pv" take the whole rest of the line, so both end the loop, and they come
        // before the value test because they may stand last.
        if (key == "string") {
            info.Text = Join(w, i + 1, w.size());
            break;
        }
        if (key == "pv") {
            for (++i; i < w.size(); ++i)
                info.Pv.emplace_back(w[i]);
            break;
        }
        if (!hasValue) break;
        // The ++i steps onto the value, and the loop's own ++i then steps to the next key. A value
        // that is no number leaves the field at its "absent" value.
        if (key == "depth") {
            ReadNumber(w[++i], info.Depth);
        } else if (key == "seldepth") {
            ReadNumber(w[++i], info.SelectiveDepth);
        } else if (key == "nodes") {
            ReadNumber(w[++i], info.Nodes);
        } else if (key == "nps") {
            ReadNumber(w[++i], info.NodesPerSecond);
        } else if (key == "time") {
            ReadNumber(w[++i], info.TimeMs);
        } else if (key == "hashfull") {
            ReadNumber(w[++i], info.HashPermill);
        } else if (key == "multipv") {
            ReadNumber(w[++i], info.MultiPv);
        } else if (key == "currmove") {
            info.CurrentMove = std::string(w[++i]);
        } else if (key == "currmovenumber") {
            ReadNumber(w[++i], info.CurrentMoveNumber);
        } else if (key == "score" && i + 2 < w.size()) {
            int value = 0;
            if (ReadNumber(w[i + 2], value)) {
                if (w[i + 1] == "cp") info.Centipawns = value;
                if (w[i + 1] == "mate") info.MateIn = value;
            }
            // Moves i onto the number, even when it could not be read. In "score cp 34 lowerbound
            // nodes 900" i goes to "34", the bound test takes "lowerbound", and the loop continues
            // at "nodes".
            i += 2;
            if (i + 1 < w.size() && w[i + 1] == "lowerbound") info.LowerBound = true, ++i;
            if (i + 1 < w.size() && w[i + 1] == "upperbound") info.UpperBound = true, ++i;
        }
    }
    return info;
}

std::string PositionCommand(std::string_view keyword, std::string_view text,
                            const std::vector<std::string>& moves) {
    // With an empty text the keyword is not used at all, so chess and Shogi give the same
    // "position startpos".
    std::string command = text.empty()
                              ? "position startpos"
                              : "position " + std::string(keyword) + " " + std::string(text);
    if (!moves.empty()) {
        command += " moves";
        for (const std::string& move : moves)
            command += " " + move;
    }
    return command;
}

std::string GoCommand(const SearchLimits& limits, bool shogi) {
    std::string command = "go";
    // Infinite wins over every other limit: clocks, depth, nodes and move time are then left out.
    if (limits.Infinite) return command + " infinite";
    // WhiteMs is the first player's clock in both games; only its letter changes. WhiteMs 60000
    // becomes "wtime 60000" in chess and "btime 60000" in Shogi.
    const char* const first = shogi ? "b" : "w";
    const char* const second = shogi ? "w" : "b";
    // A clock at 0 is still sent, as only a negative one counts as absent.
    if (limits.WhiteMs >= 0)
        command += " " + std::string(first) + "time " + std::to_string(limits.WhiteMs);
    if (limits.BlackMs >= 0)
        command += " " + std::string(second) + "time " + std::to_string(limits.BlackMs);
    // An increment goes out only beside its own clock.
    if (limits.WhiteMs >= 0 && limits.WhiteIncrementMs > 0)
        command += " " + std::string(first) + "inc " + std::to_string(limits.WhiteIncrementMs);
    if (limits.BlackMs >= 0 && limits.BlackIncrementMs > 0)
        command += " " + std::string(second) + "inc " + std::to_string(limits.BlackIncrementMs);
    if (!shogi && limits.MovesToGo > 0) command += " movestogo " + std::to_string(limits.MovesToGo);
    if (limits.Depth > 0) command += " depth " + std::to_string(limits.Depth);
    if (limits.Nodes > 0) command += " nodes " + std::to_string(limits.Nodes);
    if (limits.MoveTimeMs > 0) command += " movetime " + std::to_string(limits.MoveTimeMs);
    return command;
}

std::string UciSetOptionCommand(std::string_view name, std::string_view value) {
    std::string command = "setoption name " + std::string(name);
    // A button has no value, so an empty one drops the "value" word too.
    if (!value.empty()) command += " value " + std::string(value);
    return command;
}

// Calls handle for each line in the order received. problem is written only on failure; after Done
// it keeps whatever it held.
EngineOutcome ReadEngineLines(EngineProcess& process, int timeoutMs,
                              const std::function<bool(const std::string&)>& handle,
                              std::string& problem) {
    // One deadline covers the whole wait, so lines that handle turns down do not extend it.
    const uint64_t deadline = support::SteadyMilliseconds() + static_cast<uint64_t>(timeoutMs);
    std::string line;
    for (;;) {
        const uint64_t now = support::SteadyMilliseconds();
        // The times are unsigned, so the comparison must come before the subtraction, which would
        // wrap. Past the deadline a wait of 0 still takes a line that has already arrived.
        const int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
        switch (process.ReadLine(line, left)) {
            case EngineProcess::Read::Line:
                if (handle(line)) return EngineOutcome::Done;
                break;
            case EngineProcess::Read::Timeout:
                problem = "no answer within " + std::to_string(timeoutMs) + " ms";
                return EngineOutcome::Timeout;
            case EngineProcess::Read::Ended:
                // Its output closed: it is on its way out, and says how once it has gone.
                process.Stop(500);
                problem = "the engine ended";
                // ExitText() is empty while the process runs, which is why Stop comes first. The
                // result reads like "the engine ended (it exited with status 1)".
                if (!process.ExitText().empty()) problem += " (it " + process.ExitText() + ")";
                return EngineOutcome::Ended;
            case EngineProcess::Read::Overflow:
                problem = "the engine " + process.Problem();
                return EngineOutcome::Overflow;
        }
    }
}

UciEngine::Outcome UciEngine::Handshake(int timeoutMs) {
    // Options are appended below, so a repeated handshake would list them twice without this.
    // After a failed wait the identity holds what came before the failure.
    identity_ = {};
    if (!process_.Send("uci")) {
        problem_ = "the engine does not read its input";
        return Outcome::Ended;
    }
    return ReadUntil(timeoutMs, [this](const std::string& line) {
        const std::vector<std::string_view> w = LineWords(line);
        if (w.empty()) return false;
        if (w[0] == "uciok") return true;
        if (w[0] == "id" && w.size() >= 2) {
            if (w[1] == "name") identity_.Name = Join(w, 2, w.size());
            if (w[1] == "author") identity_.Author = Join(w, 2, w.size());
        } else if (std::optional<EngineOption> option = ParseUciOption(line)) {
            // The values are copied before the option is moved into the list, which may leave it
            // empty.
            if (option->Name == "UCI_Variant") identity_.Variants = option->Values;
            identity_.Options.push_back(std::move(*option));
        }
        return false;
    });
}

UciEngine::Outcome UciEngine::WaitReady(int timeoutMs) {
    process_.Send("isready");
    // Other lines that arrive before "readyok" are read and dropped.
    return ReadUntil(timeoutMs, [](const std::string& line) { return line == "readyok"; });
}

void UciEngine::SetOption(std::string_view name, std::string_view value) {
    process_.Send(UciSetOptionCommand(name, value));
}

void UciEngine::NewGame() {
    process_.Send("ucinewgame");
}

void UciEngine::Position(std::string_view fen, const std::vector<std::string>& moves) {
    process_.Send(UciPositionCommand(fen, moves));
}

void UciEngine::Go(const SearchLimits& limits) {
    process_.Send(UciGoCommand(limits));
}

// Ends the search, not the process. The engine still answers with a "bestmove", which WaitBestMove
// has to read; left unread, it would pass for the answer to the next search.
void UciEngine::Stop() {
    process_.Send("stop");
}

UciEngine::Outcome UciEngine::WaitBestMove(int timeoutMs,
                                           const std::function<void(const SearchInfo&)>& onInfo,
                                           std::string& move, std::string* ponder) {
    // Cleared first, so that a timeout or a dead engine cannot leave an earlier move behind.
    move.clear();
    if (ponder != nullptr) ponder->clear();
    return ReadUntil(timeoutMs, [&](const std::string& line) {
        const std::vector<std::string_view> w = LineWords(line);
        if (w.empty()) return false;
        if (w[0] == "info") {
            if (onInfo) onInfo(ParseUciInfo(line));
            return false;
        }
        if (w[0] != "bestmove") return false;
        // "0000" is UCI's null move and counts as no move, like "(none)".
        if (w.size() >= 2 && w[1] != "(none)" && w[1] != "0000") move = std::string(w[1]);
        // The ponder move is the fourth word, as in "bestmove e2e4 ponder e7e5".
        if (ponder != nullptr && w.size() >= 4 && w[2] == "ponder") *ponder = std::string(w[3]);
        return true;
    });
}

void UciEngine::Quit(int graceMs) {
    // Must come before Stop, which closes the input this line travels through.
    process_.Send("quit");
    process_.Stop(graceMs);
}

}  // namespace tvx::engines
