/*
 * Shows what a choice of game options leads to: the options in force, the board geometry with its
 * list of squares, and the start position with its side to move and key. Everything after the
 * options are read comes from the Rules object once SetupGame has run. A --fen is not read here,
 * so Finish rejects it.
 */
#include <cctype>
#include <iomanip>
#include <memory>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "rules/rules.h"

namespace tvx::cli {

namespace {

// The switches print as 0 or 1.
void WriteOpt(std::ostream& out, rules::GameKind kind, const rules::TGameOpt& o) {
    out << "TGameOpt: Kind=" << rules::KindName(kind) << " Name=\"" << o.Name << "\""
        << " SquareX=" << o.SquareX << " SquareY=" << o.SquareY << " Shuffle=" << o.Shuffle
        << " Suicide=" << o.Suicide << " ReuseCaptured=" << o.ReuseCaptured
        << " MustCapture=" << o.MustCapture << " Illegal=" << o.Illegal << " Promote=" << o.Promote
        << " LongestJump=" << o.LongestJump << " BackwardJump=" << o.BackwardJump
        << " FastKing=" << o.FastKing << " Fall=" << o.Fall << " LineSize=" << o.LineSize << "\n";
}

// The board from the top row down: piece letters (side 1 in lower case), "." for an empty
// playable square, blanks for cells that are not on the board.
void WriteBoard(std::ostream& out, const rules::Rules& r, const rules::Position& p) {
    const rules::Geometry& g = r.Geo;
    for (int y = g.MaxY; y >= 0; --y) {
        std::string line;
        for (int x = 0; x <= g.MaxX; ++x) {
            // Square 0 stands for coordinates without a square, so the board is not looked up for
            // it.
            const int s = g.SquareAt(x, y);
            const int8_t cell = s == 0 ? rules::OffBoard : p.Board[s];
            std::string text;
            if (cell == rules::OffBoard) {
                text = " ";
            } else if (cell == 0) {
                text = ".";
            } else {
                // The sign of a cell gives the side and its size the piece, so the letter is
                // looked up by the positive code.
                text = r.PieceLetter(cell > 0 ? cell : -cell);
                if (cell < 0) {
                    for (char& c : text)
                        c = static_cast<char>(std::tolower(c));
                }
            }
            line += text;
            if (x < g.MaxX) line += ' ';
        }
        // Blanks for cells off the board would otherwise trail at the end of a row.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << std::setw(2) << y + 1 << "  " << line << "\n";
    }
}

}  // namespace

int SetupCommand(OptionReader& options, std::ostream& out) {
    GameChoice choice = ReadGameChoice(options);
    options.Finish();

    auto r = std::make_unique<rules::Rules>();
    r->SetupGame(choice.Kind, choice.Opt);
    const rules::Geometry& g = r->Geo;

    // Printed from the geometry, not from the choice, to show the options as they stand after
    // setup.
    WriteOpt(out, g.Kind, g.Opt);
    out << "Width: " << g.Width << "\n"
        << "Height: " << g.Height << "\n"
        << "Stride: " << g.Stride << "\n"
        << "FirstSquare: " << g.FirstSquare << "\n"
        << "LastSquare: " << g.LastSquare << "\n"
        << "SquareCount: " << g.SquareCount << "\n"
        << "LongDrawLimit: " << g.LongDrawLimit << "\n";
    out << "SquareList (index: square (x,y)):\n";
    for (int k = 0; k < g.SquareCount; ++k) {
        const int s = g.SquareList[k];
        out << "  " << k << ": " << s << " (" << g.Coords[s].X << "," << g.Coords[s].Y << ")";
        // Six entries a line, with a break after the last one too: 64 squares give ten full lines
        // and one of four.
        if ((k + 1) % 6 == 0 || k + 1 == g.SquareCount) out << "\n";
    }
    out << "Side to move: " << rules::SideName(g.Kind, r->Start.SideToMove) << "\n";
    // The key is padded to 16 hex digits. Base and fill are set back afterwards, since WriteBoard
    // pads its row numbers on the same stream and row 8 would otherwise print as "08".
    out << "Key: " << std::hex << std::setw(16) << std::setfill('0') << r->Start.Key() << std::dec
        << std::setfill(' ') << "\n";
    out << "Start position:\n";
    WriteBoard(out, *r, r->Start);
    return ExitOk;
}

}  // namespace tvx::cli
