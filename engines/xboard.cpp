#include "engines/xboard.h"

#include <array>

#include <algorithm>
#include <cstdlib>

#include "support/clock.h"

namespace tvx::engines {

namespace {

// The protocol's mate scores: 100000 + moves to mate, negative when being mated.
constexpr int MateBase = 100000;

}  // namespace

XboardFeatures ParseXboardFeatures(std::string_view line) {
    XboardFeatures features;
    size_t i = line.find("feature");
    if (i != 0) return features;
    i += 7;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const size_t equals = line.find('=', i);
        if (equals == std::string_view::npos) break;
        const std::string name(line.substr(i, equals - i));
        size_t end;
        std::string value;
        if (equals + 1 < line.size() && line[equals + 1] == '"') {
            end = line.find('"', equals + 2);
            if (end == std::string_view::npos) end = line.size();
            value = line.substr(equals + 2, end - equals - 2);
            i = end + 1;
        } else {
            end = line.find(' ', equals + 1);
            if (end == std::string_view::npos) end = line.size();
            value = line.substr(equals + 1, end - equals - 1);
            i = end;
        }
        if (!name.empty() && name.find(' ') == std::string::npos) features[name] = value;
    }
    return features;
}

std::optional<EngineOption> ParseXboardOption(std::string_view text) {
    // "NAME -TYPE [DEFAULT [MIN MAX]]"; the name may hold blanks, the type follows the last " -"
    // that starts a known type word.
    static constexpr std::array<std::pair<std::string_view, EngineOption::Type>, 9> Types = {{
        {"-button", EngineOption::Type::Button},
        {"-save", EngineOption::Type::Button},
        {"-reset", EngineOption::Type::Button},
        {"-check", EngineOption::Type::Check},
        {"-string", EngineOption::Type::String},
        {"-file", EngineOption::Type::String},
        {"-path", EngineOption::Type::String},
        {"-spin", EngineOption::Type::Spin},
        {"-slider", EngineOption::Type::Spin},
    }};
    for (size_t at = text.find(" -"); at != std::string_view::npos; at = text.find(" -", at + 1)) {
        const std::string_view rest = text.substr(at + 1);
        const std::string_view word = rest.substr(0, rest.find(' '));
        EngineOption option;
        option.Name = std::string(text.substr(0, at));
        const std::string_view value =
            word.size() < rest.size() ? rest.substr(word.size() + 1) : std::string_view();
        if (word == "-combo") {
            // Choices separated by " /// ", the default marked with a leading "*".
            option.Kind = EngineOption::Type::Combo;
            size_t start = 0;
            while (start <= value.size()) {
                const size_t end = std::min(value.find(" /// ", start), value.size());
                std::string choice(value.substr(start, end - start));
                if (!choice.empty() && choice.front() == '*') {
                    choice.erase(0, 1);
                    option.Default = choice;
                }
                if (!choice.empty()) option.Values.push_back(choice);
                start = end + 5;
            }
            if (option.Default.empty() && !option.Values.empty()) option.Default = option.Values[0];
            return option.Name.empty() ? std::nullopt : std::optional(option);
        }
        const auto type = std::find_if(Types.begin(), Types.end(),
                                       [word](const auto& t) { return t.first == word; });
        if (type == Types.end()) continue;
        option.Kind = type->second;
        if (option.Kind == EngineOption::Type::Check) {
            option.Default = value == "1" ? "true" : "false";
        } else if (option.Kind == EngineOption::Type::Spin) {
            const std::vector<std::string_view> numbers = LineWords(value);
            int64_t defaultValue = 0;
            if (numbers.size() != 3 || !ReadNumber(numbers[0], defaultValue) ||
                !ReadNumber(numbers[1], option.Min) || !ReadNumber(numbers[2], option.Max) ||
                option.Min > option.Max)
                return std::nullopt;
            option.Default = std::string(numbers[0]);
        } else if (option.Kind == EngineOption::Type::String) {
            option.Default = std::string(value);
        }
        return option.Name.empty() ? std::nullopt : std::optional(option);
    }
    return std::nullopt;
}

