// The "Engines" dialog driven through its buttons, the dialogs it opens answered from a script,
// with the scripted engines of tests/engines/fixtures and, where installed, Stockfish.

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <functional>

#include "app/dialogs/enginesdialog.h"

using namespace tvx;
using Options = std::vector<std::pair<std::string, std::string>>;

namespace {

// A scripted engine's command line: its program, and its log (none) and mode when given.
QString FixtureCommand(const char* script, const char* mode = nullptr) {
    const QString program = QString("'%1/%2'").arg(TVX_ENGINE_FIXTURES, script);
    return mode == nullptr ? program : program + " '' " + mode;
}

// Stockfish on the search path or where the distribution installs it; empty when absent.
QString Stockfish() {
    QString found = QStandardPaths::findExecutable("stockfish");
    if (found.isEmpty()) found = QStandardPaths::findExecutable("stockfish", {"/usr/games"});
    return found;
}

// Answers the modal windows the dialog opens, in order: each step waits for a modal window of
// its name (an object name, or a class name such as "QMessageBox") and acts on it. A window
// that no step expects is closed after a while, so that a fault ends the test instead of
// hanging it; Unexpected names it.
class ModalScript {
  public:
    struct Step {
        QString Name;
        std::function<void(QWidget*)> Act;
    };
    explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
        waiting_.start();
    }
    bool Done() const { return steps_.empty(); }
    QStringList Unexpected;

  private:
    void Poll() {
        // The windows are looked for among the shown ones.
        QWidget* found = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!steps_.empty() && w->isVisible() && w != last_ &&
                (w->objectName() == steps_.front().Name ||
                 w->inherits(steps_.front().Name.toLatin1().constData())))
                found = w;
        }
        if (found != nullptr) {
            // Acted on from a call of its own: an action that opens the next modal window
            // waits in it, and this timer must go on meanwhile.
            QTimer::singleShot(0, found, [act = steps_.front().Act, found] { act(found); });
            steps_.pop_front();
            last_ = found;
            waiting_.restart();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            waiting_.restart();
            return;
        }
        // The busy dialog of a start may stay up for the handshake's time.
        if (waiting_.elapsed() > 15000) {
            Unexpected << modal->objectName() + " " + modal->metaObject()->className();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            waiting_.restart();
        }
    }
    std::deque<Step> steps_;
    QPointer<QWidget> last_;
    QTimer timer_;
    QElapsedTimer waiting_;
};

template <typename W>
W* Child(QWidget* parent, const char* name) {
    auto* w = parent->findChild<W*>(name);
    if (w == nullptr) qFatal("no control %s", name);
    return w;
}

void Click(QWidget* parent, const char* button) {
    QPushButton* b = Child<QPushButton>(parent, button);
    if (!b->isVisible() || !b->isEnabled()) qFatal("%s cannot be clicked", button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The "Add Engine" step: the command line, and the protocol chosen from its list.
ModalScript::Step FillAdd(const QString& command, const QString& protocol = "Find out") {
    return {"AddEngine", [command, protocol](QWidget* w) {
                Child<QLineEdit>(w, "CommandLine")->setText(command);
                auto* list = Child<QComboBox>(w, "Protocol");
                list->setCurrentIndex(list->findText(protocol));
                if (list->currentText() != protocol) qFatal("no protocol %s", qPrintable(protocol));
                Click(w, "OK");
            }};
}

// A message box step: its text is kept, then the button is pressed.
ModalScript::Step Answer(QStringList& texts, QMessageBox::StandardButton button) {
    return {"QMessageBox", [&texts, button](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                texts << box->text();
                box->button(button)->click();
            }};
}

// The dialog, shown so its buttons can be clicked, over a list of its own.
struct Fixture {
    game::InstalledEngines Engines;
    std::unique_ptr<app::TfEnginesDialog> Dialog;

    explicit Fixture(game::InstalledEngines engines = {}, int handshakeMs = 2000)
        : Engines(std::move(engines)) {
        Dialog = std::make_unique<app::TfEnginesDialog>(Engines, nullptr, handshakeMs);
        Dialog->show();
    }
    const std::vector<game::InstalledEngine>& Working() const { return Dialog->Working().List; }
    // Clicks a button of the dialog while the script answers what it opens.
    void Run(const char* button, std::deque<ModalScript::Step> steps) {
        ModalScript script(std::move(steps));
        Click(Dialog.get(), button);
        QVERIFY2(script.Done(), button);
        QVERIFY2(script.Unexpected.isEmpty(), qPrintable(script.Unexpected.join(", ")));
    }
    void Select(int row) { Dialog->Table()->setCurrentItem(Dialog->Table()->topLevelItem(row)); }
};

game::InstalledEngine ScriptedUci() {
    game::InstalledEngine e;
    e.Name = "Scripted Engine 1.0";
    e.Command = FixtureCommand("uci-engine.sh").toStdString();
    e.Protocol = "uci";
    return e;
}

}  // namespace

class EnginesDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void StoredEnginesFillTheTable();
    void AddFindsNameProtocolAndGames_data();
    void AddFindsNameProtocolAndGames();
    void AddedNameIsMadeUniqueAndOnlyOkStores();
    void EngineThatDoesNotStartIsToldAndNotAdded_data();
    void EngineThatDoesNotStartIsToldAndNotAdded();
    void UnreadableCommandLineIsRefused();
    void CancelAbandonsTheStart_data();
    void CancelAbandonsTheStart();
    void OptionsShownAsControlsAndOnlyChangesStored();
    void StockfishOptionsLeaveOutTheProgramsOwn();
    void RemoveAsksAndClearsTheAnalysisEngine();
};

