#include "app/shell/mainwindow.h"

#include "app/dialogs/fileextensions.h"
#include "app/tools/analysiswindow.h"
#include "app/tools/clockwindow.h"
#include "app/tools/commentwindow.h"
#include "app/tools/gameinfowindow.h"
#include "app/tools/gamemoveswindow.h"
#include "app/tools/gameslistwindow.h"
#include "app/tools/movelistwindow.h"
#include "app/tools/positionsetupwindow.h"

#include <sys/resource.h>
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

namespace {}  // namespace

const QString TfMain::OpenFilter =
    "Any game(s) (*.pgn,*.pdn,*.fen,*.epd,*.dat)|*.pgn;*.pdn;*.fen;*.epd;*.dat|Portable Game "
    "Notation (*.pgn)|*.pgn|Portable Draughts Notation (*.pdn)|*.pdn|Fortysh-Edward Notation "
    "(*.fen)|*.fen|Enhaced Position Description (*.epd)|*.epd|Zelvanorak Game (*.dat)|*.dat|All "
    "Files (*.*)|*.*";
const QString TfMain::SaveFilter =
    "Any game(s) (*.pgn,*.pdn,*.fen,*.epd)|*.pgn;*.pdn;*.fen;*.epd|Portable Game Notation "
    "(*.pgn)|*.pgn|Portable Draughts Notation (*.pdn)|*.pdn|Fortysh-Edward Notation "
    "(*.fen)|*.fen|Enhaced Position Description (*.epd)|*.epd|All Files (*.*)|*.*";

