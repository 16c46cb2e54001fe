// The main window driven as a person drives it: through its menu actions and keys, on the
// offscreen platform, with the dialogs answered by a script.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <ctime>

#include "app/board/boardwindow.h"
#include "app/dialogs/engineparams.h"
#include "app/dialogs/levelsdialog.h"
#include "app/dialogs/timeinput.h"
#include "app/shell/mainwindow.h"
#include "app/tools/analysiswindow.h"
#include "app/tools/clockwindow.h"
#include "app/tools/movelistwindow.h"
#include "game/replay.h"
#include "game/tables.h"
#include "rules/notation.h"
#include "rules/positiontext.h"
#include "tests/app/apptest.h"

using namespace tvx;
using tvx::app::test::PositionText;
using tvx::app::test::Sandbox;
using tvx::app::test::ShowMain;
using tvx::app::test::Trigger;

namespace {

// Runs `step` from the event loop after `ms`, while a blocking command (a search) runs; the
// step dies with its window.
void After(QObject* window, int ms, std::function<void()> step) {
    QTimer::singleShot(ms, window, std::move(step));
}

// Analyses the current position for a moment (Escape stops it), then finds the row of the
// analysis window's newest line with three moves or more; -1 when there is none.
int AnalyseAndFindALongLine(app::TfMain& w, app::TfAnalysis& analysis) {
    After(&w, 400, [&w] { QTest::keyClick(&w, Qt::Key_Escape); });
    w.Action("AnalyseNoMove1")->trigger();
    if (!QTest::qWaitFor([&w] { return !w.Flow().EngineRunning(); }, 10000)) return -1;
    w.Flow().Slots().RefreshAll();
    const QTreeWidget* list = analysis.Lines();
    const engine::LineList& lines = w.Flow().Lines();
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (lines[lines.Count() - 1 - row].Length >= 3) return row;
    return -1;
}

// Runs `step` during a search once `ready` holds (checked every 20 ms), so that a slow or busy
// machine still gets the search as far as the test needs.
void When(app::TfMain& w, std::function<bool()> ready, std::function<void()> step) {
    auto* poll = new QTimer(&w);
    QObject::connect(poll, &QTimer::timeout, &w,
                     [poll, ready = std::move(ready), step = std::move(step)] {
                         if (!ready()) return;
                         poll->stop();
                         poll->deleteLater();
                         step();
                     });
    poll->start(20);
}

// Presses Esc during a search once `ready` holds.
void EscapeWhen(app::TfMain& w, std::function<bool()> ready) {
    When(w, std::move(ready), [&w] { QTest::keyClick(&w, Qt::Key_Escape); });
}

int CountItems(QMenu* menu) {
    int n = 0;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator() && a->menu() == nullptr) ++n;
    }
    return n;
}

// A shown main window with a new Tic Tac Toe game whose level is two plies deep.
std::unique_ptr<app::TfMain> TicTacToeAtDepth2(Sandbox& box) {
    auto w = box.Start();
    ShowMain(*w);
    w->Documents().New(rules::GameKind::Gomoku, rules::Preset(rules::GameKind::Gomoku, 2),
                       app::LocalNow(), nullptr);
    box.Log->Integers = {2};
    w->Action("FixedDepth1")->trigger();
    return w;
}

