// The main window's diagram exports: "Generate HTML Diagrams" and "Generate Figures".

#include <QApplication>
#include <QCursor>
#include <vector>

#include "app/core/qtext.h"
#include "app/drawing/figures.h"
#include "app/shell/mainwindow.h"
#include "game/htmldiagrams.h"

namespace tvx::app {

namespace {

// The hourglass while a command works; a question asked meanwhile shows the normal pointer.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    template <typename F>
    static auto Pausing(F&& ask) {
        QApplication::restoreOverrideCursor();
        auto answer = ask();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return answer;
    }
};

}  // namespace

void TfMain::HtmlDiagramsCommand() {
    const game::GameCollection& games = flow_->Game().Games;
    if (!documents_->HasCurrent() || games.Count() == 0) {
        ShowInformation("Generate HTML Diagrams needs an open file with games");
        return;
    }
    const Document& document = documents_->Current();
    if (document.File.empty()) {
        ShowInformation("Save " + document.Name() +
                        " first: the diagram pages are written beside the file");
        return;
    }

    // The games are read where they are, the selected one from the working copy, so the
    // selection stays as it was.
    std::vector<const game::TGame*> list;
    for (int i = 0; i < games.Count(); ++i)
        list.push_back(&games.Game(i));
    game::HtmlDiagramResult result;
    {
        WaitCursor wait;
        result = game::WriteHtmlDiagrams(
            list, {document.File, programDir_ / "Data"}, [this](const std::string& problem) {
                return WaitCursor::Pausing([&] { return AskRetry(problem); });
            });
    }

    const std::string folder = document.File.parent_path().string();
    const int pages = static_cast<int>(result.Written.size()) -
                      (!result.Written.empty() && result.Written.back() == "index.html" ? 1 : 0);
    std::string status;
    if (pages > 0) {
        status = "HTML diagrams: " + result.Written.front();
        if (pages > 1) status += " to " + result.Written[static_cast<size_t>(pages - 1)];
        status += " and index.html written to " + folder;
    } else if (!result.PageListFound) {
        status = "HTML diagrams: no page list " + document.File.stem().string() +
                 ".txt; only index.html written to " + folder;
    } else {
        status = "HTML diagrams: no page written; index.html written to " + folder;
    }
    if (!result.Failed.empty()) {
        std::string failed;
        for (const std::string& name : result.Failed)
            failed += "\n" + name;
        ShowError("These files could not be written in " + folder + ":" + failed);
        status = "HTML diagrams: " + std::to_string(result.Failed.size()) +
                 " file(s) not written to " + folder;
    }
    ShowStatus(status);
}

void TfMain::FiguresCommand() {
    if (!flow_->HasGame()) {
        ShowInformation("Generate Figures needs an open game");
        return;
    }
    const std::filesystem::path folder = dataDir_ / "Data" / "F";
    FiguresResult result;
    {
        WaitCursor wait;
        result = GenerateFigures(flow_->Rules().Geo, flow_->Game().Game().StartPosition,
                                 pictures_->Look(), pictures_->Pieces(), folder);
    }
    if (!result.Problem.isEmpty()) {
        ShowError(result.Problem.toStdString());
        ShowStatus("Figures: " + std::to_string(result.Written.size()) + " images written to " +
                   folder.string() + ", then writing failed");
        return;
    }
    ShowStatus("Figures: " + std::to_string(result.Written.size()) + " images written to " +
               folder.string());
}

}  // namespace tvx::app
