#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/levels.h"

class QWidget;

namespace tvx::app {

class Dialogs;
class TfLevels;
class TurnFlow;

// The commands of the Levels and Clock menus: which level is edited (the common one or a
// player's), its type, template and times, the level window, the players' clocks and the time
// of a move. Each command works on the current game once asked what it needs.
class LevelCommands {
  public:
    // What the commands tell the main window: the game changed, a status line, the menus'
    // states changed.
    struct Hooks {
        std::function<void()> Modified;
        std::function<void(std::string_view)> Status;
        std::function<void()> MenusChanged;
    };

    LevelCommands(TurnFlow& flow, Dialogs& ask, QWidget& window, Hooks hooks);

    // The level the commands edit: 2 common, 0 player 1, 1 player 2 (players' levels only when
    // the game has them).
    int EditedIndex() const { return edited_; }
    void SetEditedIndex(int index) { edited_ = index; }
    engine::Level& Edited();
    // The edited level changed: the game is modified, the status says the level, the clock
    // takes the level again.
    void Changed();

    void SetLevel(int type);
    void SetTemplate(int index);
    void SetTimes(bool incremental);
    // The level window for the edited level; a type other than 0 comes preselected.
    void ShowWindow(int type);
    bool WindowShown() const;
    void SetPlayerClock(int side);
    void SetMoveTime();

    // The time input for a duration in milliseconds; none when cancelled.
    std::optional<int64_t> AskMilliseconds(const QString& caption, int64_t value, int64_t max,
                                           int64_t defaultValue = 0);

  private:
    TurnFlow& flow_;
    Dialogs& ask_;
    QWidget& window_;
    Hooks hooks_;
    QPointer<TfLevels> levels_;
    int edited_ = 2;
};

}  // namespace tvx::app