TfMain::TfMain(StartOptions options) : options_(std::move(options)) {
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
        location.File = options_.SettingsFile;
        location.RunLog = std::filesystem::path(options_.SettingsFile).replace_extension(".log");
    }
    ini_ = std::make_unique<support::TDIniFile>(location.File, programDir_);
    ini_->SetRetryPrompt([this](const std::string& problem) { return AskRetry(problem); });
    environment_.RunLog = location.RunLog;
    environment_.StartNote = location.Note;

    flow_ = std::make_unique<TurnFlow>(*this, sounds_, programDir_);
    flow_->Game().FileStats = &fileStats_;
    documents_ = std::make_unique<DocumentManager>(flow_->Game(), *this);
    documents_->CurrentChanged = [this] {
        UpdateTitle();
        flow_->RefreshAll();
    };
    documents_->ListChanged = [this] {
        RebuildWindowMenu();
        RebuildReopenMenu();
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
            closePending_ = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    };
    documents_->Progress = reading_.get();
    tools_ = std::make_unique<ToolWindows>(*this, *ini_);
    connect(tools_.get(), &ToolWindows::VisibilityChanged, this, [this](ToolId id, bool visible) {
        if (QAction* item = Action(ViewItemName(id))) item->setChecked(visible);
        // Closing the set-up window unsaved brings the position before the set-up back.
        if (id == ToolId::PositionSetup && !visible && editor_ && editor_->Active())
            EditPosition([](game::PositionEditor& e) { e.Default(); });
    });

    // Settings first: the menus take their check marks from them.
    ReadSettings();
    // The game sounds: the settings' events through the sound card (or the output given).
    sounds_.Setup(&settings_.Sounds, options_.Audio ? options_.Audio : SystemAudio(),
                  [this](const std::string& problem) {
                      Remember(Q(problem));
                      ask_->Message(Dialogs::Kind::Warning, Q(problem));
                  });
    BuildMenus();
    BuildToolPanel();
    BindAnalysisAutosave();
    statusBar()->setObjectName("StatusBar");
    ApplySettings();

    // The command line: its files are opened at once, NoGame skips the last run's documents.
    const CommandLine commandLine = ParseCommandLine(
        options_.Arguments, programDir_,
        options_.WorkingDir.empty() ? std::filesystem::current_path() : options_.WorkingDir);
    noHash_ = commandLine.NoHash;
    noGame_ = commandLine.NoGame;
    if (!noGame_) OpenFiles(settings_.Files.OpenedFiles);
    OpenFiles(commandLine.Files);
    for (const std::string& warning : commandLine.Warnings) {
        Remember(Q(warning));
        ask_->Message(Dialogs::Kind::Warning, Q(warning));
    }
    if (commandLine.ShowHelp) ShowParametersHelp();

    // A process started at normal priority keeps what it was started with (a person may have
    // lowered it on purpose).
    if (priorityProcess_ != 1) ApplyPriorities();
    // The table: NoHash keeps it off for this run, the menu keeps its saved state.
    // Only the values: the session's options keep their effects on its table, book and
    // evaluation.
    flow_->Session().Options.CopyValues(settings_.Engine.Options);
    flow_->Session().ApplyOptions();
    flow_->Session().Table.SetEnabled(settings_.Engine.HashTable && !noHash_,
                                      settings_.Engine.HashPositions);
    UpdateEngineCaptions();
    MenusChanged();

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        if (size.width() < 1024 || size.height() < 768) {
            const QLocale locale;
            ask_->Message(Dialogs::Kind::Warning, "Minimal resolution for program is " +
                                                      locale.toString(1024) + "\u00D7" +
                                                      locale.toString(768));
        }
    }
    // The boards: made on first use, redrawn through their refresh slots, sliding pieces on
    // the fast timer.
    tools_->Register(ToolId::Board, [this] { return MakeBoard(false); });
    tools_->Register(ToolId::AnalysisBoard, [this] { return MakeBoard(true); });
    // The clock window: the totals (slots 18 and 20), the move times (19 and 21) and the time
    // plan with the display settings (22).
    tools_->Register(ToolId::Clock, [this] { return MakeClock(); });
    // The move list: its grid (slot 10) and its header (14).
    tools_->Register(ToolId::MoveList, [this] { return MakeMoveList(); });
    flow_->Slots().SetHandler(10, [this] {
        if (moveList_) moveList_->RefreshRows();
    });
    flow_->Slots().SetHandler(14, [this] {
        if (moveList_) moveList_->RefreshHeader();
    });
    for (int side = 0; side < 2; ++side) {
        flow_->Slots().SetHandler(18 + 2 * side, [this, side] {
            if (clock_) clock_->RefreshTotal(side);
        });
        flow_->Slots().SetHandler(19 + 2 * side, [this, side] {
            if (clock_) clock_->RefreshMoveTime(side);
        });
    }
    flow_->Slots().SetHandler(22, [this] {
        if (clock_) clock_->RefreshAll();
    });
    flow_->Slots().SetHandler(ReportSlots::Board, [this] {
        if (board_) board_->update();
    });
    flow_->Slots().SetHandler(ReportSlots::AnalysisBoard, [this] {
        if (analysisBoard_) analysisBoard_->update();
    });
    flow_->MoveStarts = [this](const std::vector<uint8_t>& move) {
        if (board_ && settings_.Board.SlidePieces && board_->isVisible())
            board_->StartSlide(move, flow_->Now(), settings_.Board.SlideTime);
    };
    flow_->TimerStep = [this] {
        if (board_) board_->TimerStep(flow_->Now());
        if (analysisBoard_) analysisBoard_->TimerStep(flow_->Now());
    };
    // The analysis window: its panels (slots 0 to 9) and its line list (15); the status bar
    // says what the engine found too.
    tools_->Register(ToolId::Analysis, [this] { return MakeAnalysis(); });
    for (int slot = 0; slot <= 9; ++slot) {
        flow_->Slots().SetHandler(slot, [this] {
            if (analysis_) analysis_->RefreshPanels();
        });
    }
    // The game moves window, and the analysis window's graph that follows the game's moves.
    tools_->Register(ToolId::GameMoves, [this] { return MakeGameMoves(); });
    flow_->Slots().SetHandler(ReportSlots::GameMoves, [this] {
        if (gameMoves_) gameMoves_->Refresh();
        if (comment_) comment_->Refresh();  // the comments of the move shown
        // Another move shown: the position being set up was replaced.
        LeaveSetup();
        if (positionSetup_) positionSetup_->Refresh();
        if (analysis_) analysis_->RefreshGraph();
    });
    // Game Info, Commentary and the games list follow the game and the document.
    tools_->Register(ToolId::GameInfo, [this] { return MakeGameInfo(); });
    tools_->Register(ToolId::Comment, [this] { return MakeComment(); });
    tools_->Register(ToolId::PositionSetup, [this] { return MakePositionSetup(); });
    tools_->Register(ToolId::Games, [this] {
        QWidget* list = MakeGamesList();
        QMetaObject::invokeMethod(
            this, [this] { RefreshRecordWindows(); }, Qt::QueuedConnection);
        return list;
    });
    flow_->Slots().SetHandler(15, [this] {
        if (analysis_) {
            analysis_->RefreshLines();
            analysis_->RefreshGraph();
        }
        ShowSearchSummary();
    });
    // The View items of the windows registered above.
    MenusChanged();
    setAcceptDrops(true);
    timerFast_.setInterval(20);
    connect(&timerFast_, &QTimer::timeout, this, [this] { flow_->TimerFast(); });
    UpdateTitle();
}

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

