#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engines/external.h"
#include "game/settings.h"

class QPushButton;
class QTreeWidget;
class QWidget;

namespace tvx::app {

// How long an engine may take over its handshake when it is started from a dialog. Finding
// its protocol tries the chess engine protocol for at most 3 s before this.
constexpr int EngineHandshakeMs = 10000;

// An engine started from the desktop program: ready to be asked, or why it did not start.
struct StartedEngine {
    std::unique_ptr<engines::ExternalEngine> Engine;  // null when it did not start
    std::string Problem;
};

// Starts an engine of another program without freezing the windows: the start and its
// handshake run on a worker thread while a busy dialog over parent says what is started and
// offers "Cancel". None when the person cancelled: the abandoned start ends on the worker with
// its own engine and command (nothing of the caller's is used there), and the application waits
// for that thread as it ends.
std::optional<StartedEngine> StartEngineLive(QWidget* parent, const engines::EngineCommand& command,
                                             int handshakeMs = EngineHandshakeMs);

// Ends an engine on a worker thread, so that an engine slow to quit never holds the windows.
void QuitEngineLater(std::unique_ptr<engines::ExternalEngine> engine);

// The "Engines" dialog: the engines of other programs the person has installed, in a table
// (name, command line, working folder, protocol, the games they play), with buttons to add one
// (its command line, folder and protocol; it is started to learn its name, protocol and games),
// remove one and set its options (it is started to learn them). The dialog works on a copy of
// the list: "&OK" writes it back, "&Cancel" leaves the list as it was.
class TfEnginesDialog : public QDialog {
    Q_OBJECT

  public:
    // handshakeMs: how long a started engine may take over its handshake.
    explicit TfEnginesDialog(game::InstalledEngines& engines, QWidget* parent = nullptr,
                             int handshakeMs = EngineHandshakeMs);

    // The list as the dialog shows it, before OK.
    const game::InstalledEngines& Working() const { return working_; }
    QTreeWidget* Table() const { return table_; }

    // What the Games column says of an engine: its variants, or the game of its protocol when
    // it announced none.
    static QString GamesText(const game::InstalledEngine& engine);
    // name, or name with " (2)", " (3)", ... when the list holds it already.
    static std::string UniqueName(const std::vector<game::InstalledEngine>& list,
                                  const std::string& name);

  private:
    void ShowList(int select);
    int SelectedRow() const;
    void Add();
    void Remove();
    void EditOptions();
    std::optional<StartedEngine> StartOrTell(const engines::EngineCommand& command);

    game::InstalledEngines& engines_;
    game::InstalledEngines working_;
    int handshakeMs_;
    QTreeWidget* table_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* options_ = nullptr;
};

// The options an engine offers as controls: a number box for a number, a check box for a
// switch, a list for a choice, an edit for a text; the engine's buttons are shown disabled
// (they act on a running engine). Options of the chess engine protocol that the program sets
// itself (the variant, Chess960, the analysis mode, the opponent, ...) are left out. The values
// start from the stored ones, or the engine's defaults; "&Default" puts every control back to
// the engine's default.
class TfEngineOptions : public QDialog {
    Q_OBJECT

  public:
    TfEngineOptions(const QString& engineName, const std::vector<engines::EngineOption>& offered,
                    const std::vector<std::pair<std::string, std::string>>& stored,
                    QWidget* parent = nullptr);

    // The options a person sets, in the engine's order.
    static std::vector<engines::EngineOption> Shown(const std::vector<engines::EngineOption>& all);
    // The controls' values that differ from the engine's defaults, in the engine's order.
    std::vector<std::pair<std::string, std::string>> Changed() const;

  private:
    void ShowValues(const std::vector<std::pair<std::string, std::string>>& values);
    std::string Value(size_t index) const;

    std::vector<engines::EngineOption> options_;
    std::vector<QWidget*> controls_;  // by option, named after it
};

}  // namespace tvx::app
