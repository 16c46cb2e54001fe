#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <string_view>

#include "app/dialogs/dialogs.h"

class QDialog;
class QWidget;

namespace tvx::game {
struct Settings;
}
namespace tvx::support {
class TDIniFile;
}

namespace tvx::app {

class TurnFlow;
class TurnFlowUi;

// What the main window's command parts work with: the window their dialogs stand over, the turn
// flow with the current game and the engine, the status line and messages, the questions, the
// settings with their file, and the program's folders. The main window owns it and every part.
struct CommandContext {
    QWidget& Window;
    TurnFlow& Flow;
    // The status line, information, errors, retry questions, "the document changed" and "the
    // menus' states changed".
    TurnFlowUi& Ui;
    Dialogs& Ask;
    game::Settings& Settings;
    support::TDIniFile& Ini;
    std::filesystem::path ProgramDir;
    // Where the program writes its own files (the program folder, or the user's data folder).
    std::filesystem::path DataDir;
    // A message kept in the message history ("Messages...").
    std::function<void(const QString&)> Remember;

    // A problem shown in a message box and kept in the history.
    void Report(Dialogs::Kind kind, const QString& problem) const;
    // The dialog comes back where it was last closed (its section of the settings).
    void KeepPlace(QDialog& dialog, std::string_view section) const;
};

// Shows a dialog that was already made, brought to the front.
void ShowInFront(QWidget& dialog);

}  // namespace tvx::app
