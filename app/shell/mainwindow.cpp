/*
 * Builds and connects the parts of the desktop program and carries them from start-up to
 * shut-down. The constructor makes the parts, joins them by callbacks, reads the settings, builds
 * the menus and opens the documents; the first show event then brings up the tool windows and
 * starts the fast timer. Settings travel from the file into settings_, out to the running parts,
 * and are gathered back before saving. Closing is refused while a file is being read or the engine
 * runs: closePending_ records the wish, and the end of that work asks for the close again.
 */
#include "app/shell/mainwindow.h"

#include "app/dialogs/fileextensions.h"
#include "app/dialogs/levelsdialog.h"
#include "app/tools/analysiswindow.h"
#include "app/tools/clockwindow.h"
#include "app/tools/commentwindow.h"
#include "app/tools/gameinfowindow.h"
#include "app/tools/gamemoveswindow.h"
#include "app/tools/gameslistwindow.h"
#include "app/tools/movelistwindow.h"
#include "app/tools/positionsetupwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <chrono>

#include "app/board/boardwindow.h"
#include "app/core/commandline.h"
#include "app/core/qtext.h"
#include "app/core/speedmark.h"
#include "app/dialogs/logo.h"
#include "app/dialogs/readingprogress.h"
#include "rules/notation.h"
#include "support/clock.h"
#include "support/format.h"
#include "support/paths.h"

