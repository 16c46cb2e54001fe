/*
 * Builds the main window once, in its constructor: the menu titles, an Exit item and the status
 * bar. Menus and bars get object names, so they can be looked up by name.
 */
#include "app/mainwindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace tvx::app {

TfMain::TfMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("fMain");
    setWindowTitle("Tavlix");
    menuBar()->setObjectName("MainMenu");

    QMenu* file = AddMenu("&File", "File1");
    AddMenu("&Game", "Game1");
    AddMenu("&Moves", "Moves1");
    AddMenu("&Clock", "Clock1");
    AddMenu("&Levels", "Levels1");
    AddMenu("&Analysis", "Analysis1");
    AddMenu("&Engine", "Engine1");
    AddMenu("&Board", "Board1");
    AddMenu("&View", "View1");
    AddMenu("&Window", "Window1");
    AddMenu("&Help", "Help1");

    QAction* exitAction = file->addAction("E&xit");
    exitAction->setObjectName("Exit1");
    // Exit goes through close() and so through the window's close event, which can still refuse;
    // quitting the application directly would skip it.
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    statusBar()->setObjectName("StatusBar");
    statusBar()->showMessage("Ready");
    resize(640, 80);
}

QMenu* TfMain::AddMenu(const QString& caption, const QString& name) {
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

}  // namespace tvx::app
