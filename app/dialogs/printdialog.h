#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "game/printsheet.h"
#include "game/record.h"
#include "game/settings.h"

class QCheckBox;
class QLineEdit;
class QPainter;
class QPrinter;
class QRadioButton;

namespace tvx::app {

// Where a sheet goes and in which form. A PDF file is printed like a page of the printer.
enum class PrintTarget { File, Printer, Pdf };
enum class PrintForm { Text, Graphics };

// What printing did: the status line to show ("Created …", "Overwrited …", "Printed …"), or the
// problem that stopped it.
struct PrintOutcome {
    bool Done = false;
    std::string Status;
    std::string Problem;
};

// The sheet as lines a printed page shows: the information, the diagram with its box-drawing
// characters, the move rows, in the order and with the parts of the text sheet.
QStringList SheetPageLines(const game::TGame& game, const game::SheetParts& parts);

// The sheet as a picture: the information lines, then one row per full move with the move number
// at x 0, the first player's move at x 32 and the second player's at x 104 (further right when a
// column's text is wider), in a fixed-pitch 14-pixel font, black on white.
QImage SheetPicture(const game::TGame& game, const game::SheetParts& parts);

// The print job's title: "Game" with diagram and moves, else "Diagram" or "Moves".
QString PrintJobTitle(const game::SheetParts& parts);

// Writes the text sheet to fileBase + ".txt": a new file starts with the print-file header; an
// existing print file is appended to, or rewritten when overwrite is set; any other existing
// file is left alone (" is not print file"). Read and write errors go to the retry prompt.
PrintOutcome PrintTextToFile(const std::filesystem::path& fileBase, const std::string& sheet,
                             bool overwrite, const std::function<bool(const std::string&)>& retry);

// Draws the picture below the picture already in fileBase + ".png" (a new picture when there is
// none or it cannot be read) and saves it there.
PrintOutcome PrintPictureToFile(const std::filesystem::path& fileBase, const QImage& sheet);

// Paints the sheet on a printer's pages: text lines in a fixed-pitch font, page after page, or
// the picture stretched by the ratio of the printer's resolution to the screen's. False when the
// printer could not be started.
bool PaintText(QPrinter& printer, const QStringList& lines);
bool PaintPicture(QPrinter& printer, const QImage& sheet);

// The "Print" dialog: which parts the sheet holds, where it goes (a text or picture file named
// after the print file, the printer, or a PDF file), as text or as a picture. "&OK" keeps the
// choices in the print settings and hands them to the print hook; "&Setup..." is the printer
// setup.
class TfPrint : public QDialog {
    Q_OBJECT

  public:
    struct Hooks {
        // The print file as a person chooses it (none: cancelled).
        std::function<std::optional<QString>(const QString& current)> AskFile;
        std::function<void()> SetupPrinter;
        std::function<void(PrintTarget, PrintForm)> Print;
        // The stored form of a path and back (relative to the program directory beneath it).
        std::function<std::string(const std::filesystem::path&)> StoredPath;
        std::function<std::filesystem::path(const std::string&)> ExpandedPath;
    };

    TfPrint(game::PrintSettings& settings, Hooks hooks, QWidget* parent = nullptr);

    // Shows the stored choices.
    void Start();

    PrintTarget Target() const;
    PrintForm Form() const;

  private:
    void Accept();

    game::PrintSettings& settings_;
    Hooks hooks_;
    QCheckBox* info_ = nullptr;
    QCheckBox* diagram_ = nullptr;
    QCheckBox* time_ = nullptr;
    QCheckBox* moves_ = nullptr;
    QCheckBox* overwrite_ = nullptr;
    QRadioButton* toFile_ = nullptr;
    QRadioButton* toPrinter_ = nullptr;
    QRadioButton* toPdf_ = nullptr;
    QRadioButton* asText_ = nullptr;
    QRadioButton* asGraphics_ = nullptr;
    QLineEdit* fileName_ = nullptr;
};

}  // namespace tvx::app
