#pragma once

#include "rules/position.h"

namespace tvx::rules {

class Rules;

// The generators of the kinds that do not share the chess framework. Each writes the moves of
// the side to move of r.Current into r.List (records of the kind's size), sets
// r.Gen.GenMoveCount, the two evaluation sums r.Gen.Sum (indexed by side), r.Gen.StaticEval,
// r.Gen.CaptureFlag, r.Gen.PromotionFlag and r.Gen.MaxPriority, and leaves the position and the
// side to move as they were.
void GenerateDraughts(Rules& r);
void GenerateLineGame(Rules& r);  // Gomoku: free placement, and falling stones with Fall on
void GenerateJungle(Rules& r);
void GenerateExplosion(Rules& r);

// The legal chess moves of r.Current on an eight-by-eight board with a single king of the side
// to move, as ListLegalMoves defines them, written to r.List with the generator state a listing
// leaves. Returns false without changing anything for the positions and rules it leaves to the
// general listing: other board sizes, no king or several, kings as ordinary pieces, compulsory
// captures and drops.
bool ListLegalChess8(Rules& r);

// Explosion: adds an atom of the side to move on the move's square and lets the cell burst.
void MakeExplosionMove(Rules& r, const StoneMove& m);

}  // namespace tvx::rules
