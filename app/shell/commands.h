#pragma once

#include <QString>
#include <QStyle>
#include <functional>
#include <optional>

namespace tvx::app {

// One command of the main menu as the main window declares it: where it stands, how it reads,
// when it can be used and what it does. The main window declares every command once, in one
// table (TfMain::DeclareCommands, commands.cpp); the menus, the tool panel, the pop-up menus
// (which are menus of the main menu) and the enabling pass are all made from that table.
struct Command {
    enum class Kind : uint8_t {
        Item,       // runs Run
        Switch,     // a check mark; Switched runs with the new state
        Choice,     // one of an exclusive Group; runs Run
        Menu,       // a submenu (or a menu of the menu bar when Menu is empty)
        Separator,  // a line between items
    };
    // When the command can be used.
    enum class Enabling : uint8_t {
        Always,    // from the start, and the enabling pass leaves it so
        Never,     // shown but not available (a feature the program does not have)
        Document,  // while a game is open
        Rule,      // as Rule says, asked at every enabling pass
    };

    Kind Type = Kind::Item;
    QString Menu;  // the component name of the menu it stands in; empty: the menu bar
    QString Caption;
    QString Name;  // the component name; empty: the caption's letters and digits and "1"
    QString Shortcut;
    QString Group;  // a choice's exclusive group
    // A switch's state: the setting it shows (the settings file stores it under the item's
    // section and key), or its state at start-up when it has no setting. A choice is checked at
    // start-up as Initially says.
    bool* Setting = nullptr;
    bool Initially = false;
    // An item with a check mark that shows a state the program keeps (set by the enabling
    // pass or by the item's command), not a setting of its own.
    bool Checkable = false;
    Enabling When = Enabling::Always;
    std::function<bool()> Rule;
    // The check state the enabling pass gives it; none: it stays as it is.
    std::function<std::optional<bool>()> Checked;
    std::function<void()> Run;
    std::function<void(bool)> Switched;
    // On the tool panel: its place (0: not there; the tens part groups buttons between
    // separators) and its icon.
    int PanelPlace = 0;
    QStyle::StandardPixmap Icon = QStyle::SP_CustomBase;
    // The engine option the item shows in its caption (and check mark) and edits; -1: none.
    int EngineOption = -1;
    QString StatusTip;

    // The component name the item gets.
    QString ComponentName() const;

    // Builders for the table: the declaration reads as the item reads in its menu.
    Command& Enabled(Enabling when) {
        When = when;
        return *this;
    }
    Command& EnabledWhen(std::function<bool()> rule) {
        When = Enabling::Rule;
        Rule = std::move(rule);
        return *this;
    }
    Command& CheckedWhen(std::function<std::optional<bool>()> checked) {
        Checked = std::move(checked);
        return *this;
    }
    Command& OnPanel(int place, QStyle::StandardPixmap icon) {
        PanelPlace = place;
        Icon = icon;
        return *this;
    }
};

Command MenuCommand(const QString& parent, const QString& caption, const QString& name);
Command SeparatorIn(const QString& menu);
Command ItemCommand(const QString& menu, const QString& caption, const QString& name,
                    const QString& shortcut, std::function<void()> run);
Command SwitchCommand(const QString& menu, const QString& caption, const QString& name,
                      bool* setting, std::function<void(bool)> switched,
                      const QString& shortcut = {});
Command ChoiceCommand(const QString& menu, const QString& group, const QString& caption,
                      const QString& name, bool initially, std::function<void()> run);

}  // namespace tvx::app
