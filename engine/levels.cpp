/*
 * Turns a thinking-time level into bytes, settings, texts and search limits, and back from the
 * first two and from the short text. DefaultLevel is the starting point of the templates and of
 * ReadLevel, while ParseLevelText changes a level the caller already has. UpdateLevelLimits
 * combines both players' levels with the clock state into a soft budget and a hard limit, which
 * ClockLevelText then shows. Times are milliseconds throughout, and values from a record or the
 * settings can be extreme, so the calculations clamp or saturate where a result could leave its
 * range.
 */
#include "engine/levels.h"
#include "support/bytes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tvx::engine {

namespace {

// Byte offsets of the stored record.
constexpr size_t TimeAt = 4, NodesAt = 8, IncAt = 16, FreeAt = 20, CountAt = 24, ControlTimeAt = 28,
                 ControlMovesAt = 44;

// The result is a 32-bit millisecond count: Minutes(120) is 7'200'000, and an argument above
// 71'582 would wrap.
constexpr uint32_t Minutes(uint32_t n) {
    return n * 60'000;
}
constexpr uint32_t Seconds(uint32_t n) {
    return n * 1'000;
}

// Seconds of a millisecond count as a decimal without trailing zeros: 2500 -> "2.5".
std::string DecimalSeconds(int64_t milliseconds) {
    const bool negative = milliseconds < 0;
    // The sign is removed in unsigned arithmetic because the smallest int64_t has no positive
    // counterpart to negate to.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(milliseconds) : static_cast<uint64_t>(milliseconds);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 1000);
    if (uint64_t fraction = magnitude % 1000; fraction != 0) {
        std::string digits = std::to_string(fraction);
        // Leading zeros must go back in before the trailing ones come off: 2050 leaves a fraction
        // of 50, which becomes "050", then "05", and the text is "2.05". The loop below needs no
        // empty check, as a nonzero fraction keeps at least one nonzero digit.
        digits.insert(0, 3 - digits.size(), '0');
        while (digits.back() == '0')
            digits.pop_back();
        text += '.' + digits;
    }
    return text;
}

// The per-move limit of types 6..9 as the long form shows it.
std::string LimitText(const Level& level) {
    // Tests ByNodes alone because LevelText calls it just for the per-move types; CountsNodes has
    // to check the type as well.
    if (level.ByNodes != 0) return std::to_string(level.Nodes) + " nodes";
    return FormatLevelTime(level.Time);
}

// Whether the limits of this level are node counts: only the per-move limit types have one.
bool CountsNodes(const Level& level) {
    // The range test relies on the four per-move types having consecutive numbers, from Minimal up
    // to Maximal.
    return level.ByNodes != 0 && level.Type >= LevelType::Minimal &&
           level.Type <= LevelType::Maximal;
}

// Dividing the bound instead of multiplying the value keeps the test itself from overflowing.
// Unlimited stays Unlimited, and 5000 becomes 15000.
int64_t TimesThree(int64_t value) {
    return value > Unlimited / 3 ? Unlimited : value * 3;
}

// Sums and products that stop at the ends of the 64-bit range instead of overflowing: levels
// can hold any 32-bit time or move count, and their products are past that range.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}
int64_t SaturatingMul(int64_t a, int64_t b) {
    int64_t product;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    // Equal signs mean the true product was positive, so it stops at the upper end, otherwise at
    // the lower one.
    return (a < 0) == (b < 0) ? std::numeric_limits<int64_t>::max()
                              : std::numeric_limits<int64_t>::min();
}
// numerator / n rounded half away from zero, for n >= 1, without forming 2 * numerator.
int64_t RoundedQuotient(int64_t numerator, int64_t n) {
    const int64_t q = numerator / n;
    const int64_t r = numerator % n;  // the sign of the numerator, |r| < n
    // The test is 2 * |r| >= n rearranged so that nothing is doubled. For 7 / 2, q is 3 and r is
    // 1, and 1 >= 2 - 1 rounds up to 4; -7 / 2 gives -4 in the same way, and 7 / 3 stays at 2.
    if (r >= 0 ? r >= n - r : -r >= n + r) return r >= 0 ? q + 1 : q - 1;
    return q;
}

// Clamping comes before the cast, so a value that is too large becomes the nearest 32-bit one
// instead of wrapping to another sign.
int32_t ClampToI32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// ---- Reading short forms ----

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number of the short form at `text[at]`: a digit run, optionally followed by "." and a
// fraction, so that the seconds the writer puts out ("2.5") read back exactly. The whole part
// saturates; the milliseconds saturate at the widest the record can hold.
struct ShortNumber {
    // Both readings are kept because the parser learns only from the next character whether the
    // number was a move count (Whole) or a time in seconds (Milliseconds).
    uint32_t Whole = 0;
    uint32_t Milliseconds = 0;
};
// Moves `at` past the number, which is what lets the callers' loops advance. They check for a
// digit first.
ShortNumber ReadShortNumber(std::string_view text, size_t& at) {
    uint64_t whole = 0;
    while (at < text.size() && IsDigit(text[at])) {
        // Saturating at every digit keeps whole within 32 bits, so the next multiplication by ten
        // fits in 64 bits however long the digit run is.
        whole = std::min<uint64_t>(whole * 10 + static_cast<uint64_t>(text[at] - '0'),
                                   std::numeric_limits<uint32_t>::max());
        ++at;
    }
    uint64_t thousandths = 0;
    // A point counts only with a digit behind it; otherwise it is left for the caller to step
    // over.
    if (at + 1 < text.size() && text[at] == '.' && IsDigit(text[at + 1])) {
        ++at;
        // The scale runs 100, 10, 1 and then 0, so digits past the third are consumed but add
        // nothing: "2.5678" reads as 2567 ms.
        uint64_t scale = 100;
        for (; at < text.size() && IsDigit(text[at]); ++at, scale /= 10)
            thousandths += static_cast<uint64_t>(text[at] - '0') * scale;
    }
    const uint64_t ms =
        std::min<uint64_t>(whole * 1000 + thousandths, std::numeric_limits<uint32_t>::max());
    return {static_cast<uint32_t>(whole), static_cast<uint32_t>(ms)};
}

// The "TimeControl" tag syntax: moves "/" seconds per period, periods joined by ":", then "+"
// increment seconds. A small state machine over the characters: state 1 means the last number
// still has to be placed as a period time, state 0 that it follows a ":" (a move count of the
// next period), state 2 that it has been used.
void ReadTimeControl(std::string_view text, Level& level) {
    // For "40/7200:3600+30" the "/" stores 40 as the first move count, the ":" stores 7'200'000 as
    // the first time and opens period 2, and the "+" stores 3'600'000 there and reads an increment
    // of 30'000. A plain "300" meets no separator, so the check after the loop places it.
    // Characters without a meaning here, such as spaces, are skipped.
    int count = 1;
    int state = 2;
    ShortNumber number;
    // Text without a "+" means no increment, and this form cannot express free time, so neither
    // may survive from the level's earlier contents.
    level.IncTime = 0;
    level.FreeTime = 0;
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (IsDigit(c)) {
            number = ReadShortNumber(text, at);
            state = 1;
            continue;
        }
        ++at;
        if (c == '/') {
            if (count <= 3) level.ControlMoveCount[count - 1] = number.Whole;
            state = 1;
        } else if (c == ':') {
            level.ControlTime[count - 1] = number.Milliseconds;
            // count stops at 4, which keeps count - 1 inside the four period times; the three move
            // counts need their own check wherever they are written.
            if (count <= 3) ++count;
            state = 0;
        } else if (c == '+') {
            level.ControlTime[count - 1] = number.Milliseconds;
            while (at < text.size() && text[at] == ' ')
                ++at;
            level.IncTime =
                at < text.size() && IsDigit(text[at]) ? ReadShortNumber(text, at).Milliseconds : 0;
            state = 2;
        }
    }
    if (state == 1) level.ControlTime[count - 1] = number.Milliseconds;
    // A trailing ":" after the fourth period has no move count to take.
    if (state == 0 && count <= 3) level.ControlMoveCount[count - 1] = number.Whole;
    level.ControlCount = count;
    level.Type = LevelType::TimeControl;
}

