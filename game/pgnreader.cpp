#include "game/pgnreader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/levels.h"
#include "rules/notation.h"
#include "rules/positiontext.h"
#include "support/text.h"

namespace tvx::game {

namespace {

using Kind = support::TDParser::TokenKind;
using support::MessageList;

std::string Trim(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

// A whole number of the text, saturating; none when the text is not one.
std::optional<int64_t> WholeNumber(std::string_view s) {
    bool negative = false;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i >= s.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
        value = std::min<int64_t>(value * 10 + (s[i] - '0'), int64_t{1} << 40);
    }
    return negative ? -value : value;
}

// A number of pawns with a decimal point ("0.24", "-1.3", ".5") in points (hundredths of a
// pawn), rounded half away from zero; 0 for text that is no such number.
int64_t PawnsToPoints(std::string_view s) {
    const bool negative = s.starts_with('-');
    if (negative || s.starts_with('+')) s.remove_prefix(1);
    int64_t whole = 0, hundredths = 0;
    size_t i = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        whole = std::min<int64_t>(whole * 10 + (s[i] - '0'), int64_t{1} << 40);
    if (i < s.size() && s[i] == '.') ++i;
    // Two decimals, the third rounds.
    for (int place = 0; place < 3; ++place, ++i) {
        const int digit =
            i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : 0;
        if (place < 2)
            hundredths = hundredths * 10 + digit;
        else if (digit >= 5)
            ++hundredths;
    }
    const int64_t points = whole * 100 + hundredths;
    return negative ? -points : points;
}

// The outcome a result text names: "*", "1-0", "1/2-1/2", "0-1", and the draughts file
// standard's "2-0", "1-1", "0-2"; none for other texts.
std::optional<int> ResultOutcome(std::string_view text) {
    if (text == "*") return 0;
    if (text == "1-0" || text == "2-0") return 1;
    if (text == "1/2-1/2" || text == "1-1") return 2;
    if (text == "0-1" || text == "0-2") return 3;
    return std::nullopt;
}

// Joins a comment to the text before it on a line of its own.
void AddText(std::string& target, const std::string& text) {
    if (text.empty()) return;
    if (!target.empty()) target += "\r\n";
    target += text;
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// "12." for the first player's ply 22, "12..." for the second player's ply 23.
std::string MoveNumberText(int ply) {
    return std::to_string(ply / 2 + 1) + (ply % 2 != 0 ? "..." : ".");
}

// A time of up to four numbers separated by colons (days, hours, minutes, seconds; the last is
// always seconds and may have decimals) in milliseconds.
int64_t ReadTime(std::string_view text) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ':') {
            parts.emplace_back();
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            parts.back() += c;
        }
    }
    static constexpr int64_t Unit[] = {1000, 60000, 3600000, 86400000};
    int64_t total = 0;
    const size_t n = std::min<size_t>(parts.size(), 4);
    for (size_t k = 0; k < n; ++k) {
        const std::string& part = parts[parts.size() - 1 - k];
        const double value = std::strtod(part.c_str(), nullptr);
        if (!std::isfinite(value)) continue;
        const double ms = std::clamp(value * static_cast<double>(Unit[k]), -1e15, 1e15);
        total += static_cast<int64_t>(std::llround(ms));
    }
    return total;
}

// The draughts file standard's position form: side to move, then each colour's squares, a
// king's with "K" before it, runs written "31-35" ("W:W31,32,K14:B1-12"). W's pieces belong to
// the side whose men start on the highest numbers. Problems are added to `problems` one per
// line; the position is built from what could be read.
// The rest of a draughts move after its first square: "-15", "x22x31", "=K" (a crowning).
bool JoinsDraughtsMove(std::string_view word) {
    if (word.size() < 2) return false;
    if (word[0] == '=') return true;
    return (word[0] == '-' || word[0] == 'x') && std::isdigit(static_cast<unsigned char>(word[1]));
}

int HighestNumber(std::string_view text) {
    int highest = 0, value = 0;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            value = std::min(value * 10 + (c - '0'), 1000);
            highest = std::max(highest, value);
        } else {
            value = 0;
        }
    }
    return highest;
}

bool IsDraughtsFen(std::string_view text) {
    return text.size() >= 2 && (text[0] == 'W' || text[0] == 'B' || text[0] == '?') &&
           text[1] == ':';
}

