// The commands of the main window as a person finds them: every item of the main menu with its
// caption, component name, shortcut, check state and enabled state, and the tool panel, in the
// states that change them (a game open, two games, another kind, the engine analysing, no
// document). The list is compared with commands.txt, taken from the program as it was before
// its commands were declared in one table: the way they are built may change, what they are
// may not.
#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "app/shell/mainwindow.h"
#include "tests/app/apptest.h"

using namespace tvx;
using tvx::app::test::Sandbox;
using tvx::app::test::ShowMain;
using tvx::app::test::Trigger;

namespace {

QString Flags(const QAction* a) {
    QStringList flags;
    flags << (a->isEnabled() ? "enabled" : "disabled");
    if (a->isCheckable()) flags << (a->isChecked() ? "checked" : "unchecked");
    if (a->actionGroup() != nullptr) flags << "group " + a->actionGroup()->objectName();
    return flags.join(", ");
}

void ListMenu(const QMenu* menu, const QString& indent, QStringList& out) {
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out << indent + "-";
        } else if (const QMenu* sub = a->menu()) {
            out << indent + a->text() + " | " + sub->objectName() + " | menu, " +
                       (a->isEnabled() ? "enabled" : "disabled");
            ListMenu(sub, indent + "    ", out);
        } else {
            out << indent + a->text() + " | " + a->objectName() + " | " + a->shortcut().toString() +
                       " | " + Flags(a);
        }
    }
}

// The menu bar, then the tool panel's items, under a heading naming the state.
void ListCommands(app::TfMain& w, const QString& state, QStringList& out) {
    out << "== " + state;
    for (const QAction* a : w.menuBar()->actions()) {
        out << a->text() + " | " + a->menu()->objectName();
        ListMenu(a->menu(), "    ", out);
    }
    QStringList panel;
    for (const QAction* a : w.findChild<QToolBar*>("PanelTool")->actions())
        panel << (a->isSeparator() ? "-" : a->objectName());
    out << "Tool panel: " + panel.join(" ");
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void everyCommandAsBefore() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QStringList out;
        ListCommands(*w, "a new chess game", out);

        // The engine analyses until the listing is taken.
        bool listed = false;
        QTimer::singleShot(300, w.get(), [&] {
            QVERIFY(w->Flow().EngineRunning());
            ListCommands(*w, "the engine analysing", out);
            listed = true;
            w->Action("StopAnalysis1")->trigger();
        });
        Trigger(*w, "AnalyseNoMove1");  // returns once the analysis stopped
        QVERIFY(listed);

        box.Log->NewGames = {{static_cast<int>(rules::GameKind::Chess), 0}};
        Trigger(*w, "NewGame1");
        ListCommands(*w, "the second of two games", out);

        box.Log->NewGames = {{static_cast<int>(rules::GameKind::Gomoku), 2}};
        Trigger(*w, "New1");
        Trigger(*w, "ExternalProgram1");
        ListCommands(*w, "Tic Tac Toe, the program second", out);

        box.Log->Answers = {1, 1};  // "No" to saving either file
        Trigger(*w, "CloseAll1");
        QCOMPARE(w->Documents().Count(), 0);
        ListCommands(*w, "no document", out);

        const QString actual = out.join('\n') + '\n';
        if (const QByteArray file = qgetenv("TVX_COMMANDS_OUT"); !file.isEmpty()) {
            QFile written(QString::fromLocal8Bit(file));
            QVERIFY(written.open(QIODevice::WriteOnly));
            written.write(actual.toUtf8());
        }
        QFile expected(TVX_COMMANDS_FILE);
        QVERIFY(expected.open(QIODevice::ReadOnly));
        const QStringList want = QString::fromUtf8(expected.readAll()).split('\n');
        const QStringList got = actual.split('\n');
        for (int i = 0; i < std::min(want.size(), got.size()); ++i)
            QVERIFY2(want[i] == got[i], qPrintable("line " + QString::number(i + 1) + ": " +
                                                   got[i] + "\nwas: " + want[i]));
        QCOMPARE(got.size(), want.size());
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