namespace tvx::app {

// The order of the steps matters. The callbacks capture this and reach other parts through members
// that may still be null, so a part has to exist before anything can fire a callback that uses it.
TfMain::TfMain(StartOptions options) : options_(std::move(options)), menus_(*this) {
    setObjectName("fMain");
    setWindowTitle("Tavlix");
    programDir_ = options_.ProgramDir.empty() ? support::ProgramDirectory() : options_.ProgramDir;
    // Every window of the program shows its icon.
    QApplication::setWindowIcon(ProgramIcon(programDir_));
    ask_ = options_.Ask ? std::move(options_.Ask) : std::make_unique<QtDialogs>(this);

    // The settings file: given, or beside the program, or in the fallback folder.
    game::SettingsLocation location;
    if (options_.SettingsFile.empty()) {
        location = game::LocateSettings(programDir_);
    } else {
        // A given settings file also decides the log and the data folder: with data/test.ini the
        // log is data/test.log, and the program's own files go to the program folder.
        location.File = options_.SettingsFile;
        location.RunLog = std::filesystem::path(options_.SettingsFile).replace_extension(".log");
        location.DataFolder = programDir_;
    }
    // An explicit data folder wins over the one that came with the settings location.
    dataDir_ = options_.DataFolder.empty() ? location.DataFolder : options_.DataFolder;
    ini_ = std::make_unique<support::TDIniFile>(location.File, programDir_);
    // AskRetry goes through ask_, so ask_ has to be made before the settings file can report a
    // problem.
    ini_->SetRetryPrompt([this](const std::string& problem) { return AskRetry(problem); });
    environment_.RunLog = location.RunLog;
    environment_.StartNote = location.Note;

    flow_ = std::make_unique<TurnFlow>(*this, sounds_, programDir_);
    // File traffic is counted in fileStats_ through this pointer; CollectSettings moves the totals
    // into the settings and zeroes them.
    flow_->Game().FileStats = &fileStats_;
    view_ = std::make_unique<GameView>(*flow_, settings_);
    LevelCommands::Hooks levelHooks;
    levelHooks.Modified = [this] { DocumentModified(); };
    levelHooks.Status = [this](std::string_view text) { ShowStatus(text); };
    levelHooks.MenusChanged = [this] { MenusChanged(); };
    levels_ = std::make_unique<LevelCommands>(*flow_, *ask_, *this, std::move(levelHooks));
    context_ = std::make_unique<CommandContext>(
        CommandContext{*this, *flow_, *this, *ask_, settings_, *ini_, programDir_, dataDir_,
                       [this](const QString& text) { Remember(text); }});
    engine_ = std::make_unique<EngineCommands>(*context_, menus_.Commands(), menus_.Items());
    print_ = std::make_unique<PrintCommands>(*context_);
    dialogs_ =
        std::make_unique<DialogCommands>(*context_, sounds_, messages_, options_.DesktopTools);
    pictures_ = std::make_unique<BoardPictures>(*view_, programDir_);
    // Position set-up on the main board (its window is registered with the others).
    PositionSetup::Hooks setup;
    // tools_ is made further down. The window pointer is tested first and is null until that
    // window has been made, so tools_ is not touched before it exists.
    setup.WindowShown = [this] {
        return windows_.PositionSetup && tools_->IsVisible(ToolId::PositionSetup);
    };
    setup.Edited = [this] {
        if (windows_.PositionSetup) windows_.PositionSetup->Refresh();
    };
    setup.Modified = [this] { DocumentModified(); };
    setup.CloseWindow = [this] { tools_->SetVisible(ToolId::PositionSetup, false); };
    setup_ = std::make_unique<PositionSetup>(*flow_, std::move(setup));
    documents_ = std::make_unique<DocumentManager>(flow_->Game(), *this);
    documents_->CurrentChanged = [this] {
        UpdateTitle();
        flow_->RefreshAll();
    };
    // documentCommands_ is made after this point, so the document list must not change before
    // then. The first files are opened only once the menus are built.
    documents_->ListChanged = [this] {
        documentCommands_->RebuildWindowMenu();
        documentCommands_->RebuildReopenMenu();
        UpdateTitle();
        RefreshRecordWindows();
    };
    reading_ = std::make_unique<ReadingDialog>(this);
    reading_->ShowAfterMs = options_.ReadingShowAfterMs;
    reading_->EventsEveryMs = options_.ReadingEventsEveryMs;
    reading_->Ended = [this](const QString& name, bool cancelled) {
        if (cancelled) statusBar()->showMessage("Opening of " + name + " cancelled");
        // Closing waited for the reading to stop.
        if (closePending_) {
            // The flag is cleared before the close is queued, so the new closeEvent starts afresh.
            // Queued, the close runs from the event loop and not inside this callback.
            closePending_ = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    };
    documents_->Progress = reading_.get();
    documentCommands_ = std::make_unique<DocumentCommands>(*context_, *documents_, menus_);
    GameCommands::Hooks gameHooks;
    gameHooks.SelectedGames = [this] {
        // Until the games list window has been made, no game counts as selected.
        return windows_.GamesList ? windows_.GamesList->SelectedGames() : std::vector<int>();
    };
    gameHooks.ReplayStopped = [this] { Action("ReplayMoves1")->setChecked(false); };
    games_ = std::make_unique<GameCommands>(*context_, *documents_, std::move(gameHooks));
    PictureCommands::Hooks pictureHooks;
    pictureHooks.NewDocument = [this](rules::GameKind kind, const rules::TGameOpt& opt) {
        documentCommands_->NewOf(kind, opt);
    };
    pictureHooks.BoardsChanged = [this] { BoardsChanged(); };
    pictureHooks.SaveSettings = [this] {
        WriteSettings();
        settingsWritten_ = false;  // later changes are written at the end too
    };
    pictureCommands_ = std::make_unique<PictureCommands>(*context_, *pictures_, *documents_,
                                                         std::move(pictureHooks));
    tools_ = std::make_unique<ToolWindows>(*this, *ini_);
    connect(tools_.get(), &ToolWindows::VisibilityChanged, this, [this](ToolId id, bool visible) {
        // Keeps the check mark in step with the window, whatever showed or hid it. setChecked
        // emits toggled but not triggered, so it does not act like a click on the item.
        if (QAction* item = Action(ViewItemName(id))) item->setChecked(visible);
        // Closing the set-up window unsaved brings the position before the set-up back.
        if (id == ToolId::PositionSetup && !visible && setup_ && setup_->Active())
            setup_->Edit([](game::PositionEditor& e) { e.Default(); });
    });

    // Settings first: the menus take their check marks from them.
    ReadSettings();
    // The game sounds: the settings' events through the sound card (or the output given).
    sounds_.Setup(&settings_.Sounds, options_.Audio ? options_.Audio : SystemAudio(),
                  [this](const std::string& problem) {
                      Remember(Q(problem));
                      ask_->Message(Dialogs::Kind::Warning, Q(problem));
                  });
    // documentCommands_ must exist by now, because BuildMenus ends by filling the Window menu
    // through it.
    BuildMenus();
    BindAnalysisAutosave();
    statusBar()->setObjectName("StatusBar");
    // Comes after BuildMenus: the default height is taken from sizeHint, which counts the menu
    // bar, and the Reopen menu is rebuilt at the end.
    ApplySettings();

    // The command line: its files are opened at once, NoGame skips the last run's documents.
    const CommandLine commandLine = ParseCommandLine(
        options_.Arguments, programDir_,
        options_.WorkingDir.empty() ? std::filesystem::current_path() : options_.WorkingDir);
    // Set before the hash table is switched on or off below, where it is read.
    engine_->NoHash = commandLine.NoHash;
    noGame_ = commandLine.NoGame;
    // This is the list closeEvent stored at the last exit. The files named on the command line are
    // opened after it.
    if (!noGame_) documentCommands_->OpenFiles(settings_.Files.OpenedFiles);
    documentCommands_->OpenFiles(commandLine.Files);
    for (const std::string& warning : commandLine.Warnings) {
        Remember(Q(warning));
        ask_->Message(Dialogs::Kind::Warning, Q(warning));
    }
    if (commandLine.ShowHelp) dialogs_->ShowParametersHelp();

    // A process started at normal priority keeps what it was started with (a person may have
    // lowered it on purpose).
    if (engine_->ProcessPriority != 1) engine_->ApplyPriorities();
    // The table: NoHash keeps it off for this run, the menu keeps its saved state.
    // Only the values: the session's options keep their effects on its table, book and
    // evaluation.
    flow_->Session().Options.CopyValues(settings_.Engine.Options);
    flow_->Session().ApplyOptions();
    flow_->Session().Table.SetEnabled(settings_.Engine.HashTable && !engine_->NoHash,
                                      settings_.Engine.HashPositions);
    engine_->UpdateCaptions();
    MenusChanged();

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // QScreen gives device-independent pixels, so scaling counts: a 1920 by 1080 screen at 150
        // percent reports 1280 by 720 and gets the warning, since 720 is below 768.
        const QSize size = screen->size();
        if (size.width() < 1024 || size.height() < 768) {
            const QLocale locale;
            ask_->Message(Dialogs::Kind::Warning, "Minimal resolution for program is " +
                                                      locale.toString(1024) + "\u00D7" +
                                                      locale.toString(768));
        }
    }
    // The tool windows, made on first use, and the report slots that redraw them.
    RegisterWindows();
    // The View items of the windows registered above.
    MenusChanged();
    setAcceptDrops(true);
    // Only the interval is set here. showEvent starts the timer, so the turn flow gets no ticks
    // before the window is first shown.
    timerFast_.setInterval(20);
    connect(&timerFast_, &QTimer::timeout, this, [this] { flow_->TimerFast(); });
    UpdateTitle();
}

// Covers an end without an accepted closeEvent, which would already have written the settings. The
// timer stops first because its slot uses flow_, and the settings are written while the parts they
// are collected from still exist. documents_ goes before flow_, whose game it was given.
TfMain::~TfMain() {
    timerFast_.stop();
    if (!settingsWritten_) WriteSettings();
    // The tool windows go before the turn flow they read.
    tools_.reset();
    documents_.reset();
    flow_.reset();
}

// ---- Start-up and settings ----

void TfMain::ReadSettings() {
    settings_.ReadMain(*ini_, environment_);
    settings_.ReadDialogs(*ini_);
}

// Pushes settings_ into the running parts; CollectSettings is the way back. Some values set here,
// such as AutomaticNewGame, are not collected again, so code that changes one at run time must
// change settings_ as well or the new value is not saved.
void TfMain::ApplySettings() {
    // The main window's place: remembered, else the design size at the top left of the screen.
    game::WindowPlacement& placement = settings_.MainWindow;
    // A size of zero or less means none is remembered. Both sides are then replaced together: 800
    // by 0 becomes 572 by the height hint, not 800 by the hint.
    if (placement.Width <= 0 || placement.Height <= 0) {
        placement.Width = 572;
        placement.Height = sizeHint().height();
    }
    // The lower bounds keep a tiny stored size usable: 150 by 40 opens as 200 by 60.
    resize(std::max(200, placement.Width), std::max(60, placement.Height));
    // The file is asked whether the key exists because 0 and negative numbers are valid positions
    // and cannot stand for "not remembered". Without the key, the window system chooses the place.
    if (ini_->Contains("fMain", "Left")) move(placement.Left, placement.Top);

    TurnFlow& f = *flow_;
    f.AutomaticNewGame = settings_.Game.AutomaticNewGame;
    f.SaveBeforeNewGame = settings_.Game.BeforeNewGame;
    f.ProgramResign = settings_.Engine.ProgramResign;
    f.ProgramOfferDraw = settings_.Engine.ProgramOfferDraw;
    f.ResignScore = settings_.Engine.ResignScore;
    // A pointer, not a copy: the turn flow sees later changes to the engine list, and settings_
    // has to outlive it.
    f.Installed = &settings_.Engines;
    f.ReplayTime = settings_.Moves.ReplayTime;
    f.DelaySound = settings_.View.DelaySound;
    // A negative time is raised to 0 before the cast; -1 would otherwise turn into 4294967295 as
    // an unsigned value.
    f.DelaySoundTime = static_cast<uint32_t>(std::max(0, settings_.View.DelaySoundTime));
    f.Slots().DelayScreen = settings_.View.DelayScreen;
    f.Slots().DelayScreenTime = static_cast<uint32_t>(std::max(0, settings_.View.DelayScreenTime));
    f.Game().OneClickMove = settings_.Board.OneClickMove;
    // The values are matched by position, so this list must follow the field order of the clock's
    // settings. Swapped fields of the same type would still compile.
    f.Clock().Settings = {settings_.Clock.AutoFlag, settings_.Clock.RemainTime,
                          settings_.Clock.Analog, settings_.Clock.Precision,
                          settings_.Clock.TimeStrategy};
    documents_->Reopen = settings_.Files.Reopen;
    documents_->ReopenLimit = settings_.Files.ReopenLimit;
    engine_->ProcessPriority = settings_.Engine.PriorityProcess;
    engine_->MainThreadPriority = settings_.Engine.PriorityMainThread;
    engine_->EngineThreadPriority = settings_.Engine.PriorityEngineThread;
    tools_->FreeWindows = settings_.View.FreeWindows;
    // Without free windows the tool windows live inside a maximised main window.
    if (!tools_->FreeWindows) setWindowState(windowState() | Qt::WindowMaximized);
    // Rebuilt last, after the list and its limit have been handed to documents_ above.
    documentCommands_->RebuildReopenMenu();
}

// Gathers into settings_ what may have changed in the running parts since ApplySettings, so that
// WriteSettings saves the present state. It can run more than once in a session.
void TfMain::CollectSettings() {
    game::WindowPlacement& placement = settings_.MainWindow;
    placement.Maximised = isMaximized();
    // While maximised, the last normal place is kept, so that the size of the full screen does not
    // replace it. x and y include the window frame while width and height leave it out, which
    // matches move and resize in ApplySettings.
    if (!placement.Maximised) {
        placement.Left = x();
        placement.Top = y();
        placement.Width = width();
        placement.Height = height();
    }
    settings_.View.Levels = levels_->WindowShown();
    TurnFlow& f = *flow_;
    // The opposite direction to the constructor, which copies the saved values into the session.
    settings_.Engine.Options.CopyValues(f.Session().Options);
    settings_.Engine.ResignScore = f.ResignScore;
    settings_.Engine.PriorityProcess = static_cast<uint8_t>(engine_->ProcessPriority);
    settings_.Engine.PriorityMainThread = static_cast<uint8_t>(engine_->MainThreadPriority);
    settings_.Engine.PriorityEngineThread = static_cast<uint8_t>(engine_->EngineThreadPriority);
    settings_.Moves.ReplayTime = f.ReplayTime;
    settings_.View.DelayScreenTime = static_cast<int32_t>(f.Slots().DelayScreenTime);
    settings_.View.DelaySoundTime = static_cast<int32_t>(f.DelaySoundTime);
    settings_.Files.Reopen = documents_->Reopen;
    settings_.Files.ReopenLimit = documents_->ReopenLimit;
    // The files moved since the last time the statistics were written.
    game::StatisticsSettings& statistics = settings_.Statistics;
    // Adds to the totals of earlier runs and then clears the counters, so saving twice does not
    // count twice: after 3 files read, the first save adds 3 and the next adds 0.
    statistics.ReadCount += static_cast<uint32_t>(fileStats_.ReadCount);
    statistics.ReadBytes += static_cast<int64_t>(fileStats_.ReadBytes);
    statistics.WriteCount += static_cast<uint32_t>(fileStats_.WriteCount);
    statistics.WriteBytes += static_cast<int64_t>(fileStats_.WriteBytes);
    fileStats_ = {};
    // The windows' items are checked by what is shown now.
    for (int i = 0; i < ToolCount; ++i) {
        // A window that was never made keeps its stored flag; reading it as hidden would lose the
        // choice from the last run.
        if (!tools_->Exists(ToolId(i))) continue;
        const bool visible = tools_->IsVisible(ToolId(i));
        switch (ToolId(i)) {
            case ToolId::Games:
                settings_.View.PGN = visible;
                break;
            case ToolId::GameInfo:
                settings_.View.Information = visible;
                break;
            case ToolId::GameMoves:
                settings_.View.Moves = visible;
                break;
            case ToolId::MoveList:
                settings_.View.List = visible;
                break;
            case ToolId::PositionSetup:
                settings_.View.PositionSetup = visible;
                break;
            case ToolId::Clock:
                settings_.View.Clock = visible;
                break;
            case ToolId::Board:
                settings_.View.Board = visible;
                break;
            case ToolId::AnalysisBoard:
                settings_.View.AnalysisBoard = visible;
                break;
            case ToolId::Analysis:
                settings_.View.Analysis = visible;
                break;
            case ToolId::Comment:
                settings_.View.Comment = visible;
                break;
        }
    }
}

// Collecting comes first and Save last: the sections and the window placements are put into ini_
// and reach the disk together. The flag then spares the destructor a second write.
void TfMain::WriteSettings() {
    CollectSettings();
    settings_.WriteMain(*ini_, environment_);
    settings_.WriteDialogs(*ini_);
    tools_->WritePlacements();
    ini_->Save();
    settingsWritten_ = true;
}

// ---- Boards ----

void TfMain::BoardsChanged() {
    // The shared pictures are dropped before the windows are told, so that a board drawing itself
    // again does not find an old one.
    pictures_->Invalidate();
    if (windows_.Board) windows_.Board->Invalidate();
    if (windows_.AnalysisBoard) windows_.AnalysisBoard->Invalidate();
}

// Puts the newest line of a running search into the status bar. Mode 2 at depth 9 gives "Thinking:
// depth 9, " followed by the score and, when it can be named, the move.
void TfMain::ShowSearchSummary() {
    const engine::LineList& lines = flow_->Lines();
    // Nothing is shown until the list holds at least two records, so the index Count() - 1 used
    // below is 1 or more.
    if (!flow_->EngineRunning() || lines.Count() <= 1 || !flow_->HasGame()) return;
    const engine::LineRecord& line = lines[lines.Count() - 1];
    const game::CandidateList& candidates = flow_->Game().Candidates();
    std::string text = flow_->EngineMode() == 2 ? "Thinking: depth " : "Analysis: depth ";
    text += std::to_string(line.Depth) + ", " +
            engine::ScoreText(line.Score, false, engine::ScoreMode::Display, line.Bound);
    // The line stores its root move as an index into the candidate list. An empty line, or an
    // index past the end of the list, leaves the move out and still shows depth and score.
    if (line.Length > 0 && line.Moves[0] < candidates.Count()) {
        // The root move in the game's notation (the rules object is only read).
        const uint8_t* move = candidates.Record(line.Moves[0]);
        rules::NotationSettings notation;
        notation.Style = settings_.Moves.Notation;
        notation.Short = false;  // the long form needs no other move of the position
        text += ", " + rules::MoveToText(flow_->Rules(), move, true, notation);
    }
    ShowStatus(text);
}

// ---- Window events ----

void TfMain::showEvent(QShowEvent* event) {
    // Qt also sends show events when a hidden or minimised window comes back, so the start-up work
    // is done once. The flag is set before that work, so another show event arriving meanwhile
    // returns at once.
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    if (settings_.View.Logo) dialogs_->ShowLogo(true);
    // The tool windows whose View item is checked, and the level window when it was open at the
    // last exit.
    for (int i = 0; i < ToolCount; ++i) {
        // The check mark decides, since it was taken from the settings when the menus were built.
        // Items that are missing or windows that are not available are passed over.
        QAction* item = Action(ViewItemName(ToolId(i)));
        if (item != nullptr && item->isChecked() && tools_->Available(ToolId(i)))
            tools_->SetVisible(ToolId(i), true);
    }
    if (settings_.View.Levels) levels_->ShowWindow(0);
    const bool firstRun = settings_.Statistics.RunCount == 1;
    // Runs after the tool windows are up, so the standard places replace those they opened at.
    if (firstRun) DefaultLayout();
    // Reset just before the timer starts, so the first tick finds a clock set after the start-up
    // work.
    flow_->Engine().Clock.Reset();
    timerFast_.start();
    // The first run starts with a new game: its dialog comes once the main window and its tool
    // windows are on the screen, and stands over them.
    if (firstRun && !documents_->HasCurrent()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Asked again because a document may have been opened between queueing this call
                // and running it, for example by a drop.
                if (!documents_->HasCurrent()) documentCommands_->New();
            },
            Qt::QueuedConnection);
    }
}

