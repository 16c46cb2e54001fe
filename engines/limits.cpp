/*
 * Translates the program's level into the limits an engine protocol can state, together with the
 * time to wait for the move; levels without such words are turned away first.
 */
#include "engines/limits.h"

#include <algorithm>

namespace tvx::engines {

bool ProtocolExpresses(const engine::Level& level) {
    using namespace engine::LevelType;
    const uint8_t type = level.Type;
    return type == FixedDepth || type == TimeControl || (type >= Minimal && type <= Maximal);
}

std::string RefusedLevelText(const engine::Level& level) {
    return "the engine protocol can not express the level \"" + engine::LevelText(level, true) +
           "\"";
}

std::optional<ProtocolLevel> LevelForProtocol(const engine::Level& own,
                                              const std::array<engine::Level, 2>& levels,
                                              const engine::LevelClockState& clock) {
    if (!ProtocolExpresses(own)) return std::nullopt;
    ProtocolLevel result;
    SearchLimits& limits = result.Limits;
    if (own.Type == engine::LevelType::FixedDepth) {
        // WaitMs keeps its default of 60000 here and for nodes, as neither says anything about
        // time.
        limits.Depth = std::max<int>(1, own.Depth);
    } else if (own.Type == engine::LevelType::TimeControl) {
        const engine::LevelLimits budget = engine::UpdateLevelLimits(levels, clock);
        for (size_t side = 0; side < 2; ++side) {
            // A negative allowance leaves that side's clock and increment unset.
            if (budget.Allowance[side] < 0) continue;
            // An allowance of 300000 ms with 120000 used leaves 180000; an overdrawn clock is
            // given as 0.
            const int64_t left =
                std::max<int64_t>(0, int64_t{budget.Allowance[side]} - clock.Used[side]);
            (side == 0 ? limits.WhiteMs : limits.BlackMs) = left;
            (side == 0 ? limits.WhiteIncrementMs : limits.BlackIncrementMs) = levels[side].IncTime;
        }
        if (own.ControlMoveCount[0] > 0) limits.MovesToGo = std::max(1, budget.MovesToGo);
        // Side 1 is Black, as in the loop above.
        const int64_t left = clock.SideToMove == 1 ? limits.BlackMs : limits.WhiteMs;
        result.WaitMs = std::max<int64_t>(0, left);
        result.ClockLeftMs = left;
    } else if (own.ByNodes != 0) {
        limits.Nodes = std::max<int64_t>(1, own.Nodes);
    } else {
        limits.MoveTimeMs = std::max<int64_t>(1, own.Time);
        // For 5000 ms a move, WaitMs is 5000 and GraceMs of it adds 1500.
        result.WaitMs = limits.MoveTimeMs;
        result.MoveTimeMs = limits.MoveTimeMs;
    }
    return result;
}

}  // namespace tvx::engines
