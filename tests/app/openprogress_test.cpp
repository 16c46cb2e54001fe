// Opening a large game file: the progress dialog shows while the file is read, Cancel opens
// nothing and leaves the document shown before, a completed reading has every game, and closing
// the program while a file is read waits for the reading to stop.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/dialogs/readingprogress.h"
#include "app/shell/mainwindow.h"
#include "app/tools/gameslistwindow.h"
#include "game/tables.h"
#include "tests/app/apptest.h"

using namespace tvx;
using tvx::app::test::Sandbox;
using tvx::app::test::ShowMain;
using tvx::app::test::Trigger;

namespace {

constexpr int ManyGames = 2000;

// `count` short games, each named by its number in "Event"; with `flawed` the first one has a
// move no piece can make, which the reader reports.
QByteArray GamesText(int count, bool flawed = false) {
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        const QByteArray third = flawed && i == 1 ? "3. Bb6" : "3. Bc4";
        text += "[Event \"Game " + QByteArray::number(i) +
                "\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 " + third +
                " Bc4 Nf6 4. Qxf7# 1-0\n\n";
    }
    return text;
}

// A program that shows the reading's dialog at once and lets the events through after every
// game, so that what happens while a file is read does not depend on the machine's speed.
void ShowProgressAtOnce(Sandbox& box) {
    box.Adjust = [](app::StartOptions& options) {
        options.ReadingShowAfterMs = 0;
        options.ReadingEventsEveryMs = 0;
    };
}

// Looks at every turn of the event loop for the reading's dialog; once it shows part of the
// file read, notes what it showed and runs Act (once per reading).
class ReadingWatch {
  public:
    std::function<void(QDialog&)> Act;
    bool Seen = false;
    bool Modal = false;
    QString File;

    ReadingWatch() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }

  private:
    void Look() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != "ReadingProgress") return;
        auto* bar = dialog->findChild<QProgressBar*>("ReadingBar");
        if (dialog == actedOn_ || !dialog->isVisible() || bar == nullptr || bar->value() <= 0)
            return;
        Seen = true;
        Modal = dialog->windowModality() == Qt::ApplicationModal;
        if (auto* label = dialog->findChild<QLabel*>("ReadingFile")) File = label->text();
        actedOn_ = dialog;
        if (Act) Act(*dialog);
    }

    QTimer timer_;
    QPointer<QDialog> actedOn_;  // a reading's dialog is new each time
};

void PressCancel(QDialog& dialog) {
    auto* cancel = dialog.findChild<QPushButton*>("Cancel");
    QVERIFY(cancel != nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
}

std::string EventOf(const game::TGame& g) {
    return g.Tags[game::TagEvent];
}

}  // namespace

class OpenProgressTest : public QObject {
    Q_OBJECT

