// The main menu of the main window: every menu and item with its caption, component name and
// shortcut, the tool panel that mirrors it, the items' enabled and checked states, and the
// commands behind them.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <ctime>
#include <limits>

#include "app/core/commandline.h"
#include "app/dialogs/soundsdialog.h"
#include "app/shell/mainwindow.h"

#include "app/core/qtext.h"
#include "app/core/speedmark.h"
#include "app/dialogs/about.h"
#include "app/dialogs/engineparams.h"
#include "app/dialogs/fileextensions.h"
#include "app/dialogs/levelsdialog.h"
#include "app/tools/analysiswindow.h"
#include "engine/levels.h"
#include "engine/options.h"
#include "game/analysisstore.h"
#include "game/tables.h"
#include "game/writer.h"
#include "rules/positiontext.h"

namespace tvx::app {

namespace {

// The component name of an item: its caption's letters and digits and a trailing "1".
QString NameOf(const QString& caption) {
    QString name;
    for (const QChar c : caption) {
        if (c.isLetterOrNumber() && c.unicode() < 128) name += c;
    }
    return name + "1";
}

}  // namespace

QString TfMain::ViewItemName(ToolId id) {
    static const char* const names[ToolCount] = {
        "Games1", "GameInfo1",  "GameMoves1",     "MoveList1",     "PositionSetup1",
        "Clock1", "ViewBoard1", "AnalysisBoard1", "ViewAnalysis1", "Comment1"};
    return names[static_cast<int>(id)];
}

// ---- Building ----

QMenu* TfMain::AddMenu(QMenu* parent, const QString& caption, const QString& name) {
    QMenu* menu = parent == nullptr ? menuBar()->addMenu(caption) : parent->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

QAction* TfMain::Item(QMenu* menu, const QString& caption, const QString& name,
                      const QString& shortcut, std::function<void()> run) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name.isEmpty() ? NameOf(caption) : name);
    if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
    if (run) connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    actions_.insert(action->objectName(), action);
    return action;
}

QAction* TfMain::Toggle(QMenu* menu, const QString& caption, const QString& name, bool checked,
                        std::function<void(bool)> run, const QString& shortcut) {
    QAction* action = Item(menu, caption, name, shortcut, {});
    action->setCheckable(true);
    action->setChecked(checked);
    if (run) connect(action, &QAction::toggled, this, [run = std::move(run)](bool on) { run(on); });
    return action;
}

QAction* TfMain::Later(QMenu* menu, const QString& caption, const QString& name,
                       const QString& shortcut) {
    QAction* action = Item(menu, caption, name, shortcut, {});
    action->setEnabled(false);
    action->setProperty("later", true);
    return action;
}

QActionGroup* TfMain::Group(const QString& name) {
    QActionGroup*& group = groups_[name];
    if (group == nullptr) {
        group = new QActionGroup(this);
        group->setObjectName(name);
        group->setExclusive(true);
    }
    return group;
}

void TfMain::BuildMenus() {
    menuBar()->setObjectName("MainMenu");
    BuildFileMenu();
    BuildGameMenu();
    BuildMovesMenu();
    BuildClockMenu();
    BuildLevelsMenu();
    BuildAnalysisMenu();
    BuildEngineMenu();
    BuildBoardMenu();
    BuildViewMenu();
    windowMenu_ = AddMenu(nullptr, "&Window", "Window1");
    BuildHelpMenu();
    RebuildWindowMenu();
}

void TfMain::BuildFileMenu() {
    QMenu* m = AddMenu(nullptr, "&File", "File1");
    auto idle = [this](std::function<void()> f) {
        return [this, f = std::move(f)] { flow_->WhenIdle(f); };
    };
    Item(m, "&New", "New1", "Ctrl+N", idle([this] { NewDocument(); }));
    Item(m, "&Open...", "Open1", "Ctrl+O", idle([this] { OpenDocument(); }));
    reopenMenu_ = AddMenu(m, "&Reopen", "Reopen1");
    needDocument_.push_back(Item(m, "&Close", "Close1", "",
                                 idle([this] { documents_->Close(documents_->CurrentIndex()); })));
    needDocument_.push_back(
        Item(m, "Close A&ll", "CloseAll1", "", idle([this] { documents_->CloseAll(); })));
    needDocument_.push_back(
        Item(m, "Re&vert...", "Revert1", "", idle([this] { documents_->Revert(); })));
    needDocument_.push_back(Item(m, "&Save", "Save1", "Ctrl+S", [this] { SaveCurrentDocument(); }));
    needDocument_.push_back(
        Item(m, "Save &As...", "SaveAs1", "", [this] { SaveDocumentAs(false); }));
    needDocument_.push_back(
        Item(m, "Save Cop&y As...", "SaveCopyAs1", "", [this] { SaveDocumentAs(true); }));
    needDocument_.push_back(
        Item(m, "Save A&ll", "SaveAll1", "", [this] { documents_->SaveAll(); }));
    needDocument_.push_back(
        Item(m, "&Delete...", "Delete1", "", idle([this] { documents_->Delete(); })));
    m->addSeparator();
    needDocument_.push_back(Item(m, "&Print...", "Print1", "", [this] { ShowPrint(); }));
    Item(m, "P&rinter Setup...", "PrinterSetup1", "", [this] { SetupPrinter(); });
    Item(m, "File &Extensions...", "FileExtensions1", "", [this] { ShowFileExtensions(); });
    Item(m, "Save Se&ttings", "SaveSettings1", "", [this] { WriteSettings(); });
    m->addSeparator();
    Item(m, "E&xit", "Exit1", "", [this] { close(); });
}

void TfMain::BuildGameMenu() {
    QMenu* m = AddMenu(nullptr, "&Game", "Game1");
    gameMenu_ = m;
    QMenu* players = AddMenu(m, "&Players", "Players1");
    static const char* const captions[4] = {"External - Extern", "Program - Extern",
                                            "External - Program", "Program - Program"};
    for (int tag = 0; tag < 4; ++tag) {
        QAction* a = Item(players, captions[tag], "", "", [this, tag] { SetPlayers(tag); });
        a->setCheckable(true);
        a->setData(tag);
        Group("Players")->addAction(a);
        needDocument_.push_back(a);
    }
    needDocument_.push_back(
        Toggle(m, "Give Away Game / Suicide Match", "GiveAwayGame1", false, [this](bool on) {
            if (!flow_->HasGame()) return;
            flow_->WhenIdle([this, on] {
                game::TGame& g = flow_->Game().Game();
                if (g.Rules.Suicide == on) return;
                g.Rules.Suicide = on;
                DocumentModified();
                flow_->RefreshAll();
            });
        }));
    m->addSeparator();
    needDocument_.push_back(Item(m, "&New Game", "NewGame1", "",
                                 [this] { flow_->WhenIdle([this] { NewGameInFile(); }); }));
    needDocument_.push_back(Item(m, "&Delete Game", "DeleteGame1", "", [this] { DeleteGames(); }));
    needDocument_.push_back(Item(m, "Move Game &Up", "MoveGameUp1", "", [this] { MoveGame(-1); }));
    needDocument_.push_back(
        Item(m, "Move Game Do&wn", "MoveGameDown1", "", [this] { MoveGame(1); }));
    m->addSeparator();
    auto select = [this](int which) {
        return [this, which] {
            const game::GameCollection& games = flow_->Game().Games;
            const int index = which == 0   ? 0
                              : which == 1 ? games.Index() - 1
                              : which == 2 ? games.Index() + 1
                                           : games.Count() - 1;
            SelectGame(index);
        };
    };
    needDocument_.push_back(Item(m, "&First Game", "FirstGame1", "Ctrl+Home", select(0)));
    needDocument_.push_back(Item(m, "P&revious Game", "PreviousGame1", "Ctrl+PgUp", select(1)));
    needDocument_.push_back(Item(m, "Ne&xt Game", "NextGame1", "Ctrl+PgDown", select(2)));
    needDocument_.push_back(Item(m, "&Last Game", "LastGame1", "Ctrl+End", select(3)));
    m->addSeparator();
    needDocument_.push_back(Item(m, "Export Game To Clipboard", "ExportGameToClipboard1", "",
                                 [this] { ExportGame(); }));
    needDocument_.push_back(Item(m, "Export Position To Clipboard", "ExportPositionToClipboard1",
                                 "", [this] { ExportPosition(); }));
    Item(m, "Import Game From Clipboard", "ImportGameFromClipboard1", "", [this] { ImportGame(); });
    Item(m, "Import Position From Clipboard", "ImportPositionFromClipboard1", "",
         [this] { ImportPosition(); });
    m->addSeparator();
    Toggle(m, "Automatic New Game", "AutomaticNewGame1", settings_.Game.AutomaticNewGame,
           [this](bool on) { settings_.Game.AutomaticNewGame = flow_->AutomaticNewGame = on; });
    Toggle(m, "Save Before New Game", "BeforeNewGame1", settings_.Game.BeforeNewGame,
           [this](bool on) { settings_.Game.BeforeNewGame = flow_->SaveBeforeNewGame = on; });
}