void EnginesDialogTest::StoredEnginesFillTheTable() {
    game::InstalledEngines stored;
    stored.List = {
        {"Variant Engine 3",
         "engines/variant-engine --threads 2",
         "engines",
         "uci",
         {"chess", "crazyhouse", "atomic", "giveaway", "horde", "kingofthehill"},
         {}},
        {"Shogi Engine", "shogi-engine", "", "usi", {}, {}},
        {"Board Engine", "board-engine xboard", "", "xboard", {}, {{"Hash", "64"}}},
    };
    Fixture f(stored);
    QCOMPARE(f.Dialog->windowTitle(), QString("Engines"));
    QTreeWidget* table = f.Dialog->Table();
    const QStringList headers = {"Name", "Command", "Folder", "Protocol", "Games"};
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(table->headerItem()->text(c), headers[c]);
    const QStringList rows[] = {
        {"Variant Engine 3", "engines/variant-engine --threads 2", "engines", "uci",
         "chess, crazyhouse, atomic, giveaway, horde, kingofthehill"},
        {"Shogi Engine", "shogi-engine", "", "usi", "shogi"},
        {"Board Engine", "board-engine xboard", "", "xboard", "chess"},
    };
    QCOMPARE(table->topLevelItemCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < headers.size(); ++c)
            QCOMPARE(table->topLevelItem(r)->text(c), rows[r][c]);

    // Every column is as wide as its longest text: nothing is cut off.
    QCoreApplication::processEvents();
    const QFontMetrics metrics(table->font());
    for (int c = 0; c < headers.size(); ++c) {
        int widest = 0;
        for (int r = 0; r < 3; ++r)
            widest = std::max(widest, metrics.horizontalAdvance(rows[r][c]));
        QVERIFY2(table->columnWidth(c) >= widest, qPrintable(headers[c]));
    }
    // A row is chosen, so Remove and Options act at once; without rows they cannot.
    QVERIFY(Child<QPushButton>(f.Dialog.get(), "Remove")->isEnabled());
    Fixture empty;
    QVERIFY(!Child<QPushButton>(empty.Dialog.get(), "Remove")->isEnabled());
    QVERIFY(!Child<QPushButton>(empty.Dialog.get(), "Options")->isEnabled());
}

void EnginesDialogTest::AddFindsNameProtocolAndGames_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("name");  // the start of it
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("games");
    const QString uci = FixtureCommand("uci-engine.sh");
    const QString xboard = FixtureCommand("xboard-engine.sh");
    QTest::newRow("uci, found") << uci << "Find out"
                                << "Scripted Engine 1.0"
                                << "uci"
                                << "chess, crazyhouse, giveaway";
    QTest::newRow("uci, named") << uci << "uci"
                                << "Scripted Engine 1.0"
                                << "uci"
                                << "chess, crazyhouse, giveaway";
    QTest::newRow("xboard, found") << xboard << "Find out"
                                   << "Scripted Board 2"
                                   << "xboard"
                                   << "normal, suicide, crazyhouse";
    // An engine of the older protocol that tells no name is named after its program.
    QTest::newRow("xboard without features") << FixtureCommand("xboard-engine.sh", "v1") << "xboard"
                                             << "xboard-engine.sh"
                                             << "xboard"
                                             << "chess";
    QTest::newRow("stockfish") << Stockfish() << "Find out"
                               << "Stockfish"
                               << "uci"
                               << "chess";
}

