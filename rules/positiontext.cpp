#include "rules/positiontext.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tvx::rules {

namespace {

// The largest board has 23 columns and 23 rows.
constexpr int MaxColumns = 23;
constexpr int MaxRows = 23;
// Dark cells of one draughts row on the widest board.
constexpr int MaxDarkCells = (MaxColumns + 1) / 2;
// Numbers in the text saturate here: large enough for any real count, and small enough that
// a move number turned into a ply (2n - 2) still fits a 32-bit signed value.
constexpr int NumberLimit = 1'000'000'000;

// Character classes of the text, for ASCII only: bytes above 127 are never letters or digits.
bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
bool IsLower(char ch) {
    return ch >= 'a' && ch <= 'z';
}
bool IsLetter(char ch) {
    return IsLower(ch) || (ch >= 'A' && ch <= 'Z');
}
bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}
char ToLower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

void SkipBlanks(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
}

// Reads the run of decimal digits at text[pos]; the value saturates at NumberLimit, the whole
// run is consumed.
int ReadNumber(std::string_view text, size_t& pos) {
    int n = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        const int digit = text[pos] - '0';
        n = n > (NumberLimit - digit) / 10 ? NumberLimit : n * 10 + digit;
        ++pos;
    }
    return n;
}

int AddCells(int c, int n) {
    return std::min(c, NumberLimit - n) + n;
}

void Report(std::string& messages, std::string_view text) {
    messages.append(text);
    messages += '\n';
}

// Looks up the figure at text[pos]: the letters of codes 1..L in ascending order, compared
// case-blind over as many characters as the letter has, so "+p" finds the promoted Shogi pawn
// and "p" the plain one. Returns the code (0 when none matches) and the letter's length.
int FindFigure(GameKind kind, std::string_view text, size_t pos, size_t& length) {
    for (int code = 1; code <= InfoOf(kind).LargestPiece; ++code) {
        const std::string_view letter = PieceLetter(kind, code);
        if (letter == "?" || letter.size() > text.size() - pos) continue;
        bool same = true;
        for (size_t i = 0; i < letter.size() && same; ++i)
            same = ToLower(text[pos + i]) == ToLower(letter[i]);
        if (same) {
            length = letter.size();
            return code;
        }
    }
    return 0;
}

// The board part of a text as read, before the geometry exists.
struct BoardText {
    // Cells[r][c]: text row r (row 0 is the top row of the board), column c. In draughts c
    // counts the dark cells of the row instead of its columns.
    std::array<std::array<int8_t, MaxColumns>, MaxRows> Cells{};
    int Columns = MaxColumns;  // board width
    int LastRow = 0;           // index of the last text row: the board has LastRow + 1 rows
};

// Reads the board part, up to the first blank or the end of the text.
//
// The first row sets the board width; every later row closed by "/" is checked against it
// (the last row is not). Runs of digits count empty cells, a letter (or "+" and a letter) is a
// piece, and "_" is a cell with no piece: the writer uses it for the Jungle river, and
// whether such a cell is on the board is the geometry's business.
//
// Draughts text lists only the dark squares, so there each entry counts as one dark cell.
// Rows of a board alternate between two dark-cell counts (equal on an even width, differing
// by one on an odd width) whose sum is the width: the first two rows together give the width,
// and a text of a single row is read as a board twice as wide as the row has entries.
class BoardReader {
  public:
    BoardReader(GameKind kind, std::string& messages)
        : kind_(kind), draughts_(kind == GameKind::Draughts), messages_(messages) {}

    BoardText Read(std::string_view text, size_t& pos) {
        while (pos < text.size() && !IsBlank(text[pos])) {
            const char ch = text[pos];
            if (IsDigit(ch)) {
                c_ = AddCells(c_, ReadNumber(text, pos));
            } else if (ch == '/') {
                ++pos;
                EndRow();
            } else if (ch == '_') {
                ++pos;
                c_ = AddCells(c_, 1);
            } else if (IsLetter(ch) ||
                       (ch == '+' && pos + 1 < text.size() && IsLetter(text[pos + 1]))) {
                ReadFigure(text, pos);
            } else {
                Report(messages_,
                       "Figure, integer or '/' expected but " + std::string(1, ch) + " found");
                ++pos;
            }
        }
        Finish();
        return board_;
    }

