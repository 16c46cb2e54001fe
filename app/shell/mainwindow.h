#pragma once

// The shell of the desktop program: the main window (this file) with the status bar, start-up
// and shut-down; the command table (commands.cpp) with the menus and tool panel made from it
// (commandmenus.h); and the command parts that carry out the commands, one per menu or concern
// (documentcommands.h, gamecommands.h, levelcommands.h, enginecommands.h, picturecommands.h,
// printcommands.h, dialogcommands.h), each over the CommandContext (commandcontext.h). The main
// window owns the parts of the other rooms and connects them.

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/board/boardpictures.h"
#include "app/board/boardwindow.h"
#include "app/core/documents.h"
#include "app/core/gameview.h"
#include "app/core/sounds.h"
#include "app/core/turnflow.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/printdialog.h"
#include "app/drawing/boardrender.h"
#include "app/drawing/pieceimages.h"
#include "app/shell/commandcontext.h"
#include "app/shell/commandmenus.h"
#include "app/shell/commands.h"
#include "app/shell/dialogcommands.h"
#include "app/shell/documentcommands.h"
#include "app/shell/enginecommands.h"
#include "app/shell/gamecommands.h"
#include "app/shell/levelcommands.h"
#include "app/shell/picturecommands.h"
#include "app/shell/printcommands.h"
#include "app/tools/toolwindows.h"
#include "game/positioneditor.h"
#include "game/settings.h"
#include "support/file.h"
#include "support/inifile.h"

class QAction;
class QDialog;
class QActionGroup;
class QMenu;
class QPrinter;
class QToolBar;

namespace tvx::app {

class TfAnalysis;
class TfClock;
class TfMoveList;
class TfGameMoves;
class PositionSetup;
class TfGameInfo;
class TfComment;
class TfGamesList;
class TfPositionSetup;
class TfLevels;
class ReadingDialog;

// How the program was started: its folder, the settings file, the command line and the
// dialogs to ask through (tests pass a script).
struct StartOptions {
    std::filesystem::path ProgramDir;
    std::filesystem::path SettingsFile;  // empty: beside the program, or the fallback folder
    // Where the program writes its own files (analysis, figures, chess numbers); empty: the
    // program folder, or the user's data folder when the program folder is read-only.
    std::filesystem::path DataFolder;
    std::vector<std::string> Arguments;  // the command line after the program name
    std::filesystem::path WorkingDir;    // where relative file names on the command line start
    std::unique_ptr<Dialogs> Ask;        // none: the dialogs shown to a person
    std::shared_ptr<AudioOutput> Audio;  // none: the sound card
    // Runs the desktop's tools after a file-type registration (none: the installed tools).
    std::function<void(const QString&, const QStringList&)> DesktopTools;
    // How long a file is read before its progress dialog shows, and how often the events are
    // processed while it shows (milliseconds; tests show it at once and every game).
    int ReadingShowAfterMs = 500;
    int ReadingEventsEveryMs = 50;
};

// The main window: the main menu, the tool panel mirroring it and the status bar, with the
// program's start-up and shut-down, the document manager and the turn flow behind them. The
// tool windows hang off it.
class TfMain final : public QMainWindow, public TurnFlowUi, public DocumentQuestions {
    Q_OBJECT

  public:
    explicit TfMain(StartOptions options);
    ~TfMain() override;

    TurnFlow& Flow() { return *flow_; }
    DocumentManager& Documents() { return *documents_; }
    ReadingDialog& Reading() { return *reading_; }
    ToolWindows& Tools() { return *tools_; }
    GameSounds& Sounds() { return sounds_; }
    const game::Settings& CurrentSettings() const { return settings_; }
    // The board windows (null until shown once).
    TfBoard* Board() const { return windows_.Board; }
    TfBoard* AnalysisBoard() const { return windows_.AnalysisBoard; }
    support::TDIniFile& Ini() { return *ini_; }
    QAction* Action(const QString& name) const { return menus_.Action(name); }
    // The messages shown during the run ("Messages...").
    const QStringList& MessageHistory() const { return messages_; }
    // Longest time between two turns of the event loop while the engine searched (ms).
    uint64_t LongestPumpGap() const { return longestPumpGap_; }
    void ResetPumpGap() {
        longestPumpGap_ = 0;
        lastPump_ = 0;
    }

    // "Save Settings" and shut-down: every section into the settings file.
    void WriteSettings();

