#pragma once

#include <cstdint>

#include "engine/book.h"
#include "game/record.h"
#include "rules/rules.h"

namespace tvx::game {

// The opening of a game's main line: the first opening-list line through the last position of
// the main line (start included) that the list knows; 0 when none, when the list is not loaded
// or when the game is not standard chess. r must already be set up for the game's kind and
// rules: it is not set up here, because that would rebuild the caller's rules state (the
// current game's, or the writer's own). r's current position is left as it was; its move list
// is not.
uint16_t FindOpening(const TGame& game, rules::Rules& r, const engine::OpeningBook* book);

}  // namespace tvx::game
