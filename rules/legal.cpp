// Legality and check marks on top of the pseudo-legal generator: a move is legal when the
// generation after it does not find the mover's king attacked (or captured).
#include <algorithm>
#include <array>
#include <cstring>

#include "rules/rules.h"

namespace tvx::rules {

// Whether a piece of bySide attacks the square in chess. This gives the same answer as the
// attack map of a full generation: a king is in check exactly when the enemy's generation
// reaches its square.
bool Rules::ChessSquareAttacked(int square, int bySide) const {
    const int sign = bySide == 0 ? 1 : -1;
    const int8_t* board = Current.Board.data();
    const StepRow& st = Geo.Steps[bySide];
    for (int d = 0; d < 2; ++d) {
        if (board[square - st[d]] == sign) return true;
    }
    for (int d = 8; d < 16; ++d) {
        if (board[square + st[d]] == 2 * sign) return true;
    }
    for (int d = 0; d < 8; ++d) {
        const int step = st[d];
        if (board[square + step] == 6 * sign) return true;
        const int slider = (d < 4 ? 3 : 4) * sign;
        int t = square + step;
        while (board[t] == 0)
            t += step;
        if (board[t] == slider || board[t] == 5 * sign) return true;
    }
    return false;
}

bool Rules::ChessKingAttacked(int side) const {
    std::array<int, 4> kings{};
    const int count = FindKings(side, kings);
    if (count < 4) {
        for (int k = 0; k < count; ++k) {
            if (ChessSquareAttacked(kings[k], side ^ 1)) return true;
        }
        return false;
    }
    const int8_t king = side == 0 ? 6 : -6;
    for (int k = 0; k < Geo.SquareCount; ++k) {
        const int s = Geo.SquareList[k];
        if (Current.Board[s] == king && ChessSquareAttacked(s, side ^ 1)) return true;
    }
    return false;
}

namespace {

// Shogi pieces by code: bit d is set when the piece reaches the neighbouring square along
// step entry d of its side (sliders included, for their first square), and in the slide bits
// when it slides on beyond it. The knight's two jumps are tested apart.
constexpr std::array<uint8_t, MaxPieceCode + 1> ShogiStepBits = {
    0,    0,    0,
    0x0F,  // bishop: the diagonals
    0xF0,  // rook: files and ranks
    0,
    0xFF,                          // king
    0x10,                          // pawn: forward
    0,                             // knight
    0x10,                          // lance: forward
    0x1F,                          // silver: the diagonals and forward
    0xF3, 0xF3, 0xF3, 0xF3, 0xF3,  // gold and the pieces moving like it: all but back diagonals
    0xFF, 0xFF,                    // promoted bishop and rook
};
constexpr std::array<uint8_t, MaxPieceCode + 1> ShogiSlideBits = {
    0, 0, 0, 0x0F, 0xF0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0x0F, 0xF0};
constexpr int ShogiKnight = 8;

// The own pieces pinned to the king on `king`: on each of the eight rays from it, an own piece
// followed (after empty squares) by an enemy piece that pinsAlong(ray entry, enemy code) says
// slides along that ray. pinned receives their squares; returns how many.
template <class PinsAlong>
int FindPinned(const int8_t* board, const StepRow& st, int king, int sign, PinsAlong pinsAlong,
               std::array<int, 8>& pinned) {
    int count = 0;
    for (int d = 0; d < 8; ++d) {
        const int step = st[d];
        int t = king + step;
        while (board[t] == 0)
            t += step;
        if (board[t] == OffBoard || board[t] * sign < 0) continue;
        const int piece = t;
        t += step;
        while (board[t] == 0)
            t += step;
        const int enemy = board[t] == OffBoard ? 0 : -board[t] * sign;
        if (pinsAlong(d, enemy)) pinned[count++] = piece;
    }
    return count;
}

// Whether a move keeps a pinned piece on its line: not a pinned piece's move (drops never
// are), or a destination on the ray from the king through the piece's square.
bool StaysOnPinLine(const Geometry& geo, int king, const std::array<int, 8>& pinned, int pinCount,
                    const PieceMove& m) {
    if (m.Special == SpecialDrop) return true;
    for (int k = 0; k < pinCount; ++k) {
        if (pinned[k] != m.From) continue;
        const Coord c = geo.Coords[king], a = geo.Coords[m.From], b = geo.Coords[m.To];
        const int ax = a.X - c.X, ay = a.Y - c.Y, bx = b.X - c.X, by = b.Y - c.Y;
        return ax * by == ay * bx && ax * bx >= 0 && ay * by >= 0;
    }
    return true;
}

}  // namespace

// The attack map of a Shogi generation counts every square a piece's steps and slides reach,
// up to and including the first occupied one; the square behind a king a bishop or rook
// reaches is counted too, which matters only to a second king standing there (the callers
// leave positions with several kings to the generation). So a single king is reported in check
// by the generation exactly when this test finds its square reached.
bool Rules::ShogiSquareAttacked(int square, int bySide) const {
    const int sign = bySide == 0 ? 1 : -1;
    const int8_t* board = Current.Board.data();
    const StepRow& st = Geo.Steps[bySide];
    for (int d = 0; d < 8; ++d) {
        const int step = st[d];
        int t = square - step;
        int cell = board[t];
        if (cell == OffBoard) continue;
        if (cell != 0) {
            if (cell * sign > 0 && (ShogiStepBits[cell * sign] >> d & 1)) return true;
            continue;
        }
        do {
            t -= step;
            cell = board[t];
        } while (cell == 0);
        if (cell != OffBoard && cell * sign > 0 && (ShogiSlideBits[cell * sign] >> d & 1)) {
            return true;
        }
    }
    for (int d = 8; d < 10; ++d) {
        if (board[square - st[d]] == ShogiKnight * sign) return true;
    }
    return false;
}

int Rules::FindKings(int side, std::array<int, 4>& kings) const {
    // The board range holds only pieces, empty squares and off-board cells: a byte search
    // finds the kings in square order.
    const auto king = static_cast<unsigned char>(side == 0 ? 6 : -6);
    const int8_t* board = Current.Board.data();
    const int8_t* at = board + Geo.FirstSquare;
    const int8_t* const end = board + Geo.LastSquare + 1;
    int count = 0;
    while (count < 4 && at < end) {
        const void* found = std::memchr(at, king, static_cast<size_t>(end - at));
        if (found == nullptr) break;
        at = static_cast<const int8_t*>(found);
        kings[count++] = static_cast<int>(at - board);
        ++at;
    }
    return count;
}

bool Rules::KingSurelyCapturable(int side) const {
    const bool shogi = Geo.Kind == GameKind::Shogi;
    if ((Geo.Kind != GameKind::Chess && !shogi) || Geo.Opt.Illegal) return false;
    std::array<int, 4> kings{};
    const int count = FindKings(side, kings);
    if (count >= 4) return false;
    const int bySide = side ^ 1;
    const int8_t enemyKing = side == 0 ? -6 : 6;
    const int8_t* board = Current.Board.data();
    const StepRow& st = Geo.Steps[bySide];
    for (int k = 0; k < count; ++k) {
        const int square = kings[k];
        if (!(shogi ? ShogiSquareAttacked(square, bySide) : ChessSquareAttacked(square, bySide))) {
            continue;
        }
        bool kingNextToIt = false;
        for (int d = 0; d < 8; ++d)
            kingNextToIt |= board[square + st[d]] == enemyKing;
        if (!kingNextToIt) return true;
    }
    return false;
}

int Rules::SingleKingSquare(int side) const {
    std::array<int, 4> kings{};
    const int count = FindKings(side, kings);
    return count == 0 ? NoKing : count == 1 ? kings[0] : SeveralKings;
}

bool Rules::MoverInCheckAfterMove(const uint8_t* move, int mover) {
    if (Geo.Kind == GameKind::Chess) {
        const UndoFields undo = UndoFields::Of(Current);
        MakeMove(move);
        const bool attacked = ChessKingAttacked(mover);
        UnmakeMove(move);
        undo.RestoreInto(Current);
        return attacked;
    }
    if (Geo.Kind == GameKind::Shogi) {
        const UndoFields undo = UndoFields::Of(Current);
        MakeMove(move);
        const int king = SingleKingSquare(mover);
        const bool attacked = king >= 0 && ShogiSquareAttacked(king, mover ^ 1);
        UnmakeMove(move);
        undo.RestoreInto(Current);
        if (king != SeveralKings) return attacked;
    }
    const Position saved = Current;
    MakeMove(move);
    Current.EpSquare = 0;
    const bool write = WriteMoves;
    WriteMoves = false;
    GenerateMoves();
    WriteMoves = write;
    const bool inCheck = Gen.InCheck[mover] != 0;
    CopyPosition(saved, Current);
    return inCheck;
}

bool Rules::IsLegalMove(const uint8_t* move) {
    if ((Geo.Kind != GameKind::Chess && Geo.Kind != GameKind::Shogi) || Geo.Opt.Illegal) {
        return true;
    }
    const auto& m = *reinterpret_cast<const PieceMove*>(move);
    const int side = Current.SideToMove;
    if (m.Special == SpecialCastleMaxX || m.Special == SpecialCastle0) {
        // Castling out of check is never legal; the generator only knows it when the list
        // was made for this position, so ask again.
        const GeneratorState before = Gen;
        const bool write = WriteMoves;
        WriteMoves = false;
        GenerateMoves();
        WriteMoves = write;
        const bool inCheck = Gen.InCheck[side] != 0;
        Gen = before;
        if (inCheck) return false;
    }
    const GeneratorState before = Gen;
    const bool legal = !MoverInCheckAfterMove(move, side);
    Gen = before;
    return legal;
}

void Rules::LegalMoves(bool withInfo) {
    FilterLegal();
    if (withInfo && RootInfo) RootInfo(*this);
}

void Rules::FilterLegal() {
    if (Geo.Kind == GameKind::Jungle) {
        for (int i = 0; i < Gen.GenMoveCount; ++i)
            PieceMoveAt(i).Mark = 0;
        return;
    }
    if (Geo.Kind != GameKind::Chess && Geo.Kind != GameKind::Shogi) return;
    if (Geo.Opt.Illegal) return;  // kings are ordinary pieces: every move stands
    if (Geo.Kind == GameKind::Chess) {
        LegalChessMoves();
    } else {
        LegalShogiMoves();
    }
}

// The general filter: every move is made and the position generated again; the move stands
// when that generation does not find the mover's king attacked.
void Rules::FilterByGeneration() {
    const int side = Current.SideToMove;
    const bool inCheck = Gen.InCheck[side] != 0;
    const int count = Gen.GenMoveCount;
    // The tests generate again; the list's own generation results are kept.
    const GeneratorState before = Gen;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const PieceMove& m = PieceMoveAt(i);
        const bool castling = m.Special == SpecialCastleMaxX || m.Special == SpecialCastle0;
        if (castling && inCheck) continue;
        if (MoverInCheckAfterMove(MoveAt(i), side)) continue;
        if (kept != i) std::memcpy(MoveAt(kept), MoveAt(i), sizeof(PieceMove));
        ++kept;
    }
    Gen = before;
    Gen.GenMoveCount = kept;
}

