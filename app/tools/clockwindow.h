#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "app/core/gameview.h"
#include "game/clock.h"

class QLabel;
class QMenu;
class QPushButton;

namespace tvx::app {

// The clock window: a column per player, the first player on the left, each with the player's
// label ("Program" or "External"; a click hands that side to the other kind of player), the
// total and the move time; under them the engine's time plan for the move when "Time Strategy"
// is on. In analog mode two dials take the place of the time labels. The window only shows the
// game clock; its right-click menu is the Clock menu.
class TfClock : public QWidget {
    Q_OBJECT

  public:
    // What the window asks of the program.
    struct Hooks {
        // A click on a side's label.
        std::function<void(int side)> TogglePlayer;
        // The Clock menu, shown on a right click.
        QMenu* Menu = nullptr;
    };

    TfClock(GameView& view, Hooks hooks, QWidget* parent = nullptr);

    // The redraws of the report slots: a side's total, a side's move time, the time plan.
    void RefreshTotal(int side);
    void RefreshMoveTime(int side);
    void RefreshStrategy();
    void RefreshAll();

    // The label texts as shown (tests read them).
    QString TotalText(int side) const;
    QString MoveTimeText(int side) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    class Dial;
    void FitFonts();
    // The player type of a side: true for the program.
    bool IsProgram(int side) const;

    GameView& view_;
    const game::GameClock& clock_;
    Hooks hooks_;
    std::array<QPushButton*, 2> players_{};
    std::array<QLabel*, 2> totals_{};
    std::array<QLabel*, 2> moveTimes_{};
    std::array<Dial*, 2> dials_{};
    QLabel* strategy_ = nullptr;
    char timeSeparator_ = ':';
    char decimalSeparator_ = '.';
};

}  // namespace tvx::app
