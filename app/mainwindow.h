#pragma once

#include <QMainWindow>

class QMenu;

namespace tvx::app {

// The main window: a thin strip with the main menu and the status bar. The tool windows
// (board, analysis, clock, ...) are separate windows created on first use.
class TfMain : public QMainWindow {
    Q_OBJECT

  public:
    explicit TfMain(QWidget* parent = nullptr);

  private:
    QMenu* AddMenu(const QString& caption, const QString& name);
};

}  // namespace tvx::app