rules::Position ReadDraughtsFen(rules::Rules& r, std::string_view text, std::string& problems) {
    rules::Position p;
    p.Board = r.EmptyBoard;
    const rules::Geometry& geo = r.Geo;
    // Square numbers to squares, and which side starts on the highest number.
    std::vector<int> squareOf(static_cast<size_t>(geo.SquareCount) + 2, 0);
    int highest = 0, highestSquare = 0;
    for (int i = 0; i < geo.SquareCount; ++i) {
        const int square = geo.SquareList[static_cast<size_t>(i)];
        const int number = rules::SquareNumber(r.Geo, square);
        if (number >= 1 && number < static_cast<int>(squareOf.size())) {
            squareOf[static_cast<size_t>(number)] = square;
        }
        if (number > highest) {
            highest = number;
            highestSquare = square;
        }
    }
    const int whiteSide = r.Start.Board[static_cast<size_t>(highestSquare)] > 0 ? 0 : 1;
    auto sideOf = [whiteSide](char colour) { return colour == 'W' ? whiteSide : 1 - whiteSide; };

    p.SideToMove = text[0] == '?' ? 0 : sideOf(text[0]);
    size_t i = 2;
    while (i < text.size()) {
        const char colour = text[i];
        if (colour == ':' || colour == '.' || colour == ' ') {
            ++i;  // an empty list, or the end
            continue;
        }
        if (colour != 'W' && colour != 'B') {
            problems += "Unknown colour " + std::string(1, colour) + "\n";
            break;
        }
        const int sign = sideOf(colour) == 0 ? 1 : -1;
        ++i;
        while (i < text.size() && text[i] != ':') {
            const bool king = text[i] == 'K';
            if (king) ++i;
            auto number = [&]() {
                int value = 0;
                const size_t start = i;
                while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
                       i - start < 4) {
                    value = value * 10 + (text[i] - '0');
                    ++i;
                }
                return i > start ? value : -1;
            };
            const int first = number();
            int last = first;
            if (i < text.size() && text[i] == '-') {
                ++i;
                last = number();
            }
            if (first < 1 || last < first || last > highest) {
                problems += "Bad square in " + std::string(text) + "\n";
                while (i < text.size() && text[i] != ',' && text[i] != ':')
                    ++i;
            } else {
                for (int n = first; n <= last; ++n)
                    p.Board[static_cast<size_t>(squareOf[static_cast<size_t>(n)])] =
                        static_cast<int8_t>(sign * (king ? 2 : 1));
            }
            while (i < text.size() && (text[i] == '.' || text[i] == ' '))
                ++i;
            if (i < text.size() && text[i] == ',') ++i;
        }
        if (i < text.size()) ++i;  // the ":" before the next colour
    }
    p.Ply = p.SideToMove;
    r.ComputeKey(p);
    r.CopyPosition(p, r.Current);
    return p;
}

}  // namespace

PgnReader::Token PgnReader::Next() {
    if (pushed_) {
        Token t = std::move(*pushed_);
        pushed_.reset();
        return t;
    }
    for (;;) {
        Token t = parser_->Next();
        // A line that starts with "%" belongs to other programs and is skipped whole.
        if (t.Is('%') && t.Column == 1) {
            parser_->RestOfLine();
            continue;
        }
        return t;
    }
}

void PgnReader::Warning(const Token& at, std::string text) {
    messages_.Add(MessageList::Level::Warning, at.Line, at.Column, at.LastColumn, std::move(text));
}

void PgnReader::Error(const Token& at, std::string text) {
    messages_.Add(MessageList::Level::Error, at.Line, at.Column, at.LastColumn, std::move(text));
}