std::optional<SearchInfo> ParseXboardThinking(std::string_view line) {
    const std::vector<std::string_view> w = LineWords(line);
    if (w.size() < 4) return std::nullopt;
    SearchInfo info;
    int score = 0;
    int64_t centiseconds = 0;
    std::string_view depth = w[0];
    // Some engines mark a fail high or low after the depth ("12&", "12+", "12-").
    while (!depth.empty() && (depth.back() == '&' || depth.back() == '+' || depth.back() == '-'))
        depth.remove_suffix(1);
    std::string_view scoreText = w[1];
    if (scoreText.size() > 1 && scoreText.front() == '+') scoreText.remove_prefix(1);
    if (!ReadNumber(depth, info.Depth) || !ReadNumber(scoreText, score) ||
        !ReadNumber(w[2], centiseconds) || !ReadNumber(w[3], info.Nodes))
        return std::nullopt;
    if (std::abs(score) > MateBase - 1000 && std::abs(score) < MateBase + 1000) {
        const int moves = std::abs(score) > MateBase ? std::abs(score) - MateBase
                                                     : (MateBase - std::abs(score) + 1) / 2;
        info.MateIn = score > 0 ? moves : -moves;
    } else {
        info.Centipawns = score;
    }
    info.TimeMs = centiseconds * 10;
    for (size_t i = 4; i < w.size(); ++i) {
        // Move numbers ("1.", "2...") and annotations in the line are no moves.
        const std::string_view word = w[i];
        if (word.find('.') != std::string_view::npos || word.front() == '(' || word.front() == '{')
            continue;
        info.Pv.emplace_back(word);
    }
    return info;
}

std::optional<std::string> ParseXboardNumberedMove(std::string_view line) {
    const std::vector<std::string_view> w = LineWords(line);
    // A prompt for a value ("depth = ") that the engine ended with no line end.
    const size_t at = w.size() >= 2 && w[1] == "=" ? 2 : 0;
    if (w.size() < at + 3 || w[at + 1] != "...") return std::nullopt;
    const std::string_view number = w[at];
    if (number.size() < 2 || number.back() != '.') return std::nullopt;
    for (size_t i = 0; i + 1 < number.size(); ++i)
        if (number[i] < '0' || number[i] > '9') return std::nullopt;
    return std::string(w[at + 2]);
}

namespace {

// The level for an engine of the protocol's first version (see XboardLevelCommands).
std::vector<std::string> FirstVersionLevelCommands(const SearchLimits& limits, bool whiteToMove) {
    std::vector<std::string> commands;
    if (limits.Depth > 0) {
        commands.push_back("depth");
        commands.push_back(std::to_string(limits.Depth));
    }
    int64_t perMoveMs = 0;
    const int64_t own = whiteToMove ? limits.WhiteMs : limits.BlackMs;
    if (own >= 0) {
        const int64_t increment = whiteToMove ? limits.WhiteIncrementMs : limits.BlackIncrementMs;
        perMoveMs = own / (limits.MovesToGo > 0 ? limits.MovesToGo : 40) + increment;
    } else if (limits.MoveTimeMs > 0) {
        perMoveMs = limits.MoveTimeMs;
    }
    if (perMoveMs > 0) {
        const int64_t seconds = std::max<int64_t>(1, perMoveMs / 1000);
        const int64_t rest = seconds % 60;
        commands.push_back("level 0 " + std::to_string(seconds / 60) + ":" +
                           (rest < 10 ? "0" : "") + std::to_string(rest));
    }
    return commands;
}

// Whether the line starts with the text.
bool Starts(std::string_view line, std::string_view text) {
    return line.substr(0, text.size()) == text;
}

}  // namespace

