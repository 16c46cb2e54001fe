// The main menu and the tool panel made from the command table (commands.cpp).
#include "app/shell/commandmenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

namespace tvx::app {

CommandMenus::CommandMenus(QMainWindow& window) : window_(window) {}

// Walks the table once, in order. A parent is looked up among the menus made so far, so a menu
// must stand in the table before its items and separators.
void CommandMenus::Build(std::vector<Command> commands) {
    commands_ = std::move(commands);
    QMenuBar* bar = window_.menuBar();
    bar->setObjectName("MainMenu");
    // One slot per command, at the command's own index. Menus and separators keep the null, which
    // Refresh skips.
    items_.assign(commands_.size(), nullptr);
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        QMenu* parent = c.Menu.isEmpty() ? nullptr : menus_.value(c.Menu);
        if (c.Type == Command::Kind::Menu) {
            QMenu* menu = parent == nullptr ? bar->addMenu(c.Caption) : parent->addMenu(c.Caption);
            menu->setObjectName(c.Name);
            menus_.insert(c.Name, menu);
            continue;
        }
        if (c.Type == Command::Kind::Separator) {
            parent->addSeparator();
            continue;
        }
        QAction* action = parent->addAction(c.Caption);
        action->setObjectName(c.ComponentName());
        if (!c.Shortcut.isEmpty()) action->setShortcut(QKeySequence(c.Shortcut));
        if (!c.StatusTip.isEmpty()) action->setStatusTip(c.StatusTip);
        if (c.Run)
            QObject::connect(action, &QAction::triggered, &window_, [run = c.Run] { run(); });
        switch (c.Type) {
            case Command::Kind::Switch:
                // A switch shows its setting and keeps it.
                action->setCheckable(true);
                // Set before toggled is connected, so the starting mark neither writes the setting
                // nor runs the switch's function.
                action->setChecked(c.Setting != nullptr ? *c.Setting : c.Initially);
                // toggled fires for a click and for setChecked alike. The setting is written
                // first, so the switch's function already finds the new value there.
                QObject::connect(action, &QAction::toggled, &window_,
                                 [setting = c.Setting, switched = c.Switched](bool on) {
                                     if (setting != nullptr) *setting = on;
                                     if (switched) switched(on);
                                 });
                break;
            case Command::Kind::Choice: {
                action->setCheckable(true);
                action->setChecked(c.Initially);
                // The lookup inserts a null for a new name, so the first choice makes the group
                // and later ones join it.
                QActionGroup*& group = groups_[c.Group];
                if (group == nullptr) {
                    group = new QActionGroup(&window_);
                    group->setObjectName(c.Group);
                    group->setExclusive(true);
                }
                group->addAction(action);
                break;
            }
            default:
                action->setCheckable(c.Checkable);
                break;
        }
        if (c.When == Command::Enabling::Never) action->setEnabled(false);
        actions_.insert(action->objectName(), action);
        items_[i] = action;
    }
    BuildPanel();
}

void CommandMenus::BuildPanel() {
    panel_ = window_.addToolBar("Tools");
    panel_->setObjectName("PanelTool");
    panel_->setMovable(false);
    std::vector<size_t> buttons;
    for (size_t i = 0; i < commands_.size(); ++i)
        if (commands_[i].PanelPlace > 0) buttons.push_back(i);
    // The panel's order comes from the places alone: Last Move is declared second among the move
    // buttons but has place 23 and comes after 21 and 22.
    std::sort(buttons.begin(), buttons.end(), [this](size_t a, size_t b) {
        return commands_[a].PanelPlace < commands_[b].PanelPlace;
    });
    // The tens of the places group the buttons between separators.
    int group = -1;
    for (const size_t i : buttons) {
        const Command& c = commands_[i];
        // Places 12 and 20 give groups 1 and 2, so a separator goes between them; 20 and 21 share
        // group 2. The start value -1 keeps a separator from opening the panel.
        if (group >= 0 && c.PanelPlace / 10 != group) panel_->addSeparator();
        group = c.PanelPlace / 10;
        // The button is the menu's own action, so enabling, marks and clicks are shared. A panel
        // place therefore belongs only on a command that has an item.
        items_[i]->setIcon(window_.style()->standardIcon(c.Icon));
        panel_->addAction(items_[i]);
    }
}

void CommandMenus::Refresh(bool hasGame) {
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        QAction* action = items_[i];
        if (action == nullptr) continue;
        switch (c.When) {
            case Command::Enabling::Document:
                action->setEnabled(hasGame);
                break;
            case Command::Enabling::Rule:
                action->setEnabled(c.Rule());
                break;
            case Command::Enabling::Never:
                action->setEnabled(false);
                break;
            case Command::Enabling::Always:
                break;
        }
        if (!c.Checked) continue;
        // An empty answer leaves the mark as it was, which differs from false.
        const std::optional<bool> checked = c.Checked();
        if (!checked) continue;
        if (c.Type == Command::Kind::Switch) {
            // A mark the program sets is no click: the switch's own command does not run.
            const QSignalBlocker block(action);
            action->setChecked(*checked);
        } else {
            // A choice's group sees the change and clears the other choices.
            action->setChecked(*checked);
        }
    }
}

}  // namespace tvx::app
