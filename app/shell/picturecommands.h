#pragma once

#include <QPointer>
#include <functional>

#include "app/shell/commandcontext.h"
#include "rules/gamekind.h"

namespace tvx::app {

class BoardPictures;
class DocumentManager;
class TfBoardDesign;

// The commands about the board's look and its pictures: the board design dialog and the
// players' visibility (Board menu), copying and saving the board's picture, and the Help menu's
// picture tools: the chess digit pictures, the figures and the HTML diagram pages of the
// current file's games (diagramcommands.cpp), and a chess diagram read from a picture into a
// new document.
class PictureCommands {
  public:
    // What the commands ask of the main window.
    struct Hooks {
        // A new document with a game of the kind and options, as File, New makes it.
        std::function<void(rules::GameKind, const rules::TGameOpt&)> NewDocument;
        // The boards' cached pictures are out of date.
        std::function<void()> BoardsChanged;
        // The board design's Save: every setting into the settings file now.
        std::function<void()> SaveSettings;
    };

    PictureCommands(const CommandContext& context, BoardPictures& pictures,
                    DocumentManager& documents, Hooks hooks);
    ~PictureCommands();

    void ShowBoardDesign();
    // "Player 1 Visible..." (side 0) and "Player 2 Visible...".
    void AskVisibility(int side);
    void CopyGraphics();
    void SaveGraphics();
    // "Generate Chess Numbers": the digit pictures into Data/Numbers of the data folder.
    void GenerateChessNumbers();
    // "Generate Figures": the pages' images of the current game's kind into Data/F/.
    void GenerateFigures();
    // "Generate HTML Diagrams": the pages of the current file's games beside the file.
    void GenerateHtmlDiagrams();
    // "Image To FEN...": a chess diagram read from a picture the user chooses becomes the
    // start position of a new document.
    void ImageToFen();

  private:
    const CommandContext& context_;
    BoardPictures& pictures_;
    DocumentManager& documents_;
    Hooks hooks_;
    QPointer<TfBoardDesign> boardDesign_;
};

}  // namespace tvx::app