    // ---- TurnFlowUi ----
    void ProcessEvents() override;
    void ShowStatus(std::string_view text) override;
    void ShowInformation(std::string_view text) override;
    void ShowError(std::string_view text) override;
    game::NewMoveAnswer AskNewMove() override;
    DrawAnswer AskDraw() override;
    bool AskOverwrite(std::string_view file) override;
    bool AskRetry(std::string_view problem) override;
    void MenusChanged() override;
    void DocumentModified() override;
    void SaveCurrentDocument() override;
    void GameChanged() override;

    // ---- DocumentQuestions ----
    SaveAnswer AskSaveChanges(std::string_view name) override;
    std::optional<std::filesystem::path> AskSaveFileName(std::string_view suggestion) override;
    bool AskDelete(std::string_view name) override;
    bool AskRevert(std::string_view name) override;

    // The component name of a window's View item.
    static QString ViewItemName(ToolId id);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // ---- Building ----
    // Every command of the main menu, declared once (commands.cpp).
    std::vector<Command> DeclareCommands();
    // The menus and the tool panel from the command table.
    void BuildMenus();
    // The analysis lines' autosave from the settings, into the program's Analysis folder.
    void BindAnalysisAutosave();

    // ---- Start-up and settings ----
    void ReadSettings();
    void ApplySettings();
    void CollectSettings();

    // ---- Commands ----
    void UpdateTitle();
    void ApplyViewSet(int set);
    void DefaultLayout();
    // The engine's latest line in one status-bar line (depth, score, move).
    void ShowSearchSummary();

    // ---- Tool windows ----
    // The tool windows and the report slots that redraw them (windowsetup.cpp).
    void RegisterWindows();
    QWidget* MakeBoard(bool analysis);
    // Game Info, Commentary and the games list read the game again (game or document changed).
    void RefreshRecordWindows();
    // The boards' cached pictures are out of date (rotation, design, options).
    void BoardsChanged();

    void Remember(const QString& text);

    StartOptions options_;
    // The main menu and the tool panel, made from the command table.
    CommandMenus menus_;
    std::filesystem::path programDir_;
    // The folder the program writes its own files into (see StartOptions::DataFolder).
    std::filesystem::path dataDir_;
    std::unique_ptr<Dialogs> ask_;
    std::unique_ptr<support::TDIniFile> ini_;
    game::RunEnvironment environment_;
    game::Settings settings_;
    GameSounds sounds_;
    // Game files read and written since the statistics were last written.
    support::FileStatistics fileStats_;
    std::unique_ptr<TurnFlow> flow_;
    // The commands of the Levels and Clock menus, with the level window.
    std::unique_ptr<LevelCommands> levels_;
    // What the command parts work with, and the commands of the Engine menu.
    std::unique_ptr<CommandContext> context_;
    std::unique_ptr<EngineCommands> engine_;
    std::unique_ptr<PrintCommands> print_;
    std::unique_ptr<DialogCommands> dialogs_;
    std::unique_ptr<DocumentCommands> documentCommands_;
    std::unique_ptr<GameCommands> games_;
    std::unique_ptr<PictureCommands> pictureCommands_;
    // What the tool windows read, and the boards' look and piece pictures.
    std::unique_ptr<GameView> view_;
    std::unique_ptr<BoardPictures> pictures_;
    std::unique_ptr<DocumentManager> documents_;
    // The progress of reading a game file, with its Cancel.
    std::unique_ptr<ReadingDialog> reading_;
    std::unique_ptr<ToolWindows> tools_;
    // The windows made so far (null until first shown), as the refresh slots and the commands
    // reach them.
    struct Windows {
        QPointer<TfBoard> Board;
        QPointer<TfBoard> AnalysisBoard;
        QPointer<TfClock> Clock;
        QPointer<TfMoveList> MoveList;
        QPointer<TfAnalysis> Analysis;
        QPointer<TfGameMoves> GameMoves;
        QPointer<TfGameInfo> GameInfo;
        QPointer<TfComment> Comment;
        QPointer<TfGamesList> GamesList;
        QPointer<TfPositionSetup> PositionSetup;
    } windows_;
    QTimer timerFast_;
    std::unique_ptr<PositionSetup> setup_;
    QStringList messages_;
    bool noGame_ = false;
    bool shownOnce_ = false;
    bool closePending_ = false;
    bool settingsWritten_ = false;
    int promoteTo_ = 0;
    uint64_t lastPump_ = 0;
    uint64_t longestPumpGap_ = 0;
};

}  // namespace tvx::app