void PgnReader::ErrorLines(const Token& at, const std::string& lines) {
    size_t from = 0;
    while (from < lines.size()) {
        const size_t end = lines.find('\n', from);
        Error(at, lines.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
}

bool PgnReader::ReadGames(std::string_view text, bool pdn) {
    // 1. A UTF-8 byte-order mark before the text is no part of it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    messages_.Clear();
    text_ = text;
    parser_.emplace(text, messages_);
    pushed_.reset();
    defaultKind_ = pdn ? rules::GameKind::Draughts : rules::GameKind::Chess;
    // A comment after a game's result, on its line, still belongs to that game (to its last
    // move); other comments between games belong to the game that follows.
    std::string between;
    bool anyGame = false;
    endLine_ = 0;
    cancelled_ = false;
    Token t = Next();
    while (t.Kind != Kind::End) {
        // 2. A game begins with its first tag pair, or without tags at its first move number
        // ("1. e4 e5 *" alone is a game).
        const bool tags = t.Is('[');
        if (!tags && !BeginsMovetext(t)) {
            if ((t.Is('{') || t.Is(';')) && anyGame && t.Line == endLine_) {
                HandleComment(t, CommentText(t));
            } else if (t.Is('{') || t.Is(';')) {
                AddText(between, CommentText(t));
            } else if (anyGame && !t.Text.empty()) {
                // 6. Nothing but a new game may follow a game's end.
                Error(t, "'[' expected but '" + t.Text + "' found");
            }
            t = Next();
            continue;
        }
        anyGame = true;
        game_.NewGameRecord(defaultKind_, rules::Preset(defaultKind_, 0));
        game_.Game().GameComment = std::move(between);
        between.clear();
        fen_.reset();
        captured_.reset();
        typeSeen_ = false;
        Push(tags ? ReadTags(std::move(t)) : std::move(t));
        BeginMovetext();
        ReadMovetext(0);
        game_.Game().Tags.Compact();
        t = Next();
        if (Progress && !Progress(parser_->Offset(), text.size())) {
            cancelled_ = true;
            break;
        }
    }
    // 7.
    const int count = game_.Games.Count();
    game_.SelectGame(count - 1);
    parser_.reset();
    return count > 0;
}

bool PgnReader::BeginsMovetext(const Token& t) const {
    if (t.Kind != Kind::Number) return false;
    const std::string_view rest = parser_->Rest();
    const size_t dot = rest.find_first_not_of(" \t");
    return dot != std::string_view::npos && rest[dot] == '.';
}

std::string PgnReader::CommentText(const Token& opening) {
    if (opening.Is(';')) return std::string(parser_->RestOfLine());
    bool closed = false;
    return std::string(parser_->RawUntil('}', closed));
}

std::optional<std::string> PgnReader::QuotedTagValue() {
    // The standard's string: "\"" and "\\" stand for a quote and a backslash; it ends at the
    // quote that only blanks separate from the "]". Files that wrote quotes inside a value as
    // they are ("a "quoted" name") read the same way: such a quote is followed by more text.
    const std::string_view rest = parser_->Rest();
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string_view::npos || rest[i] != '"') return std::nullopt;
    std::string value;
    for (++i; i < rest.size() && rest[i] != '\r' && rest[i] != '\n'; ++i) {
        const char c = rest[i];
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            value += rest[++i];
            continue;
        }
        if (c == '"') {
            const size_t close = rest.find_first_not_of(" \t", i + 1);
            if (close != std::string_view::npos && rest[close] == ']') {
                parser_->Skip(close + 1);
                return value;
            }
        }
        value += c;
    }
    return std::nullopt;  // not closed on its line: read as the raw text up to "]"
}

PgnReader::Token PgnReader::ReadTags(Token bracket) {
    Token t = std::move(bracket);
    while (t.Is('[') || t.Is(';')) {
        if (t.Is(';')) {
            // A note beside the tags: kept with the game's comment.
            AddText(game_.Game().GameComment, CommentText(t));
            t = Next();
            continue;
        }
        const Token name = Next();
        if (name.Kind == Kind::End) {
            Error(name, "']' expected but '' found");
            return name;
        }
        if (std::optional<std::string> quoted = QuotedTagValue()) {
            HandleTag(name, std::move(*quoted));
            t = Next();
            continue;
        }
        bool closed = false;
        std::string value = Trim(parser_->RawUntil(']', closed));
        if (!value.empty() && value.front() == '"') value.erase(0, 1);
        if (!value.empty() && value.back() == '"') value.pop_back();
        if (!closed) {
            Token end = name;
            end.Line = parser_->Line();
            end.Column = end.LastColumn = parser_->Column();
            Error(end, "']' expected but '' found");
        }
        HandleTag(name, std::move(value));
        t = Next();
    }
    return t;
}

