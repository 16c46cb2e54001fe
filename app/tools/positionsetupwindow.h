#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "game/positioneditor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace tvx::app {

// The "Position Setup" window: the fields of the position being set up on the main board (side
// to move, move number, en-passant square, castling, the long-draw counter, the position text
// and the piece a click puts down) and the buttons Save, Cancel, Clear, Default, Start
// Position, the four shifts, the two mirrors and the colour swap. Every edit goes through the
// program (which stops the engine first and redraws the boards) and the fields follow.
class TfPositionSetup : public QWidget {
    Q_OBJECT

  public:
    struct Hooks {
        // The editor and the rules of the game's kind.
        std::function<game::PositionEditor&()> Editor;
        std::function<const rules::Rules&()> Rules;
        // Runs an edit of the position; the program then redraws everything, this window too.
        std::function<void(const std::function<void(game::PositionEditor&)>&)> Edit;
        std::function<void()> Save;
        std::function<void()> Cancel;
        // The screen's up, down, left and right as board directions (the board may be turned).
        std::function<std::pair<int, int>(int dx, int dy)> BoardDirection;
    };

    explicit TfPositionSetup(Hooks hooks, QWidget* parent = nullptr);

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

    Hooks hooks_;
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