// May run several times for one wish to close. Each refusal ignores the event and leaves
// closePending_ to bring the window back here, except when the user cancels, which drops the wish.
void TfMain::closeEvent(QCloseEvent* event) {
    // A file being read stops reading first; the window closes once it has.
    if (reading_->Active()) {
        closePending_ = true;
        reading_->Cancel();
        event->ignore();
        return;
    }
    // A running search is stopped first; the window closes once it has returned.
    if (flow_->EngineRunning()) {
        // MenusChanged looks at this flag and queues a new close once EngineRunning is false.
        closePending_ = true;
        flow_->AbortRun();
        event->ignore();
        return;
    }
    flow_->StopReplay();
    // Taken before CloseAll, which empties the document list. Documents without a file cannot be
    // reopened and are left out.
    std::vector<std::filesystem::path> opened;
    for (int i = 0; i < documents_->Count(); ++i) {
        if (!documents_->At(i).File.empty()) opened.push_back(documents_->At(i).File);
    }
    // False means the closing was called off, so the window stays, and the cleared flag keeps it
    // from closing by itself later.
    if (!documents_->CloseAll()) {
        closePending_ = false;
        event->ignore();
        return;
    }
    // Stored only after CloseAll has succeeded, so a cancelled close leaves the remembered list
    // alone, and before WriteSettings, which saves it.
    settings_.Files.OpenedFiles = opened;
    WriteSettings();
    timerFast_.stop();
    event->accept();
}

