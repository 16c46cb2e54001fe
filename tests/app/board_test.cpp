// The main board driven by real mouse and key events: moves of every kind of input.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include "app/board/boardwindow.h"
#include "app/shell/mainwindow.h"
#include "rules/positiontext.h"
#include "tests/app/apptest.h"

using namespace tvx;
using tvx::app::test::PositionText;
using tvx::app::test::Sandbox;
using tvx::app::test::ShowMain;

namespace {

// A shown main window with its board, on a game of a kind and preset, optionally from a
// position text.
std::unique_ptr<app::TfMain> Start(Sandbox& box, rules::GameKind kind, int preset,
                                   const char* position = nullptr) {
    auto w = box.Start();
    ShowMain(*w);
    w->Documents().New(kind, rules::Preset(kind, preset), app::LocalNow(), nullptr);
    if (position != nullptr) {
        QGuiApplication::clipboard()->setText(position);
        w->Action("ImportPositionFromClipboard1")->trigger();
    }
    w->Tools().SetVisible(app::ToolId::Board, true);
    w->Tools().Frame(app::ToolId::Board)->resize(640, 520);
    QCoreApplication::processEvents();
    return w;
}

// Clicks the centre of board cell (x, y) or of a hand slot.
void ClickCell(app::TfMain& w, int x, int y) {
    app::TfBoard* board = w.Board();
    QTest::mouseClick(board, Qt::LeftButton, {}, board->Layout().CellRect(x, y).center());
}

void ClickHand(app::TfMain& w, int side, int type) {
    app::TfBoard* board = w.Board();
    QTest::mouseClick(board, Qt::LeftButton, {}, board->Layout().HandRect(side, type).center());
}

}  // namespace

class BoardTest : public QObject {
    Q_OBJECT

  private slots:
    void twoClicksPlayAMoveAndAnotherPieceReselects() {
        Sandbox box;
        auto w = Start(box, rules::GameKind::Chess, 0);
        QVERIFY(w->Board() != nullptr);
        ClickCell(*w, 4, 1);  // e2
        QCOMPARE(w->Flow().Game().SelectionStep(), 1);
        ClickCell(*w, 6, 0);  // g1: another own piece
        ClickCell(*w, 5, 2);  // f3
        QCOMPARE(PositionText(*w),
                 QString("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1"));
        ClickCell(*w, 4, 6);  // e7
        ClickCell(*w, 4, 4);  // e5
        QCOMPARE(w->Flow().Game().CurrentPly(), 2);
        // A square that is no origin does nothing.
        ClickCell(*w, 4, 3);
        QCOMPARE(w->Flow().Game().SelectionStep(), 0);
        // The caption names the picture's size.
        QVERIFY(w->Tools().Frame(app::ToolId::Board)->windowTitle().startsWith("Board ("));
    }

    void theEngineAnswersAMoveMadeOnTheBoard() {
        Sandbox box;
        auto w = Start(box, rules::GameKind::Chess, 0);
        box.Log->Integers = {2};
        w->Action("FixedDepth1")->trigger();
        w->Action("ExternalProgram1")->trigger();  // the engine plays the second player
        ClickCell(*w, 4, 1);
        ClickCell(*w, 4, 3);
        // The engine's answer came within the click: White is to move again.
        QCOMPARE(w->Flow().Game().CurrentPly(), 2);
        QCOMPARE(w->Flow().Game().Game().CurrentPosition.SideToMove, 0);
        QCOMPARE(w->Flow().EngineMode(), uint8_t{0});
        // While the engine thinks for its move, the board takes none; handing the side back to
        // a person stops the search without a move.
        w->Action("Infinite1")->trigger();
        bool refused = false;
        QTimer::singleShot(200, w.get(), [&] {
            ClickCell(*w, 3, 1);  // d2
            refused = w->Flow().EngineRunning() && w->Flow().Game().SelectionStep() == 0;
            w->Action("ExternalExtern1")->trigger();
        });
        w->Action("ProgramProgram1")->trigger();
        QVERIFY(refused);
        QCOMPARE(w->Flow().Game().CurrentPly(), 2);
        QVERIFY(!w->Flow().EngineRunning());
    }

    void aPlayedPieceSlidesOnTheFastTimer() {
        Sandbox box;
        auto w = Start(box, rules::GameKind::Chess, 0);
        QVERIFY(w->Action("SlidePieces1")->isChecked());
        ClickCell(*w, 4, 1);
        ClickCell(*w, 4, 3);
        QCOMPARE(w->Flow().Game().CurrentPly(), 1);
        QVERIFY(w->Board()->Sliding());
        QTRY_VERIFY_WITH_TIMEOUT(!w->Board()->Sliding(), 3000);
        // Jumping pieces: no slide.
        w->Action("SlidePieces1")->trigger();
        ClickCell(*w, 4, 6);
        ClickCell(*w, 4, 4);
        QCOMPARE(w->Flow().Game().CurrentPly(), 2);
        QVERIFY(!w->Board()->Sliding());
    }