void EnginesDialogTest::AddFindsNameProtocolAndGames() {
    QFETCH(QString, command);
    QFETCH(QString, protocol);
    QFETCH(QString, name);
    QFETCH(QString, found);
    QFETCH(QString, games);
    if (command.isEmpty()) QSKIP("Stockfish is not installed");
    Fixture f;
    f.Run("Add", {FillAdd(command, protocol)});
    QCOMPARE(f.Working().size(), size_t(1));
    const game::InstalledEngine& e = f.Working()[0];
    QVERIFY2(QString::fromStdString(e.Name).startsWith(name), e.Name.c_str());
    QCOMPARE(QString::fromStdString(e.Command), command);
    QCOMPARE(QString::fromStdString(e.Protocol), found);
    QCOMPARE(app::TfEnginesDialog::GamesText(e), games);
    QVERIFY(e.Options.empty());
    QTreeWidgetItem* row = f.Dialog->Table()->topLevelItem(0);
    QCOMPARE(row->text(0), QString::fromStdString(e.Name));
    QCOMPARE(row->text(3), found);
    QCOMPARE(row->text(4), games);
}

void EnginesDialogTest::AddedNameIsMadeUniqueAndOnlyOkStores() {
    game::InstalledEngines stored;
    stored.List = {ScriptedUci(), ScriptedUci()};
    stored.List[1].Name += " (2)";
    stored.AnalysisEngine = stored.List[0].Name;
    const game::InstalledEngines before = stored;
    const QString command = FixtureCommand("uci-engine.sh");
    {
        // Cancel: the list stays as it was.
        Fixture f(stored);
        f.Run("Add", {FillAdd(command)});
        QCOMPARE(f.Working().size(), size_t(3));
        Click(f.Dialog.get(), "Cancel");
        QVERIFY(f.Engines == before);
    }
    Fixture f(stored);
    f.Run("Add", {FillAdd(command)});
    f.Run("Add", {FillAdd(command)});
    Click(f.Dialog.get(), "OK");
    QCOMPARE(f.Engines.List.size(), size_t(4));
    QCOMPARE(f.Engines.List[2].Name, std::string("Scripted Engine 1.0 (3)"));
    QCOMPARE(f.Engines.List[3].Name, std::string("Scripted Engine 1.0 (4)"));
    QCOMPARE(f.Engines.AnalysisEngine, before.AnalysisEngine);
    QCOMPARE(f.Dialog->Table()->currentIndex().row(), 3);  // the added one is chosen
}

void EnginesDialogTest::EngineThatDoesNotStartIsToldAndNotAdded_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("folder");  // a folder of the test's own temporary one
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("problem");  // a part of the message
    QTest::newRow("no such program") << "tavlix-test-no-such-engine --uci"
                                     << ""
                                     << "Find out"
                                     << "tavlix-test-no-such-engine";
    QTest::newRow("never finishes the handshake, found")
        << FixtureCommand("uci-engine.sh", "silent") << ""
        << "Find out"
        << "handshake";
    QTest::newRow("never finishes the handshake, named")
        << FixtureCommand("uci-engine.sh", "silent") << ""
        << "uci"
        << "handshake";
    QTest::newRow("a folder that does not exist") << FixtureCommand("uci-engine.sh") << "missing"
                                                  << "uci"
                                                  << "";
}

void EnginesDialogTest::EngineThatDoesNotStartIsToldAndNotAdded() {
    QFETCH(QString, command);
    QFETCH(QString, folder);
    QFETCH(QString, protocol);
    QFETCH(QString, problem);
    QTemporaryDir temporary;
    Fixture f({}, 300);
    QStringList messages;
    ModalScript::Step add = FillAdd(command, protocol);
    if (!folder.isEmpty()) {
        add.Act = [fill = add.Act, path = temporary.filePath(folder)](QWidget* w) {
            Child<QLineEdit>(w, "Folder")->setText(path);
            fill(w);
        };
    }
    f.Run("Add", {add, Answer(messages, QMessageBox::Ok)});
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith("The engine did not start: "), qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(problem), qPrintable(messages[0]));
    QVERIFY(f.Working().empty());
    QCOMPARE(f.Dialog->Table()->topLevelItemCount(), 0);
}