void TfMain::BuildMovesMenu() {
    QMenu* m = AddMenu(nullptr, "&Moves", "Moves1");
    movesMenu_ = m;
    auto go = [this](int step, bool absolute) {
        return [this, step, absolute] {
            if (!flow_->HasGame()) return;
            const int current = flow_->Game().CurrentPly();
            const int target = absolute ? (step == 0 ? 0 : 1 << 30) : current + step;
            flow_->GoToPly(std::max(0, target));
        };
    };
    needDocument_.push_back(Item(m, "First Move", "FirstMove1", "Ctrl+Up", go(0, true)));
    needDocument_.push_back(Item(m, "Last Move", "LastMove1", "Ctrl+Down", go(1, true)));
    needDocument_.push_back(Item(m, "Back Move", "BackMove1", "Ctrl+B", go(-1, false)));
    needDocument_.push_back(Item(m, "Forward Move", "ForwardMove1", "Ctrl+F", go(1, false)));
    needDocument_.push_back(Item(m, "Back 2 Moves", "Back2Moves1", "", go(-2, false)));
    needDocument_.push_back(Item(m, "Forward 2 Moves", "Forward2Moves1", "", go(2, false)));
    needDocument_.push_back(
        Item(m, "Go to Move...", "GotoMove1", "Ctrl+G", [this] { GoToMoveNumber(); }));
    needDocument_.push_back(Item(m, "Find Move...", "FindMove1", "", [this] { FindMove(); }));
    QAction* replay = Item(m, "Replay Moves...", "ReplayMoves1", "", [this] { ReplayMoves(); });
    replay->setCheckable(true);
    needDocument_.push_back(replay);
    m->addSeparator();
    QMenu* promote = AddMenu(m, "Promote To", "PromoteTo1");
    static const char* const pieces[5] = {"Queen", "Rook", "Bishop", "Knight", "Ask"};
    for (int tag = 0; tag < 5; ++tag) {
        QAction* a = Item(promote, pieces[tag], "", "", [this, tag] {
            promoteTo_ = tag;
            flow_->Game().PromoteTo = tag;
        });
        a->setCheckable(true);
        a->setChecked(tag == 0);
        a->setData(tag);
        if (tag == 4) a->setEnabled(false);  // the board always promotes to the chosen piece
        Group("PromoteTo")->addAction(a);
    }
    needDocument_.push_back(Item(m, "Enter Moves...", "EnterMoves1", "", [this] { EnterMoves(); }));
    needDocument_.push_back(Item(m, "Insert Nullmove", "InsertNullmove1", "Ctrl+Alt+0", [this] {
        flow_->WhenIdle([this] { flow_->PlayMove(game::NullMove, false); });
    }));
    m->addSeparator();
    needDocument_.push_back(Item(m, "Resign", "Resign1", "Ctrl+0", [this] { flow_->Resign(); }));
    needDocument_.push_back(
        Item(m, "Offer Draw", "OfferDraw1", "Ctrl+D", [this] { flow_->OfferDraw(); }));
    m->addSeparator();
    QMenu* marks = AddMenu(m, "Mark", "Mark");
    for (int mark = 0; mark < game::AnnotationCount; ++mark) {
        QString caption = Q(game::AnnotationText(mark));
        caption.replace('&', "&&");
        QAction* a = Item(marks, caption, "Mark" + QString::number(mark), "", [this, mark] {
            if (flow_->Game().SetMarkOnCurrentMove(mark)) {
                DocumentModified();
                flow_->Slots().RequestRefresh(ReportSlots::GameMoves);
            }
        });
        a->setCheckable(true);
        Group("Mark")->addAction(a);
        needDocument_.push_back(a);
    }
    auto edit = [this](void (game::CurrentGame::*operation)(), int slot) {
        return [this, operation, slot] {
            if (!flow_->HasGame()) return;
            flow_->WhenIdle([this, operation, slot] {
                (flow_->Game().*operation)();
                DocumentModified();
                flow_->Slots().RequestRefresh(slot);
                MenusChanged();
            });
        };
    };
    needDocument_.push_back(
        Item(m, "Set Variantion As Main", "SetVariantionAsMain1", "",
             edit(&game::CurrentGame::SetVariationAsMain, ReportSlots::GameMoves)));
    QMenu* del = AddMenu(m, "Delete", "Delete2");
    needDocument_.push_back(
        Item(del, "Delete All Comments", "DeleteAllComments1", "",
             edit(&game::CurrentGame::DeleteAllComments, ReportSlots::Comment)));
    needDocument_.push_back(Item(del, "Delete All Marks", "DeleteAllMarks1", "",
                                 edit(&game::CurrentGame::DeleteAllMarks, ReportSlots::GameMoves)));
    needDocument_.push_back(
        Item(del, "Delete All Move Time", "DeleteAllMoveTime1", "",
             edit(&game::CurrentGame::DeleteAllMoveTime, ReportSlots::GameMoves)));
    needDocument_.push_back(
        Item(del, "Delete All Analysis", "DeleteAllAnalysis1", "",
             edit(&game::CurrentGame::DeleteAllAnalysis, ReportSlots::GameMoves)));
    del->addSeparator();
    needDocument_.push_back(
        Item(del, "Delete Remaining Moves", "DeleteRemainingMoves1", "",
             edit(&game::CurrentGame::DeleteRemainingMoves, ReportSlots::GameMoves)));
    needDocument_.push_back(
        Item(del, "Delete Previous Moves", "DeletePreviousMoves1", "",
             edit(&game::CurrentGame::DeletePreviousMoves, ReportSlots::GameMoves)));
    needDocument_.push_back(
        Item(del, "Delete Variantion", "DeleteVariantion1", "",
             edit(&game::CurrentGame::DeleteVariation, ReportSlots::GameMoves)));
    QMenu* notation = AddMenu(m, "Notation", "Notation1");
    static const char* const styles[5] = {"Automatic", "Chess", "Shogi", "Checkers", "Technical"};
    for (int style = 0; style < 5; ++style) {
        QAction* a =
            Item(notation, styles[style], QString(styles[style]) + "Notation1", "", [this, style] {
                settings_.Moves.Notation = static_cast<uint8_t>(style);
                static const char* const names[5] = {"Automatic", "Chess", "Shogi", "Checkers",
                                                     "Technical"};
                ShowStatus(std::string(names[style]) + " notation");
                flow_->RefreshViews();
            });
        a->setCheckable(true);
        a->setChecked(style == settings_.Moves.Notation);
        Group("Notation")->addAction(a);
    }
    notation->addSeparator();
    Toggle(notation, "Short", "Short1", settings_.Moves.Short, [this](bool on) {
        settings_.Moves.Short = on;
        flow_->RefreshViews();
    });
    Toggle(notation, "Figurine", "Figurine1", settings_.Moves.Figurine, [this](bool on) {
        settings_.Moves.Figurine = on;
        flow_->RefreshViews();
    });
    m->addSeparator();
    auto movesView = [this](bool* setting) {
        return [this, setting](bool on) {
            *setting = on;
            flow_->Slots().RequestRefresh(ReportSlots::GameMoves);
        };
    };
    Toggle(m, "View Wide Variants", "WideVariants1", settings_.Moves.WideVariants,
           movesView(&settings_.Moves.WideVariants));
    Toggle(m, "View Evaluation Profile", "EvaluationProfile1", settings_.Moves.EvaluationProfile,
           movesView(&settings_.Moves.EvaluationProfile));
    Toggle(m, "View Time / Move", "TimeMove1", settings_.Moves.TimeMove,
           movesView(&settings_.Moves.TimeMove));
}

void TfMain::BuildClockMenu() {
    QMenu* m = AddMenu(nullptr, "&Clock", "Clock2");
    clockMenu_ = m;
    auto state = [this](int s) {
        return [this, s] {
            if (!flow_->HasGame()) return;
            if (s < 0) {
                flow_->Clock().Restart();
            } else {
                flow_->Clock().SetClockState(static_cast<uint8_t>(s));
            }
            MenusChanged();
        };
    };
    needDocument_.push_back(Item(m, "Stop Clock", "StopClock1", "Ctrl+[", state(0)));
    needDocument_.push_back(Item(m, "Pause Clock", "PauseClock1", "", state(2)));
    needDocument_.push_back(Item(m, "Start Clock", "StartClock1", "Ctrl+]", state(3)));
    needDocument_.push_back(Item(m, "Restart Clock", "RestartClock1", "", state(-1)));
    m->addSeparator();
    needDocument_.push_back(
        Item(m, "Player 1 Clock...", "Player1Clock1", "", [this] { SetPlayerClock(0); }));
    needDocument_.push_back(
        Item(m, "Player 2 Clock...", "Player2Clock1", "", [this] { SetPlayerClock(1); }));
    needDocument_.push_back(
        Item(m, "Set Move Time...", "SetMoveTime1", "", [this] { SetMoveTime(); }));
    m->addSeparator();
    auto clock = [this](bool* setting) {
        return [this, setting](bool on) {
            *setting = on;
            game::ClockDisplay& c = flow_->Clock().Settings;
            c.AutoFlag = settings_.Clock.AutoFlag;
            c.DisplayRemainTime = settings_.Clock.RemainTime;
            c.Analog = settings_.Clock.Analog;
            c.TimeStrategy = settings_.Clock.TimeStrategy;
            for (int slot : {18, 19, 20, 21, 22})
                flow_->Slots().RequestRefresh(slot);
        };
    };
    Toggle(m, "Auto Flag", "AutoFlag1", settings_.Clock.AutoFlag, clock(&settings_.Clock.AutoFlag));
    Toggle(m, "Display Remain Time", "RemainTime1", settings_.Clock.RemainTime,
           clock(&settings_.Clock.RemainTime));
    Toggle(m, "Display Analog / Digital", "Analog1", settings_.Clock.Analog,
           clock(&settings_.Clock.Analog));
    Toggle(m, "Time Strategy", "_TimeStrategy1", settings_.Clock.TimeStrategy,
           clock(&settings_.Clock.TimeStrategy));
    QMenu* precision = AddMenu(m, "|- Precision", "Precision1");
    static const char* const digits[4] = {"No Digit", "1 Digit", "2 Digits", "3 Digits"};
    for (int d = 0; d < 4; ++d) {
        QAction* a = Item(precision, digits[d], "", "", [this, d] {
            settings_.Clock.Precision = static_cast<uint8_t>(d);
            flow_->Clock().Settings.Precision = d;
            for (int slot : {18, 19, 20, 21})
                flow_->Slots().RequestRefresh(slot);
        });
        a->setCheckable(true);
        a->setChecked(d == settings_.Clock.Precision);
        Group("Precision")->addAction(a);
    }
}