    void aKnightWithOneMoveAndOneClickMove() {
        Sandbox box;
        const char* position = "k7/8/8/8/8/8/P1P5/NK6 w - - 0 1";
        auto w = Start(box, rules::GameKind::Chess, 0, position);
        ClickCell(*w, 0, 0);  // Na1 has only b3
        QCOMPARE(w->Flow().Game().CurrentPly(), 1);
        QVERIFY(PositionText(*w).startsWith("k7/8/8/8/8/1N6/P1P5/1K6 b"));
        // Without One Click Move the destination must be clicked.
        w->Action("OneClickMove1")->trigger();
        QGuiApplication::clipboard()->setText(position);
        w->Action("ImportPositionFromClipboard1")->trigger();
        ClickCell(*w, 0, 0);
        QCOMPARE(w->Flow().Game().CurrentPly(), 0);
        ClickCell(*w, 1, 2);
        QCOMPARE(w->Flow().Game().CurrentPly(), 1);
    }

    void promotionFollowsPromoteTo() {
        Sandbox box;
        auto w = Start(box, rules::GameKind::Chess, 0, "k7/4P3/8/8/8/8/8/K7 w - - 0 1");
        w->Action("OneClickMove1")->trigger();  // off: the promotion still needs no third click
        w->Action("Rook1")->trigger();
        ClickCell(*w, 4, 6);
        ClickCell(*w, 4, 7);
        QVERIFY(PositionText(*w).startsWith("k3R3/8/"));
    }

    void aDraughtsDoubleJumpTakesThreeClicks() {
        Sandbox box;
        auto w = Start(box, rules::GameKind::Draughts, 1, "4/4/4/4/1p2/4/1p2/1P2 b 0 1");
        w->Action("OneClickMove1")->trigger();  // off
        ClickCell(*w, 2, 0);                    // c1
        ClickCell(*w, 4, 2);                    // e3, over d2
        QCOMPARE(w->Flow().Game().CurrentPly(), 0);
        ClickCell(*w, 2, 4);  // c5, over d4
        QCOMPARE(w->Flow().Game().CurrentPly(), 1);
        const rules::Position& p = w->Flow().Game().Game().CurrentPosition;
        const rules::Geometry& geo = w->Flow().Rules().Geo;
        QVERIFY(p.Board[static_cast<size_t>(geo.SquareAt(2, 4))] > 0);
        QCOMPARE(p.Board[static_cast<size_t>(geo.SquareAt(3, 1))], int8_t{0});
        QCOMPARE(p.Board[static_cast<size_t>(geo.SquareAt(3, 3))], int8_t{0});
    }

    void aCrazyhouseDropFromTheHand() {
        Sandbox box;
        auto w = Start(box, rules::GameKind::Chess, 3);
        box.Log->Texts = {"e4 d5 exd5 Qxd5"};
        w->Action("EnterMoves1")->trigger();
        QCOMPARE(w->Flow().Game().CurrentPly(), 4);
        const int pawn = rules::PieceFromLetter(rules::GameKind::Chess, 'P');
        ClickHand(*w, 0, pawn);  // the black pawn White took
        ClickCell(*w, 4, 2);     // e3
        QCOMPARE(w->Flow().Game().CurrentPly(), 5);
        QVERIFY(PositionText(*w).contains("/4P3/"));
    }

    void aGomokuStoneByOneClick() {
        Sandbox box;
        auto w = Start(box, rules::GameKind::Gomoku, 0);
        const rules::Geometry& geo = w->Flow().Rules().Geo;
        ClickCell(*w, 7, 7);
        QCOMPARE(w->Flow().Game().CurrentPly(), 1);
        QVERIFY(w->Flow().Game().Game().CurrentPosition.Board[static_cast<size_t>(
                    geo.SquareAt(7, 7))] != 0);
    }

    void cursorKeysFollowTheScreenAfterRotation() {
        Sandbox box;
        auto w = Start(box, rules::GameKind::Chess, 0);
        w->Action("Rotate90Clockwise1")->trigger();
        QCoreApplication::processEvents();
        app::TfBoard* board = w->Board();
        QTest::keyClick(board, Qt::Key_E);
        QTest::keyClick(board, Qt::Key_2);
        QVERIFY(board->Cursor().has_value());
        QCOMPARE(QPoint(board->Cursor()->X, board->Cursor()->Y), QPoint(4, 1));
        const QPoint before = board->Layout().ScreenCell(4, 1);
        QTest::keyClick(board, Qt::Key_Up);
        const QPoint after = board->Layout().ScreenCell(board->Cursor()->X, board->Cursor()->Y);
        QCOMPARE(after, before - QPoint(0, 1));
        // Enter selects the cursor square: e2 after going back down.
        QTest::keyClick(board, Qt::Key_Down);
        QTest::keyClick(board, Qt::Key_Return);
        QCOMPARE(w->Flow().Game().SelectionStep(), 1);
    }
};

QTEST_MAIN(BoardTest)
#include "board_test.moc"
