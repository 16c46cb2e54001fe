#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/options.h"

namespace tvx::app {

// The "Engine Parameters" dialog: one row per engine option, built from the option table, a
// label with the option's name and a control by its kind (a toggle button for a check option,
// an edit for a number or a text, a list for a choice, a push button for a command). The rows
// fill as many columns as the screen needs to show them all.
//
// The dialog only reads the options; what it changes goes through the program:
// - "&Apply" (and "&OK" before closing) hands every option whose control differs from its
//   value to Change, as (name, value text) pairs — numbers are read as arithmetic expressions,
//   held to the option's limits, and an unreadable one counts as the default;
// - "&Default" asks ResetDefaults to put every value back to its default (no effect runs until
//   the options are applied again) and shows the values;
// - a command option's button goes to Press at once;
// - "&Cancel" closes without reading.
class TfEngineParameters : public QDialog {
    Q_OBJECT

  public:
    struct Hooks {
        std::function<void(const std::vector<std::pair<std::string, std::string>>&)> Change;
        std::function<void()> ResetDefaults;
        std::function<void(int option)> Press;
    };

    TfEngineParameters(const engine::EngineOptions& options, Hooks hooks,
                       QWidget* parent = nullptr);

    // Shows the options' current values in the controls.
    void ShowValues();
    // Reads the controls and hands the changes on.
    void Apply();

    // The control of an option is named after it without blanks and hyphens.
    static QString ControlName(const engine::TOption& option);

  private:
    void Build();

    const engine::EngineOptions& options_;
    Hooks hooks_;
    std::vector<QWidget*> controls_;  // by option index; null for none
};

}  // namespace tvx::app
