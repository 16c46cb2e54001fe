/*
 * Edits the list of external engines and the options stored for each. The list dialog changes a
 * working copy, and only its OK writes that back to the caller. Adding an engine or editing its
 * options first starts the program on a pool thread, while a nested event loop keeps the windows
 * alive; what the engine says of itself is copied out, and the process is handed to the pool again
 * to quit. The options dialog then builds its controls from that copy and returns only the values
 * that differ from the engine's defaults.
 */
#include "app/dialogs/enginesdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>

#include "app/core/qtext.h"
#include "app/dialogs/dialogs.h"
#include "engines/process.h"

namespace tvx::app {

namespace {

// The table's columns.
enum Column { NameColumn, CommandColumn, FolderColumn, ProtocolColumn, GamesColumn };

// The screen's free area, or a small one when there is no screen.
QRect ScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A program's path as one word of a command line: quoted when a shell would split or read it.
QString QuoteArgument(const QString& path) {
    // The characters that force quoting. A path without them is returned as it is, which keeps the
    // usual command line readable.
    static const QString special = " \t\"'\\$`*?[]{}()<>|;&#~";
    if (std::none_of(path.begin(), path.end(), [](QChar c) { return special.contains(c); }))
        return path;
    QString quoted = path;
    // A single quote cannot stand inside single quotes, so each one closes the quoted part, adds
    // an escaped quote and opens a new part: it's becomes 'it'\''s'.
    quoted.replace("'", "'\\''");
    return "'" + quoted + "'";
}

// Used for on/off words, combo values and the protocol's option names, where spelling may differ
// in case. Stored option names are matched exactly in ShowValues instead.
bool SameText(std::string_view a, std::string_view b) {
    return QString::compare(Q(a), Q(b), Qt::CaseInsensitive) == 0;
}

// The "Add Engine" dialog: the command line (typed, or a program chosen with "Browse..."), the
// working folder and the protocol. "&OK" is refused while the command line cannot be split.
class AddEngineDialog : public QDialog {
  public:
    // Puts the form together. The OK button leads to Check and not straight to accept, so the
    // dialog stays open until the command line could be split.
    explicit AddEngineDialog(QWidget* parent) : QDialog(parent) {
        setObjectName("AddEngine");
        setWindowTitle("Add Engine");
        command_ = new QLineEdit;
        command_->setObjectName("CommandLine");
        command_->setMinimumWidth(360);
        command_->setToolTip("The program and its arguments, as a shell would read them");
        folder_ = new QLineEdit;
        folder_->setObjectName("Folder");
        folder_->setToolTip("The folder the engine runs in; empty: the program's own");
        protocol_ = new QComboBox;
        protocol_->setObjectName("Protocol");
        // "Find out" must stay first: Protocol() goes by index 0 to return an empty name. The
        // other entries are handed on as they are written here, so their texts are values and not
        // just captions.
        protocol_->addItems({"Find out", "uci", "usi", "xboard"});
        protocol_->setToolTip("\"Find out\" tries the chess engine protocols in turn");
        auto* program = new QPushButton("&Browse...");
        program->setObjectName("BrowseProgram");
        auto* folder = new QPushButton("B&rowse...");
        folder->setObjectName("BrowseFolder");
        connect(program, &QPushButton::clicked, this, [this] { ChooseProgram(); });
        connect(folder, &QPushButton::clicked, this, [this] {
            const QString chosen =
                QFileDialog::getExistingDirectory(this, "Working Folder", folder_->text());
            // A cancelled folder dialog gives an empty name; the folder typed before is then kept.
            if (!chosen.isEmpty()) folder_->setText(chosen);
        });

        auto* grid = new QGridLayout;
        const auto row = [grid](int at, const QString& caption, QWidget* field, QWidget* button) {
            auto* label = new QLabel(caption);
            // The buddy makes the caption's "&" letter move the focus to the field.
            label->setBuddy(field);
            grid->addWidget(label, at, 0);
            grid->addWidget(field, at, 1);
            if (button != nullptr) grid->addWidget(button, at, 2);
        };
        row(0, "Co&mmand line:", command_, program);
        row(1, "Working &folder:", folder_, folder);
        row(2, "&Protocol:", protocol_, nullptr);
        grid->setColumnStretch(1, 1);

        auto* buttons = new QDialogButtonBox;
        QPushButton* ok = AddDialogButton(*buttons, "&OK", QDialogButtonBox::AcceptRole);
        AddDialogButton(*buttons, "&Cancel", QDialogButtonBox::RejectRole);
        ok->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { Check(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grid);
        layout->addStretch(1);
        layout->addWidget(buttons);
    }

    // Filled by Check alone, so it holds the split words only after the dialog was accepted.
    // CommandLine() gives the same line unsplit, which is the form kept in the list.
    const std::vector<std::string>& Arguments() const { return arguments_; }
    std::string CommandLine() const { return command_->text().trimmed().toStdString(); }
    std::filesystem::path Folder() const {
        return std::filesystem::path(folder_->text().trimmed().toStdString());
    }
    // Empty: found by the handshakes.
    std::string Protocol() const {
        return protocol_->currentIndex() <= 0 ? std::string()
                                              : protocol_->currentText().toStdString();
    }

  private:
    // The chosen path replaces the whole command line, with any arguments typed there, and is
    // quoted so that Check splits it back into one word. A folder the user has already entered is
    // not overwritten.
    void ChooseProgram() {
        const QString chosen = QFileDialog::getOpenFileName(this, "Engine Program");
        if (chosen.isEmpty()) return;
        command_->setText(QuoteArgument(chosen));
        // Engines look for their networks and books beside themselves.
        if (folder_->text().trimmed().isEmpty()) folder_->setText(QFileInfo(chosen).absolutePath());
    }
    // Splits the line and keeps the words for Arguments(). On failure it tells the reason, puts
    // the focus back into the field and leaves the dialog open with the input intact.
    void Check() {
        std::string problem;
        const auto words = engines::SplitCommandLine(command_->text().toStdString(), &problem);
        if (!words) {
            QMessageBox::warning(this, windowTitle(),
                                 "The command line cannot be read: " + Q(problem));
            command_->setFocus();
            return;
        }
        arguments_ = *words;
        accept();
    }

    QLineEdit* command_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QComboBox* protocol_ = nullptr;
    std::vector<std::string> arguments_;
};

// The threads engines start and end on. Not Qt's global pool: its threads also draw the
// windows' pictures, and a handshake that waits there would hold the painting with it. Owned by
// the application, which waits for every thread as it ends, so an abandoned start never outlives
// the program.
QThreadPool& EngineThreads() {
    // The pool belongs to the application object, and the QPointer turns null when that object
    // deletes it. A later call under a new application object then makes a new pool instead of
    // using a dangling pointer.
    static QPointer<QThreadPool> pool;
    if (pool.isNull()) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(8);  // abandoned starts never keep a new one waiting
    }
    return *pool;
}

// A dialog that says when it goes away, whichever way it was closed (a button, Esc, the
// window's close button).
class BusyDialog : public QDialog {
  public:
    using QDialog::QDialog;
    // Called after each hide, including a hide() from code, so it must bear being called more than
    // once. What it captures has to live as long as the dialog can be hidden.
    std::function<void()> Hidden;