// The casts matter because std::isspace is undefined for negative char values. The result is a
// view into the caller's text and lives no longer than that text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// ---- Templates ----

Level TimeControlLevel(std::initializer_list<std::pair<uint32_t, uint32_t>> periods,
                       uint32_t increment, uint32_t freeTime) {
    // Starting from the default gives the fields a template does not name ordinary values.
    // ControlTime is indexed without a check, so a template may have at most four periods.
    Level level = DefaultLevel();
    level.Type = LevelType::TimeControl;
    level.ControlCount = static_cast<int32_t>(periods.size());
    int index = 0;
    for (const auto& [moves, time] : periods) {
        level.ControlTime[index] = time;
        // There is one move count fewer than there are times, since the last period runs to the
        // end of the game.
        if (index < 3) level.ControlMoveCount[index] = moves;
        ++index;
    }
    level.IncTime = increment;
    level.FreeTime = freeTime;
    return level;
}

// Also serves the hourglass template, where Time is the starting amount in the glass and not a
// limit for each move.
Level PerMoveLevel(uint8_t type, uint32_t time) {
    Level level = DefaultLevel();
    level.Type = type;
    level.ByNodes = 0;
    level.Time = time;
    return level;
}

// The number of rows has to match LevelTemplateCount: extra rows do not compile, while missing
// ones would leave blank entries at the end. Names may repeat, because LevelTemplateText adds the
// level's own text to tell the entries apart.
std::array<LevelTemplate, LevelTemplateCount> BuildTemplates() {
    // A period is {moves, time}; the last period's move count is not used.
    return {{
        {"Blitz", TimeControlLevel({{0, Minutes(5)}}, 0, 0)},
        {"Rapid", TimeControlLevel({{0, Minutes(25)}}, 0, 0)},
        {"Long", TimeControlLevel({{40, Minutes(120)}, {0, Minutes(60)}}, 0, 0)},
        {"Long", TimeControlLevel({{40, Minutes(120)}, {20, Minutes(60)}, {0, Minutes(30)}}, 0, 0)},
        {"FIDE rapid", TimeControlLevel({{0, Minutes(3)}}, Seconds(2), 0)},
        {"FIDE rapid", TimeControlLevel({{0, Minutes(20)}}, Seconds(5), 0)},
        {"FIDE rapid", TimeControlLevel({{0, Minutes(60)}}, Seconds(10), 0)},
        {"FIDE rapid", TimeControlLevel({{0, Minutes(120)}}, Seconds(20), 0)},
        {"FIDE tournament",
         TimeControlLevel({{40, Minutes(90)}, {0, Minutes(30)}}, Seconds(20), 0)},
        {"FIDE tournament",
         TimeControlLevel({{40, Minutes(120)}, {0, Minutes(60)}}, Seconds(20), 0)},
        {"Bronstein", TimeControlLevel({{0, Minutes(5)}}, 0, Seconds(3))},
        {"Bronstein", TimeControlLevel({{0, Minutes(20)}}, 0, Seconds(10))},
        {"Fisher rapid", TimeControlLevel({{0, Minutes(3)}}, Seconds(2), 0)},
        {"Fisher rapid", TimeControlLevel({{0, Minutes(20)}}, Seconds(10), 0)},
        {"Fisher tournament",
         TimeControlLevel({{40, Minutes(80)}, {20, Minutes(40)}, {0, Minutes(80)}}, Seconds(60),
                          0)},
        {"Hour-glass", PerMoveLevel(LevelType::Hourglass, Seconds(60))},
        {"Gong", PerMoveLevel(LevelType::Equal, Seconds(10))},
        {"Internet", TimeControlLevel({{0, Minutes(2)}}, Seconds(12), 0)},
    }};
}

