#pragma once

#include <QColor>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "app/core/gameview.h"

class QMenu;

namespace tvx::app {

// One move of the displayed line as the Game Moves window draws it.
struct GameMovesCell {
    QString Move;               // in the chosen notation
    QString Marks;              // the short mark texts, each followed by a blank
    bool Alternatives = false;  // the move's list holds other moves too
    QString Time;               // the time spent, empty when unknown
    int Score = 0;              // the stored score from the mover's side; 0 when none
};

// Everything the Game Moves window shows.
struct GameMovesData {
    std::array<QString, 2> Names;         // the "White" and "Black" tags
    std::array<QColor, 2> Fill, Outline;  // the players' piece colours
    int StartPly = 0;  // the start position's ply: odd when the second player moves first
    std::vector<GameMovesCell> Moves;
    int Current = 0;  // moves played to reach the position shown (0: the start position)
    QString After;    // after the last move: the result, or " . . ."
    QString Ending;   // why the game ended, on a row of its own under the moves; empty if untold
    QString Sample;   // a long move text of the kind: sets the move columns' width
    bool ShowTime = false;
    bool ShowProfile = false;
};

// The "Moves" window: the moves of the displayed line in two columns, one per player, under a
// header with the players' names in their colours; the number of each full move on the left;
// after each move its marks, with "View Time / Move" its time, and with "View Evaluation
// Profile" a bar for its score. A move with alternatives has a small black square in its
// corner; the current move is filled with the selection colour. A click (or dragging with the
// button held) goes to a move, the right-click menu is the Moves menu with "Scroll to Actual
// Move"; the current move is kept in view.
class TfGameMoves : public QScrollArea {
    Q_OBJECT

  public:
    // The Moves menu.
    TfGameMoves(GameView& view, QMenu* menu, QWidget* parent = nullptr);

    // Reads the line again and redraws; scrolls to keep the current move visible.
    void Refresh();
    // Scrolls so that the current move's row is the first row shown.
    void ScrollToActualMove();

    const GameMovesData& Data() const { return data_; }
    // The picture's geometry (canvas coordinates).
    QRect CellRect(int move) const;   // the cell of move i (0-based)
    QRect NumberRect(int row) const;  // the number cell of a row
    int RowCount() const;
    // The profile bar of move i: its rectangle, empty when the move draws none.
    QRect BarRect(int move) const;
    // The signed length of a profile bar for a score (negative: to the left).
    static int BarLength(int score, bool firstPlayer);
    // What a click at a canvas point does: the moves to go to, or -1 (nothing).
    int TargetAt(const QPoint& point) const;
    QWidget* Canvas() const;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    class Picture;
    void Layout();
    int CellIndex(int move) const { return move + data_.StartPly % 2; }
    // The displayed line as the window draws it.
    GameMovesData Content();

    GameView& view_;
    QMenu* menu_ = nullptr;
    GameMovesData data_;
    Picture* canvas_ = nullptr;
    // Geometry, recomputed with the data.
    int rowHeight_ = 16, header_ = 16, numberWidth_ = 40, moveWidth_ = 64;
};

}  // namespace tvx::app