  protected:
    void hideEvent(QHideEvent* event) override {
        QDialog::hideEvent(event);
        if (Hidden) Hidden();
    }
};

// Whole numbers of a spin option's texts; none for other text.
std::optional<int64_t> ReadInteger(const std::string& text) {
    // Blanks around the number are allowed; an empty text is no number and gives none, not zero.
    bool ok = false;
    const qlonglong value = Q(text).trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// A spin option's limits as a number box holds them.
std::pair<int, int> SpinRange(const engines::EngineOption& option) {
    // An engine may name limits beyond an int, which the number box cannot hold: a maximum of
    // 8589934592 becomes 2147483647.
    const auto hold = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
    };
    const int low = hold(option.Min);
    // The upper limit is never below the lower one, so limits of 5 and 3 become 5 and 5.
    // SpinDefault needs this, because std::clamp is undefined for reversed limits.
    return {low, std::max(low, hold(option.Max))};
}

// A spin option's default held to its limits (its minimum when it names none).
int SpinDefault(const engines::EngineOption& option) {
    const auto [low, high] = SpinRange(option);
    const auto read = ReadInteger(option.Default);
    // With limits 1 to 100, a default of "500" gives 100, and an empty or unreadable one gives 1.
    return read ? static_cast<int>(std::clamp<int64_t>(*read, low, high)) : low;
}

// "true" in any case and "1" count as on; every other text, the empty one included, counts as off.
bool IsTrue(std::string_view text) {
    return SameText(text, "true") || text == "1";
}

}  // namespace

// Starts the engine on a pool thread and waits in a local event loop, so the caller gets an
// ordinary return value while the windows still paint. Returns none when the user gave up waiting,
// a Problem without an Engine when the start failed, and an Engine otherwise.
std::optional<StartedEngine> StartEngineLive(QWidget* parent, const engines::EngineCommand& command,
                                             int handshakeMs) {
    // The worker's own: the engine and the copy of the command live as long as the worker
    // needs them, also after the caller stopped waiting.
    auto attempt = std::make_shared<StartedEngine>();
    attempt->Engine = std::make_unique<engines::ExternalEngine>();
    QFuture<void> future = QtConcurrent::run(&EngineThreads(), [attempt, command, handshakeMs] {
        attempt->Problem = attempt->Engine->Start(command, handshakeMs);
        // A failed start is cleaned up here on the worker, so that the windows do not wait for the
        // process to end.
        if (!attempt->Problem.empty()) attempt->Engine->Quit(500);
    });

    QFutureWatcher<void> watcher;
    QEventLoop loop;
    // Connected before setFuture, so that a start that ends very quickly cannot finish unnoticed.
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // A busy bar (a handshake has no measure of its progress) and Cancel; Esc and closing
    // the window cancel too. No other window takes a command while the engine starts.
    BusyDialog busy(parent);
    busy.setObjectName("EngineStart");
    busy.setWindowTitle("Engines");
    busy.setWindowModality(Qt::ApplicationModal);
    // Only the file name is shown, without its folders. The test for an empty list is needed
    // because front() on one is undefined.
    const QString program =
        command.Arguments.empty()
            ? QString()
            : Q(std::filesystem::path(command.Arguments.front()).filename().string());
    auto* label = new QLabel(QString("Starting the engine %1...").arg(program));
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setMinimumWidth(280);
    auto* buttons = new QDialogButtonBox;
    AddDialogButton(*buttons, "&Cancel", QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &busy, &QDialog::reject);
    auto* layout = new QVBoxLayout(&busy);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(buttons);
    // Captures the loop by reference; busy is declared after loop and so is destroyed before it.
    busy.Hidden = [&loop] { loop.quit(); };
    // A start that is already over shows no box. If it ends between this test and exec(), the
    // watcher's signal still waits as an event for this thread and ends the loop at once.
    if (!future.isFinished()) {
        busy.show();
        loop.exec();
    }
    busy.hide();
    // The loop ends for two reasons, a finished start or a hidden box, and only the future tells
    // which. The attempt may be read below this line alone, because until the future is finished
    // the worker still writes to it. After a cancel, the worker's shared pointer keeps the engine
    // alive until the worker is done.
    if (!future.isFinished()) return std::nullopt;  // cancelled; the worker ends it alone

    StartedEngine result;
    result.Problem = attempt->Problem;
    // On failure the engine stays in the attempt, so callers can take an empty Engine as the sign
    // that the start failed.
    if (result.Problem.empty()) result.Engine = std::move(attempt->Engine);
    return result;
}

void QuitEngineLater(std::unique_ptr<engines::ExternalEngine> engine) {
    if (!engine) return;
    // The pool stores the task as a copyable function, which cannot hold a unique_ptr; the shared
    // one also keeps the engine alive until Quit has returned. The caller goes on without waiting.
    std::shared_ptr<engines::ExternalEngine> shared(std::move(engine));
    EngineThreads().start([shared] { shared->Quit(500); });
}

// ----- the Engines dialog -----

TfEnginesDialog::TfEnginesDialog(game::InstalledEngines& engines, QWidget* parent, int handshakeMs)
    : QDialog(parent), engines_(engines), working_(engines), handshakeMs_(handshakeMs) {
    setObjectName("Engines");
    setWindowTitle("Engines");
    table_ = new QTreeWidget;
    table_->setObjectName("EngineList");
    table_->setRootIsDecorated(false);
    table_->setUniformRowHeights(true);
    table_->setHeaderLabels({"Name", "Command", "Folder", "Protocol", "Games"});
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->header()->setStretchLastSection(true);
    // Runs whenever the current row changes, and uses remove_ and options_. Both are set further
    // down, before ShowList puts the first row into the table.
    connect(table_, &QTreeWidget::currentItemChanged, this, [this] {
        const bool chosen = SelectedRow() >= 0;
        remove_->setEnabled(chosen);
        options_->setEnabled(chosen);
    });

    auto button = [this](const QString& name, const QString& text, void (TfEnginesDialog::*run)()) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        // Buttons in a dialog take the Enter key when they have the focus; switching that off
        // keeps Enter for OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, run);
        return b;
    };
    QPushButton* add = button("Add", "&Add...", &TfEnginesDialog::Add);
    remove_ = button("Remove", "&Remove", &TfEnginesDialog::Remove);
    options_ = button("Options", "&Options...", &TfEnginesDialog::EditOptions);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add, remove_, options_})
        side->addWidget(b);
    side->addStretch(1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = AddDialogButton(*buttons, "&OK", QDialogButtonBox::AcceptRole);
    AddDialogButton(*buttons, "&Cancel", QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The only place where the caller's list is written. Additions, removals and option
        // changes all live in working_ until here, so Cancel drops them together.
        engines_ = working_;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(table_, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
    ShowList(0);

    // Wide enough for every column of the list as it is, within the screen.
    int columns = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < table_->columnCount(); ++c) {
        table_->resizeColumnToContents(c);
        columns += table_->columnWidth(c);
    }
    const int width = columns + side->sizeHint().width() + 3 * layout->spacing() + 24;
    resize(std::clamp(width, 640, ScreenArea().width() * 9 / 10), 360);
}

QString TfEnginesDialog::GamesText(const game::InstalledEngine& engine) {
    // An engine that named no variants is listed by its protocol: shogi for "usi", chess for the
    // others.
    if (engine.Variants.empty()) return engine.Protocol == "usi" ? "shogi" : "chess";
    QStringList variants;
    for (const std::string& v : engine.Variants)
        variants << Q(v);
    return variants.join(", ");
}

// Names have to be unique because other settings, such as AnalysisEngine, refer to an engine by
// name. If "Fish" and "Fish (2)" are in the list, a further "Fish" becomes "Fish (3)". The search
// ends because the list is finite, and the comparison minds the case.
std::string TfEnginesDialog::UniqueName(const std::vector<game::InstalledEngine>& list,
                                        const std::string& name) {
    const auto taken = [&list](const std::string& candidate) {
        return std::any_of(list.begin(), list.end(), [&candidate](const game::InstalledEngine& e) {
            return e.Name == candidate;
        });
    };
    if (!taken(name)) return name;
    for (int n = 2;; ++n) {
        std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!taken(candidate)) return candidate;
    }
}

