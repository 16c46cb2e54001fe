#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "app/core/gameview.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tvx::app {

// What the Game Info window shows of the current game.
struct GameInfoContent {
    bool Enabled = false;  // a document is open
    QString FileName;
    QString GameType;             // "Chess (8 × 8)"
    std::array<QString, 6> Tags;  // Event, Site, Date, Round, White, Black
    int Outcome = 0;              // 0 "*", 1 "1-0", 2 "1/2-1/2", 3 "0-1"
    QString Ending;               // why the game ended, with its "Termination" tag; empty if untold
};

// The "Game Info" window: the file name and game type, the six main tags and the result of
// the current game. An edit sets the change mark; "&Apply" hands the fields to the game only
// then, "&OK" applies and closes, "&Close" closes.
class TfGameInfo : public QWidget {
    Q_OBJECT

  public:
    // What the window asks of the program.
    struct Hooks {
        // The current document's name; none while no document is open.
        std::function<std::optional<QString>()> DocumentName;
        // The game's tags or result were changed.
        std::function<void()> Modified;
        std::function<void()> Close;
    };

    TfGameInfo(GameView& view, Hooks hooks, QWidget* parent = nullptr);

    // Fills the fields from the game and clears the change mark.
    void Refresh();
    bool Changed() const { return changed_; }

    // The field of tag i (0 Event .. 5 Black), the result list and the buttons.
    QLineEdit* TagField(int i) const { return tags_[static_cast<size_t>(i)]; }
    QComboBox* Result() const { return result_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* ApplyButton() const { return apply_; }

  private:
    void SetChanged(bool changed);
    void Apply();
    GameInfoContent Content() const;

    GameView& view_;
    Hooks hooks_;
    QLabel* fileName_ = nullptr;
    QLabel* gameType_ = nullptr;
    std::array<QLineEdit*, 6> tags_{};
    QComboBox* result_ = nullptr;
    QLabel* ending_ = nullptr;
    QLabel* mark_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* apply_ = nullptr;
    bool changed_ = false;
    bool filling_ = false;
};

}  // namespace tvx::app