// The board gets each key first, Esc included; only what it does not handle goes on to the Esc
// rule and then to Qt.
void TfMain::keyPressEvent(QKeyEvent* event) {
    // The board's keys work from the main window too.
    if (windows_.Board && windows_.Board->HandleKey(event)) return;
    if (event->key() == Qt::Key_Escape) {
        // Esc stops a replay or the analysis (the "Stop Analysis" item); idle, it only beeps.
        if (flow_->EngineMode() != 0) {
            flow_->StopAnalysis();
        } else {
            flow_->PlayGameSound(SoundEvent::Warning);
        }
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfMain::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only if the drag was accepted here. Any URL will do at this stage;
    // dropEvent picks out the local files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfMain::dropEvent(QDropEvent* event) {
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    }
    // The call may run after this event has ended, so the lambda holds its own copy of the list.
    flow_->WhenIdle([this, files] { documentCommands_->OpenFiles(files); });
    event->acceptProposedAction();
}

// ---- TurnFlowUi ----

void TfMain::ProcessEvents() {
    const uint64_t now = support::SteadyMilliseconds();
    if (lastPump_ != 0 && flow_->Searching()) {
        // Measured from the end of the last turn to the start of this one, so the time spent
        // handling events is not counted: a turn ending at 1000 and the next starting at 1035 give
        // 35. A lastPump_ of 0 means there is nothing to measure from.
        longestPumpGap_ = std::max(longestPumpGap_, now - lastPump_);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPump_ = support::SteadyMilliseconds();
}

void TfMain::ShowStatus(std::string_view text) {
    // Without a timeout the text stays until another message replaces it or it is cleared. It does
    // not enter the message history.
    statusBar()->showMessage(Q(text));
}

void TfMain::Remember(const QString& text) {
    messages_ << text;
}

// The text is remembered before the dialog opens, so the history already holds it while the dialog
// is up.
void TfMain::ShowInformation(std::string_view text) {
    Remember(Q(text));
    ask_->Message(Dialogs::Kind::Information, Q(text));
}

void TfMain::ShowError(std::string_view text) {
    Remember(Q(text));
    ask_->Message(Dialogs::Kind::Error, Q(text));
}

// Question answers with the index of the chosen button, so the labels and the cases must keep the
// same order. Index 3, and any other value, means Cancel and leaves the moves alone.
game::NewMoveAnswer TfMain::AskNewMove() {
    const int answer = ask_->Question("Input New Move",
                                      {"New Variantion", "New Main Line", "Overwrite", "Cancel"});
    switch (answer) {
        case 0:
            return game::NewMoveAnswer::NewVariation;
        case 1:
            return game::NewMoveAnswer::NewMainLine;
        case 2:
            return game::NewMoveAnswer::Overwrite;
        default:
            return game::NewMoveAnswer::Cancel;
    }
}

// Only index 0 accepts and only index 2 refuses for good; any other answer turns down just this
// offer.
TurnFlowUi::DrawAnswer TfMain::AskDraw() {
    switch (ask_->Question("Do you want a draw?", {"Yes", "No", "No To All"})) {
        case 0:
            return DrawAnswer::Yes;
        case 2:
            return DrawAnswer::NoToAll;
        default:
            return DrawAnswer::No;
    }
}

// Only an explicit Yes, index 0, allows the overwrite.
bool TfMain::AskOverwrite(std::string_view file) {
    return ask_->Question("Overwrite\n" + Q(file), {"Yes", "No"}) == 0;
}

// Also serves as the retry prompt of the settings file. True asks for another attempt, and each
// failed attempt adds its own entry to the history.
bool TfMain::AskRetry(std::string_view problem) {
    Remember(Q(problem));
    return ask_->Question(Q(problem), {"Retry", "Abort"}) == 0;
}

void TfMain::DocumentModified() {
    documents_->SetModified();
}

void TfMain::SaveCurrentDocument() {
    // Without a current document there is no index to save, so the call does nothing.
    if (documents_->HasCurrent()) documents_->Save(documents_->CurrentIndex());
}

// Position set-up is left first, so that its window, refreshed next, no longer shows an edit of
// the old game. MenusChanged may also carry out a close that waited for the engine.
void TfMain::GameChanged() {
    setup_->Leave();
    if (windows_.PositionSetup) windows_.PositionSetup->Refresh();
    BoardsChanged();
    UpdateTitle();
    MenusChanged();
    RefreshRecordWindows();
}

void TfMain::UpdateTitle() {
    // A document can be current while no game is loaded, so both are checked before the game's
    // kind is read.
    if (!documents_->HasCurrent() || !flow_->HasGame()) {
        setWindowTitle("Tavlix");
        return;
    }
    setWindowTitle("TVX - " + Q(rules::KindName(flow_->Game().Game().Kind)));
}

// ---- DocumentQuestions ----

DocumentQuestions::SaveAnswer TfMain::AskSaveChanges(std::string_view name) {
    // Any answer other than Yes or No counts as Cancel, so changes are discarded only on an
    // explicit No.
    switch (ask_->Question("Save changes to " + Q(name) + "?", {"Yes", "No", "Cancel"})) {
        case 0:
            return SaveAnswer::Yes;
        case 1:
            return SaveAnswer::No;
        default:
            return SaveAnswer::Cancel;
    }
}

std::optional<std::filesystem::path> TfMain::AskSaveFileName(std::string_view suggestion) {
    const auto file = ask_->AskSaveFile("Save As", DocumentCommands::SaveFilter, Q(suggestion));
    // An empty result means no file was chosen; the caller must not take it for a name.
    if (!file) return std::nullopt;
    return std::filesystem::path(file->toStdString());
}

// As with the other yes-or-no questions here, anything but index 0 leaves things as they are.
bool TfMain::AskDelete(std::string_view name) {
    return ask_->Question("Delete " + Q(name) + "?", {"Yes", "No"}) == 0;
}

bool TfMain::AskRevert(std::string_view name) {
    return ask_->Question("Revert to the saved " + Q(name) + "?", {"Yes", "No"}) == 0;
}

}  // namespace tvx::app
