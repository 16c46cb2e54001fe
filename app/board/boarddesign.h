#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "game/settings.h"
#include "rules/gamekind.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tvx::app {

// Everything the board design edits: the nine fills, the pieces and the players' visibility.
struct BoardDesign {
    game::BoardDesignSettings Fills;
    game::PieceSetSettings Pieces;
    std::array<int, 2> Visible{16, 16};
    bool operator==(const BoardDesign&) const = default;
};

// The "Board Design" window: the fills of the board (two colours, pattern, opacity and border
// of each), the piece file of every game kind with the pictures found in it, the piece colours,
// scale, shadows, rounding, the last-move arrow, grid lines and the visibility of each
// player's pieces. Every change shows on both boards at once; OK keeps it (and writes the
// settings), Cancel brings back what was there when the window opened, Default the program's
// design.
class TfBoardDesign : public QDialog {
    Q_OBJECT

  public:
    struct Hooks {
        std::function<BoardDesign()> Current;
        std::function<void(const BoardDesign&)> Apply;
        std::function<void()> Save;
        // The piece pictures a file gives for a kind (an empty path: the kind's default).
        std::function<std::vector<QImage>(rules::GameKind, const std::filesystem::path&)> Pieces;
        std::function<std::optional<QColor>(const QColor& initial, const QString& title)> AskColour;
        std::function<std::optional<std::filesystem::path>(const QString& title)> AskPieceFile;
    };

    explicit TfBoardDesign(Hooks hooks, QWidget* parent = nullptr);

    // Takes the program's design as the one to come back to, and shows it.
    void Start();
    const BoardDesign& Design() const { return design_; }

    // What the colour buttons do once a colour is chosen: colour 0 or 1 of a fill, or piece
    // colour 0-3 (fill -1).
    void SetColour(int fill, int which, const QColor& colour);
    QListWidget* Fills() const { return fills_; }
    QComboBox* Style() const { return style_; }
    QSpinBox* Effect() const { return effect_; }
    QSpinBox* Scale() const { return scale_; }
    QComboBox* Kind() const { return kind_; }
    QLabel* Preview() const { return preview_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* DefaultButton() const { return default_; }

  private:
    void Show();      // the controls from design_
    void ShowFill();  // the selected fill's controls
    void ShowPieces();
    void Changed();  // design_ changed: apply it
    QPushButton* ColourButton(const QString& text, std::function<QColor()> get, int fill,
                              int which);
    game::FillStyle& SelectedFill();

    Hooks hooks_;
    BoardDesign design_, original_;
    bool filling_ = false;
    QListWidget* fills_ = nullptr;
    QComboBox* style_ = nullptr;
    QSpinBox* effect_ = nullptr;
    QSpinBox* border_ = nullptr;
    std::vector<std::pair<QPushButton*, std::function<QColor()>>> swatches_;
    QComboBox* kind_ = nullptr;
    QLineEdit* pieceFile_ = nullptr;
    QLabel* preview_ = nullptr;
    QSpinBox* scale_ = nullptr;
    QCheckBox* shadows_ = nullptr;
    QCheckBox* rounded_ = nullptr;
    QCheckBox* arrow_ = nullptr;
    QCheckBox* grid_ = nullptr;
    std::array<QSlider*, 2> visible_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* default_ = nullptr;
};

}  // namespace tvx::app