  private:
    void ReadFigure(std::string_view text, size_t& pos) {
        // The case of the letter (the one after "+" for a promoted piece) gives the side.
        const char letter = text[pos] == '+' ? text[pos + 1] : text[pos];
        size_t length = 0;
        const int code = FindFigure(kind_, text, pos, length);
        if (code == 0) {
            // An unknown "+X" is one unknown figure, so it still takes one cell.
            length = text[pos] == '+' ? 2 : 1;
            Report(messages_, "Unknown figure " + std::string(text.substr(pos, length)));
        } else if (c_ < RowCapacity()) {
            board_.Cells[r_][c_] = static_cast<int8_t>(IsLower(letter) ? -code : code);
        }
        pos += length;
        c_ = AddCells(c_, 1);
    }

    // How many cells of the current row the buffer keeps: the board width once it is known;
    // in draughts every entry a row can have (the geometry takes the row's dark cells).
    int RowCapacity() const { return draughts_ ? MaxColumns : board_.Columns; }

    void EndRow() {
        const char* problem = draughts_ ? CheckDraughtsRow() : CheckRow();
        if (problem != nullptr) {
            Report(messages_, "Row " + std::to_string(r_ + 1) + " " + problem);
        }
        if (r_ + 1 < maxRows_) {
            ++r_;
        } else {
            // The board cannot hold more rows: the next row replaces the last one.
            Report(messages_, "Column overflow");
            board_.Cells[r_].fill(0);
        }
        c_ = 0;
    }

    const char* CheckRow() {
        const char* problem = nullptr;
        if (c_ < 2) {
            // A short first row still gives a board of the smallest width, and the end of
            // the board part reports it once more. A short later row leaves the width alone.
            problem = "too short";
            if (r_ == 0) firstRowShort_ = true;
        } else if (c_ > board_.Columns) {
            c_ = board_.Columns;
            problem = "too long";
        } else if (c_ != board_.Columns && r_ > 0) {
            problem = "size mishmash";
        }
        if (r_ == 0) {
            board_.Columns = std::max(c_, 2);
            maxRows_ = FitHeight(kind_, board_.Columns, MaxRows);
        }
        return problem;
    }

    const char* CheckDraughtsRow() {
        const char* problem = nullptr;
        if (r_ == 0) {
            if (c_ < 1) {
                c_ = 1;
                problem = "too short";
                firstRowShort_ = true;
            } else if (c_ > MaxDarkCells) {
                c_ = MaxDarkCells;
                problem = "too long";
            }
            topDark_ = c_;
        } else if (r_ == 1) {
            problem = SizeSecondDraughtsRow();
            widthKnown_ = true;
            maxRows_ = FitHeight(kind_, board_.Columns, MaxRows);
        } else {
            const int expected = r_ % 2 == 0 ? topDark_ : nextDark_;
            if (c_ < 1) {
                problem = "too short";
            } else if (c_ > expected) {
                problem = "too long";
            } else if (c_ != expected) {
                problem = "size mishmash";
            }
        }
        return problem;
    }

    // The second draughts row fixes the width: its dark-cell count may differ from the first
    // row's by at most one, and the sum may not exceed the widest board.
    const char* SizeSecondDraughtsRow() {
        const int low = std::max(1, topDark_ - 1);
        const int high = std::min(topDark_ + 1, MaxColumns - topDark_);
        const char* problem = nullptr;
        if (c_ < 1) {
            problem = "too short";
        } else if (c_ > high) {
            problem = "too long";
        } else if (c_ < low) {
            problem = "size mishmash";
        }
        nextDark_ = std::clamp(c_, low, high);
        board_.Columns = topDark_ + nextDark_;
        return problem;
    }

