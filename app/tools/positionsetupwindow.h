#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include <memory>

#include "app/core/turnflow.h"
#include "app/drawing/boardrender.h"
#include "game/positioneditor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace tvx::app {

// Setting up a position on the main board: the editor of the game's current position under the
// game's rules, its edits (each once the engine is idle), the board's clicks and letters while
// setting up, saving the position as the game's start position and cancelling.
class PositionSetup {
  public:
    struct Hooks {
        // Whether the set-up window is shown (the board edits then).
        std::function<bool()> WindowShown;
        // An edit was made: the set-up window follows.
        std::function<void()> Edited;
        // The position became the game's start position.
        std::function<void()> Modified;
        std::function<void()> CloseWindow;
    };

    PositionSetup(TurnFlow& flow, Hooks hooks) : flow_(flow), hooks_(std::move(hooks)) {}

    game::PositionEditor& Editor();
    // The rules of the game's kind, holding the position being set up.
    const rules::Rules& Rules() const { return flow_.Rules(); }
    bool Active() const { return editor_ && editor_->Active(); }
    // Runs an edit once the engine is idle, then redraws what shows the position.
    void Edit(const std::function<void(game::PositionEditor&)>& edit);
    // A click on the main board (true when it edited) and Shift with a piece's letter (true
    // when it picked the piece a click puts down).
    bool BoardClick(const BoardLayout::Hit& hit, int square, bool right);
    bool Letter(char letter);
    // The edited position becomes the game's start position.
    void Save();
    // The position before the set-up again, the window closed.
    void Cancel();
    // Set-up mode ends without restoring (the position was replaced).
    void Leave();

  private:
    TurnFlow& flow_;
    Hooks hooks_;
    std::unique_ptr<game::PositionEditor> editor_;
};

// The "Position Setup" window: the fields of the position being set up on the main board (side
// to move, move number, en-passant square, castling, the long-draw counter, the position text
// and the piece a click puts down) and the buttons Save, Cancel, Clear, Default, Start
// Position, the four shifts, the two mirrors and the colour swap. Every edit goes through the
// program (which stops the engine first and redraws the boards) and the fields follow.
class TfPositionSetup : public QWidget {
    Q_OBJECT

  public:
    // Edits go through the set-up (which redraws everything, this window too). The screen's up,
    // down, left and right as board directions (the board may be turned).
    using Direction = std::function<std::pair<int, int>(int dx, int dy)>;
    TfPositionSetup(PositionSetup& setup, Direction boardDirection, QWidget* parent = nullptr);

    // Fills every field from the position, except the one being typed in.
    void Refresh();

    QComboBox* SideToMove() const { return side_; }
    QSpinBox* MoveNumber() const { return moveNumber_; }
    QComboBox* EnPassant() const { return enPassant_; }
    QCheckBox* Castling(int i) const { return castling_[static_cast<size_t>(i)]; }
    QSpinBox* LongDraw() const { return longDraw_; }
    QLineEdit* Fen() const { return fen_; }
    QComboBox* Figure() const { return figure_; }
    // The buttons by name: "Save", "Cancel", "Clear", "Default", "StartPosition", "Up", "Down",
    // "Left", "Right", "MirrorVertical", "MirrorHorizontal", "SwapColors".
    QToolButton* Button(const QString& name) const;

  private:
    QToolButton* AddButton(const QString& name, const QString& hint, const QIcon& icon,
                           const QString& glyph, std::function<void()> run);
    void Edit(const std::function<void(game::PositionEditor&)>& edit);

    PositionSetup& setup_;
    Direction boardDirection_;
    QComboBox* side_ = nullptr;
    QSpinBox* moveNumber_ = nullptr;
    QComboBox* enPassant_ = nullptr;
    QLabel* enPassantCaption_ = nullptr;
    QLabel* castlingCaption_ = nullptr;
    std::array<QCheckBox*, 4> castling_{};
    QSpinBox* longDraw_ = nullptr;
    QLabel* longDrawLimit_ = nullptr;
    QLineEdit* fen_ = nullptr;
    QLabel* fenProblem_ = nullptr;
    QComboBox* figure_ = nullptr;
    QWidget* buttons_ = nullptr;
    bool filling_ = false;
    bool keepFen_ = false;  // the position text was just typed: the field keeps it
};

}  // namespace tvx::app