// ---- Settings ----

template <typename T>
T ReadClamped(const support::KeyValueStore& store, std::string_view section, std::string_view key,
              T current, int64_t low, int64_t high) {
    // The value stays 64 bits wide until it is clamped; narrowing first would turn a stored 300
    // for a byte field into 44 instead of 255.
    const int64_t value = store.ReadInteger(section, key, static_cast<int64_t>(current));
    return static_cast<T>(std::clamp(value, low, high));
}

constexpr int64_t ByteMax = 255;
constexpr int64_t U32Max = std::numeric_limits<uint32_t>::max();

}  // namespace

// ---- The record ----

int Level::Periods() const {
    // Read takes ControlCount from the record unchecked, so code that walks the periods must use
    // this count to stay inside the arrays.
    return std::clamp<int32_t>(ControlCount, 1, MaxPeriods);
}

void Level::Write(std::span<uint8_t, Size> bytes) const {
    // Bytes that no field covers go out as zero, so equal levels give identical records.
    std::fill(bytes.begin(), bytes.end(), uint8_t{0});
    bytes[0] = Type;
    bytes[1] = ByNodes;
    bytes[2] = Depth;
    bytes[3] = WinIn;
    support::WriteU32(&bytes[TimeAt], Time);
    support::WriteU64(&bytes[NodesAt], static_cast<uint64_t>(Nodes));
    support::WriteU32(&bytes[IncAt], IncTime);
    support::WriteU32(&bytes[FreeAt], FreeTime);
    support::WriteU32(&bytes[CountAt], static_cast<uint32_t>(ControlCount));
    for (size_t i = 0; i < ControlTime.size(); ++i)
        support::WriteU32(&bytes[ControlTimeAt + 4 * i], ControlTime[i]);
    for (size_t i = 0; i < ControlMoveCount.size(); ++i)
        support::WriteU32(&bytes[ControlMovesAt + 4 * i], ControlMoveCount[i]);
}

