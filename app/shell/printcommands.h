#pragma once

#include <QPointer>
#include <memory>

#include "app/dialogs/printdialog.h"
#include "app/shell/commandcontext.h"

class QPrinter;

namespace tvx::app {

// The printing commands of the File menu: the print dialog, the printer setup and the current
// game's sheet sent to a file, the printer or a PDF file.
class PrintCommands {
  public:
    explicit PrintCommands(const CommandContext& context);
    ~PrintCommands();

    // "Print...": the print dialog, centred on the main window's screen.
    void ShowPrint();
    // "Printer Setup...".
    void SetupPrinter();
    // Prints the current game's sheet as the print settings say.
    void PrintSheet(PrintTarget target, PrintForm form);

  private:
    QPrinter& Printer();

    const CommandContext& context_;
    QPointer<TfPrint> dialog_;
    std::unique_ptr<QPrinter> printer_;  // made at the first print or setup
};

}  // namespace tvx::app
