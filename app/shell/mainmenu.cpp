// The main window's menus from the command table (commandmenus.cpp builds them), the menus it
// fills itself (Reopen, Window), the file commands and the view layouts.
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

void TfMain::BuildMenus() {
    menus_.Build(DeclareCommands());
    documentCommands_->RebuildWindowMenu();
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
    if (!menus_.Built()) return;
    menus_.Refresh(flow_->HasGame());
    // A close asked for during a search happens once the search has returned.
    if (closePending_ && !flow_->EngineRunning()) {
        closePending_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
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
    const int panel = menus_.Panel() != nullptr ? menus_.Panel()->sizeHint().height() : 0;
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