// Takes the bytes as they are, without range checks. The users cope with odd values: LevelText
// shows an unknown type as "Unknown", Periods bounds the count and UpdateLevelLimits raises a
// negative node count to zero.
Level Level::Read(std::span<const uint8_t, Size> bytes) {
    Level level;
    level.Type = bytes[0];
    level.ByNodes = bytes[1];
    level.Depth = bytes[2];
    level.WinIn = bytes[3];
    level.Time = support::ReadU32(&bytes[TimeAt]);
    level.Nodes = static_cast<int64_t>(support::ReadU64(&bytes[NodesAt]));
    level.IncTime = support::ReadU32(&bytes[IncAt]);
    level.FreeTime = support::ReadU32(&bytes[FreeAt]);
    level.ControlCount = static_cast<int32_t>(support::ReadU32(&bytes[CountAt]));
    for (size_t i = 0; i < level.ControlTime.size(); ++i)
        level.ControlTime[i] = support::ReadU32(&bytes[ControlTimeAt + 4 * i]);
    for (size_t i = 0; i < level.ControlMoveCount.size(); ++i)
        level.ControlMoveCount[i] = support::ReadU32(&bytes[ControlMovesAt + 4 * i]);
    return level;
}

// Fills in the fields of the other types too, so that a level still has usable numbers when only
// its Type is changed. Templates and ReadLevel build on these values, so a change here reaches
// both.
Level DefaultLevel() {
    Level level;
    level.Type = LevelType::Average;
    level.ByNodes = 0;
    level.Depth = 4;
    level.WinIn = 5;
    level.Time = 5000;
    level.Nodes = 10000;
    level.IncTime = 0;
    level.FreeTime = 0;
    level.ControlCount = 3;
    level.ControlTime = {7'200'000, 3'600'000, 1'800'000, 1'800'000};
    level.ControlMoveCount = {40, 40, 40};
    return level;
}

// ---- Texts ----

std::string FormatLevelTime(int64_t milliseconds) {
    const bool negative = milliseconds < 0;
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(milliseconds) : static_cast<uint64_t>(milliseconds);
    // 3'662'500 splits into 1 hour, 61 % 60 = 1 minute and 2500 ms, giving "1 h 1 min 2.5 s".
    const uint64_t hours = magnitude / 3'600'000;
    const uint64_t minutes = magnitude / 60'000 % 60;
    const uint64_t seconds = magnitude % 60'000;  // with the milliseconds

    std::string text;
    auto part = [&text](const std::string& value, const char* unit) {
        if (!text.empty()) text += ' ';
        text += value + ' ' + unit;
    };
    if (hours != 0) part(std::to_string(hours), "h");
    if (minutes != 0) part(std::to_string(minutes), "min");
    // The empty check makes a zero time read "0 s"; whole minutes or hours get no seconds part.
    if (seconds != 0 || text.empty()) part(DecimalSeconds(static_cast<int64_t>(seconds)), "s");
    return (negative ? "-" : "") + text;
}

