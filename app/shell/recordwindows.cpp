// The main window's record windows: Game Moves, and the hooks that tie them to the game.

#include <QColorDialog>
#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <algorithm>

#include "app/board/boarddesign.h"
#include "app/core/qtext.h"
#include "app/shell/mainwindow.h"
#include "app/tools/commentwindow.h"
#include "app/tools/gameinfowindow.h"
#include "app/tools/gamemoveswindow.h"
#include "app/tools/gameslistwindow.h"
#include "app/tools/positionsetupwindow.h"
#include "engine/reports.h"
#include "game/clock.h"
#include "game/tables.h"
#include "rules/notation.h"

namespace tvx::app {

namespace {

// A long move text of each kind: the Game Moves window's columns are this wide.
QString SampleMove(rules::GameKind kind) {
    // Only the width of these texts counts. Draughts needs the longest because a capture can chain
    // over many squares, while Gomoku and Explosion name a single square. A new kind whose moves
    // are longer than the default text needs its own case.
    switch (kind) {
        case rules::GameKind::Draughts:
            return "Kw8xw8xw8xw8xw8xw8";
        case rules::GameKind::Jungle:
            return "Pw8-w8";
        case rules::GameKind::Gomoku:
        case rules::GameKind::Explosion:
            return "Pw8";
        default:
            return "Pw8-w8=R+";
    }
}

// Comments are kept with CR LF between their lines, as the reader joins them.
std::string StoredComment(const QString& text) {
    QString stored = text;
    // Bringing everything to LF first keeps existing CR LF pairs whole: "a\r\nb" becomes "a\nb"
    // and then "a\r\nb" again. Without the first step it would end as "a\r\r\nb".
    stored.replace("\r\n", "\n").replace('\n', "\r\n");
    return stored.toStdString();
}
QString ShownComment(const std::string& text) {
    return Q(text).replace("\r\n", "\n");
}

}  // namespace

// Collects all that the Game Moves window draws. Display settings and colours are filled in even
// without a game; names, moves and ending need one. The move texts come from replaying the line,
// so the cost grows with its length at each call.
GameMovesData TfMain::GameMovesContent() {
    GameMovesData d;
    d.ShowTime = settings_.Moves.TimeMove;
    d.ShowProfile = settings_.Moves.EvaluationProfile;
    const std::array<uint32_t, 4>& colours = settings_.Pieces.PieceColors;
    // PieceColors holds both fills first, then both outlines: side 1 takes its fill from entry 1
    // and its outline from entry 3.
    for (size_t side = 0; side < 2; ++side) {
        d.Fill[side] = ColourOf(colours[side]);
        d.Outline[side] = ColourOf(colours[2 + side]);
    }
    if (!flow_->HasGame()) return d;
    const game::TGame& g = flow_->Game().Game();
    d.Names = {Q(g.Tags[game::TagWhite]), Q(g.Tags[game::TagBlack])};
    d.StartPly = g.StartPosition.Ply;
    d.Sample = SampleMove(g.Kind);
    d.Current = flow_->Game().CurrentPly();

    // The displayed line, replayed from the start position on the list's rules object.
    rules::Rules& r = ListRules();
    // The replay changes r.Current, so it works on a copy and the game's own start position stays
    // as it is.
    r.CopyPosition(g.StartPosition, r.Current);
    rules::NotationSettings notation;
    notation.Style = settings_.Moves.Notation;
    notation.Short = settings_.Moves.Short;
    notation.Figurine = settings_.Moves.Figurine;
    const int precision = settings_.Clock.Precision;
    bool ended = true;  // the line reached its last stored move
    // Each list holds the alternatives at one point of the game. Its current entry is the one
    // displayed, and that node's Next leads to the following list; a null list ends the line.
    for (const game::MoveList* list = g.FirstMoves.get(); list != nullptr;) {
        const game::MoveNode& node = list->CurrentEntry();
        // A stored move is an index into the generated list, so the moves must be generated and
        // filtered before node.Move means anything. A change in their order would make stored
        // indexes name other moves.
        r.GenerateMoves();
        r.LegalMoves(false);
        if (node.Move >= r.MoveCount()) {
            ended = false;  // a move this position does not have: the line stops here
            break;
        }
        const uint8_t* move = r.MoveAt(node.Move);
        GameMovesCell cell;
        // The text is made before MakeMove, because the notation needs the position the move is
        // played from.
        cell.Move = Q(rules::MoveToText(r, move, true, notation));
        cell.Marks = Q(game::MarksText(node.Marks, game::MarkStyle::MoveList));
        // More than one entry means that other moves are stored at this point.
        cell.Alternatives = list->Count() > 1;
        if (node.Time != 0)
            cell.Time = Q(game::FormatMoveTime(node.Time, precision, LocaleTimeSeparator(),
                                               LocaleDecimalSeparator()))
                            .trimmed();  // the clock's alignment blanks
        // A score of 0 is a real value, so a missing one is told by Reason being 0 or by NoScore;
        // the cell then keeps its default.
        if (node.Result().Reason != 0 && node.Result().Score != engine::NoScore)
            cell.Score = node.Result().Score;
        d.Moves.push_back(std::move(cell));
        // Making the move and switching the side together prepare the position for generating the
        // next list's moves.
        r.MakeMove(move);
        r.SwitchSide();
        list = node.Next.get();
    }
    // The result is shown only when the whole line was replayed and the game has an outcome. An
    // unfinished game, or a line that stopped early, ends with the dots.
    d.After = ended && g.Outcome != 0 ? Q(game::ResultText(g.Outcome)) : QString(" . . .");
    return d;
}

QWidget* TfMain::MakeGameMoves() {
    TfGameMoves::Hooks hooks;
    hooks.Data = [this] { return GameMovesContent(); };
    // The window passes a number of moves, which is used directly as the ply to go to. The game is
    // checked when the hook runs, as it may have gone since the window was filled.
    hooks.GoTo = [this](int moves) {
        if (flow_->HasGame()) flow_->GoToPly(moves);
    };
    hooks.Menu = movesMenu_;
    gameMoves_ = new TfGameMoves(std::move(hooks));
    return gameMoves_;
}

// ---- Game Info ----

QWidget* TfMain::MakeGameInfo() {
    TfGameInfo::Hooks hooks;
    hooks.Content = [this] {
        GameInfoContent c;
        // documents_ is tested first because it can be null while the program starts or shuts
        // down; the window then gets disabled, empty content.
        c.Enabled = documents_ && documents_->HasCurrent() && flow_->HasGame();
        if (!c.Enabled) return c;
        const game::TGame& g = flow_->Game().Game();
        c.FileName = Q(documents_->Current().Name());
        // For a 9 by 9 board with ReuseCaptured set, the kind's name is followed by "(9 × 9,
        // RCP)".
        c.GameType = Q(rules::KindName(g.Kind)) + " (" + QString::number(g.Rules.SquareX) +
                     " \u00D7 " + QString::number(g.Rules.SquareY) +
                     (g.Rules.ReuseCaptured ? ", RCP" : "") + ")";
        for (size_t i = 0; i < c.Tags.size(); ++i)
            c.Tags[i] = Q(g.Tags[i]);
        c.Outcome = g.Outcome;
        return c;
    };
    hooks.Apply = [this](const std::array<QString, 6>& tags, int outcome) {
        if (!flow_->HasGame()) return;
        game::TGame& g = flow_->Game().Game();
        // Fields and tags are matched by index, as in Content above, so the window's order of
        // fields must be the order of the tags.
        for (size_t i = 0; i < tags.size(); ++i)
            g.Tags.Set(i, tags[i].toStdString());
        // Limited before the narrowing to uint8_t: -1 becomes 0, where a plain cast would give
        // 255.
        g.Outcome = static_cast<uint8_t>(std::clamp(outcome, 0, 3));
        DocumentModified();
        RefreshRecordWindows();
        for (int slot : {10, ReportSlots::GameMoves})
            flow_->Slots().RequestRefresh(slot);
    };
    hooks.Close = [this] { tools_->SetVisible(ToolId::GameInfo, false); };
    gameInfo_ = new TfGameInfo(std::move(hooks));
    return gameInfo_;
}

// ---- Commentary ----

QWidget* TfMain::MakeComment() {
    TfComment::Hooks hooks;
    hooks.Content = [this] {
        CommentContent c;
        c.Enabled = flow_->HasGame();
        if (!c.Enabled) return c;
        game::CurrentGame& game = flow_->Game();
        // At ply 0 no move has been played, so the window shows the texts of the whole game: the
        // Comment tag above and the game comment below. From ply 1 on, it shows the texts before
        // and after the current move.
        const game::MoveNode* node = game.CurrentPly() > 0 ? game.CurrentNode() : nullptr;
        c.AtStart = node == nullptr;
        if (node != nullptr) {
            c.Upper = ShownComment(node->CommentBefore());
            c.Lower = ShownComment(node->Comment());
        } else {
            const game::TGame& g = game.Game();
            c.Upper = ShownComment(g.Tags[static_cast<size_t>(*game::TagNumber("Comment"))]);
            c.Lower = ShownComment(g.GameComment);
        }
        return c;
    };
    hooks.Apply = [this](const QString& upper, const QString& lower) {
        if (!flow_->HasGame()) return;
        game::CurrentGame& game = flow_->Game();
        // Chooses the target by the same test as Content, so that texts go back to where they were
        // read. It is decided when Apply runs: the current move must not change between filling
        // the window and applying its text.
        game::MoveNode* node = game.CurrentPly() > 0 ? game.CurrentNode() : nullptr;
        if (node != nullptr) {
            game::MoveDetails& d = node->Edit();
            d.CommentBefore = StoredComment(upper);
            d.Comment = StoredComment(lower);
            node->Tidy();
        } else {
            game::TGame& g = game.Game();
            // The tag is one line in a game file.
            g.Tags.Set(static_cast<size_t>(*game::TagNumber("Comment")),
                       upper.simplified().toStdString());
            // Unlike the tag, the game comment keeps its line breaks, in the stored CR LF form.
            g.GameComment = StoredComment(lower);
        }
        DocumentModified();
    };
    hooks.Close = [this] { tools_->SetVisible(ToolId::Comment, false); };
    comment_ = new TfComment(std::move(hooks));
    return comment_;
}

// ---- Games list ----

QWidget* TfMain::MakeGamesList() {
    TfGamesList::Hooks hooks;
    // The window asks for the collection through this hook and must accept null, which means that
    // there is no document.
    hooks.Games = [this]() -> const game::GameCollection* {
        // None while the program shuts down, too.
        return documents_ && documents_->HasCurrent() ? &flow_->Game().Games : nullptr;
    };
    hooks.Select = [this](int game) { SelectGame(game); };
    hooks.Menu = gameMenu_;
    gamesList_ = new TfGamesList(std::move(hooks));
    return gamesList_;
}

// Brings the record windows in line with the current document. Each window is tested on its own,
// because any of them may not have been made yet.
void TfMain::RefreshRecordWindows() {
    if (!documents_ || !tools_) return;  // starting or shutting down
    if (gameInfo_) gameInfo_->Refresh();
    if (comment_) comment_->Refresh();
    if (gamesList_) gamesList_->Refresh();
    // The games list's caption: the file and its number of games.
    if (QWidget* frame = tools_->Frame(ToolId::Games); frame != nullptr && gamesList_) {
        QString caption = "Games";
        if (documents_->HasCurrent()) {
            // One game gives "name, 1 Game", twelve give "name, 12 Games".
            const int count = flow_->Game().Games.Count();
            caption = Q(documents_->Current().Name()) + ", " + QString::number(count) +
                      (count > 1 ? " Games" : " Game");
        }
        frame->setWindowTitle(caption);
    }
}

void TfMain::DeleteGames() {
    // The games selected in the games list; nothing when it was never opened.
    if (!gamesList_ || !flow_->HasGame()) return;
    // The selection is read now and copied into the waiting task, so a later change in the list
    // does not alter what is deleted.
    const std::vector<int> selected = gamesList_->SelectedGames();
    game::GameCollection& games = flow_->Game().Games;
    if (selected.empty()) return;
    // Refuses the whole request when nothing would be left; SelectGame(0) below relies on a
    // remaining game.
    if (static_cast<int>(selected.size()) >= games.Count()) {
        ShowError("A file keeps at least one game: leave one game unselected");
        return;
    }
    flow_->WhenIdle([this, selected] {
        game::GameCollection& all = flow_->Game().Games;
        all.Select(-1);
        // Goes from the last index to the first, which relies on an ascending selection. With
        // games 2 and 5, deleting 2 first would move game 5 to index 4, and the wrong game would
        // go.
        for (auto game = selected.rbegin(); game != selected.rend(); ++game)
            all.Delete(*game);
        flow_->Game().SelectGame(0);
        DocumentModified();
        flow_->RefreshAll();
    });
}

// ---- Position set-up ----

game::PositionEditor& TfMain::Editor() {
    // It edits the game's current position (the working copy keeps its place) under the
    // game's rules.
    if (!editor_)
        editor_ = std::make_unique<game::PositionEditor>(flow_->Rules(),
                                                         flow_->Game().Game().CurrentPosition);
    return *editor_;
}

// The common way for set-up changes: the edit waits until the flow is idle, then the game and the
// windows are brought up to date. It may run after the caller has returned, so edits must capture
// by value what they need.
void TfMain::EditPosition(const std::function<void(game::PositionEditor&)>& edit) {
    flow_->WhenIdle([this, edit] {
        // Tested again here, because the game may have gone while the edit waited.
        if (!flow_->HasGame()) return;
        edit(Editor());
        // The game's state and moves of the new position, the boards and the move list.
        flow_->Game().RefreshPosition();
        for (int slot : {ReportSlots::Board, ReportSlots::AnalysisBoard, 10, 14})
            flow_->Slots().RequestRefresh(slot);
        if (positionSetup_) positionSetup_->Refresh();
    });
}

// Returns true when the click belongs to the set-up, even if it changes nothing, and false when
// the board should treat it as usual.
bool TfMain::SetupBoardClick(const BoardLayout::Hit& hit, int square, bool right) {
    // The board edits while the set-up window is open or set-up mode is on.
    const bool setup = (positionSetup_ && tools_->IsVisible(ToolId::PositionSetup)) ||
                       (editor_ && editor_->Active());
    if (!setup || !flow_->HasGame()) return false;
    if (hit.Kind == BoardLayout::Hit::What::Cell) {
        EditPosition([square, right](game::PositionEditor& e) {
            if (right) {
                e.RightClick();
            } else {
                e.Click(square);
            }
        });
    } else if (hit.Kind == BoardLayout::Hit::What::Hand) {
        // The hands of a drop game: left one piece more, right one less. A player's hand is
        // kept under the opponent's code of the piece.
        if (!flow_->Rules().Opt().ReuseCaptured) return true;
        // For side 0 a piece of type 3 is counted under -3, for the other side under 3.
        const int code = hit.Side == 0 ? -hit.Type : hit.Type;
        EditPosition(
            [code, right](game::PositionEditor& e) { e.ChangeHand(code, right ? -1 : 1); });
    } else if (right) {
        // A right click outside cells and hands acts like one on a cell; a left click there does
        // nothing but is still taken.
        EditPosition([](game::PositionEditor& e) { e.RightClick(); });
    }
    return true;
}

QWidget* TfMain::MakePositionSetup() {
    TfPositionSetup::Hooks hooks;
    hooks.Editor = [this]() -> game::PositionEditor& { return Editor(); };
    hooks.Rules = [this]() -> const rules::Rules& { return flow_->Rules(); };
    hooks.Edit = [this](const std::function<void(game::PositionEditor&)>& edit) {
        EditPosition(edit);
    };
    hooks.Save = [this] { SaveSetup(); };
    hooks.Cancel = [this] { CancelSetup(); };
    hooks.BoardDirection = [this](int dx, int dy) {
        // One step on the screen from an inner cell, read back as board cells.
        if (!board_) return std::pair{dx, -dy};
        const BoardLayout& layout = board_->Layout();
        // The difference of two mapped cells gives the direction whichever way the board is
        // turned. If (1, 1) maps to (6, 6) and (2, 1) to (5, 6), a step to the right reads as (-1,
        // 0). Starting at (1, 1) leaves room for a step either way.
        const QPoint from = layout.BoardCell(1, 1);
        const QPoint to = layout.BoardCell(1 + dx, 1 + dy);
        return std::pair{to.x() - from.x(), to.y() - from.y()};
    };
    positionSetup_ = new TfPositionSetup(std::move(hooks));
    return positionSetup_;
}

void TfMain::SaveSetup() {
    flow_->WhenIdle([this] {
        if (!flow_->HasGame()) return;
        game::CurrentGame& game = flow_->Game();
        game::TGame& g = game.Game();
        // A new game from the position: no moves, no result, the clocks at zero.
        const rules::Position start = g.CurrentPosition;
        game::FreeMoveList(g.FirstMoves);
        g.StartPosition = start;
        g.Outcome = 0;
        // The Result tag and Outcome say the same thing in two places and are changed together.
        g.Tags.Set(game::TagResult, std::string(game::ResultText(0)));
        // Needs the new StartPosition in place and the old moves gone, since the game is set back
        // to that start before its state is refreshed.
        game.ResetToStart();
        game.RefreshPosition();
        Editor().Leave();
        DocumentModified();
        flow_->RefreshAll();
    });
}

void TfMain::CancelSetup() {
    // Default is asked for only while set-up mode is on. That edit may wait for the flow to be
    // idle, while the window is hidden at once.
    if (editor_ && editor_->Active()) EditPosition([](game::PositionEditor& e) { e.Default(); });
    tools_->SetVisible(ToolId::PositionSetup, false);
}

void TfMain::LeaveSetup() {
    // Uses editor_ directly, as calling Editor() would create an editor just to leave it.
    if (editor_) editor_->Leave();
}

// ---- Board design ----

void TfMain::ShowBoardDesign() {
    // The dialog is created once and reused; later calls only restart it and bring it forward.
    if (!boardDesign_) {
        TfBoardDesign::Hooks hooks;
        hooks.Current = [this] {
            BoardDesign d;
            d.Fills = settings_.Design;
            d.Pieces = settings_.Pieces;
            d.Visible = {settings_.Board.Visibled0, settings_.Board.Visibled1};
            return d;
        };
        // Takes over the same parts that Current hands out, in memory only; the file is written by
        // the Save hook.
        hooks.Apply = [this](const BoardDesign& d) {
            settings_.Design = d.Fills;
            settings_.Pieces = d.Pieces;
            settings_.Board.Visibled0 = d.Visible[0];
            settings_.Board.Visibled1 = d.Visible[1];
            // Both boards at once, and the players' colours in the moves' header.
            BoardsChanged();
            // Requested after BoardsChanged, so that the redraw does not use pictures cached for
            // the old design.
            for (int slot :
                 {ReportSlots::Board, ReportSlots::AnalysisBoard, ReportSlots::GameMoves})
                flow_->Slots().RequestRefresh(slot);
        };
        hooks.Save = [this] {
            WriteSettings();
            settingsWritten_ = false;  // later changes are written at the end too
        };
        // Reads the chosen file, or the kind's default for an empty path, into a temporary set, so
        // the pictures in use are not touched.
        hooks.Pieces = [this](rules::GameKind kind, const std::filesystem::path& file) {
            PieceImages images;
            images.Load(kind, file.empty() ? DefaultPieceFile(programDir_, kind) : file,
                        settings_.Pieces.PieceColors, settings_.Pieces.PieceRounded, false);
            std::vector<QImage> pictures;
            for (int side = 0; side < 2; ++side) {
                for (int t = 1; t <= rules::InfoOf(kind).LargestPiece; ++t) {
                    if (rules::PieceLetter(kind, t) == "?") continue;
                    // Positive codes are side 0's pieces and negative ones side 1's, so the result
                    // lists all of side 0 first.
                    const QImage& picture = images.Source(side == 0 ? t : -t);
                    if (!picture.isNull()) pictures.push_back(picture);
                }
            }
            return pictures;
        };
        hooks.AskColour = [this](const QColor& initial,
                                 const QString& title) -> std::optional<QColor> {
            const QColor chosen = QColorDialog::getColor(initial, boardDesign_, title);
            if (!chosen.isValid()) return std::nullopt;
            return chosen;
        };
        hooks.AskPieceFile = [this](const QString& title) -> std::optional<std::filesystem::path> {
            const auto file = ask_->AskOpenFile(
                title, "Pictures (*.png *.bmp *.jpg *.jpeg *.gif)|*.png;*.bmp;*.jpg;*.jpeg;*.gif");
            if (!file) return std::nullopt;
            return std::filesystem::path(file->toStdString());
        };
        boardDesign_ = new TfBoardDesign(std::move(hooks), this);
    }
    boardDesign_->Start();
    if (flow_->HasGame()) {
        const int kind = static_cast<int>(flow_->Rules().Kind());
        boardDesign_->Kind()->setCurrentIndex(boardDesign_->Kind()->findData(kind));
    }
    // show() alone would leave an already open dialog behind other windows, so it is also raised
    // and activated.
    boardDesign_->show();
    boardDesign_->raise();
    boardDesign_->activateWindow();
}

}  // namespace tvx::app
