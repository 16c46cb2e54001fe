/*
 * Turns the view's settings into what drawing a board needs: its look, scaled piece pictures and a
 * finished picture of the current position. Piece keeps a single loaded set and loads it again
 * when the game's kind differs or stale_ is set, so Invalidate has to follow a change of the piece
 * files, colours or rounding.
 */
#include "app/board/boardpictures.h"

namespace tvx::app {

BoardLook BoardPictures::Look() const {
    const game::Settings& settings = view_.Settings();
    BoardLook look;
    look.Board = settings.Board;
    look.Design = settings.Design;
    look.Pieces = settings.Pieces;
    look.Notation = settings.Moves.Notation;
    return look;
}

void BoardPictures::LoadPieceSet(PieceImages& images, rules::GameKind kind,
                                 bool swapColours) const {
    const game::Settings& settings = view_.Settings();
    std::filesystem::path file = settings.Pieces.PieceFiles[static_cast<size_t>(kind)];
    // The file is settled before loading, so images.Load gets the default path and not an empty
    // one.
    if (file.empty()) file = DefaultPieceFile(programDir_, kind);
    images.Load(kind, file, settings.Pieces.PieceColors, settings.Pieces.PieceRounded, swapColours);
}

QImage BoardPictures::Piece(int code, int sizePx) {
    if (!view_.HasGame() || code == 0) return {};
    rules::Rules& rules = view_.Flow().Rules();
    const rules::GameKind kind = rules.Kind();
    if (stale_ || kind != piecesKind_) {
        // Draughts without the longest-jump rule shows the players in each other's colours.
        const bool swap = kind == rules::GameKind::Draughts && !rules.Opt().LongestJump;
        LoadPieceSet(pieces_, kind, swap);
        piecesKind_ = kind;
        stale_ = false;
    }
    return pieces_.Scaled(code, sizePx);
}

QImage BoardPictures::CurrentPicture() {
    if (!view_.HasGame()) return {};
    TurnFlow& flow = view_.Flow();
    const auto arrow = BoardRenderer::ArrowOf(flow.Rules().Kind(), flow.Game().LastMove());
    // Pieces() calls back into Piece, so taking a picture may load the set first.
    return BoardRenderer::Picture(flow.Rules().Geo, flow.Game().Game().CurrentPosition, Look(),
                                  Pieces(), arrow.first, arrow.second);
}

}  // namespace tvx::app
