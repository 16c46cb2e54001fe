#pragma once

#include <QDialog>
#include <cstdint>

class QPlainTextEdit;
class QTimer;

namespace tvx::app {

class ExternalEngines;

// "Engine Log": every line exchanged with the engines of other programs and their error
// output, newest at the bottom, each with its time, the engine's name and its direction ("<"
// to the engine, ">" from it, "!" its error output). It follows the log while it is open.
class TfEngineLog : public QDialog {
    Q_OBJECT

  public:
    explicit TfEngineLog(ExternalEngines& engines, QWidget* parent = nullptr);
    QPlainTextEdit* Text() const { return text_; }
    // Shows the lines added since the last look (the window's timer calls it).
    void Follow();

  private:
    ExternalEngines& engines_;
    QPlainTextEdit* text_ = nullptr;
    QTimer* timer_ = nullptr;
    uint64_t shown_ = UINT64_MAX;
};

}  // namespace tvx::app