void EnginesDialogTest::UnreadableCommandLineIsRefused() {
    Fixture f;
    QStringList messages;
    f.Run("Add", {FillAdd("engine 'unfinished"),
                  Answer(messages, QMessageBox::Ok),
                  {"AddEngine", [](QWidget* w) {
                       // Still open with what was typed, for the person to mend.
                       if (Child<QLineEdit>(w, "CommandLine")->text() != "engine 'unfinished")
                           qFatal("the command line was lost");
                       Click(w, "Cancel");
                   }}});
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith("The command line cannot be read: "), qPrintable(messages[0]));
    QVERIFY(f.Working().empty());
}

void EnginesDialogTest::CancelAbandonsTheStart_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Esc") << true;
}

void EnginesDialogTest::CancelAbandonsTheStart() {
    QFETCH(bool, escape);
    // The engine would keep the dialog waiting for the whole handshake time; Cancel ends the
    // wait at once while the start runs out on its own.
    const int handshakeMs = 3000;
    Fixture f({}, handshakeMs);
    QElapsedTimer clock;
    bool cancelled = false;
    clock.start();
    f.Run("Add", {FillAdd(FixtureCommand("uci-engine.sh", "silent"), "uci"),
                  {"EngineStart", [&cancelled, escape](QWidget* w) {
                       QTest::qWait(50);  // the windows stay live while it waits
                       if (escape)
                           QTest::keyClick(w, Qt::Key_Escape);
                       else
                           Click(w, "Cancel");
                       cancelled = true;
                   }}});
    QVERIFY(cancelled);
    QVERIFY2(clock.elapsed() < handshakeMs / 2, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(f.Working().empty());
    // A start after the abandoned one works while that one still runs out.
    f.Run("Add", {FillAdd(FixtureCommand("uci-engine.sh"), "uci")});
    QCOMPARE(f.Working().size(), size_t(1));
}

void EnginesDialogTest::OptionsShownAsControlsAndOnlyChangesStored() {
    game::InstalledEngines stored;
    stored.List = {ScriptedUci()};
    // A stored option the engine no longer has keeps it from nothing and is dropped.
    stored.List[0].Options = {{"Gone", "1"}};
    Fixture f(stored);

    struct Seen {
        int HashMin = 0, HashMax = 0, Hash = 0;
        bool Ponder = true, PonderIsBox = false, Book = false, Variant = true;
        bool ClearShownDisabled = false;
        QString ClearHint;
    } seen;
    f.Run("Options", {{"EngineOptions", [&seen](QWidget* w) {
                           auto* hash = Child<QSpinBox>(w, "Hash");
                           seen.HashMin = hash->minimum();
                           seen.HashMax = hash->maximum();
                           seen.Hash = hash->value();
                           auto* ponder = w->findChild<QCheckBox*>("Ponder");
                           seen.PonderIsBox = ponder != nullptr;
                           seen.Ponder = ponder != nullptr && ponder->isChecked();
                           seen.Book = w->findChild<QLineEdit*>("Book File") != nullptr &&
                                       w->findChild<QLineEdit*>("Book File")->text().isEmpty();
                           seen.Variant = w->findChild<QWidget*>("UCI_Variant") != nullptr;
                           auto* clear = Child<QPushButton>(w, "Clear Hash");
                           seen.ClearShownDisabled = clear->isVisible() && !clear->isEnabled();
                           seen.ClearHint = clear->toolTip();
                           hash->setValue(64);
                           Click(w, "OK");
                       }}});
    QCOMPARE(seen.HashMin, 1);
    QCOMPARE(seen.HashMax, 1024);
    QCOMPARE(seen.Hash, 16);
    QVERIFY(seen.PonderIsBox);
    QVERIFY(!seen.Ponder);
    QVERIFY(seen.Book);
    QVERIFY(!seen.Variant);  // the program's business
    QVERIFY(seen.ClearShownDisabled);
    QVERIFY(seen.ClearHint.contains("running engine"));
    QVERIFY(f.Working()[0].Options == Options({{"Hash", "64"}}));

    // The stored value shows; back to the default it is no longer stored, a switch is.
    f.Run("Options", {{"EngineOptions", [&seen](QWidget* w) {
                           auto* hash = Child<QSpinBox>(w, "Hash");
                           seen.Hash = hash->value();
                           hash->setValue(16);
                           Child<QCheckBox>(w, "Ponder")->setChecked(true);
                           Child<QLineEdit>(w, "Book File")->setText("book.bin");
                           Click(w, "OK");
                       }}});
    QCOMPARE(seen.Hash, 64);
    QVERIFY(f.Working()[0].Options == Options({{"Ponder", "true"}, {"Book File", "book.bin"}}));

    // Cancel of the options keeps them; Default puts every control back.
    f.Run("Options", {{"EngineOptions", [](QWidget* w) {
                           Child<QSpinBox>(w, "Hash")->setValue(128);
                           Click(w, "Cancel");
                       }}});
    QVERIFY(f.Working()[0].Options == Options({{"Ponder", "true"}, {"Book File", "book.bin"}}));
    QVERIFY(f.Engines.List[0].Options == Options({{"Gone", "1"}}));  // not before OK
    f.Run("Options", {{"EngineOptions", [](QWidget* w) {
                           Click(w, "Default");
                           Click(w, "OK");
                       }}});
    QVERIFY(f.Working()[0].Options.empty());
    Click(f.Dialog.get(), "OK");
    QVERIFY(f.Engines.List[0].Options.empty());
}

void EnginesDialogTest::StockfishOptionsLeaveOutTheProgramsOwn() {
    const QString stockfish = Stockfish();
    if (stockfish.isEmpty()) QSKIP("Stockfish is not installed");
    Fixture f;
    f.Run("Add", {FillAdd(stockfish, "uci")});
    QCOMPARE(f.Working().size(), size_t(1));
    QStringList shown, hidden;
    bool scrolls = false;
    f.Run("Options", {{"EngineOptions", [&](QWidget* w) {
                           for (const char* name : {"UCI_LimitStrength", "UCI_Elo", "UCI_ShowWDL",
                                                    "Skill Level", "Threads", "Hash"})
                               if (w->findChild<QWidget*>(name) != nullptr) shown << name;
                           for (const char* name :
                                {"UCI_Chess960", "UCI_AnalyseMode", "UCI_Variant", "UCI_Opponent"})
                               if (w->findChild<QWidget*>(name) != nullptr) hidden << name;
                           scrolls = w->findChild<QScrollArea*>() != nullptr &&
                                     w->findChild<QScrollArea*>()->widget()->isAncestorOf(
                                         Child<QWidget>(w, "Hash"));
                           Child<QSpinBox>(w, "Skill Level")->setValue(5);
                           Child<QCheckBox>(w, "UCI_LimitStrength")->setChecked(true);
                           Click(w, "OK");
                       }}});
    QCOMPARE(shown.size(), 6);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(", ")));
    QVERIFY(scrolls);
    // In the engine's order: Skill Level comes before the protocol's options.
    QVERIFY(f.Working()[0].Options ==
            Options({{"Skill Level", "5"}, {"UCI_LimitStrength", "true"}}));
}

