#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rules.h"

namespace tvx::engines {

// A move in the chess engine protocol's text: origin and destination square, a promotion's piece
// in lower case ("e7e8q"), a drop as piece "@" square ("N@f3"); castling is the king's move
// ("e1g1").
std::string UciMoveText(const rules::Rules& r, const uint8_t* record);

// Which of the moves (records of r's move size, one after the other) the text names; -1: none.
int FindUciMove(const rules::Rules& r, std::span<const uint8_t* const> records,
                std::string_view text);

}  // namespace tvx::engines
