// The record's windows driven as a person uses them: Game Moves, Game Info, the games list,
// Commentary, Position Setup and Board Design.

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <QSpinBox>
#include <QToolButton>

#include "app/board/boarddesign.h"
#include "app/board/boardwindow.h"
#include "app/shell/mainwindow.h"
#include "app/tools/commentwindow.h"
#include "app/tools/gameinfowindow.h"
#include "app/tools/gamemoveswindow.h"
#include "app/tools/gameslistwindow.h"
#include "app/tools/movelistwindow.h"
#include "app/tools/positionsetupwindow.h"
#include "game/tables.h"
#include "game/writer.h"
#include "rules/positiontext.h"
#include "tests/app/apptest.h"

using namespace tvx;
using tvx::app::test::Sandbox;
using tvx::app::test::ShowMain;
using tvx::app::test::Trigger;

namespace {

// The Game Moves window of a main window that opened `file`, shown and filled.
app::TfGameMoves* ShowGameMoves(app::TfMain& w) {
    w.Tools().SetVisible(app::ToolId::GameMoves, true);
    auto* moves = w.findChild<app::TfGameMoves*>();
    if (moves != nullptr) w.Flow().Slots().RefreshAll();
    return moves;
}

// A shown main window with its board at a size where every cell is easy to hit.
std::unique_ptr<app::TfMain> StartWithBoard(Sandbox& box, std::vector<std::string> files = {}) {
    auto w = box.Start(std::move(files));
    ShowMain(*w);
    w->Tools().SetVisible(app::ToolId::Board, true);
    w->Tools().Frame(app::ToolId::Board)->resize(640, 520);
    return w;
}

// Four games whose rounds (10, 2, 1, 33) sort differently as numbers and as text.
QByteArray FourGames() {
    QByteArray file;
    for (int round : {10, 2, 1, 33}) {
        file += "[Event \"e\"]\n[Round \"" + QByteArray::number(round) + "\"]\n[White \"W" +
                QByteArray::number(round) + "\"]\n\n1. e4 *\n\n";
    }
    return file;
}

}  // namespace

class RecordWindowsTest : public QObject {
    Q_OBJECT

