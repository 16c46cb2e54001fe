/*
 * Takes a command line apart by consumption: the words stay in place and a parallel list of flags
 * records which have been used. Each query marks the words it recognises, so callers ask for
 * everything they know and then call Finish, which throws on a leftover. ReadGameChoice builds on
 * these queries to start from a preset and change single fields of it.
 */
#include "cli/options.h"

#include <charconv>

namespace tvx::cli {

// The flags are sized from words_, not from the parameter, which has been moved from by then; this
// relies on words_ being declared before used_.
OptionReader::OptionReader(std::vector<std::string> words)
    : words_(std::move(words)), used_(words_.size(), false) {}

std::optional<std::string> OptionReader::Text(const std::string& name) {
    std::vector<std::string> values = Texts(name);
    if (values.empty()) return std::nullopt;
    return std::move(values.back());  // the last one given counts
}

std::vector<std::string> OptionReader::Texts(const std::string& name) {
    const std::string flag = "--" + name;
    std::vector<std::string> values;
    for (size_t i = 0; i < words_.size(); ++i) {
        if (used_[i] || words_[i] != flag) continue;
        // A flag as the very last word has no value to take.
        if (i + 1 >= words_.size()) throw UsageError(flag + " needs a value");
        // The value is used up whatever it looks like, so "--fen --x" yields "--x" as the text.
        used_[i] = used_[i + 1] = true;
        values.push_back(words_[i + 1]);
    }
    return values;
}

std::optional<long> OptionReader::Integer(const std::string& name, long low, long high) {
    std::optional<std::string> text = Text(name);
    if (!text) return std::nullopt;
    long value = 0;
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, value);
    // Stopping short of the end is an error too: "12x" parses as 12 but leaves "x". Empty text
    // fails with an error code.
    if (ec != std::errc() || ptr != end) {
        throw UsageError("--" + name + " needs a whole number, not \"" + *text + "\"");
    }
    if (value < low || value > high) {
        throw UsageError("--" + name + " must lie between " + std::to_string(low) + " and " +
                         std::to_string(high));
    }
    return value;
}

std::optional<bool> OptionReader::Switch(const std::string& name) {
    std::optional<bool> value;
    for (size_t i = 0; i < words_.size(); ++i) {
        // The scan goes on after a match, so the last form given wins: "--fall --no-fall" gives
        // false.
        if (used_[i]) continue;
        if (words_[i] == "--" + name) {
            used_[i] = true;
            value = true;
        } else if (words_[i] == "--no-" + name) {
            used_[i] = true;
            value = false;
        }
    }
    return value;
}

std::optional<std::string> OptionReader::Positional() {
    for (size_t i = 0; i < words_.size(); ++i) {
        // The value of an option not yet asked for would also match here.
        if (used_[i] || words_[i].starts_with("--")) continue;
        used_[i] = true;
        return words_[i];
    }
    return std::nullopt;
}

void OptionReader::Finish() const {
    for (size_t i = 0; i < words_.size(); ++i) {
        if (!used_[i]) throw UsageError("unknown argument \"" + words_[i] + "\"");
    }
}

GameChoice ReadGameChoice(OptionReader& options) {
    using rules::GameKind;
    GameChoice choice;
    if (auto kindName = options.Text("kind")) {
        choice.Kind = rules::KindFromName(*kindName);
        if (choice.Kind == GameKind::None) {
            throw UsageError("unknown game kind \"" + *kindName +
                             "\" (Draughts, Chess, Shogi, Gomoku, Jungle or Explosion)");
        }
    }
    const long slot = options.Integer("preset", 0, rules::PresetSlots - 1).value_or(0);
    // The preset replaces the whole option set, so it must be loaded before the overrides below.
    choice.Opt = rules::Preset(choice.Kind, static_cast<int>(slot));
    // A slot number within range can still have no preset; an empty name tells so.
    if (choice.Opt.Name.empty()) {
        throw UsageError(std::string(rules::KindName(choice.Kind)) + " has no preset " +
                         std::to_string(slot));
    }

    rules::TGameOpt& o = choice.Opt;
    // A field changes only when its option is given; otherwise the preset's value stays.
    if (auto v = options.Integer("width", 2, 23)) o.SquareX = static_cast<uint32_t>(*v);
    if (auto v = options.Integer("height", 2, 23)) o.SquareY = static_cast<uint32_t>(*v);
    if (auto v = options.Integer("shuffle", 0, 1000000)) o.Shuffle = static_cast<int32_t>(*v);
    if (auto v = options.Integer("line-size", 0, 23)) o.LineSize = static_cast<int32_t>(*v);
    const std::pair<const char*, bool rules::TGameOpt::*> switches[] = {
        {"suicide", &rules::TGameOpt::Suicide},
        {"reuse-captured", &rules::TGameOpt::ReuseCaptured},
        {"must-capture", &rules::TGameOpt::MustCapture},
        {"illegal", &rules::TGameOpt::Illegal},
        {"promote", &rules::TGameOpt::Promote},
        {"longest-jump", &rules::TGameOpt::LongestJump},
        {"backward-jump", &rules::TGameOpt::BackwardJump},
        {"fast-king", &rules::TGameOpt::FastKing},
        {"fall", &rules::TGameOpt::Fall},
    };
    for (const auto& [name, field] : switches) {
        if (auto v = options.Switch(name)) o.*field = *v;
    }
    return choice;
}

}  // namespace tvx::cli
