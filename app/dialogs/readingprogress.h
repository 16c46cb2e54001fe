#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <string_view>

#include "app/core/documents.h"

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

namespace tvx::app {

// The progress of reading a game file. A reading that has not ended after a short delay shows
// a dialog with the file's name, a bar of how much of the text is read, the number of games so
// far and "Cancel". The dialog is modal to the whole program: while the reading lets the events
// through (windows repaint, Cancel and Esc work) no other window takes a command. The events are
// let through at most every few tens of milliseconds, so that they cost the reading little.
class ReadingDialog final : public ReadingProgress {
  public:
    explicit ReadingDialog(QWidget* parent);
    ~ReadingDialog() override;

    // How long a reading runs before the dialog shows, and how often the events are processed
    // while it shows (milliseconds).
    int ShowAfterMs = 500;
    int EventsEveryMs = 50;
    // Runs when a reading ended, with what was read and whether the user cancelled.
    std::function<void(const QString& name, bool cancelled)> Ended;

    void BeginReading(std::string_view name) override;
    bool GameRead(size_t done, size_t total) override;
    void EndReading(bool cancelled) override;

    // Whether a reading is under way, and stops it at its next game (closing the program).
    bool Active() const { return active_; }
    void Cancel();
    // The dialog while it is shown.
    QDialog* Dialog() const { return dialog_; }

  private:
    void Show();

    QWidget* parent_;
    QPointer<QDialog> dialog_;
    QLabel* games_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QString name_;
    QElapsedTimer started_;
    qint64 lastEvents_ = 0;
    size_t gamesRead_ = 0;
    bool active_ = false;
    bool cancelled_ = false;
};

}  // namespace tvx::app
