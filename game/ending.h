#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/record.h"
#include "rules/rules.h"

namespace tvx::game {

// The standard "Termination" tag's value for the way a game ended: "time forfeit" for a flag
// fall, "normal" for every other end (the rules, a resignation, a draw agreed).
std::string_view TerminationOf(uint8_t endState);

// The end state of a record's displayed line: its moves replayed from the start position on r
// (repetitions counted), then the game-end test of the position it reaches. rules::GameGoesOn
// when the rules do not end the game there.
uint8_t LineEndState(rules::Rules& r, const TGame& g);

// Why a finished game ended, in the game's words: what the rules say of the displayed line's last
// position ("checkmate", "draw by repetition", ...); otherwise what the "Termination" tag and the
// result tell ("time forfeit"; "resignation" or "draw agreed" for a normal end; "adjudication",
// "illegal move", "engine crashed" as they stand). Empty for a game without a result, or when the
// record does not tell.
std::string EndDescription(rules::Rules& r, const TGame& g);

}  // namespace tvx::game