    void Finish() {
        if (r_ == 0) {
            // No row was closed: the only row gives the width.
            if (draughts_) {
                board_.Columns = std::min(2 * std::min(c_, MaxDarkCells), MaxColumns);
            } else {
                board_.Columns = std::min(c_, MaxColumns);
            }
            firstRowShort_ = board_.Columns < 2;
        } else if (draughts_ && !widthKnown_) {
            // The second row is the last one: it is not checked, but it still sets the width.
            SizeSecondDraughtsRow();
        }
        if (firstRowShort_) {
            board_.Columns = std::max(board_.Columns, 2);
            Report(messages_, "First row too short");
        }
        if (r_ == 0) {
            // The board that is built has two rows, the text's row on top.
            r_ = 1;
            board_.Columns = FitWidth(kind_, board_.Columns, 2);
            Report(messages_, "Less that 2 rows");
        }
        board_.LastRow = r_;
    }

    GameKind kind_;
    bool draughts_;
    std::string& messages_;
    BoardText board_;
    int r_ = 0;              // current text row
    int c_ = 0;              // cells (draughts: dark cells) of the current row so far
    int maxRows_ = MaxRows;  // rows the board can have at the width read
    bool firstRowShort_ = false;
    int topDark_ = 0, nextDark_ = 0;  // draughts: dark cells of the first and second row
    bool widthKnown_ = false;         // draughts: the second row has been closed
};

// Puts the board read onto p: every playable square takes its cell of the text, the first
// text row being the top row. Cells off the board stay off the board.
void PlaceBoard(const Rules& rules, const BoardText& board, Position& p) {
    const Geometry& g = rules.Geo;
    for (int y = 0; y <= g.MaxY; ++y) {
        const int row = board.LastRow - y;
        int darkIndex = 0;
        for (int x = 0; x <= g.MaxX; ++x) {
            const int s = g.SquareAt(x, y);
            if (s == 0 || rules.EmptyBoard[s] == OffBoard) continue;
            const int column = g.Kind == GameKind::Draughts ? darkIndex++ : x;
            const bool inText = row >= 0 && row < MaxRows && column < MaxColumns;
            p.Board[s] = inText ? board.Cells[row][column] : 0;
        }
    }
}

// The en-passant field after its first character, a letter: a lower-case file letter and a
// rank number name a square (clamped to the board); any other two characters name none.
void ReadEpSquare(const Geometry& g, std::string_view text, size_t& pos, Position& p) {
    const char file = text[pos];
    if (!IsLower(file) || !IsDigit(text[pos + 1])) {
        p.EpSquare = 0;
        pos += 2;
        return;
    }
    ++pos;
    // Ranks above 9 occur on tall boards, so the whole number is read.
    const int rank = ReadNumber(text, pos);
    const int x = std::clamp(file - 'a', 0, g.MaxX);
    const int y = std::clamp(rank - 1, 0, g.MaxY);
    p.EpSquare = static_cast<uint8_t>(g.SquareAt(x, y));
}

// Castling flags and en-passant square. Returns false when reading has to stop.
bool ReadChessFields(const Geometry& g, std::string_view text, size_t& pos, Position& p,
                     std::string& messages) {
    SkipBlanks(text, pos);
    p.Castling.fill(0);
    if (pos < text.size()) {
        if (text[pos] == '-') {
            ++pos;
        } else {
            // A run of the flag letters in any order; anything else is left for the next field.
            static constexpr std::string_view Flags = "KQkq";
            if (Flags.find(text[pos]) == std::string_view::npos) Report(messages, "- expected");
            while (pos < text.size()) {
                const size_t flag = Flags.find(text[pos]);
                if (flag == std::string_view::npos) break;
                p.Castling[flag] = 1;
                ++pos;
            }
        }
    }
    if (pos >= text.size()) return false;

    SkipBlanks(text, pos);
    if (pos >= text.size()) return false;
    const char ch = text[pos];
    if (ch == '-') {
        ++pos;
    } else if (!IsLetter(ch)) {
        Report(messages, "ep square expected");
        ++pos;
    } else if (pos + 1 >= text.size()) {
        return false;  // a lone letter at the end names no square
    } else {
        ReadEpSquare(g, text, pos, p);
    }
    return pos < text.size();
}