  private slots:
    void gameMovesGoesWhereItIsClicked() {
        Sandbox box;
        box.Write("ruy.pgn",
                  "[Event \"e\"]\n[White \"Anna\"]\n[Black \"Boris\"]\n\n1. e4 e5 2. Nf3 Nc6 "
                  "(2... d6) 3. Bb5 a6 4. Ba4 *\n");
        auto w = box.Start({"ruy.pgn"});
        ShowMain(*w);
        app::TfGameMoves* moves = ShowGameMoves(*w);
        QVERIFY(moves != nullptr);
        const app::GameMovesData& d = moves->Data();
        QCOMPARE(d.Names[0], QString("Anna"));
        QCOMPARE(int(d.Moves.size()), 7);
        QCOMPARE(d.Moves[3].Move, QString("Nc6"));
        QVERIFY(d.Moves[3].Alternatives && !d.Moves[2].Alternatives);
        QCOMPARE(d.After, QString(" . . ."));
        QWidget* canvas = moves->Canvas();
        auto click = [&](const QPoint& at) {
            QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
            w->Flow().Slots().RefreshAll();
            return w->Flow().Game().CurrentPly();
        };

        // The third row's second-player move, 3... a6: the position after six moves.
        QCOMPARE(click(moves->CellRect(5).center()), 6);
        // A row's number: its first player's move; right of the moves: the last move.
        QCOMPARE(click(moves->NumberRect(1).center()), 3);
        const QRect last = moves->CellRect(6);
        QCOMPARE(click(QPoint(last.right() + last.width() + 5, last.center().y())), 7);
        QCOMPARE(click(moves->CellRect(0).center()), 1);
        // The cell after the last move goes to the last move; below the last row nothing.
        QCOMPARE(click(moves->CellRect(7).center()), 7);
        QCOMPARE(moves->TargetAt(QPoint(5, canvas->height() + 20)), -1);

        // Dragging with the button held follows the pointer.
        QTest::mousePress(canvas, Qt::LeftButton, {}, moves->CellRect(1).center());
        QMouseEvent drag(QEvent::MouseMove, QPointF(moves->CellRect(4).center()),
                         canvas->mapToGlobal(QPointF(moves->CellRect(4).center())), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drag);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, moves->CellRect(4).center());
        QCOMPARE(w->Flow().Game().CurrentPly(), 5);
        // The hand over another move, the arrow over the current one.
        w->Flow().Slots().RefreshAll();
        auto pointerOver = [&](int move) {
            const QPointF at(moves->CellRect(move).center());
            QMouseEvent hover(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &hover);
            return canvas->cursor().shape();
        };
        QCOMPARE(pointerOver(2), Qt::PointingHandCursor);
        QCOMPARE(pointerOver(4), Qt::ArrowCursor);
    }

    void gameMovesDrawsTimesProfileAndResult() {
        Sandbox box;
        box.Write("evals.pgn",
                  "[Event \"e\"]\n[Result \"1-0\"]\n\n1. e4 {[%eval 3.00] [%emt 0:01:05.3]} e5 "
                  "{[%eval 1.00]} 2. Nf3 {[%eval 0.00]} 1-0\n");
        auto w = box.Start({"evals.pgn"});
        ShowMain(*w);
        app::TfGameMoves* moves = ShowGameMoves(*w);
        QVERIFY(moves != nullptr);
        const app::GameMovesData& d = moves->Data();
        QCOMPARE(d.After, QString("1-0"));
        QCOMPARE(d.Moves[0].Time, QString("1:05.3"));  // at the clock's precision, 1
        QVERIFY(d.Moves[1].Time.isEmpty());
        // Scores of 300 and 100 draw bars of 64 (the limit) and 25 pixels, the first player's
        // in the row's upper half, the second's in the lower; a score of 0 draws none.
        QVERIFY(d.ShowProfile);
        QCOMPARE(moves->BarRect(0).width(), 64);
        QCOMPARE(moves->BarRect(1).width(), 25);
        QVERIFY(moves->BarRect(0).top() < moves->BarRect(1).top());
        QVERIFY(moves->BarRect(2).isEmpty());
        // Switching the profile off narrows the picture by its width.
        const int wide = moves->Canvas()->width();
        Trigger(*w, "EvaluationProfile1");
        w->Flow().Slots().RefreshAll();
        QCOMPARE(moves->Canvas()->width(), wide - 129);
        QVERIFY(moves->BarRect(0).isEmpty());
    }

    // A game that ends says why: in the status bar, on the Moves window's last row, in Game
    // Info, and in the saved file's "Termination" tag; a game read back tells the same.
    void anEndedGameSaysWhy() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        box.Log->Texts = {"f3 e5 g4 Qh4"};
        Trigger(*w, "EnterMoves1");
        QCOMPARE(w->Flow().Game().Game().Tags[game::TagResult], std::string("0-1"));
        QCOMPARE(w->statusBar()->currentMessage(), QString("Game over: 0-1, checkmate"));
        app::TfGameMoves* moves = ShowGameMoves(*w);
        QVERIFY(moves != nullptr);
        QCOMPARE(moves->Data().After, QString("0-1"));
        QCOMPARE(moves->Data().Ending, QString("(checkmate)"));
        // Going back keeps the line's ending shown.
        w->Flow().GoToPly(1);
        w->Flow().Slots().RefreshAll();
        QCOMPARE(moves->Data().Ending, QString("(checkmate)"));
        Trigger(*w, "GameInfo1");
        auto* info = w->findChild<app::TfGameInfo*>();
        QVERIFY(info != nullptr);
        QCOMPARE(info->findChild<QLabel*>("Ending")->text(), QString("checkmate (\"normal\")"));

        // A resignation in a new game of the file.
        box.Log->NewGames = {{static_cast<int>(rules::GameKind::Chess), 0}};
        Trigger(*w, "NewGame1");
        box.Log->Texts = {"e4"};
        Trigger(*w, "EnterMoves1");
        Trigger(*w, "Resign1");
        QCOMPARE(w->statusBar()->currentMessage(), QString("Game over: 1-0, resignation"));
        w->Flow().Slots().RefreshAll();
        QCOMPARE(moves->Data().Ending, QString("(resignation)"));

        box.Log->Files = {box.Dir.filePath("ended.pgn")};
        Trigger(*w, "SaveAs1");
        QFile file(box.Dir.filePath("ended.pgn"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QCOMPARE(text.count("[Termination \"normal\"]"), 2);
        w->close();
        w.reset();
        auto again = box.Start({"ended.pgn"});
        ShowMain(*again);
        app::TfGameMoves* reread = ShowGameMoves(*again);
        QVERIFY(reread != nullptr);
        QCOMPARE(reread->Data().Ending, QString("(checkmate)"));
    }

    void gameMovesOfASecondPlayerStart() {
        Sandbox box;
        box.Write("black.pgn",
                  "[Event \"e\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 12\"]\n\n"
                  "12... Kd7 13. Kd2 Kc6 *\n");
        auto w = box.Start({"black.pgn"});
        ShowMain(*w);
        app::TfGameMoves* moves = ShowGameMoves(*w);
        QVERIFY(moves != nullptr);
        QCOMPARE(moves->Data().StartPly % 2, 1);
        // The first row's left cell stays empty: clicking it does nothing.
        const QRect first = moves->CellRect(0);
        QCOMPARE(moves->TargetAt(first.center() - QPoint(first.width(), 0)), -1);
        QCOMPARE(moves->TargetAt(moves->CellRect(1).center()), 2);
        // Rows: "12." with the first move, "13." with two, "14." with the dots.
        QCOMPARE(moves->RowCount(), 3);
    }

    void gameInfoAppliesOnlyWhatWasEdited() {
        Sandbox box;
        box.Write("info.pgn",
                  "[Event \"Open\"]\n[Site \"Bern\"]\n[Date \"2026.01.02\"]\n[Round \"3\"]\n"
                  "[White \"Anna\"]\n[Black \"Boris\"]\n[Result \"*\"]\n\n1. e4 e5 *\n");
        auto w = box.Start({"info.pgn"});
        ShowMain(*w);
        Trigger(*w, "GameInfo1");
        auto* info = w->findChild<app::TfGameInfo*>();
        QVERIFY(info != nullptr);
        QCOMPARE(info->TagField(1)->text(), QString("Bern"));
        QCOMPARE(info->findChild<QLabel*>("GameType")->text(), QString("Chess (8 \u00D7 8)"));
        QCOMPARE(info->findChild<QLabel*>("FileName")->text(), QString("info.pgn"));
        QVERIFY(!info->ApplyButton()->isEnabled());
        // Only the site is edited (typed, as a person does); the result is chosen.
        info->TagField(1)->selectAll();
        QTest::keyClicks(info->TagField(1), "Basel");
        QVERIFY(info->Changed());
        info->Result()->setCurrentIndex(2);
        QVERIFY(info->ApplyButton()->isEnabled());
        QTest::mouseClick(info->ApplyButton(), Qt::LeftButton);
        const game::TGame& g = w->Flow().Game().Game();
        QCOMPARE(g.Tags[game::TagSite], std::string("Basel"));
        QCOMPARE(g.Tags[game::TagEvent], std::string("Open"));
        QCOMPARE(g.Tags[game::TagDate], std::string("2026.01.02"));
        QCOMPARE(int(g.Outcome), 2);
        QVERIFY(!info->Changed());
        QVERIFY(w->Documents().Current().Modified);
        // OK applies and closes; Close only closes.
        info->TagField(0)->setText("Closed");  // not typed: no change mark, nothing applied
        QTest::mouseClick(info->OkButton(), Qt::LeftButton);
        QCOMPARE(g.Tags[game::TagEvent], std::string("Open"));
        QVERIFY(!w->Tools().IsVisible(app::ToolId::GameInfo));
    }

    void commentaryStoresBothComments() {
        Sandbox box;
        box.Write("c.pgn", "[Event \"e\"]\n\n1. e4 {after} e5 *\n");
        auto w = box.Start({"c.pgn"});
        ShowMain(*w);
        w->Tools().SetVisible(app::ToolId::Comment, true);
        auto* comment = w->findChild<app::TfComment*>();
        QVERIFY(comment != nullptr);
        Trigger(*w, "FirstMove1");
        Trigger(*w, "ForwardMove1");
        w->Flow().Slots().RefreshAll();
        QCOMPARE(comment->Lower()->toPlainText(), QString("after"));
        QVERIFY(!comment->DefaultButton()->isEnabled());
        QTest::keyClicks(comment->Upper(), "before");
        QVERIFY(comment->DefaultButton()->isEnabled());
        QTest::mouseClick(comment->ApplyButton(), Qt::LeftButton);
        const game::MoveNode* node = w->Flow().Game().CurrentNode();
        QCOMPARE(node->CommentBefore(), std::string("before"));
        QCOMPARE(node->Comment(), std::string("after"));
        QVERIFY(w->Documents().Current().Modified);
        // Default reads the record again.
        QTest::keyClicks(comment->Lower(), " more");
        QTest::mouseClick(comment->DefaultButton(), Qt::LeftButton);
        QCOMPARE(comment->Lower()->toPlainText(), QString("after"));

        // At the start position: the "Comment" tag above, the game's closing comment below.
        Trigger(*w, "FirstMove1");
        w->Flow().Slots().RefreshAll();
        comment->Upper()->setPlainText("A fine game");
        comment->Lower()->setPlainText("Line one\nline two");
        QTest::mouseClick(comment->ApplyButton(), Qt::LeftButton);
        const game::TGame& g = w->Flow().Game().Game();
        QCOMPARE(g.Tags[static_cast<size_t>(*game::TagNumber("Comment"))],
                 std::string("A fine game"));
        QCOMPARE(g.GameComment, std::string("Line one\r\nline two"));
    }

    // The games list and the move list keep their sorting, column widths and column order in
    // the settings ("DView", "DViewM") and come back with them.
    void gridViewsKeepTheirColumns() {
        Sandbox box;
        box.Write("four.pgn", FourGames());
        auto w = box.Start({"four.pgn"});
        ShowMain(*w);
        w->Tools().SetVisible(app::ToolId::Games, true);
        w->Tools().SetVisible(app::ToolId::MoveList, true);
        QApplication::processEvents();
        QHeaderView* games = w->findChild<app::TfGamesList*>()->View()->horizontalHeader();
        QHeaderView* moves = w->findChild<app::TfMoveList*>()->Grid()->horizontalHeader();
        games->setSortIndicator(2, Qt::DescendingOrder);
        games->resizeSection(1, 123);
        games->moveSection(3, 0);  // White first
        moves->moveSection(4, 0);  // priority first; its widths follow the content
        moves->setSortIndicator(4, Qt::AscendingOrder);
        w->close();
        w.reset();
        const QString settings = box.SettingsText();
        QVERIFY2(settings.contains("[DView]") && settings.contains("[DViewM]"),
                 qPrintable(settings));

        auto again = box.Start({"four.pgn"});
        ShowMain(*again);
        QApplication::processEvents();
        games = again->findChild<app::TfGamesList*>()->View()->horizontalHeader();
        moves = again->findChild<app::TfMoveList*>()->Grid()->horizontalHeader();
        QCOMPARE(games->sortIndicatorSection(), 2);
        QCOMPARE(games->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(games->sectionSize(1), 123);
        QCOMPARE(games->visualIndex(3), 0);
        const QAbstractItemModel* rows = again->findChild<app::TfGamesList*>()->View()->model();
        QCOMPARE(rows->index(0, 2).data().toString(), QString("33"));  // sorted as kept
        QCOMPARE(moves->visualIndex(4), 0);
        QCOMPARE(moves->sortIndicatorSection(), 4);
    }

    void gamesListSortsSelectsAndDeletes() {
        Sandbox box;
        box.Write("four.pgn", FourGames());
        auto w = box.Start({"four.pgn"});
        ShowMain(*w);
        w->Tools().SetVisible(app::ToolId::Games, true);
        auto* list = w->findChild<app::TfGamesList*>();
        QVERIFY(list != nullptr);
        QApplication::processEvents();  // the caption is set once the window exists
        QCOMPARE(w->Tools().Frame(app::ToolId::Games)->windowTitle(), QString("four.pgn, 4 Games"));
        QTableView* view = list->View();
        // "#", Event, Round, White: only the tags some game uses.
        QCOMPARE(view->model()->columnCount(), 4);
        QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(), QString("Round"));
        auto column = [&](int c) {
            QStringList cells;
            for (int r = 0; r < view->model()->rowCount(); ++r)
                cells << view->model()->index(r, c).data().toString();
            return cells;
        };
        QCOMPARE(column(2), (QStringList{"10", "2", "1", "33"}));  // file order
        view->horizontalHeader()->setSortIndicator(2, Qt::AscendingOrder);
        QCOMPARE(column(2), (QStringList{"1", "2", "10", "33"}));  // as numbers
        view->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
        QCOMPARE(column(3), (QStringList{"W33", "W2", "W10", "W1"}));  // as text
        view->horizontalHeader()->setSortIndicator(2, Qt::AscendingOrder);
        QVERIFY(app::GamesSortModel::RoundLess("1.9", "1.10"));
        QVERIFY(app::GamesSortModel::RoundLess("7", "?"));

        // A double click selects the game of that row.
        const QModelIndex row33 = view->model()->index(3, 1);
        const QPoint at = view->visualRect(row33).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(w->Flow().Game().Games.Index(), 3);
        QCOMPARE(w->Flow().Game().Game().Tags[game::TagRound], std::string("33"));

        // Delete Game removes the selected rows (rounds 1 and 2) and shows the first game left.
        view->selectionModel()->clearSelection();
        for (int r : {0, 1})
            view->selectionModel()->select(view->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Trigger(*w, "DeleteGame1");
        QTRY_COMPARE(w->Flow().Game().Games.Count(), 2);
        QCOMPARE(w->Flow().Game().Games.Index(), 0);
        QCOMPARE(w->Flow().Game().Game().Tags[game::TagRound], std::string("10"));
        QCOMPARE(w->Tools().Frame(app::ToolId::Games)->windowTitle(), QString("four.pgn, 2 Games"));
        QVERIFY(w->Documents().Current().Modified);
        // The Game menu follows the place of the current game.
        QVERIFY(!w->Action("PreviousGame1")->isEnabled());
        QVERIFY(w->Action("NextGame1")->isEnabled());
        // Every row selected: nothing is deleted.
        view->selectAll();
        Trigger(*w, "DeleteGame1");
        QApplication::processEvents();
        QCOMPARE(w->Flow().Game().Games.Count(), 2);
    }

    void positionSetupEditsTheBoardAndSavesANewStart() {
        Sandbox box;
        box.Write("setup.pgn", "[Event \"e\"]\n\n1. e4 e5 *\n");
        auto w = StartWithBoard(box, {"setup.pgn"});
        Trigger(*w, "PositionSetup1");
        auto* setup = w->findChild<app::TfPositionSetup*>();
        QVERIFY(setup != nullptr);
        QApplication::processEvents();
        Trigger(*w, "FirstMove1");
        app::TfBoard* board = w->Board();
        const rules::Rules& r = w->Flow().Rules();
        auto cell = [&](const char* name) {
            return int(w->Flow().Game().Game().CurrentPosition.Board[r.SquareFromName(name)]);
        };
        auto click = [&](int x, int y, Qt::MouseButton button = Qt::LeftButton) {
            QTest::mouseClick(board, button, {}, board->Layout().CellRect(x, y).center());
        };
        // The knight on b1 becomes a bishop, the king on e1 leaves the board.
        click(1, 0);
        QCOMPARE(cell("b1"), 3);
        click(4, 0);
        QCOMPARE(cell("e1"), 0);
        QVERIFY(w->Flow().Rules().Current.Board[r.SquareFromName("e1")] == 0);  // moves follow
        QVERIFY(setup->Button("Default")->isEnabled());

        // The second player to move at move 10: ply 19.
        setup->SideToMove()->setCurrentIndex(1);
        emit setup->SideToMove()->activated(1);
        setup->MoveNumber()->setValue(10);
        QCOMPARE(w->Flow().Game().Game().CurrentPosition.Ply, 19);

        // A bad position text changes nothing and says why.
        const std::string before =
            rules::PositionToText(r, w->Flow().Game().Game().CurrentPosition);
        setup->Fen()->selectAll();
        QTest::keyClicks(setup->Fen(), "rnbqk/8 w");
        QCOMPARE(rules::PositionToText(r, w->Flow().Game().Game().CurrentPosition), before);
        QVERIFY(!setup->Fen()->toolTip().isEmpty());
        QCOMPARE(setup->Fen()->text(), QString("rnbqk/8 w"));

        // Save: the game starts from the new position, without moves, and is written with it.
        QTest::mouseClick(setup->Button("Save"), Qt::LeftButton);
        game::TGame& g = w->Flow().Game().Game();
        QVERIFY(g.FirstMoves == nullptr);
        QCOMPARE(w->Flow().Game().CurrentPly(), 0);
        QCOMPARE(g.StartPosition.Ply, 19);
        const std::string text = game::GameWriter().WriteGame(g, false);
        QVERIFY2(text.find("[SetUp \"1\"]") != std::string::npos, text.c_str());
        QVERIFY2(text.find("[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RBBQ1BNR b kq - 0 10\"]") !=
                     std::string::npos,
                 text.c_str());
        QVERIFY(w->Documents().Current().Modified);
        QVERIFY(!setup->Button("Default")->isEnabled());
    }

    void positionSetupCancelRestoresThePosition() {
        Sandbox box;
        auto w = StartWithBoard(box);
        Trigger(*w, "PositionSetup1");
        auto* setup = w->findChild<app::TfPositionSetup*>();
        QVERIFY(setup != nullptr);
        QApplication::processEvents();
        const rules::Position start = w->Flow().Game().Game().CurrentPosition;
        QTest::mouseClick(setup->Button("Clear"), Qt::LeftButton);
        QVERIFY(!setup->Button("Clear")->isEnabled());
        QVERIFY(setup->Button("StartPosition")->isEnabled());
        // The right button on the board: the set-up piece turns black, Black to move.
        app::TfBoard* board = w->Board();
        QTest::mouseClick(board, Qt::RightButton, {}, board->Layout().CellRect(3, 3).center());
        QCOMPARE(w->Flow().Game().Game().CurrentPosition.SideToMove, 1);
        QTest::mouseClick(setup->Button("Cancel"), Qt::LeftButton);
        QVERIFY(!w->Tools().IsVisible(app::ToolId::PositionSetup));
        QCOMPARE(w->Flow().Game().Game().CurrentPosition.Key(), start.Key());
        QCOMPARE(w->Flow().Game().Game().CurrentPosition.SideToMove, 0);
    }

    void positionSetupFillsTheHandsOfADropGame() {
        Sandbox box;
        auto w = StartWithBoard(box);
        w->Documents().New(rules::GameKind::Shogi, rules::Preset(rules::GameKind::Shogi, 0),
                           app::LocalNow(), nullptr);
        Trigger(*w, "PositionSetup1");
        QApplication::processEvents();
        app::TfBoard* board = w->Board();
        const rules::Position& p = w->Flow().Game().Game().CurrentPosition;
        // The first player's hand, piece type 2: two clicks add two, the right button takes one.
        const QPoint slot = board->Layout().HandRect(0, 2).center();
        QTest::mouseClick(board, Qt::LeftButton, {}, slot);
        QTest::mouseClick(board, Qt::LeftButton, {}, slot);
        QTest::mouseClick(board, Qt::RightButton, {}, slot);
        QCOMPARE(p.CapturedOf(-2), 1);
        // The rules see the piece in hand: a drop is among the moves.
        rules::Rules& r = w->Flow().Rules();
        r.GenerateMoves();
        r.LegalMoves(false);
        bool drop = false;
        for (int i = 0; i < r.MoveCount() && !drop; ++i)
            drop = r.PieceMoveAt(i).Special == rules::SpecialDrop;
        QVERIFY(drop);
    }

    void boardDesignShowsAtOnceAndIsKept() {
        Sandbox box;
        auto w = StartWithBoard(box);
        Trigger(*w, "Design1");
        auto* design = w->findChild<app::TfBoardDesign*>();
        QVERIFY(design != nullptr);
        QVERIFY(design->isVisible());
        QVERIFY(!design->Preview()->pixmap().isNull());  // the pictures of the chess pieces
        app::TfBoard* board = w->Board();
        // d4 is a dark square, empty at the start.
        auto darkSquare = [&] {
            QApplication::processEvents();
            const QRect cell = board->Layout().CellRect(3, 3);
            return board->grab().toImage().pixelColor(cell.topLeft() + QPoint(4, 4));
        };
        const QColor before = darkSquare();
        design->Fills()->setCurrentRow(1);
        design->Style()->setCurrentIndex(0);  // plain
        design->Effect()->setValue(16);
        design->SetColour(1, 0, QColor(200, 20, 30));
        QCOMPARE(darkSquare(), QColor(200, 20, 30));
        // Cancel brings the old design back.
        QTest::mouseClick(design->CancelButton(), Qt::LeftButton);
        QCOMPARE(darkSquare(), before);

        // OK keeps a change and writes it to the settings file.
        Trigger(*w, "Design1");
        design->Fills()->setCurrentRow(1);
        design->Style()->setCurrentIndex(0);
        design->Effect()->setValue(16);
        design->SetColour(1, 0, QColor(10, 120, 40));
        design->Scale()->setValue(60);
        QTest::mouseClick(design->OkButton(), Qt::LeftButton);
        QCOMPARE(darkSquare(), QColor(10, 120, 40));
        const QString settings = box.SettingsText();
        const qsizetype section = settings.indexOf("[DarkSquare]");
        QVERIFY(section >= 0);
        // Colour numbers are written as integers with thousands separators.
        const QString colour = QLocale(QLocale::English).toString(10 | 120 << 8 | 40 << 16);
        QVERIFY2(settings.indexOf("Color0=" + colour, section) > section,
                 qPrintable(settings.mid(section, 120)));
        QVERIFY(settings.contains("PieceScale=60"));
    }
};

QTEST_MAIN(RecordWindowsTest)
#include "recordwindows_test.moc"