std::vector<std::string> XboardLevelCommands(const SearchLimits& limits, bool whiteToMove,
                                             bool firstVersion) {
    if (firstVersion) return FirstVersionLevelCommands(limits, whiteToMove);
    std::vector<std::string> commands;
    if (limits.Depth > 0) commands.push_back("sd " + std::to_string(limits.Depth));
    const int64_t own = whiteToMove ? limits.WhiteMs : limits.BlackMs;
    const int64_t other = whiteToMove ? limits.BlackMs : limits.WhiteMs;
    if (own >= 0) {
        // The base time is told in the level in minutes and seconds; the clocks then say the
        // time really left.
        const int64_t increment = whiteToMove ? limits.WhiteIncrementMs : limits.BlackIncrementMs;
        const int64_t seconds = std::max<int64_t>(1, own / 1000);
        // The increment in seconds, with its fraction when it has one ("0.1").
        std::string inc = std::to_string(increment / 1000);
        if (increment % 1000 != 0) {
            std::string fraction = std::to_string(1000 + increment % 1000).substr(1);
            while (fraction.back() == '0')
                fraction.pop_back();
            inc += "." + fraction;
        }
        commands.push_back("level " + std::to_string(std::max(0, limits.MovesToGo)) + " " +
                           std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60) + " " +
                           inc);
        commands.push_back("time " + std::to_string(own / 10));
        commands.push_back("otim " + std::to_string(std::max<int64_t>(0, other) / 10));
    } else if (limits.MoveTimeMs > 0) {
        commands.push_back("st " + std::to_string(std::max<int64_t>(1, limits.MoveTimeMs / 1000)));
    }
    return commands;
}

XboardEngine::Outcome XboardEngine::Read(int timeoutMs,
                                         const std::function<bool(const std::string&)>& handle) {
    const uint64_t deadline = support::SteadyMilliseconds() + static_cast<uint64_t>(timeoutMs);
    for (;;) {
        const uint64_t now = support::SteadyMilliseconds();
        const int slice =
            now >= deadline ? 0 : static_cast<int>(std::min<uint64_t>(deadline - now, 250));
        const Outcome outcome = ReadEngineLines(process_, slice, handle, problem_);
        if (outcome != Outcome::Timeout) return outcome;
        if (support::SteadyMilliseconds() >= deadline) {
            problem_ = "no answer within " + std::to_string(timeoutMs) + " ms";
            return outcome;
        }
        process_.Send("");
    }
}

bool XboardEngine::Feature(std::string_view name) const {
    const auto found = features_.find(std::string(name));
    return found != features_.end() && found->second == "1";
}

