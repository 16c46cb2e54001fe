// The print dialog and the game sheets it writes to print files, pictures and PDF files.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QtTest>

#include "app/dialogs/printdialog.h"
#include "app/shell/mainwindow.h"
#include "game/printsheet.h"
#include "tests/app/apptest.h"

using namespace tvx;
using tvx::app::test::Sandbox;
using tvx::app::test::ShowMain;
using tvx::app::test::Trigger;

namespace {

// A file that can't be opened reads as empty, so a missing print fails the callers' content checks
// instead of stopping the test here.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the print dialog with the print file `base` and the given choices, and presses OK.
void Print(app::TfMain& w, const QString& base, const char* target, const char* form,
           bool overwrite = false) {
    // The dialog must already be showing when Trigger returns, because this code fills it in
    // afterwards. A failed QVERIFY leaves only this function, before the null pointer is used; the
    // calling test carries on.
    Trigger(w, "Print1");
    auto* dialog = w.findChild<app::TfPrint*>("fPrint");
    QVERIFY(dialog != nullptr && dialog->isVisible());
    dialog->findChild<QLineEdit*>("FileName")->setText(base);
    // Target, form and Overwrite are all set on every call, so no choice left from an earlier
    // print can slip in.
    dialog->findChild<QRadioButton*>(target)->setChecked(true);
    dialog->findChild<QRadioButton*>(form)->setChecked(true);
    dialog->findChild<QCheckBox*>("Overwrite")->setChecked(overwrite);
    dialog->findChild<QPushButton*>("OK")->click();
    QVERIFY(!dialog->isVisible());
}

}  // namespace

// Each slot builds its own Sandbox and main window, prints the same game several times and
// compares the output with that of an earlier print.
class PrintTest : public QObject {
    Q_OBJECT

  private slots:
    void textSheetsGoToPrintFilesOnly() {
        Sandbox box;
        box.Write("game.pgn",
                  "[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 *\n");
        auto w = box.Start({box.Path("game.pgn").string()});
        ShowMain(*w);
        const QString base = box.Dir.filePath("sheet");
        const QString file = base + ".txt";

        // A new print file: the header, then the sheet.
        Print(*w, base, "File", "Text");
        // Kept as the reference for the later prints: one header followed by one sheet.
        const QByteArray first = ReadAll(file);
        const QByteArray header = QByteArray::fromStdString(game::PrintFileHeader());
        QVERIFY(first.startsWith(header));
        QVERIFY(first.contains("White: Ann\r\nBlack: Bob\r\n\r\n\xC9\xCD\xCD"));
        QVERIFY(first.endsWith("\xBC\r\n\r\n1. e4 e5\r\n2. Nf3\r\n"));
        QCOMPARE(w->statusBar()->currentMessage(), "Created " + file);

        // Printed again: appended; with Overwrite: one sheet again.
        Print(*w, base, "File", "Text");
        // Appending must not repeat the header. With header H and sheet S, the first print leaves
        // HS and the second HSS; mid() cuts H off to get the added S.
        QCOMPARE(ReadAll(file), first + first.mid(header.size()));
        QCOMPARE(w->statusBar()->currentMessage(), "Overwrited " + file);
        Print(*w, base, "File", "Text", true);
        QCOMPARE(ReadAll(file), first);

        // Any other file is left as it was.
        box.Write("notes.txt", "my notes");
        // Counted before printing, so that exactly one new message can be attributed to the
        // refused print.
        const qsizetype messages = box.Log->Messages.size();
        Print(*w, box.Dir.filePath("notes"), "File", "Text", true);
        QCOMPARE(ReadAll(box.Dir.filePath("notes.txt")), QByteArray("my notes"));
        QCOMPARE(box.Log->Messages.size(), messages + 1);
        QVERIFY(box.Log->Messages.back().endsWith("notes.txt is not print file"));

        // The choices are kept with the settings.
        QVERIFY(w->close());
        // Ovr=1 and "notes" come from the last Print call, so the choices are kept even though
        // that print was refused.
        QVERIFY(box.SettingsText().contains("Ovr=1"));
        QVERIFY(box.SettingsText().contains("notes"));
    }

    void picturesGrowDownwardsAndPdfFilesAreWritten() {
        Sandbox box;
        box.Write("game.pgn", "1. d4 d5 2. c4 e6 3. Nc3 *\n");
        auto w = box.Start({box.Path("game.pgn").string()});
        ShowMain(*w);
        const QString base = box.Dir.filePath("sheet");

        Print(*w, base, "File", "Graphics");
        // Loaded into memory before the second print, so it still holds the single sheet once the
        // file has grown.
        const QImage one(base + ".png");
        QVERIFY(!one.isNull());
        QVERIFY(one.width() >= 104);
        Print(*w, base, "File", "Graphics");
        const QImage two(base + ".png");
        // If one sheet is 300 pixels high, the file becomes 600, and the copy starting at y = 300
        // must equal the first picture pixel for pixel.
        QCOMPARE(two.height(), 2 * one.height());
        QCOMPARE(two.copy(0, one.height(), one.width(), one.height()), one);

        for (const char* form : {"Text", "Graphics"}) {
            // Without removing the file, the Graphics pass could succeed on the PDF left by the
            // Text pass.
            QFile::remove(base + ".pdf");
            Print(*w, base, "Pdf", form);
            QVERIFY2(ReadAll(base + ".pdf").startsWith("%PDF"), form);
        }
        QVERIFY(w->statusBar()->currentMessage().startsWith("Printed Game to "));
    }
};

QTEST_MAIN(PrintTest)
#include "print_test.moc"
