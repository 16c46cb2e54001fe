#pragma once

// The drawing room of the desktop program: board pictures (this file: the layout and the
// painting of a board from a position and a look), piece sets, figures, chess numbers and the
// reading of a diagram from a picture. Qt's painting on images only, no windows: the command
// line's diagrams use it too.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "game/settings.h"
#include "rules/geometry.h"
#include "rules/position.h"

class QPainter;

namespace tvx::app {

// Where everything of one board picture lies: the cell size, the margin, the board's cells
// under the rotation and the hand slots. Recomputed on every resize, rotation, kind change and
// captured-pieces switch. All values are in logical pixels.
struct BoardLayout {
    int Columns = 1, Rows = 1;  // cells shown (width and height exchanged for odd rotations)
    int MaxX = 0, MaxY = 0;     // of the board itself
    int Rotation = 0;           // quarter turns clockwise
    int Cell = 1;               // E
    int Margin = 1;             // (E + 1) / 2
    int Grid = 1;               // grid-line width
    int PieceSize = 1;
    int Width = 1, Height = 1;  // the picture
    bool Hands = false;         // two hand columns right of the board
    int HandRows = 0;           // piece types shown in a hand

    // The layout for a client area.
    static BoardLayout Compute(QSize client, const rules::Geometry& geo, int rotation, bool hands,
                               int pieceScale);
    // The screen cell of board cell (x, y), column from the left and row from the top.
    QPoint ScreenCell(int x, int y) const;
    // The board cell shown at a screen cell.
    QPoint BoardCell(int column, int row) const;
    // The rectangle of board cell (x, y), of a screen cell and of a hand slot (side 0 or 1,
    // piece type 1..HandRows).
    QRect CellRect(int x, int y) const;
    QRect ScreenCellRect(int column, int row) const;
    QRect HandRect(int side, int type) const;
    // What lies under a pixel: a board cell (x, y), a hand slot, or nothing.
    struct Hit {
        enum class What { None, Cell, Hand } Kind = What::None;
        int X = 0, Y = 0;        // the cell
        int Side = 0, Type = 0;  // the hand slot
    };
    Hit HitTest(QPoint pixel) const;
};

// How the board looks: the board switches, the design and the pieces of the settings, and the
// notation that names the coordinates.
struct BoardLook {
    game::BoardSettings Board;
    game::BoardDesignSettings Design;
    game::PieceSetSettings Pieces;
    int Notation = 0;  // 0 automatic, 1 chess, 2 shogi, 3 checkers, 4 technical
};

// What one frame shows besides the position: the square marks and hand marks of the selection,
// the last move, the cursor and a piece on its way.
struct BoardScene {
    const rules::Position* Position = nullptr;
    const std::vector<uint8_t>* Marks = nullptr;  // by square number; none: no marks
    std::array<uint8_t, rules::MaxPieceCode + 1> HandMarks{};
    int LastFrom = -1, LastTo = -1;          // squares of the last move's arrow (-1 none)
    std::optional<BoardLayout::Hit> Active;  // the cursor square or hand slot
    int SlideSquare = -1;  // the square whose piece is drawn at SlidePosition instead
    QPoint SlidePosition;  // the piece's top-left corner
};

// A piece picture at a size in device pixels (null: none).
using PieceSource = std::function<QImage(int pieceCode, int sizePx)>;

// The colour of a stored colour number (red in the low byte).
QColor ColourOf(uint32_t number);

// Fills a rectangle with one of the design's fill styles. The Effect is the opacity in
// sixteenths (0 draws nothing, 16 and above opaque); Style picks the pattern: 0 plain Color0,
// 1-3 gradients from Color0 to Color1 (down, across, diagonal), 4 a radial gradient, 5-7
// hatches of Color1 over Color0, 8 a frame of Color0 with an inner line of Color1 (BorderSize
// wide, or a sixteenth of the rectangle).
void FillWithStyle(QPainter& painter, const QRect& rect, const game::FillStyle& style);

// A coordinate label of the board's background: its text, the rectangle it is written in, its
// alignment there and its font's pixel height.
struct CoordinateLabel {
    QRect Rect;
    int Align = 0;
    QString Text;
    int FontHeight = 0;
};

// Draws boards. The background (board, frame, coordinates) is cached by the caller and drawn
// again only when the layout or the look changes.
class BoardRenderer {
  public:
    // The background picture at a device pixel ratio.
    static QImage Background(const BoardLayout& layout, const rules::Geometry& geo,
                             const rules::Position& position, const BoardLook& look, qreal dpr);
    // The coordinates the background shows: on the margins the files and ranks in the chosen
    // notation; with square numbers (draughts, or the "checkers" notation) each playable square's
    // number as the notation writes it, in the square's corner.
    static std::vector<CoordinateLabel> CoordinateLabels(const BoardLayout& layout,
                                                         const rules::Geometry& geo,
                                                         const rules::Position& position,
                                                         const BoardLook& look);
    // One frame over its background: marks, pieces, hands, arrow, cursor, side to move.
    static void Frame(QPainter& painter, const QImage& background, const BoardLayout& layout,
                      const rules::Geometry& geo, const BoardScene& scene, const BoardLook& look,
                      const PieceSource& pieces, qreal dpr);
    // The whole picture of a position without marks (graphics content, diagrams): 800 pixels
    // wide when the board has more columns than rows, else 600 high, unless `size` gives the
    // longer side.
    static QImage Picture(const rules::Geometry& geo, const rules::Position& position,
                          const BoardLook& look, const PieceSource& pieces, int lastFrom,
                          int lastTo, int size = 0);
    // The origin and destination squares of a move record for the arrow (-1 when none).
    static std::pair<int, int> ArrowOf(rules::GameKind kind, const std::vector<uint8_t>& move);
};

// Writes a picture as PNG, JPEG, BMP or GIF by the file's extension; false with a reason.
bool SavePicture(const QImage& image, const QString& file, QString* problem = nullptr);

}  // namespace tvx::app