// The chess filter. It reaches the same verdicts as making every move and generating again,
// faster. With a single king:
// - its own moves (castling included) stand as generated: the generator only lets the king step
//   onto squares the enemy's attack map leaves free, and that map also counts the square just
//   behind the king on an attacking ray, so the verdict is the one the move itself would get;
//   castling out of check is dropped;
// - when the king is not in check, a move that is not en passant can only expose the king by
//   leaving a line between the king and an enemy slider: the pieces pinned that way are found
//   once per position by rays from the king, and a pinned piece's move stands only along its
//   pin line (between the king and the pinner, or taking the pinner); drops never expose it.
// Every other move (en passant, any move while in check, positions with several kings) is made
// and the king's square tested against the enemy pieces.
void Rules::LegalChessMoves() {
    const int side = Current.SideToMove;
    const int8_t king = side == 0 ? 6 : -6;
    const bool inCheck = Gen.InCheck[side] != 0;
    const int8_t* board = Current.Board.data();
    // The kings the generation of this list met.
    const int kingCount = Gen.KingCount[side];
    std::array<int, 4> kings{};
    for (int k = 0; k < kingCount; ++k)
        kings[k] = Gen.KingSquares[side][k];
    if (kingCount == 4) {
        FilterByGeneration();  // more kings than this filter tracks
        return;
    }

    // The pinned pieces of a single king not in check: for each of the eight rays, an own piece
    // followed (after empty squares) by an enemy bishop or queen on a diagonal, rook or queen
    // on a file or rank. pinned holds the pieces' squares.
    std::array<int, 8> pinned{};
    int pinCount = 0;
    const bool quickPins = kingCount == 1 && !inCheck;
    if (quickPins) {
        pinCount = FindPinned(
            board, Geo.Steps[side], kings[0], side == 0 ? 1 : -1,
            [](int d, int enemy) { return enemy == 5 || enemy == (d < 4 ? 3 : 4); }, pinned);
    }
    // A single king not in check, no pins and no en-passant square: every move stands.
    if (kingCount == 0 || (quickPins && pinCount == 0 && Current.EpSquare == 0)) return;

    const int count = Gen.GenMoveCount;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const PieceMove& m = PieceMoveAt(i);
        const bool castling = m.Special == SpecialCastleMaxX || m.Special == SpecialCastle0;
        const bool kingMove = m.Piece == king && m.Special != SpecialDrop;
        bool legal;
        if (castling && inCheck) {
            legal = false;
        } else if (kingCount == 0 || (kingCount == 1 && kingMove)) {
            legal = true;
        } else if (quickPins && m.Special != SpecialEnPassant) {
            legal = StaysOnPinLine(Geo, kings[0], pinned, pinCount, m);
        } else {
            const UndoFields undo = UndoFields::Of(Current);
            MakeMove(MoveAt(i));
            legal = true;
            for (int k = 0; k < kingCount && legal; ++k) {
                const int square = kingMove && kings[k] == m.From ? m.To : kings[k];
                if (Current.Board[square] == king && ChessSquareAttacked(square, side ^ 1)) {
                    legal = false;
                }
            }
            UnmakeMove(MoveAt(i));
            undo.RestoreInto(Current);
        }
        if (!legal) continue;
        if (kept != i) std::memcpy(MoveAt(kept), MoveAt(i), sizeof(PieceMove));
        ++kept;
    }
    Gen.GenMoveCount = kept;
}