void EnginesDialogTest::RemoveAsksAndClearsTheAnalysisEngine() {
    game::InstalledEngines stored;
    stored.List = {ScriptedUci(), ScriptedUci(), ScriptedUci()};
    stored.List[1].Name = "Second Engine";
    stored.List[2].Name = "Third Engine";
    stored.AnalysisEngine = "Second Engine";
    Fixture f(stored);
    QStringList questions;

    f.Select(1);
    f.Run("Remove", {Answer(questions, QMessageBox::No)});
    QCOMPARE(f.Working().size(), size_t(3));
    f.Run("Remove", {Answer(questions, QMessageBox::Yes)});
    QCOMPARE(questions.size(), 2);
    QVERIFY2(questions[0].contains("\"Second Engine\""), qPrintable(questions[0]));
    QCOMPARE(f.Working().size(), size_t(2));
    QCOMPARE(f.Working()[1].Name, std::string("Third Engine"));
    QVERIFY(f.Dialog->Working().AnalysisEngine.empty());
    QCOMPARE(f.Dialog->Table()->currentIndex().row(), 1);  // the next one is chosen

    // Another engine than the analysis engine leaves that choice.
    game::InstalledEngines kept = stored;
    Fixture g(kept);
    g.Select(0);
    g.Run("Remove", {Answer(questions, QMessageBox::Yes)});
    QCOMPARE(g.Dialog->Working().AnalysisEngine, std::string("Second Engine"));

    QCOMPARE(f.Engines.List.size(), size_t(3));  // not before OK
    Click(f.Dialog.get(), "OK");
    QCOMPARE(f.Engines.List.size(), size_t(2));
    QVERIFY(f.Engines.AnalysisEngine.empty());
}

QTEST_MAIN(EnginesDialogTest)
#include "enginesdialog_test.moc"