// The short form is meant for ParseLevelText: "-", "depth 4", "*60" and time controls read back as
// the same type. Types shown as "?" have no short form, and that text reads back as
// LevelType::None.
std::string LevelText(const Level& level, bool longForm) {
    switch (level.Type) {
        case LevelType::Infinite:
            return longForm ? "Infinite" : "-";
        case LevelType::FixedDepth:
            return (longForm ? "Fixed depth " : "depth ") + std::to_string(level.Depth);
        case LevelType::ShortestWin:
            return longForm ? "Shortest win" : "?";
        case LevelType::WinIn:
            return longForm ? "Win in " + std::to_string(level.WinIn) + " moves" : "?";
        case LevelType::Hourglass:
            return longForm ? "Hourglass " + FormatLevelTime(level.Time)
                            : "*" + DecimalSeconds(level.Time);
        case LevelType::Minimal:
            return longForm ? "Minimal " + LimitText(level) + " / move" : "?";
        case LevelType::Equal:
            return longForm ? "Equal " + LimitText(level) + " / move" : "?";
        case LevelType::Average:
            return longForm ? "Average " + LimitText(level) + " / move" : "?";
        case LevelType::Maximal:
            return longForm ? "Maximal " + LimitText(level) + " / move" : "?";
        case LevelType::TimeControl:
            break;
        default:
            return longForm ? "Unknown" : "?";
    }

    // Only time controls get this far, as the other cases have returned.
    const int periods = level.Periods();
    std::string text;
    if (longForm) {
        if (periods == 1) {
            text = FormatLevelTime(level.ControlTime[0]) + " / game";
        } else {
            // Here the time comes before its move count, the reverse of the short form: 40 moves
            // in 90 minutes, then 30 minutes with a 20 second increment, reads "1 h 30 min / 40,
            // 30 min, 20 s increment".
            for (int i = 0; i < periods; ++i) {
                text += FormatLevelTime(level.ControlTime[i]);
                if (i + 1 < periods)
                    text += " / " + std::to_string(level.ControlMoveCount[i]) + ", ";
            }
        }
        if (level.IncTime != 0) text += ", " + FormatLevelTime(level.IncTime) + " increment";
        if (level.FreeTime != 0) text += ", " + FormatLevelTime(level.FreeTime) + " free";
        return text;
    }
    // The same level comes out as "40/5400:1800+20", the syntax ReadTimeControl takes. Free time
    // has no place in it and is left out.
    for (int i = 0; i < periods; ++i) {
        if (i != 0) text += ':';
        if (i + 1 < periods) text += std::to_string(level.ControlMoveCount[i]) + '/';
        text += DecimalSeconds(level.ControlTime[i]);
    }
    if (level.IncTime != 0) text += '+' + DecimalSeconds(level.IncTime);
    return text;
}

// Returns false before anything is written, so the caller's level is unchanged after text that
// cannot be read. On success only the fields belonging to the recognised type change.
bool ParseLevelText(std::string_view text, Level& level) {
    std::string upper(Trimmed(text));
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });

    // Empty text is a valid answer meaning no level, not an error.
    if (upper.empty() || upper == "?") {
        level.Type = LevelType::None;
        return true;
    }
    if (upper == "CORRESPONDENCE" || upper == "INFINITE" || upper == "-") {
        level.Type = LevelType::Infinite;
        return true;
    }
    if (upper.front() == '*') {
        size_t at = 1;
        while (at < upper.size() && upper[at] == ' ')
            ++at;
        if (at >= upper.size() || !IsDigit(upper[at])) return false;
        level.Time = ReadShortNumber(upper, at).Milliseconds;
        level.Type = LevelType::Hourglass;
        level.IncTime = 0;
        level.FreeTime = 0;
        return true;
    }
    // Spaces before the number are optional, so "depth12" and "Depth 12" are the same; what
    // follows the digits is ignored.
    if (upper.starts_with("DEPTH")) {
        size_t at = 5;
        while (at < upper.size() && upper[at] == ' ')
            ++at;
        if (at >= upper.size() || !IsDigit(upper[at])) return false;
        const uint32_t depth = ReadShortNumber(upper, at).Whole;
        // Limits the depth before it is narrowed to a byte: 300 becomes 255.
        level.Depth = static_cast<uint8_t>(std::min<uint32_t>(depth, ByteMax));
        level.Type = LevelType::FixedDepth;
        return true;
    }
    // Checked after the other forms and accepts whatever follows the first digit, since
    // ReadTimeControl has no failure result.
    if (IsDigit(upper.front())) {
        ReadTimeControl(upper, level);
        return true;
    }
    return false;
}