void TfMain::BuildLevelsMenu() {
    QMenu* m = AddMenu(nullptr, "&Levels", "Levels1");
    static const char* const which[3] = {"Common Levels", "Player 1 Levels", "Player 2 Levels"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = Item(m, which[i], "", "", [this, i] {
            editedLevel_ = i == 0 ? 2 : i - 1;
            if (flow_->HasGame()) {
                flow_->Game().Game().PlayerLevels = i != 0;
                LevelsChanged();
            }
        });
        a->setCheckable(true);
        a->setChecked(i == 0);
        Group("LevelsOf")->addAction(a);
        needDocument_.push_back(a);
    }
    m->addSeparator();
    needDocument_.push_back(Item(m, "Levels...", "Levels2", "", [this] { ShowLevels(0); }));
    using namespace engine::LevelType;
    needDocument_.push_back(Item(m, "Infinite", "", "", [this] { SetLevel(Infinite); }));
    needDocument_.push_back(Item(m, "Fixed Depth...", "", "", [this] { SetLevel(FixedDepth); }));
    needDocument_.push_back(Item(m, "Shortest Win", "", "", [this] { SetLevel(ShortestWin); }));
    needDocument_.push_back(Item(m, "Win In...", "", "Ctrl+W", [this] { SetLevel(WinIn); }));
    needDocument_.push_back(
        Item(m, "Minimal Nodes...", "", "Ctrl+P", [this] { SetLevel(Minimal); }));
    needDocument_.push_back(Item(m, "Hourglass...", "", "", [this] { SetLevel(Hourglass); }));
    needDocument_.push_back(Item(m, "Time / Move...", "", "", [this] { SetLevel(Average); }));
    needDocument_.push_back(Item(m, "Time / Game...", "", "", [this] { SetLevel(TimeControl); }));
    needDocument_.push_back(Item(m, "Time Controls...", "TimeControls1", "",
                                 [this] { ShowLevels(engine::LevelType::TimeControl); }));
    needDocument_.push_back(
        Item(m, "Set Free Time...", "SetFreeTime1", "", [this] { SetLevelTimes(false); }));
    needDocument_.push_back(Item(m, "Set Incremental Time...", "SetIncrementalTime1", "",
                                 [this] { SetLevelTimes(true); }));
    QMenu* templates = AddMenu(m, "Template", "Template1");
    const auto& all = engine::LevelTemplates();
    for (int i = 0; i < engine::LevelTemplateCount; ++i) {
        QAction* a = Item(templates, Q(engine::LevelTemplateText(all[static_cast<size_t>(i)])),
                          "LevelX" + QString::number(i), "", [this, i] { SetLevelTemplate(i); });
        a->setCheckable(true);
        Group("Template")->addAction(a);
        needDocument_.push_back(a);
    }
}

void TfMain::BuildAnalysisMenu() {
    QMenu* m = AddMenu(nullptr, "&Analysis", "Analysis1");
    analysisMenu_ = m;
    Item(m, "Stop Analysis", "StopAnalysis1", "Esc", [this] { flow_->StopAnalysis(); });
    needDocument_.push_back(
        Item(m, "Analyse, No Move", "AnalyseNoMove1", "Ctrl+T", [this] { flow_->Analyse(0); }));
    Toggle(m, "|- Automatic Analysis", "AutomaticAnalysis1", false,
           [this](bool on) { flow_->AutomaticAnalysis = on; });
    needDocument_.push_back(
        Item(m, "Analyse, Do Move", "AnalyseDoMove1", "Ctrl+Alt+T", [this] { flow_->Analyse(1); }));
    needDocument_.push_back(Item(m, "Analyse Next, No Move", "AnalyseNextNoMove1", "Ctrl+Z",
                                 [this] { flow_->AnalyseNext(0); }));
    needDocument_.push_back(Item(m, "Analyse Next, Do Move", "AnalyseNextDoMove1", "Ctrl+Alt+Z",
                                 [this] { flow_->AnalyseNext(1); }));
    needDocument_.push_back(
        Item(m, "Game Analysis", "GameAnalysis1", "", [this] { flow_->GameAnalysis(); }));
    m->addSeparator();
    needDocument_.push_back(
        Item(m, "Next Analysis Line", "NextAnalysisLine1", "", [this] { StepAnalysisLine(1); }));
    needDocument_.push_back(Item(m, "Previous Analysis Line", "PreviousAnalysisLine1", "",
                                 [this] { StepAnalysisLine(-1); }));
    m->addSeparator();
    needDocument_.push_back(
        Item(m, "Open Analysis...", "OpenAnalysis1", "", [this] { OpenAnalysis(); }));
    needDocument_.push_back(Item(m, "Clear Analysis", "ClearAnalysis1", "", [this] {
        flow_->WhenIdle([this] {
            flow_->Lines().Reset();
            for (int slot : {0, 1, 15})
                flow_->Slots().RequestRefresh(slot);
        });
    }));
    needDocument_.push_back(
        Item(m, "Save Analysis", "SaveAnalysis1", "", [this] { SaveAnalysis(false); }));
    needDocument_.push_back(
        Item(m, "Save Analysis As...", "SaveAnalysisAs1", "", [this] { SaveAnalysis(true); }));
    Toggle(m, "Enable Analysis Autosave", "AnalysisSave1", settings_.Analysis.AnalysisSave,
           [this](bool on) {
               settings_.Analysis.AnalysisSave = on;
               flow_->Lines().AutosaveEnabled = on;
           });
    Item(m, "|- Analysis Autosave Time...", "AnalysisAutosaveTime1", "", [this] {
        const auto ms =
            AskMilliseconds("Save Analysis Period", settings_.Analysis.SaveAnalysisTime, 359999999);
        if (!ms) return;
        settings_.Analysis.SaveAnalysisTime = static_cast<int32_t>(*ms);
        flow_->Lines().AutosaveMs = static_cast<uint64_t>(*ms);
    });
    m->addSeparator();
    auto report = [this](bool* setting) {
        return [this, setting](bool on) {
            *setting = on;
            if (analysis_) analysis_->RebuildLines();
            for (int slot : {0, 1, 10, 14, 15})
                flow_->Slots().RequestRefresh(slot);
        };
    };
    Toggle(m, "View Nodes / Time", "NodesTime1", settings_.Analysis.NodesTime,
           report(&settings_.Analysis.NodesTime));
    Toggle(m, "View Score For First Player", "ScoreForFirstPlayer1",
           settings_.Analysis.ScoreForFirstPlayer, report(&settings_.Analysis.ScoreForFirstPlayer));
    Toggle(m, "View Game ECO", "GameECO1", settings_.Book.GameECO, report(&settings_.Book.GameECO));
    Toggle(m, "View Actual ECO", "ECO1", settings_.Book.ECO, report(&settings_.Book.ECO));
    Item(m, "ECO Positions...", "ECOPositions1", "",
         [this] { ShowInformation(flow_->Session().Book.EcoPositionsText()); });
    flow_->Lines().AutosaveEnabled = settings_.Analysis.AnalysisSave;
    flow_->Lines().AutosaveMs =
        static_cast<uint64_t>(std::max(0, settings_.Analysis.SaveAnalysisTime));
    // As game::BindAutosave does, but a file that cannot be written (the folder of an installed
    // program is read-only) is told in the status bar instead of failing without a word.
    flow_->Lines().Autosave = [this, file = game::AutosaveFile(programDir_),
                               &position = flow_->Game().Game().CurrentPosition] {
        if (!game::SaveAnalysis(file, position, flow_->Lines()))
            ShowStatus("Analysis autosave: can not write " + file.string());
    };
}

