#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QtTest>

#include "app/mainwindow.h"

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void hasTitleMenusAndStatusBar() {
        tvx::app::TfMain window;
        window.show();
        QCOMPARE(window.windowTitle(), QString("Tavlix"));
        QStringList captions;
        for (QAction* action : window.menuBar()->actions())
            captions << action->text();
        QCOMPARE(captions,
                 (QStringList{"&File", "&Game", "&Moves", "&Clock", "&Levels", "&Analysis",
                              "&Engine", "&Board", "&View", "&Window", "&Help"}));
        QVERIFY(window.statusBar()->isVisible());
    }

    void exitClosesTheWindow() {
        tvx::app::TfMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* exitAction = window.findChild<QAction*>("Exit1");
        QVERIFY(exitAction != nullptr);
        QCOMPARE(exitAction->text(), QString("E&xit"));
        exitAction->trigger();
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
