#include "engines/usinotation.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace tvx::engines {

namespace {

// Shogi piece codes (rules/gamekind.cpp): bishop 3, rook 4, king 6, pawn 7, knight 8, lance 9,
// silver 10, gold 11; 12..17 are the promoted pawn, knight, lance, silver, bishop and rook.
constexpr int King = 6;
constexpr int FirstPromoted = 12;
constexpr int LargestCode = 17;

// The pieces a side can hold, in the order SFEN writes them: R B G S N L P.
constexpr std::array<int, 7> HandOrder = {4, 3, 11, 10, 8, 9, 7};

// How many pieces of each unpromoted code (index: code) one Shogi set has, both sides together.
constexpr std::array<int, 12> SetCount = {0, 0, 0, 2, 2, 0, 2, 18, 4, 4, 4, 4};

// The largest board USI names: files 1..9, ranks a..i.
constexpr int MaxUsiSide = 9;

// The most a move number may say: its ply still fits a 32-bit signed value.
constexpr int MaxMoveNumber = 1'000'000'000;

char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char ToUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool UsiBoard(const rules::Rules& r) {
    return r.Kind() == rules::GameKind::Shogi && r.Geo.Width <= MaxUsiSide &&
           r.Geo.Height <= MaxUsiSide;
}

// The code of an unpromoted piece letter ("P", "r"...; either case); 0 for any other letter.
int BaseCode(const rules::Rules& r, char letter) {
    const int code = r.PieceFromLetter(ToUpper(letter));
    return code > 0 && code < FirstPromoted ? code : 0;
}

// The code of a promoted piece "+X" of letter X; 0 when the piece does not promote.
int PromotedCode(const rules::Rules& r, char letter) {
    const std::string text = std::string("+") + ToUpper(letter);
    for (int code = FirstPromoted; code <= LargestCode; ++code)
        if (r.PieceLetter(code) == text) return code;
    return 0;
}

std::string_view NextField(std::string_view text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    const size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t')
        ++pos;
    return text.substr(start, pos - start);
}

// A whole positive number of at most nine digits; 0 when the text is anything else.
int PositiveNumber(std::string_view text) {
    if (text.empty() || text.size() > 9 || text[0] == '0') return 0;
    int n = 0;
    for (const char c : text) {
        if (!IsDigit(c)) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Reads the board field onto p. Returns "" or the problem.
std::string ReadBoard(const rules::Rules& r, std::string_view board, rules::Position& p) {
    const rules::Geometry& g = r.Geo;
    int y = g.MaxY;
    int x = 0;
    for (size_t i = 0; i < board.size(); ++i) {
        const char c = board[i];
        if (c == '/') {
            if (x != g.Width) return "rank " + std::string(1, 'a' + (g.MaxY - y)) + " is short";
            if (--y < 0) return "more than " + std::to_string(g.Height) + " ranks";
            x = 0;
        } else if (IsDigit(c)) {
            // USI boards have at most nine files: a run of empty squares is one digit.
            if (c == '0' || x + (c - '0') > g.Width)
                return "bad run of empty squares '" + std::string(1, c) + "'";
            x += c - '0';
        } else {
            const bool promoted = c == '+';
            const char letter = promoted ? (i + 1 < board.size() ? board[++i] : ' ') : c;
            const int code = promoted ? PromotedCode(r, letter) : BaseCode(r, letter);
            if (code == 0) {
                return "unknown piece '" + std::string(promoted ? "+" : "") +
                       std::string(1, letter) + "'";
            }
            if (x >= g.Width) return "rank " + std::string(1, 'a' + (g.MaxY - y)) + " is long";
            const bool side1 = letter >= 'a' && letter <= 'z';
            p.Board[g.SquareAt(x, y)] = static_cast<int8_t>(side1 ? -code : code);
            ++x;
        }
    }
    if (y != 0 || x != g.Width) {
        return "the board needs " + std::to_string(g.Height) + " ranks of " +
               std::to_string(g.Width) + " squares";
    }
    return "";
}

// Reads the hand field onto p's captured counts. Returns "" or the problem.
std::string ReadHand(const rules::Rules& r, std::string_view hand, rules::Position& p) {
    if (hand == "-") return "";
    size_t i = 0;
    while (i < hand.size()) {
        const size_t start = i;
        while (i < hand.size() && IsDigit(hand[i]))
            ++i;
        int count = 1;
        if (i > start) {
            count = PositiveNumber(hand.substr(start, i - start));
            if (count == 0 || count > SetCount[7])
                return "bad count in hand '" + std::string(hand.substr(start, i - start)) + "'";
        }
        if (i == hand.size()) return "a count in hand names no piece";
        const char letter = hand[i++];
        const int code = BaseCode(r, letter);
        if (code == 0 || code == King) return "cannot hold '" + std::string(1, letter) + "'";
        // Side 0 may drop code while the count of -code is positive.
        const bool side1 = letter >= 'a' && letter <= 'z';
        p.CapturedOf(side1 ? code : -code) += count;
    }
    return "";
}

// Whether board and hands together keep within one set of pieces.
std::string CheckPieceSet(const rules::Rules& r, const rules::Position& p) {
    std::array<int, SetCount.size()> counts{};
    std::array<int, 2> kings{};
    for (int k = 0; k < r.Geo.SquareCount; ++k) {
        const int cell = p.Board[r.Geo.SquareList[k]];
        if (cell == 0 || cell == rules::OffBoard) continue;
        const int base = std::abs(rules::Demote(static_cast<int8_t>(cell)));
        ++counts[base];
        if (base == King) ++kings[cell > 0 ? 0 : 1];
    }
    for (const int code : HandOrder)
        counts[code] += p.CapturedOf(code) + p.CapturedOf(-code);
    if (kings[0] > 1 || kings[1] > 1) return "more than one king a side";
    for (const int code : HandOrder) {
        if (counts[code] > SetCount[code]) {
            return "more than " + std::to_string(SetCount[code]) + " pieces '" +
                   std::string(r.PieceLetter(code)) + "'";
        }
    }
    return "";
}

}  // namespace

std::string UsiSquareName(const rules::Rules& r, int square) {
    if (!UsiBoard(r)) return "";
    const rules::Coord c = r.SquareXY(square);
    if (c.X < 0 || c.X > r.Geo.MaxX || c.Y < 0 || c.Y > r.Geo.MaxY) return "";
    std::string name;
    name += static_cast<char>('0' + (r.Geo.Width - c.X));
    name += static_cast<char>('a' + (r.Geo.MaxY - c.Y));
    return name;
}

int UsiSquareFromName(const rules::Rules& r, std::string_view name) {
    if (!UsiBoard(r) || name.size() != 2) return 0;
    const int file = name[0] - '0';
    const int rank = name[1] - 'a';
    if (file < 1 || file > r.Geo.Width || rank < 0 || rank > r.Geo.MaxY) return 0;
    return r.SquareAt(r.Geo.Width - file, r.Geo.MaxY - rank);
}

std::string UsiMoveText(const rules::Rules& r, const uint8_t* record) {
    rules::PieceMove m;
    std::memcpy(&m, record, sizeof m);
    if (m.Special == rules::SpecialDrop) {
        return std::string(r.PieceLetter(std::abs(m.Piece))) + "*" + UsiSquareName(r, m.To);
    }
    std::string text = UsiSquareName(r, m.From) + UsiSquareName(r, m.To);
    if (m.Special >= FirstPromoted && m.Special <= LargestCode) text += '+';
    return text;
}

int FindUsiMove(const rules::Rules& r, std::span<const uint8_t* const> records,
                std::string_view text) {
    for (size_t i = 0; i < records.size(); ++i)
        if (UsiMoveText(r, records[i]) == text) return static_cast<int>(i);
    return -1;
}

std::string PositionToSfen(const rules::Rules& r, const rules::Position& p, int moveNumber) {
    const rules::Geometry& g = r.Geo;
    std::string out;
    for (int y = g.MaxY; y >= 0; --y) {
        int empty = 0;
        for (int x = 0; x <= g.MaxX; ++x) {
            const int cell = p.Board[g.SquareAt(x, y)];
            if (cell == 0 || cell == rules::OffBoard) {
                ++empty;
                continue;
            }
            if (empty > 0) out += std::to_string(empty);
            empty = 0;
            for (const char c : r.PieceLetter(std::abs(cell)))
                out += cell < 0 ? ToLower(c) : c;
        }
        if (empty > 0) out += std::to_string(empty);
        if (y > 0) out += '/';
    }
    out += p.SideToMove == 0 ? " b " : " w ";
    const size_t handStart = out.size();
    for (int side = 0; side < 2; ++side) {
        for (const int code : HandOrder) {
            // Side 0 holds the pieces counted under the negative code.
            const int count = p.CapturedOf(side == 0 ? -code : code);
            if (count <= 0) continue;
            if (count > 1) out += std::to_string(count);
            const char letter = r.PieceLetter(code)[0];
            out += side == 0 ? letter : ToLower(letter);
        }
    }
    if (out.size() == handStart) out += '-';
    out += ' ';
    out += std::to_string(moveNumber);
    return out;
}

std::optional<SfenPosition> SfenToPosition(const rules::Rules& r, std::string_view text,
                                           std::string& problem) {
    if (!UsiBoard(r)) {
        problem = "SFEN describes Shogi boards of at most 9 x 9 squares";
        return std::nullopt;
    }
    size_t pos = 0;
    const std::string_view board = NextField(text, pos);
    const std::string_view side = NextField(text, pos);
    const std::string_view hand = NextField(text, pos);
    const std::string_view number = NextField(text, pos);
    const std::string_view extra = NextField(text, pos);
    SfenPosition result;
    rules::Position& p = result.Position;
    p = r.Start;
    p.Board = r.EmptyBoard;
    p.Captured.fill(0);
    p.Castling.fill(0);
    p.EpSquare = 0;
    p.LongDraw = 0;

    if (hand.empty()) {
        problem = "a board, a side to move and the pieces in hand are needed";
    } else if (!extra.empty()) {
        problem = "unexpected \"" + std::string(extra) + "\" after the move number";
    } else {
        problem = ReadBoard(r, board, p);
    }
    if (problem.empty()) {
        if (side == "b" || side == "w") {
            p.SideToMove = side == "b" ? 0 : 1;
        } else {
            problem = "side to move must be \"b\" or \"w\", not \"" + std::string(side) + "\"";
        }
    }
    if (problem.empty()) problem = ReadHand(r, hand, p);
    if (problem.empty() && !number.empty()) {
        result.MoveNumber = PositiveNumber(number);
        if (result.MoveNumber == 0 || result.MoveNumber > MaxMoveNumber)
            problem = "bad move number \"" + std::string(number) + "\"";
    }
    if (problem.empty()) problem = CheckPieceSet(r, p);
    if (!problem.empty()) {
        problem = "SFEN \"" + std::string(text) + "\": " + problem;
        return std::nullopt;
    }
    p.Ply = result.MoveNumber - 1;
    if ((p.Ply & 1) != p.SideToMove) ++p.Ply;
    r.ComputeKey(p);
    return result;
}

}  // namespace tvx::engines