void PgnReader::HandleTag(const Token& name, std::string value) {
    TGame& g = game_.Game();
    // The board's hand at the start: read when the start position is known.
    if (support::EqualIgnoringCase(name.Text, "Captured")) {
        captured_ = value;
        return;
    }
    std::optional<int> tag;
    for (int i = 0; i < TagCount && !tag; ++i)
        if (support::EqualIgnoringCase(TagName(i), name.Text)) tag = i;
    if (!tag) {
        // A tag the table does not know is kept as it stands and written back after the others.
        g.OtherTags.emplace_back(name.Text, std::move(value));
        return;
    }
    // The game type and the rule tags set the rules and are written from them again: kept as
    // text too, a written game would carry them twice.
    const bool ruleTag = *tag == TagGameType || (*tag >= TagBackwardJump && *tag != TagFall);
    // A known tag without a value ("[WhiteElo \"\"]") is kept as it stands: the record's empty
    // value means no tag.
    if (value.empty() && !ruleTag) {
        g.OtherTags.emplace_back(name.Text, std::string());
        return;
    }
    if (!ruleTag) {
        const std::string& stored = g.Tags[static_cast<size_t>(*tag)];
        if (!stored.empty()) {
            Warning(name, "Tag '" + name.Text + "' redeclared");
            g.Tags.Set(static_cast<size_t>(*tag), stored + value);
        } else {
            g.Tags.Set(static_cast<size_t>(*tag), value);
        }
    }
    rules::TGameOpt& opt = g.Rules;
    const auto number = WholeNumber(value);
    const auto whole = [&number](int64_t lo, int64_t hi) {
        return static_cast<int32_t>(std::clamp<int64_t>(number.value_or(0), lo, hi));
    };
    // The switches of the rules, each as 0 or 1 ("MustCapture" as the switch minus one).
    static constexpr std::pair<int, bool rules::TGameOpt::*> Switches[] = {
        {TagSuicide, &rules::TGameOpt::Suicide},
        {TagMustCapture, &rules::TGameOpt::MustCapture},
        {TagPromote, &rules::TGameOpt::Promote},
        {TagReuseCaptured, &rules::TGameOpt::ReuseCaptured},
        {TagLongestJump, &rules::TGameOpt::LongestJump},
        {TagBackwardJump, &rules::TGameOpt::BackwardJump},
        {TagFastKing, &rules::TGameOpt::FastKing},
        {TagFallDown, &rules::TGameOpt::Fall},
    };
    for (const auto& [switchTag, field] : Switches) {
        if (*tag == switchTag && number) {
            opt.*field = (*tag == TagMustCapture ? *number + 1 : *number) != 0;
        }
    }
    switch (*tag) {
        case TagResult:
            if (const std::optional<int> outcome = ResultOutcome(value))
                g.Outcome = static_cast<uint8_t>(*outcome);
            break;
        case TagTimeControl:
            engine::ParseLevelText(value, g.Levels[2]);
            break;
        case TagWhiteType:
        case TagBlackType: {
            // "program" keeps a side the program's; "human" and anything else make it a person's.
            std::string lower = value;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            g.PlayerType[*tag == TagWhiteType ? 0 : 1] =
                lower == "program" ? PlayerProgram : PlayerExternal;
            break;
        }
        case TagFEN:
            fen_ = value;
            fenAt_ = name;
            break;
        case TagGameType: {
            typeSeen_ = true;
            if (const rules::GameKind kind = rules::KindFromName(value);
                kind != rules::GameKind::None) {
                g.Kind = kind;
                opt = rules::Preset(kind, 0);
                return;
            }
            // The draughts file standard numbers its rule sets.
            if (number) {
                const int slot = *number == 20 ? 0 : *number == 21 ? 1 : *number == 29 ? 3 : -1;
                if (slot >= 0) {
                    g.Kind = rules::GameKind::Draughts;
                    opt = rules::Preset(rules::GameKind::Draughts, slot);
                } else {
                    Warning(name, "Game type " + value + " not supported");
                }
            }
            break;
        }
        case TagVariant: {
            // The chess sites name their variants; standard chess under several names.
            const auto is = [&value](std::string_view variant) {
                return support::EqualIgnoringCase(value, variant);
            };
            const bool chess = g.Kind == rules::GameKind::Chess;
            // A preset of chess keeps the board size the file gave.
            const auto preset = [&opt](int slot) {
                const uint32_t width = opt.SquareX, height = opt.SquareY;
                opt = rules::Preset(rules::GameKind::Chess, slot);
                opt.SquareX = width;
                opt.SquareY = height;
            };
            if (is("Standard") || is("From Position") || is("Chess")) {
                break;
            } else if (chess && (is("Suicide") || is("Giveaway") || is("Antichess"))) {
                preset(1);
            } else if (chess && is("Crazyhouse")) {
                preset(3);
            } else if (is("Suicide")) {
                opt.Suicide = opt.MustCapture = opt.Illegal = true;
            } else if (is("Crazyhouse")) {
                opt.ReuseCaptured = true;
            } else {
                Warning(name, "Unknown variant value");
            }
            break;
        }
        case TagSquareX:
            if (number) opt.SquareX = static_cast<uint32_t>(whole(2, 23));
            break;
        case TagSquareY:
            if (number) opt.SquareY = static_cast<uint32_t>(whole(2, 23));
            break;
        case TagShuffle:
            if (number) opt.Shuffle = whole(0, std::numeric_limits<int32_t>::max());
            break;
        case TagLineSize:
            if (number) opt.LineSize = whole(0, 23);
            break;
        default:
            break;
    }
}

