#pragma once

#include <array>
#include <cstdint>

#include "rules/gamekind.h"

namespace tvx::rules {

struct Coord {
    int16_t X = -1;
    int16_t Y = -1;
    bool operator==(const Coord&) const = default;
};

// Step-table row: signed 16-bit entries; how many are used depends on the kind.
using StepRow = std::array<int16_t, 32>;

// Board geometry of the current game: square numbering inside the 512-cell board array, the
// ordered list of playable squares, the per-side step table and the derived per-game values.
// Everything here is derived from the kind and its TGameOpt by the set-up of the rules object.
struct Geometry {
    GameKind Kind = GameKind::None;
    TGameOpt Opt;

    int Width = 2, Height = 2, MaxX = 1, MaxY = 1;
    int Stride = 3;  // Width + 1; +1 for Chess (knight jumps); +1 for Draughts of odd Width
    int Pad = 1;     // spare rows below and above the board: 2 for Chess and Shogi
    int FirstSquare = 0, LastSquare = 0;
    int MoveSize = 0, MoveSizeLog = 0;
    int LongDrawLimit = 0;
    int MaxGameLength = 0, AverageGameLength = 0;  // expected game length, for time allocation
    bool PieceMoves = false;     // the search looks for repetitions inside its tree
    bool StandardChess = false;  // only then is the opening book used
    int MustCaptureLevel = 1;

    // Playable squares in the kind's fixed order: reversing the list maps every square to its
    // mirror square for the opponent.
    std::array<uint16_t, BoardCells> SquareList{};
    int SquareCount = 0;
    std::array<Coord, BoardCells> Coords{};
    // Runs of eight list entries (indexes 8c to 8c + 7) whose squares are eight neighbouring
    // cells of the board array in some order, as every rank of an eight-file chess board: the
    // generator reads such a run with one load. RunCell[c] is the run's lowest cell (-1: not
    // such a run); RunOrders[RunOrder[c]] maps the cells' bits in cell order (bit o for cell
    // RunCell[c] + o) to list order (bit b for entry 8c + b). A board has at most two orders.
    static constexpr int MaxRuns = BoardCells / 8;
    std::array<int16_t, MaxRuns> RunCell{};
    std::array<uint8_t, MaxRuns> RunOrder{};
    std::array<std::array<uint8_t, 256>, 2> RunOrders{};
    // Every run of the list is such a run (and the list has whole runs only); RunRank[c] is
    // then the row of run c's cells, when they lie in one row.
    bool AllRuns = false;
    std::array<int16_t, MaxRuns> RunRank{};

    // Step table: a row per side; the rules object keeps a copy of the side to move's row.
    std::array<StepRow, 2> Steps{};
    // Explosion: number of on-board orthogonal neighbours of each cell (its capacity).
    std::array<uint8_t, BoardCells> Neighbours{};
    // Castling start squares per side: rook on column MaxX, rook on column 0, king.
    std::array<uint8_t, 2> RookSquareMaxX{}, RookSquare0{}, KingSquare{};

    // Square number of (x, y); 0 for a light draughts square. Pure arithmetic: it does not
    // check that the coordinates lie on the board.
    int SquareAt(int x, int y) const {
        if (Kind == GameKind::Draughts) {
            int a = x + y * Stride;
            if (a & 1) return 0;
            return a / 2 + FirstSquare;
        }
        return x + y * Stride + FirstSquare;
    }
    // Coordinates of a square: (-1, -1) below FirstSquare, (Width, Height) above LastSquare.
    Coord SquareXY(int s) const {
        if (s < FirstSquare) return {-1, -1};
        if (s > LastSquare) return {static_cast<int16_t>(Width), static_cast<int16_t>(Height)};
        return Coords[s];
    }
    // List index of a square's mirror square.
    int Mirror(int listIndex) const { return SquareCount - 1 - listIndex; }
};

// Extent of the board array a board of w x h needs for the kind.
int CapacityNeeded(GameKind kind, int w, int h);
// Width (height) lowered by 1 while the board does not fit the kind's array and it is above 1.
int FitWidth(GameKind kind, int width, int height);
int FitHeight(GameKind kind, int width, int height);

// Derives the size values, FirstSquare/LastSquare, flags and game lengths (set-up steps 1, 2).
void DeriveGeometry(Geometry& g, GameKind kind, const TGameOpt& opt);
// Rebuilds SquareList, SquareCount, the coordinate table and the runs from a board: cells
// holding OffBoard are skipped.
void BuildSquareList(Geometry& g, const std::array<int8_t, BoardCells>& board);
// Fills a board with OffBoard and empties the playable cells (the Jungle river stays off).
void FillEmptyBoard(const Geometry& g, std::array<int8_t, BoardCells>& board);
// For every list index k holding a piece, writes its negation at the mirror square.
void MirrorForSide1(const Geometry& g, std::array<int8_t, BoardCells>& board);
// Builds both step-table rows of the kind.
void BuildSteps(Geometry& g);
// Explosion neighbour counts and the expected game lengths (set-up step 11).
void CountNeighbours(Geometry& g, const std::array<int8_t, BoardCells>& board);
// A lower-case file letter and a digit, clamped to the board; 0 for any other text.
int SquareFromName(const Geometry& g, std::string_view text);

}  // namespace tvx::rules
