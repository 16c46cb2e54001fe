// The program's place on the desktop: "File Extensions..." driven through the main window,
// registering into temporary data and config folders; the program's icon; closing on a
// terminate signal.

#include <QDirIterator>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <csignal>

#include "app/core/terminatesignals.h"
#include "app/dialogs/fileextensions.h"
#include "apptest.h"

namespace tvx::app::test {

// Registration is checked from two sides: by the states and the status line the dialog shows, and
// by the files that appear or vanish below the temporary folders.
class DesktopTest : public QObject {
    Q_OBJECT

    struct ToolCall {
        QString Program;
        QStringList Arguments;
    };

    // A main window whose desktop folders are temporary ones and whose desktop tools are only
    // recorded.
    struct Desk {
        // Members are destroyed in reverse order, so the window goes first, while the sandbox and
        // the temporary folder it works with still exist.
        Sandbox Box;
        QTemporaryDir Home;
        // Shared with the recording function handed to the window, which keeps its own pointer to
        // the list.
        std::shared_ptr<std::vector<ToolCall>> Calls = std::make_shared<std::vector<ToolCall>>();
        std::unique_ptr<TfMain> Window;

        Desk() {
            // The variables have to be set before the window is made. They belong to the whole
            // process and outlast this object, so each Desk sets all three anew.
            qputenv("HOME", Home.path().toUtf8());
            qputenv("XDG_DATA_HOME", (Home.path() + "/data").toUtf8());
            qputenv("XDG_CONFIG_HOME", (Home.path() + "/config").toUtf8());
            StartOptions options;
            options.ProgramDir = TVX_BIN_DIR;
            options.SettingsFile = Box.Settings();
            options.Ask = std::make_unique<ScriptedDialogs>(Box.Log);
            options.Audio = Box.Audio;
            options.DesktopTools = [calls = Calls](const QString& program,
                                                   const QStringList& args) {
                calls->push_back({program, args});
            };
            Window = std::make_unique<TfMain>(std::move(options));
            // Start-up's own messages (the offscreen screen is small) are not this test's.
            Box.Log->Messages.clear();
        }
        // Without an argument the result ends in "/". FilesBelowData relies on that to cut paths
        // to relative ones, and ProblemsAreReported takes that last character off.
        QString Data(const QString& path = {}) const { return Home.path() + "/data/" + path; }
        // Sorted, because the iterator promises no order. A data folder that does not exist gives
        // an empty list, the same as an empty one.
        QStringList FilesBelowData() const {
            QStringList files;
            QDirIterator it(Data(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next().mid(Data().size());
            files.sort();
            return files;
        }
        // Returns while the dialog is still open, so a test can go on to work its buttons. The
        // dialog is found as a child of the window and is null if none was made.
        TfFileExtensions* Open() {
            Trigger(*Window, "FileExtensions1");
            return Window->findChild<TfFileExtensions*>();
        }
        QStringList States(TfFileExtensions& d) const {
            QStringList states;
            for (int row = 0; row < 4; ++row)
                states << d.StateShown(row);
            return states;
        }
    };

  private slots:
    // One dialog goes through the whole cycle, and each step starts from the state the last one
    // left: nothing, two types registered, one removed, the other removed.
    void RowsRegisterAndUnregister() {
        Desk desk;
        TfFileExtensions* d = desk.Open();
        QVERIFY(d != nullptr);
        QVERIFY(d->isVisible());
        QTreeWidget* rows = d->Rows();
        QCOMPARE(rows->topLevelItemCount(), 4);
        const QStringList extensions = {".pgn", ".pdn", ".fen", ".epd"};
        const QStringList descriptions = {"Portable Game Notation", "Portable Draughts Notation",
                                          "Fortysh-Edward Notation",
                                          "Enhaced Position Description"};
        // The quotes keep a program path with blanks in one piece; %F is the desktop entry's
        // placeholder for a list of files.
        const QString command = "\"" + QString(TVX_BIN_DIR) + "/tavlix\" %F";
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(rows->topLevelItem(row)->text(0), extensions[row]);
            QCOMPARE(rows->topLevelItem(row)->text(1), descriptions[row]);
            QCOMPARE(rows->topLevelItem(row)->text(3), command);
            QVERIFY(!rows->topLevelItem(row)->icon(0).isNull());
        }
        const QStringList none = {"not registered", "not registered", "not registered",
                                  "not registered"};
        QCOMPARE(desk.States(*d), none);

        // Nothing chosen: nothing done.
        d->Button("Register")->click();
        QCOMPARE(desk.FilesBelowData(), QStringList());
        QVERIFY(d->Status().contains("first"));

        // The checked rows.
        d->SetChecked(0, true);
        // Rows 0 and 2 are .pgn and .fen. The unchecked rows between and after them show that
        // registering does not spill over to a neighbour.
        d->SetChecked(2, true);
        d->Button("Register")->click();
        QCOMPARE(desk.States(*d),
                 QStringList({"registered", "not registered", "registered", "not registered"}));
        QCOMPARE(d->Status(), QString("Registered .pgn, .fen."));
        QVERIFY(desk.Box.Log->Messages.isEmpty());
        // One sample of each sort of file: the program's desktop entry, a type's MIME package, a
        // type's icon and the program's own icon.
        QVERIFY(QFile::exists(desk.Data("applications/tavlix.desktop")));
        QVERIFY(QFile::exists(desk.Data("mime/packages/tavlix-pgn.xml")));
        QVERIFY(QFile::exists(desk.Data("icons/hicolor/256x256/mimetypes/tavlix-fen.png")));
        QVERIFY(QFile::exists(desk.Data("icons/hicolor/scalable/apps/tavlix.svg")));
        QFile mimeapps(desk.Home.path() + "/config/mimeapps.list");
        QVERIFY(mimeapps.open(QIODevice::ReadOnly));
        // The semicolon ends an item in this list format, so the entry is checked as a complete
        // one.
        QVERIFY(mimeapps.readAll().contains("application/x-tavlix-fen=tavlix.desktop;"));
        // The desktop is told: both databases refreshed, each tool with its folder.
        QCOMPARE(desk.Calls->size(), size_t{2});
        // Two types were registered, but each tool runs once per click, not once per type. The
        // click with nothing chosen must have run neither.
        QCOMPARE(desk.Calls->at(0).Program, QString("update-mime-database"));
        QCOMPARE(desk.Calls->at(0).Arguments, QStringList({desk.Data("mime")}));
        QCOMPARE(desk.Calls->at(1).Program, QString("update-desktop-database"));
        QCOMPARE(desk.Calls->at(1).Arguments, QStringList({desk.Data("applications")}));

        // The selected row when none is checked.
        d->SetChecked(0, false);
        // Both checks have to go first: the selection counts only when no row is checked.
        d->SetChecked(2, false);
        rows->clearSelection();
        rows->topLevelItem(0)->setSelected(true);
        d->Button("Unregister")->click();
        // Removing .pgn must leave .fen registered, although both use the same desktop entry.
        QCOMPARE(desk.States(*d),
                 QStringList({"not registered", "not registered", "registered", "not registered"}));
        rows->topLevelItem(0)->setSelected(false);
        rows->topLevelItem(2)->setSelected(true);
        d->Button("Unregister")->click();
        QCOMPARE(desk.States(*d), none);
        // With the last type gone, the files that were shared between types must go as well, not
        // only those of .fen.
        QCOMPARE(desk.FilesBelowData(), QStringList());
        // The list was made by the registration and holds nothing else here, so it is deleted and
        // not left empty. exists() asks by name, whatever handle was opened above.
        QVERIFY(!mimeapps.exists());

        // The dialog keeps its place.
        d->Button("Close")->click();
        QVERIFY(!d->isVisible());
        // WriteSettings and Save are both called before the file is read: the first hands the
        // values over, the second puts them on disk.
        desk.Window->WriteSettings();
        desk.Window->Ini().Save();
        QVERIFY(desk.Box.SettingsText().contains("[fFileExt]"));
    }

