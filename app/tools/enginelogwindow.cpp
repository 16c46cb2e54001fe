/*
 * Shows the log of the external engines in a read-only text area. A timer calls Follow every 200
 * ms; it compares the log's revision with the last one shown and does nothing when they are equal.
 * The Clear button empties the log and calls Follow at once instead of waiting for the timer.
 */
#include "app/tools/enginelogwindow.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/externalengines.h"

namespace tvx::app {

TfEngineLog::TfEngineLog(ExternalEngines& engines, QWidget* parent)
    : QDialog(parent), engines_(engines) {
    setWindowTitle("Engine Log");
    setObjectName("EngineLog");
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The same limit as the log's own, so the view drops its oldest lines as new ones are
    // appended.
    text_->setMaximumBlockCount(static_cast<int>(ExternalEngines::MaxLogLines));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* clear = buttons->addButton("C&lear", QDialogButtonBox::ResetRole);
    connect(clear, &QPushButton::clicked, this, [this] {
        engines_.ClearLog();
        Follow();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    resize(640, 360);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &TfEngineLog::Follow);
    timer_->start(200);
    Follow();
}

void TfEngineLog::Follow() {
    const uint64_t revision = engines_.LogRevision();
    if (revision == shown_) return;
    const std::vector<EngineLogLine> lines = engines_.LogLines();
    // Only the lines added since the last look are appended; after a clear, or when more came
    // than the log keeps, the text is written afresh.
    const uint64_t added = revision - shown_;
    // With 40 shown, revision 43 and 100 lines kept, 3 were added and the loop starts at index 97.
    // UINT64_MAX means nothing was shown yet and needs its own test: revision 3 minus it wraps
    // round to 4, which would look like a small addition.
    const bool append = shown_ != UINT64_MAX && added <= lines.size();
    shown_ = revision;
    QString text;
    for (size_t i = append ? lines.size() - added : 0; i < lines.size(); ++i) {
        const EngineLogLine& line = lines[i];
        const char* arrow = line.Direction == engines::EngineProcess::Direction::ToEngine ? " < "
                            : line.Direction == engines::EngineProcess::Direction::FromEngine
                                ? " > "
                                : " ! ";
        // The remainder keeps the seconds to five digits: 123456789012 ms is shown as 56789.012.
        text += QString::number(static_cast<double>(line.Ms % 100000000) / 1000.0, 'f', 3) + " " +
                QString::fromStdString(line.Engine) + arrow + QString::fromStdString(line.Text) +
                "\n";
    }
    // Both ways of writing the text below supply the last line's end themselves; a trailing
    // newline would leave an empty line.
    text.chop(1);
    QScrollBar* bar = text_->verticalScrollBar();
    // Must be read before the text changes, since new lines raise the maximum. A reader who has
    // scrolled up is not pulled to the end.
    const bool atEnd = bar->value() == bar->maximum();
    if (!append)
        text_->setPlainText(text);
    else if (!text.isEmpty())
        text_->appendPlainText(text);
    if (atEnd) bar->setValue(bar->maximum());
}

}  // namespace tvx::app