void TfMain::BuildEngineMenu() {
    QMenu* m = AddMenu(nullptr, "&Engine", "Engine1");
    engineMenu_ = m;
    Toggle(m, "Program Resign", "ProgramResign1", settings_.Engine.ProgramResign, [this](bool on) {
        settings_.Engine.ProgramResign = flow_->ProgramResign = on;
        ShowStatus(on ? "Program can resign" : "Program can not resign");
    });
    Toggle(m, "Program Offer Draw", "ProgramOfferDraw1", settings_.Engine.ProgramOfferDraw,
           [this](bool on) {
               settings_.Engine.ProgramOfferDraw = flow_->ProgramOfferDraw = on;
               ShowStatus(on ? "Program can offer a draw" : "Program can not offer a draw");
           });
    Item(m, "|- Resign Score...", "ResignScore1", "", [this] {
        const auto value =
            ask_->AskInteger("Resign Score", "Resign Score", flow_->ResignScore, -32767, 26);
        if (value) flow_->ResignScore = settings_.Engine.ResignScore = static_cast<int>(*value);
    });
    m->addSeparator();
    struct OptionItem {
        const char* Caption;
        const char* Name;
        int Option;
    };
    static const OptionItem options[] = {
        {"Aspiration Window", "AspirationWindow1", engine::OptAspirationWindow},
        {"Book Accept...", "BookAccept1", engine::OptBookAccept},
        {"Book File...", "BookFile1", engine::OptBookFile},
        {"|- Draw Score...", "DrawScore1", engine::OptDrawScore},
        {"Futility Pruning", "FutilityPruning1", engine::OptFutilityPruning},
        {"Use Book", "UseBook1", engine::OptOwnBook},
        {"Multi Ponder Variantions...", "MultiPonderVariantions1", engine::OptMultiPV},
        {"Null-move Forward Pruning", "NullmoveForwardPruning1", engine::OptNullMovePruning},
        {"Ponder", "Ponder1", engine::OptPonder},
        {"Random Play", "RandomPlay1", engine::OptRandomPlay},
        {"|- Random Value...", "RandomValue1", engine::OptRandomValue},
        {"Selectivity...", "Selectivity1", engine::OptSelectivity},
        {"Style Material-Position...", "StyleMaterialPosition1", engine::OptStyleMaterial},
        {"Style Pasive-Active...", "StylePasiveActive1", engine::OptStyleActive},
    };
    for (const OptionItem& o : options) {
        const int option = o.Option;
        QAction* a = Item(m, o.Caption, o.Name, "", [this, option] { EngineOptionItem(option); });
        a->setData(QString(o.Caption));
        a->setProperty("option", option);
        if (engine::EngineOptions()[option].Kind == engine::OptionCheck) a->setCheckable(true);
    }
    Item(m, "Engine Parameters...", "EngineParameters1", "", [this] { ShowEngineParameters(); });
    m->addSeparator();
    Toggle(m, "Use Hash Table", "HashTable1", settings_.Engine.HashTable, [this](bool on) {
        settings_.Engine.HashTable = on;
        flow_->WhenIdle(
            [this, on] { flow_->Session().Table.SetEnabled(on, settings_.Engine.HashPositions); });
    });
    Item(m, "|- Hash Table Positions...", "HashTablePositions1", "Ctrl+H",
         [this] { AskHashPositions(); });
    Item(m, "|- Clear Hash Table", "ClearHashTable1", "",
         [this] { flow_->WhenIdle([this] { flow_->Session().Table.ClearHash(); }); });
    Item(m, "|- Refresh Hash Table", "RefreshHashTable1", "",
         [this] { flow_->WhenIdle([this] { flow_->Session().Table.RefreshHash(); }); });
    Item(m, "|- Free Hash Table", "FreeHashTable1", "", [this] {
        flow_->WhenIdle([this] {
            flow_->Session().Table.UpdateHashMemoryLimit();
            flow_->Session().Table.AllocateHash(0);
        });
    });
    m->addSeparator();
    QMenu* others = AddMenu(m, "Others", "Others1");
    struct Priority {
        const char* Caption;
        const char* Group;
        int* Value;
        QStringList Names;
    };
    const Priority priorities[3] = {
        {"Process Priority",
         "PriorityProcess",
         &priorityProcess_,
         {"Idle", "Normal", "High", "Real Time"}},
        {"MainThread Priority",
         "PriorityMainThread",
         &priorityMainThread_,
         {"Idle", "Lowest", "Below Normal", "Normal", "Above Normal", "Highest", "Time Critical"}},
        {"Engine Thread Priority",
         "PriorityEngineThread",
         &priorityEngineThread_,
         {"Idle", "Lowest", "Below Normal", "Normal", "Above Normal", "Highest", "Time Critical"}},
    };
    for (const Priority& p : priorities) {
        QMenu* sub = AddMenu(others, p.Caption, NameOf(p.Caption));
        for (int i = 0; i < p.Names.size(); ++i) {
            int* value = p.Value;
            QAction* a =
                Item(sub, p.Names[i], QString(p.Group) + QString::number(i), "", [this, value, i] {
                    *value = i;
                    ApplyPriorities();
                });
            a->setCheckable(true);
            a->setChecked(*p.Value == i);
            Group(p.Group)->addAction(a);
        }
    }
    needDocument_.push_back(Item(m, "Calculate Speed Mark...", "CalculateSpeedMark1", "",
                                 [this] { CalculateSpeedMark(); }));
}

void TfMain::BuildBoardMenu() {
    QMenu* m = AddMenu(nullptr, "&Board", "Board1");
    boardMenu_ = m;
    auto board = [this](bool* setting, std::string_view on = {}, std::string_view off = {}) {
        return [this, setting, on, off](bool checked) {
            *setting = checked;
            flow_->Game().OneClickMove = settings_.Board.OneClickMove;
            if (!on.empty()) ShowStatus(checked ? on : off);
            BoardsChanged();
        };
    };
    Item(m, "Rotate 180\u00B0", "Rotate1801", "Ctrl+R", [this] {
        settings_.Board.Rotated = static_cast<uint8_t>((settings_.Board.Rotated + 2) % 4);
        BoardsChanged();
    });
    Item(m, "Rotate 90\u00B0 Clockwise", "Rotate90Clockwise1", "Ctrl+Shift+R", [this] {
        settings_.Board.Rotated = static_cast<uint8_t>((settings_.Board.Rotated + 1) % 4);
        BoardsChanged();
    });
    m->addSeparator();
    Toggle(m, "View Captured Pieces", "CapturedPieces1", settings_.Board.CapturedPieces,
           board(&settings_.Board.CapturedPieces));
    Toggle(m, "View Side To Move", "SideToMove1", settings_.Board.SideToMove,
           board(&settings_.Board.SideToMove));
    Toggle(m, "View Coordinates", "Coordinates1", settings_.Board.Coordinates,
           board(&settings_.Board.Coordinates));
    Toggle(m, "View All Enabled Squares", "ViewAllEnabledSquares1",
           settings_.Board.ViewAllEnabledSquares, board(&settings_.Board.ViewAllEnabledSquares));
    Toggle(m, "View Enabled Squares", "EnabledSquares1", settings_.Board.EnabledSquares,
           board(&settings_.Board.EnabledSquares));
    Toggle(m, "View Active Square", "ActiveSquare1", settings_.Board.ActiveSquare,
           board(&settings_.Board.ActiveSquare));
    QMenu* cursor = AddMenu(m, "Mouse Cursor", "MouseCursor1");
    static const std::pair<const char*, int> cursors[3] = {
        {"Hand", -21}, {"Arrow", 0}, {"Cross", -3}};
    for (const auto& [caption, value] : cursors) {
        const int v = value;
        QAction* a = Item(cursor, caption, "Cursor" + QString(caption) + "1", "",
                          [this, v] { settings_.Board.MouseCursor = v; });
        a->setCheckable(true);
        a->setChecked(settings_.Board.MouseCursor == v);
        Group("MouseCursor")->addAction(a);
    }
    Toggle(m, "One Click Move", "OneClickMove1", settings_.Board.OneClickMove,
           board(&settings_.Board.OneClickMove));
    Toggle(m, "Slide Pieces", "SlidePieces1", settings_.Board.SlidePieces,
           board(&settings_.Board.SlidePieces, "Sliding pieces", "Jumping pieces"));
    Item(m, "|- Slide Time...", "SlideTime1", "", [this] {
        const auto ms = AskMilliseconds("Slide Time", settings_.Board.SlideTime, 60000);
        if (ms) settings_.Board.SlideTime = static_cast<int32_t>(*ms);
    });
    m->addSeparator();
    Item(m, "Design...", "Design1", "", [this] { ShowBoardDesign(); });
    Item(m, "Player 1 Visible...", "Player1Visible1", "", [this] { AskVisibility(0); });
    Item(m, "Player 2 Visible...", "Player2Visible1", "", [this] { AskVisibility(1); });
    needDocument_.push_back(
        Item(m, "Copy Graphics Content", "CopyGraphicsContent1", "", [this] { CopyGraphics(); }));
    needDocument_.push_back(Item(m, "Save Graphics Content As...", "SaveGraphicsContentAs1", "",
                                 [this] { SaveGraphics(); }));
    m->addSeparator();
    Item(m, "Sounds...", "Sounds1", "", [this] { ShowSounds(); });
}

