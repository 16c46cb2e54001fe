#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/rules.h"

namespace tvx::rules {

// Move notation: square names in four styles, the text of a move of any game kind and the
// reader that turns move text back into one of the generated moves.
//
// Square-name styles (0 always means the game kind's default, InfoOf(kind).NameStyle):
//   1  file letter + rank number        "e4"
//   2  file number + rank letter        "5d"
//   3  one square number                "32"  (draughts: the dark squares counted row by row)
//   4  zero-based file and rank numbers "43"
//
// Game files always use the standard form: the kind's default style, the short form and "x" as
// capture sign. The windows use the user's settings.

// The user's notation settings. Figurine only changes how the windows draw a move (piece
// images in place of letters); the text is the same.
struct NotationSettings {
    int Style = 0;  // 0 = the kind's default, 1..4
    bool Short = true;
    bool Figurine = false;
};

// A square name split into its file and rank parts (style 3 has only the file part, the whole
// number).
struct SquareNameParts {
    std::string File, Rank;
    std::string Full() const { return File + Rank; }
};

// The name of a square of the current geometry in a style (0 = the kind's default).
SquareNameParts SquareName(const Rules& r, int square, int style);

// The number a square gets in style 3. Draughts counts the dark squares row by row, from the
// top row when LongestJump is set and otherwise from the bottom row, right to left.
int SquareNumber(const Geometry& g, int square);

// The text of a move record of the current kind. The short form's disambiguation looks at the
// moves of r's current list (the list generated for r.Current), so the move must belong to that
// position. With display off (game files) the kind's default style and the short form are used
// and settings is ignored; with display on the settings apply and the en-passant suffix "ep"
// and the draughts mark "." (a man one row before crowning) are added. captureSign is "x" or
// the multiplication sign. A null move (nullptr) is "--". Check and mate marks are printed from
// the move's Mark byte, which the caller fills with MarkCheck (below) first.
std::string MoveToText(const Rules& r, const uint8_t* move, bool display,
                       const NotationSettings& settings, std::string_view captureSign = "x");

// The game-file text of a chess or Shogi move (as MoveToText with display off) whose short
// form tells its origin apart from the given moves instead of r's current list: the legal
// moves of the position that end on the same square are enough.
std::string StandardMoveText(const Rules& r, const PieceMove& move, const PieceMove* rivals,
                             int count);

// Fills the Mark byte of a move of r's current list as written move text shows it: 1 when the
// move gives check, 2 when it mates, 0 otherwise (made on r.Current, the opponent to move,
// CheckMark with mates looked for, and taken back). Only Chess and Shogi have checks; with
// Illegal on, kings may be left attacked and nothing is a check. r.Current and the generator's
// results are as they were afterwards; other kinds' records are left alone.
void MarkCheck(Rules& r, uint8_t* move);

// Reads one move text from text[pos] against r's current list and returns the index of the
// chosen move, or -1 when none fits. pos is advanced past what was read (leading blanks are
// skipped; a blank or "{" ends the move and is not consumed). style is the square-name style of
// the text (0 = the kind's default, the notation of game files); the short and the long form,
// the windows' marks ("ep", the draughts "."), "0-0" for castling and the multiplication sign
// are all accepted, so every text MoveToText makes reads back to its move.
//
// The list must hold the moves of r.Current (generated; normally filtered for legality). Reading
// works by elimination and overwrites the MovePriority byte of every move in the list (0 marks
// an eliminated move). When a Chess or Shogi text fits two moves of which only one is legal
// (Illegal off), that one is taken. A text without "@" prefers a move on the board to a drop,
// and a Shogi text without a promotion letter prefers the move that does not promote.
// Problems are appended to messages, one line each ending in "\n":
//   "<n> translations for move <text>"   several moves fit; the last of them in list order is
//                                        returned
//   "Can not translate move <text>"      no move fits (-1)
//   "Illegal move format <text so far>"  a character that has no meaning in a move text; it
//                                        ends the reading, and what was read before still
//                                        selects the move
// The null move's text "--" gives -1 with no message.
//
// A drop ("@") in a game whose ReuseCaptured switch is off switches it on in r.Geo.Opt and
// generates the list again (GenerateMoves and LegalMoves), so the returned index refers to the
// new list. The caller sees the change in r.Opt() and carries the switch into its game.
int TranslateMove(Rules& r, std::string_view text, size_t& pos, std::string& messages,
                  int style = 0);

// Reads a chess move text of the short standard form ("e4", "Nbd7", "exd8=Q+", "O-O") against
// r.Current without listing every legal move: the index TranslateMove would return for it after
// ListLegalMoves, with the move's record written to `move`. -1 when the text has another form,
// does not name exactly one legal move, or the position is one the quick search does not cover
// (see ChessQuery); the caller then lists the moves and calls TranslateMove, which reads every
// text this function answers the same way. r.List is left alone.
int ReadStandardChessMove(Rules& r, std::string_view text, PieceMove& move);

}  // namespace tvx::rules
