#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/record.h"
#include "rules/rules.h"

namespace tvx::game {

// The game sheet the print dialog writes: the game's information, a diagram of the displayed
// position and the moves of the displayed line, as text (for a print file or the printer) or as
// rows that a picture or a printed page lays out in columns.

// What the sheet holds: the print dialog's "Game Info", "Diagram", "Moves" and "Time" buttons.
struct SheetParts {
    bool GameInfo = true;
    bool Diagram = true;
    bool Moves = true;
    bool Time = true;  // each move is followed by the time spent on it, where known
};

// Every print file starts with this header: a first line beginning with the 32-character
// signature, then lines that say what the file is. The header alone is long enough (256 bytes
// or more) for the file to be recognised as a print file however little is printed into it.
std::string PrintFileHeader();
inline constexpr std::string_view PrintFileSignature = "Tavlix print file (game sheets) ";
static_assert(PrintFileSignature.size() == 32);
// Whether existing content is a print file, which may be appended to or rewritten: at least
// 256 bytes, the first line starting with the signature.
bool IsPrintFile(std::string_view content);

// One row of the move part: the move number ("12"), the first player's move and the second
// player's. A line that starts with the second player shows "..." in place of the first
// player's move; the last row may lack the second player's move.
struct SheetRow {
    std::string Number;
    std::string First;
    std::string Second;
};

// The game's information: "Event: ...", "Site: ...", "Date: ...", "Round: ...", "White: ...",
// "Black: ...", "Result: ..." for the tags that are known (not empty and not "?"; a result
// "*" tells nothing either).
std::vector<std::string> SheetInfoLines(const TGame& game);

// The displayed line of the game from its start position, one row per full move, each move in
// the game files' notation with its check mark, with the time spent when parts.Time is set.
// r is set up for the game's kind and rules; its current position is overwritten.
std::vector<SheetRow> SheetMoveRows(rules::Rules& r, const TGame& game, bool times);

// The board of r.Current as a text diagram in the box-drawing characters of the PC code page
// 437: a frame with one two-character cell per column, the dark squares (column + row even)
// showing the draughts pieces (1: two full blocks, 2: "MM", -1: two shaded blocks, -2: "WW"),
// everything else blank; CR LF line ends, then an empty line. Boards of any width are drawn
// with as many cells as they have columns.
std::string TextDiagram(const rules::Rules& r);

// The move part as text: "12. " before each move of the first player, a blank after it and a
// line end after the second player's move and after the last move. A line that starts with the
// second player begins with its number and " . . .       ".
std::string TextMoves(const std::vector<SheetRow>& rows);

// The three parts of the text sheet, each empty when not asked for: the information (ending
// with an empty line), the diagram of the displayed position, the moves.
struct SheetTexts {
    std::string Info;
    std::string Diagram;  // in code page 437
    std::string Moves;
};
SheetTexts TextSheetParts(const TGame& game, const SheetParts& parts);

// The whole text sheet of a game: its parts in the order information, diagram, moves.
std::string TextSheet(const TGame& game, const SheetParts& parts);

}  // namespace tvx::game