    void ProblemsAreReported() {
        Desk desk;
        // The data folder is a file: nothing can be written beneath it.
        QFile blocker(desk.Data().chopped(1));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TfFileExtensions* d = desk.Open();
        d->SetChecked(1, true);
        d->Button("Register")->click();
        // The failure must be told once, in a single warning, and again in the status line.
        QCOMPARE(desk.Box.Log->Messages.size(), 1);
        QVERIFY(desk.Box.Log->Messages[0].startsWith("Warning: Cannot make the folder"));
        QVERIFY(d->Status().endsWith("with problems."));
        QVERIFY(d->StateShown(1) != "registered");
    }

    void NoHomeFolderNoRegistration() {
        Desk desk;
        // The window already exists at this point, so the test holds only because the folders are
        // looked up when the dialog opens.
        qunsetenv("HOME");
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        TfFileExtensions* d = desk.Open();
        QVERIFY(!d->Button("Register")->isEnabled());
        QVERIFY(!d->Button("Unregister")->isEnabled());
        QCOMPARE(d->StateShown(0), QString("not registered"));
    }

    // The MIME packages as the desktop's own tool reads them (when it is installed).
    void TheDesktopToolTakesThePackages() {
        if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
            QSKIP("update-mime-database is not installed");
        QTemporaryDir home;
        // Goes past the dialog and calls the registration directly, this time with the real tool
        // runner in place of the recorder.
        const support::DesktopFolders folders{(home.path() + "/data").toStdString(),
                                              (home.path() + "/config").toStdString()};
        const support::ProgramFiles program{std::filesystem::path(TVX_BIN_DIR) / "tavlix",
                                            std::filesystem::path(TVX_BIN_DIR) / "Graphics/Icons"};
        std::vector<const support::FileType*> all;
        for (const support::FileType& type : support::GameFileTypes())
            all.push_back(&type);
        const auto result = support::RegisterFileTypes(folders, program, all);
        QVERIFY(result.Problems.empty());
        // Has to follow the registration, because the tool builds its database from the packages
        // that were just written.
        RefreshDesktopDatabases(folders, result, SystemToolRunner());
        QFile globs(home.path() + "/data/mime/globs2");
        QVERIFY(globs.open(QIODevice::ReadOnly));
        const QByteArray text = globs.readAll();
        // A line in globs2 reads weight:type:pattern. The expected texts begin at the first colon
        // and so leave the weight open.
        for (const char* line :
             {":application/vnd.chess-pgn:*.pgn", ":application/x-tavlix-pdn:*.pdn",
              ":application/x-tavlix-fen:*.fen", ":application/x-tavlix-epd:*.epd"})
            QVERIFY2(text.contains(line), line);
        QFile icons(home.path() + "/data/mime/icons");
        QVERIFY(icons.open(QIODevice::ReadOnly));
        QVERIFY(icons.readAll().contains("application/x-tavlix-epd:tavlix-epd"));
    }

