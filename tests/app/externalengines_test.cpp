// Engines of other programs in the desktop program: one plays a side of a game, one analyses,
// one fails in the middle of a game, and the log shows what was said.
#include <QComboBox>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "app/dialogs/enginesdialog.h"
#include "app/dialogs/playersdialog.h"
#include "app/tools/analysiswindow.h"
#include "app/tools/enginelogwindow.h"
#include "game/tables.h"
#include "rules/notation.h"
#include "tests/app/apptest.h"

using namespace tvx;
using tvx::app::test::Sandbox;
using tvx::app::test::ShowMain;
using tvx::app::test::Trigger;

namespace {

// A settings file with one installed engine.
QByteArray EngineSettings(const QString& name, const QString& command) {
    return ("[Engines]\nCount=1\n[Engine 1]\nName=" + name + "\nCommand=" + command +
            "\nProtocol=uci\nVariants=chess\n")
        .toUtf8();
}

QString Fixture(const char* script) {
    return QString("\"%1/%2\"").arg(TVX_APP_FIXTURES, script);
}

// Plays the move of the current position whose short text is san, as the board hands it over.
bool PlayMove(app::TfMain& w, const std::string& san) {
    game::CurrentGame& game = w.Flow().Game();
    for (int i = 0; i < game.Candidates().Count(); ++i) {
        const uint8_t* m = game.Candidates().Record(game.Candidates().ToGenerator[i]);
        if (rules::MoveToText(w.Flow().Rules(), m, false, {}) == san) {
            w.Flow().PlayMove(static_cast<uint16_t>(i), false);
            return true;
        }
    }
    return false;
}

// Chooses the players through the Players dialog: the first side the installed engine, the
// second a person.
void ChooseEngineForFirstPlayer(app::TfMain& w, const QString& engine) {
    QTimer::singleShot(0, &w, [engine] {
        auto* dialog = qobject_cast<app::TfPlayers*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        QComboBox* first = dialog->Side(0);
        const int index = first->findText(engine);
        QVERIFY(index >= 2);
        first->setCurrentIndex(index);
        dialog->accept();
    });
    Trigger(w, "ChoosePlayers1");
}

}  // namespace

class ExternalEnginesTest : public QObject {
    Q_OBJECT

  private slots:
    void aGameAgainstAnInstalledEngineIsPlayedToAResult() {
        Sandbox box;
        box.Write("tavlix.ini", EngineSettings("Fool", Fixture("fool-engine.sh")));
        auto w = box.Start();
        ShowMain(*w);
        // A level the protocols have no words for is refused by name.
        Trigger(*w, "Infinite1");
        ChooseEngineForFirstPlayer(*w, "Fool");
        QVERIFY(box.Log->Messages.join("\n").contains("can not express the level \"Infinite\""));
        QCOMPARE(w->Flow().Game().CurrentPly(), 0);

        box.Log->Integers = {3};
        Trigger(*w, "FixedDepth1");
        // Chosen again under a level it can say, the engine plays f3 and the person's turn
        // comes.
        Trigger(*w, "ExternalExtern1");
        QCOMPARE(w->Flow().Game().Game().PlayerType[0], game::PlayerExternal);
        ChooseEngineForFirstPlayer(*w, "Fool");
        QVERIFY(QTest::qWaitFor([&w] { return w->Flow().Game().CurrentPly() == 1; }, 10000));
        const game::TGame& g = w->Flow().Game().Game();
        QCOMPARE(g.PlayerType[0], game::PlayerEngine);
        QCOMPARE(QString::fromStdString(g.Tags[game::TagWhite]), QString("Fool"));
        QVERIFY(PlayMove(*w, "e5"));
        QVERIFY(QTest::qWaitFor([&w] { return w->Flow().Game().CurrentPly() == 3; }, 10000));
        QVERIFY(PlayMove(*w, "Qh4"));
        QCOMPARE(g.Outcome, uint8_t{3});  // the second player won
        QCOMPARE(QString::fromStdString(g.Tags[game::TagResult]), QString("0-1"));
        QCOMPARE(w->Flow().EndReason(), rules::EndCheckmate);
        QCOMPARE(w->Flow().EngineMode(), uint8_t{0});
        // The engine's line went with its moves into the record and its reports.
        QVERIFY(w->Flow().Lines().Count() > 1);

        // Engine, Engines... lists the installed engines.
        QTimer::singleShot(0, w.get(), [] {
            auto* dialog = qobject_cast<app::TfEnginesDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->Table()->topLevelItemCount(), 1);
            QCOMPARE(dialog->Table()->topLevelItem(0)->text(0), QString("Fool"));
            dialog->reject();
        });
        Trigger(*w, "Engines1");

