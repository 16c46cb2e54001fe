#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/reports.h"
#include "rules/rules.h"

namespace tvx::cli {

// Writes one move of the rules object's current list.
using MoveWriter = std::function<std::string(const rules::Rules&, const uint8_t* move)>;

// The moves of a reported line as texts, replayed from the root position it was found for: the
// root list holds the legal moves, deeper lists the generated ones, as in the search. A move
// number outside its list or an illegal move ends the line. The rules object's position and list
// are restored.
std::vector<std::string> LineMoveTexts(rules::Rules& r, const rules::Position& root,
                                       const engine::LineRecord& line, const MoveWriter& write);

}  // namespace tvx::cli
