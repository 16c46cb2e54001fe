// The legal moves of a chess position on an eight-by-eight board from bit sets of the board
// (see chessquery.h), and the listing that uses them.
#include <array>
#include <bit>
#include <cstring>

#include "rules/chessquery.h"
#include "rules/kindgen.h"
#include "rules/rules.h"

namespace tvx::rules {

namespace {

using board8::Attackers;
using board8::T;

// The generator's steps of side 0 as (dx, dy): the diagonals and then the files and ranks, in
// the order every piece takes them, followed by the knight's jumps. Side 1 takes the opposite
// of each, so that a side's pieces look at the board as from their own side.
constexpr std::array<int, 16> StepX = {-1, 1, -1, 1, 0, -1, 1, 0, -1, 1, -2, 2, -2, 2, -1, 1};
constexpr std::array<int, 16> StepY = {1, 1, -1, -1, 1, 0, 0, -1, 2, 2, 1, 1, -1, -1, -2, -2};

struct StepTables {
    // The ray direction (board8::Dx, Dy) of each of a side's eight first steps.
    std::array<std::array<int, 8>, 2> Dir{};
    // Where each of a side's sixteen steps leads from a square (bit numbers; -1 off the board).
    std::array<std::array<std::array<int8_t, 16>, 64>, 2> To{};
};

constexpr StepTables MakeStepTables() {
    StepTables t;
    for (int side = 0; side < 2; ++side) {
        const int sign = side == 0 ? 1 : -1;
        for (int j = 0; j < 8; ++j) {
            for (int d = 0; d < 8; ++d) {
                if (board8::Dx[d] == sign * StepX[j] && board8::Dy[d] == sign * StepY[j]) {
                    t.Dir[side][j] = d;
                }
            }
        }
        for (int s = 0; s < 64; ++s) {
            for (int j = 0; j < 16; ++j) {
                const int x = s % 8 + sign * StepX[j], y = s / 8 + sign * StepY[j];
                t.To[side][s][j] =
                    static_cast<int8_t>(x < 0 || x > 7 || y < 0 || y > 7 ? -1 : x + 8 * y);
            }
        }
    }
    return t;
}

constexpr StepTables Steps = MakeStepTables();

constexpr int PushStep = 4;                 // the step straight ahead: a pawn's push
constexpr int StepRight = 6, StepLeft = 7;  // the directions of the king's steps toward castling
constexpr int MaxPieceMoves = 32;           // a queen has at most 27, a pawn 12

constexpr uint64_t Bit(int b) {
    return uint64_t{1} << b;
}

// The squares lo..hi (bit numbers).
constexpr uint64_t BitRange(int lo, int hi) {
    return (hi == 63 ? ~uint64_t{0} : Bit(hi + 1) - 1) & ~(Bit(lo) - 1);
}

int BitOf(const Geometry& geo, int cell) {
    const Coord c = geo.Coords[static_cast<size_t>(cell)];
    return c.X + 8 * c.Y;
}

// Writes record n of out: MovePriority 0, From, To, Piece, Victim, Special, Mark 0, Spare 0.
[[gnu::always_inline]] inline void Put(uint8_t* out, int n, int from, int to, int piece, int victim,
                                       int special) {
    uint64_t word =
        uint64_t{static_cast<uint8_t>(from)} << 8 | uint64_t{static_cast<uint8_t>(to)} << 16 |
        uint64_t{static_cast<uint8_t>(piece)} << 24 | uint64_t{static_cast<uint8_t>(victim)} << 32 |
        uint64_t{static_cast<uint8_t>(special)} << 40;
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(out + static_cast<size_t>(n) * sizeof(PieceMove), &word, sizeof word);
}

PieceMove Read(const uint8_t* list, int n) {
    PieceMove m;
    std::memcpy(&m, list + static_cast<size_t>(n) * sizeof(PieceMove), sizeof m);
    return m;
}

}  // namespace

ChessQuery::ChessQuery(Rules& r) : r_(r) {
    const Geometry& geo = r.Geo;
    if (geo.Kind != GameKind::Chess || geo.Width != 8 || geo.Height != 8 || geo.SquareCount != 64 ||
        geo.Opt.Illegal || geo.Opt.ReuseCaptured || geo.MustCaptureLevel == 2) {
        return;
    }
    if (!geo.AllRuns) return;  // each rank one run of the square list
    first_ = geo.FirstSquare;
    stride_ = geo.Stride;
    side_ = r.Current.SideToMove;
    sign_ = side_ == 0 ? 1 : -1;
    board_ = r.Current.Board.data();

    // Both sides' pieces, the side's kings, and the enemy's pieces by piece code.
    ranks_ = board8::Ranks(board_ + geo.FirstSquare, geo.Stride);
    const std::array<uint64_t, 2> sides = {ranks_.Side0(), ranks_.Side1()};
    occupied_ = sides[0] | sides[1];
    own_ = sides[static_cast<size_t>(side_)];
    const uint64_t kings = ranks_.Equal(static_cast<int8_t>(sign_ * board8::KingCode));
    if (!std::has_single_bit(kings)) return;  // no king, or several
    king_ = std::countr_zero(kings);
    std::array<uint64_t, board8::KingCode + 1> theirs{};
    uint64_t known = 0;
    for (int code = 1; code <= board8::KingCode; ++code) {
        theirs[static_cast<size_t>(code)] = ranks_.Equal(static_cast<int8_t>(-sign_ * code));
        known |= theirs[static_cast<size_t>(code)];
    }
    if (known != sides[static_cast<size_t>(side_ ^ 1)]) return;  // not only chess pieces
    kingCell_ = CellOf(king_);
    enemy_ = Attackers(side_ ^ 1, occupied_, theirs.data());

    // The pieces checking the king, the squares that answer a single check, and the pieces
    // pinned to the king with their lines (between the king and the pinner, the pinner taken).
    uint64_t checkers = enemy_.Jumpers(king_);
    uint64_t answers = checkers;
    for (int d = 0; d < 8; ++d) {
        const uint64_t ray = T.Ray[d][king_];
        const uint64_t sliders = d < 4 ? enemy_.Diagonal() : enemy_.Straight();
        if ((ray & sliders) == 0) continue;
        const uint64_t blockers = ray & occupied_;
        const int near = Attackers::Nearest(d, blockers);
        if ((sliders >> near & 1) != 0) {
            checkers |= Bit(near);
            answers |= ray & ~T.Ray[d][near];
            continue;
        }
        if ((own_ >> near & 1) == 0) continue;
        const uint64_t beyond = blockers & ~Bit(near);
        if (beyond == 0) continue;
        const int pinner = Attackers::Nearest(d, beyond);
        if ((sliders >> pinner & 1) == 0) continue;
        pinned_ |= Bit(near);
        pinBit_[static_cast<size_t>(pins_)] = near;
        pinLine_[static_cast<size_t>(pins_++)] = ray & ~T.Ray[d][pinner];
    }
    inCheck_ = checkers != 0;
    // Out of check every square; in a double check only the king moves.
    allowed_ = !inCheck_ ? ~uint64_t{0} : std::has_single_bit(checkers) ? answers : 0;

    if (const Coord ep = geo.Coords[r.Current.EpSquare]; ep.X >= 0 && ep.Y >= 0) {
        enPassantFrom_ = T.PawnFrom[side_][ep.X + 8 * ep.Y];
    }
    const StepRow& st = geo.Steps[static_cast<size_t>(side_)];
    if (geo.Opt.Promote) zone_ = BitRange(BitOf(geo, st[18]), BitOf(geo, st[19]));
    doubleStep_ = BitRange(BitOf(geo, st[16]), BitOf(geo, st[17]));

    order_ = ListOrder(own_);
    covered_ = true;
}

uint64_t ChessQuery::ListOrder(uint64_t squares) const {
    // Each rank is a run of eight list entries.
    const Geometry& geo = r_.Geo;
    uint64_t order = 0;
    for (int c = 0; c < 8; ++c) {
        const int y = geo.RunRank[static_cast<size_t>(c)];
        const auto& runOrder = geo.RunOrders[geo.RunOrder[static_cast<size_t>(c)]];
        order |= uint64_t{runOrder[(squares >> (8 * y)) & 0xFF]} << (8 * c);
    }
    return order;
}

uint64_t ChessQuery::OwnOfCode(int code) const {
    return ranks_.Equal(static_cast<int8_t>(sign_ * code));
}

int ChessQuery::CellOf(int b) const {
    return first_ + (b & 7) + (b >> 3) * stride_;
}

template <class Visit>
bool ChessQuery::ForEachPiece(Visit visit) const {
    if (side_ == 0) {
        for (uint64_t bits = order_; bits != 0; bits &= bits - 1) {
            if (!visit(std::countr_zero(bits))) return false;
        }
    } else {
        for (uint64_t bits = order_; bits != 0;) {
            const int index = 63 - std::countl_zero(bits);
            bits ^= Bit(index);
            if (!visit(index)) return false;
        }
    }
    return true;
}

bool ChessQuery::EnPassantStands(int from, int to, int piece) {
    alignas(8) std::array<uint8_t, sizeof(PieceMove)> move{};
    Put(move.data(), 0, from, to, piece, 0, SpecialEnPassant);
    Position& pos = r_.Current;
    const UndoFields undo = UndoFields::Of(pos);
    r_.MakeMove(move.data());
    const bool attacked = r_.ChessSquareAttacked(kingCell_, side_ ^ 1);
    r_.UnmakeMove(move.data());
    undo.RestoreInto(pos);
    return !attacked;
}

template <bool Write>
int ChessQuery::Pawn(int from, int b, int piece, uint64_t allowed, uint8_t* out) {
    if constexpr (!Write) {
        // Counting: the captures (four each onto the far rank), the push and the double step;
        // en passant is left to the listing's own test.
        const uint64_t reach = T.PawnFrom[side_ ^ 1][b];
        const int t = Steps.To[side_][b][PushStep];
        if (t < 0) return 0;  // on the far rank: nowhere to go
        if ((enPassantFrom_ >> b & 1) == 0) {
            const uint64_t captures = reach & ~own_ & occupied_ & allowed;
            int n = static_cast<int>(captures != 0) +
                    static_cast<int>((captures & (captures - 1)) != 0);
            if ((occupied_ >> t & 1) == 0) {
                n += static_cast<int>(allowed >> t & 1);
                const int two = Steps.To[side_][t][PushStep];
                if ((doubleStep_ >> t & 1) != 0 && two >= 0 && (occupied_ >> two & 1) == 0) {
                    n += static_cast<int>(allowed >> two & 1);
                }
            }
            // Onto the far rank every move is four promotions (and there is no double step).
            return (zone_ >> t & 1) != 0 ? 4 * n : n;
        }
    }
    int n = 0;
    const auto add = [&](int to, int victim, int special) {
        if constexpr (Write) Put(out, n, from, to, piece, victim, special);
        ++n;
    };
    // Queen, rook, bishop, knight.
    const auto promotions = [&](int to, int victim) {
        for (int code = 5; code >= 2; --code)
            add(to, victim, code);
    };
    const auto& to = Steps.To[side_][b];
    // The two captures, then the push and the double step.
    for (int j = 0; j < 2; ++j) {
        const int t = to[j];
        if (t < 0) continue;
        const int cell = CellOf(t);
        const int victim = board_[cell];
        if (victim * sign_ < 0) {
            if ((allowed >> t & 1) == 0) continue;
            if ((zone_ >> t & 1) != 0) {
                promotions(cell, victim);
            } else {
                add(cell, victim, SpecialNone);
            }
        } else if (victim == 0 && cell == r_.Current.EpSquare &&
                   EnPassantStands(from, cell, piece)) {
            add(cell, 0, SpecialEnPassant);
        }
    }
    const int t = to[PushStep];
    if (t < 0 || (occupied_ >> t & 1) != 0) return n;
    if ((zone_ >> t & 1) != 0) {
        if ((allowed >> t & 1) != 0) promotions(CellOf(t), 0);
        return n;
    }
    if ((allowed >> t & 1) != 0) add(CellOf(t), 0, SpecialNone);
    const int two = Steps.To[side_][t][PushStep];
    if ((doubleStep_ >> t & 1) != 0 && two >= 0 && (occupied_ >> two & 1) == 0 &&
        (allowed >> two & 1) != 0) {
        add(CellOf(two), 0, SpecialDoubleStep);
    }
    return n;
}

template <bool Write>
int ChessQuery::Slides(int from, int b, int piece, int firstStep, int lastStep, uint64_t allowed,
                       uint8_t* out) const {
    if constexpr (!Write) {
        // Counting needs no order: the squares of the piece's rays, taken together.
        using board8::RaysTo;
        const uint64_t reach = firstStep == 4  ? RaysTo<4, 5, 6, 7>(b, occupied_)
                               : lastStep == 4 ? RaysTo<0, 1, 2, 3>(b, occupied_)
                                               : RaysTo<0, 1, 2, 3, 4, 5, 6, 7>(b, occupied_);
        return board8::Count(reach & ~own_ & allowed);
    }
    int n = 0;
    for (int j = firstStep; j < lastStep; ++j) {
        const int d = Steps.Dir[side_][j];
        // The ray up to its first piece, that piece taken unless it is the mover's own.
        uint64_t targets = board8::RayTo(d, b, occupied_) & ~own_ & allowed;
        const auto add = [&](int t) {
            const int to = CellOf(t);
            Put(out, n++, from, to, piece, board_[to], SpecialNone);
        };
        if (board8::Rising(d)) {
            for (; targets != 0; targets &= targets - 1)
                add(std::countr_zero(targets));
        } else {
            while (targets != 0) {
                const int t = 63 - std::countl_zero(targets);
                targets ^= Bit(t);
                add(t);
            }
        }
    }
    return n;
}

template <bool Write>
int ChessQuery::King(int from, int b, int piece, uint8_t* out) const {
    int n = 0;
    const auto add = [&](int to, int victim, int special) {
        if constexpr (Write) Put(out, n, from, to, piece, victim, special);
        ++n;
    };
    const Position& pos = r_.Current;
    const Geometry& geo = r_.Geo;
    const auto& to = Steps.To[side_][b];
    for (int j = 0; j < 8; ++j) {
        const int t = to[j];
        if (t < 0 || (own_ >> t & 1) != 0 || enemy_.Attack(t, b)) continue;
        const int cell = CellOf(t);
        const int victim = board_[cell];
        add(cell, victim, SpecialNone);
        if (victim != 0 || inCheck_) continue;
        // Castling follows the quiet step toward the rook.
        const int d = Steps.Dir[side_][j];
        if (d == StepRight && pos.Castling[2 * side_]) {
            const int target = from + 2;
            if (board_[target] == 0 && !enemy_.Attack(b + 2, b) &&
                board_[geo.RookSquareMaxX[side_] - 1] == 0) {
                add(target, 0, SpecialCastleMaxX);
            }
        } else if (d == StepLeft && pos.Castling[2 * side_ + 1]) {
            const int target = from - 2;
            if (board_[target] == 0 && !enemy_.Attack(b - 2, b) &&
                board_[geo.RookSquare0[side_] + 1] == 0) {
                add(target, 0, SpecialCastle0);
            }
        }
    }
    return n;
}

template <bool Write>
int ChessQuery::PieceMoves(int index, uint8_t* out) {
    const int from = r_.Geo.SquareList[static_cast<size_t>(index)];
    const int b = BitOf(r_.Geo, from);
    const int piece = board_[from];
    uint64_t allowed = allowed_;
    if ((pinned_ >> b & 1) != 0) {
        for (int i = 0; i < pins_; ++i) {
            if (pinBit_[static_cast<size_t>(i)] == b) allowed &= pinLine_[static_cast<size_t>(i)];
        }
    }
    switch (piece * sign_) {
        case 1:
            return allowed == 0 ? 0 : Pawn<Write>(from, b, piece, allowed, out);
        case 2: {
            const uint64_t targets = T.Knight[b] & ~own_ & allowed;
            if constexpr (!Write) {
                return board8::Count(targets);
            } else {
                int n = 0;
                if (targets == 0) return 0;
                const auto& to = Steps.To[side_][b];
                for (int j = 8; j < 16; ++j) {
                    const int t = to[j];
                    if (t < 0 || (targets >> t & 1) == 0) continue;
                    const int cell = CellOf(t);
                    Put(out, n++, from, cell, piece, board_[cell], SpecialNone);
                }
                return n;
            }
        }
        case 3:
            return allowed == 0 ? 0 : Slides<Write>(from, b, piece, 0, 4, allowed, out);
        case 4:
            return allowed == 0 ? 0 : Slides<Write>(from, b, piece, 4, 8, allowed, out);
        case 5:
            return allowed == 0 ? 0 : Slides<Write>(from, b, piece, 0, 8, allowed, out);
        case board8::KingCode:
            return King<Write>(from, b, piece, out);
        default:
            return 0;  // not a chess piece: it has no moves
    }
}

int ChessQuery::Find(int index, int k, int t, PieceMove& move) const {
    const int from = r_.Geo.SquareList[static_cast<size_t>(index)];
    const int piece = board_[from];
    const int code = piece * sign_;
    if (code < 2 || code > 5) return -2;
    const int b = BitOf(r_.Geo, from);
    uint64_t allowed = allowed_;
    for (int i = 0; i < pins_; ++i) {
        if (pinBit_[static_cast<size_t>(i)] == b) allowed &= pinLine_[static_cast<size_t>(i)];
    }
    const auto found = [&](int square, int place) {
        const int cell = CellOf(square);
        move = PieceMove{};
        move.From = static_cast<uint8_t>(from);
        move.To = static_cast<uint8_t>(cell);
        move.Piece = static_cast<int8_t>(piece);
        move.Victim = board_[cell];
        return place;
    };
    int place = 0;
    if (code == 2) {
        const uint64_t targets = T.Knight[b] & ~own_ & allowed;
        const auto& to = Steps.To[side_][b];
        for (int j = 8; j < 16; ++j) {
            const int square = to[j];
            if (square < 0 || (targets >> square & 1) == 0) continue;
            if (square == t || (t < 0 && place == k)) return found(square, place);
            ++place;
        }
        return -1;
    }
    const int firstStep = code == 4 ? 4 : 0, lastStep = code == 3 ? 4 : 8;
    for (int j = firstStep; j < lastStep; ++j) {
        const int d = Steps.Dir[side_][j];
        const uint64_t line = board8::RayTo(d, b, occupied_) & ~own_ & allowed;
        if (t >= 0) {
            if ((line >> t & 1) != 0) {
                // The squares of the ray before t come first.
                return found(t, place + board8::Count(line & ~T.Ray[d][t] & ~Bit(t)));
            }
        } else if (k - place < board8::Count(line)) {
            // The (k - place)-th square of the ray, nearest first.
            uint64_t rest = line;
            for (int skip = k - place; skip > 0; --skip)
                rest ^= Bit(Attackers::Nearest(d, rest));
            return found(Attackers::Nearest(d, rest), k);
        }
        place += board8::Count(line);
    }
    return -1;
}

bool ChessQuery::MoveAt(int index, PieceMove& move) {
    if (index < 0) return false;
    bool found = false;
    ForEachPiece([&](int piece) {
        const int count = PieceMoves<false>(piece, nullptr);
        if (index >= count) {
            index -= count;
            return true;
        }
        found = true;
        if (Find(piece, index, -1, move) >= 0) return false;
        alignas(8) std::array<uint8_t, MaxPieceMoves * sizeof(PieceMove)> moves;
        PieceMoves<true>(piece, moves.data());
        move = Read(moves.data(), index);
        return false;
    });
    return found;
}

bool ChessQuery::HasMove() {
    return !ForEachPiece([&](int piece) { return PieceMoves<false>(piece, nullptr) == 0; });
}

uint64_t ChessQuery::Reaching(int code, int t, uint64_t pieces) const {
    switch (code) {
        case 1: {
            // Taking on the square (or en passant), or pushed onto it: the square behind it
            // holds the pawn, or is empty with the pawn behind that (a double step).
            uint64_t reach = T.PawnFrom[side_][t];
            const int back = Steps.To[side_ ^ 1][t][PushStep];
            if (back >= 0) {
                reach |= Bit(back);
                const int twoBack = Steps.To[side_ ^ 1][back][PushStep];
                if ((occupied_ >> back & 1) == 0 && twoBack >= 0) reach |= Bit(twoBack);
            }
            return reach & pieces;
        }
        case 2:
            return T.Knight[t] & pieces;
        case board8::KingCode:
            return pieces;  // one king, which may castle onto a square two files away
        default: {
            uint64_t reach = 0;
            for (int d = code == 4 ? 4 : 0; d < (code == 3 ? 4 : 8); ++d) {
                const uint64_t blockers = T.Ray[d][t] & occupied_;
                if (blockers != 0) reach |= Bit(Attackers::Nearest(d, blockers));
            }
            return reach & pieces;
        }
    }
}

int ChessQuery::MovesTo(int code, int to, std::array<IndexedMove, MaxFound>& out) {
    if (code < 1 || code > board8::KingCode) return 0;
    if (to < 0 && code != board8::KingCode) return 0;  // more than out holds
    // The pieces of the kind that reach the square, by list index: only their moves are
    // looked at; the pieces before them are counted, those after the last not even that.
    const uint64_t kind = OwnOfCode(code);
    uint64_t reaching = ListOrder(to < 0 ? kind : Reaching(code, BitOf(r_.Geo, to), kind));
    int found = 0;
    int base = 0;
    if (reaching == 0) return 0;
    ForEachPiece([&](int piece) {
        if ((reaching >> piece & 1) == 0) {
            base += PieceMoves<false>(piece, nullptr);
            return true;
        }
        reaching ^= Bit(piece);
        // A knight or a slider has at most one move onto the square, found without the others.
        PieceMove m;
        if (to >= 0) {
            const int place = Find(piece, 0, BitOf(r_.Geo, to), m);
            if (place != -2) {
                if (place >= 0 && found < MaxFound)
                    out[static_cast<size_t>(found++)] = {base + place, m};
                if (reaching != 0) base += PieceMoves<false>(piece, nullptr);
                return reaching != 0;
            }
        }
        alignas(8) std::array<uint8_t, MaxPieceMoves * sizeof(PieceMove)> moves;
        const int count = PieceMoves<true>(piece, moves.data());
        for (int i = 0; i < count && found < MaxFound; ++i) {
            m = Read(moves.data(), i);
            if (to < 0 || m.To == to) out[static_cast<size_t>(found++)] = {base + i, m};
        }
        base += count;
        return reaching != 0;
    });
    return found;
}

int ChessQuery::Rivals(const PieceMove& move, std::array<PieceMove, MaxFound>& out) {
    const int code = move.Piece * sign_;
    // A pawn's text names its file when it captures, never its rank, and a single king has no
    // rival.
    if (code < 2 || code > 5) return 0;
    const uint64_t others = OwnOfCode(code) & ~Bit(BitOf(r_.Geo, move.From));
    if (Reaching(code, BitOf(r_.Geo, move.To), others) == 0) return 0;
    std::array<IndexedMove, MaxFound> found;
    const int count = MovesTo(code, move.To, found);
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = found[static_cast<size_t>(i)].Move;
    return count;
}

int ChessQuery::ListAll(uint8_t* list) {
    int n = 0;
    ForEachPiece([&](int piece) {
        n += PieceMoves<true>(piece, list + static_cast<size_t>(n) * sizeof(PieceMove));
        return true;
    });
    // What the listed moves take and whether one promotes, for the generator state.
    unsigned victims = 0, specials = 0;
    bool kingTaken = false;
    const uint8_t enemyKing = static_cast<uint8_t>(-sign_ * board8::KingCode);
    for (int i = 0; i < n; ++i) {
        const PieceMove m = Read(list, i);
        const uint8_t victim = static_cast<uint8_t>(m.Victim);
        victims |= victim;
        kingTaken |= victim == enemyKing;
        specials |= 1u << (m.Special & 31);
    }
    const bool captures = victims != 0;
    const bool promotions = (specials & 0b111100) != 0;  // Special 2..5: a promotion
    GeneratorState& g = r_.Gen;
    const size_t side = static_cast<size_t>(side_), opp = side ^ 1;
    g.Sum = {0, 0};
    g.InCheck = {0, 0};
    g.InCheck[side] = inCheck_;
    // A listed move takes the enemy king: the position before it left that king attacked.
    g.InCheck[opp] = kingTaken;
    g.CaptureSeen = {0, 0};
    g.CaptureSeen[side] = captures ? static_cast<uint8_t>(r_.Geo.MustCaptureLevel) : 0;
    g.PromotionSeen = {0, 0};
    g.PromotionSeen[side] = promotions ? 2 : 0;
    g.KingCount = {0, 0};
    g.KingCount[side] = 1;
    g.KingSquares[side][0] = static_cast<int16_t>(kingCell_);
    g.MaxPriority = 0;
    g.Writing = true;
    g.MoveCursor = n;
    g.GenMoveCount = n;
    g.StaticEval = 0;
    g.CaptureFlag = g.CaptureSeen[side];
    g.PromotionFlag = g.PromotionSeen[side];
    return n;
}

bool ListLegalChess8(Rules& r) {
    ChessQuery query(r);
    if (!query.Covered()) return false;
    query.ListAll(r.List);
    return true;
}

}  // namespace tvx::rules
