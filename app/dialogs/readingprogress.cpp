#include "app/dialogs/readingprogress.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/qtext.h"
#include "app/dialogs/dialogs.h"

namespace tvx::app {

namespace {

// The bar counts in tenths of a percent, so that files of any size fit its int range.
constexpr int BarSteps = 1000;

}  // namespace

ReadingDialog::ReadingDialog(QWidget* parent) : parent_(parent) {}

ReadingDialog::~ReadingDialog() {
    delete dialog_;
}

void ReadingDialog::BeginReading(std::string_view name) {
    name_ = Q(name);
    started_.start();
    lastEvents_ = 0;
    gamesRead_ = 0;
    active_ = true;
    cancelled_ = false;
}

void ReadingDialog::Show() {
    // Over the main window; alone in the middle of the screen while the program starts (the
    // files of the command line and of the last run are read before the main window shows).
    auto* dialog = new QDialog(parent_ != nullptr && parent_->isVisible() ? parent_ : nullptr);
    dialog->setObjectName("ReadingProgress");
    dialog->setWindowTitle("Open");
    dialog->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel("Reading " + name_);
    label->setObjectName("ReadingFile");
    layout->addWidget(label);
    bar_ = new QProgressBar;
    bar_->setObjectName("ReadingBar");
    bar_->setRange(0, BarSteps);
    bar_->setMinimumWidth(dialog->fontMetrics().averageCharWidth() * 44);
    layout->addWidget(bar_);
    games_ = new QLabel;
    games_->setObjectName("ReadingGames");
    layout->addWidget(games_);
    auto* buttons = new QDialogButtonBox;
    AddDialogButton(*buttons, "Cancel", QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancel, Esc and the frame's close box all end here.
    QObject::connect(dialog, &QDialog::rejected, dialog, [this] { cancelled_ = true; });
    dialog_ = dialog;
    dialog->show();
}

bool ReadingDialog::GameRead(size_t done, size_t total) {
    ++gamesRead_;
    if (cancelled_) return false;
    const qint64 now = started_.elapsed();
    if (!dialog_) {
        if (now < ShowAfterMs) return true;
        Show();
    } else if (now - lastEvents_ < EventsEveryMs) {
        return true;
    }
    lastEvents_ = now;
    const double part = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
    bar_->setValue(static_cast<int>(std::min(1.0, part) * BarSteps));
    games_->setText(QLocale().toString(static_cast<qulonglong>(gamesRead_)) +
                    (gamesRead_ == 1 ? " game" : " games"));
    QCoreApplication::processEvents();
    // The events may have timed the next step badly; the clock restarts after them.
    lastEvents_ = started_.elapsed();
    return !cancelled_;
}

void ReadingDialog::EndReading(bool cancelled) {
    active_ = false;
    delete dialog_;
    bar_ = nullptr;
    games_ = nullptr;
    if (Ended) Ended(name_, cancelled);
}

void ReadingDialog::Cancel() {
    if (active_) cancelled_ = true;
}

}  // namespace tvx::app
