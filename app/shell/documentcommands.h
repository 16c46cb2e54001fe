#pragma once

#include <QString>
#include <filesystem>
#include <vector>

#include "app/shell/commandcontext.h"
#include "rules/gamekind.h"

namespace tvx::app {

class CommandMenus;
class DocumentManager;

// The File menu's commands on documents: a new document, opening (also the command line's and
// dropped files), saving under another name, and the menus the open documents fill (Reopen and
// Window).
class DocumentCommands {
  public:
    // The file dialogs' type lists.
    static const QString OpenFilter;
    static const QString SaveFilter;

    DocumentCommands(const CommandContext& context, DocumentManager& documents,
                     const CommandMenus& menus);

    // "New": a game of the kind the user chooses in a new document.
    void New();
    // A new document with a game of the kind, the current game lending its levels and players.
    void NewOf(rules::GameKind kind, const rules::TGameOpt& opt);
    void Open();
    // "Save As..." (copy: "Save Copy As...", the document keeps its name).
    void SaveAs(bool copy);
    // Opens the files that exist, in order.
    void OpenFiles(const std::vector<std::filesystem::path>& files);
    void RebuildReopenMenu();
    void RebuildWindowMenu();

  private:
    const CommandContext& context_;
    DocumentManager& documents_;
    const CommandMenus& menus_;
};

}  // namespace tvx::app
