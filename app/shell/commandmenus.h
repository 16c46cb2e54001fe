#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "app/shell/commands.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;

namespace tvx::app {

// The main menu and the tool panel made from the command table: each command's item (menus by
// their component names, items and choice groups by theirs), and the enabling pass that sets
// the items' enabled and checked states from each command's rules.
class CommandMenus {
  public:
    explicit CommandMenus(QMainWindow& window);

    // The menus in the window's menu bar and the tool panel, from the table.
    void Build(std::vector<Command> commands);
    // The enabling pass: every item as its command says now (hasGame: a game is open).
    void Refresh(bool hasGame);

    // Null for a name no item has.
    QAction* Action(const QString& name) const { return actions_.value(name, nullptr); }
    QMenu* Menu(const QString& name) const { return menus_.value(name, nullptr); }
    bool Built() const { return !actions_.isEmpty(); }
    // The table and each command's item (null for menus and separators), in the same order.
    const std::vector<Command>& Commands() const { return commands_; }
    const std::vector<QAction*>& Items() const { return items_; }
    QToolBar* Panel() const { return panel_; }

  private:
    void BuildPanel();

    QMainWindow& window_;
    std::vector<Command> commands_;
    std::vector<QAction*> items_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QActionGroup*> groups_;
    QHash<QString, QMenu*> menus_;
    QToolBar* panel_ = nullptr;
};

}  // namespace tvx::app