        // The log window shows the conversation.
        Trigger(*w, "EngineLog1");
        auto* log = w->findChild<app::TfEngineLog*>("EngineLog");
        QVERIFY(log != nullptr);
        log->Follow();
        const QString text = log->Text()->toPlainText();
        QVERIFY2(text.contains("Fool > uciok"), qPrintable(text));
        QVERIFY(text.contains("Fool < position startpos moves f2f3 e7e5"));
        QVERIFY(text.contains("Fool > bestmove g2g4"));
    }

    void theProgramAndAnInstalledEnginePlayEachOtherInOneRun() {
        Sandbox box;
        box.Write("tavlix.ini", EngineSettings("Fool", Fixture("fool-engine.sh")));
        auto w = box.Start();
        ShowMain(*w);
        box.Log->Integers = {1};
        Trigger(*w, "FixedDepth1");
        Trigger(*w, "ExternalProgram1");         // the program plays the second side...
        ChooseEngineForFirstPlayer(*w, "Fool");  // ...and the engine the first: the game runs
        const game::TGame& g = w->Flow().Game().Game();
        QVERIFY(QTest::qWaitFor([&g] { return g.Outcome != 0; }, 20000));
        QCOMPARE(g.PlayerType[1], game::PlayerProgram);
        const int plies = game::MainLineLength(g, true);
        QVERIFY(plies >= 2);
        // Each engine moved for its own side only: the installed one was asked once for each of
        // its moves (and once more when its last answer was not legal).
        const bool illegal = g.Tags[game::TagTermination] == "illegal move";
        int searches = 0;
        for (const app::EngineLogLine& line : w->Flow().External().LogLines())
            if (line.Text.rfind("go ", 0) == 0) ++searches;
        QCOMPARE(searches, (plies + 1) / 2 + (illegal ? 1 : 0));
        QCOMPARE(g.Outcome, uint8_t{3});
    }

    void anInstalledEngineAnalysesThePosition() {
        Sandbox box;
        box.Write(
            "tavlix.ini",
            EngineSettings("Scripted",
                           QString("%1 /dev/null good")
                               .arg(QString("\"%1/uci-engine.sh\"").arg(TVX_ENGINE_FIXTURES))));
        auto w = box.Start();
        ShowMain(*w);
        // The analysis engine is chosen from the Engine menu's list.
        QTimer::singleShot(0, w.get(), [] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->comboBoxItems(), (QStringList{"Program", "Scripted"}));
            dialog->setTextValue("Scripted");
            dialog->accept();
        });
        Trigger(*w, "AnalysisEngine1");
        QCOMPARE(QString::fromStdString(w->CurrentSettings().Engines.AnalysisEngine),
                 QString("Scripted"));
        Trigger(*w, "AnalyseNoMove1");
        QVERIFY(QTest::qWaitFor([&w] { return !w->Flow().EngineRunning(); }, 10000));
        // Its two lines: the second, a mate against the side to move at most, with two moves.
        const engine::LineList& lines = w->Flow().Lines();
        QCOMPARE(lines.Count(), 3);
        QCOMPARE(lines[1].Score, int16_t{25});
        QCOMPARE(lines[2].Length, uint8_t{2});
        QCOMPARE(lines[2].Bound, engine::BoundUpper);
        QVERIFY(lines[2].Score <= -engine::MateClass);
        // The Move List scores the move the engine reported, and no other.
        const std::vector<int16_t>& scores = w->Flow().Engine().RootScore;
        QCOMPARE(static_cast<int>(scores.size()), w->Flow().Game().Candidates().Count());
        QCOMPARE(scores[lines[2].Moves[0]], lines[2].Score);
        QCOMPARE(std::count_if(scores.begin(), scores.end(),
                               [](int16_t v) { return v != engine::NoScore; }),
                 1);
        QCOMPARE(w->Flow().Game().CurrentPly(), 0);  // an analysis plays nothing
        w->Flow().Slots().RefreshAll();
        auto* analysis = w->findChild<app::TfAnalysis*>();
        QVERIFY(analysis != nullptr);
        QTreeWidget* list = analysis->Lines();
        QVERIFY(list->topLevelItemCount() >= 2);
        QString shown;
        for (int column = 0; column < list->columnCount(); ++column)
            shown += list->topLevelItem(0)->text(column) + " ";
        QVERIFY2(shown.contains("e4") && shown.contains("e5"), qPrintable(shown));
    }

    void anEngineThatCrashesInTheMiddleOfAGameLosesItAndTheGameIsKept() {
        Sandbox box;
        box.Write("tavlix.ini", EngineSettings("Fool", Fixture("fool-engine.sh") + " crash"));
        auto w = box.Start();
        ShowMain(*w);
        box.Log->Integers = {3};
        Trigger(*w, "FixedDepth1");
        ChooseEngineForFirstPlayer(*w, "Fool");
        QVERIFY(QTest::qWaitFor([&w] { return w->Flow().Game().CurrentPly() == 1; }, 10000));
        QVERIFY(PlayMove(*w, "e5"));
        const game::TGame& g = w->Flow().Game().Game();
        QVERIFY(QTest::qWaitFor([&g] { return g.Outcome != 0; }, 10000));
        QCOMPARE(g.Outcome, uint8_t{3});
        QCOMPARE(QString::fromStdString(g.Tags[game::TagTermination]), QString("engine crashed"));
        QVERIFY(QString::fromStdString(g.GameComment).contains("Fool: the engine failed"));
        QCOMPARE(game::MainLineLength(g, true), 2);  // f3 e5 stay
        QVERIFY2(box.Log->Messages.join("\n").contains("Fool: the engine failed"),
                 qPrintable(box.Log->Messages.join("\n")));
        QCOMPARE(w->Flow().EngineMode(), uint8_t{0});
        QVERIFY(w->Action("Exit1")->isEnabled());
    }
};

QTEST_MAIN(ExternalEnginesTest)
#include "externalengines_test.moc"
