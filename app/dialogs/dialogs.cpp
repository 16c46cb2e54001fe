/*
 * Puts the program's questions to a person with Qt's ready-made boxes and its own time and
 * new-game dialogs, and turns their answers into plain values. The calls block until the box is
 * closed, except ShowTime, which returns at once and reports through callbacks. A cancelled input
 * comes back as an empty optional, so callers can tell it from an empty or zero answer. Two free
 * helpers name dialog buttons and translate file filters.
 */
#include "app/dialogs/dialogs.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include "app/dialogs/timeinput.h"
#include "game/clock.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/dialogs/newgamedialog.h"

namespace tvx::app {

// The role is an int because the header only forward-declares QDialogButtonBox, and its nested
// enum cannot be named there. The box owns the button.
QPushButton* AddDialogButton(QDialogButtonBox& box, const QString& caption, int role) {
    QPushButton* button = box.addButton(caption, static_cast<QDialogButtonBox::ButtonRole>(role));
    button->setObjectName(QString(caption).remove('&'));
    return button;
}

QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList entries;
    // Parts are read in pairs of name and patterns; a last part without a partner is dropped, so
    // "A|*.a|B" gives only "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        // The patterns written in the name are cut off, since the real ones are appended from the
        // second part; otherwise they would appear twice.
        const int open = name.indexOf(" (");
        if (open >= 0) name = name.left(open);
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        entries << name + " (" + patterns + ")";
    }
    return entries.join(";;");
}

void QtDialogs::Message(Kind kind, const QString& text) {
    switch (kind) {
        case Kind::Warning:
            QMessageBox::warning(parent_, "Warning", text);
            break;
        case Kind::Error:
            QMessageBox::critical(parent_, "Error", text);
            break;
        case Kind::Information:
            QMessageBox::information(parent_, "Information", text);
            break;
        // Only an OK button: this kind tells something and returns no answer, unlike Question.
        case Kind::Confirm:
            QMessageBox::question(parent_, "Confirm", text,
                                  QMessageBox::StandardButtons(QMessageBox::Ok));
            break;
    }
}

int QtDialogs::Question(const QString& text, const QStringList& buttons) {
    QMessageBox box(QMessageBox::Question, "Confirm", text, QMessageBox::NoButton, parent_);
    QList<QAbstractButton*> made;
    for (const QString& caption : buttons) {
        // The captions are compared exactly, without "&". When one button has the reject role, Esc
        // and closing the window count as pressing it, and its index is returned.
        const bool cancel = caption == "Cancel" || caption == "No";
        made << box.addButton(caption, cancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    box.exec();
    // The index comes from the order of the captions, not from the box, which arranges its buttons
    // by the platform's style. With no button clicked the search for null gives -1.
    return static_cast<int>(made.indexOf(box.clickedButton()));
}

std::optional<int64_t> QtDialogs::AskInteger(const QString& caption, const QString& prompt,
                                             int64_t value, int64_t min, int64_t max) {
    bool ok = false;
    // The text form keeps 64-bit values that a spin box could not hold.
    if (min >= INT32_MIN && max <= INT32_MAX) {
        const int result =
            QInputDialog::getInt(parent_, caption, prompt, static_cast<int>(value),
                                 static_cast<int>(min), static_cast<int>(max), 1, &ok);
        if (!ok) return std::nullopt;
        return result;
    }
    const QString text = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal,
                                               QString::number(value), &ok);
    if (!ok) return std::nullopt;
    const int64_t result = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    // A typed number can lie outside the limits, which the spin box would not allow, so it is
    // clamped: 12 with limits 0 to 10 gives 10. Unreadable text has already returned none, as a
    // cancel does.
    return std::clamp(result, min, max);
}

std::optional<int64_t> QtDialogs::AskTime(const QString& caption, int64_t value, int64_t min,
                                          int64_t max, int64_t defaultValue) {
    // The time input works with 32-bit values, so all four are first held to 0..MaxTimeInput; a
    // negative time becomes 0 instead of being cut off wrongly.
    auto held = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, game::MaxTimeInput));
    };
    TfTimeInput input(caption, held(value), held(min), held(max), held(defaultValue), {}, parent_);
    if (input.exec() != QDialog::Accepted) return std::nullopt;
    return input.Value();
}

void QtDialogs::ShowTime(const QString& caption, int64_t value, int64_t min, int64_t max,
                         int64_t defaultValue, std::function<void(int64_t)> apply,
                         std::function<void()> done) {
    auto held = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, game::MaxTimeInput));
    };
    // Made on the heap because it outlives this call, and deleted by Qt when it closes. Whatever
    // the callbacks refer to must live as long as the window. apply has to be set, while done may
    // be empty.
    auto* input = new TfTimeInput(
        caption, held(value), held(min), held(max), held(defaultValue),
        [apply](int32_t ms) { apply(ms); }, parent_);
    input->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(input, &QDialog::accepted, input, [done] {
        if (done) done();
    });
    input->show();
}

std::optional<QString> QtDialogs::AskText(const QString& caption, const QString& prompt,
                                          const QString& value) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, value, &ok);
    // Only the flag tells a cancel; an empty text confirmed with OK is returned as an empty
    // string.
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::AskOpenFile(const QString& caption, const QString& filter) {
    const QString file = QFileDialog::getOpenFileName(parent_, caption, {}, QtFileFilter(filter));
    // Qt reports a cancelled file dialog as an empty name.
    if (file.isEmpty()) return std::nullopt;
    return file;
}

std::optional<QString> QtDialogs::AskSaveFile(const QString& caption, const QString& filter,
                                              const QString& suggestion) {
    const QString file =
        QFileDialog::getSaveFileName(parent_, caption, suggestion, QtFileFilter(filter));
    if (file.isEmpty()) return std::nullopt;
    return file;
}

std::optional<std::pair<rules::GameKind, rules::TGameOpt>> QtDialogs::AskNewGame(
    game::NewGameSettings& settings) {
    TfNew dialog(settings, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The kind and options are read from the dialog while it still exists, and only after it was
    // accepted.
    return std::make_pair(dialog.Kind(), dialog.Options());
}

}  // namespace tvx::app
