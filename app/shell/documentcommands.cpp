// The File menu's commands on documents.
#include "app/shell/documentcommands.h"

#include <QAction>
#include <QMenu>
#include <optional>
#include <system_error>

#include "app/core/documents.h"
#include "app/core/qtext.h"
#include "app/core/turnflow.h"
#include "app/shell/commandmenus.h"
#include "app/shell/gamecommands.h"
#include "game/settings.h"

namespace tvx::app {

// Captions and patterns alternate, separated by "|", and the patterns of one type are separated by
// ";". The two lists differ in the *.dat type, which can be opened but is not offered for saving.
const QString DocumentCommands::OpenFilter =
    "Any game(s) (*.pgn,*.pdn,*.fen,*.epd,*.dat)|*.pgn;*.pdn;*.fen;*.epd;*.dat|Portable Game "
    "Notation (*.pgn)|*.pgn|Portable Draughts Notation (*.pdn)|*.pdn|Fortysh-Edward Notation "
    "(*.fen)|*.fen|Enhaced Position Description (*.epd)|*.epd|Zelvanorak Game (*.dat)|*.dat|All "
    "Files (*.*)|*.*";
const QString DocumentCommands::SaveFilter =
    "Any game(s) (*.pgn,*.pdn,*.fen,*.epd)|*.pgn;*.pdn;*.fen;*.epd|Portable Game Notation "
    "(*.pgn)|*.pgn|Portable Draughts Notation (*.pdn)|*.pdn|Fortysh-Edward Notation "
    "(*.fen)|*.fen|Enhaced Position Description (*.epd)|*.epd|All Files (*.*)|*.*";

DocumentCommands::DocumentCommands(const CommandContext& context, DocumentManager& documents,
                                   const CommandMenus& menus)
    : context_(context), documents_(documents), menus_(menus) {}

void DocumentCommands::NewOf(rules::GameKind kind, const rules::TGameOpt& opt) {
    // The game of the document shown so far lends its levels and players.
    std::optional<NewGameTemplate> from;
    // The template must be taken before documents_.New, because after that call Flow.Game() is the
    // new game. Without an open game there is nothing to lend and the new game keeps its own
    // values.
    if (context_.Flow.HasGame()) from = NewGameTemplate::Of(context_.Flow.Game().Game());
    documents_.New(kind, opt, LocalNow(), &context_.Ini);
    if (from) from->ApplyTo(context_.Flow.Game().Game());
}

void DocumentCommands::New() {
    const auto choice = context_.Ask.AskNewGame(context_.Settings.NewGame);
    if (!choice) return;
    // NewOf only makes the document. Refreshing, the sound and the decision who moves are left to
    // the caller, and they come after it so that they see the levels and players already applied.
    NewOf(choice->first, choice->second);
    context_.Flow.RefreshAll();
    context_.Flow.PlayGameSound(SoundEvent::NewGame);
    context_.Flow.TurnDecision();
}

void DocumentCommands::Open() {
    const auto file = context_.Ask.AskOpenFile("Open", OpenFilter);
    if (!file) return;
    // A failed open is reported only when the user did not cancel it; cancelling is no error.
    if (!documents_.Open(file->toStdString()) && !documents_.Cancelled())
        context_.Ui.ShowStatus("Nothing read from " + file->toStdString());
}

void DocumentCommands::SaveAs(bool copy) {
    if (!documents_.HasCurrent()) return;
    // The dialog starts from the current document's name.
    const auto file = context_.Ask.AskSaveFile(copy ? "Save Copy As" : "Save As", SaveFilter,
                                               Q(documents_.Current().Name()));
    if (!file) return;
    if (copy) {
        documents_.SaveCopyAs(file->toStdString());
    } else {
        documents_.SaveAs(documents_.CurrentIndex(), file->toStdString());
    }
}

void DocumentCommands::OpenFiles(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
        // With the error_code form a path that can't be examined counts as missing and is skipped,
        // where the other form would throw.
        std::error_code error;
        if (!std::filesystem::exists(file, error)) continue;
        // The result is not used, so one file that fails does not keep the following ones from
        // being opened.
        documents_.Open(file);
    }
}

void DocumentCommands::RebuildReopenMenu() {
    QMenu* reopenMenu = menus_.Menu("Reopen1");
    if (reopenMenu == nullptr) return;
    // Clearing also deletes the actions the menu owns, and their connections with them, so
    // repeated rebuilding does not pile up handlers.
    reopenMenu->clear();
    int i = 0;
    for (const auto& file : documents_.Reopen) {
        // The handlers capture this copy of the path, because the Reopen list may have changed by
        // the time one of them runs.
        const std::filesystem::path f = file;
        // Numbering starts at 0 and the "&" makes the digit the access key: the first entry reads
        // "0 path" and answers to 0.
        QAction* a = reopenMenu->addAction("&" + QString::number(i++) + " " +
                                           QString::fromStdString(f.string()));
        QObject::connect(a, &QAction::triggered, &context_.Window, [this, f] {
            // Opening replaces the game in play, so it is handed to WhenIdle and not done at once.
            context_.Flow.WhenIdle([this, f] {
                if (!documents_.Open(f) && !documents_.Cancelled())
                    context_.Ui.ShowError("Can not open " + f.string());
            });
        });
    }
    reopenMenu->setEnabled(!documents_.Reopen.empty());
}

void DocumentCommands::RebuildWindowMenu() {
    QMenu* windowMenu = menus_.Menu("Window1");
    if (windowMenu == nullptr) return;
    windowMenu->clear();
    for (int i = 0; i < documents_.Count(); ++i) {
        const Document& d = documents_.At(i);
        // The caption counts from 1 but the handler keeps the index from 0: "2 name" calls
        // Switch(1). The index is fixed when the menu is built, so the menu has to be rebuilt
        // after documents are added, removed or reordered, and also for the " *" mark to follow
        // Modified.
        QString caption = QString::number(i + 1) + " " + Q(d.Name());
        if (d.Modified) caption += " *";
        QAction* a = windowMenu->addAction(caption);
        a->setCheckable(true);
        a->setChecked(i == documents_.CurrentIndex());
        QObject::connect(a, &QAction::triggered, &context_.Window, [this, i] {
            context_.Flow.WhenIdle([this, i] { documents_.Switch(i); });
        });
    }
    // The placeholder is disabled, so it can't be chosen.
    if (documents_.Count() == 0) windowMenu->addAction("(no open file)")->setEnabled(false);
}

}  // namespace tvx::app
