// The main window's printing commands: the print dialog, the printer setup and the sheet sent
// to a file, the printer or a PDF file.

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>

#include "app/core/qtext.h"
#include "app/dialogs/printdialog.h"
#include "app/shell/mainwindow.h"

namespace tvx::app {

namespace {

QPrinter& MakePrinter(std::unique_ptr<QPrinter>& printer) {
    if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

}  // namespace

void TfMain::ShowPrint() {
    if (!printDialog_) {
        TfPrint::Hooks hooks;
        hooks.AskFile = [this](const QString& current) {
            return ask_->AskSaveFile("Print to file",
                                     "Print file (*.txt)|*.txt|Picture (*.png)|*.png|"
                                     "PDF file (*.pdf)|*.pdf|All Files (*.*)|*.*",
                                     current + ".txt");
        };
        hooks.SetupPrinter = [this] { SetupPrinter(); };
        hooks.Print = [this](PrintTarget target, PrintForm form) { PrintSheet(target, form); };
        hooks.StoredPath = [this](const std::filesystem::path& path) {
            return ini_->StoredPath(path);
        };
        hooks.ExpandedPath = [this](const std::string& stored) {
            return ini_->ExpandedPath(stored);
        };
        printDialog_ = new TfPrint(settings_.Print, std::move(hooks), this);
    }
    // A first print goes to the user's documents folder (the home folder when there is none).
    if (settings_.Print.FileName.empty()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
        settings_.Print.FileName = (folder + "/Game sheet").toStdString();
    }
    printDialog_->Start();
    printDialog_->adjustSize();
    // Centred on the screen the main window is on.
    const QRect screen = this->screen()->availableGeometry();
    printDialog_->move(screen.center() - printDialog_->rect().center());
    printDialog_->show();
    printDialog_->raise();
    printDialog_->activateWindow();
}

void TfMain::SetupPrinter() {
    QPrintDialog dialog(&MakePrinter(printer_), this);
    dialog.setWindowTitle("Printer Setup");
    dialog.exec();
}

void TfMain::PrintSheet(PrintTarget target, PrintForm form) {
    const game::PrintSettings& print = settings_.Print;
    const game::SheetParts parts{print.GIn, print.Dia, print.Mov, print.Tim};
    const game::TGame& game = flow_->Game().Game();
    const std::filesystem::path base = ini_->ExpandedPath(print.FileName);
    const QString title = PrintJobTitle(parts);

    PrintOutcome outcome;
    if (target == PrintTarget::File) {
        outcome = form == PrintForm::Text
                      ? PrintTextToFile(base, game::TextSheet(game, parts), print.Ovr,
                                        [this](const std::string& p) { return AskRetry(p); })
                      : PrintPictureToFile(base, SheetPicture(game, parts));
    } else {
        QPrinter pdf(QPrinter::HighResolution);
        QPrinter* printer = &MakePrinter(printer_);
        std::string name = printer->printerName().toStdString();
        if (target == PrintTarget::Pdf) {
            name = base.string() + ".pdf";
            pdf.setOutputFormat(QPrinter::PdfFormat);
            pdf.setOutputFileName(Q(name));
            printer = &pdf;
        }
        printer->setDocName(title);
        const bool printed = form == PrintForm::Text
                                 ? PaintText(*printer, SheetPageLines(game, parts))
                                 : PaintPicture(*printer, SheetPicture(game, parts));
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
    if (outcome.Done) {
        ShowStatus(outcome.Status);
    } else {
        Remember(Q(outcome.Problem));
        ask_->Message(Dialogs::Kind::Error, Q(outcome.Problem));
    }
}

}  // namespace tvx::app