// Rebuilds the table from working_ in list order, so that a table row is also an index into the
// list; call it after each change to the list. The wanted row is clamped: after removing the last
// of three engines, row 2 becomes row 1.
void TfEnginesDialog::ShowList(int select) {
    table_->clear();
    for (const game::InstalledEngine& e : working_.List) {
        auto* item = new QTreeWidgetItem(
            {Q(e.Name), Q(e.Command), Q(e.Folder.string()), Q(e.Protocol), GamesText(e)});
        for (int column = 0; column < table_->columnCount(); ++column)
            item->setToolTip(column, item->text(column));
        table_->addTopLevelItem(item);
    }
    const int count = table_->topLevelItemCount();
    // An empty list has no row to select, and clamping to 0..-1 would be undefined.
    if (count > 0) table_->setCurrentItem(table_->topLevelItem(std::clamp(select, 0, count - 1)));
    // Set here as well as in the signal handler, so the buttons are right also when the list is
    // empty and no row becomes current.
    const bool chosen = SelectedRow() >= 0;
    remove_->setEnabled(chosen);
    options_->setEnabled(chosen);
}

int TfEnginesDialog::SelectedRow() const {
    const int row = table_->currentIndex().row();
    // Checked against the list and not the table, because the list can be shorter for a moment,
    // between an erase and the ShowList that follows it.
    return row >= 0 && row < static_cast<int>(working_.List.size()) ? row : -1;
}