const std::array<LevelTemplate, LevelTemplateCount>& LevelTemplates() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::array<LevelTemplate, LevelTemplateCount> templates = BuildTemplates();
    return templates;
}

// The first template reads "Blitz (5 min / game)".
std::string LevelTemplateText(const LevelTemplate& entry) {
    return std::string(entry.Name) + " (" + LevelText(entry.Value, true) + ")";
}

std::string_view LevelTypeCaption(uint8_t type) {
    // The type number is the index, so the order of the captions must follow the numbering of the
    // types; numbers past the end share the caption of entry 0.
    static constexpr std::array<std::string_view, 11> Captions = {
        "Unknown",        "Infinite",       "Fixed Depth",    "Shortest Win",
        "Win In",         "Hourglass",      "Minimal / Move", "Equal / Move",
        "Average / Move", "Maximal / Move", "Time Controls"};
    return type < Captions.size() ? Captions[type] : Captions[0];
}

// ---- Settings ----

std::string LevelSection(int index) {
    return "Levels" + std::to_string(index);
}

// The keys must match those of WriteLevel, and their numbering starts at 1: "ControlTime1" is
// ControlTime[0]. Nodes is the one value taken without a clamp; UpdateLevelLimits raises a
// negative one to zero.
Level ReadLevel(const support::KeyValueStore& store, std::string_view section) {
    Level level = DefaultLevel();
    level.Type = ReadClamped(store, section, "Type", level.Type, 0, ByteMax);
    level.ByNodes = ReadClamped(store, section, "TimeNodes", level.ByNodes, 0, ByteMax);
    level.Depth = ReadClamped(store, section, "MaxD", level.Depth, 0, ByteMax);
    level.WinIn = ReadClamped(store, section, "WinIn", level.WinIn, 0, ByteMax);
    level.Nodes = store.ReadInteger(section, "Nodes", level.Nodes);
    level.IncTime = ReadClamped(store, section, "IncTime", level.IncTime, 0, U32Max);
    level.FreeTime = ReadClamped(store, section, "FreeTime", level.FreeTime, 0, U32Max);
    level.ControlCount =
        ReadClamped(store, section, "ControlCount", level.ControlCount, 1, Level::MaxPeriods);
    for (size_t i = 0; i < level.ControlTime.size(); ++i) {
        const std::string key = "ControlTime" + std::to_string(i + 1);
        level.ControlTime[i] = ReadClamped(store, section, key, level.ControlTime[i], 0, U32Max);
    }
    for (size_t i = 0; i < level.ControlMoveCount.size(); ++i) {
        const std::string key = "ControlMoveCount" + std::to_string(i + 1);
        level.ControlMoveCount[i] =
            ReadClamped(store, section, key, level.ControlMoveCount[i], 0, U32Max);
    }
    return level;
}

void WriteLevel(support::KeyValueStore& store, std::string_view section, const Level& level) {
    store.WriteInteger(section, "Type", level.Type);
    store.WriteInteger(section, "TimeNodes", level.ByNodes);
    store.WriteInteger(section, "MaxD", level.Depth);
    store.WriteInteger(section, "WinIn", level.WinIn);
    store.WriteInteger(section, "Nodes", level.Nodes);
    store.WriteInteger(section, "IncTime", level.IncTime);
    store.WriteInteger(section, "FreeTime", level.FreeTime);
    store.WriteInteger(section, "ControlCount", level.ControlCount);
    for (size_t i = 0; i < level.ControlTime.size(); ++i)
        store.WriteInteger(section, "ControlTime" + std::to_string(i + 1), level.ControlTime[i]);
    for (size_t i = 0; i < level.ControlMoveCount.size(); ++i)
        store.WriteInteger(section, "ControlMoveCount" + std::to_string(i + 1),
                           level.ControlMoveCount[i]);
}

// ---- Time allocation ----