    void EveryWindowShowsTheProgramIcon() {
        Sandbox box;
        auto w = box.Start();
        const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        QVERIFY(!w->windowIcon().isNull());
        // Icons have no equality operator, so equal size lists stand in for comparing the window's
        // icon with the application's.
        QCOMPARE(w->windowIcon().availableSizes(), sizes);
    }

    // An installed program cannot write into its folder: a failed autosave of the analysis is
    // told in the status bar.
    void AutosaveThatCannotBeWrittenIsTold() {
        QTemporaryDir program;
        // A file where the Analysis folder should be: nothing can be written beneath it.
        QFile blocker(program.filePath("Analysis"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Sandbox box;
        StartOptions options;
        // Only the program folder differs from a normal start; settings, answers and sound still
        // come from the sandbox.
        options.ProgramDir = program.path().toStdString();
        options.SettingsFile = box.Settings();
        options.Ask = std::make_unique<ScriptedDialogs>(box.Log);
        options.Audio = box.Audio;
        TfMain w(std::move(options));
        // Autosave is a stored function that may be empty, so it is checked before the call below.
        QVERIFY(w.Flow().Lines().Autosave);
        // Called directly, which spares the test a running analysis.
        w.Flow().Lines().Autosave();
        QVERIFY2(w.statusBar()->currentMessage().startsWith("Analysis autosave: can not write " +
                                                            program.filePath("Analysis")),
                 qPrintable(w.statusBar()->currentMessage()));
    }

    // A terminate signal closes the program as File, Exit does: the settings are written.
    void TerminateSignalClosesTheProgram() {
        Sandbox box;
        // The signal comes while the window is being made: it waits for the window.
        CatchTerminateSignals();
        ::raise(SIGTERM);
        // The handler had to be in place before the signal was raised: by default SIGTERM would
        // have ended the test process.
        auto w = box.Start();
        ShowMain(*w);
        // From here on the window can be closed by the signal that has been waiting; the event
        // loop run by the next check lets that happen.
        CloseOnTerminateSignals(*w);
        QTRY_VERIFY(!w->isVisible());
        // The window is destroyed before the settings file is read, so that whatever it writes on
        // its way out is there.
        w.reset();
        QVERIFY(box.SettingsText().contains("RunCount=1"));

        // A message waiting for an answer is closed first.
        Sandbox second;
        auto w2 = second.Start();
        CloseOnTerminateSignals(*w2);
        ShowMain(*w2);
        // The timer fires inside the message's own event loop. Raised before exec, the signal
        // would not meet an open message.
        QTimer::singleShot(100, [] { ::raise(SIGTERM); });
        QMessageBox message(QMessageBox::Warning, "Warning", "Nobody answers this",
                            QMessageBox::Ok);
        // Returns only when the message is closed. Nobody presses its button, so the signal has to
        // do it.
        message.exec();
        QTRY_VERIFY(!w2->isVisible());
        w2.reset();
        QVERIFY(second.SettingsText().contains("RunCount=1"));
    }
};

}  // namespace tvx::app::test

// Stands outside the namespace, hence the full name. The class with Q_OBJECT is defined in a
// source file, so its generated moc code must be included here.
QTEST_MAIN(tvx::app::test::DesktopTest)
#include "desktop_test.moc"
