#pragma once

#include <array>
#include <cstdint>

#include "rules/gamekind.h"
#include "rules/geometry.h"

namespace tvx::rules {

// The 64-bit hash keys of the current game: one per piece code and square, one for the side
// to move, one for any en-passant square and one per castling flag. They are drawn from the
// fixed-seed generator, so they are the same in every run for the same kind and board; the
// opening-book file stores keys, so the drawing order is part of its format.
struct HashKeys {
    std::array<std::array<uint64_t, BoardCells>, 2 * MaxPieceCode + 1> Z{};
    uint64_t SideKey = 0;
    uint64_t EpKey = 0;
    std::array<uint64_t, 4> CastleKeys{};

    uint64_t Piece(int code, int square) const { return Z[code + MaxPieceCode][square]; }
};

// Draws all keys for the geometry (squares in SquareList order, codes -L..L).
void DrawKeys(const Geometry& g, HashKeys& keys);

}  // namespace tvx::rules
