#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rules/gamekind.h"
#include "rules/position.h"
#include "rules/rules.h"

namespace tvx::rules {

// Position text: one line describing a position of any game kind, in the FEN manner.
//
//   board side [castling ep] long-draw move-number
//
// The board lists the rows from the top row (MaxY) down, separated by "/"; within a row the
// cells from column 0 on, a run of empty cells as its decimal length and a piece as its letter,
// upper case for side 0 and lower case for side 1. Draughts lists only the dark squares, the
// Jungle river is written "_". The side is the side's one-letter tag of the kind; castling
// flags ("KQkq" or "-") and the en-passant square ("e3" or "-") are written for chess only.
// The chess start position is "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1".

// Writes position p under the geometry of rules.
std::string PositionToText(const Rules& rules, const Position& p);

// Reads position text of the given kind from text[pos] on (pos is 0-based) and advances pos
// past what was read; the caller keeps the consumed characters as the game's position tag.
//
// The reader never stops at a problem: each one appends a line ending in "\n" to messages and
// reading goes on, so a position is always built. The board size comes from the text: it is
// stored in opt.SquareX/SquareY (as the geometry finally has it) and rules.SetupGame(kind, opt)
// runs. The result is the new start position with the text's board, side to move, counters
// and, for chess, castling flags and en-passant square, with its key computed; it is also
// copied into rules.Current. A kind of None is read as Chess.
Position TextToPosition(Rules& rules, GameKind kind, TGameOpt& opt, std::string_view text,
                        size_t& pos, std::string& messages);

}  // namespace tvx::rules
