#pragma once

#include <QImage>
#include <array>
#include <cstdint>

#include "app/drawing/boardrender.h"

namespace tvx::app {

// What "Image To FEN..." found in a picture: the 8 × 8 board's cell boundaries and the piece
// code of every cell.
struct DiagramReading {
    static constexpr int Size = 8;
    bool Found = false;
    // Cell c spans the pixels Columns[c] .. Columns[c + 1] - 1; the same for the rows.
    std::array<int, Size + 1> Columns{};
    std::array<int, Size + 1> Rows{};
    // The piece code of every cell by row from the top and column from the left: positive for
    // the first player, negative for the second, 0 empty.
    std::array<std::array<int8_t, Size>, Size> Codes{};
};

// Reads a chess diagram from a picture. Nothing is written anywhere; any picture may be given.
//
// 1. The board. Column boundaries are the x positions whose colour difference to the next pixel
//    column, summed over the picture's height (difference: the sum of the three channels'
//    differences), exceeds half the largest such sum; row boundaries are the y positions where
//    more than 7/8 of the largest count of pixels differ from the next row by more than 200.
//    A boundary must also stand out from the picture's usual lines (more than twice their
//    median), so that noise or a gradient suggests none; the picture's edges count as
//    boundaries, for a board cut out to its squares. Boundaries also come from frames, labels
//    and pieces, so the board is the widest run of nine of them that are equally spaced
//    (within a sixteenth of a cell, at least one and a half pixels), with cells of at least 5
//    pixels. When an axis has no such run, its boundaries are looked for by the other axis's
//    rule, and then by each rule with lower thresholds (a quarter, an eighth of the largest),
//    so that a board inside a larger picture (a window, a page) is still found. The cells must
//    be roughly square (width and height within a factor of two).
// 2. The pieces. For every cell, the background colour is sampled 3 pixels inside its top-left
//    corner; every piece code from -pieceTypes to pieceTypes is drawn on that colour at four
//    fifths of the cell size, centred (code 0: the plain colour), and the code whose drawing
//    differs least from the cell wins. Each piece is also tried a pixel smaller and larger:
//    boards round their piece sizes their own way, and at small cells a piece drawn a pixel
//    off differs from the cell more than no piece at all. Large cells are compared on a grid of
//    about 40 × 40 pixels, so a huge picture costs no more than a usual one.
//
// `pieces` gives the piece pictures as the board draws them (code, size in pixels); a null
// picture draws nothing, so that code can only tie with the empty cell, which wins ties.
DiagramReading ReadDiagram(const QImage& picture, int pieceTypes, const PieceSource& pieces);

}  // namespace tvx::app
