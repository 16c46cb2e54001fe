#pragma once

#include <QImage>
#include <QString>
#include <filesystem>

#include "app/drawing/boardrender.h"

namespace tvx::app {

// "Generate Chess Numbers": the small digit pictures "0.png" .. "9.png".
//
// Each digit is first laid out on 48 × 108 pixels filled with the colour number 16116940 (a
// pale blue): the digit's shape in a 3 × 5 dot matrix of chess pieces (the second player's,
// dark on the pale ground; the piece types follow each other from pawn to king), spread over
// the place the digit's text will cover, so that the pieces line the written digit instead of
// crossing it. The ground colour then becomes transparent, the picture is reduced to 16 × 36,
// and the digit is written over it at (-1, 11) (the top-left corner of its text line) in
// italic "Comic Sans MS" of 17 points (23 pixels) in the colour number 16737894 (a light
// blue). Where that font is missing, the sans-serif fonts the program stands in for it
// (Liberation Sans, then DejaVu Sans) write it.
//
// `pieces` gives the chess pieces (code, size in pixels); a null picture leaves the dot empty.
QImage ChessNumber(int digit, const PieceSource& pieces);

// Writes the ten pictures into `folder` (made when missing). False, with the reason, when the
// folder cannot be made or a picture cannot be written; the pictures before it stay written.
bool WriteChessNumbers(const std::filesystem::path& folder, const PieceSource& pieces,
                       QString* problem = nullptr);

}  // namespace tvx::app
