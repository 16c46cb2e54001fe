// The main menu of the main window made from the command table (commands.cpp): the menus, the
// tool panel that mirrors them, the enabling pass that sets the items' enabled and checked
// states, and the commands behind the items.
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
#include <QTreeWidget>
#include <QUrl>
#include <ctime>
#include <limits>

#include "app/core/commandline.h"
#include "app/dialogs/soundsdialog.h"
#include "app/shell/mainwindow.h"

#include "app/core/gridviews.h"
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

QString TfMain::ViewItemName(ToolId id) {
    static const char* const names[ToolCount] = {
        "Games1", "GameInfo1",  "GameMoves1",     "MoveList1",     "PositionSetup1",
        "Clock1", "ViewBoard1", "AnalysisBoard1", "ViewAnalysis1", "Comment1"};
    return names[static_cast<int>(id)];
}

// ---- Building ----

// ---- Building, from the command table ----

void TfMain::BuildMenus() {
    menuBar()->setObjectName("MainMenu");
    commands_ = DeclareCommands();
    commandActions_.assign(commands_.size(), nullptr);
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        QMenu* parent = c.Menu.isEmpty() ? nullptr : menus_.value(c.Menu);
        if (c.Type == Command::Kind::Menu) {
            QMenu* menu =
                parent == nullptr ? menuBar()->addMenu(c.Caption) : parent->addMenu(c.Caption);
            menu->setObjectName(c.Name);
            menus_.insert(c.Name, menu);
            continue;
        }
        if (c.Type == Command::Kind::Separator) {
            parent->addSeparator();
            continue;
        }
        QAction* action = parent->addAction(c.Caption);
        action->setObjectName(c.ComponentName());
        if (!c.Shortcut.isEmpty()) action->setShortcut(QKeySequence(c.Shortcut));
        if (!c.StatusTip.isEmpty()) action->setStatusTip(c.StatusTip);
        if (c.Run) connect(action, &QAction::triggered, this, [run = c.Run] { run(); });
        switch (c.Type) {
            case Command::Kind::Switch:
                // A switch shows its setting and keeps it.
                action->setCheckable(true);
                action->setChecked(c.Setting != nullptr ? *c.Setting : c.Initially);
                connect(action, &QAction::toggled, this,
                        [setting = c.Setting, switched = c.Switched](bool on) {
                            if (setting != nullptr) *setting = on;
                            if (switched) switched(on);
                        });
                break;
            case Command::Kind::Choice: {
                action->setCheckable(true);
                action->setChecked(c.Initially);
                QActionGroup*& group = groups_[c.Group];
                if (group == nullptr) {
                    group = new QActionGroup(this);
                    group->setObjectName(c.Group);
                    group->setExclusive(true);
                }
                group->addAction(action);
                break;
            }
            default:
                action->setCheckable(c.Checkable);
                break;
        }
        if (c.When == Command::Enabling::Never) action->setEnabled(false);
        actions_.insert(action->objectName(), action);
        commandActions_[i] = action;
    }
    reopenMenu_ = menus_.value("Reopen1");
    gameMenu_ = menus_.value("Game1");
    movesMenu_ = menus_.value("Moves1");
    clockMenu_ = menus_.value("Clock2");
    analysisMenu_ = menus_.value("Analysis1");
    engineMenu_ = menus_.value("Engine1");
    boardMenu_ = menus_.value("Board1");
    windowMenu_ = menus_.value("Window1");
    RebuildWindowMenu();
}

void TfMain::BuildToolPanel() {
    panelTool_ = addToolBar("Tools");
    panelTool_->setObjectName("PanelTool");
    panelTool_->setMovable(false);
    std::vector<size_t> buttons;
    for (size_t i = 0; i < commands_.size(); ++i)
        if (commands_[i].PanelPlace > 0) buttons.push_back(i);
    std::sort(buttons.begin(), buttons.end(), [this](size_t a, size_t b) {
        return commands_[a].PanelPlace < commands_[b].PanelPlace;
    });
    // The tens of the places group the buttons between separators.
    int group = -1;
    for (const size_t i : buttons) {
        const Command& c = commands_[i];
        if (group >= 0 && c.PanelPlace / 10 != group) panelTool_->addSeparator();
        group = c.PanelPlace / 10;
        commandActions_[i]->setIcon(style()->standardIcon(c.Icon));
        panelTool_->addAction(commandActions_[i]);
    }
}

void TfMain::BindAnalysisAutosave() {
    flow_->Lines().AutosaveEnabled = settings_.Analysis.AnalysisSave;
    flow_->Lines().AutosaveMs =
        static_cast<uint64_t>(std::max(0, settings_.Analysis.SaveAnalysisTime));
    // As game::BindAutosave does, but a file that cannot be written (the folder of an installed
    // program is read-only) is told in the status bar instead of failing without a word.
    flow_->Lines().Autosave = [this, file = game::AutosaveFile(dataDir_),
                               &position = flow_->Game().Game().CurrentPosition] {
        if (!game::SaveAnalysis(file, position, flow_->Lines()))
            ShowStatus("Analysis autosave: can not write " + file.string());
    };
}

void TfMain::MenusChanged() {
    if (actions_.isEmpty()) return;
    const bool hasGame = flow_->HasGame();
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        QAction* action = commandActions_[i];
        if (action == nullptr) continue;
        switch (c.When) {
            case Command::Enabling::Document:
                action->setEnabled(hasGame);
                break;
            case Command::Enabling::Rule:
                action->setEnabled(c.Rule());
                break;
            case Command::Enabling::Never:
                action->setEnabled(false);
                break;
            case Command::Enabling::Always:
                break;
        }
        if (!c.Checked) continue;
        const std::optional<bool> checked = c.Checked();
        if (!checked) continue;
        if (c.Type == Command::Kind::Switch) {
            // A mark the program sets is no click: the switch's own command does not run.
            const QSignalBlocker block(action);
            action->setChecked(*checked);
        } else {
            // A choice's group sees the change and clears the other choices.
            action->setChecked(*checked);
        }
    }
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

void TfMain::NewDocumentOf(rules::GameKind kind, const rules::TGameOpt& opt) {
    // The game of the document shown so far lends its levels and players.
    std::optional<NewGameTemplate> from;
    if (flow_->HasGame()) from = NewGameTemplate::Of(flow_->Game().Game());
    documents_->New(kind, opt, LocalNow(), ini_.get());
    if (from) from->ApplyTo(flow_->Game().Game());
}

void TfMain::NewDocument() {
    const auto choice = ask_->AskNewGame(settings_.NewGame);
    if (!choice) return;
    NewDocumentOf(choice->first, choice->second);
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

}  // namespace tvx::app
