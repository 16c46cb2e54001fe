#pragma once

#include <array>
#include <cstdint>

#include "rules/gamekind.h"

namespace tvx::rules {

// The complete state of one game at one moment. Positions carry no geometry: they are only
// meaningful under the rules object that made them. Board cells outside
// [FirstSquare, LastSquare] are never read or written by position operations; only that range
// and the fields from HashKey on are copied or compared.
struct Position {
    std::array<int8_t, BoardCells> Board{};
    uint32_t HashKey = 0;   // low half of the 64-bit key: selects hash slots
    uint32_t HashLock = 0;  // high half: confirms a slot
    uint32_t LongDraw = 0;  // plies without progress
    int32_t Ply = 0;        // SideToMove + 2 * (move number - 1)
    int32_t SideToMove = 0;
    // Captured[c + MaxPieceCode]: captured pieces whose board code was c (after demotion) and
    // that were not dropped again. In drop games these are the hands: side 0 may drop p while
    // the count of -p is positive.
    std::array<int32_t, 2 * MaxPieceCode + 1> Captured{};
    uint8_t EpSquare = 0;  // chess: the square a pawn just passed with a double step
    // Side 0 toward column MaxX, side 0 toward column 0, side 1 toward MaxX, side 1 toward 0.
    std::array<uint8_t, 4> Castling{};

    int32_t& CapturedOf(int code) { return Captured[code + MaxPieceCode]; }
    int32_t CapturedOf(int code) const { return Captured[code + MaxPieceCode]; }
    uint64_t Key() const { return (static_cast<uint64_t>(HashLock) << 32) | HashKey; }
    void SetKey(uint64_t key) {
        HashKey = static_cast<uint32_t>(key);
        HashLock = static_cast<uint32_t>(key >> 32);
    }
};

// The fields of a position that taking a move back does not restore: the caller saves them
// before making the move and writes them back after UnmakeMove.
struct UndoFields {
    uint32_t HashKey, HashLock, LongDraw;
    uint8_t EpSquare;
    std::array<uint8_t, 4> Castling;

    static UndoFields Of(const Position& p) {
        return {p.HashKey, p.HashLock, p.LongDraw, p.EpSquare, p.Castling};
    }
    void RestoreInto(Position& p) const {
        p.HashKey = HashKey;
        p.HashLock = HashLock;
        p.LongDraw = LongDraw;
        p.EpSquare = EpSquare;
        p.Castling = Castling;
    }
};

// Values of the Special byte of a piece move. Besides these, a piece code (2..6 in chess,
// 12..17 in Shogi, always positive) means a promotion to that piece.
inline constexpr uint8_t SpecialNone = 0;
inline constexpr uint8_t SpecialDrop = 27;
inline constexpr uint8_t SpecialCastleMaxX = 28;  // castling toward column MaxX
inline constexpr uint8_t SpecialCastle0 = 29;     // castling toward column 0
inline constexpr uint8_t SpecialEnPassant = 30;
inline constexpr uint8_t SpecialDoubleStep = 31;

// Move records. Every layout is a plain byte record whose byte 0 is the ordering key
// MovePriority; a move list is an array of records of the kind's MoveSize, so generic code
// handles moves as byte pointers and the make routine of the kind reads its own layout.

// Chess, Shogi and Jungle: 8 bytes.
struct PieceMove {
    uint8_t MovePriority = 0;
    uint8_t From = 0;  // equal to To for a drop
    uint8_t To = 0;
    int8_t Piece = 0;   // signed code of the moving (or dropped) piece
    int8_t Victim = 0;  // code on To before the move; 0 for en passant
    uint8_t Special = SpecialNone;
    uint8_t Mark = 0;  // left for the search
    uint8_t Spare = 0;
};
static_assert(sizeof(PieceMove) == 8);

// Draughts: 32 bytes. Path holds the origin, then the destination of a plain move, or for a
// capture the captured square and the landing square of each jump in turn. The victims sit in
// every second byte from byte 18 on. At most seven jumps fit.
inline constexpr int MaxJumps = 7;
struct DraughtsMove {
    uint8_t MovePriority = 0;
    uint8_t PathLength = 0;  // 1 for a plain move, 2 * k for a capture of k pieces
    std::array<uint8_t, 2 * MaxJumps + 1> Path{};
    int8_t Piece = 0;
    std::array<int8_t, 2 * MaxJumps - 1> VictimBytes{};
    // 0 none; 1 ends on the promotion row and crowns; 2 ends on the row before it.
    uint8_t Promotion = 0;

    int Jumps() const { return PathLength / 2; }
    // Victim of jump i = 1..Jumps().
    int8_t Victim(int jump) const { return VictimBytes[2 * (jump - 1)]; }
    void SetVictim(int jump, int8_t code) { VictimBytes[2 * (jump - 1)] = code; }
    uint8_t Last() const { return Path[PathLength]; }
};
static_assert(sizeof(DraughtsMove) == 32);

// Gomoku and Explosion: 4 bytes, the square as a little-endian u16 in bytes 2..3.
struct StoneMove {
    uint8_t MovePriority = 0;
    uint8_t Unused = 0;
    std::array<uint8_t, 2> SquareBytes{};

    int Square() const { return SquareBytes[0] | (SquareBytes[1] << 8); }
    void SetSquare(int s) {
        SquareBytes[0] = static_cast<uint8_t>(s);
        SquareBytes[1] = static_cast<uint8_t>(s >> 8);
    }
};
static_assert(sizeof(StoneMove) == 4);

// The record bytes of a move of any layout, for the kind-dispatching make and unmake.
template <class M>
const uint8_t* MoveBytes(const M& move) {
    return reinterpret_cast<const uint8_t*>(&move);
}

}  // namespace tvx::rules