// Joins the two ways of getting no engine: a cancel returns none silently, and a failed start does
// so after a message. A returned value therefore holds a running engine.
std::optional<StartedEngine> TfEnginesDialog::StartOrTell(const engines::EngineCommand& command) {
    std::optional<StartedEngine> started = StartEngineLive(this, command, handshakeMs_);
    if (!started) return std::nullopt;
    if (!started->Engine) {
        QMessageBox::warning(this, windowTitle(),
                             "The engine did not start: " + Q(started->Problem));
        return std::nullopt;
    }
    return started;
}

// Starts the program once to prove that it runs and to learn its name, protocol and variants.
// Nothing enters the list when the dialog is cancelled or the start fails.
void TfEnginesDialog::Add() {
    AddEngineDialog ask(this);
    if (ask.exec() != QDialog::Accepted) return;
    const engines::EngineCommand command{ask.Arguments(), ask.Folder(), ask.Protocol(), {}};
    std::optional<StartedEngine> started = StartOrTell(command);
    if (!started) return;
    game::InstalledEngine engine;
    engine.Name = UniqueName(working_.List, started->Engine->Name());
    engine.Command = ask.CommandLine();
    engine.Folder = ask.Folder();
    // The protocol the engine answered to is stored, not the choice in the dialog, so "Find out"
    // leaves a definite one behind for the next start.
    engine.Protocol = started->Engine->Protocol();
    engine.Variants = started->Engine->Identity().Variants;
    // Everything needed from the engine has to be copied before this line, which gives it away.
    QuitEngineLater(std::move(started->Engine));
    working_.List.push_back(std::move(engine));
    ShowList(static_cast<int>(working_.List.size()) - 1);
}