const QByteArray Ruy = "[Event \"t\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n";

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void menusHaveTheirItems() {
        Sandbox box;
        auto w = box.Start();
        QCOMPARE(w->windowTitle(), QString("Tavlix"));
        ShowMain(*w);
        // The first run starts with a new chess game.
        QCOMPARE(w->Documents().Count(), 1);
        QCOMPARE(w->windowTitle(), QString("TVX - Chess"));
        QStringList captions;
        for (QAction* a : w->menuBar()->actions())
            captions << a->text();
        QCOMPARE(captions,
                 (QStringList{"&File", "&Game", "&Moves", "&Clock", "&Levels", "&Analysis",
                              "&Engine", "&Board", "&View", "&Window", "&Help"}));
        // The generated items.
        QCOMPARE(CountItems(w->findChild<QMenu*>("Mark")), game::AnnotationCount);
        QCOMPARE(CountItems(w->findChild<QMenu*>("Template1")), 18);
        QCOMPARE(CountItems(w->findChild<QMenu*>("GameRules1")), 6);
        QVERIFY(w->Action("GameRule2") != nullptr);
        QCOMPARE(w->Action("GameRule2")->text(), QString("Chess"));
        QVERIFY(w->Action("LevelX17") != nullptr);
        QCOMPARE(w->Action("Mark0")->text(),
                 QString::fromStdString(std::string(game::AnnotationText(0))));
        QVERIFY(w->Action("AutomaticNotation1")->isChecked());
        QCOMPARE(w->Action("BackMove1")->shortcut(), QKeySequence("Ctrl+B"));
        QCOMPARE(w->Action("AnalyseDoMove1")->shortcut(), QKeySequence("Ctrl+Alt+T"));
        // Without a document the game commands wait; later windows' items are disabled.
        QVERIFY(w->Action("FirstMove1")->isEnabled());
        Trigger(*w, "Close1");
        QCOMPARE(w->windowTitle(), QString("Tavlix"));
        QVERIFY(!w->Action("FirstMove1")->isEnabled());
        QVERIFY(!w->Action("GenerateResultStats1")->isEnabled());
        QVERIFY(!w->Action("FreeWindows1")->isEnabled());
        QVERIFY(!w->Action("Print1")->isEnabled());
        QVERIFY(!w->Action("Ask1")->isEnabled());
        QVERIFY(w->Action("Exit1")->isEnabled());
        QVERIFY(!w->Action("StopAnalysis1")->isEnabled());
        // The tool panel mirrors the menu.
        auto* panel = w->findChild<QToolBar*>("PanelTool");
        QVERIFY(panel != nullptr);
        QVERIFY(panel->actions().contains(w->Action("FirstMove1")));
    }

    void fileNewAsksForTheGame() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);  // the first run: standard chess
        box.Log->NewGames = {{static_cast<int>(rules::GameKind::Shogi), 0}};
        Trigger(*w, "New1");
        QCOMPARE(w->Documents().Count(), 2);
        QCOMPARE(w->windowTitle(), QString("TVX - Shogi"));
        QCOMPARE(w->Documents().Current().Name(), std::string("Untitled2.pgn"));
        // Game, New Game adds a game of the chosen kind to the same file; Cancel adds none.
        box.Log->NewGames = {{static_cast<int>(rules::GameKind::Jungle), 0}, {-1, 0}};
        Trigger(*w, "NewGame1");
        Trigger(*w, "NewGame1");
        QCOMPARE(w->Flow().Game().Games.Count(), 2);
        QCOMPARE(w->windowTitle(), QString("TVX - Jungle"));
        QVERIFY(w->Documents().Current().Modified);
        // The dialog's choice is remembered in the settings.
        box.Log->Answers = {1};  // not saving the changed file
        QVERIFY(w->close());
        QVERIFY(box.SettingsText().contains("[New]\r\nGameType=5"));
    }

    void openAndNavigate() {
        Sandbox box;
        const auto file = box.Write("ruy.pgn", Ruy);
        auto w = box.Start({"ruy.pgn"});  // relative to the working folder
        ShowMain(*w);
        QCOMPARE(w->windowTitle(), QString("TVX - Chess"));
        QCOMPARE(w->Documents().Count(), 1);
        app::TurnFlow& flow = w->Flow();
        Trigger(*w, "FirstMove1");
        QCOMPARE(flow.Game().CurrentPly(), 0);
        QCOMPARE(PositionText(*w),
                 QString("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
        Trigger(*w, "ForwardMove1");
        QCOMPARE(flow.Game().CurrentPly(), 1);
        Trigger(*w, "LastMove1");
        QCOMPARE(flow.Game().CurrentPly(), 6);
        QCOMPARE(PositionText(*w),
                 QString("r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4"));
        Trigger(*w, "BackMove1");
        QCOMPARE(flow.Game().CurrentPly(), 5);
        Trigger(*w, "Back2Moves1");
        QCOMPARE(flow.Game().CurrentPly(), 3);
        box.Log->Integers = {2};
        Trigger(*w, "GotoMove1");  // move 2 starts after 1. e4 e5
        QCOMPARE(flow.Game().CurrentPly(), 2);
        QCOMPARE(PositionText(*w),
                 QString("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"));
        box.Log->Texts = {"Bb5"};
        Trigger(*w, "FindMove1");
        QCOMPARE(flow.Game().CurrentPly(), 5);
        box.Log->Texts = {"Qh5"};
        Trigger(*w, "FindMove1");
        QCOMPARE(flow.Game().CurrentPly(), 5);
        QVERIFY(box.Log->Messages.contains("Information: Move not found"));
    }

    void replayRunsToTheEndAndEscStopsIt() {
        Sandbox box;
        box.Write("ruy.pgn", Ruy);
        auto w = box.Start({"ruy.pgn"});
        ShowMain(*w);
        app::TurnFlow& flow = w->Flow();
        Trigger(*w, "FirstMove1");
        box.Log->Integers = {10};
        Trigger(*w, "ReplayMoves1");
        QVERIFY(flow.Replaying());
        QVERIFY(w->Action("ReplayMoves1")->isChecked());
        QVERIFY(!w->Action("OfferDraw1")->isEnabled());
        // The replay stops by itself at the end of the line.
        QTRY_COMPARE(flow.Game().CurrentPly(), 6);
        QTRY_VERIFY(!flow.Replaying());
        QVERIFY(!w->Action("ReplayMoves1")->isChecked());
        // Esc stops a slow replay.
        Trigger(*w, "FirstMove1");
        box.Log->Integers = {100000};
        Trigger(*w, "ReplayMoves1");
        QVERIFY(flow.Replaying());
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!flow.Replaying());
        QCOMPARE(flow.Game().CurrentPly(), 0);
        QVERIFY(w->Action("OfferDraw1")->isEnabled());
    }

    void programAgainstProgramPlaysTicTacToeToTheEnd() {
        Sandbox box;
        auto w = TicTacToeAtDepth2(box);
        // Played out to the board's end, without resigning.
        Trigger(*w, "ProgramResign1");
        Trigger(*w, "ProgramProgram1");  // runs the whole game
        const game::TGame& g = w->Flow().Game().Game();
        QVERIFY(g.Outcome != 0);
        QVERIFY(g.Tags[game::TagResult] != "*");
        QVERIFY(game::MainLineLength(g, true) >= 5);
        QVERIFY(w->Flow().EndReason() != rules::EndResign);
        QCOMPARE(w->Flow().EngineMode(), uint8_t{0});
        QVERIFY(w->Action("Exit1")->isEnabled());
        QVERIFY(w->Sounds().Played(app::SoundEvent::Move) > 0);
    }

    void programAgainstProgramPlaysChessWhileTheWindowsLive() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->Documents().Count(), 1);  // the first run's new chess game
        box.Log->Integers = {2};
        Trigger(*w, "FixedDepth1");
        // Looked at on every turn of the event loop while the game runs (a fixed moment could
        // come after a fast game's end).
        bool exitDisabledDuringSearch = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!w->Action("Exit1")->isEnabled()) exitDisabledDuringSearch = true;
        });
        watch.start();
        Trigger(*w, "ProgramProgram1");
        watch.stop();
        const game::TGame& g = w->Flow().Game().Game();
        QVERIFY2(g.Outcome != 0, "the game ended with a result");
        QVERIFY(w->Flow().EndReason() != rules::GameGoesOn);
        QVERIFY(game::MainLineLength(g, true) > 4);
        // The fast timer kept running while the engine searched.
        QVERIFY(w->Flow().TicksDuringSearch() > 0);
        QVERIFY(exitDisabledDuringSearch);
        QVERIFY(w->Action("Exit1")->isEnabled());
    }

    void escStopsAnalysis() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->Documents().Count(), 1);
        bool stopEnabled = false;
        After(w.get(), 300, [&] {
            stopEnabled = w->Action("StopAnalysis1")->isEnabled();
            QTest::keyClick(w.get(), Qt::Key_Escape);
        });
        Trigger(*w, "AnalyseNoMove1");  // returns once the analysis stopped
        QVERIFY(stopEnabled);
        QCOMPARE(w->Flow().EngineMode(), uint8_t{0});
        QVERIFY(!w->Flow().EngineRunning());
        QVERIFY(w->Flow().Lines().Count() > 1);      // the analysis reported lines
        QCOMPARE(w->Flow().Game().CurrentPly(), 0);  // and played nothing
    }

    void aMoveDuringAnalysisIsPlayedAfterTheSearch() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        game::CurrentGame& game = w->Flow().Game();
        // 1. e4 as the board would hand it over.
        int e4 = -1;
        for (int i = 0; i < game.Candidates().Count(); ++i) {
            const uint8_t* m = game.Candidates().Record(game.Candidates().ToGenerator[i]);
            if (rules::MoveToText(w->Flow().Rules(), m, false, {}) == "e4") e4 = i;
        }
        QVERIFY(e4 >= 0);
        int plyDuringSearch = -1;
        After(w.get(), 300, [&] {
            w->Flow().PlayMove(static_cast<uint16_t>(e4), false);
            plyDuringSearch = game.CurrentPly();  // parked, not played under the search
        });
        Trigger(*w, "AnalyseNoMove1");
        QCOMPARE(plyDuringSearch, 0);
        QCOMPARE(game.CurrentPly(), 1);
        QCOMPARE(PositionText(*w),
                 QString("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"));
        QCOMPARE(w->Flow().EngineMode(), uint8_t{0});
    }

    void closingDuringASearchExitsCleanly() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->Flow().PlayMove(0, false);
        After(w.get(), 300, [&] { w->close(); });
        box.Log->Answers = {1};  // "No" to saving the changed game
        Trigger(*w, "AnalyseNoMove1");
        QVERIFY(!w->Flow().EngineRunning());
        // The close happens once the search has returned; the changed game asks to be saved.
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(box.Log->Questions.contains("Save changes to Untitled1.pgn?"));
        QVERIFY(box.SettingsText().contains("[Statistics]"));
    }

    void offerDrawAndResign() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        // No line yet: the engine has no opinion and refuses.
        Trigger(*w, "OfferDraw1");
        QVERIFY(box.Log->Messages.contains("Information: I have no idea about this position"));
        QCOMPARE(w->Flow().Game().Game().Outcome, uint8_t{0});
        QVERIFY(w->Sounds().Played(app::SoundEvent::NoDraw) == 1);
        // The person to move resigns: the first player loses.
        Trigger(*w, "Resign1");
        QCOMPARE(w->Flow().Game().Game().Tags[game::TagResult], std::string("0-1"));
        QCOMPARE(w->Flow().EndReason(), rules::EndResign);

        // A position where the side the engine analysed is a queen down: it accepts.
        QGuiApplication::clipboard()->setText("4k3/8/8/8/8/8/q7/4K3 w - - 0 1");
        Trigger(*w, "ImportPositionFromClipboard1");
        QCOMPARE(w->Documents().Count(), 2);
        EscapeWhen(*w, [&] { return w->Flow().Lines().Count() >= 2; });
        Trigger(*w, "AnalyseNoMove1");
        Trigger(*w, "OfferDraw1");
        QVERIFY(box.Log->Messages.last().startsWith("Information: I accept ("));
        QCOMPARE(w->Flow().Game().Game().Tags[game::TagResult], std::string("1/2-1/2"));
        QCOMPARE(w->Flow().EndReason(), rules::EndDrawByPlayer);
    }

    void analyseNextLeavesOutOneMoreMoveEachTime() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        // Three legal moves: Kb1, Ng3, Nf2.
        QGuiApplication::clipboard()->setText("7k/8/8/8/8/p7/P7/K6N w - - 0 1");
        Trigger(*w, "ImportPositionFromClipboard1");
        QCOMPARE(w->Flow().Game().Candidates().Count(), 3);
        QStringList statuses;
        connect(w->statusBar(), &QStatusBar::messageChanged, w.get(), [&](const QString& text) {
            if (text.startsWith("Remain moves")) statuses << text;
        });
        for (int press = 0; press < 4; ++press) {
            After(w.get(), 200, [&] { QTest::keyClick(w.get(), Qt::Key_Escape); });
            w->statusBar()->clearMessage();
            Trigger(*w, "AnalyseNextNoMove1");
            QTRY_VERIFY(!w->Flow().EngineRunning());
        }
        QCOMPARE(statuses, (QStringList{"Remain moves: 3,2/3", "Remain moves: 2,1/3",
                                        "Remain moves: 1,0/3", "Remain moves: 1,0/3"}));
        QCOMPARE(w->Flow().ExcludedMoves(), 2);
        QCOMPARE(w->Flow().Engine().RootOrder.size(), size_t{1});
        QCOMPARE(w->Flow().Game().CurrentPly(), 0);
    }

    void gameAndEngineCommands() {
        Sandbox box;
        box.Write("ruy.pgn", Ruy);
        auto w = box.Start({"ruy.pgn"});
        ShowMain(*w);
        app::TurnFlow& flow = w->Flow();
        // The clipboard carries a game out and back in as a new file.
        Trigger(*w, "ExportGameToClipboard1");
        QVERIFY(QGuiApplication::clipboard()->text().contains("3. Bb5 a6"));
        Trigger(*w, "ImportGameFromClipboard1");
        QCOMPARE(w->Documents().Count(), 2);
        QCOMPARE(game::MainLineLength(flow.Game().Game(), true), 6);
        Trigger(*w, "ExportPositionToClipboard1");
        QCOMPARE(QGuiApplication::clipboard()->text(), PositionText(*w));
        // A mark on the current move.
        Trigger(*w, "Mark2");
        QCOMPARE(flow.Game().CurrentNode()->Marks[0], uint8_t{2});
        // Players: the checked combination is the disabled one.
        Trigger(*w, "ProgramExtern1");  // the second player is to move: nothing starts
        QVERIFY(w->Action("ProgramExtern1")->isChecked());
        QVERIFY(!w->Action("ProgramExtern1")->isEnabled());
        QVERIFY(w->Action("ExternalExtern1")->isEnabled());
        QCOMPARE(flow.Game().Game().PlayerType[0], game::PlayerProgram);
        // Levels: a template, and each player's own level.
        Trigger(*w, "LevelX0");
        QCOMPARE(flow.Game().Game().Levels[2], engine::LevelTemplates()[0].Value);
        Trigger(*w, "Player2Levels1");
        QVERIFY(flow.Game().Game().PlayerLevels);
        box.Log->Integers = {7};
        Trigger(*w, "FixedDepth1");
        QCOMPARE(flow.Game().Game().Levels[1].Type, engine::LevelType::FixedDepth);
        QCOMPARE(flow.Game().Game().Levels[1].Depth, uint8_t{7});
        // Engine options: a number asked for, a check toggled; the captions show the values.
        box.Log->Integers = {3};
        Trigger(*w, "MultiPonderVariantions1");
        QCOMPARE(flow.Session().Options.Value(engine::OptMultiPV), 3);
        QCOMPARE(w->Action("MultiPonderVariantions1")->text(),
                 QString("Multi Ponder Variantions (3)..."));
        const bool futility = flow.Session().Options.Value(engine::OptFutilityPruning) != 0;
        Trigger(*w, "FutilityPruning1");
        QCOMPARE(flow.Session().Options.Value(engine::OptFutilityPruning) != 0, !futility);
        QCOMPARE(w->Action("FutilityPruning1")->isChecked(), !futility);
        // The hash table follows its switch.
        QVERIFY(!flow.Session().Table.Enabled());
        Trigger(*w, "HashTable1");
        QVERIFY(flow.Session().Table.Enabled());
        // The speed mark measures the current position.
        Trigger(*w, "CalculateSpeedMark1");
        QVERIFY(box.Log->Messages.last().contains(" move generations / sec\n"));
        QVERIFY(box.Log->Messages.last().contains(" do-back move / sec"));
    }

    void theFlagFallsOnTheFastTimer() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        box.Log->Integers = {300};  // 0.3 s for the whole game
        Trigger(*w, "TimeGame1");
        w->Flow().PlayMove(0, false);  // the second player's clock runs
        QCOMPARE(w->Flow().Clock().State(), game::ClockState::Running);
        QTRY_COMPARE(w->Flow().Game().Game().Outcome, uint8_t{1});
        QCOMPARE(w->Flow().EndReason(), rules::EndTimeUp);
        QCOMPARE(w->Flow().Clock().State(), game::ClockState::Stopped);
        QVERIFY(w->Sounds().Played(app::SoundEvent::TimeUp) == 1);
        // The clock's "Time is up" gives way to how the game ended.
        QCOMPARE(w->statusBar()->currentMessage(), QString("Game over: 1-0, time forfeit"));
        QCOMPARE(w->Flow().Game().Game().Tags[game::TagTermination], std::string("time forfeit"));
    }

    void navigationDuringASearchStopsItFirst() {
        Sandbox box;
        box.Write("ruy.pgn", Ruy);
        auto w = box.Start({"ruy.pgn"});
        ShowMain(*w);
        app::TurnFlow& flow = w->Flow();
        Trigger(*w, "LastMove1");
        // Without Automatic Analysis the search ends and the step is taken.
        After(w.get(), 300, [&] { w->Action("BackMove1")->trigger(); });
        Trigger(*w, "AnalyseNoMove1");
        QCOMPARE(flow.Game().CurrentPly(), 5);
        QVERIFY(!flow.EngineRunning());
        // With it, the analysis goes on in the new position.
        Trigger(*w, "AutomaticAnalysis1");
        After(w.get(), 300, [&] { w->Action("BackMove1")->trigger(); });
        After(w.get(), 900, [&] { QTest::keyClick(w.get(), Qt::Key_Escape); });
        Trigger(*w, "AnalyseNoMove1");
        QCOMPARE(flow.Game().CurrentPly(), 4);
        QVERIFY(flow.Rules().PositionsEqual(flow.Engine().RootPosition,
                                            flow.Game().Game().CurrentPosition));
        QVERIFY(flow.Lines().Count() > 1);
    }

    void automaticNewGameAfterTheGameEnds() {
        Sandbox box;
        auto w = TicTacToeAtDepth2(box);
        Trigger(*w, "AutomaticNewGame1");
        Trigger(*w, "BeforeNewGame1");
        Trigger(*w, "ProgramExtern1");  // the program has the first move and makes it
        app::TurnFlow& flow = w->Flow();
        QCOMPARE(flow.Game().CurrentPly(), 1);
        // The person resigns: the game is saved, a new one starts and the program moves.
        box.Log->Files = {box.Dir.filePath("games.pgn")};
        Trigger(*w, "Resign1");
        const game::GameCollection& games = flow.Game().Games;
        QCOMPARE(games.Count(), 2);
        QCOMPARE(games.Index(), 1);
        QCOMPARE(games.Game(0).Tags[game::TagResult], std::string("1-0"));
        QCOMPARE(flow.Game().CurrentPly(), 1);
        QCOMPARE(flow.Game().Game().Outcome, uint8_t{0});
        QVERIFY(QFile::exists(box.Dir.filePath("games.pgn")));
        QVERIFY(w->Sounds().Played(app::SoundEvent::NewGame) >= 1);
    }

    void gameAnalysisWalksTheLineBackwards() {
        Sandbox box;
        box.Write("ruy.pgn", Ruy);
        auto w = box.Start({"ruy.pgn"});
        ShowMain(*w);
        box.Log->Integers = {2};
        Trigger(*w, "FixedDepth1");
        Trigger(*w, "GameAnalysis1");
        app::TurnFlow& flow = w->Flow();
        QCOMPARE(flow.Game().CurrentPly(), 0);
        // Every position but the last has its analysis with the move played from it.
        const game::MoveList* list = flow.Game().Game().FirstMoves.get();
        int analysed = 0;
        for (; list != nullptr; list = list->MainEntry().Next.get()) {
            if (list->MainEntry().Result().Reason != engine::LeafNone) ++analysed;
        }
        QCOMPARE(analysed, 6);
        QVERIFY(w->Documents().Current().Modified);
    }

    void saveCopyRevertAndDelete() {
        Sandbox box;
        const auto file = box.Write("ruy.pgn", Ruy);
        auto w = box.Start({"ruy.pgn"});
        ShowMain(*w);
        app::TurnFlow& flow = w->Flow();
        Trigger(*w, "LastMove1");
        flow.PlayMove(0, false);
        QCOMPARE(game::MainLineLength(flow.Game().Game(), true), 7);
        box.Log->Files = {box.Dir.filePath("copy.pgn")};
        Trigger(*w, "SaveCopyAs1");
        QVERIFY(QFile::exists(box.Dir.filePath("copy.pgn")));
        QCOMPARE(w->Documents().Current().File, file);
        QVERIFY(w->Documents().Current().Modified);
        box.Log->Answers = {0};  // yes, revert
        Trigger(*w, "Revert1");
        QCOMPARE(game::MainLineLength(flow.Game().Game(), true), 6);
        QVERIFY(!w->Documents().Current().Modified);
        box.Log->Answers = {0};  // yes, delete
        Trigger(*w, "Delete1");
        QVERIFY(!QFile::exists(box.Dir.filePath("ruy.pgn")));
        QCOMPARE(w->Documents().Count(), 0);
        QVERIFY(w->Documents().Reopen.empty());
    }

    void aSwitchPersistsAcrossRuns() {
        Sandbox box;
        {
            auto w = box.Start();
            ShowMain(*w);
            QVERIFY(!w->Action("AutomaticNewGame1")->isChecked());
            Trigger(*w, "AutomaticNewGame1");
            Trigger(*w, "ProgramResign1");  // on by default: now off
            QVERIFY(w->close());
        }
        const QString text = box.SettingsText();
        QVERIFY(text.contains("AutomaticNewGame=1\r\n"));
        QVERIFY(text.contains("ProgramResign=0\r\n"));
        auto w = box.Start();
        QVERIFY(w->Action("AutomaticNewGame1")->isChecked());
        QVERIFY(w->Flow().AutomaticNewGame);
        QVERIFY(!w->Action("ProgramResign1")->isChecked());
        QVERIFY(!w->Flow().ProgramResign);
    }

    void documentsAreReopenedUnlessNoGame() {
        Sandbox box;
        const auto file = box.Write("ruy.pgn", Ruy);
        {
            auto w = box.Start({file.string()});
            ShowMain(*w);
            QVERIFY(w->close());
        }
        const QString text = box.SettingsText();
        QVERIFY(text.contains("[Opened Files]\r\nCount=1\r\nFile 0="));
        // The run statistics count the file read.
        QVERIFY(text.contains("RunCount=1\r\n"));
        QVERIFY(text.contains("ReadCount=1\r\nReadBytes=" + QString::number(Ruy.size()) + "\r\n"));
        QVERIFY(text.contains("[Reopen]\r\nReopenLimit=10\r\nReopenCount=1\r\nReopen0="));
        {
            auto w = box.Start();
            QCOMPARE(w->Documents().Count(), 1);
            QCOMPARE(w->windowTitle(), QString("TVX - Chess"));
            QVERIFY(w->close());
        }
        for (const char* option : {"-nog", "/NOGAME", "-NoGame"}) {
            auto w = box.Start({option});
            QVERIFY2(w->Documents().Count() == 0, option);
            QCOMPARE(w->windowTitle(), QString("Tavlix"));
        }
    }

    void aboutTellsTheVersionAndTheBuild() {
        Sandbox box;
        auto w = box.Start();
        Trigger(*w, "About1");
        auto* about = w->findChild<QDialog*>("fAbout");
        QVERIFY(about != nullptr && about->isVisible());
        const QString build = about->findChild<QLabel*>("Build")->text();
        QVERIFY(build.contains(QString("Version ") + TVX_VERSION));
        QVERIFY(build.contains(QString("Qt ") + qVersion()));
        // There is no web page to open.
        QVERIFY(!w->Action("Homepage1")->isEnabled());
    }

    void illegalParametersWarnAndShowTheHelp() {
        Sandbox box;
        auto w = box.Start({"/x", "missing.pgn", "-NoHash"});
        // (A screen below 1024 x 768, as the offscreen one may be, adds its own warning.)
        QStringList messages = box.Log->Messages;
        messages.removeIf([](const QString& m) { return m.contains("Minimal resolution"); });
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages[0], QString("Warning: Illegal command line parameter\n/x"));
        QVERIFY(messages[1].startsWith(
            "Warning: Illegal command line parameter\nmissing.pgn\nCommand line file not found\n"));
        QVERIFY(messages[2].startsWith("Information: Param.\tDescription\n"));
        // NoHash keeps the table off for this run without changing the switch.
        QVERIFY(!w->Flow().Session().Table.Enabled());
    }

    void unsavedChangesAreAskedAbout() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        Trigger(*w, "New1");
        QCOMPARE(w->Documents().Count(), 2);
        Trigger(*w, "CloseAll1");  // neither game changed: nothing to ask
        QVERIFY(box.Log->Questions.isEmpty());
        Trigger(*w, "New1");
        w->Flow().PlayMove(0, false);
        QVERIFY(w->Documents().Current().Modified);
        box.Log->Answers = {2};  // Cancel
        Trigger(*w, "Close1");
        QCOMPARE(w->Documents().Count(), 1);
        // Yes saves under a name asked for.
        box.Log->Answers = {0};
        box.Log->Files = {box.Dir.filePath("saved.pgn")};
        Trigger(*w, "Close1");
        QCOMPARE(w->Documents().Count(), 0);
        QCOMPARE(w->windowTitle(), QString("Tavlix"));
        QVERIFY(QFile::exists(box.Dir.filePath("saved.pgn")));
        QVERIFY(!w->Action("FirstMove1")->isEnabled());
        // It is in the reopen list and opens again from there.
        QCOMPARE(w->Documents().Reopen.size(), size_t{1});
        w->Documents().Open(w->Documents().Reopen.front());
        QCOMPARE(game::MainLineLength(w->Flow().Game().Game(), true), 1);
    }

    void withoutFreeWindowsToolWindowsDockInTheMainWindow() {
        Sandbox box;
        box.Write("tavlix.ini", "[View]\r\nFreeWindows=0\r\n");
        auto w = box.Start();
        w->Tools().Register(app::ToolId::Clock, [] { return new QWidget; });
        ShowMain(*w);
        QVERIFY(!w->Action("FreeWindows1")->isChecked());
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        QWidget* frame = w->Tools().Frame(app::ToolId::Clock);
        QVERIFY(qobject_cast<QDockWidget*>(frame) != nullptr);
        QCOMPARE(frame->parentWidget(), w.get());
        QVERIFY(frame->isVisible());
        Trigger(*w, "Clock1");
        QVERIFY(!frame->isVisible());
    }

    void viewSetsFollowTheWindows() {
        Sandbox box;
        auto w = box.Start();
        // A window plugged into the framework behaves as the View menu says.
        w->Tools().Register(app::ToolId::Clock, [] { return new QWidget; });
        w->Tools().Register(app::ToolId::Board, [] { return new QWidget; });
        ShowMain(*w);
        w->MenusChanged();
        QAction* clock = w->Action("Clock1");
        QAction* board = w->Action("ViewBoard1");
        QVERIFY(clock->isEnabled());
        QVERIFY(w->Tools().IsVisible(app::ToolId::Clock));  // checked by default: shown
        QCOMPARE(w->Tools().Frame(app::ToolId::Clock)->windowTitle(), QString("Clock"));
        Trigger(*w, "Compact1");
        QVERIFY(!w->Tools().IsVisible(app::ToolId::Clock));
        QVERIFY(!clock->isChecked());
        QVERIFY(board->isChecked() && w->Tools().IsVisible(app::ToolId::Board));
        Trigger(*w, "Standard1");
        QVERIFY(clock->isChecked() && w->Tools().IsVisible(app::ToolId::Clock));
        // Default Layout: the clock top right, a quarter of the screen wide (but 380 pixels, up
        // to a third of a narrow screen), the board under the main window.
        Trigger(*w, "DefaultLayout1");
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const int right = std::min(std::max(area.width() / 4, 380), area.width() / 3);
        QWidget* clockFrame = w->Tools().Frame(app::ToolId::Clock);
        QCOMPARE(clockFrame->pos(), QPoint(area.right() + 1 - right, area.top()));
        QCOMPARE(clockFrame->width(), right);
        QCOMPARE(clockFrame->height(), area.height() / 6);
        QCOMPARE(w->Tools().Frame(app::ToolId::Board)->width(), w->frameGeometry().width());
        // Closing a window by its frame unchecks its item.
        w->Tools().Frame(app::ToolId::Board)->close();
        QVERIFY(!board->isChecked());
        w->Tools().Frame(app::ToolId::Clock)->move(123, 45);
        QVERIFY(w->close());
        QVERIFY(box.SettingsText().contains("[fClock]\r\nLeft=123\r\nTop=45\r\n"));
    }

    void engineParametersApplyDefaultAndCancel() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        Trigger(*w, "EngineParameters1");
        auto* dialog = w->findChild<app::TfEngineParameters*>("EngineParameters");
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        engine::EngineSession& session = w->Flow().Session();
        auto* hash = dialog->findChild<QLineEdit*>("Hash");
        auto* multiPV = dialog->findChild<QLineEdit*>("MultiPV");
        auto* nullMove = dialog->findChild<QPushButton*>("NullMovePruning");
        QVERIFY(hash && multiPV && nullMove);
        QCOMPARE(multiPV->text(), QString("1"));

        // Apply: a number may be an expression and is held to its limits; a changed option
        // has its effect at once (the table takes the size asked for) and the menu follows.
        hash->setText("1 + 1");
        multiPV->setText("9999");
        nullMove->click();
        dialog->findChild<QPushButton*>("Apply")->click();
        QCOMPARE(session.Options.Value(engine::OptHash), 2);
        QCOMPARE(session.Table.HashSize(), 262144u);  // 2 MB in 10-byte slots, rounded
        QCOMPARE(session.Options.Value(engine::OptMultiPV), 512);
        QCOMPARE(multiPV->text(), QString("512"));
        QCOMPARE(session.Options.Value(engine::OptNullMovePruning), 1);
        QVERIFY(w->Action("NullmoveForwardPruning1")->isChecked());

        // Default: the values go back, the table keeps its size until the next Apply.
        dialog->findChild<QPushButton*>("Default")->click();
        QCOMPARE(session.Options.Value(engine::OptMultiPV), 1);
        QCOMPARE(multiPV->text(), QString("1"));
        QVERIFY(!nullMove->isChecked());
        QCOMPARE(session.Table.HashSize(), 262144u);

        // Cancel reads nothing.
        multiPV->setText("3");
        dialog->move(150, 120);
        dialog->findChild<QPushButton*>("Cancel")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(session.Options.Value(engine::OptMultiPV), 1);

        // The next run opens it where it was closed.
        w->close();
        w.reset();
        auto again = box.Start();
        ShowMain(*again);
        Trigger(*again, "EngineParameters1");
        auto* reopened = again->findChild<app::TfEngineParameters*>("EngineParameters");
        QVERIFY(reopened != nullptr);
        QCOMPARE(reopened->pos(), QPoint(150, 120));
    }

    // The first run shows the main window and its tool windows before it asks for the first
    // game; the level window comes back at start-up when it was open at the last exit.
    void startUpShowsTheWindowsFirstAndRestoresTheLevelWindow() {
        Sandbox box;
        auto w = box.Start();
        w->show();
        QVERIFY(w->Board() != nullptr && w->Board()->isVisible());
        QCOMPARE(w->Documents().Count(), 0);  // the New Game dialog has not been asked yet
        QCoreApplication::processEvents();
        QCOMPARE(w->Documents().Count(), 1);

        Trigger(*w, "Levels2");
        QVERIFY(w->findChild<app::TfLevels*>("Levels")->isVisible());
        w->close();
        w.reset();
        QVERIFY(box.SettingsText().contains("Levels=1"));
        auto again = box.Start({box.Write("ruy.pgn", Ruy).string()});
        ShowMain(*again);
        auto* levels = again->findChild<app::TfLevels*>("Levels");
        QVERIFY(levels != nullptr && levels->isVisible());
        levels->close();
        again->close();
        again.reset();
        QVERIFY(box.SettingsText().contains("Levels=0"));
    }

    // The help pages the Help menu opens share one stylesheet, found beside them.
    void helpPagesShareOneStylesheet() {
        const QDir bin(TVX_BIN_DIR);
        QVERIFY(QFileInfo(bin.filePath("tavlix.css")).size() > 0);
        QStringList pages{"ReadMe.htm"};
        for (const char* kind : {"Chess", "Draughts", "Shogi", "Gomoku", "Jungle", "Explosion"})
            pages << QString("Rules/%1.htm").arg(kind);
        const QRegularExpression link("<link rel=\"stylesheet\" href=\"([^\"]+)\">");
        for (const QString& page : pages) {
            QFile file(bin.filePath(page));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY2(!text.contains("<style"), qPrintable(page));
            const QRegularExpressionMatch found = link.match(text);
            QVERIFY2(found.hasMatch(), qPrintable(page));
            const QString sheet = QFileInfo(file).dir().filePath(found.captured(1));
            QCOMPARE(QFileInfo(sheet).canonicalFilePath(),
                     QFileInfo(bin.filePath("tavlix.css")).canonicalFilePath());
        }
    }

    void levelsDialogTemplatesTextAndApply() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        Trigger(*w, "Levels2");
        auto* dialog = w->findChild<app::TfLevels*>("Levels");
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QString("Levels - Common"));
        auto* templates = dialog->findChild<QComboBox*>("Templates");
        auto* text = dialog->findChild<QLineEdit*>("LevelText");
        QVERIFY(templates && text);

        // A template fills the controls; the text shows its short form, the hint its long one.
        const int blitz = templates->findText("Blitz (5 min / game)");
        QVERIFY(blitz > 0);
        templates->setCurrentIndex(blitz);
        emit templates->activated(blitz);
        QCOMPARE(text->text(), QString("300"));
        QCOMPARE(text->toolTip(), QString("5 min / game"));
        QVERIFY(dialog->findChild<QRadioButton*>("TimeControls")->isChecked());

        // An edited text is read back into the controls.
        text->setText("40/7200:3600");
        emit text->editingFinished();
        QCOMPARE(dialog->findChild<QComboBox*>("Periods")->currentText(), QString("2"));
        QCOMPARE(dialog->findChild<QComboBox*>("PeriodTime1")->currentText(), QString("2 h"));
        QCOMPARE(dialog->findChild<QComboBox*>("PeriodMoves1")->currentText(), QString("40"));
        QCOMPARE(text->toolTip(), QString("2 h / 40, 1 h"));

        // A typed time in a list; OK makes it the game's level and the clock's limits follow.
        auto* increment = dialog->findChild<QComboBox*>("Increment");
        increment->setCurrentText("1.5 s");
        QCOMPARE(text->text(), QString("40/7200:3600+1.5"));
        dialog->findChild<QPushButton*>("OK")->click();
        const engine::Level& level = w->Flow().Game().Game().Levels[2];
        QCOMPARE(level.Type, engine::LevelType::TimeControl);
        QCOMPARE(level.IncTime, 1500u);
        QCOMPARE(w->statusBar()->currentMessage(),
                 QString("Time Control: 2 h / 40, 1 h, 1.5 s increment"));
        engine::LevelClockState state;
        state.MaxGameLength = w->Flow().Rules().Geo.MaxGameLength;
        state.AverageGameLength = w->Flow().Rules().Geo.AverageGameLength;
        const engine::LevelLimits expected = engine::UpdateLevelLimits({level, level}, state);
        QCOMPARE(w->Flow().Clock().Limits().SoftBudget, expected.SoftBudget);
        QCOMPARE(w->Flow().Clock().Limits().HardLimit, expected.HardLimit);
    }

    void levelListsReadTypedDurations() {
        const struct {
            const char* Text;
            int64_t Unit;
            std::optional<int64_t> Ms;
        } cases[] = {{"5 min", 1000, 300000},    {"20 s", 60000, 20000},
                     {"1.5 s", 1000, 1500},      {"1:30", 1000, 90000},
                     {"1:00:00", 1, 3600000},    {"7", 60000, 420000},
                     {"1 h 30 min", 1, 5400000}, {"soon", 1000, std::nullopt},
                     {"", 1000, std::nullopt},   {"5 min later", 1000, std::nullopt}};
        for (const auto& c : cases)
            QCOMPARE(app::ReadDuration(c.Text, c.Unit), c.Ms);
    }

    void clockWindowShowsTheTimesAndTintsAFallenSide() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        QVERIFY(w->Tools().IsVisible(app::ToolId::Clock));
        auto* clock = w->findChild<app::TfClock*>();
        QVERIFY(clock != nullptr);
        // The totals as shown after the next ticks of the fast timer.
        auto shown = [&](int side) {
            QTest::qWait(60);
            w->Flow().Slots().RefreshAll();
            return clock->TotalText(side).remove(' ');
        };
        QCOMPARE(w->findChild<QPushButton*>("Player1")->text(), QString("External"));
        Trigger(*w, "StopClock1");  // the totals stand still

        // A starting time at one decimal.
        box.Log->Integers = {65300};
        Trigger(*w, "Player1Clock1");
        QCOMPARE(shown(0), QString("1:05.3"));
        QCOMPARE(shown(1), QString("0:00.0"));
        QVERIFY(!clock->findChild<QLabel*>("Total1")->property("overLimit").toBool());

        // Under a five-minute game the remaining time is shown; past the limit it is negative
        // and the label turns red.
        Trigger(*w, "LevelX0");
        QCOMPARE(shown(0), QString("3:54.7"));
        box.Log->Integers = {400000};
        Trigger(*w, "Player1Clock1");
        QCOMPARE(shown(0), QString("-1:40.0"));
        QVERIFY(clock->findChild<QLabel*>("Total1")->property("overLimit").toBool());
        QVERIFY(!clock->findChild<QLabel*>("Total2")->property("overLimit").toBool());

        // A click on a player's label hands the side to the program.
        w->findChild<QPushButton*>("Player2")->click();
        QCOMPARE(w->Flow().Game().Game().PlayerType[1], game::PlayerProgram);
        w->Flow().Slots().RefreshAll();
        QCOMPARE(w->findChild<QPushButton*>("Player2")->text(), QString("Program"));
    }

    void timeInputShowsThePartsAndHoldsTheLimits() {
        std::vector<int32_t> applied;
        app::TfTimeInput input("Move Time", 65300, 1000, 120000, 5000,
                               [&applied](int32_t ms) { applied.push_back(ms); });
        auto part = [&input](const char* letter) {
            return input.findChild<QSpinBox*>(QString("Part") + letter);
        };
        QCOMPARE(part("H")->value(), 0);
        QCOMPARE(part("M")->value(), 1);
        QCOMPARE(part("S")->value(), 5);
        QCOMPARE(part("D")->value(), 300);
        // Below two minutes the minutes' track ends at 2.
        QCOMPARE(input.findChild<QSlider*>("TrackM")->maximum(), 2);
        // Typed and set values are held to the limits.
        auto* text = input.findChild<QLineEdit*>("TimeText");
        text->setText("10 min");
        emit text->editingFinished();
        QCOMPARE(input.Value(), 120000);
        part("M")->setValue(0);
        QCOMPARE(input.Value(), 1000);  // 0 is below the minimum
        QCOMPARE(part("S")->value(), 1);
        part("D")->setValue(20);
        QCOMPARE(input.Value(), 1020);
        for (const auto& [button, value] : {std::pair{"Def", 5000}, std::pair{"Max", 120000},
                                            std::pair{"Min", 1000}, std::pair{"Cur", 65300}}) {
            input.findChild<QPushButton*>(button)->click();
            QCOMPARE(input.Value(), value);
        }
        input.findChild<QPushButton*>("Apply")->click();
        QCOMPARE(applied, std::vector<int32_t>{65300});
    }

    void moveListExcludesSortsAndSelectsAll() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        // Three legal moves: Kb1, Ng3, Nf2.
        QGuiApplication::clipboard()->setText("7k/8/8/8/8/p7/P7/K6N w - - 0 1");
        Trigger(*w, "ImportPositionFromClipboard1");
        w->Tools().SetVisible(app::ToolId::MoveList, true);
        auto* list = w->findChild<app::TfMoveList*>();
        QVERIFY(list != nullptr);
        QTableWidget* grid = list->Grid();
        auto analyse = [&] {
            // Every root move scored: the second iteration of this search has begun.
            EscapeWhen(*w, [&] {
                return w->Flow().EngineRunning() && w->Flow().Engine().IterationDepth >= 2;
            });
            Trigger(*w, "AnalyseNoMove1");
            QTRY_VERIFY(!w->Flow().EngineRunning());
            w->Flow().Slots().RefreshAll();
        };
        auto rowOf = [&](int move) {
            for (int row = 0; row < grid->rowCount(); ++row)
                if (grid->item(row, 2)->data(Qt::UserRole + 2).toInt() == move) return row;
            return -1;
        };
        analyse();
        QCOMPARE(grid->rowCount(), 3);
        QStringList moves;
        for (int row = 0; row < 3; ++row)
            moves << grid->item(row, 2)->text();
        moves.sort();
        QCOMPARE(moves, (QStringList{"Kb1", "Nf2", "Ng3"}));
        const int best = w->Flow().Engine().RootOrder[0];
        QVERIFY(grid->item(rowOf(best), 3)->text().contains(" / "));

        // Switched off, the best move is left out of the next search.
        grid->item(rowOf(best), 2)->setCheckState(Qt::Unchecked);
        QVERIFY(w->Flow().IsExcluded(best));
        analyse();
        const std::vector<int32_t>& order = w->Flow().Engine().RootOrder;
        QVERIFY(!order.empty());
        QVERIFY(std::find(order.begin(), order.end(), best) == order.end());
        QCOMPARE(grid->item(rowOf(best), 2)->checkState(), Qt::Unchecked);

        // A click on "Score" sorts by it; once more, the other way round.
        QHeaderView* header = grid->horizontalHeader();
        const QPoint scoreHeading(header->sectionViewportPosition(3) + 5, 5);
        auto scores = [&] {
            std::vector<double> values;
            for (int row = 0; row < grid->rowCount(); ++row)
                values.push_back(grid->item(row, 3)->data(Qt::UserRole + 1).toDouble());
            return values;
        };
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, scoreHeading);
        std::vector<double> first = scores();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, scoreHeading);
        std::vector<double> second = scores();
        QVERIFY(std::is_sorted(first.begin(), first.end()) ||
                std::is_sorted(first.rbegin(), first.rend()));
        std::reverse(second.begin(), second.end());
        QCOMPARE(second, first);

        // "Select All" switches every move on again.
        list->findChild<QPushButton*>("SelectAll")->click();
        QVERIFY(!w->Flow().IsExcluded(best));
        QCOMPARE(grid->item(rowOf(best), 2)->checkState(), Qt::Checked);
    }

    void moveListNamesTheOpenings() {
        Sandbox box;
        box.Write("sicilian.pgn", "[Event \"e\"]\n\n1. e4 c5 2. Nf3 d6 *\n");
        auto w = box.Start({"sicilian.pgn"});
        ShowMain(*w);
        Trigger(*w, "LastMove1");
        w->Tools().SetVisible(app::ToolId::MoveList, true);
        auto* list = w->findChild<app::TfMoveList*>();
        QVERIFY(list != nullptr);
        w->Flow().Slots().RefreshAll();
        auto* game = list->findChild<QLabel*>("GameOpening");
        auto* position = list->findChild<QComboBox*>("PositionOpenings");
        // The game's own opening, and the lines through the position with the last selected.
        QVERIFY(game->text().contains("Sicilian"));
        QVERIFY(!game->isHidden());
        QVERIFY(position->count() >= 1);
        QCOMPARE(position->currentIndex(), position->count() - 1);
        for (int i = 0; i < position->count(); ++i)
            QVERIFY2(position->itemText(i).contains("Sicilian"), qPrintable(position->itemText(i)));
        // Three plies back, after 1. e4, more lines go through the position.
        const int sicilianLines = position->count();
        Trigger(*w, "BackMove1");
        Trigger(*w, "Back2Moves1");
        w->Flow().Slots().RefreshAll();
        QVERIFY(position->count() > sicilianLines);
        QCOMPARE(position->currentIndex(), position->count() - 1);
        // Both lists follow their menu switches.
        Trigger(*w, "GameECO1");
        Trigger(*w, "ECO1");
        w->Flow().Slots().RefreshAll();
        QVERIFY(game->isHidden());
        QVERIFY(position->isHidden());
    }

    void analysisWindowListsTheLinesNewestFirst() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        w->Tools().SetVisible(app::ToolId::Analysis, true);
        auto* analysis = w->findChild<app::TfAnalysis*>();
        QVERIFY(analysis != nullptr);
        QTreeWidget* list = analysis->Lines();
        int rowsDuring = 0;
        bool newestMatches = false;
        When(
            *w, [&] { return w->Flow().Lines().Count() >= 3; },
            [&] {
                w->Flow().Slots().RefreshAll();
                rowsDuring = list->topLevelItemCount();
                const engine::LineList& lines = w->Flow().Lines();
                const engine::LineRecord& last = lines[lines.Count() - 1];
                const QTreeWidgetItem* top = list->topLevelItem(0);
                newestMatches =
                    rowsDuring == lines.Count() - 1 && top != nullptr &&
                    top->text(0).startsWith(QString::number(last.Depth) + "/") &&
                    top->text(2) ==
                        QString::fromStdString(engine::ScoreText(
                            last.Score, false, engine::ScoreMode::Display, last.Bound)) &&
                    top->text(3).endsWith(
                        "(" + QString::fromStdString(engine::ReasonText(last.Reason)) + ")") &&
                    top->text(3).startsWith("1. ");
                QTest::keyClick(w.get(), Qt::Key_Escape);
            });
        Trigger(*w, "AnalyseNoMove1");
        QTRY_VERIFY(!w->Flow().EngineRunning());
        QVERIFY(rowsDuring > 0);
        QVERIFY(newestMatches);
        QVERIFY(!analysis->PanelText("Depth").isEmpty());
        QVERIFY(analysis->PanelText("Hash").endsWith("%"));

        // Clicking a line selects it.
        w->Flow().Slots().RefreshAll();
        const int count = list->topLevelItemCount();
        QVERIFY(count > 1);
        list->setCurrentItem(list->topLevelItem(count - 1));  // the oldest line
        QCOMPARE(w->Flow().Lines().Selected(), 1);

        // A double click on the time switches to nodes, in the panel and in every line.
        QTest::mouseDClick(analysis->findChild<QLabel*>("TimeCaption"), Qt::LeftButton);
        QVERIFY(w->Action("NodesTime1")->isChecked());
        w->Flow().Slots().RefreshAll();
        QCOMPARE(analysis->findChild<QLabel*>("TimeCaption")->text(), QString("Nodes:"));
        const engine::LineList& lines = w->Flow().Lines();
        QCOMPARE(list->topLevelItem(0)->text(1),
                 QString::fromStdString(
                     engine::ShortCount(static_cast<int64_t>(lines[lines.Count() - 1].Nodes))));
    }

    // A double click on a reported line adds it to the game as a variation from the position it
    // was searched in; the position shown stays.
    void doubleClickAddsALineToTheGame() {
        Sandbox box;
        box.Write("d4.pgn", "[Event \"e\"]\n\n1. d4 *\n");
        auto w = box.Start({"d4.pgn"});
        ShowMain(*w);
        w->Tools().SetVisible(app::ToolId::Analysis, true);
        auto* analysis = w->findChild<app::TfAnalysis*>();
        QVERIFY(analysis != nullptr);
        Trigger(*w, "FirstMove1");
        QCOMPARE(w->Flow().Game().CurrentPly(), 0);
        const int row = AnalyseAndFindALongLine(*w, *analysis);
        QVERIFY(row >= 0);
        QTreeWidget* list = analysis->Lines();
        QStringList moves;  // the row's moves, without numbers and reason
        for (const QString& word : list->topLevelItem(row)->text(3).split(' '))
            if (!word.endsWith('.') && !word.startsWith('(')) moves << word;
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY2(w->statusBar()->currentMessage().startsWith("Line added to the game"),
                     qPrintable(w->statusBar()->currentMessage()));
        QCOMPARE(w->Flow().Game().CurrentPly(), 0);
        QVERIFY(w->Documents().Current().Modified);
        // The displayed line is now the added one: its moves are the row's.
        const game::TGame& g = w->Flow().Game().Game();
        rules::Rules r;
        r.SetupGame(g.Kind, g.Rules);
        r.CopyPosition(g.StartPosition, r.Current);
        QStringList recorded;
        for (const game::MoveList* l = g.FirstMoves.get(); l != nullptr;) {
            const game::MoveNode& node = l->CurrentEntry();
            r.ListLegalMoves();
            recorded << QString::fromStdString(
                rules::MoveToText(r, r.MoveAt(node.Move), true, rules::NotationSettings{}));
            game::PlayListedMove(r, node.Move);
            l = node.Next.get();
        }
        QCOMPARE(recorded, moves);
        QCOMPARE(g.FirstMoves->Count(), moves[0] == "d4" ? 1 : 2);  // d4 stays

        // The same line again follows the moves the record has: no second variation.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(g.FirstMoves->Count(), moves[0] == "d4" ? 1 : 2);
        QCOMPARE(w->Flow().Game().CurrentPly(), 0);
    }

    void pointingAtAMoveShowsItsPositionOnTheAnalysisBoard() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        w->Tools().SetVisible(app::ToolId::Analysis, true);
        w->Tools().SetVisible(app::ToolId::AnalysisBoard, true);
        auto* analysis = w->findChild<app::TfAnalysis*>();
        app::TfBoard* board = nullptr;
        for (app::TfBoard* b : w->findChildren<app::TfBoard*>())
            if (b->IsAnalysisBoard()) board = b;
        QVERIFY(analysis != nullptr && board != nullptr);
        // The newest line with three moves or more: point at its second move's text, then past
        // its moves, then leave the list.
        const int row = AnalyseAndFindALongLine(*w, *analysis);
        QVERIFY(row >= 0);
        QTreeWidget* list = analysis->Lines();
        const engine::LineList& lines = w->Flow().Lines();
        const int index = lines.Count() - 1 - row;
        list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));  // another line
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QRect cell = list->visualRect(list->model()->index(row, 3));
        const QString text = item->text(3);
        const QStringList words = text.split(' ');  // "1.", the first move, the second move
        QCOMPARE(words[0], QString("1."));
        const int second = int(words[0].size() + words[1].size()) + 2;
        const QFontMetrics metrics(list->font());
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list);
        auto xOf = [&](int chars) {
            return cell.left() + margin + 1 + metrics.horizontalAdvance(text.left(chars)) + 2;
        };
        // The position after the line's first n moves, read back from the row's text.
        auto after = [&](int n) {
            const game::TGame& g = w->Flow().Game().Game();
            rules::Rules r;
            r.SetupGame(g.Kind, g.Rules);
            r.CopyPosition(g.CurrentPosition, r.Current);
            for (const QString& word : words) {
                if (n == 0) break;
                if (word.endsWith('.') || word.startsWith('(')) continue;  // numbers, reason
                r.GenerateMoves();
                r.LegalMoves(false);
                const std::string move = word.toStdString();
                size_t pos = 0;
                std::string messages;
                const int found = rules::TranslateMove(r, move, pos, messages);
                if (found < 0) return uint64_t{0};
                r.MakeMove(r.MoveAt(found));
                r.SwitchSide();
                --n;
            }
            return uint64_t{r.Current.HashKey} << 32 | r.Current.HashLock;
        };
        auto shown = [&] {
            const rules::Position* p = board->ShownPosition();
            return uint64_t{p->HashKey} << 32 | p->HashLock;
        };
        auto moveTo = [&](int x) {
            const QPointF at(x, cell.center().y());
            QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &move);
        };
        moveTo(xOf(second));
        QCOMPARE(analysis->MoveAt(QPoint(xOf(second), cell.center().y())), 2);
        QCOMPARE(int(lines[index].SelectedMove), 2);
        QCOMPARE(shown(), after(2));
        QVERIFY(after(2) != after(1));
        QCOMPARE(analysis->MoveAt(QPoint(xOf(1), cell.center().y())), 1);  // "1." belongs to move 1
        moveTo(xOf(int(text.size())) + 4);
        QCOMPARE(int(lines[index].SelectedMove), 0);
        QCOMPARE(shown(), after(lines[index].Length));
        // Leaving the list shows the selected line again; the line keeps the move pointed at.
        moveTo(xOf(second));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(list->viewport(), &leave);
        QCOMPARE(lines.Selected(), 1);
        QVERIFY(shown() != after(2));
        QCOMPARE(int(lines[index].SelectedMove), 2);
    }

    void evaluationGraphFollowsTheGamesScores() {
        Sandbox box;
        box.Write("evals.pgn",
                  "[Event \"e\"]\n\n1. e4 {[%eval 0.3]} e5 {[%eval 0.2]} 2. Nf3 Nc6 "
                  "3. Bc4 {[%eval #2]} *\n");
        auto w = box.Start({"evals.pgn"});
        ShowMain(*w);
        w->Tools().SetVisible(app::ToolId::Analysis, true);
        auto* analysis = w->findChild<app::TfAnalysis*>();
        QVERIFY(analysis != nullptr);
        w->Flow().Slots().RefreshAll();
        // From the first player's side, a gap where a move has no evaluation.
        QCOMPARE(analysis->GraphScores(),
                 (std::vector<int>{30, 20, engine::NoScore, engine::NoScore, 32765}));
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