void PgnReader::BeginMovetext() {
    TGame& g = game_.Game();
    rules::Rules& r = game_.GameRules();
    // Draughts files often leave out the game type of their 8x8 games: square numbers up to 32
    // (in the moves and a position in the file standard's form) name the English board rather
    // than the 10x10 default.
    if (!typeSeen_ && g.Kind == rules::GameKind::Draughts && g.Rules == rules::Preset(g.Kind, 0) &&
        (!fen_ || IsDraughtsFen(*fen_)) &&
        std::max(HighestSquareAhead(), fen_ ? HighestNumber(*fen_) : 0) <= 32) {
        g.Rules = rules::Preset(rules::GameKind::Draughts, 1);
    }
    r.SetupGame(g.Kind, g.Rules);
    g.Rules = r.Opt();
    if (fen_) {
        size_t pos = 0;
        std::string problems;
        rules::TGameOpt opt = g.Rules;
        if (g.Kind == rules::GameKind::Draughts && IsDraughtsFen(*fen_)) {
            g.StartPosition = ReadDraughtsFen(r, *fen_, problems);
        } else {
            g.StartPosition = rules::TextToPosition(r, g.Kind, opt, *fen_, pos, problems);
            g.Rules = r.Opt();
        }
        ErrorLines(fenAt_, problems);
    } else {
        g.StartPosition = r.Start;
    }
    if (captured_ && g.Rules.ReuseCaptured) {
        // The hand counts for codes 1..L, then -1..-L, separated by ";".
        const int largest = rules::InfoOf(g.Kind).LargestPiece;
        size_t from = 0;
        for (int k = 0; k < 2 * largest && from <= captured_->size(); ++k) {
            const size_t end = std::min(captured_->find(';', from), captured_->size());
            const int code = k < largest ? k + 1 : -(k - largest + 1);
            const auto count =
                WholeNumber(Trim(std::string_view(*captured_).substr(from, end - from)));
            g.StartPosition.CapturedOf(code) =
                static_cast<int32_t>(std::clamp<int64_t>(count.value_or(0), 0, 1000));
            from = end + 1;
        }
        r.ComputeKey(g.StartPosition);
    }
    game_.ResetToStart();
    numberChecked_ = false;
}

