// The printing commands of the File menu.
#include "app/shell/printcommands.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>

#include "app/core/qtext.h"
#include "app/core/turnflow.h"
#include "game/settings.h"
#include "support/inifile.h"

namespace tvx::app {

// Prints the current game's sheet as text or as a picture, to a file, a PDF or the printer.
// ShowPrint makes the dialog once and ties its buttons to SetupPrinter and PrintSheet through
// hooks. The dialog is given the print settings themselves, and PrintSheet reads them again at
// each print. Printer setup and printing share one QPrinter, so a choice made in the setup holds
// for later prints.
PrintCommands::PrintCommands(const CommandContext& context) : context_(context) {}

PrintCommands::~PrintCommands() = default;

QPrinter& PrintCommands::Printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void PrintCommands::ShowPrint() {
    game::PrintSettings& print = context_.Settings.Print;
    support::TDIniFile& ini = context_.Ini;
    if (!dialog_) {
        TfPrint::Hooks hooks;
        // The stored name has no extension, so one is added for the suggestion: "Game sheet" is
        // offered as "Game sheet.txt".
        hooks.AskFile = [this](const QString& current) {
            return context_.Ask.AskSaveFile("Print to file",
                                            "Print file (*.txt)|*.txt|Picture (*.png)|*.png|"
                                            "PDF file (*.pdf)|*.pdf|All Files (*.*)|*.*",
                                            current + ".txt");
        };
        hooks.SetupPrinter = [this] { SetupPrinter(); };
        hooks.Print = [this](PrintTarget target, PrintForm form) { PrintSheet(target, form); };
        // StoredPath and ExpandedPath are the two directions between a real path and its form in
        // the settings; PrintSheet expands the name the same way.
        hooks.StoredPath = [&ini](const std::filesystem::path& path) {
            return ini.StoredPath(path);
        };
        hooks.ExpandedPath = [&ini](const std::string& stored) { return ini.ExpandedPath(stored); };
        dialog_ = new TfPrint(print, std::move(hooks), &context_.Window);
    }
    // A first print goes to the user's documents folder (the home folder when there is none).
    if (print.FileName.empty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
        print.FileName = (folder + "/Game sheet").toStdString();
    }
    dialog_->Start();
    // Comes before the move, since centring needs the final size.
    dialog_->adjustSize();
    // Centred on the screen the main window is on.
    const QRect screen = context_.Window.screen()->availableGeometry();
    // Subtracting the dialog's own centre gives its top left corner: screen centre (959, 539) and
    // a 400 by 300 dialog, centre (199, 149), give (760, 390).
    dialog_->move(screen.center() - dialog_->rect().center());
    ShowInFront(*dialog_);
}

void PrintCommands::SetupPrinter() {
    QPrintDialog dialog(&Printer(), &context_.Window);
    dialog.setWindowTitle("Printer Setup");
    dialog.exec();
}

void PrintCommands::PrintSheet(PrintTarget target, PrintForm form) {
    const game::PrintSettings& print = context_.Settings.Print;
    const game::SheetParts parts{print.GIn, print.Dia, print.Mov, print.Tim};
    const game::TGame& game = context_.Flow.Game().Game();
    const std::filesystem::path base = context_.Ini.ExpandedPath(print.FileName);
    const QString title = PrintJobTitle(parts);

    PrintOutcome outcome;
    if (target == PrintTarget::File) {
        // Only the text form gets the overwrite setting and the retry question; the picture form
        // gets just the path and the picture.
        outcome =
            form == PrintForm::Text
                ? PrintTextToFile(base, game::TextSheet(game, parts), print.Ovr,
                                  [this](const std::string& p) { return context_.Ui.AskRetry(p); })
                : PrintPictureToFile(base, SheetPicture(game, parts));
    } else {
        // A printer of its own for PDF output, so that the output format and file name do not stay
        // on the shared printer.
        QPrinter pdf(QPrinter::HighResolution);
        QPrinter* printer = &Printer();
        std::string name = printer->printerName().toStdString();
        if (target == PrintTarget::Pdf) {
            // The extension is appended, not replaced: "Game sheet" gives "Game sheet.pdf". The
            // same name appears in the message.
            name = base.string() + ".pdf";
            pdf.setOutputFormat(QPrinter::PdfFormat);
            pdf.setOutputFileName(Q(name));
            printer = &pdf;
        }
        printer->setDocName(title);
        const bool printed = form == PrintForm::Text
                                 ? PaintText(*printer, SheetPageLines(game, parts))
                                 : PaintPicture(*printer, SheetPicture(game, parts));
        // Painting reports only success or failure, so the message is composed here; the file
        // branch gets its outcome ready made.
        outcome.Done = printed;
        if (printed)
            outcome.Status = "Printed " + title.toStdString() + " to " + name;
        else if (target == PrintTarget::Pdf)
            outcome.Problem = name + " could not be written";
        else
            outcome.Problem =
                "The printer could not be started. Choose a printer with "
                "\"Printer Setup...\", or print to a PDF file.";
    }
    if (outcome.Done)
        context_.Ui.ShowStatus(outcome.Status);
    else
        context_.Report(Dialogs::Kind::Error, Q(outcome.Problem));
}

}  // namespace tvx::app
