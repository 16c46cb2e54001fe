// The picture commands that write pages and images: "Generate HTML Diagrams" and "Generate
// Figures".
#include "app/shell/picturecommands.h"

#include <QApplication>
#include <QCursor>
#include <vector>

#include "app/board/boardpictures.h"
#include "app/core/documents.h"
#include "app/core/qtext.h"
#include "app/core/turnflow.h"
#include "app/drawing/figures.h"
#include "game/htmldiagrams.h"

namespace tvx::app {

namespace {

// The hourglass while a command works; a question asked meanwhile shows the normal pointer.
class WaitCursor {
  public:
    // Qt keeps override cursors on a stack, so this pushes one entry and the destructor pops it,
    // on an early return or an exception as well. Copying is deleted because a second destructor
    // would pop an entry that was pushed once.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Pops the hourglass, asks, then pushes it again, so the destructor still finds one entry to
    // pop. Call it only while a WaitCursor is alive; it is static because the cursor stack belongs
    // to the application and not to the object.
    template <typename F>
    static auto Pausing(F&& ask) {
        QApplication::restoreOverrideCursor();
        auto answer = ask();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return answer;
    }
};

}  // namespace

void PictureCommands::GenerateHtmlDiagrams() {
    const game::GameCollection& games = context_.Flow.Game().Games;
    if (!documents_.HasCurrent() || games.Count() == 0) {
        context_.Ui.ShowInformation("Generate HTML Diagrams needs an open file with games");
        return;
    }
    const Document& document = documents_.Current();
    // A document that was never saved has no path, and both the output folder and the name of the
    // page list are derived from that path.
    if (document.File.empty()) {
        context_.Ui.ShowInformation("Save " + document.Name() +
                                    " first: the diagram pages are written beside the file");
        return;
    }

    // The games are read where they are, the selected one from the working copy, so the
    // selection stays as it was.
    std::vector<const game::TGame*> list;
    // The list holds pointers into the collection, not copies, so the collection must not change
    // until the pages are written.
    for (int i = 0; i < games.Count(); ++i)
        list.push_back(&games.Game(i));
    game::HtmlDiagramResult result;
    {
        // The inner block ends the hourglass before the messages below are shown.
        WaitCursor wait;
        result = game::WriteHtmlDiagrams(
            list, {document.File, context_.ProgramDir / "Data"},
            [this](const std::string& problem) {
                // The writer calls this back for a problem, and the user's answer goes straight
                // back to it as the decision whether to try again.
                return WaitCursor::Pausing([&] { return context_.Ui.AskRetry(problem); });
            });
    }

    const std::string folder = document.File.parent_path().string();
    // The index page is written last and does not count as a diagram page. With Written =
    // {"a.html", "b.html", "index.html"} pages is 2, and the status names Written[0] and
    // Written[1]; with the index alone pages is 0.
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
    // Failures replace the status composed above, so the status line does not report success
    // beside the error message.
    if (!result.Failed.empty()) {
        std::string failed;
        for (const std::string& name : result.Failed)
            failed += "\n" + name;
        context_.Ui.ShowError("These files could not be written in " + folder + ":" + failed);
        status = "HTML diagrams: " + std::to_string(result.Failed.size()) +
                 " file(s) not written to " + folder;
    }
    context_.Ui.ShowStatus(status);
}

void PictureCommands::GenerateFigures() {
    if (!context_.Flow.HasGame()) {
        context_.Ui.ShowInformation("Generate Figures needs an open game");
        return;
    }
    // The images go under the data folder, whereas the HTML pages take their "Data" folder from
    // the program's folder.
    const std::filesystem::path folder = context_.DataDir / "Data" / "F";
    FiguresResult result;
    {
        WaitCursor wait;
        // The app:: prefix is needed: inside this method the plain name finds the method itself
        // and not the free function that draws the images.
        result = app::GenerateFigures(context_.Flow.Rules().Geo,
                                      context_.Flow.Game().Game().StartPosition, pictures_.Look(),
                                      pictures_.Pieces(), folder);
    }
    // A problem ends the drawing part way, but Written still lists the images finished before it,
    // so the status can tell how many there are.
    if (!result.Problem.isEmpty()) {
        context_.Ui.ShowError(result.Problem.toStdString());
        context_.Ui.ShowStatus("Figures: " + std::to_string(result.Written.size()) +
                               " images written to " + folder.string() + ", then writing failed");
        return;
    }
    context_.Ui.ShowStatus("Figures: " + std::to_string(result.Written.size()) +
                           " images written to " + folder.string());
}

}  // namespace tvx::app