void TfMain::BuildViewMenu() {
    QMenu* m = AddMenu(nullptr, "&View", "View1");
    Toggle(m, "Logo", "Logo1", settings_.View.Logo, [this](bool on) {
        settings_.View.Logo = on;
        ShowLogo(on);
    });
    m->addSeparator();
    struct Window {
        const char* Caption;
        const char* Shortcut;
        bool* Setting;
    };
    const Window windows[ToolCount] = {
        {"Games", "Ctrl+Alt+G", &settings_.View.PGN},
        {"Game Info", "Ctrl+I", &settings_.View.Information},
        {"Game Moves", "", &settings_.View.Moves},
        {"Move List", "Ctrl+E", &settings_.View.List},
        {"Position Setup", "", &settings_.View.PositionSetup},
        {"Clock", "", &settings_.View.Clock},
        {"Board", "", &settings_.View.Board},
        {"Analysis Board", "", &settings_.View.AnalysisBoard},
        {"Analysis", "", &settings_.View.Analysis},
        {"Comment", "", &settings_.View.Comment},
    };
    for (int i = 0; i < ToolCount; ++i) {
        const ToolId id = ToolId(i);
        bool* setting = windows[i].Setting;
        QAction* a = Toggle(
            m, windows[i].Caption, ViewItemName(id), *setting,
            [this, id, setting](bool on) {
                *setting = on;
                if (tools_->Available(id) && tools_->IsVisible(id) != on)
                    tools_->SetVisible(id, on);
            },
            windows[i].Shortcut);
        a->setProperty("tool", i);
    }
    m->addSeparator();
    Item(m, "Compact", "Compact1", "", [this] { ApplyViewSet(0); });
    Item(m, "Standard", "Standard1", "", [this] { ApplyViewSet(1); });
    Item(m, "Full", "Full1", "", [this] { ApplyViewSet(2); });
    Item(m, "Default Layout", "DefaultLayout1", "", [this] { DefaultLayout(); });
    // Read from the settings; not switched while the program runs.
    QAction* free = Toggle(m, "Free Windows", "FreeWindows1", settings_.View.FreeWindows, {});
    free->setEnabled(false);
    m->addSeparator();
    Toggle(m, "Delay Screen", "DelayScreen1", settings_.View.DelayScreen, [this](bool on) {
        settings_.View.DelayScreen = flow_->Slots().DelayScreen = on;
        ShowStatus(on ? "Delay screen is actived" : "Prompt screen is actived");
    });
    Item(m, "|- Delay Screen Time...", "DelayScreenTime1", "", [this] {
        const auto value = ask_->AskInteger("Delay Screen Time", "Delay Screen Time (ms)",
                                            flow_->Slots().DelayScreenTime, 0, 60000);
        if (value) flow_->Slots().DelayScreenTime = static_cast<uint32_t>(*value);
    });
    Toggle(m, "Delay Sound", "DelaySound1", settings_.View.DelaySound,
           [this](bool on) { settings_.View.DelaySound = flow_->DelaySound = on; });
    Item(m, "Delay Sound Time...", "DelaySoundTime1", "", [this] {
        const auto value = ask_->AskInteger("Delay Sound Time", "Delay Sound Time (ms)",
                                            flow_->DelaySoundTime, 0, 60000);
        if (value) flow_->DelaySoundTime = static_cast<uint32_t>(*value);
    });
}

void TfMain::BuildHelpMenu() {
    QMenu* m = AddMenu(nullptr, "&Help", "Help1");
    Item(m, "Help", "Help2", "F1", [this] { OpenHelpFile(programDir_ / "Help.rtf"); });
    Item(m, "Read Me", "ReadMe1", "", [this] { OpenHelpFile(programDir_ / "ReadMe.htm"); });
    QMenu* rules = AddMenu(m, "Game Rules", "GameRules1");
    for (int kind = 1; kind <= 6; ++kind) {
        const QString name = Q(rules::KindName(rules::GameKind(kind)));
        QAction* a = Item(rules, name, "GameRule" + QString::number(kind), "", [this, name] {
            OpenHelpFile(programDir_ / "Rules" / (name.toStdString() + ".htm"));
        });
        a->setCheckable(true);
        Group("GameRules")->addAction(a);
    }
    m->addSeparator();
    Item(m, "Parameters Help...", "ParametersHelp1", "", [this] { ShowParametersHelp(); });
    Item(m, "Messages...", "Messages1", "", [this] { ShowMessages(); });
    // The program has no web page yet: the item stays disabled and says so.
    Later(m, "Homepage", "Homepage1")->setStatusTip("Tavlix has no web page yet");
    m->addSeparator();
    Item(m, "Generate Chess Numbers", "GenerateChessNumbers1", "",
         [this] { GenerateChessNumbers(); });
    Item(m, "Generate Figures", "GenerateFigures1", "", [this] { FiguresCommand(); });
    Item(m, "Generate HTML Diagrams", "GenerateHTMLDiagrams1", "",
         [this] { HtmlDiagramsCommand(); });
    Item(m, "Image To FEN...", "ImageToFEN1", "",
         [this] { flow_->WhenIdle([this] { ImageToFen(); }); });
    QAction* stats = Item(m, "Generate Result Stats", "GenerateResultStats1", "", {});
    stats->setEnabled(false);
    m->addSeparator();
    Item(m, "About...", "About1", "", [this] { About(); });
}

void TfMain::BuildToolPanel() {
    panelTool_ = addToolBar("Tools");
    panelTool_->setObjectName("PanelTool");
    panelTool_->setMovable(false);
    QStyle* s = style();
    struct Button {
        const char* Item;
        QStyle::StandardPixmap Icon;
    };
    static const Button buttons[] = {
        {"New1", QStyle::SP_FileIcon},
        {"Open1", QStyle::SP_DialogOpenButton},
        {"Save1", QStyle::SP_DialogSaveButton},
        {nullptr, QStyle::SP_CustomBase},
        {"FirstMove1", QStyle::SP_MediaSkipBackward},
        {"BackMove1", QStyle::SP_MediaSeekBackward},
        {"ForwardMove1", QStyle::SP_MediaSeekForward},
        {"LastMove1", QStyle::SP_MediaSkipForward},
        {"ReplayMoves1", QStyle::SP_MediaPlay},
        {nullptr, QStyle::SP_CustomBase},
        {"AnalyseNoMove1", QStyle::SP_FileDialogContentsView},
        {"AnalyseDoMove1", QStyle::SP_ArrowForward},
        {"StopAnalysis1", QStyle::SP_MediaStop},
        {nullptr, QStyle::SP_CustomBase},
        {"OfferDraw1", QStyle::SP_DialogNoButton},
        {"Resign1", QStyle::SP_DialogCancelButton},
        {nullptr, QStyle::SP_CustomBase},
        {"Rotate1801", QStyle::SP_BrowserReload},
    };
    for (const Button& b : buttons) {
        if (b.Item == nullptr) {
            panelTool_->addSeparator();
            continue;
        }
        QAction* item = Action(b.Item);
        if (item == nullptr) continue;
        item->setIcon(s->standardIcon(b.Icon));
        panelTool_->addAction(item);
    }
}

// ---- Menu states ----

