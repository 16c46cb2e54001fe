#pragma once

#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "game/settings.h"

class QPushButton;
class QTreeWidget;

namespace tvx::app {

class GameSounds;

// The "Sounds" dialog: every event with its sound file, in two columns; the buttons act on the
// selected rows — choose a file (checked at once), switch on or off, preview, clear — and the
// "Sound" and "Music" switches. "&Apply" hands the list to the game's sounds, "&OK" applies and
// closes, "&Cancel" closes. A double click on a file previews it.
class TfSounds : public QDialog {
    Q_OBJECT

  public:
    struct Hooks {
        std::function<std::optional<std::filesystem::path>()> AskFile;
        // A chosen file that cannot be played, or was repaired: its name and the problem.
        std::function<void(const std::string&)> Report;
    };

    TfSounds(game::SoundSettings& settings, GameSounds& sounds, Hooks hooks,
             QWidget* parent = nullptr);

    // Takes a working copy of the events and the switches and shows them.
    void Start();
    QTreeWidget* Events() const { return events_; }
    QPushButton* Button(const QString& name) const;
    const std::array<game::SoundSettings::Event, 14>& Working() const { return working_; }

  private:
    void ShowRows();
    std::vector<int> SelectedRows() const;
    void Apply();

    game::SoundSettings& settings_;
    GameSounds& sounds_;
    Hooks hooks_;
    std::array<game::SoundSettings::Event, 14> working_{};
    QTreeWidget* events_ = nullptr;
    QPushButton* enable_ = nullptr;
    QPushButton* sound_ = nullptr;
    QPushButton* music_ = nullptr;
};

}  // namespace tvx::app
