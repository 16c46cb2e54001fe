#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/record.h"
#include "rules/gamekind.h"
#include "rules/position.h"
#include "rules/rules.h"
#include "support/file.h"

namespace tvx::game {

// HTML diagram pages: the games of a file shown as board diagrams, a few to a page, each page
// with the solutions of its diagrams (their game text) and a navigation row, plus an
// "index.html" that forwards to the last page.
//
// The page author gives three texts: the page list (one line per page: a description, a tab
// and the number of diagrams on the page), the page template and the diagram template. The
// templates hold placeholders that are replaced in a fixed order, every occurrence, searching
// on behind each inserted text:
//
//   page:     %Id  %Description  %Diagrams  %Solution  %Content
//   diagram:  %DiagramId  %DiagramDescription  %DiagramFEN  %DiagramFile  %Solution
//
// The page list and the templates are the author's own and go into the pages as they are.
// Everything taken from a game (its "Comment" tag, the tags of the caption, the comments and
// the rest of its game text, its position text) is escaped, and its "%" written as a character
// reference, so a game file can neither add markup to a page nor fill in a placeholder.
//
// The diagrams are grids of small images, one per square and per border cell, all named by the
// functions below, which "Generate Figures" uses to name the images it draws. The pages refer
// to them as "/F/<name>.png": the pages are meant to be served from a site whose root holds the
// folder F/.

// ---- The images of a diagram ----

// The letter of a square's colour in a diagram: "w" when its row counted from the top plus its
// column is even, otherwise "b".
char SquareColourLetter(const rules::Geometry& geo, int x, int y);
// A square's image: "w" or "b" for the first or the second player's piece, the piece's letter
// in lower case and the square's colour letter ("wpb": a first player's pawn on a dark
// square); an empty square is its colour letter alone.
std::string SquareFigure(rules::GameKind kind, int code, char colour);
// The label of a column and a row on the border of a diagram: the kind's square names ("a" and
// "1" in chess, "1" and "a" in Shogi). Draughts names its squares by number, which labels no
// column or row; its borders take the chess labels.
std::string FileLabel(rules::GameKind kind, int x);
std::string RankLabel(rules::GameKind kind, int y);
// The square-name style of those labels (1 chess, 2 Shogi, 4 numbers from 0), for drawing them.
int BorderLabelStyle(rules::GameKind kind);
// The border images: a column's label with "u" (above the board) or "d" (below), a row's label
// with "l" (left) or "r" (right), and the corners "lu", "ld", "ru", "rd"; the right corners
// carry the side to move: "rub" when the second player moves, "rdw" when the first does. On
// boards wide enough to have the columns "l" and "r" their images would be named like the
// corners; they get an "f" before them ("flu", "frd").
std::string FileFigure(rules::GameKind kind, int x, bool top);
std::string RankFigure(rules::GameKind kind, int y, bool left);
std::string CornerFigure(bool right, bool top, int sideToMove);
// The image of a cell inside the board that is not part of it (the Jungle's river): the empty
// name, so the pages refer to "/F/.png".
inline constexpr std::string_view OffBoardFigure = "";
// The cell sizes in pixels: board cells are square, border cells this thick.
inline constexpr int FigureCell = 40;
inline constexpr int FigureBorder = 20;

// The image markup of a position: one <img> per cell of the board and its border, row by row
// from the top border down, each row ended by "<br />". The rules give the geometry of the
// position's kind.
std::string DiagramMarkup(const rules::Rules& rules, const rules::Position& position);

// ---- Pages ----

// One page of the page list.
struct PageLine {
    std::string Description;
    int Diagrams = 2;
};
// Reads the page list: a line without a tab is all description and keeps the number of the line
// before it (2 for the first); so does a number that cannot be read.
std::vector<PageLine> ReadPageList(std::string_view text);

// The caption of a game under its solution: "White - Black, Event, Site, Date", each part only
// when known (not empty and not "?"), the players when either is known. Escaped for the page.
std::string GameCaption(const TGame& game);

// The navigation row of page `current` among `pageCount` pages (counted by the page list's
// lines, written or not): a one-row table of links, the pages counted from the last one down.
std::string PageNavigation(std::string_view baseName, int current, int pageCount);

// The file of page `index` (from 0): the base name, the page's number in three digits,
// ".html".
std::string PageFileName(std::string_view baseName, int index);

// A file the generator made: its name in the document's folder and its content.
struct HtmlFile {
    std::string Name;
    std::string Content;
};

struct HtmlDiagramTexts {
    std::string BaseName;  // the document's file name without extension
    std::string PageTemplate;
    std::string DiagramTemplate;
    std::string PageList;
    bool PageListFound = true;  // without it no page is made
};

// Makes the pages of a collection's games in file order: the pages, then "index.html", which
// forwards to the last page written (to the page list's file when none was). Games are taken
// until they or the page list's lines run out.
std::vector<HtmlFile> MakeHtmlDiagramPages(const std::vector<const TGame*>& games,
                                           const HtmlDiagramTexts& texts);

// ---- Files ----

// Where the pages come from and go.
struct HtmlDiagramJob {
    std::filesystem::path DocumentFile;  // the game file: its folder and base name
    std::filesystem::path DataFolder;    // the program's Data/ folder with the templates
};

struct HtmlDiagramResult {
    std::vector<std::string> Written;  // the files written, in order
    std::vector<std::string> Failed;   // the files that could not be written
    bool DefaultTemplate = false;      // the page template came from the Data/ folder
    bool PageListFound = false;
};

// Reads the templates and the page list, makes the pages and writes them beside the document.
// The page template is the document folder's "Template.html", or the Data/ folder's when the
// document's folder has none; the diagram template is the Data/ folder's "Diagram.html"; the
// page list is the base name + ".txt". A missing template reads as empty text. A file that
// cannot be written goes to the retry prompt; one given up is listed and the others are still
// written.
HtmlDiagramResult WriteHtmlDiagrams(const std::vector<const TGame*>& games,
                                    const HtmlDiagramJob& job,
                                    const support::RetryPrompt& prompt = {});

}  // namespace tvx::game