// The Shogi filter, with the verdicts of FilterByGeneration. With a single king not in check, a
// move of another piece can only expose the king by leaving a line between it and an enemy
// bishop, rook, promoted bishop or rook, or a lance looking down the line: such pinned pieces are
// found once by rays from the king and move only along their line; drops never expose the
// king. The king's own moves (the generator's map does not count the square behind the king
// for every slider), moves in check and pinned pieces' moves are made and the king's square
// tested. Positions with several kings go to the general filter.
void Rules::LegalShogiMoves() {
    const int side = Current.SideToMove;
    const int sign = side == 0 ? 1 : -1;
    const int8_t king = static_cast<int8_t>(6 * sign);
    const int kingSquare = SingleKingSquare(side);
    if (kingSquare == SeveralKings) {
        FilterByGeneration();
        return;
    }
    if (kingSquare == NoKing) return;  // nothing to expose
    const bool inCheck = Gen.InCheck[side] != 0;
    const int8_t* board = Current.Board.data();
    const StepRow& st = Geo.Steps[side];

    std::array<int, 8> pinned{};
    int pinCount = 0;
    if (!inCheck) {
        // An enemy lance slides toward this side's back row: it pins only along the king's
        // forward ray (entry 4).
        pinCount = FindPinned(
            board, st, kingSquare, sign,
            [](int d, int enemy) {
                return d < 4 ? enemy == 3 || enemy == 16
                             : enemy == 4 || enemy == 17 || (d == 4 && enemy == 9);
            },
            pinned);
    }

    const int count = Gen.GenMoveCount;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const PieceMove& m = PieceMoveAt(i);
        const bool castling = m.Special == SpecialCastleMaxX || m.Special == SpecialCastle0;
        const bool kingMove = m.Piece == king && m.Special != SpecialDrop;
        bool legal;
        if (castling && inCheck) {
            legal = false;
        } else if (!inCheck && !kingMove) {
            legal = StaysOnPinLine(Geo, kingSquare, pinned, pinCount, m);
        } else {
            const UndoFields undo = UndoFields::Of(Current);
            MakeMove(MoveAt(i));
            legal = !ShogiSquareAttacked(kingMove ? m.To : kingSquare, side ^ 1);
            UnmakeMove(MoveAt(i));
            undo.RestoreInto(Current);
        }
        if (!legal) continue;
        if (kept != i) std::memcpy(MoveAt(kept), MoveAt(i), sizeof(PieceMove));
        ++kept;
    }
    Gen.GenMoveCount = kept;
}