void TfMain::MenusChanged() {
    if (actions_.isEmpty()) return;
    const uint8_t mode = flow_->EngineMode();
    const bool hasGame = flow_->HasGame();
    for (QAction* a : needDocument_)
        a->setEnabled(hasGame);
    for (QAction* a : std::as_const(actions_)) {
        if (a->property("later").toBool()) a->setEnabled(false);
    }
    Action("Exit1")->setEnabled(mode == 0 && !flow_->EngineRunning());
    Action("StopAnalysis1")->setEnabled(mode != 0);
    Action("ReplayMoves1")->setChecked(mode == 3);
    Action("OfferDraw1")->setEnabled(hasGame && mode != 3);
    Action("Resign1")->setEnabled(hasGame && mode != 3);
    Action("GameAnalysis1")->setEnabled(hasGame && mode == 0);
    Action("CalculateSpeedMark1")->setEnabled(hasGame && !flow_->EngineRunning());
    // Moving through the file's games and deleting them.
    const game::GameCollection& games = flow_->Game().Games;
    const bool notFirst = hasGame && games.Index() > 0;
    const bool notLast = hasGame && games.Index() + 1 < games.Count();
    Action("DeleteGame1")->setEnabled(hasGame && games.Count() > 1);
    for (const char* name : {"MoveGameUp1", "PreviousGame1", "FirstGame1"})
        Action(name)->setEnabled(notFirst);
    for (const char* name : {"MoveGameDown1", "NextGame1", "LastGame1"})
        Action(name)->setEnabled(notLast);
    if (hasGame) {
        const game::TGame& g = flow_->Game().Game();
        const int tag = (g.PlayerType[0] == game::PlayerProgram ? 1 : 0) |
                        (g.PlayerType[1] == game::PlayerProgram ? 2 : 0);
        for (QAction* a : Group("Players")->actions()) {
            const bool current = a->data().toInt() == tag;
            a->setChecked(current);
            a->setEnabled(!current);
        }
        QAction* suicide = Action("GiveAwayGame1");
        const QSignalBlocker block(suicide);
        suicide->setChecked(g.Rules.Suicide);
        const int kind = static_cast<int>(g.Kind);
        if (QAction* rule = Action("GameRule" + QString::number(kind))) rule->setChecked(true);
        for (QAction* a : Group("LevelsOf")->actions()) {
            const bool common = a->objectName() == "CommonLevels1";
            a->setChecked(common ? !g.PlayerLevels : false);
        }
        if (g.PlayerLevels) {
            Action(editedLevel_ == 1 ? "Player2Levels1" : "Player1Levels1")->setChecked(true);
        }
    }
    // The View items of windows that do not exist yet stay disabled.
    for (int i = 0; i < ToolCount; ++i) {
        if (QAction* a = Action(ViewItemName(ToolId(i))))
            a->setEnabled(tools_->Available(ToolId(i)));
    }
    bool anyTool = false;
    for (int i = 0; i < ToolCount; ++i)
        anyTool = anyTool || tools_->Available(ToolId(i));
    for (const char* name : {"Compact1", "Standard1", "Full1", "DefaultLayout1"})
        Action(name)->setEnabled(anyTool);
    // A close asked for during a search happens once the search has returned.
    if (closePending_ && !flow_->EngineRunning()) {
        closePending_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TfMain::RebuildReopenMenu() {
    if (reopenMenu_ == nullptr) return;
    reopenMenu_->clear();
    int i = 0;
    for (const auto& file : documents_->Reopen) {
        const std::filesystem::path f = file;
        QAction* a = reopenMenu_->addAction("&" + QString::number(i++) + " " +
                                            QString::fromStdString(f.string()));
        connect(a, &QAction::triggered, this, [this, f] {
            flow_->WhenIdle([this, f] {
                if (!documents_->Open(f) && !documents_->Cancelled())
                    ShowError("Can not open " + f.string());
            });
        });
    }
    reopenMenu_->setEnabled(!documents_->Reopen.empty());
}

void TfMain::RebuildWindowMenu() {
    if (windowMenu_ == nullptr) return;
    windowMenu_->clear();
    for (int i = 0; i < documents_->Count(); ++i) {
        const Document& d = documents_->At(i);
        QString caption = QString::number(i + 1) + " " + Q(d.Name());
        if (d.Modified) caption += " *";
        QAction* a = windowMenu_->addAction(caption);
        a->setCheckable(true);
        a->setChecked(i == documents_->CurrentIndex());
        connect(a, &QAction::triggered, this,
                [this, i] { flow_->WhenIdle([this, i] { documents_->Switch(i); }); });
    }
    if (documents_->Count() == 0) windowMenu_->addAction("(no open file)")->setEnabled(false);
}

// ---- File and Game commands ----

void TfMain::NewDocument() {
    // The game of the document shown so far lends its levels and players.
    std::optional<NewGameTemplate> from;
    if (flow_->HasGame()) from = NewGameTemplate::Of(flow_->Game().Game());
    const auto choice = ask_->AskNewGame(settings_.NewGame);
    if (!choice) return;
    documents_->New(choice->first, choice->second, LocalNow(), ini_.get());
    if (from) from->ApplyTo(flow_->Game().Game());
    flow_->RefreshAll();
    flow_->PlayGameSound(SoundEvent::NewGame);
    flow_->TurnDecision();
}

void TfMain::NewGameInFile() {
    if (!flow_->HasGame()) return;
    const NewGameTemplate from = NewGameTemplate::Of(flow_->Game().Game());
    const auto choice = ask_->AskNewGame(settings_.NewGame);
    if (!choice) return;
    game::CurrentGame& game = flow_->Game();
    game.NewGameRecord(choice->first, choice->second);
    game.StartNewGame(nullptr, ini_.get(), LocalNow());
    from.ApplyTo(game.Game());
    DocumentModified();
    flow_->RefreshAll();
    flow_->PlayGameSound(SoundEvent::NewGame);
    flow_->TurnDecision();
}

void TfMain::OpenDocument() {
    const auto file = ask_->AskOpenFile("Open", OpenFilter);
    if (!file) return;
    if (!documents_->Open(file->toStdString()) && !documents_->Cancelled())
        ShowStatus("Nothing read from " + file->toStdString());
}

void TfMain::SaveDocumentAs(bool copy) {
    if (!documents_->HasCurrent()) return;
    const auto file = ask_->AskSaveFile(copy ? "Save Copy As" : "Save As", SaveFilter,
                                        Q(documents_->Current().Name()));
    if (!file) return;
    if (copy) {
        documents_->SaveCopyAs(file->toStdString());
    } else {
        documents_->SaveAs(documents_->CurrentIndex(), file->toStdString());
    }
}

void TfMain::SetPlayers(int tag) {
    if (!flow_->HasGame()) return;
    game::TGame& g = flow_->Game().Game();
    g.PlayerType[0] = (tag & 1) != 0 ? game::PlayerProgram : game::PlayerExternal;
    g.PlayerType[1] = (tag & 2) != 0 ? game::PlayerProgram : game::PlayerExternal;
    DocumentModified();
    MenusChanged();
    for (int slot : {18, 19, 20, 21, 22})
        flow_->Slots().RequestRefresh(slot);
    // A Program to move starts thinking; a side the engine was thinking for that a person
    // takes over stops the search without a move.
    if (flow_->EngineMode() == 0) {
        flow_->TurnDecision();
    } else if (flow_->EngineMode() == 2) {
        const int side = g.CurrentPosition.SideToMove == 1 ? 1 : 0;
        if (g.PlayerType[static_cast<size_t>(side)] != game::PlayerProgram) {
            flow_->RequestStop(engine::SearchAbort);
        }
    }
}

void TfMain::SelectGame(int index) {
    const game::GameCollection& games = flow_->Game().Games;
    if (index < 0 || index >= games.Count() || index == games.Index()) return;
    flow_->WhenIdle([this, index] {
        flow_->Game().SelectGame(index);
        flow_->RefreshAll();
    });
}

void TfMain::MoveGame(int step) {
    flow_->WhenIdle([this, step] {
        game::GameCollection& games = flow_->Game().Games;
        const int index = games.Index();
        const int other = index + step;
        if (index < 0 || other < 0 || other >= games.Count()) return;
        // The working copy goes back to its slot, the neighbours change places, and the moved
        // game is selected again at its new place.
        games.Select(-1);
        std::swap(games.Game(index), games.Game(other));
        flow_->Game().SelectGame(other);
        DocumentModified();
        flow_->RefreshAll();
    });
}

void TfMain::ExportGame() {
    if (!flow_->HasGame()) return;
    game::GameWriter writer;
    const std::string text = writer.WriteGame(flow_->Game().Game(), false);
    QGuiApplication::clipboard()->setText(Q(text));
}

void TfMain::ExportPosition() {
    if (!flow_->HasGame()) return;
    const std::string text =
        rules::PositionToText(flow_->Rules(), flow_->Game().Game().CurrentPosition);
    QGuiApplication::clipboard()->setText(Q(text));
}

void TfMain::ImportGame() {
    const std::string text = QGuiApplication::clipboard()->text().left(131072).toStdString();
    flow_->WhenIdle([this, text] {
        const bool draughts =
            flow_->HasGame() && flow_->Game().Game().Kind == rules::GameKind::Draughts;
        if (!documents_->NewFromText(text, draughts) && !documents_->Cancelled())
            ShowStatus("No game in the clipboard");
    });
}

void TfMain::ImportPosition() {
    const std::string text = QGuiApplication::clipboard()->text().left(2048).toStdString();
    flow_->WhenIdle([this, text] {
        const rules::GameKind kind =
            flow_->HasGame() ? flow_->Game().Game().Kind : rules::GameKind::Chess;
        const rules::TGameOpt opt =
            flow_->HasGame() ? flow_->Game().Game().Rules : rules::Preset(kind, 0);
        const std::string problems = documents_->NewFromPosition(text, kind, opt, LocalNow());
        if (!problems.empty()) ShowError(problems);
    });
}

// ---- Moves commands ----

void TfMain::GoToMoveNumber() {
    if (!flow_->HasGame()) return;
    const game::TGame& g = flow_->Game().Game();
    const rules::Position& start = g.StartPosition;
    // Full moves are counted from the start position's move number.
    const int firstNumber = start.Ply / 2 + 1;
    const auto number = ask_->AskInteger("Go To Move", "Go To Move", firstNumber, firstNumber,
                                         firstNumber + 100000);
    if (!number) return;
    const int startPly = start.Ply;
    const int wantedPly = std::max(0, static_cast<int>((*number - 1) * 2) - startPly);
    flow_->GoToPly(wantedPly);
}

void TfMain::FindMove() {
    if (!flow_->HasGame()) return;
    const auto text = ask_->AskText("Find Move", "Find Move", lastFind_);
    if (!text) return;
    lastFind_ = *text;
    const std::string wanted = text->toStdString();
    flow_->WhenIdle([this, wanted] {
        if (!flow_->Game().FindMove(wanted)) return;
        flow_->RefreshAll();
    });
}

void TfMain::ReplayMoves() {
    if (flow_->Replaying()) {
        flow_->StopReplay();
        return;
    }
    Action("ReplayMoves1")->setChecked(false);
    const auto ms = AskMilliseconds("Replay Time", flow_->ReplayTime, 359999999);
    if (!ms) return;
    flow_->WhenIdle([this, interval = static_cast<int32_t>(*ms)] { flow_->StartReplay(interval); });
}

void TfMain::EnterMoves() {
    if (!flow_->HasGame()) return;
    const auto text = ask_->AskText("Enter Moves", "Enter Moves", {});
    if (!text || text->isEmpty()) return;
    const std::string moves = text->toStdString();
    flow_->WhenIdle([this, moves] {
        flow_->Game().EnterMoves(moves);
        flow_->RefreshAll();
        flow_->TurnDecision();
    });
}

// ---- Clock commands ----

std::optional<int64_t> TfMain::AskMilliseconds(const QString& caption, int64_t value, int64_t max,
                                               int64_t defaultValue) {
    return ask_->AskTime(caption, value, 0, max, defaultValue);
}

void TfMain::SetPlayerClock(int side) {
    if (!flow_->HasGame()) return;
    game::TGame& g = flow_->Game().Game();
    const QString caption = Q(rules::SideName(g.Kind, side)) + " Clock";
    // The input stays open beside the clock: every Apply sets the clock, OK also sounds.
    ask_->ShowTime(
        caption, g.ClockStart[static_cast<size_t>(side)], 0, game::MaxTimeInput, 0,
        [this, side](int64_t ms) {
            if (!flow_->HasGame()) return;
            flow_->Clock().SetPlayerClock(flow_->Game().Game(), flow_->Game().CurrentPly(), side,
                                          static_cast<int32_t>(ms));
        },
        [this] {
            flow_->PlayGameSound(SoundEvent::SetClock);
            DocumentModified();
        });
}

void TfMain::SetMoveTime() {
    if (!flow_->HasGame()) return;
    game::MoveNode* node = flow_->Game().CurrentNode();
    if (node == nullptr) return;
    const auto ms = AskMilliseconds("Move Time", node->Time, 359999999);
    if (!ms) return;
    node->Time = static_cast<int32_t>(*ms);
    flow_->Clock().RecomputeClockTotals(flow_->Game().Game(), flow_->Game().CurrentPly());
    DocumentModified();
    flow_->Slots().RequestRefresh(ReportSlots::GameMoves);
}

// ---- Levels ----

engine::Level& TfMain::EditedLevel() {
    game::TGame& g = flow_->Game().Game();
    return g.Levels[static_cast<size_t>(g.PlayerLevels ? editedLevel_ % 2 : 2)];
}

void TfMain::LevelsChanged() {
    DocumentModified();
    ShowStatus(engine::LevelStatusText(EditedLevel()));
    // The clock takes the game's levels again before the limits are worked out.
    flow_->Clock().RecomputeClockTotals(flow_->Game().Game(), flow_->Game().CurrentPly());
    flow_->Clock().UpdateLimits(flow_->Rules().Geo.MaxGameLength,
                                flow_->Rules().Geo.AverageGameLength);
    for (int slot : {18, 19, 20, 21, 22})
        flow_->Slots().RequestRefresh(slot);
    MenusChanged();
}

void TfMain::SetLevel(int type) {
    if (!flow_->HasGame()) return;
    engine::Level level = EditedLevel();
    using namespace engine::LevelType;
    switch (type) {
        case FixedDepth: {
            const auto depth = ask_->AskInteger("Fixed Depth", "Depth (plies)",
                                                std::max<int>(1, level.Depth), 1, engine::MaxPly);
            if (!depth) return;
            level.Depth = static_cast<uint8_t>(*depth);
            break;
        }
        case WinIn: {
            const auto moves = ask_->AskInteger("Win In", "Moves", std::max<int>(1, level.WinIn), 1,
                                                engine::MaxPly / 2);
            if (!moves) return;
            level.WinIn = static_cast<uint8_t>(*moves);
            break;
        }
        case Minimal: {
            const auto nodes = ask_->AskInteger(
                "Minimal Nodes", "Nodes", std::max<int64_t>(1, level.Nodes), 1, int64_t{1} << 40);
            if (!nodes) return;
            level.Nodes = *nodes;
            level.ByNodes = 1;
            break;
        }
        case Hourglass:
        case Average: {
            const auto ms = AskMilliseconds(type == Hourglass ? "Hourglass" : "Time / Move",
                                            std::max<uint32_t>(1000, level.Time), 359999999);
            if (!ms) return;
            level.Time = static_cast<uint32_t>(*ms);
            level.ByNodes = 0;
            break;
        }
        case TimeControl: {
            const auto ms = AskMilliseconds("Time / Game", level.ControlTime[0], 359999999);
            if (!ms) return;
            level.ControlCount = 1;
            level.ControlTime = {static_cast<uint32_t>(*ms), 0, 0, 0};
            level.ControlMoveCount = {};
            break;
        }
        default:
            break;
    }
    level.Type = static_cast<uint8_t>(type);
    EditedLevel() = level;
    LevelsChanged();
}

void TfMain::SetLevelTemplate(int index) {
    if (!flow_->HasGame()) return;
    EditedLevel() = engine::LevelTemplates()[static_cast<size_t>(index)].Value;
    LevelsChanged();
}

void TfMain::ShowLevels(int type) {
    if (!flow_->HasGame()) return;
    const game::TGame& g = flow_->Game().Game();
    const QString who = !g.PlayerLevels         ? "Common"
                        : editedLevel_ % 2 == 0 ? "Player 1"
                                                : "Player 2";
    engine::Level level = EditedLevel();
    if (type != 0) level.Type = static_cast<uint8_t>(type);
    if (levels_ != nullptr) levels_->close();
    levels_ = new TfLevels(
        level, who,
        [this](const engine::Level& chosen) {
            if (!flow_->HasGame()) return;
            EditedLevel() = chosen;
            LevelsChanged();
        },
        this);
    levels_->setObjectName("Levels");
    levels_->setAttribute(Qt::WA_DeleteOnClose);
    levels_->show();
    levels_->raise();
    levels_->activateWindow();
}

void TfMain::SetLevelTimes(bool incremental) {
    if (!flow_->HasGame()) return;
    engine::Level& level = EditedLevel();
    // Both offer two seconds as their default.
    const auto ms = AskMilliseconds(incremental ? "Set Incremental Time" : "Set Free Time",
                                    incremental ? level.IncTime : level.FreeTime, 359999999, 2000);
    if (!ms) return;
    (incremental ? level.IncTime : level.FreeTime) = static_cast<uint32_t>(*ms);
    LevelsChanged();
}

// ---- Analysis ----

void TfMain::StepAnalysisLine(int step) {
    engine::LineList& lines = flow_->Lines();
    const int index = std::clamp(lines.Selected() + step, 0, std::max(0, lines.Count() - 1));
    lines.Select(index);
    for (int slot : {0, 1, 12, 15})
        flow_->Slots().RequestRefresh(slot);
}

void TfMain::OpenAnalysis() {
    const auto file =
        ask_->AskOpenFile("Open Analysis", "Any analysis (*.dat)|*.dat|Any file (*.*)|*.*");
    if (!file) return;
    const std::filesystem::path path = file->toStdString();
    flow_->WhenIdle([this, path] {
        if (!flow_->HasGame()) return;
        rules::Position position = flow_->Game().Game().CurrentPosition;
        const std::string problem =
            game::LoadAnalysis(path, flow_->Rules(), position, flow_->Lines(),
                               [this](const std::string& p) { return AskRetry(p); });
        if (!problem.empty()) {
            ShowError(problem);
            return;
        }
        settings_.Analysis.AnalysisFile = path;
        for (int slot : {0, 1, 12, 15})
            flow_->Slots().RequestRefresh(slot);
    });
}

void TfMain::SaveAnalysis(bool askName) {
    if (!flow_->HasGame()) return;
    std::filesystem::path file = settings_.Analysis.AnalysisFile;
    if (file.empty()) file = programDir_ / "Analysis" / "Analysis.dat";
    if (askName) {
        const auto chosen =
            ask_->AskSaveFile("Save Analysis As", "Any analysis (*.dat)|*.dat|Any file (*.*)|*.*",
                              QString::fromStdString(file.string()));
        if (!chosen) return;
        file = chosen->toStdString();
    }
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (game::SaveAnalysis(file, flow_->Engine().RootPosition, flow_->Lines(),
                           [this](const std::string& p) { return AskRetry(p); })) {
        settings_.Analysis.AnalysisFile = file;
    }
}

// ---- Engine ----

void TfMain::EngineOptionItem(int option) {
    engine::EngineSession& session = flow_->Session();
    const engine::TOption& o = session.Options[option];
    std::string value;
    switch (o.Kind) {
        case engine::OptionCheck:
            value = o.Value != 0 ? "false" : "true";
            break;
        case engine::OptionString: {
            const auto text = ask_->AskText(Q(o.Name), Q(o.Name), Q(o.Text));
            if (!text) {
                UpdateEngineCaptions();
                return;
            }
            value = text->toStdString();
            break;
        }
        default: {
            const auto number = ask_->AskInteger(
                Q(o.Name), Q(o.Name) + " (default " + QString::number(o.Default) + ")", o.Value,
                o.Min, o.Max);
            if (!number) return;
            value = std::to_string(*number);
            break;
        }
    }
    SetEngineOptions({{std::string(o.Name), value}});
}

void TfMain::SetEngineOptions(std::vector<std::pair<std::string, std::string>> changes) {
    // The table and the book are not changed under a running search.
    flow_->WhenIdle([this, changes = std::move(changes)] {
        for (const auto& [name, value] : changes) {
            const std::string problem = flow_->Session().SetOption(name, value);
            if (!problem.empty()) ShowError(problem);
        }
        settings_.Engine.Options.CopyValues(flow_->Session().Options);
        UpdateEngineCaptions();
        if (parameters_ != nullptr) parameters_->ShowValues();
    });
}

void TfMain::KeepPlace(QDialog* dialog, std::string_view section) {
    // The dialog comes back where it was last closed.
    game::WindowPlacement placement;
    placement.Left = placement.Top = std::numeric_limits<int32_t>::min();
    placement.Read(*ini_, section);
    if (placement.Left != std::numeric_limits<int32_t>::min() &&
        placement.Top != std::numeric_limits<int32_t>::min()) {
        dialog->move(placement.Left, placement.Top);
    }
    connect(dialog, &QDialog::finished, this, [this, dialog, section = std::string(section)] {
        game::WindowPlacement shown;
        shown.Left = dialog->x();
        shown.Top = dialog->y();
        shown.Width = dialog->width();
        shown.Height = dialog->height();
        shown.Write(*ini_, section);
    });
}

void TfMain::ShowSounds() {
    if (!soundsDialog_) {
        TfSounds::Hooks hooks;
        hooks.AskFile = [this]() -> std::optional<std::filesystem::path> {
            const auto file =
                ask_->AskOpenFile("Sound File", "Sound Wave (*.wav)|*.wav|Any file (*.*)|*.*");
            if (!file) return std::nullopt;
            return std::filesystem::path(file->toStdString());
        };
        hooks.Report = [this](const std::string& problem) {
            Remember(Q(problem));
            ask_->Message(Dialogs::Kind::Warning, Q(problem));
        };
        soundsDialog_ = new TfSounds(settings_.Sounds, sounds_, std::move(hooks), this);
        KeepPlace(soundsDialog_, "fSounds");
    }
    soundsDialog_->Start();
    soundsDialog_->show();
    soundsDialog_->raise();
    soundsDialog_->activateWindow();
}

void TfMain::ShowFileExtensions() {
    if (!fileExtensions_) {
        TfFileExtensions::Hooks hooks;
        hooks.Run = options_.DesktopTools ? options_.DesktopTools : SystemToolRunner();
        hooks.Report = [this](const QString& problems) {
            Remember(problems);
            ask_->Message(Dialogs::Kind::Warning, problems);
        };
        // The running program is what the desktop starts for the files.
        std::error_code error;
        std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error || executable.filename() != "tavlix") executable = programDir_ / "tavlix";
        fileExtensions_ = new TfFileExtensions(
            support::UserDesktopFolders(),
            support::ProgramFiles{executable, programDir_ / "Graphics" / "Icons"}, std::move(hooks),
            this);
        KeepPlace(fileExtensions_, "fFileExt");
    }
    fileExtensions_->Refresh();
    fileExtensions_->show();
    fileExtensions_->raise();
    fileExtensions_->activateWindow();
}

void TfMain::ShowEngineParameters() {
    if (parameters_ == nullptr) {
        TfEngineParameters::Hooks hooks;
        hooks.Change = [this](const std::vector<std::pair<std::string, std::string>>& changes) {
            SetEngineOptions(changes);
        };
        hooks.ResetDefaults = [this] {
            flow_->Session().Options.ResetOptions();
            settings_.Engine.Options.CopyValues(flow_->Session().Options);
            UpdateEngineCaptions();
        };
        hooks.Press = [this](int option) {
            SetEngineOptions({{std::string(flow_->Session().Options[option].Name), std::string()}});
        };
        parameters_ = new TfEngineParameters(flow_->Session().Options, std::move(hooks), this);
        parameters_->setObjectName("EngineParameters");
        KeepPlace(parameters_, "fEngineParameters");
    }
    parameters_->ShowValues();
    parameters_->show();
    parameters_->raise();
    parameters_->activateWindow();
}

void TfMain::UpdateEngineCaptions() {
    if (engineMenu_ == nullptr) return;
    const engine::EngineOptions& options = flow_->Session().Options;
    for (QAction* a : engineMenu_->actions()) {
        const QVariant option = a->property("option");
        if (!option.isValid()) continue;
        const engine::TOption& o = options[option.toInt()];
        QString caption = a->data().toString();
        if (o.Kind == engine::OptionCheck) {
            const QSignalBlocker block(a);
            a->setChecked(o.Value != 0);
        } else {
            const QString shown =
                o.Kind == engine::OptionString ? Q(o.Text) : QString::number(o.Value);
            const bool dots = caption.endsWith("...");
            if (dots) caption.chop(3);
            caption += " (" + shown + ")" + (dots ? "..." : "");
        }
        a->setText(caption);
    }
}

void TfMain::AskHashPositions() {
    const auto positions = ask_->AskInteger("Hash Table Positions", "Positions",
                                            settings_.Engine.HashPositions, 0, UINT32_MAX);
    if (!positions) return;
    settings_.Engine.HashPositions = static_cast<uint32_t>(*positions);
    flow_->WhenIdle([this] {
        engine::TranspositionTable& table = flow_->Session().Table;
        if (!settings_.Engine.HashTable || noHash_) return;
        table.UpdateHashMemoryLimit();
        table.AllocateHash(settings_.Engine.HashPositions);
    });
}

void TfMain::CalculateSpeedMark() {
    if (!flow_->HasGame() || flow_->EngineRunning()) return;
    ShowStatus("Calculating speed mark...");
    const std::string text = app::CalculateSpeedMark(flow_->Rules());
    ShowStatus("");
    ShowInformation(text);
}

// ---- View ----

void TfMain::ApplyViewSet(int set) {
    // Compact: the board only; Standard: all but Games, Game Info, Position Setup and Comment;
    // Full: every window.
    for (int i = 0; i < ToolCount; ++i) {
        const ToolId id = ToolId(i);
        bool wanted = true;
        if (set == 0) wanted = id == ToolId::Board;
        if (set == 1)
            wanted = id != ToolId::Games && id != ToolId::GameInfo && id != ToolId::PositionSetup &&
                     id != ToolId::Comment;
        QAction* item = Action(ViewItemName(id));
        if (item != nullptr && item->isEnabled() && item->isChecked() != wanted) item->trigger();
    }
}

void TfMain::DefaultLayout() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const int L = area.left(), T = area.top(), R = area.right() + 1, B = area.bottom() + 1;
    const int H = B - T, D = R - L, half = H / 2, quarter = D / 4;
    // The strip's height: its frame and menu, the status bar and the tool panel (at least 46).
    const int decorations = frameGeometry().height() - height();
    const int panel = panelTool_ != nullptr ? panelTool_->sizeHint().height() : 0;
    const int minimum = decorations + menuBar()->sizeHint().height() +
                        statusBar()->sizeHint().height() + std::max(46, panel);
    setMinimumHeight(minimum - decorations);
    if (tools_->FreeWindows) {
        move(L, T);
        resize(572, minimum - decorations);
    }
    const int mainWidth = frameGeometry().width();
    tools_->Place(ToolId::Board, QRect(L, T + minimum, mainWidth, half));
    // The right column holds the clock and the move list, whose five columns need about 380
    // pixels: on a narrow screen it takes them from the game moves.
    const int right = std::min(std::max(quarter, 380), D / 3);
    tools_->Place(ToolId::GameMoves,
                  QRect(L + mainWidth, T, D - mainWidth - right, minimum + half));
    tools_->Place(ToolId::Clock, QRect(R - right, T, right, H / 6));
    tools_->Place(ToolId::MoveList, QRect(R - right, T + H / 6, right, minimum + half - H / 6));
    tools_->Place(ToolId::AnalysisBoard,
                  QRect(L, T + minimum + half, quarter + D / 8, B - (T + minimum + half)));
    tools_->Place(ToolId::Analysis, QRect(L + quarter + D / 8, T + minimum + half,
                                          R - (L + quarter + D / 8), B - (T + minimum + half)));
}

// ---- Help ----

void TfMain::ShowParametersHelp() {
    ask_->Message(Dialogs::Kind::Information, Q(ParametersHelpText()));
}

void TfMain::ShowMessages() {
    ask_->Message(Dialogs::Kind::Information,
                  messages_.isEmpty() ? QString("No message found") : messages_.join("\n"));
}

void TfMain::OpenHelpFile(const std::filesystem::path& file) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())))) {
        ShowError("Can not open " + file.string() + "\n" + "The file could not be opened");
    }
}

void TfMain::About() {
    auto* about = new TfAbout(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    about->raise();
    about->activateWindow();
}

}  // namespace tvx::app
