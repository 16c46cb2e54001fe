#pragma once

#include <array>
#include <cstdint>

#include "rules/gamekind.h"
#include "rules/geometry.h"
#include "support/random.h"

namespace tvx::rules {

// Static scores are signed 16-bit, from the side to move's point of view, material in
// hundredths of a chess pawn.
using Score = int16_t;

// Material value by piece code 0..17: chess pawn..king, then the Shogi pieces.
inline constexpr std::array<int, MaxPieceCode + 1> PieceValue = {
    0, 100, 237, 234, 444, 876, 350, 72, 110, 100, 170, 200, 200, 200, 200, 200, 454, 664};
// Mobility weight by piece code 0..17.
inline constexpr std::array<int, MaxPieceCode + 1> MobilityWeightBase = {
    0, 6, 10, 6, 4, 1, 5, 8, 15, 25, 40, 45, 45, 45, 45, 45, 50, 60};

inline constexpr int MobilityEntries = 512;

// The engine's style and random-play settings that reshape the evaluation tables. The engine
// options own them; the rules object only reads them when it builds the tables.
struct EvalSettings {
    int StyleMaterial = 100;  // "Style Material-Positional", 0..1000
    int StyleActive = 100;    // "Style Passive-Active", 0..1000
    bool RandomPlay = false;  // "Random Play"
    int RandomValue = 10;     // "Random Value", 1..100: percent of random change

    bool operator==(const EvalSettings&) const = default;
};

// Tables the generators build their sums from. Entries marked perturbed in the builder are
// drawn once per build through Perturb, so random play changes them by up to RandomValue %.
struct EvalTables {
    std::array<uint8_t, BoardCells> Centrality{};
    std::array<uint8_t, MobilityEntries> MobilityBonus{};
    std::array<int, MaxPieceCode + 1> AttackValue{};     // chess and Shogi
    std::array<int, MaxPieceCode + 1> MobilityWeight{};  // chess and Shogi
    std::array<int, BoardCells> ManValue0{};             // draughts man of side 0 (code +1)
    std::array<int, BoardCells> ManValue1{};             // draughts man of side 1 (code -1)
    std::array<int, BoardCells> KingValue{};             // draughts king of either side
    std::array<int, BoardCells> LineValue{};  // Gomoku: free-line lengths through a square
};

// a, or with random play on, a changed at random by up to RandomValue percent:
// (a * (R - random(2R + 1) + 100) + 50) / 100.
int Perturb(int a, const EvalSettings& settings, support::Random& rng);

// Builds every table of the kind from the geometry and the settings. The empty board marks
// which cells are on the board (Gomoku free lines end at the edge).
void BuildEvalTables(const Geometry& g, const std::array<int8_t, BoardCells>& emptyBoard,
                     const EvalSettings& settings, support::Random& rng, EvalTables& t);

}  // namespace tvx::rules