  private slots:
    void cancelOpensNothingAndACompletedOpenHasEveryGame() {
        Sandbox box;
        ShowProgressAtOnce(box);
        box.Write("small.pgn", "[Event \"Small\"]\n\n1. d4 d5 *\n\n");
        const std::filesystem::path many = box.Write("many.pgn", GamesText(ManyGames, true));
        auto w = box.Start({"small.pgn"});
        ShowMain(*w);
        QCOMPARE(w->Documents().Count(), 1);
        box.Log->Messages.clear();  // the start-up's note on the screen size

        ReadingWatch watch;
        watch.Act = PressCancel;
        box.Log->Files.push_back(QString::fromStdString(many.string()));
        Trigger(*w, "Open1");
        QVERIFY(watch.Seen);
        QVERIFY(watch.Modal);
        QCOMPARE(watch.File, QString("Reading many.pgn"));
        // No document of the file; the one shown before is still the current one, as it was.
        QCOMPARE(w->Documents().Count(), 1);
        QCOMPARE(w->Documents().Current().Name(), std::string("small.pgn"));
        QCOMPARE(w->Flow().Game().Games.Count(), 1);
        QCOMPARE(EventOf(w->Flow().Game().Game()), std::string("Small"));
        QCOMPARE(w->Flow().Game().CurrentPly(), 2);
        QCOMPARE(w->statusBar()->currentMessage(), QString("Opening of many.pgn cancelled"));
        QVERIFY(std::find(w->Documents().Reopen.begin(), w->Documents().Reopen.end(), many) ==
                w->Documents().Reopen.end());
        // Nor is the flaw of the part read reported: nothing of the file was opened.
        QVERIFY2(box.Log->Messages.isEmpty(), qPrintable(box.Log->Messages.join('\n')));
        QVERIFY(w->findChild<QDialog*>("ReadingProgress") == nullptr);

        // Read to its end, the file is a document with every game, the first one shown; the
        // games list has a row for each.
        watch.Act = nullptr;
        watch.Seen = false;
        box.Log->Files.push_back(QString::fromStdString(many.string()));
        Trigger(*w, "Open1");
        QVERIFY(watch.Seen);
        QCOMPARE(w->Documents().Count(), 2);
        QCOMPARE(w->Documents().Current().Name(), std::string("many.pgn"));
        const game::GameCollection& games = w->Flow().Game().Games;
        QCOMPARE(games.Count(), ManyGames);
        QCOMPARE(games.Index(), 0);
        QCOMPARE(EventOf(games.Game(0)), std::string("Game 1"));
        QCOMPARE(EventOf(games.Game(ManyGames - 1)), std::string("Game 2000"));
        QCOMPARE(games.Game(ManyGames - 1).Outcome, 1);
        w->Tools().SetVisible(app::ToolId::Games, true);
        auto* list = w->findChild<app::TfGamesList*>();
        QVERIFY(list != nullptr);
        QCOMPARE(list->View()->model()->rowCount(), ManyGames);
        QVERIFY(w->findChild<QDialog*>("ReadingProgress") == nullptr);
        // A completed reading reports what it found, once its dialog has closed.
        QVERIFY2(box.Log->Messages.join('\n').contains("Can not translate move Bb6"),
                 qPrintable(box.Log->Messages.join('\n')));
        QCOMPARE(box.Log->MessagesOverReading, 0);
    }

    void cancelledRevertKeepsTheChangedGames() {
        Sandbox box;
        box.Write("many.pgn", GamesText(ManyGames));
        auto w = box.Start({"many.pgn"});
        ShowMain(*w);
        Trigger(*w, "NewGame1");
        QCOMPARE(w->Flow().Game().Games.Count(), ManyGames + 1);
        QVERIFY(w->Documents().Current().Modified);

        w->Reading().ShowAfterMs = 0;
        w->Reading().EventsEveryMs = 0;
        ReadingWatch watch;
        watch.Act = PressCancel;
        Trigger(*w, "Revert1");  // the scripted answer is "Yes"
        QVERIFY(watch.Seen);
        QCOMPARE(w->Flow().Game().Games.Count(), ManyGames + 1);
        QVERIFY(w->Documents().Current().Modified);

        watch.Act = nullptr;
        Trigger(*w, "Revert1");
        QCOMPARE(w->Flow().Game().Games.Count(), ManyGames);
        QVERIFY(!w->Documents().Current().Modified);
    }

    void closingWhileReadingStopsTheReadingFirst() {
        Sandbox box;
        ShowProgressAtOnce(box);
        box.Write("small.pgn", "[Event \"Small\"]\n\n1. d4 *\n\n");
        const std::filesystem::path many = box.Write("many.pgn", GamesText(ManyGames, true));
        auto w = box.Start({"small.pgn"});
        ShowMain(*w);

        // A terminate signal or the desktop closes the main window while the file is read.
        ReadingWatch watch;
        watch.Act = [&w](QDialog&) { w->close(); };
        box.Log->Files.push_back(QString::fromStdString(many.string()));
        Trigger(*w, "Open1");
        QVERIFY(watch.Seen);
        QCOMPARE(w->Documents().Count(), 1);
        QTRY_VERIFY(!w->isVisible());
        // The files open at the end are those of before the reading.
        const QString settings = box.SettingsText();
        QVERIFY2(settings.contains("small.pgn"), qPrintable(settings));
        QVERIFY(!settings.contains("many.pgn"));
    }
};

QTEST_MAIN(OpenProgressTest)
#include "openprogress_test.moc"