const Level& LevelInForce(const std::array<Level, 3>& gameLevels, bool playerLevels, int player) {
    // Entry 2 is the level shared by both players, also used when player is neither 0 nor 1. The
    // result refers into gameLevels, so it must not outlive that array.
    return playerLevels && (player == 0 || player == 1) ? gameLevels[player] : gameLevels[2];
}

int32_t ChargeMoveTime(const Level& level, int32_t moveTime) {
    if (level.Type != LevelType::TimeControl) return moveTime;
    int64_t charge = moveTime;
    // Free time is taken off first and cannot make the charge negative: with 3000 free, a move of
    // 2000 costs nothing and one of 5000 costs 2000.
    if (level.FreeTime > 0) charge = std::max<int64_t>(0, charge - level.FreeTime);
    // The increment may take the charge below zero, which gives time back: a move of 500 with an
    // increment of 2000 is charged -1500.
    return ClampToI32(charge - level.IncTime);
}

// These are the types for which UpdateLevelLimits sets a soft budget; Equal has only a hard limit.
// The two switches have to be kept in step.
bool IsTimeManaged(const Level& level) {
    switch (level.Type) {
        case LevelType::Hourglass:
        case LevelType::Minimal:
        case LevelType::Average:
        case LevelType::Maximal:
        case LevelType::TimeControl:
            return true;
        default:
            return false;
    }
}

// ChargeMoveTime does not charge for free time, so thinking this long costs the player nothing.
uint32_t MinimumThinkingTime(const Level& level) {
    return level.Type == LevelType::TimeControl ? level.FreeTime : 0;
}

LevelLimits UpdateLevelLimits(const std::array<Level, 2>& levels, const LevelClockState& clock) {
    LevelLimits limits;
    const int side = clock.SideToMove == 1 ? 1 : 0;
    // Feeds both the estimate and the move counts below. After 30 plies, a maximum of 200 and an
    // average of 80 give min(170, 80) / 2 = 40 moves to go; after 190 plies it is 10 / 2 = 5, and
    // the result never falls below 2.
    const int64_t plies = std::max<int32_t>(0, clock.PliesPlayed);

    // 1. The estimate of the moves still to play: half the plies the game is expected to last.
    limits.MovesToGo = ClampToI32(std::max<int64_t>(
        2, std::min<int64_t>(int64_t{clock.MaxGameLength} - plies, clock.AverageGameLength) / 2));

    // 2. The allowances: the time of every period up to the one the player is in. A player in a
    // period with a move count knows exactly how many moves remain to the next control.
    for (int player = 0; player < 2; ++player) {
        const Level& level = levels[player];
        if (level.Type != LevelType::TimeControl) continue;
        // Player 0 is taken to have moved first: after 5 plies player 0 has made 3 moves and
        // player 1 has made 2.
        const int64_t movesMade = player == 0 ? (plies + 1) / 2 : plies / 2;
        int64_t allowance = 0;
        int64_t moveTotal = 0;
        const int periods = level.Periods();
        for (int period = 0; period < periods; ++period) {
            // Allowances add up over the periods because Used is compared with the whole sum. With
            // 40 moves in 2 h, 20 in 1 h and then 30 min, a player with 45 moves made gets
            // 10'800'000 and has 60 - 45 = 15 moves to go.
            allowance += level.ControlTime[period];
            if (period + 1 == periods) break;  // the last period is the rest of the game
            moveTotal += level.ControlMoveCount[period];
            // The comparison is strict: a player who has made exactly 40 of 40 moves has reached
            // the control and gets the next period's time.
            if (movesMade < moveTotal) {
                // There is a single MovesToGo, so the opponent's pass through this loop must not
                // overwrite it.
                if (player == side) limits.MovesToGo = ClampToI32(moveTotal - movesMade);
                break;
            }
        }
        limits.Allowance[player] = ClampToI32(allowance);
    }

    // 3. The limits of the side to move's level.
    const Level& level = levels[side];
    const int64_t used = clock.Used[side];
    const int64_t opponentUsed = clock.Used[1 - side];
    limits.ByNodes = CountsNodes(level);
    const int64_t perMove = std::max<int64_t>(0, limits.ByNodes ? level.Nodes : level.Time);
    switch (level.Type) {
        case LevelType::Hourglass:
            // What the opponent uses flows to this side. With 60'000 in the glass, 50'000 used
            // here and 30'000 by the opponent, 40'000 is left, and the soft budget is a third of
            // it.
            limits.HardLimit = std::max<int64_t>(0, opponentUsed - used + level.Time);
            limits.SoftBudget = limits.HardLimit / 3;
            break;
        case LevelType::Minimal:
            // Sets no hard limit: this level names a least amount, so the search gets a soft
            // budget of three times that and no fixed end.
            limits.SoftBudget = TimesThree(perMove);
            break;
        case LevelType::Equal:
            limits.HardLimit = perMove;
            break;
        case LevelType::Average:
            limits.SoftBudget = perMove;
            limits.HardLimit = TimesThree(perMove);
            break;
        case LevelType::Maximal:
            limits.HardLimit = perMove;
            limits.SoftBudget = perMove / 3;
            break;
        case LevelType::TimeControl: {
            limits.TimeControl = true;
            // n, the increment and the remaining time are at most 32-bit wide, but the product
            // (n - 1) x increment and its triple are not: the arithmetic saturates, which only
            // happens for absurd levels (billions of moves to go and a day's increment) and
            // still leaves the hard limit at most the time remaining.
            const int64_t n = std::max<int64_t>(1, limits.MovesToGo);
            const int64_t remaining = int64_t{limits.Allowance[side]} - used;
            // The sum is what this side can still spend: the time left plus the n - 1 increments
            // that arrive before the last of the n moves. With 300'000 left, 2000 increment and n
            // = 30 it is 358'000, so hard is 3 * 358'000 / 30 = 35'800 and soft, the even share,
            // is 11'933.
            const int64_t numerator = SaturatingMul(
                3, SaturatingAdd(SaturatingMul(n - 1, int64_t{level.IncTime}), remaining));
            int64_t hard = RoundedQuotient(numerator, n);
            const int64_t soft = hard / 3;
            // Never up to the end of the clock.
            const int64_t left = std::max<int64_t>(0, remaining);
            // With one move to go, the tripled share would be three times the clock, so this cap
            // decides. The reserve is at most a quarter of what is left, so a nearly empty clock
            // still yields some thinking time.
            hard = std::min(hard, left - std::min(ClockMarginMs, left / 4));
            // Past the allowance with no increment to come, both go negative: that means no time
            // at all, not an unsigned wrap into an endless search.
            limits.HardLimit = std::max<int64_t>(0, hard);
            limits.SoftBudget = std::max<int64_t>(0, soft);
            break;
        }
        // Types without a time or node limit, such as Infinite and FixedDepth, keep the initial
        // values of LevelLimits.
        default:
            break;
    }
    return limits;
}