// Everything after the board: side to move, chess fields, the two counters.
void ReadFields(const Rules& rules, std::string_view text, size_t& pos, Position& p,
                std::string& messages) {
    const GameKind kind = rules.Kind();
    SkipBlanks(text, pos);
    if (pos >= text.size()) return;

    // 1. The side tag; anything else is left for the next field.
    p.SideToMove = 0;
    for (int side = 0; side < 2; ++side) {
        if (text[pos] == SideTag(kind, side)) {
            p.SideToMove = side;
            ++pos;
            break;
        }
    }
    p.Ply = p.SideToMove;

    // 2. Castling and en passant.
    if (kind == GameKind::Chess && !ReadChessFields(rules.Geo, text, pos, p, messages)) return;

    // 3. Plies without progress, and the character that ends them.
    SkipBlanks(text, pos);
    if (pos < text.size() && IsDigit(text[pos])) {
        p.LongDraw = static_cast<uint32_t>(ReadNumber(text, pos));
        if (pos < text.size()) ++pos;
    }

    // 4. The move number.
    SkipBlanks(text, pos);
    if (pos < text.size() && IsDigit(text[pos])) {
        const int number = ReadNumber(text, pos);
        if (number >= 1) {
            p.Ply += 2 * number - 2;
        } else {
            Report(messages, "Game offset out of range");
        }
    }
}

}  // namespace

std::string PositionToText(const Rules& rules, const Position& p) {
    const Geometry& g = rules.Geo;
    std::string out;
    for (int y = g.MaxY; y >= 0; --y) {
        int empty = 0;
        for (int x = 0; x <= g.MaxX; ++x) {
            const int s = g.SquareAt(x, y);
            if (s == 0) continue;  // a light draughts square is not written at all
            const int8_t cell = p.Board[s];
            if (cell == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) out += std::to_string(empty);
            empty = 0;
            if (cell == OffBoard) {
                out += rules.PieceLetter(OffBoard);
            } else {
                std::string letter(rules.PieceLetter(cell > 0 ? cell : -cell));
                if (cell < 0) std::transform(letter.begin(), letter.end(), letter.begin(), ToLower);
                out += letter;
            }
        }
        if (empty > 0) out += std::to_string(empty);
        if (y > 0) out += '/';
    }

    out += ' ';
    out += SideTag(g.Kind, p.SideToMove);

    if (g.Kind == GameKind::Chess) {
        out += ' ';
        const size_t before = out.size();
        for (int i = 0; i < 4; ++i) {
            if (p.Castling[i]) out += "KQkq"[i];
        }
        if (out.size() == before) out += '-';

        out += ' ';
        const Coord ep = p.EpSquare != 0 ? g.SquareXY(p.EpSquare) : Coord{};
        if (ep.X >= 0 && ep.X < g.Width && ep.Y >= 0 && ep.Y < g.Height) {
            out += static_cast<char>('a' + ep.X);
            out += std::to_string(ep.Y + 1);
        } else {
            out += '-';
        }
    }

    out += ' ';
    out += std::to_string(p.LongDraw);
    out += ' ';
    out += std::to_string(p.Ply / 2 + 1);
    return out;
}

Position TextToPosition(Rules& rules, GameKind kind, TGameOpt& opt, std::string_view text,
                        size_t& pos, std::string& messages) {
    if (kind == GameKind::None || static_cast<int>(kind) >= GameKindCount) kind = GameKind::Chess;
    pos = std::min(pos, text.size());

    // The board part decides the board size, and with it the geometry.
    const BoardText board = BoardReader(kind, messages).Read(text, pos);
    opt.SquareX = static_cast<uint32_t>(board.Columns);
    opt.SquareY = static_cast<uint32_t>(board.LastRow + 1);
    rules.SetupGame(kind, opt);
    opt.SquareX = static_cast<uint32_t>(rules.Geo.Width);
    opt.SquareY = static_cast<uint32_t>(rules.Geo.Height);

    // The start position of the new geometry with the text's board and fields. Castling
    // flags and the en-passant square are taken as written: nothing checks that the king and
    // rooks stand on their start squares.
    Position p = rules.Start;
    PlaceBoard(rules, board, p);
    ReadFields(rules, text, pos, p, messages);
    rules.ComputeKey(p);
    rules.CopyPosition(p, rules.Current);
    return p;
}

}  // namespace tvx::rules