void TfMain::ApplySettings() {
    // The main window's place: remembered, else the design size at the top left of the screen.
    game::WindowPlacement& placement = settings_.MainWindow;
    if (placement.Width <= 0 || placement.Height <= 0) {
        placement.Width = 572;
        placement.Height = sizeHint().height();
    }
    resize(std::max(200, placement.Width), std::max(60, placement.Height));
    if (ini_->Contains("fMain", "Left")) move(placement.Left, placement.Top);

    TurnFlow& f = *flow_;
    f.AutomaticNewGame = settings_.Game.AutomaticNewGame;
    f.SaveBeforeNewGame = settings_.Game.BeforeNewGame;
    f.ProgramResign = settings_.Engine.ProgramResign;
    f.ProgramOfferDraw = settings_.Engine.ProgramOfferDraw;
    f.ResignScore = settings_.Engine.ResignScore;
    f.ReplayTime = settings_.Moves.ReplayTime;
    f.DelaySound = settings_.View.DelaySound;
    f.DelaySoundTime = static_cast<uint32_t>(std::max(0, settings_.View.DelaySoundTime));
    f.Slots().DelayScreen = settings_.View.DelayScreen;
    f.Slots().DelayScreenTime = static_cast<uint32_t>(std::max(0, settings_.View.DelayScreenTime));
    f.Game().OneClickMove = settings_.Board.OneClickMove;
    f.Clock().Settings = {settings_.Clock.AutoFlag, settings_.Clock.RemainTime,
                          settings_.Clock.Analog, settings_.Clock.Precision,
                          settings_.Clock.TimeStrategy};
    documents_->Reopen = settings_.Files.Reopen;
    documents_->ReopenLimit = settings_.Files.ReopenLimit;
    priorityProcess_ = settings_.Engine.PriorityProcess;
    priorityMainThread_ = settings_.Engine.PriorityMainThread;
    priorityEngineThread_ = settings_.Engine.PriorityEngineThread;
    tools_->FreeWindows = settings_.View.FreeWindows;
    // Without free windows the tool windows live inside a maximised main window.
    if (!tools_->FreeWindows) setWindowState(windowState() | Qt::WindowMaximized);
    RebuildReopenMenu();
}