XboardEngine::Outcome XboardEngine::Handshake(int timeoutMs, bool firstVersion) {
    features_.clear();
    identity_ = {};
    if (!process_.Send("xboard") || !process_.Send("protover 2")) {
        problem_ = "the engine does not read its input";
        return Outcome::Ended;
    }
    bool announced = false;
    const Outcome outcome = Read(timeoutMs, [this, &announced](const std::string& line) {
        // An engine of the first version that answers "protover" with an error ("Error
        // (unknown command): protover", GNU Shogi's "Illegal move (no match) protover") has
        // told all it will: there is nothing more to wait for.
        if ((Starts(line, "Error") || Starts(line, "Illegal move")) &&
            line.find("protover") != std::string::npos)
            return true;
        if (line.rfind("feature", 0) != 0) return false;
        announced = true;
        bool done = false;
        // Options, also several on one line (the features' list keeps one value a name).
        for (size_t at = line.find("option=\""); at != std::string::npos;) {
            const size_t end = line.find('"', at + 8);
            if (end == std::string::npos) break;
            if (auto option =
                    ParseXboardOption(std::string_view(line).substr(at + 8, end - at - 8)))
                identity_.Options.push_back(*option);
            at = line.find("option=\"", end);
        }
        for (const auto& [name, value] : ParseXboardFeatures(line)) {
            if (name == "done") {
                done = value == "1";
                continue;
            }
            features_[name] = value;
            // The features the program uses are accepted, the others are left.
            const bool known = name == "myname" || name == "variants" || name == "setboard" ||
                               name == "usermove" || name == "ping" || name == "sigint" ||
                               name == "sigterm" || name == "san" || name == "colors" ||
                               name == "time" || name == "reuse" || name == "analyze" ||
                               name == "draw" || name == "name" || name == "playother" ||
                               name == "option";
            process_.Send((known ? "accepted " : "rejected ") + name);
        }
        return done;
    });
    // An engine of the first version announces nothing: it is taken as it is.
    if (outcome == Outcome::Timeout && !announced && firstVersion) {
        problem_.clear();
    } else if (outcome != Outcome::Done) {
        return outcome;
    }
    firstVersion_ = !announced;
    namedMoves_ = false;
    numbered_.clear();
    identity_.Name = features_.count("myname") ? features_["myname"] : std::string();
    if (features_.count("variants")) {
        const std::string& list = features_["variants"];
        size_t start = 0;
        while (start <= list.size()) {
            const size_t comma = std::min(list.find(',', start), list.size());
            if (comma > start) identity_.Variants.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
    }
    return Outcome::Done;
}

void XboardEngine::Search(std::string_view variant, std::string_view fen,
                          const std::vector<std::string>& moves, const SearchLimits& limits,
                          bool whiteToMove) {
    resigned_ = false;
    notGiven_ = false;
    refused_.clear();
    refusedIndex_ = -1;
    given_ = moves;
    // What the engine still said after its last move belongs to that search; the form in which
    // it gave that move still counts.
    std::string stale;
    while (process_.ReadLine(stale, 0) == EngineProcess::Read::Line) {
        if (Starts(stale, "move ") || Starts(stale, "My move is")) namedMoves_ = true;
    }
    if (!fen.empty() && !TakesPositions()) {
        notGiven_ = true;
        problem_ =
            "the engine takes no start position (the xboard protocol's first version has "
            "no setboard): it plays from the game's own start only";
        return;
    }
    process_.Send("new");
    if (!variant.empty() && variant != "normal") process_.Send("variant " + std::string(variant));
    process_.Send("force");
    if (!firstVersion_) {
        process_.Send("easy");
        process_.Send("post");
    }
    if (!fen.empty()) process_.Send("setboard " + std::string(fen));
    const std::string prefix = Feature("usermove") ? "usermove " : "";
    for (const std::string& move : moves)
        process_.Send(prefix + move);
    if (limits.Infinite) {
        // An analysis: the engine thinks about the position until "exit".
        process_.Send("analyze");
        return;
    }
    for (const std::string& command : XboardLevelCommands(limits, whiteToMove, firstVersion_))
        process_.Send(command);
    process_.Send("go");
}

XboardEngine::Outcome XboardEngine::WaitMove(int timeoutMs,
                                             const std::function<void(const SearchInfo&)>& onInfo,
                                             std::string& move) {
    move.clear();
    if (notGiven_) return Outcome::Ended;
    return Read(timeoutMs, [&](const std::string& line) {
        const std::vector<std::string_view> w = LineWords(line);
        if (w.empty()) return false;
        // "move e2e4", or the form of older engines, "My move is: e2e4".
        const bool named =
            (w[0] == "move" && w.size() >= 2) || (Starts(line, "My move is") && w.size() >= 4);
        if (named) {
            const std::string_view text = w[0] == "move" ? w[1] : w.back();
            // The first move ever named after a numbered one of the same text is that move's
            // second form, come late (the same side never plays the same move twice in a row
            // with no form in between).
            const bool late = !namedMoves_ && text == numbered_;
            namedMoves_ = true;
            numbered_.clear();
            if (late) return false;
            move = std::string(text);
            return true;
        }
        // The numbered form "1. ... e2e4", only from an engine that gives its moves in no
        // other form (see the class).
        if (firstVersion_ && !namedMoves_) {
            if (std::optional<std::string> numbered = ParseXboardNumberedMove(line)) {
                move = numbered_ = std::move(*numbered);
                return true;
            }
        }
        // "Illegal move: e2e4", "Illegal move (no match) 7g7f": a move of the search refused
        // (the last one of that text: the earlier ones were taken in earlier searches).
        if (Starts(line, "Illegal move")) {
            const auto given = std::find(given_.rbegin(), given_.rend(), w.back());
            if (given == given_.rend()) return false;
            refused_ = *given;
            refusedIndex_ = static_cast<int>(given_.rend() - given) - 1;
            return true;
        }
        if (w[0] == "resign" || line.find("resigns") != std::string::npos ||
            (firstVersion_ && w.back() == "mates!")) {
            resigned_ = true;
            return true;
        }
        if (const std::optional<SearchInfo> info = ParseXboardThinking(line))
            if (onInfo) onInfo(*info);
        return false;
    });
}

void XboardEngine::Quit(int graceMs) {
    process_.Send("quit");
    process_.Stop(graceMs);
}

}  // namespace tvx::engines
