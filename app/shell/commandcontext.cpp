/*
 * Gives the command parts shared help: a problem goes to both the history and a message box, and a
 * dialog's place is read at set-up and written back when it finishes.
 */
#include "app/shell/commandcontext.h"

#include <QDialog>
#include <limits>
#include <string>

#include "game/settings.h"
#include "support/inifile.h"

namespace tvx::app {

void CommandContext::Report(Dialogs::Kind kind, const QString& problem) const {
    Remember(problem);
    Ask.Message(kind, problem);
}

void CommandContext::KeepPlace(QDialog& dialog, std::string_view section) const {
    game::WindowPlacement placement;
    // The lowest int32_t marks a coordinate as not read, since 0 is a real position.
    placement.Left = placement.Top = std::numeric_limits<int32_t>::min();
    placement.Read(Ini, section);
    if (placement.Left != std::numeric_limits<int32_t>::min() &&
        placement.Top != std::numeric_limits<int32_t>::min()) {
        dialog.move(placement.Left, placement.Top);
    }
    // The lambda outlives this call, so it keeps the file's address and its own copy of the
    // section name.
    support::TDIniFile* ini = &Ini;
    QObject::connect(&dialog, &QDialog::finished, &dialog,
                     [ini, d = &dialog, section = std::string(section)] {
                         game::WindowPlacement shown;
                         shown.Left = d->x();
                         shown.Top = d->y();
                         shown.Width = d->width();
                         shown.Height = d->height();
                         shown.Write(*ini, section);
                     });
}

void ShowInFront(QWidget& dialog) {
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

}  // namespace tvx::app
