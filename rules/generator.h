#pragma once

#include <array>
#include <cstdint>

#include "rules/gamekind.h"

namespace tvx::rules {

// Room for the moves of one generation. The largest lists (a drop game with a full hand) stay
// well below this.
inline constexpr int MaxMoves = 1024;
inline constexpr int MaxMoveBytes = 32;  // the largest record (draughts)

// What one generation leaves behind besides the move list. Every generation overwrites it;
// callers copy what they need.
struct GeneratorState {
    // Per side: how many of that side's pieces attack each square. Sliders also count the
    // square just behind an enemy king they attack. A generation writing moves makes only the
    // enemy's map (the side to move's own is not needed for its moves or its score); with
    // WriteMoves off both are made. A listing (ListLegalMoves) leaves both maps as they were.
    std::array<std::array<uint8_t, BoardCells>, 2> Attacks{};
    // 0 until the side's first capture is generated, then the must-capture level (1 or 2).
    std::array<uint8_t, 2> CaptureSeen{};
    // Bit 1: a promotion move was generated for the side.
    std::array<uint8_t, 2> PromotionSeen{};
    // The side's king is attacked (or was captured by a generated move of the other side).
    std::array<uint8_t, 2> InCheck{};
    // Chess and Shogi: the kings each side's pass met (counted up to four) and the squares of
    // the first four. The legality filter reads them for the list the generation made.
    std::array<uint8_t, 2> KingCount{};
    std::array<std::array<int16_t, 4>, 2> KingSquares{};
    // Evaluation sums per side, and the static score from the side to move's point of view.
    std::array<int, 2> Sum{};
    int16_t StaticEval = 0;
    uint8_t CaptureFlag = 0;    // CaptureSeen of the side to move
    uint8_t PromotionFlag = 0;  // PromotionSeen of the side to move
    uint8_t MaxPriority = 0;    // the largest MovePriority written
    int GenMoveCount = 0;       // records written by the last writing generation
    int MoveCursor = 0;         // next record index while generating
    bool Writing = false;       // records are written in the current pass
    // Line games: the side that just moved has completed a line. The game is over and the side
    // to move has lost, although empty cells are still listed as moves.
    uint8_t LineComplete = 0;

    // The start of a generation of a kind without captures that must be made and without
    // promotions: no forced-move flags, no checks, empty sums, an empty list being written.
    void StartPlainGeneration() {
        Sum = {0, 0};
        InCheck = {0, 0};
        CaptureSeen = {0, 0};
        PromotionSeen = {0, 0};
        CaptureFlag = 0;
        PromotionFlag = 0;
        MaxPriority = 0;
        LineComplete = 0;
        Writing = true;
        MoveCursor = 0;
        GenMoveCount = 0;
    }
};

}  // namespace tvx::rules
