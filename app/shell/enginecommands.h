#pragma once

#include <QPointer>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/commandcontext.h"

class QAction;

namespace tvx::app {

struct Command;
class TfEngineLog;
class TfEngineParameters;

// The commands of the Engine menu: the engine options (each item shows its option's value in
// its caption or check mark), the "Engine Parameters" window, the hash table's size, the
// process priority, the speed mark, and the engines of other programs (the installed ones, the
// one that analyses, their log).
class EngineCommands {
  public:
    // The items are the main window's command table and each command's item, read when the
    // captions are brought up to date.
    EngineCommands(const CommandContext& context, const std::vector<Command>& commands,
                   const std::vector<QAction*>& items);
    ~EngineCommands();

    // An option's item: a check option switches, a string or number option is asked for.
    void OptionItem(int option);
    // Sets engine options by name and value text once the engine is idle, and keeps the
    // settings, the items and the parameters window in step.
    void SetOptions(std::vector<std::pair<std::string, std::string>> changes);
    void ShowParameters();
    // The option items' captions and check marks from the engine's option values.
    void UpdateCaptions();
    void AskHashPositions();
    void CalculateSpeedMark();
    // The process priority as ProcessPriority says (0 idle, 1 normal, 2 high, 3 real time).
    void ApplyPriorities();
    // "Engines...": the installed engines of other programs.
    void ShowEngines();
    // "Analysis Engine...": the program's own engine or an installed one analyses.
    void ChooseAnalysisEngine();
    // "Engine Log": the lines exchanged with the engines of other programs.
    void ShowLog();

    // The hash table stays off for this run (the command line's NoHash).
    bool NoHash = false;
    // The priorities the Others menu chooses, as the settings keep them.
    int ProcessPriority = 1;
    int MainThreadPriority = 3;
    int EngineThreadPriority = 3;

  private:
    const CommandContext& context_;
    const std::vector<Command>& commands_;
    const std::vector<QAction*>& items_;
    QPointer<TfEngineParameters> parameters_;
    QPointer<TfEngineLog> log_;
};

}  // namespace tvx::app