void TfEnginesDialog::Remove() {
    const int row = SelectedRow();
    if (row < 0) return;
    const std::string name = working_.List[static_cast<size_t>(row)].Name;
    const auto answer = QMessageBox::question(this, windowTitle(),
                                              QString("Remove the engine \"%1\"?").arg(Q(name)),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    // The setting refers to the engine by name and would otherwise point to one that is no longer
    // in the list.
    if (working_.AnalysisEngine == name) working_.AnalysisEngine.clear();
    working_.List.erase(working_.List.begin() + row);
    ShowList(row);
}

void TfEnginesDialog::EditOptions() {
    const int row = SelectedRow();
    if (row < 0) return;
    // A copy: the list is not touched while the engine starts and the options are shown, but
    // the entry is written back by its row only at the end.
    const game::InstalledEngine engine = working_.List[static_cast<size_t>(row)];
    std::string problem;
    // The list keeps the command as one line, so it is split again for each start, and a line that
    // no longer splits ends the edit with a message.
    const auto arguments = engines::SplitCommandLine(engine.Command, &problem);
    if (!arguments) {
        QMessageBox::warning(this, windowTitle(), "The engine did not start: " + Q(problem));
        return;
    }
    // Started without the stored options: the dialog shows the engine's own defaults beside
    // them, and a stored option the engine no longer has must not keep it from starting.
    const engines::EngineCommand command{*arguments, engine.Folder, engine.Protocol, {}};
    std::optional<StartedEngine> started = StartOrTell(command);
    if (!started) return;
    // A copy, because the engine that owns the options is given away in the next line, before the
    // dialog opens.
    const std::vector<engines::EngineOption> offered = started->Engine->Identity().Options;
    QuitEngineLater(std::move(started->Engine));
    TfEngineOptions dialog(Q(engine.Name), offered, engine.Options, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // Replaces the stored options as a whole. Names the dialog did not show are not carried over,
    // which also clears options that the engine no longer offers.
    working_.List[static_cast<size_t>(row)].Options = dialog.Changed();
    ShowList(row);
}

// ----- an engine's options -----

std::vector<engines::EngineOption> TfEngineOptions::Shown(
    const std::vector<engines::EngineOption>& all) {
    // Of the chess engine protocol's own options a person sets only the strength and the
    // win/draw/loss figures; the program sets the others as a game or an analysis needs them.
    static const char* const personal[] = {"UCI_LimitStrength", "UCI_Elo", "UCI_ShowWDL"};
    std::vector<engines::EngineOption> shown;
    for (const engines::EngineOption& o : all) {
        // The prefix decides which options belong to the protocol: "Hash" is kept as the engine's
        // own, "UCI_Elo" because it is in the list above, and "UCI_Chess960" is left out.
        const bool protocols = Q(o.Name).startsWith("UCI_", Qt::CaseInsensitive);
        if (protocols && std::none_of(std::begin(personal), std::end(personal),
                                      [&o](const char* p) { return SameText(o.Name, p); }))
            continue;
        shown.push_back(o);
    }
    return shown;
}

// Makes one control for each shown option, in the same order as options_. ShowValues, Value and
// Changed cast a control by its option's Kind without a check, so a kind must keep the widget
// class it gets here.
TfEngineOptions::TfEngineOptions(const QString& engineName,
                                 const std::vector<engines::EngineOption>& offered,
                                 const std::vector<std::pair<std::string, std::string>>& stored,
                                 QWidget* parent)
    : QDialog(parent), options_(Shown(offered)) {
    using Type = engines::EngineOption::Type;
    setObjectName("EngineOptions");
    setWindowTitle(QString("Options of %1").arg(engineName));

    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    controls_.assign(options_.size(), nullptr);
    for (size_t i = 0; i < options_.size(); ++i) {
        const engines::EngineOption& o = options_[i];
        const QString name = Q(o.Name);
        QWidget* control = nullptr;
        QString hint = "Default: " + Q(o.Default);
        switch (o.Kind) {
            case Type::Spin: {
                auto* box = new QSpinBox;
                // The range is set before any value, since the box holds later values to it.
                const auto [low, high] = SpinRange(o);
                box->setRange(low, high);
                hint = QString("Default: %1 (%2 to %3)").arg(SpinDefault(o)).arg(low).arg(high);
                control = box;
                break;
            }
            case Type::Check:
                control = new QCheckBox;
                hint = QString("Default: ") + (IsTrue(o.Default) ? "on" : "off");
                break;
            case Type::Combo: {
                auto* list = new QComboBox;
                for (const std::string& v : o.Values)
                    list->addItem(Q(v));
                // The search ignores case, so a default that differs only in case from an offered
                // value is not added a second time.
                if (list->findText(Q(o.Default), Qt::MatchFixedString) < 0 && !o.Default.empty())
                    list->addItem(Q(o.Default));  // an engine that names a default it lacks
                control = list;
                break;
            }
            case Type::Button: {
                auto* button = new QPushButton(name);
                // Shown so that the list of options is complete, but it carries no value:
                // ShowValues skips it and Changed never reports it.
                button->setEnabled(false);
                hint = "Acts on a running engine only";
                control = button;
                break;
            }
            default:
                control = new QLineEdit;
                break;
        }
        control->setObjectName(name);
        control->setToolTip(hint);
        // A button already bears the option's name, so it gets no label.
        if (o.Kind != Type::Button) {
            auto* label = new QLabel(name);
            label->setBuddy(control);
            label->setToolTip(hint);
            grid->addWidget(label, static_cast<int>(i), 0);
        }
        grid->addWidget(control, static_cast<int>(i), 1);
        controls_[i] = control;
    }
    if (options_.empty()) grid->addWidget(new QLabel("The engine offers no options to set."), 0, 0);
    // A row below the last option takes the spare height, so that a few options stay together at
    // the top.
    grid->setRowStretch(static_cast<int>(options_.size()) + 1, 1);

    // Many options scroll; the area is as wide as its rows and at most most of the screen high.
    auto* scroll = new QScrollArea;
    scroll->setObjectName("OptionsArea");
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QSize wanted = page->sizeHint();
    const int frame = 2 * scroll->frameWidth();
    // Sideways scrolling is switched off, so the width has to hold the whole page, the frame and
    // the vertical scroll bar, or the controls would be cut off.
    scroll->setMinimumWidth(wanted.width() + frame +
                            scroll->verticalScrollBar()->sizeHint().width());
    // At most six tenths of the free screen height: of 768 pixels, 460. A shorter page asks only
    // for its own height.
    scroll->setMinimumHeight(std::min(wanted.height() + frame, ScreenArea().height() * 6 / 10));

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = AddDialogButton(*buttons, "&OK", QDialogButtonBox::AcceptRole);
    AddDialogButton(*buttons, "&Cancel", QDialogButtonBox::RejectRole);
    QPushButton* defaults = AddDialogButton(*buttons, "&Default", QDialogButtonBox::ResetRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty list means that nothing is stored, so every option falls back to its default. Only
    // the controls change; the caller takes the values after OK.
    connect(defaults, &QPushButton::clicked, this, [this] { ShowValues({}); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    ShowValues(stored);
}

void TfEngineOptions::ShowValues(const std::vector<std::pair<std::string, std::string>>& values) {
    using Type = engines::EngineOption::Type;
    for (size_t i = 0; i < options_.size(); ++i) {
        const engines::EngineOption& o = options_[i];
        // Names must match exactly, and of two entries with the same name the first counts.
        // Entries for options that are not shown are ignored.
        const auto found = std::find_if(values.begin(), values.end(),
                                        [&o](const auto& v) { return v.first == o.Name; });
        const std::string value = found != values.end() ? found->second : o.Default;
        QWidget* control = controls_[i];
        switch (o.Kind) {
            case Type::Spin: {
                auto* box = static_cast<QSpinBox*>(control);
                const auto read = ReadInteger(value);
                // Held to an int here and to the option's range by the box: with limits 1 to 1024
                // a stored "4096" shows as 1024. Text that is no number shows the default.
                box->setValue(read ? static_cast<int>(std::clamp<int64_t>(*read, INT_MIN, INT_MAX))
                                   : SpinDefault(o));
                break;
            }
            case Type::Check:
                static_cast<QCheckBox*>(control)->setChecked(IsTrue(value));
                break;
            case Type::Combo: {
                auto* list = static_cast<QComboBox*>(control);
                // Tries the stored value, then the default, then the first entry, so a value the
                // engine has dropped still leaves a valid choice. Case is ignored.
                int index = list->findText(Q(value), Qt::MatchFixedString);
                if (index < 0) index = list->findText(Q(o.Default), Qt::MatchFixedString);
                list->setCurrentIndex(std::max(index, 0));
                break;
            }
            case Type::String:
                static_cast<QLineEdit*>(control)->setText(Q(value));
                break;
            case Type::Button:
                break;
        }
    }
}

// The control's state as text in the form kept with the engine. A button has no value and gives an
// empty text.
std::string TfEngineOptions::Value(size_t index) const {
    using Type = engines::EngineOption::Type;
    const engines::EngineOption& o = options_[index];
    QWidget* control = controls_[index];
    switch (o.Kind) {
        case Type::Spin:
            return std::to_string(static_cast<QSpinBox*>(control)->value());
        case Type::Check: {
            // In the words the engine used for its default.
            const bool on = static_cast<QCheckBox*>(control)->isChecked();
            // An engine whose default is "0" or "1" gets numbers back; any other default, also an
            // empty one, gets "true" or "false".
            if (o.Default == "0" || o.Default == "1") return on ? "1" : "0";
            return on ? "true" : "false";
        }
        case Type::Combo:
            return static_cast<QComboBox*>(control)->currentText().toStdString();
        case Type::String:
            return static_cast<QLineEdit*>(control)->text().toStdString();
        case Type::Button:
            break;
    }
    return {};
}

// Lists only what differs from the defaults, so an option set back to its default leaves the
// stored list. Each kind is compared by meaning rather than by spelling, except for free text.
std::vector<std::pair<std::string, std::string>> TfEngineOptions::Changed() const {
    using Type = engines::EngineOption::Type;
    std::vector<std::pair<std::string, std::string>> changed;
    for (size_t i = 0; i < options_.size(); ++i) {
        const engines::EngineOption& o = options_[i];
        const std::string value = Value(i);
        bool same = false;
        switch (o.Kind) {
            case Type::Spin:
                // Compared with the default as the box can show it: a default of "500" with limits
                // 1 to 100 appears as 100, and leaving it there is no change.
                same = static_cast<QSpinBox*>(controls_[i])->value() == SpinDefault(o);
                break;
            case Type::Check:
                same = IsTrue(value) == IsTrue(o.Default);
                break;
            case Type::Combo:
                // An engine may write its default in another case than in its list of values; that
                // alone is no change.
                same = SameText(value, o.Default);
                break;
            case Type::String:
                same = value == o.Default;
                break;
            case Type::Button:
                same = true;  // nothing to keep
                break;
        }
        if (!same) changed.emplace_back(o.Name, value);
    }
    return changed;
}

}  // namespace tvx::app
