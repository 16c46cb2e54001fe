// Move notation: square names, the move text writer and the move text reader.
#include "rules/notation.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "rules/chessquery.h"

namespace tvx::rules {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int ResolveStyle(GameKind kind, int style) {
    return style >= 1 && style <= 4 ? style : InfoOf(kind).NameStyle;
}

bool IsPieceKind(GameKind kind) {
    return kind == GameKind::Chess || kind == GameKind::Shogi || kind == GameKind::Jungle;
}
bool IsStoneKind(GameKind kind) {
    return kind == GameKind::Gomoku || kind == GameKind::Explosion;
}

bool IsShogiPromotion(uint8_t special) {
    return special >= 12 && special <= 17;
}

// Records are read by copy: a move pointer may point anywhere in a list.
PieceMove ReadPieceMove(const uint8_t* bytes) {
    PieceMove m;
    std::memcpy(&m, bytes, sizeof m);
    return m;
}
DraughtsMove ReadDraughtsMove(const uint8_t* bytes) {
    DraughtsMove m;
    std::memcpy(&m, bytes, sizeof m);
    // A path longer than the record holds would be a broken record; never read past it.
    m.PathLength = std::min<uint8_t>(m.PathLength, 2 * MaxJumps);
    return m;
}

// Whether the draughts moves still standing in the list (MovePriority not 0) are one capture
// taken along different paths: same origin, same landing square, same pieces taken. Such
// moves lead to the same position, so a text that names them all is not ambiguous.
bool SameDraughtsCapture(const Rules& r) {
    if (r.Kind() != GameKind::Draughts) return false;
    bool first = true;
    int origin = 0, landing = 0;
    std::vector<int> taken, other;
    for (int i = 0; i < r.MoveCount(); ++i) {
        const uint8_t* bytes = r.MoveAt(i);
        if (bytes[0] == 0) continue;
        const DraughtsMove m = ReadDraughtsMove(bytes);
        auto& squares = first ? taken : other;
        squares.clear();
        for (int k = 1; k < m.PathLength; k += 2)
            squares.push_back(m.Path[static_cast<size_t>(k)]);
        std::sort(squares.begin(), squares.end());
        if (first) {
            origin = m.Path[0];
            landing = m.Path[static_cast<size_t>(m.PathLength)];
            first = false;
        } else if (m.PathLength < 2 || origin != m.Path[0] ||
                   landing != m.Path[static_cast<size_t>(m.PathLength)] || taken != other) {
            return false;
        }
    }
    return !first && !taken.empty();
}
StoneMove ReadStoneMove(const uint8_t* bytes) {
    StoneMove m;
    std::memcpy(&m, bytes, sizeof m);
    return m;
}

int ListLength(const Rules& r) {
    return std::clamp(r.MoveCount(), 0, MaxMoves);
}

// A coordinate as a letter: "a" for 0; "?" beyond the alphabet (never on a board of up to 23).
std::string CoordinateLetter(int v) {
    return v >= 0 && v < 26 ? std::string(1, static_cast<char>('a' + v)) : std::string("?");
}

bool IsPlayable(const Rules& r, int square) {
    if (square < r.Geo.FirstSquare || square > r.Geo.LastSquare) return false;
    const Coord c = r.SquareXY(square);
    return c.X >= 0 && c.X <= r.Geo.MaxX && c.Y >= 0 && c.Y <= r.Geo.MaxY;
}

// The letter a move text gives a piece: none for code 1 (chess pawns, draughts men and the
// Jungle animal of rank 1).
std::string_view MoveLetter(const Rules& r, int piece) {
    const int code = std::abs(piece);
    return code == 1 ? std::string_view() : r.PieceLetter(code);
}

// The part of a short-form piece move text that stands for the origin: the origin file of a
// pawn capture (en passant included), and for other pieces as much of the origin square as
// tells the move apart from the other non-drop moves of the list that bring the same piece
// code to the same square: the file when one of them starts on another file, the rank when one
// starts on the same file. Style 3 has no rank part, so there a rank is given by the whole
// number: every text then names one move.
// The moves a move's origin is told apart from: records of eight bytes.
struct Rivals {
    const uint8_t* Moves;
    int Count;
};

// The moves of r's current list.
Rivals ListedMoves(const Rules& r) {
    return {r.MoveAt(0), ListLength(r)};
}

std::string OriginPart(const Rules& r, const PieceMove& m, int style, Rivals rivals) {
    if (m.Special == SpecialDrop || m.Special == SpecialCastleMaxX || m.Special == SpecialCastle0) {
        return {};
    }
    if (m.Special == SpecialEnPassant) return SquareName(r, m.From, style).File;
    if (std::abs(m.Piece) == 1) return m.Victim != 0 ? SquareName(r, m.From, style).File : "";

    bool needFile = false, needRank = false;
    const Coord from = r.SquareXY(m.From);
    for (int i = 0; i < rivals.Count; ++i) {
        const PieceMove o =
            ReadPieceMove(rivals.Moves + static_cast<size_t>(i) * sizeof(PieceMove));
        if (o.Special == SpecialDrop || o.From == m.From || o.Piece != m.Piece || o.To != m.To) {
            continue;
        }
        if (r.SquareXY(o.From).X != from.X) {
            needFile = true;
        } else {
            needRank = true;
        }
    }
    if (!needFile && !needRank) return {};
    const SquareNameParts parts = SquareName(r, m.From, style);
    if (needRank && parts.Rank.empty()) needFile = true;
    return (needFile ? parts.File : std::string()) + (needRank ? parts.Rank : std::string());
}

std::string PieceMoveText(const Rules& r, const PieceMove& m, bool display, int style,
                          bool shortForm, std::string_view captureSign, Rivals rivals) {
    std::string t;
    const std::string to = SquareName(r, m.To, style).Full();
    switch (m.Special) {
        case SpecialCastleMaxX:
            t = "O-O";
            break;
        case SpecialCastle0:
            t = "O-O-O";
            break;
        case SpecialEnPassant:
            t = shortForm ? OriginPart(r, m, style, rivals) : SquareName(r, m.From, style).Full();
            t += captureSign;
            t += to;
            if (display) t += "ep";
            break;
        default:
            t = MoveLetter(r, m.Piece);
            if (m.Special == SpecialDrop) {
                // The "@" takes the place of the origin: a drop has none.
                t += '@';
            } else {
                t += shortForm ? OriginPart(r, m, style, rivals)
                               : SquareName(r, m.From, style).Full();
            }
            if (m.Victim != 0) {
                t += captureSign;
            } else if (!shortForm || r.Kind() == GameKind::Shogi) {
                t += '-';
            }
            t += to;
            if (m.Special != SpecialNone && m.Special != SpecialDoubleStep &&
                m.Special != SpecialDrop) {
                t += '=';
                t += r.PieceLetter(m.Special);
            }
            break;
    }
    if (m.Mark == 1) {
        t += '+';
    } else if (m.Mark == 2) {
        t += '#';
    }
    return t;
}

std::string DraughtsMoveText(const Rules& r, const DraughtsMove& m, bool display, int style,
                             bool shortForm, std::string_view captureSign) {
    const int n = m.PathLength;
    if (n < 1) return "--";
    std::string t(MoveLetter(r, m.Piece));
    if (n == 1) {
        // The short form names the destination only, unless another plain move ends there too.
        bool needOrigin = !shortForm;
        for (int i = 0, count = ListLength(r); i < count && !needOrigin; ++i) {
            const DraughtsMove o = ReadDraughtsMove(r.MoveAt(i));
            needOrigin = o.PathLength == 1 && o.Path[1] == m.Path[1] && o.Path[0] != m.Path[0];
        }
        if (needOrigin) t += SquareName(r, m.Path[0], style).Full() + "-";
        t += SquareName(r, m.Path[1], style).Full();
    } else {
        // Origin and landing squares; the captured squares are not written.
        t += SquareName(r, m.Path[0], style).Full();
        for (int jump = 1; 2 * jump <= n; ++jump) {
            t += captureSign;
            t += SquareName(r, m.Path[2 * jump], style).Full();
        }
    }
    if (m.Promotion == 1) {
        t += '=';
        t += r.PieceLetter(2);
    } else if (m.Promotion == 2 && display) {
        t += '.';
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// The reader.
//
// Reading works by elimination over the current list: every move starts as a candidate
// (MovePriority 127), and each element of the text sets MovePriority of the moves that do not
// fit it to 0. Square names fill numbered slots; slot 0 stands for a move's origin and slot 1
// for its destination (Draughts: the k-th written square of the move; Gomoku and Explosion:
// the move's square). A lone square (only slot 0 filled) is the destination.
//
// A slot keeps the text of the two parts of a square name as the style splits it: the part
// that begins a name (Lead: the file letter in style 1, the file number in style 2, the whole
// number in styles 3 and 4, whose two numbers run together) and the part that ends it (Trail:
// the rank number in style 1, the rank letter in style 2). A slot fits a square when each part
// read equals that part of the square's name, so a style-3 number is turned back into squares
// by the writer's own numbering: exact for both LongestJump settings and any board size, and a
// number the numbering does not give fits no square. (On a draughts board of odd width two
// squares can get the same number; such a number fits both, and the rest of the text tells
// the moves apart.) Comparing texts also keeps long digit runs from overflowing anything.
//
// In styles 2, 3 and 4 the short form writes the origin part of a quiet move directly before
// a destination that starts with a number, so the two run together ("N24b", "N212"). A
// destination slot therefore also fits a move when its leading text is that move's origin part
// (as the writer makes it) or its origin's leading part, followed by the destination's.

constexpr int MaxSlots = 15;
constexpr uint8_t Candidate = 127;

struct Slot {
    std::string Lead, Trail;
    bool Empty() const { return Lead.empty() && Trail.empty(); }
};

class MoveReader {
  public:
    MoveReader(Rules& r, std::string_view token, std::string_view original, int style,
               bool mayRestartForDrops)
        : r_(r),
          kind_(r.Kind()),
          token_(token),
          original_(original),
          style_(style),
          mayRestartForDrops_(mayRestartForDrops),
          count_(ListLength(r)) {}

    // Reads the whole token. False when a drop was asked for while drops are off: the caller
    // switches them on, generates again and reads once more.
    bool Read();

    int Candidates() const;
    // Indexes of the first candidates in list order (up to out.size()).
    int FirstCandidates(std::array<int, 2>& out) const;
    int LastCandidate() const;

    size_t Used() const { return used_; }
    const std::string& Messages() const { return messages_; }

  private:
    template <class Pred>
    void Keep(Pred fits) {
        for (int i = 0; i < count_; ++i) {
            uint8_t* move = r_.MoveAt(i);
            if (move[0] != 0 && !fits(static_cast<const uint8_t*>(move))) move[0] = 0;
        }
    }
    // When candidates with and without a property are left, keeps those without it.
    template <class Pred>
    void PreferMovesWithout(Pred has);
    int PieceCode(const uint8_t* move) const;
    int PromotedCode(char letter) const;
    bool ReadPromotion(size_t& i, bool afterSign);
    bool CloseSlot();
    void Illegal(size_t i);
    int SlotSquare(const uint8_t* move, int slot, bool lone) const;
    std::pair<std::string, std::string> ReaderParts(int square) const;
    bool FitsSlot(const Slot& slot, const uint8_t* move, int index, bool lone) const;
    bool FitsFinalLanding(const Slot& slot, const uint8_t* move, int index) const;

    Rules& r_;
    GameKind kind_;
    std::string_view token_;
    std::string_view original_;
    int style_;
    bool mayRestartForDrops_;
    int count_;

    std::array<Slot, MaxSlots> slots_{};
    int slot_ = 0;
    bool pieceLetterRead_ = false;
    bool promotionRead_ = false;
    bool dropRead_ = false;
    size_t used_ = 0;
    std::string messages_;
};

int MoveReader::PieceCode(const uint8_t* move) const {
    if (IsPieceKind(kind_)) return std::abs(ReadPieceMove(move).Piece);
    if (kind_ == GameKind::Draughts) return std::abs(ReadDraughtsMove(move).Piece);
    return 1;
}

// A Shogi promoted piece is written with two characters, "+" and its base letter.
int MoveReader::PromotedCode(char letter) const {
    const int largest = InfoOf(kind_).LargestPiece;
    for (int code = 1; code <= largest; ++code) {
        const std::string_view l = r_.PieceLetter(code);
        if (l.size() == 2 && l[0] == '+' && l[1] == letter) return code;
    }
    return 0;
}

bool MoveReader::Read() {
    for (int i = 0; i < count_; ++i)
        r_.MoveAt(i)[0] = Candidate;
    const size_t n = token_.size();
    size_t i = 0;

    // 1. Castling (chess): "O-O-O" has a "-" as its fourth character. Zeros are accepted too.
    if (kind_ == GameKind::Chess && n > 0 &&
        (token_[0] == 'O' || (token_[0] == '0' && n > 1 && token_[1] == '-'))) {
        const char o = token_[0];
        const uint8_t special = n > 3 && token_[3] == '-' ? SpecialCastle0 : SpecialCastleMaxX;
        Keep([&](const uint8_t* move) { return ReadPieceMove(move).Special == special; });
        i = 1;
        for (int pair = 0; pair < 2 && i + 1 < n && token_[i] == '-' && token_[i + 1] == o;
             ++pair) {
            i += 2;
        }
    } else if (!IsStoneKind(kind_) && InfoOf(kind_).LargestPiece > 1) {
        // 2. The piece letter.
        int code = 1;
        if (n >= 2) {
            if (kind_ == GameKind::Shogi && token_[0] == '+') {
                if (const int promoted = PromotedCode(token_[1])) {
                    code = promoted;
                    i = 2;
                    pieceLetterRead_ = true;
                }
            } else if (const int c = r_.PieceFromLetter(token_[0])) {
                code = c;
                i = 1;
                pieceLetterRead_ = true;
            }
        }
        // Draughts squares name the piece already: a text without a letter ("4x11", as draughts
        // files write a king's capture) fits a man or a king.
        if (pieceLetterRead_ || kind_ != GameKind::Draughts) {
            Keep([&](const uint8_t* move) { return PieceCode(move) == code; });
        }
    }

    // 3. The elements. The part that begins a square name (a style-1 letter, a number in the
    // other styles) opens the next slot when the current one holds anything, so "Nbd2" and
    // "R1e2" give two slots; the part that ends a name opens it when the current slot already
    // has one. "-" and the capture signs always open the next slot.
    const bool promotions = kind_ == GameKind::Chess || kind_ == GameKind::Shogi;
    while (i < n) {
        const char c = token_[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '#' || c == '+') {
            ++i;
            break;
        }
        // Capture signs: "x", "X", the Latin-1 multiplication sign and its UTF-8 form.
        if (c == '-' || c == 'x' || c == 'X' || u == 0xD7 ||
            (u == 0xC3 && i + 1 < n && static_cast<unsigned char>(token_[i + 1]) == 0x97)) {
            i += u == 0xC3 ? 2 : 1;
            if (!CloseSlot()) {
                Illegal(i - 1);
                break;
            }
            continue;
        }
        if (c == '=' || c == '/') {
            ++i;
            if (i < n && !ReadPromotion(i, true)) {
                Illegal(i);
                ++i;
                break;
            }
            // In the numeric style of the other kinds the crowning mark ends the move.
            if (style_ == 3 && !promotions) break;
            continue;
        }
        if (c == '@') {
            if (!IsPieceKind(kind_)) {
                Illegal(i);
                ++i;
                break;
            }
            ++i;
            if (!r_.Geo.Opt.ReuseCaptured && mayRestartForDrops_) {
                used_ = i;
                return false;
            }
            dropRead_ = true;
            Keep([](const uint8_t* move) { return ReadPieceMove(move).Special == SpecialDrop; });
            continue;
        }
        if (IsDigit(c)) {
            size_t j = i;
            while (j < n && IsDigit(token_[j]))
                ++j;
            std::string digits(token_.substr(i, j - i));
            // Style 4 numbers are zero-based and run together: their zeros all count.
            if (style_ != 4) {
                const size_t nonZero = digits.find_first_not_of('0');
                digits.erase(0, nonZero == std::string::npos ? digits.size() - 1 : nonZero);
            }
            Slot* slot = &slots_[slot_];
            const bool close = style_ == 1 ? !slot->Trail.empty() : !slot->Empty();
            if (close && !CloseSlot()) {
                Illegal(i);
                ++i;
                break;
            }
            slot = &slots_[slot_];
            (style_ == 1 ? slot->Trail : slot->Lead) = std::move(digits);
            i = j;
            continue;
        }
        const bool lower = c >= 'a' && c <= 'w';
        const bool upper = c >= 'A' && c <= 'W';
        if (lower || (upper && pieceLetterRead_)) {
            // The en-passant suffix of the windows' texts.
            if (kind_ == GameKind::Chess && (c == 'e' || c == 'E') && i + 1 < n &&
                (token_[i + 1] == 'p' || token_[i + 1] == 'P') &&
                (i + 2 == n || token_[i + 2] == '+' || token_[i + 2] == '#') &&
                (slot_ > 0 || !slots_[0].Empty())) {
                i += 2;
                Keep([](const uint8_t* move) {
                    return ReadPieceMove(move).Special == SpecialEnPassant;
                });
                continue;
            }
            if (style_ == 3 || style_ == 4) {
                Illegal(i);
                ++i;
                break;
            }
            const char letter = lower ? c : static_cast<char>(c - 'A' + 'a');
            Slot* slot = &slots_[slot_];
            const bool close = style_ == 1 ? !slot->Empty() : !slot->Trail.empty();
            if (close && !CloseSlot()) {
                Illegal(i);
                ++i;
                break;
            }
            slot = &slots_[slot_];
            (style_ == 1 ? slot->Lead : slot->Trail) = std::string(1, letter);
            ++i;
            continue;
        }
        if (upper) {
            // A promotion letter written without "=".
            if (!ReadPromotion(i, false)) {
                Illegal(i);
                ++i;
                break;
            }
            continue;
        }
        if (c == '.' && kind_ == GameKind::Draughts) {
            ++i;  // the mark of a man one row before crowning
            continue;
        }
        Illegal(i);
        ++i;
        break;
    }
    used_ = i;

    // 4. The squares. A lone square is the destination.
    bool lone = !slots_[0].Empty();
    for (int s = 1; s <= slot_; ++s)
        lone = lone && slots_[s].Empty();
    for (int s = 0; s <= slot_; ++s) {
        if (slots_[s].Empty()) continue;
        for (int m = 0; m < count_; ++m) {
            uint8_t* move = r_.MoveAt(m);
            if (move[0] != 0 && !FitsSlot(slots_[s], move, s, lone) &&
                !FitsFinalLanding(slots_[s], move, s)) {
                move[0] = 0;
            }
        }
    }

    // A text that leaves out "@" means a move on the board rather than a drop of the same
    // piece to the same square ("Nd5" and "N@d5" in Crazyhouse); and as a Shogi piece entering
    // the zone may promote or not, a text without a promotion letter means the move without
    // one. Either kind of move is still taken when it is the only kind that fits.
    if (IsPieceKind(kind_) && !dropRead_) {
        PreferMovesWithout([](const PieceMove& m) { return m.Special == SpecialDrop; });
    }
    if (kind_ == GameKind::Shogi && !promotionRead_) {
        PreferMovesWithout([](const PieceMove& m) { return IsShogiPromotion(m.Special); });
    }
    return true;
}

template <class Pred>
void MoveReader::PreferMovesWithout(Pred has) {
    bool with = false, without = false;
    for (int m = 0; m < count_; ++m) {
        const uint8_t* move = r_.MoveAt(m);
        if (move[0] != 0) (has(ReadPieceMove(move)) ? with : without) = true;
    }
    if (with && without) Keep([&](const uint8_t* move) { return !has(ReadPieceMove(move)); });
}

// Reads the promotion letter at token_[i] (after "=" or "/" when afterSign) and advances past
// it. Chess and Shogi keep the moves that promote to that piece, Draughts the crowning moves
// for its king letter; other kinds have no promotions. False when the letter means nothing.
bool MoveReader::ReadPromotion(size_t& i, bool afterSign) {
    const size_t n = token_.size();
    const char c = token_[i];
    if (kind_ == GameKind::Shogi && c == '+' && i + 1 < n) {
        const char base = token_[i + 1];
        int code = PromotedCode(base);
        if (code == 0 && afterSign && base >= 'a' && base <= 'z') {
            code = PromotedCode(static_cast<char>(base - 'a' + 'A'));
        }
        if (code == 0) return false;
        i += 2;
        promotionRead_ = true;
        Keep([code](const uint8_t* move) { return ReadPieceMove(move).Special == code; });
        return true;
    }
    const bool letter = (c >= 'A' && c <= 'Z') || (afterSign && c >= 'a' && c <= 'z');
    if (!letter) {
        // "=" before a mark or at the end: nothing to select.
        return afterSign && (c == '+' || c == '#');
    }
    const char upper = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
    if (kind_ == GameKind::Chess || kind_ == GameKind::Shogi) {
        const int code = r_.PieceFromLetter(upper);
        if (code == 0) return false;
        ++i;
        promotionRead_ = true;
        Keep([code](const uint8_t* move) { return ReadPieceMove(move).Special == code; });
        return true;
    }
    if (kind_ == GameKind::Draughts && r_.PieceFromLetter(upper) == 2) {
        ++i;
        Keep([](const uint8_t* move) { return ReadDraughtsMove(move).Promotion == 1; });
        return true;
    }
    return false;
}

bool MoveReader::CloseSlot() {
    if (slot_ + 1 >= MaxSlots) return false;
    ++slot_;
    return true;
}

void MoveReader::Illegal(size_t i) {
    messages_ += "Illegal move format ";
    messages_ += original_.substr(0, std::min(i + 1, original_.size()));
    messages_ += '\n';
}

// The square a slot stands for in a move, -1 when the move has no such square.
int MoveReader::SlotSquare(const uint8_t* move, int slot, bool lone) const {
    if (IsPieceKind(kind_)) {
        const PieceMove m = ReadPieceMove(move);
        if (lone || slot == 1) return m.To;
        return slot == 0 ? m.From : -1;
    }
    if (kind_ == GameKind::Draughts) {
        const DraughtsMove m = ReadDraughtsMove(move);
        const int n = m.PathLength;
        if (n == 0) return -1;
        if (lone) return m.Path[n];
        if (slot == 0) return m.Path[0];
        if (n == 1) return slot == 1 ? m.Path[1] : -1;
        return 2 * slot <= n ? m.Path[2 * slot] : -1;
    }
    if (IsStoneKind(kind_)) return ReadStoneMove(move).Square();
    return -1;
}

// A square's name split the way the reader reads it (see the slot comment above).
std::pair<std::string, std::string> MoveReader::ReaderParts(int square) const {
    SquareNameParts parts = SquareName(r_, square, style_);
    if (style_ == 4) return {parts.Full(), std::string()};
    return {std::move(parts.File), std::move(parts.Rank)};
}

// Draughts files may write a capture of several pieces as its origin and its final landing
// square alone ("25x9" for 25x18x9): with exactly two squares given, the second one also fits
// the last landing square.
bool MoveReader::FitsFinalLanding(const Slot& slot, const uint8_t* move, int index) const {
    if (kind_ != GameKind::Draughts || index != 1 || slot_ != 1) return false;
    const DraughtsMove m = ReadDraughtsMove(move);
    if (m.PathLength <= 2) return false;
    const auto [lead, trail] = ReaderParts(m.Path[m.PathLength]);
    return (slot.Trail.empty() || slot.Trail == trail) && (slot.Lead.empty() || slot.Lead == lead);
}

bool MoveReader::FitsSlot(const Slot& slot, const uint8_t* move, int index, bool lone) const {
    const int square = SlotSquare(move, index, lone);
    if (square < 0) return false;
    const auto [lead, trail] = ReaderParts(square);
    if (!slot.Trail.empty() && slot.Trail != trail) return false;
    if (slot.Lead.empty() || slot.Lead == lead) return true;
    // The origin part the short form runs into the destination, or writes alone before a
    // capture sign (style 4 writes files and ranks as bare numbers).
    if (!IsPieceKind(kind_) || style_ == 1) return false;
    const PieceMove m = ReadPieceMove(move);
    if (m.Special == SpecialDrop) return false;  // a drop writes no origin
    if (lone || index == 1) {
        const std::string& text = slot.Lead;
        if (text.size() <= lead.size() ||
            text.compare(text.size() - lead.size(), lead.size(), lead) != 0) {
            return false;
        }
        const std::string_view before(text.data(), text.size() - lead.size());
        return before == OriginPart(r_, m, style_, ListedMoves(r_)) ||
               before == ReaderParts(m.From).first;
    }
    return index == 0 && style_ == 4 && slot.Lead == OriginPart(r_, m, style_, ListedMoves(r_));
}

int MoveReader::Candidates() const {
    int a = 0;
    for (int i = 0; i < count_; ++i)
        a += r_.MoveAt(i)[0] != 0;
    return a;
}

int MoveReader::FirstCandidates(std::array<int, 2>& out) const {
    int found = 0;
    for (int i = 0; i < count_ && found < static_cast<int>(out.size()); ++i) {
        if (r_.MoveAt(i)[0] != 0) out[found++] = i;
    }
    return found;
}

int MoveReader::LastCandidate() const {
    for (int i = count_ - 1; i >= 0; --i) {
        if (r_.MoveAt(i)[0] != 0) return i;
    }
    return -1;
}

}  // namespace

SquareNameParts SquareName(const Rules& r, int square, int style) {
    const Coord c = r.SquareXY(square);
    switch (ResolveStyle(r.Kind(), style)) {
        case 1:
            return {CoordinateLetter(c.X), std::to_string(c.Y + 1)};
        case 2:
            return {std::to_string(c.X + 1), CoordinateLetter(c.Y)};
        case 3:
            return {std::to_string(SquareNumber(r.Geo, square)), std::string()};
        default:
            return {std::to_string(c.X), std::to_string(c.Y)};
    }
}

int SquareNumber(const Geometry& g, int square) {
    const Coord c = g.SquareXY(square);
    int x = c.X, y = c.Y;
    if (g.Kind == GameKind::Draughts) {
        if (g.Opt.LongestJump) {
            y = g.MaxY - y;
        } else {
            x = g.MaxX - x;
        }
        return x / 2 + (g.Width * y) / 2 + 1;
    }
    return g.Width * y + x + 1;
}

std::string MoveToText(const Rules& r, const uint8_t* move, bool display,
                       const NotationSettings& settings, std::string_view captureSign) {
    if (move == nullptr) return "--";
    const int style = ResolveStyle(r.Kind(), display ? settings.Style : 0);
    const bool shortForm = display ? settings.Short : true;
    const GameKind kind = r.Kind();
    if (IsPieceKind(kind)) {
        return PieceMoveText(r, ReadPieceMove(move), display, style, shortForm, captureSign,
                             ListedMoves(r));
    }
    if (kind == GameKind::Draughts) {
        return DraughtsMoveText(r, ReadDraughtsMove(move), display, style, shortForm, captureSign);
    }
    if (IsStoneKind(kind)) {
        const int square = ReadStoneMove(move).Square();
        return IsPlayable(r, square) ? SquareName(r, square, style).Full() : "--";
    }
    return "--";
}

std::string StandardMoveText(const Rules& r, const PieceMove& move, const PieceMove* rivals,
                             int count) {
    return PieceMoveText(r, move, false, ResolveStyle(r.Kind(), 0), true, "x",
                         {reinterpret_cast<const uint8_t*>(rivals), count});
}

void MarkCheck(Rules& r, uint8_t* move) {
    if (r.Kind() != GameKind::Chess && r.Kind() != GameKind::Shogi) return;
    if (r.Kind() == GameKind::Chess) {
        // Chess moves are taken back exactly (the mate search keeps the caller's list and
        // generator results itself), which costs less than copying the position: game files
        // mark every move.
        const UndoFields undo = UndoFields::Of(r.Current);
        r.MakeMove(move);
        r.SwitchSide();
        r.CheckMark(move, true);
        r.SwitchSide();
        r.UnmakeMove(move);
        undo.RestoreInto(r.Current);
        return;
    }
    const Position before = r.Current;
    const GeneratorState generated = r.Gen;
    r.MakeMove(move);
    r.SwitchSide();
    r.CheckMark(move, true);
    r.CopyPosition(before, r.Current);
    r.Gen = generated;
}

// Reading steps, after the elements (MoveReader::Read):
//  5. Chess and Shogi with Illegal off and two candidates: when exactly one of them is legal,
//     it is the move (the list may hold moves that leave the king attacked).
//  6. Otherwise the last candidate in list order; several candidates are reported.
//  7. None: a text starting with "BX" (a pawn capture typed in capitals) is read once more
//     with a lower-case "b"; otherwise it is reported.
namespace {

// A chess move written as engines write it, origin and destination squares and an optional
// promotion letter ("g1f3", "e1g1", "e7e8q"): the index of the one legal move it names, or -1.
int CoordinateMove(const Rules& r, std::string_view text) {
    if (r.Kind() != GameKind::Chess || (text.size() != 4 && text.size() != 5)) return -1;
    const int promotion = text.size() == 5 ? r.PieceFromLetter(static_cast<char>(
                                                 std::toupper(static_cast<unsigned char>(text[4]))))
                                           : 0;
    if (text.size() == 5 && promotion == 0) return -1;
    int found = -1;
    for (int i = 0; i < r.MoveCount(); ++i) {
        const PieceMove m = ReadPieceMove(r.MoveAt(i));
        const int special = static_cast<int8_t>(m.Special);
        const bool promotes = special != SpecialNone && std::abs(special) < SpecialDrop;
        std::string squares = SquareName(r, m.From, 1).Full();
        squares += SquareName(r, m.To, 1).Full();
        if (squares != text.substr(0, 4)) continue;
        if (promotes != (promotion != 0) || (promotes && std::abs(special) != promotion)) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}

// A move text of the short standard chess form on boards of up to 8 x 8, as game files write
// it ("e4", "exd5", "Nbd7", "R1e2", "Qh4xe1", "e8=Q", "O-O-O", with "+" or "#" after it), taken
// apart: castling, or the piece code, the destination square, the origin's file and rank when
// given and the promotion's piece code.
struct StandardText {
    uint8_t Castle = SpecialNone;  // SpecialCastleMaxX or SpecialCastle0 for castling
    int Code = 1;
    int To = 0;
    int FromX = -1, FromY = -1;
    int Promotion = 0;

    // Whether a board move (not a drop) of the other form fits the text.
    bool Fits(const Rules& r, const PieceMove& m) const {
        if (m.To != To || std::abs(m.Piece) != Code) return false;
        const Coord from = r.SquareXY(m.From);
        if ((FromX >= 0 && from.X != FromX) || (FromY >= 0 && from.Y != FromY)) return false;
        // The promotions a text without a letter leaves open make several candidates.
        const bool promotes = m.Special >= 2 && m.Special <= MaxPieceCode;
        return Promotion == 0 || (promotes && m.Special == Promotion);
    }
};

// Takes a text of the standard form apart; false for a text of another form.
bool ParseStandardChessMove(const Rules& r, std::string_view text, StandardText& out) {
    const Geometry& g = r.Geo;
    if (g.Kind != GameKind::Chess || g.Width > 8 || g.Height > 8) return false;
    if (!text.empty() && (text.back() == '+' || text.back() == '#')) text.remove_suffix(1);
    if (text.empty()) return false;
    if (text == "O-O" || text == "O-O-O") {
        out.Castle = text.size() == 3 ? SpecialCastleMaxX : SpecialCastle0;
        return true;
    }
    auto file = [&](char c) { return c >= 'a' && c < 'a' + g.Width ? c - 'a' : -1; };
    auto rank = [&](char c) { return c >= '1' && c < '1' + g.Height ? c - '1' : -1; };

    int code = 1;
    size_t i = 0;
    if (text[0] >= 'A' && text[0] <= 'Z') {
        code = r.PieceFromLetter(text[0]);
        if (code < 2) return false;
        i = 1;
    }
    // The promotion: "=Q" or "Q" after a pawn's destination.
    int promotion = 0;
    if (code == 1 && text.size() >= 3 && text.back() >= 'A' && text.back() <= 'Z') {
        promotion = r.PieceFromLetter(text.back());
        if (promotion < 2) return false;
        text.remove_suffix(text[text.size() - 2] == '=' ? 2 : 1);
    }
    // The destination is the last two characters; before it an origin file and/or rank, and
    // a capture sign.
    if (text.size() < i + 2) return false;
    const int toX = file(text[text.size() - 2]), toY = rank(text.back());
    if (toX < 0 || toY < 0) return false;
    std::string_view origin = text.substr(i, text.size() - 2 - i);
    if (!origin.empty() && origin.back() == 'x') origin.remove_suffix(1);
    int fromX = -1, fromY = -1;
    if (origin.size() == 2) {
        fromX = file(origin[0]);
        fromY = rank(origin[1]);
        if (fromX < 0 || fromY < 0) return false;
    } else if (origin.size() == 1) {
        fromX = file(origin[0]);
        if (fromX < 0) fromY = rank(origin[0]);
        if (fromX < 0 && fromY < 0) return false;
    } else if (!origin.empty()) {
        return false;
    }
    if (code == 1 && (fromY >= 0 || (fromX < 0 && origin.size() != text.size() - 2 - i))) {
        return false;  // a pawn's origin is its file alone ("exd5"; "xd5" is left to the reader)
    }
    const int to = r.SquareAt(toX, toY);
    if (r.SquareXY(to) != Coord{static_cast<int16_t>(toX), static_cast<int16_t>(toY)}) {
        return false;
    }
    out = {SpecialNone, code, to, fromX, fromY, promotion};
    return true;
}

// Where the move text at or after pos starts (past blanks) and where it ends: at a blank or
// a "{".
std::pair<size_t, size_t> MoveTextSpan(std::string_view text, size_t pos) {
    size_t start = std::min(pos, text.size());
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    size_t end = start;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '{')
        ++end;
    return {start, end};
}

// The move of the standard form: the index of the one listed move it names, or -1 when the
// text has another form or does not name exactly one move. It reads no differently from the
// general reader below: every text it answers names a single candidate there too, so it only
// saves the elimination's work for the common case.
int StandardChessMove(const Rules& r, std::string_view text) {
    StandardText t;
    if (!ParseStandardChessMove(r, text, t)) return -1;
    const int count = ListLength(r);
    int found = -1;
    bool dropFits = false;
    for (int i = 0; i < count; ++i) {
        const PieceMove m = ReadPieceMove(r.MoveAt(i));
        bool fits;
        if (t.Castle != SpecialNone) {
            fits = m.Special == t.Castle;
        } else if (m.Special == SpecialDrop) {
            // A drop to the square is the general reader's to weigh against the board moves.
            dropFits = dropFits || (m.To == t.To && std::abs(m.Piece) == t.Code);
            fits = false;
        } else {
            fits = t.Fits(r, m);
        }
        if (!fits) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return dropFits ? -1 : found;
}

}  // namespace

int ReadStandardChessMove(Rules& r, std::string_view text, PieceMove& move) {
    if (ResolveStyle(r.Kind(), 0) != 1) return -1;
    // The move text as TranslateMove takes it.
    const auto [start, end] = MoveTextSpan(text, 0);
    StandardText t;
    if (!ParseStandardChessMove(r, text.substr(start, end - start), t)) return -1;
    ChessQuery query(r);
    if (!query.Covered()) return -1;
    std::array<IndexedMove, ChessQuery::MaxFound> found;
    const int count = query.MovesTo(t.Castle != SpecialNone ? board8::KingCode : t.Code,
                                    t.Castle != SpecialNone ? -1 : t.To, found);
    int index = -1;
    for (int i = 0; i < count; ++i) {
        const PieceMove& m = found[static_cast<size_t>(i)].Move;
        if (t.Castle != SpecialNone ? m.Special != t.Castle : !t.Fits(r, m)) continue;
        if (index >= 0) return -1;
        index = found[static_cast<size_t>(i)].Index;
        move = m;
    }
    return index;
}

int TranslateMove(Rules& r, std::string_view text, size_t& pos, std::string& messages, int style) {
    style = ResolveStyle(r.Kind(), style);
    const auto [start, end] = MoveTextSpan(text, pos);
    const std::string_view original = text.substr(start, end - start);
    pos = start;
    if (original.empty()) {
        messages += "Can not translate move \n";
        return -1;
    }
    // The writer's text of a null move: no move, and nothing wrong.
    if (original == "--") {
        pos = end;
        return -1;
    }

    if (style == 1) {
        if (const int index = StandardChessMove(r, original); index >= 0) {
            pos = end;
            return index;
        }
    }

    std::string token(original);
    bool retriedLowerB = false;
    bool restartedForDrops = false;
    for (;;) {
        MoveReader reader(r, token, original, style, !restartedForDrops);
        if (!reader.Read()) {
            // "@" while drops are off: switch them on for this game and read again.
            restartedForDrops = true;
            r.Geo.Opt.ReuseCaptured = true;
            r.GenerateMoves();
            r.LegalMoves(false);
            continue;
        }
        const std::string_view read = original.substr(0, reader.Used());
        const int a = reader.Candidates();
        const GameKind kind = r.Kind();
        if (a == 2 && (kind == GameKind::Chess || kind == GameKind::Shogi) && !r.Opt().Illegal) {
            std::array<int, 2> two{};
            reader.FirstCandidates(two);
            const bool legal0 = r.IsLegalMove(r.MoveAt(two[0]));
            const bool legal1 = r.IsLegalMove(r.MoveAt(two[1]));
            if (legal0 != legal1) {
                messages += reader.Messages();
                pos = start + reader.Used();
                return legal0 ? two[0] : two[1];
            }
        }
        if (a >= 1) {
            messages += reader.Messages();
            if (a > 1 && !SameDraughtsCapture(r)) {
                messages += std::to_string(a) + " translations for move ";
                messages += read;
                messages += '\n';
            }
            pos = start + reader.Used();
            return reader.LastCandidate();
        }
        if (!retriedLowerB && token.size() >= 2 && token[0] == 'B' && token[1] == 'X') {
            retriedLowerB = true;
            token[0] = 'b';
            continue;
        }
        // The elements read a text without a piece letter as a pawn's move; engines write
        // every move by its squares.
        if (const int coordinate = CoordinateMove(r, original); coordinate >= 0) {
            pos = end;
            return coordinate;
        }
        messages += reader.Messages();
        messages += "Can not translate move ";
        messages += read;
        messages += '\n';
        pos = start + reader.Used();
        return -1;
    }
}

}  // namespace tvx::rules