int PgnReader::HighestSquareAhead() const {
    // The movetext up to the next tag section: numbers that touch a "-" or "x" are squares.
    const std::string_view rest = text_.substr(std::min(parser_->Offset(), text_.size()));
    const size_t end = std::min(rest.find("\n["), rest.size());
    int highest = 0;
    for (size_t i = 0; i < end;) {
        if (!std::isdigit(static_cast<unsigned char>(rest[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        int value = 0;
        while (j < end && std::isdigit(static_cast<unsigned char>(rest[j]))) {
            value = std::min(value * 10 + (rest[j] - '0'), 1000);
            ++j;
        }
        const bool before = i > 0 && (rest[i - 1] == '-' || rest[i - 1] == 'x');
        const bool after = j < end && (rest[j] == '-' || rest[j] == 'x');
        if (before || after) highest = std::max(highest, value);
        i = j;
    }
    return highest;
}

PgnReader::End PgnReader::ReadMovetext(int depth) {
    for (;;) {
        Token t = Next();
        if (t.Kind == Kind::End) return End::Text;
        if (t.Is('[')) {
            Push(std::move(t));
            return End::Bracket;
        }
        switch (t.Kind) {
            case Kind::Number:
                if (const std::optional<int> outcome = HandleNumber(t)) {
                    // A result inside a variation says how that line would end; only the
                    // main line's result ends the game.
                    if (depth > 0) continue;
                    Terminate(*outcome, t);
                    return End::Termination;
                }
                continue;
            case Kind::Word: {
                std::string text = t.Text;
                if (game_.Game().Kind == rules::GameKind::Chess) SkipEnPassantSuffix(text);
                HandleMove(text, t);
                continue;
            }
            default:
                break;
        }
        if (t.Is('!') || t.Is('?')) {
            HandleSuffix(t);
            continue;
        }
        if (t.Is('$')) {
            Token n = Next();
            if (n.Kind != Kind::Number) {
                Push(std::move(n));  // the "$" alone is ignored
                continue;
            }
            MoveNode* node = game_.CurrentNode();
            const auto mark = WholeNumber(n.Text);
            if (node != nullptr &&
                !CurrentGame::SetMark(*node, static_cast<int>(std::min<int64_t>(*mark, 1 << 20)))) {
                Error(n, "Bad mark number " + n.Text);
            }
        } else if (t.Is('*')) {
            if (depth > 0) continue;
            Terminate(0, t);
            return End::Termination;
        } else if (t.Is('(')) {
            const End end = depth + 1 > MaxVariationDepth ? SkipVariation(t) : ReadVariation(depth);
            if (end != End::Close) return end;
        } else if (t.Is(')')) {
            if (depth > 0) return End::Close;
            Error(t, "Move required but ')' found");
        } else if (t.Is('{') || t.Is(';')) {
            HandleComment(t, CommentText(t));
        } else {
            Error(t, "Move required but '" + t.Text + "' found");
        }
    }
}

std::optional<int> PgnReader::HandleNumber(const Token& number) {
    Token next = Next();
    const bool word = next.Kind == Kind::Word;
    // Draughts moves are numbers joined by "-" or "x" ("11-15", "26x17x10", "29=K" for a
    // crowning), which the tokenizer splits after the first number: joined again, a text that names
    // a legal move is that move. Otherwise the number is read as below.
    if (word && game_.Game().Kind == rules::GameKind::Draughts && JoinsDraughtsMove(next.Text) &&
        NamesAMove(number.Text + next.Text)) {
        HandleMove(number.Text + next.Text, number);
        return std::nullopt;
    }
    // Castling written with zeros, with or without its check mark ("0-0+").
    if (number.Text == "0" && word) {
        const std::string_view rest(next.Text.data(), next.Text.find_last_not_of("+#") + 1);
        if (rest == "-0" || rest == "-0-0") {
            HandleMove(rest == "-0" ? "O-O" : "O-O-O", number);
            return std::nullopt;
        }
    }
    // A result, also in the draughts file standard's forms ("2-0", "0-2", "1-1"). Only these
    // texts: a draughts move such as "40-1" that names no legal move is no result.
    if (word) {
        if (const std::optional<int> outcome = ResultOutcome(number.Text + next.Text))
            return outcome;
    }
    // A draughts move written as its destination alone ("20"): a number without a dot after
    // it that names a legal move.
    if (!next.Is('.') && game_.Game().Kind == rules::GameKind::Draughts &&
        NamesAMove(number.Text)) {
        Push(std::move(next));
        HandleMove(number.Text, number);
        return std::nullopt;
    }
    // A move number; dots after it, a second one for the second player's move.
    bool second = false;
    if (next.Is('.')) {
        next = Next();
        if (next.Is('.')) {
            second = true;
            while (next.Is('.'))
                next = Next();
        }
    }
    Push(std::move(next));
    if (!numberChecked_) {
        numberChecked_ = true;
        const int64_t n = WholeNumber(number.Text).value_or(1);
        const int64_t ply = (std::clamp<int64_t>(n, 1, 1 << 28) - 1) * 2 + (second ? 1 : 0);
        const int start = game_.Game().StartPosition.Ply;
        if (ply != start) {
            Warning(number, "Bad number of move \"" + MoveNumberText(static_cast<int>(ply)) +
                                "\" may be \"" + MoveNumberText(start));
        }
    }
    return std::nullopt;
}

void PgnReader::SkipEnPassantSuffix(std::string& move) {
    // "exd6 e.p.", "exd6 ep", and "exd6e.p." with the suffix run into the move.
    const std::string_view rest = parser_->Rest();
    size_t length = 0;
    if (move.size() > 2 && move.back() == 'e' && rest.starts_with(".p.")) {
        move.pop_back();
        length = 3;
    } else {
        const size_t at = std::min(rest.find_first_not_of(" \t\r\n"), rest.size());
        const std::string_view word = rest.substr(at);
        if (word.starts_with("e.p.")) {
            length = at + 4;
        } else if (word.starts_with("ep") && (word.size() == 2 || !IsWordChar(word[2]))) {
            length = at + 2;
        } else {
            return;
        }
    }
    // A check mark after the suffix belongs to the move, which gets its own again.
    while (length < rest.size() && (rest[length] == '+' || rest[length] == '#'))
        ++length;
    parser_->Skip(length);
}

int PgnReader::PathMeant() {
    rules::Rules& r = game_.GameRules();
    std::vector<int> candidates;
    for (int i = 0; i < r.MoveCount(); ++i)
        if (r.MoveAt(i)[0] != 0) candidates.push_back(i);
    const std::string next = NextMoveText();
    if (next.empty()) return -1;
    const rules::Position here = game_.Game().CurrentPosition;
    int meant = -1;
    for (const int candidate : candidates) {
        r.CopyPosition(here, r.Current);
        r.ListLegalMoves();
        r.MakeMove(r.MoveAt(candidate));
        r.SwitchSide();
        r.ListLegalMoves();
        size_t pos = 0;
        std::string problems;
        if (rules::TranslateMove(r, next, pos, problems) >= 0 && problems.empty()) {
            meant = candidate;
            break;
        }
    }
    r.CopyPosition(here, r.Current);
    return meant;
}

std::string PgnReader::NextMoveText() const {
    // A look ahead with a tokenizer of its own: its messages are not the file's.
    support::MessageList ignored;
    support::TDParser ahead(text_.substr(std::min(parser_->Offset(), text_.size())), ignored);
    for (Token t = ahead.Next();; t = ahead.Next()) {
        if (t.Kind == Kind::End || t.Is('[') || t.Is('(') || t.Is(')') || t.Is('*')) return {};
        if (t.Kind == Kind::Word) return t.Text;
        if (t.Is('{')) {
            bool closed = false;
            ahead.RawUntil('}', closed);
        } else if (t.Is(';') || t.Is('%')) {
            ahead.RestOfLine();
        } else if (t.Is('$')) {
            ahead.Next();
        } else if (t.Kind == Kind::Number) {
            Token u = ahead.Next();
            if (u.Kind == Kind::Word) return t.Text + u.Text;
            while (u.Is('.'))
                u = ahead.Next();
            if (u.Kind == Kind::Word) return u.Text;
            if (u.Kind == Kind::Number) {
                const Token v = ahead.Next();
                return v.Kind == Kind::Word ? u.Text + v.Text : u.Text;
            }
            return {};
        }
    }
}

bool PgnReader::NamesAMove(const std::string& text) {
    rules::Rules& r = game_.GameRules();
    r.CopyPosition(game_.Game().CurrentPosition, r.Current);
    r.ListLegalMoves();
    size_t pos = 0;
    std::string problems;
    // Several capture paths between the same squares still name a move: HandleMove picks one.
    const int index = rules::TranslateMove(r, text, pos, problems);
    return index >= 0 && pos == text.size() &&
           (problems.empty() || problems.find(" translations for move ") != std::string::npos);
}

void PgnReader::HandleMove(const std::string& text, const Token& at) {
    TGame& g = game_.Game();
    // A pass, as the program writes it and as other programs do.
    if (text == "--" || text == "Z0") {
        game_.RecordMove(NullMove);
        return;
    }
    rules::Rules& r = game_.GameRules();
    r.CopyPosition(g.CurrentPosition, r.Current);
    // Most chess moves are found without listing every legal move.
    rules::PieceMove found;
    if (const int quick = rules::ReadStandardChessMove(r, text, found); quick >= 0) {
        game_.RecordMove(static_cast<uint16_t>(quick), rules::MoveBytes(found));
        return;
    }
    r.ListLegalMoves();
    size_t pos = 0;
    std::string problems;
    int index = rules::TranslateMove(r, text, pos, problems);
    bool lookedAhead = false;
    // A drop switches drops on for the game.
    if (r.Opt() != g.Rules) g.Rules = r.Opt();
    // Draughts files write captures by their origin and landing squares, which can fit two
    // capture paths: the one after which the file's next move can be played is meant.
    if (g.Kind == rules::GameKind::Draughts &&
        problems.find(" translations for move ") != std::string::npos) {
        lookedAhead = true;
        if (const int meant = PathMeant(); meant >= 0) {
            index = meant;
            problems.clear();
        }
    }
    ErrorLines(at, problems);
    // The list still holds the legal moves of the reading position unless a look ahead used it.
    game_.RecordMove(index >= 0 ? static_cast<uint16_t>(index) : NullMove, !lookedAhead);
}

void PgnReader::HandleComment(const Token& brace, std::string text) {
    TGame& g = game_.Game();
    MoveNode* node = game_.CurrentNode();
    // Takes the first "[%name ...]" out of the comment and returns what stood inside.
    auto takeCommand = [&text](std::string_view command) -> std::optional<std::string> {
        const size_t at = text.find(command);
        if (at == std::string::npos) return std::nullopt;
        const size_t end = text.find(']', at);
        const size_t stop = end == std::string::npos ? text.size() : end;
        std::string inside = text.substr(at + command.size(), stop - at - command.size());
        text.erase(at, (end == std::string::npos ? text.size() : end + 1) - at);
        return inside;
    };
    auto clamped = [&](int64_t value, int64_t lo, int64_t hi) {
        if (value < lo || value > hi) {
            Warning(brace, "Value " + std::to_string(value) + " out of range " +
                               std::to_string(lo) + ".." + std::to_string(hi));
        }
        return std::clamp(value, lo, hi);
    };
    if (const auto time = takeCommand("[%emt")) {
        const int64_t ms = clamped(ReadTime(*time), 0, 359999999);
        if (node != nullptr) node->Time = static_cast<int32_t>(ms);
    }
    if (const auto eval = takeCommand("[%eval")) {
        const size_t comma = eval->find(',');
        const std::string scoreText = Trim(eval->substr(0, comma));
        const std::string depthText =
            comma == std::string::npos ? std::string{} : Trim(eval->substr(comma + 1));
        // The program's form is a whole number of points; the chess sites write pawns with a
        // decimal point ("0.24") or a mate distance ("#3", "#-2"), the depth being optional.
        const bool mate = scoreText.starts_with('#');
        const bool pawns = !mate && scoreText.find('.') != std::string::npos;
        int64_t score = 0;
        if (mate) {
            // Mate in n moves for the side the sign names.
            const int64_t n = clamped(WholeNumber(scoreText.substr(1)).value_or(0), -32767, 32767);
            score = n >= 0 ? 32767 - n : -32767 - n;
        } else if (pawns) {
            score =
                clamped(PawnsToPoints(scoreText), -(engine::MateClass - 1), engine::MateClass - 1);
        } else {
            score = clamped(WholeNumber(scoreText).value_or(0), -32767, 32767);
        }
        const int64_t depth = clamped(WholeNumber(depthText).value_or(0), -32767, 32767);
        if (node != nullptr) {
            // Files give the first player's view; the record keeps the mover's.
            const bool moverIsSecond = g.CurrentPosition.SideToMove == 0;
            MoveDetails& d = node->Edit();
            d.Result.Score = static_cast<int16_t>(moverIsSecond ? -score : score);
            d.Result.Depth = static_cast<uint8_t>(depth);
            d.Result.Reason = engine::LeafDepth;
            d.EvalForm = mate ? EvalMate : pawns ? EvalPawns : EvalPoints;
            if (d.EvalForm != EvalPoints && comma != std::string::npos) d.EvalForm |= EvalWithDepth;
        }
    }
    if (text.empty()) return;
    AddText(node != nullptr ? node->Edit().Comment : g.GameComment, text);
}

void PgnReader::HandleSuffix(const Token& first) {
    // The characters of one suffix stand together.
    Token whole = first;
    for (;;) {
        Token next = Next();
        if ((next.Is('!') || next.Is('?')) && next.Line == whole.Line &&
            next.Column == whole.LastColumn + 1) {
            whole.Text += next.Text;
            whole.LastColumn = next.LastColumn;
            continue;
        }
        Push(std::move(next));
        break;
    }
    // The traditional signs of the move marks 1..6.
    static constexpr std::array<std::string_view, 7> Signs = {"", "!", "?", "!!", "??", "!?", "?!"};
    const auto sign = std::find(Signs.begin() + 1, Signs.end(), whole.Text);
    MoveNode* node = game_.CurrentNode();
    if (sign != Signs.end() && node != nullptr &&
        CurrentGame::SetMark(*node, static_cast<int>(sign - Signs.begin()))) {
        return;
    }
    Error(whole, "Move required but '" + whole.Text + "' found");
}

void PgnReader::Terminate(int outcome, const Token& at) {
    TGame& g = game_.Game();
    if (g.Outcome != 0 && ResultOutcome(g.Tags[TagResult]) != outcome) {
        Warning(at, "Game termination and Result tag not equal");
    }
    if (g.Outcome == 0) g.Outcome = static_cast<uint8_t>(outcome);
    endLine_ = at.Line;
}

PgnReader::End PgnReader::ReadVariation(int depth) {
    // The variation replaces the move just read: read it from the position before that move.
    const int ply = game_.CurrentPly();
    const int before = std::max(ply - 1, 0);
    game_.ReplayToPly(before);
    const MoveList* list = game_.CurrentList();
    const int followed = list != nullptr ? list->Current : -1;
    const End end = ReadMovetext(depth + 1);
    if (end != End::Close) return end;
    // Back on the line the variation branched from: the moves after ")" continue it.
    game_.ReplayToPly(before);
    if (MoveList* branch = game_.CurrentList(); branch != nullptr && followed >= 0) {
        branch->Current = followed;
    }
    game_.ReplayToPly(ply);
    return End::Close;
}

PgnReader::End PgnReader::SkipVariation(const Token& open) {
    Error(open, "Variations nested too deep");
    int levels = 1;
    for (;;) {
        Token t = Next();
        if (t.Kind == Kind::End) return End::Text;
        if (t.Is('[')) {
            Push(std::move(t));
            return End::Bracket;
        }
        if (t.Is('{') || t.Is(';')) {
            CommentText(t);
        } else if (t.Is('(')) {
            ++levels;
        } else if (t.Is(')') && --levels == 0) {
            return End::Close;
        }
    }
}

}  // namespace tvx::game
