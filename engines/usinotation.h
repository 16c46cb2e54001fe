#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rules/rules.h"

namespace tvx::engines {

// The Shogi engine protocol's (USI) texts of moves and positions, for a rules object set up
// for Shogi.
//
// USI looks at the board from the side that moves first, "b" (our side 0, whose pieces are
// written in upper case and stand on our rows 0..2): files are numbered from the right, 1 to
// Width, ranks are lettered from the top, "a" for our row MaxY. Our column x is file
// Width - x and our row y is rank 'a' + MaxY - y, so the standard board's squares run from
// "9a" (our x 0, y 8) to "1i" (our x 8, y 0). The second side, "w", is our side 1 (lower case).

// The standard start position as SFEN, with its move number.
inline constexpr std::string_view UsiStartSfen =
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// The USI name of a square of r's board ("7g"); empty for a square off the board or on a board
// wider or taller than 9.
std::string UsiSquareName(const rules::Rules& r, int square);
// The square a USI name ("7g") names on r's board; 0 when it names none.
int UsiSquareFromName(const rules::Rules& r, std::string_view name);

// The USI text of a Shogi move record: origin and destination ("7g7f"), "+" after a move that
// promotes ("8h2b+"), a drop as the piece's upper-case letter, "*" and the square ("P*5e").
std::string UsiMoveText(const rules::Rules& r, const uint8_t* record);

// Which of the moves (records of r's move size, one after the other) the text names; -1: none.
int FindUsiMove(const rules::Rules& r, std::span<const uint8_t* const> records,
                std::string_view text);

// The SFEN of position p: the board rows from rank "a" down, each from file Width to file 1
// (a run of empty squares as its length, a piece as its letter, "+" before a promoted piece,
// upper case for "b", lower case for "w"), the side to move ("b"/"w"), the pieces in hand
// ("-" for none; "b"'s first, each side in the order R B G S N L P, a count before a letter
// held more than once: "2P1Sb" reads as "2PSb") and moveNumber as it is given. USI counts the
// moves of both sides from 1, so a position of ours is at move number p.Ply + 1.
std::string PositionToSfen(const rules::Rules& r, const rules::Position& p, int moveNumber);

// A position read from an SFEN, and the move number the text gave (1 when it gave none).
struct SfenPosition {
    rules::Position Position;
    int MoveNumber = 1;
};

// Reads an SFEN ("board side hand [move-number]", the fields separated by blanks) onto r's
// board: the board must have r's width and height. Pieces in hand must be R B G S N L P (or
// lower case); the board and the hands together may hold no more pieces of a kind than a
// Shogi set (one king a side, two rooks, two bishops, four golds, silvers, knights and lances,
// eighteen pawns), so that every position read has a bounded number of moves. The position
// has its key computed and a ply of the side to move's parity (MoveNumber - 1, or one more
// when the number does not fit the side). On malformed text it returns nothing and says why in
// problem; r is not changed either way.
std::optional<SfenPosition> SfenToPosition(const rules::Rules& r, std::string_view text,
                                           std::string& problem);

}  // namespace tvx::engines
