#pragma once

#include <QPointer>
#include <QStringList>
#include <filesystem>

#include "app/dialogs/fileextensions.h"
#include "app/shell/commandcontext.h"

namespace tvx::app {

class GameSounds;
class TfSounds;

// The commands that open the program's own dialogs and pages: the game sounds (Board,
// "Sounds..."), the game file types ("File Extensions..."), the help pages and the rules, the
// command line's parameters, the message history, "About..." and the logo.
class DialogCommands {
  public:
    // The message history is the main window's; desktopTools runs the desktop's tools after a
    // file-type registration.
    DialogCommands(const CommandContext& context, GameSounds& sounds, const QStringList& history,
                   ToolRunner desktopTools);
    ~DialogCommands();

    void ShowSounds();
    void ShowFileExtensions();
    // A help page or a rules page, opened with the desktop's viewer.
    void OpenHelpFile(const std::filesystem::path& file);
    void ShowParametersHelp();
    void ShowMessages();
    void About();
    void ShowLogo(bool visible);

  private:
    const CommandContext& context_;
    GameSounds& sounds_;
    const QStringList& history_;
    ToolRunner desktopTools_;
    QPointer<TfSounds> soundsDialog_;
    QPointer<TfFileExtensions> fileExtensions_;
    QPointer<QWidget> logo_;
};

}  // namespace tvx::app
