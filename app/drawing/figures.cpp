// "Generate Figures": the images of the HTML diagram pages, drawn in the board's look.
#include "app/drawing/figures.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "game/htmldiagrams.h"
#include "rules/gamekind.h"

namespace tvx::app {

namespace {

// The design's square fills (their order in the board design).
constexpr int FillDarkSquare = 1;
constexpr int FillLightSquare = 2;

// The small two-colour square that shows the side to move, as the board draws it.
void DrawSideMarker(QImage& corner, int side, const BoardLook& look) {
    QPainter p(&corner);
    const int size = std::max(4, game::FigureBorder / 2);
    const QRect marker((corner.width() - size) / 2, (corner.height() - size) / 2, size, size);
    p.fillRect(marker, ColourOf(look.Pieces.PieceColors[static_cast<size_t>(side)]));
    p.setPen(QPen(ColourOf(look.Pieces.PieceColors[static_cast<size_t>(2 + side)]), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(marker.adjusted(0, 0, -1, -1));
}

// A square of the board with a piece on it (code 0: empty), as the board draws its squares
// and pieces, at full visibility.
QImage SquareWithPiece(int code, const game::FillStyle& fill, const BoardLayout& layout,
                       const BoardLook& look, const PieceSource& pieces) {
    const int cell = game::FigureCell;
    QImage image(cell, cell, QImage::Format_ARGB32_Premultiplied);
    image.fill(ColourOf(fill.Color0));
    QPainter p(&image);
    // The hints the board's background and pieces are drawn with.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect rect(0, 0, cell, cell);
    FillWithStyle(p, rect, fill);
    if (look.Pieces.GridLines) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    if (code == 0 || !pieces) return image;
    const QImage piece = pieces(code, layout.PieceSize);
    const int offset = (cell - layout.PieceSize) / 2;
    const QRect target(offset, offset, layout.PieceSize, layout.PieceSize);
    if (piece.isNull()) {
        p.fillRect(target.adjusted(4, 4, -4, -4), Qt::white);
        return image;
    }
    if (look.Pieces.PieceShadows) {
        QImage shadow = piece.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter s(&shadow);
        s.setCompositionMode(QPainter::CompositionMode_SourceIn);
        s.fillRect(shadow.rect(), Qt::black);
        s.end();
        p.save();
        p.setOpacity(0.35);
        const int shift = std::max(1, cell / 40);
        p.drawImage(target.translated(shift, shift), shadow);
        p.restore();
    }
    p.drawImage(target, piece);
    return image;
}

}  // namespace

FiguresResult GenerateFigures(const rules::Geometry& geo, const rules::Position& start,
                              const BoardLook& look, const PieceSource& pieces,
                              const std::filesystem::path& folder) {
    FiguresResult result;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder)) {
        result.Problem = "Can not create the folder " + QString::fromStdString(folder.string()) +
                         (error ? "\n" + QString::fromStdString(error.message()) : QString());
        return result;
    }
    auto save = [&](const QImage& image, const std::string& name) {
        if (!result.Problem.isEmpty()) return;
        const QString file = QString::fromStdString((folder / (name + ".png")).string());
        QString problem;
        if (SavePicture(image, file, &problem)) {
            result.Written << file;
        } else {
            result.Problem = "Can not write " + file + "\n" + problem;
        }
    };

    const rules::GameKind kind = geo.Kind;
    const int cell = game::FigureCell, border = game::FigureBorder;
    const int columns = geo.Width, rows = geo.Height;

    // 1. The start position, upright, with the border labels the images are named by and
    //    without the side-to-move marker (the corners get it below).
    BoardLook plain = look;
    plain.Board.Rotated = 0;
    plain.Board.Coordinates = true;
    plain.Board.SideToMove = false;
    plain.Board.CapturedPieces = false;
    plain.Board.ActiveSquare = false;
    plain.Board.Visibled0 = 16;
    plain.Board.Visibled1 = 16;
    plain.Notation = game::BorderLabelStyle(kind);
    const QSize size(columns * cell + 2 * border, rows * cell + 2 * border);
    const BoardLayout layout = BoardLayout::Compute(size, geo, 0, false, plain.Pieces.PieceScale);
    QImage board(size, QImage::Format_ARGB32_Premultiplied);
    board.fill(ColourOf(plain.Design.Fills[0].Color0));
    {
        QPainter p(&board);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage background = BoardRenderer::Background(layout, geo, start, plain, 1.0);
        BoardScene scene;
        scene.Position = &start;
        BoardRenderer::Frame(p, background, layout, geo, scene, plain, pieces, 1.0);
    }
    save(board, "StartPos");

    // 2. The border, cut from the picture: screen row r shows board row MaxY - r.
    const int right = border + columns * cell, bottom = border + rows * cell;
    for (int x = 0; x < columns; ++x) {
        save(board.copy(border + x * cell, 0, cell, border), game::FileFigure(kind, x, true));
        save(board.copy(border + x * cell, bottom, cell, border), game::FileFigure(kind, x, false));
    }
    for (int y = 0; y < rows; ++y) {
        const int top = border + (geo.MaxY - y) * cell;
        save(board.copy(0, top, border, cell), game::RankFigure(kind, y, true));
        save(board.copy(right, top, border, cell), game::RankFigure(kind, y, false));
    }
    save(board.copy(0, 0, border, border), game::CornerFigure(false, true, 0));
    save(board.copy(0, bottom, border, border), game::CornerFigure(false, false, 0));
    QImage upper = board.copy(right, 0, border, border);
    QImage lower = board.copy(right, bottom, border, border);
    save(upper, game::CornerFigure(true, true, 0));
    save(lower, game::CornerFigure(true, false, 1));
    DrawSideMarker(upper, 1, plain);
    DrawSideMarker(lower, 0, plain);
    save(upper, game::CornerFigure(true, true, 1));
    save(lower, game::CornerFigure(true, false, 0));
    // A cell inside the board that is not part of it, as the board shows such cells.
    auto offBoardCell = [&]() -> std::optional<QRect> {
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                const int square = geo.SquareAt(x, y);
                if (kind == rules::GameKind::Draughts && square == 0) continue;
                if (square >= 0 && square < rules::BoardCells &&
                    start.Board[static_cast<size_t>(square)] == rules::OffBoard)
                    return layout.CellRect(x, y);
            }
        }
        return std::nullopt;
    };
    if (const auto rect = offBoardCell())
        save(board.copy(*rect), std::string(game::OffBoardFigure));

    // 3. Every piece of the kind on either square colour.
    const int largest = rules::InfoOf(kind).LargestPiece;
    for (const char colour : {'w', 'b'}) {
        const game::FillStyle& fill =
            plain.Design.Fills[colour == 'w' ? FillLightSquare : FillDarkSquare];
        for (int code = -largest; code <= largest; ++code) {
            // Codes the kind leaves unused have no letter and no image.
            if (code != 0 && rules::PieceLetter(kind, std::abs(code)) == "?") continue;
            save(SquareWithPiece(code, fill, layout, plain, pieces),
                 game::SquareFigure(kind, code, colour));
        }
    }
    return result;
}

}  // namespace tvx::app
