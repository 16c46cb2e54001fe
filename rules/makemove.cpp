/*
 * Makes and takes back moves on the Current position for each game kind, and keeps the hash key in
 * step by XOR as pieces, rights and the side change. MakeMove picks the routine by Geo.Kind; it
 * leaves the side to move alone, so callers pair it with SwitchSide. UnmakeMove puts back only the
 * board and the captured counts, so the key, LongDraw, castling flags and en-passant square must
 * be saved before the move and restored by the caller. The remaining functions copy, compare and
 * check positions and feed the repetition table from the same key.
 */
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "rules/kindgen.h"
#include "rules/rules.h"

namespace tvx::rules {

// Turns a promoted code back into its base code and keeps the sign, which tells the owner: 14
// gives Base[2] = 9, -16 gives -Base[4] = -3. Codes up to 11 and above 17 come back unchanged.
int8_t Demote(int8_t code) {
    static constexpr int8_t Base[6] = {7, 8, 9, 10, 3, 4};  // for codes 12..17
    const int a = std::abs(code);
    if (a <= 11 || a > 17) return code;
    return static_cast<int8_t>(code > 0 ? Base[a - 12] : -Base[a - 12]);
}

// Builds the key from nothing, and so defines what the incremental updates below must add up to: a
// new term here needs a matching XOR wherever that state changes. LongDraw and the captured counts
// are not part of it, so changing them needs no key update.
uint64_t Rules::ComputeKeyValue(const Position& p) const {
    uint64_t key = 0;
    if (p.SideToMove == 1) key ^= Keys.SideKey;
    if (Geo.Kind == GameKind::Chess) {
        if (p.EpSquare != 0) key ^= Keys.EpKey;
        for (int i = 0; i < 4; ++i) {
            if (p.Castling[i]) key ^= Keys.CastleKeys[i];
        }
    }
    for (int k = 0; k < Geo.SquareCount; ++k) {
        const int s = Geo.SquareList[k];
        const int8_t cell = p.Board[s];
        if (cell != 0 && cell != OffBoard) key ^= Keys.Piece(cell, s);
    }
    return key;
}

// Derives the key of the colour-swapped, mirrored position from p's stored key, which must be up
// to date. For each piece one XOR takes out its own term and another puts in the opposite piece on
// the mirrored square. The side-to-move and en-passant terms stay as they are in p.
uint64_t Rules::MirrorKey(const Position& p) const {
    uint64_t key = p.Key();
    for (int k = 0; k < Geo.SquareCount; ++k) {
        const int s = Geo.SquareList[k];
        const int8_t cell = p.Board[s];
        if (cell == 0 || cell == OffBoard) continue;
        key ^= Keys.Piece(cell, s) ^ Keys.Piece(-cell, Geo.SquareList[Geo.Mirror(k)]);
    }
    if (Geo.Kind == GameKind::Chess) {
        // Each side's castling rights become the other side's.
        for (int i = 0; i < 4; ++i) {
            // Flags are numbered 2 * side, plus 1 for the RookSquare0 wing, so i ^ 2 changes the
            // side and keeps the wing: 0 pairs with 2, 1 with 3.
            if (p.Castling[i]) key ^= Keys.CastleKeys[i] ^ Keys.CastleKeys[i ^ 2];
        }
    }
    return key;
}

// CurrentSteps depends on the side, so the side must be changed through here and not by writing
// SideToMove alone.
void Rules::SwitchSide() {
    Current.SideToMove ^= 1;
    CurrentSteps = Geo.Steps[Current.SideToMove];
    Current.SetKey(Current.Key() ^ Keys.SideKey);
}

// The square must be empty as far as the key goes: the term of a piece that stood there is not
// taken out.
void Rules::PutPiece(int square, int8_t piece) {
    Current.Board[square] = piece;
    Current.SetKey(Current.Key() ^ Keys.Piece(piece, square));
}

void Rules::RemovePiece(int square) {
    // The key comes first, because the piece is read from the board cell that the next line
    // clears.
    Current.SetKey(Current.Key() ^ Keys.Piece(Current.Board[square], square));
    Current.Board[square] = 0;
}

// Only the moving piece's terms change. The term of a piece captured on the target square must
// already be out of the key, as step 2 of MakePieceMove sees to.
void Rules::MovePiece(int from, int to, int8_t piece) {
    Current.SetKey(Current.Key() ^ Keys.Piece(piece, from) ^ Keys.Piece(piece, to));
    Current.Board[from] = 0;
    Current.Board[to] = piece;
}

void Rules::ClearCastlingFlag(int index) {
    // A second XOR would put the right back into the key, so a flag that is already off must leave
    // the key alone. Callers can therefore clear flags without testing them.
    if (!Current.Castling[index]) return;
    Current.Castling[index] = 0;
    Current.SetKey(Current.Key() ^ Keys.CastleKeys[index]);
}

void Rules::MakeMove(const uint8_t* move) {
    if (move == nullptr) {
        // A null move counts as a ply without progress and changes nothing else; passing the turn
        // is left to SwitchSide.
        ++Current.LongDraw;
        return;
    }
    switch (Geo.Kind) {
        case GameKind::Chess:
        case GameKind::Shogi:
        case GameKind::Jungle:
            MakePieceMove(*reinterpret_cast<const PieceMove*>(move));
            break;
        case GameKind::Draughts:
            MakeDraughtsMove(*reinterpret_cast<const DraughtsMove*>(move));
            break;
        case GameKind::Gomoku: {
            const auto& m = *reinterpret_cast<const StoneMove*>(move);
            PutPiece(m.Square(), Current.SideToMove == 0 ? 1 : -1);
            break;
        }
        case GameKind::Explosion:
            MakeExplosionMove(*this, *reinterpret_cast<const StoneMove*>(move));
            break;
        case GameKind::None:
            break;
    }
}

// The key is not touched, even for a single stone, so it still describes the position after the
// move until the caller restores it.
void Rules::UnmakeMove(const uint8_t* move) {
    if (move == nullptr) return;
    switch (Geo.Kind) {
        case GameKind::Chess:
        case GameKind::Shogi:
        case GameKind::Jungle:
            UnmakePieceMove(*reinterpret_cast<const PieceMove*>(move));
            break;
        case GameKind::Draughts:
            UnmakeDraughtsMove(*reinterpret_cast<const DraughtsMove*>(move));
            break;
        case GameKind::Gomoku:
            Current.Board[reinterpret_cast<const StoneMove*>(move)->Square()] = 0;
            break;
        case GameKind::Explosion:  // no unmake: the caller restores a saved board
        case GameKind::None:
            break;
    }
}

// Must run while the mover is still the side to move, since the castling squares, the flags and
// the sign of a promoted piece follow from it.
void Rules::MakePieceMove(const PieceMove& m) {
    const int side = Current.SideToMove;
    // 1. An en-passant chance lasts one ply.
    if (Current.EpSquare != 0) {
        Current.SetKey(Current.Key() ^ Keys.EpKey);
        Current.EpSquare = 0;
    }
    // 2. The victim goes to the capturer's hand, demoted.
    if (m.Victim != 0) {
        // Only the key is updated here; the board cell is overwritten when the capturer lands in
        // step 3.
        Current.SetKey(Current.Key() ^ Keys.Piece(m.Victim, m.To));
        // Counts are kept under the captured piece's own sign. A captured -14 is counted under -9,
        // and a later drop of the capturer's 9 takes it from CapturedOf(-9).
        ++Current.CapturedOf(Demote(m.Victim));
    }
    // 3. The move itself.
    switch (m.Special) {
        case SpecialCastleMaxX:
        case SpecialCastle0: {
            const bool towardMaxX = m.Special == SpecialCastleMaxX;
            const int rookFrom = towardMaxX ? Geo.RookSquareMaxX[side] : Geo.RookSquare0[side];
            const int rookTo = towardMaxX ? m.To - 1 : m.To + 1;
            const int8_t rook = Current.Board[rookFrom];
            // Lift both pieces before placing them: on some boards the squares overlap.
            RemovePiece(m.From);
            RemovePiece(rookFrom);
            PutPiece(m.To, m.Piece);
            PutPiece(rookTo, rook);
            ClearCastlingFlag(2 * side);
            ClearCastlingFlag(2 * side + 1);
            break;
        }
        case SpecialEnPassant:
            MovePiece(m.From, m.To, m.Piece);
            // The pawn taken is not on m.To, so step 2 can't handle it. The move must carry Victim
            // 0, or a capture would be counted twice.
            ++Current.CapturedOf(-m.Piece);
            // The pawn stands one row behind the target, seen from the mover. With a Stride of 12,
            // a move from 65 to 76 takes the pawn on 64.
            RemovePiece(m.From < m.To ? m.To - Geo.Stride : m.To + Geo.Stride);
            break;
        case SpecialDoubleStep: {
            MovePiece(m.From, m.To, m.Piece);
            // The en-passant square is only set when an enemy pawn can take.
            const int8_t enemyPawn = static_cast<int8_t>(-m.Piece);
            if (Current.Board[m.To - 1] == enemyPawn || Current.Board[m.To + 1] == enemyPawn) {
                // The square passed over is the midpoint: from 26 to 50 gives 38. With no enemy
                // pawn beside the target the key gets no en-passant term, so it matches the same
                // position reached without a double step.
                Current.EpSquare = static_cast<uint8_t>((m.From + m.To) / 2);
                Current.SetKey(Current.Key() ^ Keys.EpKey);
            }
            break;
        }
        case SpecialDrop:
            PutPiece(m.To, m.Piece);
            --Current.CapturedOf(-m.Piece);
            break;
        default:
            if (m.Special == SpecialNone) {
                MovePiece(m.From, m.To, m.Piece);
            } else {
                // Promotion: the Special byte is the new piece, stored positive.
                RemovePiece(m.From);
                Current.Board[m.To] = 0;
                PutPiece(m.To, static_cast<int8_t>(side == 0 ? m.Special : -m.Special));
            }
            if (Geo.Kind == GameKind::Chess) {
                const int other = side ^ 1;
                // The tests go by square alone, whatever piece moves: a flag that is still on
                // means that king and rook have not left home. The m.To tests cover a rook
                // captured on its home square.
                if (m.From == Geo.RookSquareMaxX[side]) ClearCastlingFlag(2 * side);
                if (m.From == Geo.RookSquare0[side]) ClearCastlingFlag(2 * side + 1);
                if (m.From == Geo.KingSquare[side]) {
                    ClearCastlingFlag(2 * side);
                    ClearCastlingFlag(2 * side + 1);
                }
                if (m.To == Geo.RookSquareMaxX[other]) ClearCastlingFlag(2 * other);
                if (m.To == Geo.RookSquare0[other]) ClearCastlingFlag(2 * other + 1);
            }
            break;
    }
    // 4. Pawn moves (code 1) and captures restart the count of plies without progress.
    if (std::abs(m.Piece) == 1 || m.Victim != 0) {
        Current.LongDraw = 0;
    } else {
        ++Current.LongDraw;
    }
}

void Rules::UnmakePieceMove(const PieceMove& m) {
    // The moving piece's sign tells the side, whether or not the caller has switched back.
    const int side = m.Piece > 0 ? 0 : 1;
    auto& board = Current.Board;
    switch (m.Special) {
        case SpecialDrop:
            board[m.To] = 0;
            ++Current.CapturedOf(-m.Piece);
            break;
        case SpecialCastleMaxX:
        case SpecialCastle0: {
            const bool towardMaxX = m.Special == SpecialCastleMaxX;
            const int rookFrom = towardMaxX ? Geo.RookSquareMaxX[side] : Geo.RookSquare0[side];
            const int rookTo = towardMaxX ? m.To - 1 : m.To + 1;
            // The rook is read and both target squares are cleared before anything is put back,
            // because a target may be an origin: if rookTo equals m.From, clearing it later would
            // erase the king.
            const int8_t rook = board[rookTo];
            board[m.To] = 0;
            board[rookTo] = 0;
            board[m.From] = m.Piece;
            board[rookFrom] = rook;
            break;
        }
        case SpecialEnPassant:
            board[m.From] = m.Piece;
            board[m.To] = 0;
            --Current.CapturedOf(-m.Piece);
            board[m.From < m.To ? m.To - Geo.Stride : m.To + Geo.Stride] =
                static_cast<int8_t>(-m.Piece);
            break;
        case SpecialDoubleStep:
            board[m.From] = m.Piece;
            board[m.To] = 0;
            break;
        default:
            // Promotions are undone here too: m.Piece is the piece as it was before promoting.
            board[m.From] = m.Piece;
            board[m.To] = m.Victim;
            break;
    }
    // Reverses step 2 of MakePieceMove for whichever kind of move carried a victim.
    if (m.Victim != 0) --Current.CapturedOf(Demote(m.Victim));
}

// Path[0] is the origin; in a capture the odd entries are the squares of the pieces taken and the
// even ones the landing squares. PathLength 4 means two jumps, with victims on Path[1] and
// Path[3]. A plain move has PathLength 1.
void Rules::MakeDraughtsMove(const DraughtsMove& m) {
    if (m.PathLength == 0) return;
    // The origin is emptied before the piece is placed, since a chain of captures may end where it
    // began.
    RemovePiece(m.Path[0]);
    if (m.Promotion == 1) {
        // Crowning doubles the code: 1 becomes 2, -1 becomes -2. Any other Promotion value leaves
        // the piece as it is.
        PutPiece(m.Last(), static_cast<int8_t>(m.Piece * 2));
        Current.LongDraw = 0;
    } else {
        PutPiece(m.Last(), m.Piece);
        Current.LongDraw = m.PathLength == 1 ? Current.LongDraw + 1 : 0;
    }
    for (int jump = 1; jump <= m.Jumps(); ++jump) {
        RemovePiece(m.Path[2 * jump - 1]);
        ++Current.CapturedOf(m.Victim(jump));
    }
}

void Rules::UnmakeDraughtsMove(const DraughtsMove& m) {
    if (m.PathLength == 0) return;
    // The landing square is cleared first, so that a capture ending on its own origin still gets
    // its piece back.
    Current.Board[m.Last()] = 0;
    Current.Board[m.Path[0]] = m.Piece;
    for (int jump = 1; jump <= m.Jumps(); ++jump) {
        Current.Board[m.Path[2 * jump - 1]] = m.Victim(jump);
        --Current.CapturedOf(m.Victim(jump));
    }
}

void Rules::CopyPosition(const Position& source, Position& target) {
    // SwitchSide keeps CurrentSteps in line with the side being copied in. It has to come before
    // the copy: it also flips the side term in the key, which the bytes copied below then
    // overwrite.
    if (&target == &Current && source.SideToMove != Current.SideToMove) SwitchSide();
    CopyBoard(source, target);
    // Everything declared from HashKey to the end of Position is copied as raw bytes. A field
    // placed before HashKey is not covered by this, so the order of declaration matters.
    constexpr size_t tail = offsetof(Position, HashKey);
    std::memcpy(reinterpret_cast<char*>(&target) + tail,
                reinterpret_cast<const char*>(&source) + tail, sizeof(Position) - tail);
}

// Copies only the cells from FirstSquare to LastSquare, both included; the target's other cells
// keep their contents. The count serves as a byte count, which relies on one-byte cells.
void Rules::CopyBoard(const Position& source, Position& target) const {
    const int first = Geo.FirstSquare;
    const int count = Geo.LastSquare - first + 1;
    if (count > 0) std::memcpy(&target.Board[first], &source.Board[first], count);
}

bool Rules::BoardsEqual(const Position& a, const Position& b) const {
    const int first = Geo.FirstSquare;
    const int count = Geo.LastSquare - first + 1;
    return count <= 0 || std::memcmp(&a.Board[first], &b.Board[first], count) == 0;
}

// Stricter than a repetition: LongDraw and Ply must agree too, so the same placement reached at
// another ply is not equal.
bool Rules::PositionsEqual(const Position& a, const Position& b) const {
    if (!BoardsEqual(a, b)) return false;
    for (int code = -2; code <= 2; ++code) {
        if (a.CapturedOf(code) != b.CapturedOf(code)) return false;
    }
    return a.LongDraw == b.LongDraw && a.SideToMove == b.SideToMove && a.HashKey == b.HashKey &&
           a.HashLock == b.HashLock && a.Ply == b.Ply && a.Castling == b.Castling &&
           a.EpSquare == b.EpSquare;
}

int Rules::CountEmpty(const Position& p) const {
    int n = 0;
    for (int k = 0; k < Geo.SquareCount; ++k) {
        if (p.Board[Geo.SquareList[k]] == 0) ++n;
    }
    return n;
}

// Returns a description of the first problem found, or an empty string when there is none.
std::string Rules::ConsistencyProblem(const Position& p) const {
    if (p.SideToMove != 0 && p.SideToMove != 1)
        return "side to move " + std::to_string(p.SideToMove);
    // An Explosion chain reaction that is cut off may leave cells above capacity, up to the
    // saturation count of the largest key row.
    const int largest =
        Geo.Kind == GameKind::Explosion ? MaxPieceCode : InfoOf(Geo.Kind).LargestPiece;
    for (int s = Geo.FirstSquare; s <= Geo.LastSquare; ++s) {
        const int8_t cell = p.Board[s];
        // Off-board cells must stay exactly where the empty board has them; a piece written over
        // one, or a marker on a playable square, is reported.
        if ((cell == OffBoard) != (EmptyBoard[s] == OffBoard)) {
            return "square " + std::to_string(s) + " changed whether it is on the board";
        }
        if (cell != OffBoard && std::abs(cell) > largest) {
            return "square " + std::to_string(s) + " holds code " + std::to_string(cell);
        }
    }
    for (int code = -MaxPieceCode; code <= MaxPieceCode; ++code) {
        if (p.CapturedOf(code) < 0) return "negative captured count for " + std::to_string(code);
    }
    // Comes last, once the codes are known to be in range, because the computation looks up a key
    // for each piece. It reveals an incremental update that was left out or done twice.
    if (p.Key() != ComputeKeyValue(p)) return "hash key differs from the computed key";
    return {};
}

// Starts a new history with p as its first entry. The key is computed before recording, as the
// entry is made from HashKey and HashLock.
void Rules::ResetRepetitions(Position& p) {
    Repetitions.Clear();
    ComputeKey(p);
    Repetitions.Record(p.HashKey, p.HashLock);
}

void Rules::RecordRepetition(const Position& p) {
    Repetitions.Record(p.HashKey, p.HashLock);
}

uint32_t Rules::RepetitionCount() {
    return Repetitions.Count(Current.HashKey, Current.HashLock);
}

}  // namespace tvx::rules
