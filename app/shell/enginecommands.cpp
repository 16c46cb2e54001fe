// The commands of the Engine menu.
#include "app/shell/enginecommands.h"

#include <sys/resource.h>
#include <QAction>
#include <QInputDialog>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdint>

#include "app/core/qtext.h"
#include "app/core/speedmark.h"
#include "app/core/turnflow.h"
#include "app/dialogs/engineparams.h"
#include "app/dialogs/enginesdialog.h"
#include "app/shell/commands.h"
#include "app/tools/enginelogwindow.h"
#include "engine/options.h"
#include "engines/notation.h"
#include "game/settings.h"

namespace tvx::app {

// The two vectors run in parallel: items[i] is the action made from commands[i], or null. They are
// held by reference, so they must outlive this object and entries added later are seen.
EngineCommands::EngineCommands(const CommandContext& context, const std::vector<Command>& commands,
                               const std::vector<QAction*>& items)
    : context_(context), commands_(commands), items_(items) {}

EngineCommands::~EngineCommands() = default;

// Works out the new value as text, the form SetOption takes, and passes it to SetOptions, which is
// where the session changes.
void EngineCommands::OptionItem(int option) {
    const engine::TOption& o = context_.Flow.Session().Options[option];
    std::string value;
    switch (o.Kind) {
        case engine::OptionCheck:
            // The new state is the opposite of the session's value and is not read from the menu's
            // check mark: Value 1 gives "false".
            value = o.Value != 0 ? "false" : "true";
            break;
        case engine::OptionString: {
            const auto text = context_.Ask.AskText(Q(o.Name), Q(o.Name), Q(o.Text));
            if (!text) {
                // After a cancelled question the item's caption is set again from the unchanged
                // option.
                UpdateCaptions();
                return;
            }
            value = text->toStdString();
            break;
        }
        // Every other kind is asked for as a whole number, within the option's own Min and Max.
        default: {
            const auto number = context_.Ask.AskInteger(
                Q(o.Name), Q(o.Name) + " (default " + QString::number(o.Default) + ")", o.Value,
                o.Min, o.Max);
            if (!number) return;
            value = std::to_string(*number);
            break;
        }
    }
    SetOptions({{std::string(o.Name), value}});
}

// The list is taken by value and moved into the closure, since WhenIdle may run it after the
// caller's list is gone. Menu items and the parameters dialog both change options through here, so
// settings, captions and dialog stay in step.
void EngineCommands::SetOptions(std::vector<std::pair<std::string, std::string>> changes) {
    TurnFlow& flow = context_.Flow;
    // The table and the book are not changed under a running search.
    flow.WhenIdle([this, &flow, changes = std::move(changes)] {
        // Each change stands alone: a refused one is shown as an error and the rest are still
        // applied.
        for (const auto& [name, value] : changes) {
            const std::string problem = flow.Session().SetOption(name, value);
            if (!problem.empty()) context_.Ui.ShowError(problem);
        }
        // The settings are copied back from the session and not from the requested values, so a
        // refused value is not stored.
        context_.Settings.Engine.Options.CopyValues(flow.Session().Options);
        UpdateCaptions();
        if (parameters_ != nullptr) parameters_->ShowValues();
    });
}

void EngineCommands::ShowParameters() {
    if (parameters_ == nullptr) {
        engine::EngineSession& session = context_.Flow.Session();
        TfEngineParameters::Hooks hooks;
        hooks.Change = [this](const std::vector<std::pair<std::string, std::string>>& changes) {
            SetOptions(changes);
        };
        hooks.ResetDefaults = [this, &session] {
            session.Options.ResetOptions();
            context_.Settings.Engine.Options.CopyValues(session.Options);
            UpdateCaptions();
        };
        // A pressed button is sent as its option's name with an empty value, and so also waits for
        // WhenIdle.
        hooks.Press = [this, &session](int option) {
            SetOptions({{std::string(session.Options[option].Name), std::string()}});
        };
        parameters_ = new TfEngineParameters(session.Options, std::move(hooks), &context_.Window);
        parameters_->setObjectName("EngineParameters");
        context_.KeepPlace(*parameters_, "fEngineParameters");
    }
    // Options can also change through the menu while the dialog is closed, so its values are read
    // again at each opening.
    parameters_->ShowValues();
    ShowInFront(*parameters_);
}

void EngineCommands::ShowEngines() {
    game::InstalledEngines& installed = context_.Settings.Engines;
    TfEnginesDialog dialog(installed, &context_.Window);
    dialog.setObjectName("Engines");
    if (dialog.exec() != QDialog::Accepted) return;
    // Engines that were removed or changed end; the others start again when next needed.
    if (!context_.Flow.EngineRunning()) context_.Flow.External().QuitAll();
}

void EngineCommands::ChooseAnalysisEngine() {
    game::InstalledEngines& installed = context_.Settings.Engines;
    // Row 0 is the program's own engine, so engine k of the list stands in row k + 1. Row 0 stays
    // preselected when no engine is stored or the stored name is no longer in the list.
    QStringList names{"Program"};
    int current = 0;
    const bool hasGame = context_.Flow.HasGame();
    const game::TGame& g = context_.Flow.Game().Game();
    for (const game::InstalledEngine& e : installed.List) {
        // Engines that do not play the game at hand are offered too: the choice stays for the
        // games they play.
        QString caption = Q(e.Name);
        if (hasGame && !engines::NotationFor(e.Protocol, e.Variants, g.Kind, g.Rules))
            caption += " (not for this game)";
        // The size is taken before the caption is added, so it is the row this engine is about to
        // get: with only "Program" in the list the first engine gets row 1.
        if (e.Name == installed.AnalysisEngine) current = static_cast<int>(names.size());
        names.push_back(caption);
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(&context_.Window, "Analysis Engine",
                                                 "Analyse with:", names, current, false, &ok);
    if (!ok) return;
    const int index = static_cast<int>(names.indexOf(chosen));
    // An empty name stands for the program's own engine. Row 3 is List[2], because of the
    // "Program" row in front.
    const std::string engine =
        index <= 0 ? std::string() : installed.List[static_cast<size_t>(index - 1)].Name;
    // Choosing the same engine again leaves a running analysis undisturbed.
    if (engine == installed.AnalysisEngine) return;
    installed.AnalysisEngine = engine;
    // An analysis under way goes on with the chosen engine.
    if (context_.Flow.EngineMode() == 1)
        context_.Flow.WhenIdle([this] { context_.Flow.StartEngine(1); });
}

void EngineCommands::ShowLog() {
    if (log_ == nullptr) {
        log_ = new TfEngineLog(context_.Flow.External(), &context_.Window);
        context_.KeepPlace(*log_, "fEngineLog");
    }
    ShowInFront(*log_);
}

// Brings the items that show an engine option up to date with the session. It has to run after
// every change of the options, since the items keep no link to them.
void EngineCommands::UpdateCaptions() {
    const engine::EngineOptions& options = context_.Flow.Session().Options;
    // The loop stops at the shorter vector, so it can also run before all items are made.
    for (size_t i = 0; i < commands_.size() && i < items_.size(); ++i) {
        QAction* a = items_[i];
        if (commands_[i].EngineOption < 0 || a == nullptr) continue;
        const engine::TOption& o = options[commands_[i].EngineOption];
        // The caption starts from the declared text each time, so an old value is not left in
        // front of the new one.
        QString caption = commands_[i].Caption;
        if (o.Kind == engine::OptionCheck) {
            // The blocker keeps setChecked from emitting toggled, so this refresh is not taken for
            // a click that switches the option.
            const QSignalBlocker block(a);
            a->setChecked(o.Value != 0);
        } else {
            const QString shown =
                o.Kind == engine::OptionString ? Q(o.Text) : QString::number(o.Value);
            // The value goes before the dots: "Depth..." with value 8 becomes "Depth (8)...".
            const bool dots = caption.endsWith("...");
            if (dots) caption.chop(3);
            caption += " (" + shown + ")" + (dots ? "..." : "");
        }
        a->setText(caption);
    }
}

void EngineCommands::AskHashPositions() {
    game::EngineSettings& engine = context_.Settings.Engine;
    // The question's limits are those of uint32_t, so the cast below loses nothing.
    const auto positions = context_.Ask.AskInteger("Hash Table Positions", "Positions",
                                                   engine.HashPositions, 0, UINT32_MAX);
    if (!positions) return;
    engine.HashPositions = static_cast<uint32_t>(*positions);
    TurnFlow& flow = context_.Flow;
    // The setting is stored at once, but the table is reallocated only when no search is using it.
    // If the hash table is off by then, only the setting has changed. The size is read when the
    // closure runs, so the latest answer counts.
    flow.WhenIdle([this, &flow, &engine] {
        if (!engine.HashTable || NoHash) return;
        engine::TranspositionTable& table = flow.Session().Table;
        table.UpdateHashMemoryLimit();
        table.AllocateHash(engine.HashPositions);
    });
}

void EngineCommands::CalculateSpeedMark() {
    TurnFlow& flow = context_.Flow;
    // The calculation takes the open game's rules, and a running engine would compete with it for
    // the processor.
    if (!flow.HasGame() || flow.EngineRunning()) return;
    context_.Ui.ShowStatus("Calculating speed mark...");
    // This runs to its end before the method goes on, so the status set above stands for the whole
    // calculation and is cleared before the result is shown.
    const std::string text = app::CalculateSpeedMark(flow.Rules());
    context_.Ui.ShowStatus("");
    context_.Ui.ShowInformation(text);
}

void EngineCommands::ApplyPriorities() {
    // Idle, Normal, High, Real time as nice values; real time is held to the highest a
    // process may ask for without privileges failing silently.
    static const int nice[4] = {19, 0, -10, -20};
    // The clamp keeps the index inside the table whatever the setting holds: 7 becomes 3 and -1
    // becomes 0.
    const int index = std::clamp(ProcessPriority, 0, 3);
    // Lower nice values mean higher priority, and negative ones normally need privileges. Failure
    // is therefore expected for indexes 2 and 3 and is told in the status line; the process then
    // keeps the priority it had.
    if (setpriority(PRIO_PROCESS, 0, nice[index]) != 0 && index >= 2) {
        context_.Ui.ShowStatus("The process priority could not be raised");
    }
}

}  // namespace tvx::app