void Rules::CheckMark(uint8_t* move, bool full) {
    if (Geo.Kind == GameKind::Jungle) {
        reinterpret_cast<PieceMove*>(move)->Mark = 0;
        return;
    }
    if (Geo.Kind != GameKind::Chess && Geo.Kind != GameKind::Shogi) return;
    PieceMove& m = *reinterpret_cast<PieceMove*>(move);
    const int side = Current.SideToMove;  // the side that has to answer the move
    const bool write = WriteMoves;
    bool inCheck;
    const int shogiKing = Geo.Kind == GameKind::Shogi ? SingleKingSquare(side) : SeveralKings;
    if (Geo.Kind == GameKind::Chess) {
        // The attack test answers as the generation would (which never reports a check when
        // kings may be taken), without generating every move: game files mark every move.
        inCheck = !Geo.Opt.Illegal && ChessKingAttacked(side);
    } else if (shogiKing != SeveralKings) {
        inCheck = !Geo.Opt.Illegal && shogiKing >= 0 && ShogiSquareAttacked(shogiKing, side ^ 1);
    } else {
        WriteMoves = false;
        GenerateMoves();
        WriteMoves = write;
        inCheck = Gen.InCheck[side] != 0;
    }
    if (!inCheck) {
        m.Mark = 0;
        return;
    }
    if (!full) {
        m.Mark = 1;
        return;
    }
    // Mate unless some reply leaves the king safe. The replies go to a list of their own so
    // that the caller's list stays as it is.
    m.Mark = 2;
    uint8_t* const callerList = List;
    const GeneratorState callerGen = Gen;
    List = ReplyList.data();
    if (Geo.Kind == GameKind::Chess) {
        // The legal replies as a listing finds them.
        ListLegalMoves();
        if (Gen.GenMoveCount > 0) m.Mark = 1;
    } else {
        WriteMoves = true;
        GenerateMoves();
        WriteMoves = write;
        const int replies = Gen.GenMoveCount;
        for (int i = 0; i < replies; ++i) {
            if (!MoverInCheckAfterMove(MoveAt(i), side)) {
                m.Mark = 1;
                break;
            }
        }
    }
    List = callerList;
    Gen = callerGen;
}

bool SameMove(GameKind kind, const uint8_t* a, const uint8_t* b) {
    if (kind == GameKind::Draughts) {
        DraughtsMove x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return x.PathLength == y.PathLength &&
               std::equal(x.Path.begin(), x.Path.begin() + x.PathLength + 1, y.Path.begin());
    }
    if (kind == GameKind::Gomoku || kind == GameKind::Explosion) {
        StoneMove x, y;
        std::memcpy(&x, a, sizeof x);
        std::memcpy(&y, b, sizeof y);
        return x.Square() == y.Square();
    }
    PieceMove x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x.From == y.From && x.To == y.To && x.Piece == y.Piece && x.Victim == y.Victim &&
           x.Special == y.Special;
}

}  // namespace tvx::rules
