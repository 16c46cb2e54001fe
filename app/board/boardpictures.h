#pragma once

#include <QImage>
#include <filesystem>

#include "app/core/gameview.h"
#include "app/drawing/boardrender.h"
#include "app/drawing/pieceimages.h"

namespace tvx::app {

// The boards' look and the pictures of the pieces as the settings draw them, for the board
// windows, the pictures of the board and the generated pages. The piece set of the kind shown
// is loaded once, and again when the kind or the design changes.
class BoardPictures {
  public:
    BoardPictures(GameView& view, std::filesystem::path programDir)
        : view_(view), programDir_(std::move(programDir)) {}

    BoardLook Look() const;
    // A piece of the current game's kind at a size (empty without a game or for code 0).
    QImage Piece(int code, int sizePx);
    PieceSource Pieces() {
        return [this](int code, int size) { return Piece(code, size); };
    }
    // The design or the pieces' files or colours changed: the set is loaded again at its next use.
    void Invalidate() { stale_ = true; }
    // The pictures of a kind's pieces as the settings draw them (the program's own set when the
    // settings name none).
    void LoadPieceSet(PieceImages& images, rules::GameKind kind, bool swapColours) const;
    // The current position with the last move's arrow, as the board's picture is copied or saved
    // (null without a game).
    QImage CurrentPicture();

  private:
    GameView& view_;
    std::filesystem::path programDir_;
    PieceImages pieces_;
    rules::GameKind piecesKind_ = rules::GameKind::None;
    bool stale_ = true;
};

}  // namespace tvx::app
