#pragma once

#include <cstdint>

#include "rules/rules.h"

namespace tvx::game {

// Plays a stored move on r.Current as every replay of a record does (navigation, writing,
// opening classification): the legal moves of the position are generated into r's list and
// entry `move` is made, or the side passes (NullMove, or an index the list does not have);
// then the side to move switches and the ply counter advances. Returns whether a real move was
// made. r's list holds the legal moves of the position before the move afterwards.
bool ReplayMove(rules::Rules& r, uint16_t move);

// The same when r's list already holds the legal moves of r.Current (as ReplayMove leaves it,
// or after a caller generated them): entry `move` is made without generating again.
bool PlayListedMove(rules::Rules& r, uint16_t move);

}  // namespace tvx::game
