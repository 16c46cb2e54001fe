#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/levels.h"
#include "engines/uci.h"

namespace tvx::engines {

// A level in force as an engine protocol says it, and how long the program waits for the move.
struct ProtocolLevel {
    SearchLimits Limits;
    // The engine's own time for the move (its clock or its time per move); the program waits
    // that long and a grace for what lies between the engine and the program.
    int64_t WaitMs = 60000;
    // Under a time control, what is left on the mover's clock as the search starts.
    std::optional<int64_t> ClockLeftMs;
    // With a time per move, that time.
    std::optional<int64_t> MoveTimeMs;
};

// Whether the engine protocols have words for the level (depth, nodes or time per move, game
// clocks); the levels that aim at mates or think until stopped have none.
bool ProtocolExpresses(const engine::Level& level);
// The text a refusal names the level by.
std::string RefusedLevelText(const engine::Level& level);

// The protocol's limits for the side to move: its level, both levels in force (player 1, player
// 2) and the game clock's state. None when the protocol cannot express the level.
std::optional<ProtocolLevel> LevelForProtocol(const engine::Level& own,
                                              const std::array<engine::Level, 2>& levels,
                                              const engine::LevelClockState& clock);

// The time allowed beyond the wait before an engine that gave no move counts as hung.
inline int64_t GraceMs(int64_t waitMs) {
    return 1000 + waitMs / 10;
}

}  // namespace tvx::engines