void TfMain::CollectSettings() {
    game::WindowPlacement& placement = settings_.MainWindow;
    placement.Maximised = isMaximized();
    if (!placement.Maximised) {
        placement.Left = x();
        placement.Top = y();
        placement.Width = width();
        placement.Height = height();
    }
    TurnFlow& f = *flow_;
    settings_.Engine.Options.CopyValues(f.Session().Options);
    settings_.Engine.ResignScore = f.ResignScore;
    settings_.Engine.PriorityProcess = static_cast<uint8_t>(priorityProcess_);
    settings_.Engine.PriorityMainThread = static_cast<uint8_t>(priorityMainThread_);
    settings_.Engine.PriorityEngineThread = static_cast<uint8_t>(priorityEngineThread_);
    settings_.Moves.ReplayTime = f.ReplayTime;
    settings_.View.DelayScreenTime = static_cast<int32_t>(f.Slots().DelayScreenTime);
    settings_.View.DelaySoundTime = static_cast<int32_t>(f.DelaySoundTime);
    settings_.Files.Reopen = documents_->Reopen;
    settings_.Files.ReopenLimit = documents_->ReopenLimit;
    // The files moved since the last time the statistics were written.
    game::StatisticsSettings& statistics = settings_.Statistics;
    statistics.ReadCount += static_cast<uint32_t>(fileStats_.ReadCount);
    statistics.ReadBytes += static_cast<int64_t>(fileStats_.ReadBytes);
    statistics.WriteCount += static_cast<uint32_t>(fileStats_.WriteCount);
    statistics.WriteBytes += static_cast<int64_t>(fileStats_.WriteBytes);
    fileStats_ = {};
    // The windows' items are checked by what is shown now.
    for (int i = 0; i < ToolCount; ++i) {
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

void TfMain::WriteSettings() {
    CollectSettings();
    settings_.WriteMain(*ini_, environment_);
    settings_.WriteDialogs(*ini_);
    tools_->WritePlacements();
    ini_->Save();
    settingsWritten_ = true;
}

void TfMain::ApplyPriorities() {
    // Idle, Normal, High, Real time as nice values; real time is held to the highest a
    // process may ask for without privileges failing silently.
    static const int nice[4] = {19, 0, -10, -20};
    const int index = std::clamp(priorityProcess_, 0, 3);
    if (setpriority(PRIO_PROCESS, 0, nice[index]) != 0 && index >= 2) {
        ShowStatus("The process priority could not be raised");
    }
}

void TfMain::OpenFiles(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
        std::error_code error;
        if (!std::filesystem::exists(file, error)) continue;
        documents_->Open(file);
    }
}

// ---- Boards ----

BoardLook TfMain::CurrentLook() const {
    BoardLook look;
    look.Board = settings_.Board;
    look.Design = settings_.Design;
    look.Pieces = settings_.Pieces;
    look.Notation = settings_.Moves.Notation;
    return look;
}

bool TfMain::SecondPlayerToMove() {
    return flow_->HasGame() && flow_->Game().Game().CurrentPosition.SideToMove == 1;
}

AnalysisPanels TfMain::AnalysisPanelTexts() {
    AnalysisPanels p;
    const engine::Engine& e = flow_->Session().Searcher;
    const engine::SearchInfo& info = e.Info;
    auto plain = [](int v) {
        return v == engine::NoScore ? QString("-")
                                    : Q(engine::ScoreText(v, false, engine::ScoreMode::Display, 0));
    };
    p.Depth = QString("%1 / %2 / %3")
                  .arg(info.Depth)
                  .arg(info.SelectiveDepth)
                  .arg(std::max(0, e.Stack.CurrentPly));
    p.Window = plain(info.Alpha) + " .. " + plain(info.Beta);
    const uint64_t elapsed = e.ElapsedMs;
    p.Average = Q(engine::ShortCount(
        static_cast<int64_t>(elapsed > 0 ? (e.Nodes * 1000 + elapsed / 2) / elapsed : 0)));
    // The nodes of the last whole second of the search.
    if (elapsed < lastSecondAt_ || e.Nodes < lastSecondNodes_) lastSecondAt_ = lastSecondNodes_ = 0;
    if (elapsed / 1000 != lastSecondAt_ / 1000) {
        lastSecondSpeed_ = e.Nodes - lastSecondNodes_;
        lastSecondNodes_ = e.Nodes;
        lastSecondAt_ = elapsed;
    }
    p.LastSecond = Q(engine::ShortCount(static_cast<int64_t>(lastSecondSpeed_)));
    const engine::TranspositionTable& table = flow_->Session().Table;
    p.Hash = Q(engine::FillText(table.HashFillCount(), table.HashSize()));
    if (settings_.Analysis.NodesTime) {
        p.TimeLabel = "Nodes";
        p.Time = Q(engine::ShortCount(static_cast<int64_t>(e.Nodes)));
    } else {
        p.Time = Q(support::FormatSeconds(static_cast<int64_t>(elapsed)));
    }
    // The move being searched, written on the move list's rules object (the engine's own is
    // deep inside the search) in the long form, which needs no other move of the position. The
    // ten panel slots of one report ask for it together: it is written once per move.
    if (flow_->HasGame() && info.MoveIndex[0] >= 0) {
        if (info.MoveRecord[0] != rootMoveRecord_ || settings_.Moves.Notation != rootMoveStyle_) {
            rules::NotationSettings notation;
            notation.Style = settings_.Moves.Notation;
            notation.Short = false;
            rootMoveRecord_ = info.MoveRecord[0];
            rootMoveStyle_ = settings_.Moves.Notation;
            rootMoveText_ =
                Q(rules::MoveToText(ListRules(), info.MoveRecord[0].data(), true, notation));
        }
        p.RootMove =
            QString("%1 / %2 ").arg(info.MoveIndex[0] + 1).arg(info.RootMoveCount) + rootMoveText_;
    }
    if (info.MoveIndex[1] >= 0 && info.Ply2MoveCount != 0xFFFF)
        p.Ply2Move = QString("%1 / %2").arg(info.MoveIndex[1] + 1).arg(info.Ply2MoveCount);
    p.Score = Q(engine::ScoreText(info.RootScore, SecondPlayerToMove(), engine::ScoreMode::Display,
                                  info.Bound, settings_.Analysis.ScoreForFirstPlayer));
    return p;
}

AnalysisRow TfMain::AnalysisRowOf(int index) {
    AnalysisRow row;
    const engine::LineList& lines = flow_->Lines();
    if (index < 0 || index >= lines.Count() || !flow_->HasGame()) return row;
    const engine::LineRecord& line = lines[index];
    row.Depth = QString("%1/%2/%3").arg(line.Depth).arg(line.Length).arg(line.SelectiveDepth);
    row.Time = settings_.Analysis.NodesTime
                   ? Q(engine::ShortCount(static_cast<int64_t>(line.Nodes)))
                   : Q(support::FormatSeconds(static_cast<int64_t>(line.ElapsedMs)));
    row.Score = Q(engine::ScoreText(line.Score, SecondPlayerToMove(), engine::ScoreMode::Display,
                                    line.Bound, settings_.Analysis.ScoreForFirstPlayer));
    row.LowerBound = line.Bound == engine::BoundLower;
    // The moves from the game's position, numbered; "..." first for the second player.
    rules::Rules& r = ListRules();
    const rules::Position root = r.Current;
    rules::NotationSettings notation;
    notation.Style = settings_.Moves.Notation;
    const std::vector<std::string> moves = engine::LineMoveTexts(
        r, root, line, [&notation](const rules::Rules& rules, const uint8_t* move) {
            return rules::MoveToText(rules, move, true, notation);
        });
    int ply = root.Ply;
    QString& text = row.Moves;
    auto add = [&text](const QString& word) {
        if (!text.isEmpty()) text += ' ';
        text += word;
    };
    for (size_t i = 0; i < moves.size(); ++i, ++ply) {
        const bool second = ply % 2 != 0;
        if (!second) {
            add(QString("%1.").arg(ply / 2 + 1));
        } else if (i == 0) {
            add(QString("%1...").arg(ply / 2 + 1));
        }
        const QString move = Q(moves[i]);
        add(move);
        row.MoveSpans.emplace_back(text.size() - move.size(), move.size());
    }
    const std::string reason = engine::ReasonText(line.Reason);
    if (!reason.empty()) add("(" + Q(reason) + ")");
    row.SelectedMove = line.SelectedMove;
    return row;
}

QWidget* TfMain::MakeAnalysis() {
    TfAnalysis::Hooks hooks;
    hooks.Panels = [this] { return AnalysisPanelTexts(); };
    // The line list's first entry is a placeholder: the reported lines follow it.
    hooks.LineCount = [this] { return std::max(0, flow_->Lines().Count() - 1); };
    hooks.Row = [this](int line) { return AnalysisRowOf(line + 1); };
    hooks.Selected = [this] { return flow_->Lines().Selected() - 1; };
    hooks.Select = [this](int line) {
        flow_->Lines().Select(line + 1);
        flow_->Slots().RequestRefresh(ReportSlots::AnalysisBoard);
    };
    hooks.Point = [this](int line, int move) {
        engine::LineList& lines = flow_->Lines();
        pointedLine_ = line >= 0 && line + 1 < lines.Count() ? line + 1 : -1;
        if (pointedLine_ > 0) lines[pointedLine_].SelectedMove = static_cast<uint8_t>(move);
        flow_->Slots().RequestRefresh(ReportSlots::AnalysisBoard);
    };
    hooks.GameScores = [this] {
        std::vector<int> scores;
        if (!flow_->HasGame()) return scores;
        // The displayed line; the record keeps the mover's view.
        const game::TGame& g = flow_->Game().Game();
        int ply = g.StartPosition.Ply;
        for (const game::MoveList* list = g.FirstMoves.get(); list != nullptr; ++ply) {
            const game::MoveNode& node = list->CurrentEntry();
            int score = engine::NoScore;
            if (node.Result().Reason != 0 && node.Result().Score != engine::NoScore)
                score = ply % 2 == 0 ? node.Result().Score : -node.Result().Score;
            scores.push_back(score);
            list = node.Next.get();
        }
        return scores;
    };
    hooks.CurrentPly = [this] { return flow_->HasGame() ? flow_->Game().CurrentPly() : 0; };
    hooks.SwitchScoreView = [this] { Action("ScoreForFirstPlayer1")->trigger(); };
    hooks.SwitchTimeView = [this] { Action("NodesTime1")->trigger(); };
    hooks.Menu = analysisMenu_;
    analysis_ = new TfAnalysis(std::move(hooks));
    return analysis_;
}

rules::Rules& TfMain::ListRules() {
    if (!listRules_) listRules_ = std::make_unique<rules::Rules>();
    rules::Rules& r = *listRules_;
    const game::TGame& g = flow_->Game().Game();
    if (r.Kind() != g.Kind || r.Opt() != g.Rules) r.SetupGame(g.Kind, g.Rules);
    r.CopyPosition(g.CurrentPosition, r.Current);
    return r;
}

std::vector<CandidateRow> TfMain::CandidateRows() {
    std::vector<CandidateRow> rows;
    if (!flow_->HasGame()) return rows;
    const game::TGame& g = flow_->Game().Game();
    const game::CandidateList& candidates = flow_->Game().Candidates();
    rules::Rules& r = ListRules();
    r.GenerateMoves();
    r.LegalMoves(false);
    const int count = std::min(r.MoveCount(), candidates.Count());
    std::vector<uint16_t> weights(static_cast<size_t>(r.MoveCount()), 0);
    engine::EngineSession& session = flow_->Session();
    if (r.Geo.StandardChess && session.Book.Loaded()) session.Book.RootWeights(r, weights);
    // Scores only from a search of this very position.
    const engine::Engine& e = session.Searcher;
    const bool scored = r.PositionsEqual(e.RootPosition, g.CurrentPosition);
    rules::NotationSettings notation;
    notation.Style = settings_.Moves.Notation;
    for (int i = 0; i < count; ++i) {
        CandidateRow row;
        row.Move = i;
        const uint8_t flags = candidates.TreeFlags[candidates.ToDisplay[static_cast<size_t>(i)]];
        static constexpr std::array<char, 4> Signs = {'*', 'a', 'm', 'b'};
        for (size_t bit = 0; bit < Signs.size(); ++bit)
            if ((flags & (1u << bit)) != 0) row.Status += Signs[bit];
        row.BookWeight = weights[static_cast<size_t>(i)];
        row.MoveText = Q(rules::MoveToText(r, r.MoveAt(i), true, notation));
        if (scored && i < static_cast<int>(e.RootScore.size()) &&
            e.RootScore[static_cast<size_t>(i)] != engine::NoScore) {
            row.Score = e.RootScore[static_cast<size_t>(i)];
            row.ScoreText =
                Q(engine::ScoreText(row.Score, SecondPlayerToMove(), engine::ScoreMode::Display,
                                    e.RootBound[static_cast<size_t>(i)],
                                    settings_.Analysis.ScoreForFirstPlayer)) +
                " / " + QString::number(e.RootDepth[static_cast<size_t>(i)]);
        }
        row.Priority = candidates.Record(i)[0];
        row.Excluded = flow_->IsExcluded(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

QWidget* TfMain::MakeMoveList() {
    TfMoveList::Hooks hooks;
    hooks.Rows = [this] { return CandidateRows(); };
    hooks.Searching = [this] {
        const engine::Engine& e = flow_->Session().Searcher;
        const int index = e.Info.MoveIndex[0];
        if (e.EngineMode == 0 || index < 0 || index >= static_cast<int>(e.RootOrder.size()))
            return -1;
        return e.RootOrder[static_cast<size_t>(index)];
    };
    hooks.Exclude = [this](int move, bool excluded) { flow_->SetExcluded(move, excluded); };
    hooks.SelectAll = [this] { flow_->ClearExcluded(); };
    hooks.Evaluation = [this] {
        if (!flow_->HasGame()) return QString();
        // The static evaluation of the position and its two sums, from the side to move.
        rules::Rules& r = ListRules();
        r.GenerateMoves();
        const int side = r.Current.SideToMove;
        auto score = [](int v) {
            return Q(engine::ScoreText(v, false, engine::ScoreMode::Display, 0));
        };
        return score(r.Gen.StaticEval) + " = " + score(r.Gen.Sum[static_cast<size_t>(side)]) +
               " \u2013 " + score(r.Gen.Sum[static_cast<size_t>(side ^ 1)]);
    };
    hooks.GameOpening = [this] {
        if (!flow_->HasGame() || !settings_.Book.GameECO) return QString();
        const game::TGame& g = flow_->Game().Game();
        const engine::OpeningBook& book = flow_->Session().Book;
        // Lines count from 1; BookLineText is empty outside the list.
        return g.OpeningIndex != 0 ? Q(book.BookLineText(g.OpeningIndex)) : QString();
    };
    hooks.PositionOpenings = [this] {
        QStringList lines;
        const engine::OpeningBook& book = flow_->Session().Book;
        if (!flow_->HasGame() || !settings_.Book.ECO || !book.Loaded() ||
            !flow_->Rules().Geo.StandardChess)
            return lines;
        const std::optional<engine::BookRecord> entry =
            book.BookEntry(flow_->Game().Game().CurrentPosition);
        if (!entry) return lines;
        for (int line = entry->First; line <= entry->Last; ++line)
            lines << Q(book.BookLineText(line));
        return lines;
    };
    moveList_ = new TfMoveList(std::move(hooks));
    return moveList_;
}

QWidget* TfMain::MakeClock() {
    TfClock::Hooks hooks;
    hooks.IsProgram = [this](int side) {
        return flow_->HasGame() &&
               flow_->Game().Game().PlayerType[static_cast<size_t>(side)] == game::PlayerProgram;
    };
    hooks.TogglePlayer = [this](int side) {
        if (!flow_->HasGame()) return;
        const game::TGame& g = flow_->Game().Game();
        const int tag = (g.PlayerType[0] == game::PlayerProgram ? 1 : 0) |
                        (g.PlayerType[1] == game::PlayerProgram ? 2 : 0);
        SetPlayers(tag ^ (1 << side));
    };
    hooks.Strategy = [this] {
        game::GameClock& c = flow_->Clock();
        engine::LevelClockState state = c.LevelState();
        state.MaxGameLength = flow_->Rules().Geo.MaxGameLength;
        state.AverageGameLength = flow_->Rules().Geo.AverageGameLength;
        return std::pair{Q(engine::ClockLevelText(c.Limits())), Q(engine::ClockLevelHint(state))};
    };
    hooks.Menu = clockMenu_;
    clock_ = new TfClock(flow_->Clock(), std::move(hooks));
    return clock_;
}

QWidget* TfMain::MakeBoard(bool analysis) {
    BoardContext context;
    context.Flow = flow_.get();
    context.Look = [this] { return CurrentLook(); };
    context.Pieces = [this](int code, int size) { return PiecePicture(code, size); };
    context.PopupMenu = boardMenu_;
    context.ShownLine = [this] {
        const engine::LineList& lines = flow_->Lines();
        return pointedLine_ > 0 && pointedLine_ < lines.Count() ? pointedLine_ : lines.Selected();
    };
    context.OtherKeys = [this](QKeyEvent* event) { keyPressEvent(event); };
    if (!analysis) {
        context.SetupClick = [this](const BoardLayout::Hit& hit, int square, bool right) {
            return SetupBoardClick(hit, square, right);
        };
        context.SetupLetter = [this](char letter) {
            if (!editor_ || !editor_->Active()) return false;
            editor_->SelectPieceByLetter(letter);
            if (positionSetup_) positionSetup_->Refresh();
            return true;
        };
    }
    context.SetFixedDepth = [this](int depth) {
        if (!flow_->HasGame()) return true;
        engine::Level& level = EditedLevel();
        if (level.Type == engine::LevelType::FixedDepth && level.Depth == depth) return false;
        level.Type = engine::LevelType::FixedDepth;
        level.Depth = static_cast<uint8_t>(std::max(1, depth));
        LevelsChanged();
        return true;
    };
    auto* board = new TfBoard(std::move(context), analysis);
    (analysis ? analysisBoard_ : board_) = board;
    connect(board, &TfBoard::CaptionChanged, this, [board](const QString& caption) {
        if (QWidget* frame = board->window(); frame != nullptr && frame != board) {
            frame->setWindowTitle(caption);
        }
    });
    return board;
}

void TfMain::BoardsChanged() {
    piecesStale_ = true;
    if (board_) board_->Invalidate();
    if (analysisBoard_) analysisBoard_->Invalidate();
}

void TfMain::LoadPieceSet(PieceImages& images, rules::GameKind kind, bool swapColours) const {
    std::filesystem::path file = settings_.Pieces.PieceFiles[static_cast<size_t>(kind)];
    if (file.empty()) file = DefaultPieceFile(programDir_, kind);
    images.Load(kind, file, settings_.Pieces.PieceColors, settings_.Pieces.PieceRounded,
                swapColours);
}

QImage TfMain::PiecePicture(int code, int sizePx) {
    if (!flow_->HasGame() || code == 0) return {};
    const rules::GameKind kind = flow_->Rules().Kind();
    if (piecesStale_ || kind != piecesKind_) {
        // Draughts without the longest-jump rule shows the players in each other's colours.
        const bool swap = kind == rules::GameKind::Draughts && !flow_->Rules().Opt().LongestJump;
        LoadPieceSet(pieces_, kind, swap);
        piecesKind_ = kind;
        piecesStale_ = false;
    }
    return pieces_.Scaled(code, sizePx);
}

void TfMain::CopyGraphics() {
    if (!flow_->HasGame()) return;
    const auto arrow = BoardRenderer::ArrowOf(flow_->Rules().Kind(), flow_->Game().LastMove());
    const QImage picture = BoardRenderer::Picture(
        flow_->Rules().Geo, flow_->Game().Game().CurrentPosition, CurrentLook(),
        [this](int code, int size) { return PiecePicture(code, size); }, arrow.first, arrow.second);
    QGuiApplication::clipboard()->setImage(picture);
}

void TfMain::SaveGraphics() {
    if (!flow_->HasGame()) return;
    const auto file = ask_->AskSaveFile(
        "Save Graphics Content As",
        "PNG picture (*.png)|*.png|JPEG picture (*.jpg)|*.jpg;*.jpeg|BMP picture (*.bmp)|*.bmp|GIF "
        "picture (*.gif)|*.gif",
        "Board.png");
    if (!file) return;
    const auto arrow = BoardRenderer::ArrowOf(flow_->Rules().Kind(), flow_->Game().LastMove());
    const QImage picture = BoardRenderer::Picture(
        flow_->Rules().Geo, flow_->Game().Game().CurrentPosition, CurrentLook(),
        [this](int code, int size) { return PiecePicture(code, size); }, arrow.first, arrow.second);
    QString problem;
    if (!SavePicture(picture, *file, &problem)) ShowError(problem.toStdString());
}

void TfMain::AskVisibility(int side) {
    int32_t& level = side == 0 ? settings_.Board.Visibled0 : settings_.Board.Visibled1;
    const auto value = ask_->AskInteger(side == 0 ? "Player 1 Visible" : "Player 2 Visible",
                                        "Visibility (0 hidden, 16 opaque)", level, 0, 16);
    if (!value) return;
    level = static_cast<int32_t>(*value);
    flow_->Slots().RequestRefresh(ReportSlots::Board);
}

void TfMain::ShowLogo(bool visible) {
    if (!visible) {
        if (logo_) logo_->hide();
        return;
    }
    if (!logo_) logo_ = new TfLogo(this);
    static_cast<TfLogo*>(logo_.data())->ShowFor(2500);
}

void TfMain::ShowSearchSummary() {
    const engine::LineList& lines = flow_->Lines();
    if (!flow_->EngineRunning() || lines.Count() <= 1 || !flow_->HasGame()) return;
    const engine::LineRecord& line = lines[lines.Count() - 1];
    const game::CandidateList& candidates = flow_->Game().Candidates();
    std::string text = flow_->EngineMode() == 2 ? "Thinking: depth " : "Analysis: depth ";
    text += std::to_string(line.Depth) + ", " +
            engine::ScoreText(line.Score, false, engine::ScoreMode::Display, line.Bound);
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
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    if (settings_.View.Logo) ShowLogo(true);
    // The first run starts with a new game.
    if (settings_.Statistics.RunCount == 1 && !documents_->HasCurrent()) NewDocument();
    // The tool windows whose View item is checked.
    for (int i = 0; i < ToolCount; ++i) {
        QAction* item = Action(ViewItemName(ToolId(i)));
        if (item != nullptr && item->isChecked() && tools_->Available(ToolId(i)))
            tools_->SetVisible(ToolId(i), true);
    }
    if (settings_.Statistics.RunCount == 1) DefaultLayout();
    flow_->Engine().Clock.Reset();
    timerFast_.start();
}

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
        closePending_ = true;
        flow_->AbortRun();
        event->ignore();
        return;
    }
    flow_->StopReplay();
    std::vector<std::filesystem::path> opened;
    for (int i = 0; i < documents_->Count(); ++i) {
        if (!documents_->At(i).File.empty()) opened.push_back(documents_->At(i).File);
    }
    if (!documents_->CloseAll()) {
        closePending_ = false;
        event->ignore();
        return;
    }
    settings_.Files.OpenedFiles = opened;
    WriteSettings();
    timerFast_.stop();
    event->accept();
}

void TfMain::keyPressEvent(QKeyEvent* event) {
    // The board's keys work from the main window too.
    if (board_ && board_->HandleKey(event)) return;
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
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfMain::dropEvent(QDropEvent* event) {
    std::vector<std::filesystem::path> files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    }
    flow_->WhenIdle([this, files] { OpenFiles(files); });
    event->acceptProposedAction();
}

// ---- TurnFlowUi ----

void TfMain::ProcessEvents() {
    const uint64_t now = support::SteadyMilliseconds();
    if (lastPump_ != 0 && flow_->Searching()) {
        longestPumpGap_ = std::max(longestPumpGap_, now - lastPump_);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPump_ = support::SteadyMilliseconds();
}

void TfMain::ShowStatus(std::string_view text) {
    statusBar()->showMessage(Q(text));
}

void TfMain::Remember(const QString& text) {
    messages_ << text;
}

void TfMain::ShowInformation(std::string_view text) {
    Remember(Q(text));
    ask_->Message(Dialogs::Kind::Information, Q(text));
}

void TfMain::ShowError(std::string_view text) {
    Remember(Q(text));
    ask_->Message(Dialogs::Kind::Error, Q(text));
}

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

bool TfMain::AskOverwrite(std::string_view file) {
    return ask_->Question("Overwrite\n" + Q(file), {"Yes", "No"}) == 0;
}

bool TfMain::AskRetry(std::string_view problem) {
    Remember(Q(problem));
    return ask_->Question(Q(problem), {"Retry", "Abort"}) == 0;
}

void TfMain::DocumentModified() {
    documents_->SetModified();
}

void TfMain::SaveCurrentDocument() {
    if (documents_->HasCurrent()) documents_->Save(documents_->CurrentIndex());
}

void TfMain::GameChanged() {
    LeaveSetup();
    if (positionSetup_) positionSetup_->Refresh();
    BoardsChanged();
    UpdateTitle();
    MenusChanged();
    RefreshRecordWindows();
}

void TfMain::UpdateTitle() {
    if (!documents_->HasCurrent() || !flow_->HasGame()) {
        setWindowTitle("Tavlix");
        return;
    }
    setWindowTitle("TVX - " + Q(rules::KindName(flow_->Game().Game().Kind)));
}

// ---- DocumentQuestions ----

DocumentQuestions::SaveAnswer TfMain::AskSaveChanges(std::string_view name) {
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
    const auto file = ask_->AskSaveFile("Save As", SaveFilter, Q(suggestion));
    if (!file) return std::nullopt;
    return std::filesystem::path(file->toStdString());
}

bool TfMain::AskDelete(std::string_view name) {
    return ask_->Question("Delete " + Q(name) + "?", {"Yes", "No"}) == 0;
}

bool TfMain::AskRevert(std::string_view name) {
    return ask_->Question("Revert to the saved " + Q(name) + "?", {"Yes", "No"}) == 0;
}

}  // namespace tvx::app
