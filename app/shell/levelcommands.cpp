// The commands of the Levels and Clock menus.
#include "app/shell/levelcommands.h"

#include <algorithm>

#include "app/core/qtext.h"
#include "app/core/turnflow.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/levelsdialog.h"
#include "game/clock.h"
#include "rules/notation.h"

namespace tvx::app {

// Edits the thinking levels, clocks and move times of the current game. Edited() picks one of the
// game's three levels; the level commands and the level window write through it and then call
// Changed(), which brings clock, limits, views and menus in step. The clock and move time commands
// go to the flow's clock directly instead. The level window and the clock input stay open, so
// their callbacks check for a game and fetch it again each time.
LevelCommands::LevelCommands(TurnFlow& flow, Dialogs& ask, QWidget& window, Hooks hooks)
    : flow_(flow), ask_(ask), window_(window), hooks_(std::move(hooks)) {}

bool LevelCommands::WindowShown() const {
    // The window deletes itself on closing, which sets the QPointer to null, so a closed window
    // reads as not shown.
    return levels_ != nullptr && levels_->isVisible();
}

// ---- Clock commands ----

std::optional<int64_t> LevelCommands::AskMilliseconds(const QString& caption, int64_t value,
                                                      int64_t max, int64_t defaultValue) {
    return ask_.AskTime(caption, value, 0, max, defaultValue);
}

void LevelCommands::SetPlayerClock(int side) {
    if (!flow_.HasGame()) return;
    game::TGame& g = flow_.Game().Game();
    const QString caption = Q(rules::SideName(g.Kind, side)) + " Clock";
    // The input stays open beside the clock: every Apply sets the clock, OK also sounds.
    ask_.ShowTime(
        caption, g.ClockStart[static_cast<size_t>(side)], 0, game::MaxTimeInput, 0,
        [this, side](int64_t ms) {
            // Apply can come long after the input was opened, so the clock is set on the game and
            // ply that are current then.
            if (!flow_.HasGame()) return;
            flow_.Clock().SetPlayerClock(flow_.Game().Game(), flow_.Game().CurrentPly(), side,
                                         static_cast<int32_t>(ms));
        },
        [this] {
            flow_.PlayGameSound(SoundEvent::SetClock);
            hooks_.Modified();
        });
}

void LevelCommands::SetMoveTime() {
    if (!flow_.HasGame()) return;
    game::MoveNode* node = flow_.Game().CurrentNode();
    // Without a current move node there is no time to edit.
    if (node == nullptr) return;
    const auto ms = AskMilliseconds("Move Time", node->Time, 359999999);
    if (!ms) return;
    node->Time = static_cast<int32_t>(*ms);
    // The clock totals depend on the move times, so they are worked out again after the change.
    flow_.Clock().RecomputeClockTotals(flow_.Game().Game(), flow_.Game().CurrentPly());
    hooks_.Modified();
    flow_.Slots().RequestRefresh(ReportSlots::GameMoves);
}

// ---- Levels ----

engine::Level& LevelCommands::Edited() {
    game::TGame& g = flow_.Game().Game();
    // Without players' levels the index is 2, whatever edited_ says. With them, edited_ 1 gives
    // player 2, while 0 and the initial 2 both give player 1. The result refers into the game, so
    // assigning to it changes the game; a game must exist.
    return g.Levels[static_cast<size_t>(g.PlayerLevels ? edited_ % 2 : 2)];
}

// Call it after the new level is written, since the status text and the clock both read it from
// the game.
void LevelCommands::Changed() {
    hooks_.Modified();
    hooks_.Status(engine::LevelStatusText(Edited()));
    // The clock takes the game's levels again before the limits are worked out.
    flow_.Clock().RecomputeClockTotals(flow_.Game().Game(), flow_.Game().CurrentPly());
    flow_.Clock().UpdateLimits(flow_.Rules().Geo.MaxGameLength,
                               flow_.Rules().Geo.AverageGameLength);
    for (int slot : {18, 19, 20, 21, 22})
        flow_.Slots().RequestRefresh(slot);
    hooks_.MenusChanged();
}

void LevelCommands::SetLevel(int type) {
    if (!flow_.HasGame()) return;
    // Works on a copy, so cancelling any question leaves the game's level as it was, type
    // included.
    engine::Level level = Edited();
    using namespace engine::LevelType;
    switch (type) {
        case FixedDepth: {
            // A stored depth of 0 would lie below the input's minimum, so at least 1 is offered;
            // the cases below raise their values likewise.
            const auto depth = ask_.AskInteger("Fixed Depth", "Depth (plies)",
                                               std::max<int>(1, level.Depth), 1, engine::MaxPly);
            if (!depth) return;
            level.Depth = static_cast<uint8_t>(*depth);
            break;
        }
        case WinIn: {
            // Counted in moves of two plies, hence half of MaxPly.
            const auto moves = ask_.AskInteger("Win In", "Moves", std::max<int>(1, level.WinIn), 1,
                                               engine::MaxPly / 2);
            if (!moves) return;
            level.WinIn = static_cast<uint8_t>(*moves);
            break;
        }
        case Minimal: {
            const auto nodes = ask_.AskInteger(
                "Minimal Nodes", "Nodes", std::max<int64_t>(1, level.Nodes), 1, int64_t{1} << 40);
            if (!nodes) return;
            level.Nodes = *nodes;
            // Marks the limit as nodes; the time-based case below sets it back to 0, or an earlier
            // node limit would linger.
            level.ByNodes = 1;
            break;
        }
        case Hourglass:
        case Average: {
            const auto ms = AskMilliseconds(type == Hourglass ? "Hourglass" : "Time / Move",
                                            std::max<uint32_t>(1000, level.Time), 359999999);
            if (!ms) return;
            level.Time = static_cast<uint32_t>(*ms);
            level.ByNodes = 0;
            break;
        }
        case TimeControl: {
            const auto ms = AskMilliseconds("Time / Game", level.ControlTime[0], 359999999);
            if (!ms) return;
            // One control for the whole game: the other times and all move counts are cleared, so
            // no stage of an earlier control remains.
            level.ControlCount = 1;
            level.ControlTime = {static_cast<uint32_t>(*ms), 0, 0, 0};
            level.ControlMoveCount = {};
            break;
        }
        // The remaining types need no value, so only the type changes.
        default:
            break;
    }
    level.Type = static_cast<uint8_t>(type);
    Edited() = level;
    Changed();
}

void LevelCommands::SetTemplate(int index) {
    if (!flow_.HasGame()) return;
    // Replaces the whole level, type and times included; index must be a valid place in
    // LevelTemplates().
    Edited() = engine::LevelTemplates()[static_cast<size_t>(index)].Value;
    Changed();
}

void LevelCommands::ShowWindow(int type) {
    if (!flow_.HasGame()) return;
    const game::TGame& g = flow_.Game().Game();
    // Follows the same rule as Edited(), so the title names the level that is changed.
    const QString who = !g.PlayerLevels ? "Common" : edited_ % 2 == 0 ? "Player 1" : "Player 2";
    engine::Level level = Edited();
    // Preselects the type in the copy only; the game keeps its type until the window hands back a
    // choice.
    if (type != 0) level.Type = static_cast<uint8_t>(type);
    // Closing the earlier window first keeps a single one open, with levels_ pointing to it.
    if (levels_ != nullptr) levels_->close();
    levels_ = new TfLevels(
        level, who,
        [this](const engine::Level& chosen) {
            if (!flow_.HasGame()) return;
            Edited() = chosen;
            Changed();
        },
        &window_);
    levels_->setObjectName("Levels");
    levels_->setAttribute(Qt::WA_DeleteOnClose);
    levels_->show();
    levels_->raise();
    levels_->activateWindow();
}

void LevelCommands::SetTimes(bool incremental) {
    if (!flow_.HasGame()) return;
    engine::Level& level = Edited();
    // Both offer two seconds as their default.
    const auto ms = AskMilliseconds(incremental ? "Set Incremental Time" : "Set Free Time",
                                    incremental ? level.IncTime : level.FreeTime, 359999999, 2000);
    if (!ms) return;
    (incremental ? level.IncTime : level.FreeTime) = static_cast<uint32_t>(*ms);
    Changed();
}

}  // namespace tvx::app
