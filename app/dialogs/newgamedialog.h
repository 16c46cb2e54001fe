#pragma once

#include <QDialog>
#include <array>

#include "game/settings.h"
#include "rules/gamekind.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QPushButton;

namespace tvx::app {

// The "New Game" dialog: the game kind, the board size and the rule switches of the next game.
//
// It keeps one rule set per kind (the new-game settings), so switching "Game Type" back and forth
// keeps each kind's own choices. All editing happens on a working copy; "&OK" writes the copy
// back into the settings it was made with and accepts, "&Cancel" leaves them as they were. The
// caller then makes the game from Kind() and Options().
//
// The working copy is taken when the dialog is made, so a dialog serves one showing: make a new
// one each time.
//
// Invariants kept after every change:
// - "Variantion" selects the preset whose rules equal the kind's rule set in every field but the
//   name, or nothing when none does;
// - the rule set's Name is the name of that preset, or empty when none is selected, so a game
//   never carries a preset name its rules no longer match;
// - the board fits the kind's board array (a changed width lowers the height, a changed height
//   lowers the width).
class TfNew : public QDialog {
    Q_OBJECT

  public:
    TfNew(game::NewGameSettings& settings, QWidget* parent = nullptr);

    // The chosen kind and its rule set (valid after "&OK"; while open, the current choice).
    rules::GameKind Kind() const { return working_.GameType; }
    rules::TGameOpt Options() const { return Current(); }

  private:
    // The two-state rule switches, in the order of the "Options" box.
    enum Switch {
        SuicideSwitch,
        ReuseCapturedSwitch,
        MustCaptureSwitch,
        PromoteSwitch,
        IllegalSwitch,
        LongestJumpSwitch,
        BackwardJumpSwitch,
        FastKingSwitch,
        FallSwitch,
        SwitchCount
    };
    static bool& SwitchOf(rules::TGameOpt& opt, int which);

    void BuildControls();
    // Fills every control from the working copy: kind, presets, sizes, switches, visibility.
    void ShowKind();
    // Shows the shuffle number: "No suffle" for 0, the list entry or the typed number otherwise.
    void ShowShuffle();
    void ShowVisibility();
    // Recomputes the "Variantion" selection (and the rule set's name) from the rules.
    void MatchPreset();
    void UpdateOk();

    void GameTypeChanged(int index);
    void VariantChosen(int index);
    void WidthChanged(int index);
    void HeightChanged(int index);
    void ShuffleEdited(const QString& text);
    void LineSizeChanged(int index);
    void SwitchToggled(int which, bool on);
    void OkClicked();

    rules::TGameOpt& Current() { return working_.Options[static_cast<size_t>(working_.GameType)]; }
    const rules::TGameOpt& Current() const {
        return working_.Options[static_cast<size_t>(working_.GameType)];
    }

    game::NewGameSettings& settings_;
    game::NewGameSettings working_;

    QFormLayout* form_ = nullptr;
    QComboBox* gameType_ = nullptr;
    QComboBox* variant_ = nullptr;
    QComboBox* width_ = nullptr;
    QComboBox* height_ = nullptr;
    QComboBox* shuffle_ = nullptr;
    QComboBox* lineSize_ = nullptr;
    std::array<QCheckBox*, SwitchCount> switches_{};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace tvx::app
