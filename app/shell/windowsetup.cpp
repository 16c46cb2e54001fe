// The main window's tool windows: each is made on first use over the game view (or the board
// pictures, or the set-up), and the report slots redraw the parts it shows.

#include <QMetaObject>
#include <QTableView>
#include <QTableWidget>

#include "app/core/gridviews.h"
#include "app/core/qtext.h"
#include "app/shell/mainwindow.h"
#include "app/tools/analysiswindow.h"
#include "app/tools/clockwindow.h"
#include "app/tools/commentwindow.h"
#include "app/tools/gameinfowindow.h"
#include "app/tools/gamemoveswindow.h"
#include "app/tools/gameslistwindow.h"
#include "app/tools/movelistwindow.h"
#include "app/tools/positionsetupwindow.h"

namespace tvx::app {

void TfMain::RegisterWindows() {
    ReportSlots& refresh = flow_->Slots();
    // The boards: redrawn through their refresh slots, sliding pieces on the fast timer.
    tools_->Register(ToolId::Board, [this] { return MakeBoard(false); });
    tools_->Register(ToolId::AnalysisBoard, [this] { return MakeBoard(true); });
    refresh.SetHandler(ReportSlots::Board, [this] {
        if (windows_.Board) windows_.Board->update();
    });
    refresh.SetHandler(ReportSlots::AnalysisBoard, [this] {
        if (windows_.AnalysisBoard) windows_.AnalysisBoard->update();
    });
    flow_->MoveStarts = [this](const std::vector<uint8_t>& move) {
        if (windows_.Board && settings_.Board.SlidePieces && windows_.Board->isVisible())
            windows_.Board->StartSlide(move, flow_->Now(), settings_.Board.SlideTime);
    };
    flow_->TimerStep = [this] {
        if (windows_.Board) windows_.Board->TimerStep(flow_->Now());
        if (windows_.AnalysisBoard) windows_.AnalysisBoard->TimerStep(flow_->Now());
    };

    // The clock window: the totals (slots 18 and 20), the move times (19 and 21) and the time
    // plan with the display settings (22).
    tools_->Register(ToolId::Clock, [this] {
        TfClock::Hooks hooks;
        hooks.TogglePlayer = [this](int side) {
            if (!flow_->HasGame()) return;
            const game::TGame& g = flow_->Game().Game();
            const int tag = (g.PlayerType[0] == game::PlayerProgram ? 1 : 0) |
                            (g.PlayerType[1] == game::PlayerProgram ? 2 : 0);
            games_->SetPlayers(tag ^ (1 << side));
        };
        hooks.Menu = menus_.Menu("Clock2");
        windows_.Clock = new TfClock(*view_, std::move(hooks));
        return windows_.Clock;
    });
    for (int side = 0; side < 2; ++side) {
        refresh.SetHandler(18 + 2 * side, [this, side] {
            if (windows_.Clock) windows_.Clock->RefreshTotal(side);
        });
        refresh.SetHandler(19 + 2 * side, [this, side] {
            if (windows_.Clock) windows_.Clock->RefreshMoveTime(side);
        });
    }
    refresh.SetHandler(22, [this] {
        if (windows_.Clock) windows_.Clock->RefreshAll();
    });

    // The move list: its grid (slot 10) and its header (14).
    tools_->Register(ToolId::MoveList, [this] {
        windows_.MoveList = new TfMoveList(*view_);
        KeepGridView(*windows_.MoveList->Grid(), *ini_, "DViewM");
        return windows_.MoveList;
    });
    refresh.SetHandler(10, [this] {
        if (windows_.MoveList) windows_.MoveList->RefreshRows();
    });
    refresh.SetHandler(14, [this] {
        if (windows_.MoveList) windows_.MoveList->RefreshHeader();
    });

    // The analysis window: its panels (slots 0 to 9) and its line list (15); the status bar
    // says what the engine found too.
    tools_->Register(ToolId::Analysis, [this] {
        TfAnalysis::Hooks hooks;
        hooks.SwitchScoreView = [this] { Action("ScoreForFirstPlayer1")->trigger(); };
        hooks.SwitchTimeView = [this] { Action("NodesTime1")->trigger(); };
        hooks.Menu = menus_.Menu("Analysis1");
        windows_.Analysis = new TfAnalysis(*view_, std::move(hooks));
        return windows_.Analysis;
    });
    for (int slot = 0; slot <= 9; ++slot) {
        refresh.SetHandler(slot, [this] {
            if (windows_.Analysis) windows_.Analysis->RefreshPanels();
        });
    }
    refresh.SetHandler(15, [this] {
        if (windows_.Analysis) {
            windows_.Analysis->RefreshLines();
            windows_.Analysis->RefreshGraph();
        }
        ShowSearchSummary();
    });

    // The game moves window, and what follows the move shown: the comments, the set-up and the
    // analysis window's graph.
    tools_->Register(ToolId::GameMoves, [this] {
        windows_.GameMoves = new TfGameMoves(*view_, menus_.Menu("Moves1"));
        return windows_.GameMoves;
    });
    refresh.SetHandler(ReportSlots::GameMoves, [this] {
        if (windows_.GameMoves) windows_.GameMoves->Refresh();
        if (windows_.Comment) windows_.Comment->Refresh();
        // Another move shown: the position being set up was replaced.
        setup_->Leave();
        if (windows_.PositionSetup) windows_.PositionSetup->Refresh();
        if (windows_.Analysis) windows_.Analysis->RefreshGraph();
    });

    // Game Info, Commentary and the games list follow the game and the document.
    tools_->Register(ToolId::GameInfo, [this] {
        TfGameInfo::Hooks hooks;
        hooks.DocumentName = [this]() -> std::optional<QString> {
            if (!documents_ || !documents_->HasCurrent()) return std::nullopt;
            return Q(documents_->Current().Name());
        };
        hooks.Modified = [this] {
            DocumentModified();
            RefreshRecordWindows();
        };
        hooks.Close = [this] { tools_->SetVisible(ToolId::GameInfo, false); };
        windows_.GameInfo = new TfGameInfo(*view_, std::move(hooks));
        return windows_.GameInfo;
    });
    tools_->Register(ToolId::Comment, [this] {
        TfComment::Hooks hooks;
        hooks.Modified = [this] { DocumentModified(); };
        hooks.Close = [this] { tools_->SetVisible(ToolId::Comment, false); };
        windows_.Comment = new TfComment(*view_, std::move(hooks));
        return windows_.Comment;
    });
    tools_->Register(ToolId::Games, [this] {
        TfGamesList::Hooks hooks;
        hooks.Games = [this]() -> const game::GameCollection* {
            // None while the program shuts down, too.
            return documents_ && documents_->HasCurrent() ? &flow_->Game().Games : nullptr;
        };
        hooks.Select = [this](int game) { games_->SelectGame(game); };
        hooks.Menu = menus_.Menu("Game1");
        windows_.GamesList = new TfGamesList(std::move(hooks));
        KeepGridView(*windows_.GamesList->View(), *ini_, "DView");
        QMetaObject::invokeMethod(
            this, [this] { RefreshRecordWindows(); }, Qt::QueuedConnection);
        return windows_.GamesList;
    });

    // The window of the position set-up on the main board.
    tools_->Register(ToolId::PositionSetup, [this] {
        // One step on the screen from an inner cell, read back as board cells.
        windows_.PositionSetup = new TfPositionSetup(*setup_, [this](int dx, int dy) {
            if (!windows_.Board) return std::pair{dx, -dy};
            const BoardLayout& layout = windows_.Board->Layout();
            const QPoint from = layout.BoardCell(1, 1);
            const QPoint to = layout.BoardCell(1 + dx, 1 + dy);
            return std::pair{to.x() - from.x(), to.y() - from.y()};
        });
        return windows_.PositionSetup;
    });
}

void TfMain::RefreshRecordWindows() {
    if (!documents_ || !tools_) return;  // starting or shutting down
    if (windows_.GameInfo) windows_.GameInfo->Refresh();
    if (windows_.Comment) windows_.Comment->Refresh();
    if (windows_.GamesList) windows_.GamesList->Refresh();
    // The games list's caption: the file and its number of games.
    if (QWidget* frame = tools_->Frame(ToolId::Games); frame != nullptr && windows_.GamesList) {
        QString caption = "Games";
        if (documents_->HasCurrent()) {
            const int count = flow_->Game().Games.Count();
            caption = Q(documents_->Current().Name()) + ", " + QString::number(count) +
                      (count > 1 ? " Games" : " Game");
        }
        frame->setWindowTitle(caption);
    }
}

QWidget* TfMain::MakeBoard(bool analysis) {
    BoardContext context;
    context.Flow = flow_.get();
    context.Pictures = pictures_.get();
    context.PopupMenu = menus_.Menu("Board1");
    context.ShownLine = [this] {
        return windows_.Analysis ? windows_.Analysis->ShownLine() : flow_->Lines().Selected();
    };
    context.OtherKeys = [this](QKeyEvent* event) { keyPressEvent(event); };
    if (!analysis) {
        context.SetupClick = [this](const BoardLayout::Hit& hit, int square, bool right) {
            return setup_->BoardClick(hit, square, right);
        };
        context.SetupLetter = [this](char letter) { return setup_->Letter(letter); };
    }
    context.SetFixedDepth = [this](int depth) {
        if (!flow_->HasGame()) return true;
        engine::Level& level = levels_->Edited();
        if (level.Type == engine::LevelType::FixedDepth && level.Depth == depth) return false;
        level.Type = engine::LevelType::FixedDepth;
        level.Depth = static_cast<uint8_t>(std::max(1, depth));
        levels_->Changed();
        return true;
    };
    auto* board = new TfBoard(std::move(context), analysis);
    (analysis ? windows_.AnalysisBoard : windows_.Board) = board;
    connect(board, &TfBoard::CaptionChanged, this, [board](const QString& caption) {
        if (QWidget* frame = board->window(); frame != nullptr && frame != board) {
            frame->setWindowTitle(caption);
        }
    });
    return board;
}

}  // namespace tvx::app