// ---- Texts of the clock window, status line and menus ----

std::string ClockLevelText(const LevelLimits& limits) {
    // Both limits share one unit, chosen by ByNodes, so a node count is never formatted as a time.
    auto amount = [&limits](int64_t value) {
        return limits.ByNodes ? std::to_string(value) + " nodes" : FormatLevelTime(value);
    };
    std::string text = "Time / move - ";
    // A limit that is still Unlimited is left out: an Equal level shows only "Max", a Minimal one
    // only "Avg".
    if (limits.SoftBudget != Unlimited) text += " | Avg: " + amount(limits.SoftBudget);
    if (limits.HardLimit != Unlimited) text += " | Max: " + amount(limits.HardLimit);
    // For other types MovesToGo is just the estimate from the game length and plays no part in
    // their limits, so it is not shown.
    if (limits.TimeControl) text += " | Remain " + std::to_string(limits.MovesToGo) + " moves";
    return text;
}

std::string ClockLevelHint(const LevelClockState& clock) {
    return "Game moves - Avg: " + std::to_string(clock.AverageGameLength) +
           ", Max: " + std::to_string(clock.MaxGameLength);
}

std::string LevelStatusText(const Level& level) {
    return "Time Control: " + LevelText(level, true);
}

// A level without an increment shows "0 s" here, as FormatLevelTime never returns an empty text.
std::string IncrementMenuText(const Level& level) {
    return "Set Incremental Time (" + FormatLevelTime(level.IncTime) + ")...";
}

std::string FreeTimeMenuText(const Level& level) {
    return "Set Free Time (" + FormatLevelTime(level.FreeTime) + ")...";
}

}  // namespace tvx::engine
