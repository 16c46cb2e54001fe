#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>

#include "app/drawing/boardrender.h"
#include "rules/geometry.h"
#include "rules/position.h"

namespace tvx::app {

// What "Generate Figures" made: the files written, in order, and what went wrong (empty when
// nothing did).
struct FiguresResult {
    QStringList Written;
    QString Problem;
};

// "Generate Figures": the small images the HTML diagram pages are put together from, drawn in
// the board's look for the kind and rules of `geo`.
//
// 1. The start position is drawn by the board renderer with coordinates and without marks,
//    with 40-pixel cells and a 20-pixel margin (360 x 360 for a board of 8 x 8), and saved as
//    "StartPos.png".
// 2. The border cells are cut from it: each column's label above and below the board (40 x 20),
//    each row's label left and right of it (20 x 40), the four corners (20 x 20) and the two
//    right corners again with the side-to-move marker. A cell inside the board that is not
//    part of it (the Jungle's river) gives the image of such cells.
// 3. Every piece code of the kind, from the second player's highest to the first player's
//    highest, empty included, is drawn on a light and on a dark square (40 x 40).
//
// The images are named as the diagram pages refer to them (game/htmldiagrams.h) and written as
// PNG into `folder`, which is created when missing. Writing stops at the first file that
// cannot be written.
FiguresResult GenerateFigures(const rules::Geometry& geo, const rules::Position& start,
                              const BoardLook& look, const PieceSource& pieces,
                              const std::filesystem::path& folder);

}  // namespace tvx::app
