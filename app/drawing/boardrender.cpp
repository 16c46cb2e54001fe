/*
 * Draws a board game position and saves pictures of it. Compute turns the available size, the
 * rotation and the piece scale into a BoardLayout, from which the drawing code and the hit test
 * take their rectangles. Background paints what stays the same between moves into an image; Frame
 * copies that image and adds marks, pieces, hands, arrow and cursor, so both must be given the
 * same layout. Picture runs this whole path once for a still image, and SavePicture writes an
 * image in the format its file suffix names.
 */
#include "app/drawing/boardrender.h"

#include <gif_lib.h>
#include <QFileInfo>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cstring>

#include "rules/gamekind.h"
#include "rules/notation.h"

namespace tvx::app {

namespace {

// The design's fills in the order of their sections.
enum Fill {
    // The values are used directly as indexes into the design's Fills, so an entry inserted in the
    // middle would shift the meaning of those after it.
    FillBackground,
    FillDarkSquare,
    FillLightSquare,
    FillHighlighted,
    FillLastMove,
    FillOrigin,         // ssMeOk: origin of a legal move
    FillSelected,       // ssMeThe: origin of the selected move
    FillTarget,         // ssSomeTo: destination of a legal move
    FillSelectedTarget  // ssTheTo: next square of the selected move
};

int PieceTypes(rules::GameKind kind) {
    return rules::InfoOf(kind).PictureColumns;
}

bool HandsShown(const rules::Geometry& geo, const BoardLook& look) {
    // When captured pieces can be reused, the hands are shown whatever the look says.
    return look.Board.CapturedPieces || geo.Opt.ReuseCaptured;
}

// The label style of the coordinates: the chosen notation, or the kind's own.
int LabelStyle(rules::GameKind kind, int notation) {
    // Any other number falls through to the default of the game kind.
    if (notation >= 1 && notation <= 4) return notation;
    if (kind == rules::GameKind::Draughts) return 3;
    if (kind == rules::GameKind::Shogi) return 2;
    return 1;
}

QString FileLabel(int style, int x) {
    // For x = 2 the styles give "c", "3" and, counted from zero, "2". Style 3 numbers squares
    // instead and returns from CoordinateLabels before this is called.
    if (style == 1) return QString(QChar('a' + x));
    if (style == 2) return QString::number(x + 1);
    return QString::number(x);
}

QString RankLabel(int style, int y) {
    if (style == 1) return QString::number(y + 1);
    if (style == 2) return QString(QChar('a' + y));
    return QString::number(y);
}

bool Playable(const rules::Geometry& geo, const rules::Position& p, int x, int y) {
    const int s = geo.SquareAt(x, y);
    // In draughts 0 stands for no playable square, while in the other kinds it is an ordinary
    // index. The range check has to precede the access to the board.
    if (geo.Kind == rules::GameKind::Draughts && s == 0) return false;
    if (s < 0 || s >= rules::BoardCells) return false;
    return p.Board[static_cast<size_t>(s)] != rules::OffBoard;
}

QFont LabelFont(int pixelHeight) {
    QFont font("Liberation Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // A tiny cell would give a size of 0, which Qt does not accept as a pixel size.
    font.setPixelSize(std::max(6, pixelHeight));
    return font;
}

// A piece at a rectangle with an opacity level in sixteenths (16 opaque, 0 nothing).
void DrawPiece(QPainter& painter, const QImage& image, const QRect& rect, int level) {
    if (image.isNull() || level <= 0) return;
    painter.save();
    painter.setOpacity(std::min(level, 16) / 16.0);
    painter.drawImage(rect, image);
    painter.restore();
}

// The silhouette of a piece, for its shadow.
QImage Silhouette(const QImage& image) {
    QImage shadow = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&shadow);
    // SourceIn keeps the alpha of what is already in the image and takes the colour from the fill,
    // so the piece turns black and its surroundings stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(shadow.rect(), QColor(0, 0, 0));
    return shadow;
}

}  // namespace

QColor ColourOf(uint32_t number) {
    // Red is in the lowest byte: 0x204080 gives red 0x80, green 0x40 and blue 0x20.
    return QColor(static_cast<int>(number & 0xFF), static_cast<int>((number >> 8) & 0xFF),
                  static_cast<int>((number >> 16) & 0xFF));
}

void FillWithStyle(QPainter& painter, const QRect& rect, const game::FillStyle& style) {
    // Effect is an opacity in sixteenths, so 8 is half transparent, and 0 paints nothing at all.
    // Callers that need a covered area therefore paint Color0 themselves first.
    if (style.Effect == 0 || rect.isEmpty()) return;
    const QColor c0 = ColourOf(style.Color0), c1 = ColourOf(style.Color1);
    painter.save();
    painter.setOpacity(std::min<int>(style.Effect, 16) / 16.0);
    painter.setPen(Qt::NoPen);
    switch (style.Style) {
        case 1:
        case 2:
        case 3: {
            // Style 1 runs from top to bottom, 2 from left to right and 3 along the diagonal.
            const QPointF end = style.Style == 1   ? QPointF(rect.left(), rect.bottom())
                                : style.Style == 2 ? QPointF(rect.right(), rect.top())
                                                   : QPointF(rect.bottomRight());
            QLinearGradient gradient(rect.topLeft(), end);
            gradient.setColorAt(0, c0);
            gradient.setColorAt(1, c1);
            painter.fillRect(rect, gradient);
            break;
        }
        case 4: {
            // The divisor puts the end colour about at the corners of a square: 70 pixels give a
            // radius of 50, and half the diagonal is 49.5.
            QRadialGradient gradient(rect.center(), std::max(rect.width(), rect.height()) / 1.4);
            gradient.setColorAt(0, c0);
            gradient.setColorAt(1, c1);
            painter.fillRect(rect, gradient);
            break;
        }
        case 5:
        case 6:
        case 7:
            painter.fillRect(rect, c0);
            painter.fillRect(rect, QBrush(c1, style.Style == 5   ? Qt::HorPattern
                                              : style.Style == 6 ? Qt::VerPattern
                                                                 : Qt::CrossPattern));
            break;
        case 8: {
            // A frame: drawn opaque, so that it stays visible over any square.
            painter.setOpacity(1.0);
            const int width = style.BorderSize > 0
                                  ? style.BorderSize
                                  : std::max(2, std::min(rect.width(), rect.height()) / 16);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(c0, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            // The outline is moved inwards by half the pen, so that the stroke stays inside the
            // rectangle. With 64 pixels and a pen of 4 it runs from 2 to 62 and covers 0 to 64. An
            // odd pen needs one pixel more at the right and bottom.
            const int half = width / 2;
            painter.drawRect(rect.adjusted(half, half, -half - (width % 2 == 0 ? 0 : 1),
                                           -half - (width % 2 == 0 ? 0 : 1)));
            // A thin line in the second colour follows directly inside the frame.
            painter.setPen(QPen(c1, 1));
            painter.drawRect(rect.adjusted(width, width, -width - 1, -width - 1));
            break;
        }
        default:
            painter.fillRect(rect, c0);
            break;
    }
    painter.restore();
}

// ---- Layout ----

BoardLayout BoardLayout::Compute(QSize client, const rules::Geometry& geo, int rotation, bool hands,
                                 int pieceScale) {
    BoardLayout l;
    // Brings any rotation into 0..3, negative ones too: -1 becomes 3 and 5 becomes 1.
    l.Rotation = ((rotation % 4) + 4) % 4;
    l.MaxX = geo.MaxX;
    l.MaxY = geo.MaxY;
    const bool odd = l.Rotation % 2 == 1;
    l.Columns = odd ? geo.Height : geo.Width;
    l.Rows = odd ? geo.Width : geo.Height;
    // Two margins of half a cell make the extra 2 units. The hands add 5, that is two and a half
    // cells: 8 columns with hands need 23 units, or 11.5 cells, which is where the second hand
    // column ends.
    int widthUnits = 2 * l.Columns + 2;  // half cells
    int heightUnits = l.Rows + 1;
    l.Hands = hands;
    if (hands) {
        l.HandRows = std::min(11, PieceTypes(geo.Kind));
        heightUnits = std::max(heightUnits, l.HandRows + 1);
        widthUnits += 5;
    }
    // The tighter direction decides. A client of 800 x 600 and an 8 x 8 board without hands give
    // min(1600 / 18, 600 / 9) = min(88, 66) = 66, then a margin of 33 and a layout of 594 x 594.
    // The minimum of 1 also keeps HitTest from dividing by zero.
    l.Cell = std::max(1, std::min(client.width() * 2 / widthUnits, client.height() / heightUnits));
    l.Margin = (l.Cell + 1) / 2;
    l.Grid = std::max(1, l.Cell / 16);
    const int scale = std::clamp(pieceScale, 10, 100);
    // The space on one side is rounded first and then doubled, so the piece can be centred
    // exactly. A cell of 66 at scale 90 leaves 3 pixels on each side and a piece of 60.
    l.PieceSize = std::max(1, l.Cell - (l.Cell * (100 - scale) / 200) * 2);
    l.Width = l.Cell * widthUnits / 2;
    l.Height = l.Cell * heightUnits;
    return l;
}

QPoint BoardLayout::ScreenCell(int x, int y) const {
    // The turn is worked out with rows counted from the bottom; the return flips them, because
    // screen rows run downwards. On an 8 x 8 board (0, 0) lands at column 0, row 7 without
    // rotation, and at column 0, row 0 with rotation 1.
    int c = x, r = y;
    switch (Rotation) {
        case 1:
            c = y;
            r = MaxX - x;
            break;
        case 2:
            c = MaxX - x;
            r = MaxY - y;
            break;
        case 3:
            c = MaxY - y;
            r = x;
            break;
        default:
            break;
    }
    return {c, Rows - 1 - r};
}

QPoint BoardLayout::BoardCell(int column, int row) const {
    // The exact inverse of ScreenCell: the flip is undone first, then the turn. With rotation 1,
    // column 0 and row 0 give r = 7 and so (0, 0) again. A change to one of the two methods needs
    // the matching change in the other.
    const int r = Rows - 1 - row;
    switch (Rotation) {
        case 1:
            return {MaxX - r, column};
        case 2:
            return {MaxX - column, MaxY - r};
        case 3:
            return {r, MaxY - column};
        default:
            return {column, r};
    }
}

QRect BoardLayout::ScreenCellRect(int column, int row) const {
    return {Cell * column + Margin, Cell * row + Margin, Cell, Cell};
}

QRect BoardLayout::CellRect(int x, int y) const {
    const QPoint s = ScreenCell(x, y);
    return ScreenCellRect(s.x(), s.y());
}

QRect BoardLayout::HandRect(int side, int type) const {
    // Types count from 1 and serve as the row, so the top row beside the board stays empty.
    return ScreenCellRect(Columns + 1 + (side == 0 ? 0 : 1), type);
}

BoardLayout::Hit BoardLayout::HitTest(QPoint pixel) const {
    Hit hit;
    // Must be tested before the divisions, which round towards zero: with a margin of 33 and a
    // cell of 66, pixel 10 would otherwise count as column 0.
    if (pixel.x() < Margin || pixel.y() < Margin) return hit;
    const int column = (pixel.x() - Margin) / Cell;
    const int row = (pixel.y() - Margin) / Cell;
    if (column < Columns && row < Rows) {
        const QPoint b = BoardCell(column, row);
        hit.Kind = Hit::What::Cell;
        hit.X = b.x();
        hit.Y = b.y();
    } else if (Hands && (column == Columns + 1 || column == Columns + 2) && row >= 1 &&
               row <= HandRows) {
        // The column directly after the board is a gap and hits nothing.
        hit.Kind = Hit::What::Hand;
        hit.Side = column == Columns + 1 ? 0 : 1;
        hit.Type = row;
    }
    return hit;
}

// ---- Background ----

std::vector<CoordinateLabel> BoardRenderer::CoordinateLabels(const BoardLayout& layout,
                                                             const rules::Geometry& geo,
                                                             const rules::Position& position,
                                                             const BoardLook& look) {
    std::vector<CoordinateLabel> labels;
    const int E = layout.Cell;
    const int style = LabelStyle(geo.Kind, look.Notation);
    if (style == 3) {
        // Every playable square shows the number the notation gives it, in its top-left corner.
        for (int x = 0; x <= geo.MaxX; ++x) {
            for (int y = 0; y <= geo.MaxY; ++y) {
                if (!Playable(geo, position, x, y)) continue;
                const int number = rules::SquareNumber(geo, geo.SquareAt(x, y));
                labels.push_back({layout.CellRect(x, y).adjusted(2, 1, 0, 0),
                                  Qt::AlignLeft | Qt::AlignTop, QString::number(number),
                                  E * 3 / 16});
            }
        }
        return labels;
    }
    // A board line's label goes to the two margins its cells face on the screen.
    const int m = layout.Margin;
    const QRect board(layout.Margin, layout.Margin, E * layout.Columns, E * layout.Rows);
    // Only the position of the line's first cell along the edge is used. The text is put on both
    // sides of the board, above and below for a screen column, left and right for a screen row.
    auto label = [&](const QRect& first, bool screenColumn, const QString& text) {
        if (screenColumn) {
            const int left = first.left();
            labels.push_back({QRect(left, 0, E, m), Qt::AlignCenter, text, E / 4});
            // QRect's bottom() is the last row inside the board, hence the 1 added to reach the
            // margin.
            labels.push_back({QRect(left, board.bottom() + 1, E, m), Qt::AlignCenter, text, E / 4});
        } else {
            const int top = first.top();
            labels.push_back({QRect(0, top, m, E), Qt::AlignCenter, text, E / 4});
            labels.push_back({QRect(board.right() + 1, top, m, E), Qt::AlignCenter, text, E / 4});
        }
    };
    // After an odd number of quarter turns a file lies across the screen as a row, so files and
    // ranks swap margins.
    const bool oddTurn = layout.Rotation % 2 == 1;
    for (int x = 0; x <= geo.MaxX; ++x)
        label(layout.CellRect(x, 0), !oddTurn, FileLabel(style, x));
    for (int y = 0; y <= geo.MaxY; ++y)
        label(layout.CellRect(0, y), oddTurn, RankLabel(style, y));
    return labels;
}

QImage BoardRenderer::Background(const BoardLayout& layout, const rules::Geometry& geo,
                                 const rules::Position& position, const BoardLook& look,
                                 qreal dpr) {
    const int E = layout.Cell;
    // The board with its margins, and the hands beside it on the same background.
    const QSize size(std::max(E * (layout.Columns + 1), layout.Width),
                     std::max(E * (layout.Rows + 1), layout.Height));
    // The image has device pixels, but with its ratio set the painter below works in the layout's
    // logical units.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& fills = look.Design.Fills;
    const QRect all(QPoint(0, 0), size);
    // The plain colour comes first because the styled fill may be partly transparent or paint
    // nothing. The squares are treated the same way.
    p.fillRect(all, ColourOf(fills[FillBackground].Color0));
    FillWithStyle(p, all, fills[FillBackground]);
    // A frame around the squares, darker than the background.
    const QRect board(layout.Margin, layout.Margin, E * layout.Columns, E * layout.Rows);
    // Drawn as one filled rectangle before the squares, which then cover all but its rim. A cell
    // of 66 gives a rim of 8.
    const int frame = std::max(1, E / 8);
    p.fillRect(board.adjusted(-frame, -frame, frame, frame),
               ColourOf(fills[FillBackground].Color0).darker(150));
    for (int x = 0; x <= geo.MaxX; ++x) {
        for (int y = 0; y <= geo.MaxY; ++y) {
            const QRect cell = layout.CellRect(x, y);
            const bool light = (x + y) % 2 == 1;
            // The light squares of draughts are not playable but still belong to the board, so
            // they must not be blacked out as missing cells.
            const bool draughtsLight = geo.Kind == rules::GameKind::Draughts && light;
            if (!draughtsLight && !Playable(geo, position, x, y)) {
                // The Jungle's river is water; other cells off the board are black.
                p.fillRect(cell, geo.Kind == rules::GameKind::Jungle ? QColor(0x3F, 0x7F, 0xBF)
                                                                     : QColor(Qt::black));
                continue;
            }
            const game::FillStyle& fill = fills[light ? FillLightSquare : FillDarkSquare];
            p.fillRect(cell, ColourOf(fill.Color0));
            FillWithStyle(p, cell, fill);
            if (look.Pieces.GridLines) {
                p.setPen(QPen(Qt::white, 1));
                p.setBrush(Qt::NoBrush);
                // An outline of one pixel reaches one further than the rectangle's size, so it is
                // shrunk to stay within the cell.
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
    }
    if (look.Board.Coordinates) {
        p.setPen(Qt::white);
        // The labels go on last, since square numbers lie inside the squares and would be painted
        // over.
        for (const CoordinateLabel& label : CoordinateLabels(layout, geo, position, look)) {
            p.setFont(LabelFont(label.FontHeight));
            p.drawText(label.Rect, label.Align, label.Text);
        }
    }
    return image;
}

// ---- Frames ----

std::pair<int, int> BoardRenderer::ArrowOf(rules::GameKind kind, const std::vector<uint8_t>& move) {
    // A pair of -1 means no arrow, and Frame draws one only for squares from 0 upwards.
    if (move.empty()) return {-1, -1};
    if (kind == rules::GameKind::Draughts && move.size() >= sizeof(rules::DraughtsMove)) {
        rules::DraughtsMove m;
        // The move arrives as raw bytes without guaranteed alignment. It is copied into the
        // structure, after the size check, instead of being read through a cast pointer.
        std::memcpy(&m, move.data(), sizeof m);
        // PathLength is the index of the last square: with 1, the arrow goes from Path[0] to
        // Path[1]. The cap at 14 bounds the index.
        return {m.Path[0], m.Path[static_cast<size_t>(std::min<int>(m.PathLength, 14))]};
    }
    const bool pieces = kind == rules::GameKind::Chess || kind == rules::GameKind::Shogi ||
                        kind == rules::GameKind::Jungle;
    if (pieces && move.size() >= sizeof(rules::PieceMove)) {
        rules::PieceMove m;
        std::memcpy(&m, move.data(), sizeof m);
        // A dropped piece comes from the hand and has no square to start from.
        if (m.Special == rules::SpecialDrop || m.From == m.To) return {-1, -1};
        return {m.From, m.To};
    }
    return {-1, -1};
}

// The layers are painted from back to front, so the order of the steps decides what covers what:
// marks lie under the pieces, while the sliding piece, the arrow and the cursor lie above them.
void BoardRenderer::Frame(QPainter& p, const QImage& background, const BoardLayout& layout,
                          const rules::Geometry& geo, const BoardScene& scene,
                          const BoardLook& look, const PieceSource& pieces, qreal dpr) {
    const int E = layout.Cell;
    p.drawImage(QPoint(0, 0), background);
    if (scene.Position == nullptr) return;
    const rules::Position& pos = *scene.Position;
    const auto& fills = look.Design.Fills;
    auto markFill = [](uint8_t mark) {
        switch (mark) {
            case 1:
                return FillOrigin;
            case 2:
                return FillSelected;
            case 3:
                return FillTarget;
            default:
                return FillSelectedTarget;
        }
    };
    // ViewAllEnabledSquares shows every mark, whereas EnabledSquares alone shows just mark 4, the
    // next square of the selected move. Zero is no mark, and filtering it here matters because
    // markFill would give it the fill of mark 4.
    auto showMark = [&look](uint8_t mark) {
        return mark != 0 &&
               (look.Board.ViewAllEnabledSquares || (look.Board.EnabledSquares && mark == 4));
    };
    auto squareRect = [&](int s) {
        const rules::Coord c = geo.SquareXY(s);
        return layout.CellRect(c.X, c.Y);
    };
    const int pieceSize = layout.PieceSize;
    const int pieceOffset = (E - pieceSize) / 2;
    // The source is asked for a picture in device pixels, rounded: a piece of 60 at a ratio of 1.5
    // asks for 90. The ratio set on the image afterwards, 90 / 60, makes it 60 logical pixels wide
    // again.
    const int devicePiece = std::max(1, static_cast<int>(pieceSize * dpr + 0.5));
    auto image = [&](int code) {
        QImage im = pieces ? pieces(code, devicePiece) : QImage();
        if (!im.isNull()) im.setDevicePixelRatio(static_cast<qreal>(im.width()) / pieceSize);
        return im;
    };
    auto levelOf = [&look](int code) {
        // The sign of a code tells the owner, and each owner has an opacity level of its own.
        return code > 0 ? look.Board.Visibled0 : look.Board.Visibled1;
    };
    const int shadowOffset = std::max(1, E / 40);
    auto drawPiece = [&](int code, QPoint topLeft, bool selected) {
        const QImage im = image(code);
        const QRect rect(topLeft, QSize(pieceSize, pieceSize));
        if (im.isNull()) {
            // Without a picture a white block marks the place, unless this side's pieces are set
            // to be invisible.
            if (levelOf(code) > 0) p.fillRect(rect.adjusted(4, 4, -4, -4), Qt::white);
            return;
        }
        if (selected) {
            // A selected piece is moved by one pixel and drawn without its shadow.
            DrawPiece(p, im, rect.translated(1, 1), levelOf(code));
            return;
        }
        if (look.Pieces.PieceShadows && levelOf(code) > 0) {
            p.save();
            p.setOpacity(0.35);
            p.drawImage(rect.translated(shadowOffset, shadowOffset), Silhouette(im));
            p.restore();
        }
        DrawPiece(p, im, rect, levelOf(code));
    };

    // 1. The side to move: a small square of its colours near its own edge.
    if (look.Board.SideToMove) {
        const int side = pos.SideToMove == 1 ? 1 : 0;
        const int size = std::max(4, layout.Margin / 2);
        // The edge of the side's home row on the screen.
        const QPoint home = layout.ScreenCell(0, side == 0 ? 0 : layout.MaxY);
        const bool rowsAcross = layout.Rotation % 2 == 0;
        QRect marker;
        if (rowsAcross) {
            const bool bottom = home.y() == layout.Rows - 1;
            // With upright ranks the marker sits centred in the right margin, level with the
            // side's home row. A margin of 33 and a size of 16 leave 8 pixels before it.
            const int x = layout.Margin + E * layout.Columns + (layout.Margin - size) / 2;
            const int y = bottom ? layout.Margin + E * layout.Rows - size : layout.Margin;
            marker = QRect(x, y, size, size);
        } else {
            // After an odd turn the home row is a screen column, so the marker moves to the margin
            // below the board.
            const bool left = home.x() == 0;
            const int y = layout.Margin + E * layout.Rows + (layout.Margin - size) / 2;
            const int x = left ? layout.Margin : layout.Margin + E * layout.Columns - size;
            marker = QRect(x, y, size, size);
        }
        // The first two colours are the fills of the two sides, the next two their outlines.
        const uint32_t fill = look.Pieces.PieceColors[static_cast<size_t>(side)];
        const uint32_t outline = look.Pieces.PieceColors[static_cast<size_t>(2 + side)];
        p.fillRect(marker, ColourOf(fill));
        p.setPen(QPen(ColourOf(outline), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(marker.adjusted(0, 0, -1, -1));
    }

    // 2. The enabled squares.
    if (scene.Marks != nullptr) {
        for (int i = 0; i < geo.SquareCount; ++i) {
            const int s = geo.SquareList[static_cast<size_t>(i)];
            const uint8_t mark = (*scene.Marks)[static_cast<size_t>(s)];
            if (showMark(mark)) FillWithStyle(p, squareRect(s), fills[markFill(mark)]);
        }
    }

    // 3. The pieces.
    for (int i = 0; i < geo.SquareCount; ++i) {
        const int s = geo.SquareList[static_cast<size_t>(i)];
        const int code = pos.Board[static_cast<size_t>(s)];
        if (code == 0 || code == rules::OffBoard) continue;
        // The moving piece is left out here and drawn after the hands, so that it passes over
        // everything already painted.
        if (s == scene.SlideSquare) continue;
        // This looks at the mark itself and not at showMark, so the selected piece is shifted even
        // when the marks are hidden.
        const bool selected = scene.Marks != nullptr && (*scene.Marks)[static_cast<size_t>(s)] == 2;
        drawPiece(code, squareRect(s).topLeft() + QPoint(pieceOffset, pieceOffset), selected);
    }

    // 4. The hands: what each side holds (with reuse) or has taken.
    if (layout.Hands) {
        const bool reuse = geo.Opt.ReuseCaptured;
        for (int side = 0; side < 2; ++side) {
            for (int type = 1; type <= layout.HandRows; ++type) {
                // Side 0 holds the second player's pieces it took, and the other way round.
                const int taken = side == 0 ? -type : type;
                const int count = pos.CapturedOf(taken);
                const QRect slot = layout.HandRect(side, type);
                // HandMarks is indexed by type alone and therefore applies to the side to move;
                // the other hand gets no marks.
                const uint8_t mark =
                    pos.SideToMove == side ? scene.HandMarks[static_cast<size_t>(type)] : 0;
                // Filled before the count is tested, so an empty slot can carry a mark too.
                if (showMark(mark)) FillWithStyle(p, slot, fills[markFill(mark)]);
                if (count <= 0) continue;
                // With reuse a captured piece is shown as its holder's own. For side 0 and type 3,
                // taken is -3 and the piece shown is 3; without reuse it stays -3.
                const int shown = reuse ? -taken : taken;
                drawPiece(shown, slot.topLeft() + QPoint(pieceOffset, pieceOffset), mark == 2);
                if (count > 1) {
                    p.setFont(LabelFont(E / 4));
                    p.setPen(Qt::black);
                    // The number is drawn in black and then in white one pixel up and left, so it
                    // can be read on light and dark pieces. The point is the text's baseline,
                    // hence the font height added to y.
                    p.drawText(slot.topLeft() + QPoint(4, 4 + E / 4), QString::number(count));
                    p.setPen(Qt::white);
                    p.drawText(slot.topLeft() + QPoint(3, 3 + E / 4), QString::number(count));
                }
            }
        }
    }

    // The piece on its way.
    if (scene.SlideSquare >= 0) {
        // The piece is taken from the board at SlideSquare, but drawn with its top left corner at
        // SlidePosition, without the centring offset.
        const int code = pos.Board[static_cast<size_t>(scene.SlideSquare)];
        if (code != 0 && code != rules::OffBoard) drawPiece(code, scene.SlidePosition, false);
    }

    // 5. The last move's arrow.
    const bool arrowKind =
        geo.Kind == rules::GameKind::Draughts || geo.Kind == rules::GameKind::Chess ||
        geo.Kind == rules::GameKind::Shogi || geo.Kind == rules::GameKind::Jungle;
    if (look.Pieces.LastMoveArrow && arrowKind && scene.LastFrom >= 0 && scene.LastTo >= 0 &&
        scene.LastFrom != scene.LastTo && layout.Cell * layout.Columns > 10) {
        const game::FillStyle& style = fills[FillHighlighted];
        const QPointF from = squareRect(scene.LastFrom).center();
        const QPointF to = squareRect(scene.LastTo).center();
        // A design without a border size gets a width from the cell: 66 / 12 = 5. The head is then
        // max(15, 16.5) = 16.5 pixels long.
        const qreal width = style.BorderSize > 0 ? style.BorderSize : std::max(2, E / 12);
        QLineF line(from, to);
        const qreal head = std::max<qreal>(width * 3, E / 4.0);
        QColor colour = ColourOf(style.Color0);
        colour.setAlphaF(0.75);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        QLineF shaft = line;
        // The shaft ends inside the head, so its round cap does not stick out beyond the tip. The
        // bound at 0 covers squares closer together than the head is long.
        shaft.setLength(std::max<qreal>(0, line.length() - head * 0.8));
        p.drawLine(shaft);
        QLineF back(to, from);
        // The two rear corners lie on the line pointing back from the tip, turned by 25 degrees to
        // either side.
        back.setLength(head);
        QLineF left = back, right = back;
        left.setAngle(back.angle() + 25);
        right.setAngle(back.angle() - 25);
        QPainterPath arrowHead;
        arrowHead.moveTo(to);
        arrowHead.lineTo(left.p2());
        arrowHead.lineTo(right.p2());
        arrowHead.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(arrowHead);
        p.restore();
    }

    // 6. The cursor square.
    if (scene.Active && look.Board.ActiveSquare) {
        QRect rect;
        if (scene.Active->Kind == BoardLayout::Hit::What::Cell) {
            rect = layout.CellRect(scene.Active->X, scene.Active->Y);
        } else if (scene.Active->Kind == BoardLayout::Hit::What::Hand) {
            rect = layout.HandRect(scene.Active->Side, scene.Active->Type);
        }
        // Any other kind of hit leaves the rectangle empty, and no cursor is drawn.
        if (!rect.isEmpty()) {
            // A copy of the highlight fill is forced to style 8, the frame. It keeps its Effect,
            // so a value of 0 hides the cursor as well.
            game::FillStyle frame = fills[FillHighlighted];
            frame.Style = 8;
            FillWithStyle(p, rect.adjusted(layout.Grid, layout.Grid, -layout.Grid, -layout.Grid),
                          frame);
        }
    }
}

QImage BoardRenderer::Picture(const rules::Geometry& geo, const rules::Position& position,
                              const BoardLook& look, const PieceSource& pieces, int lastFrom,
                              int lastTo, int size) {
    const int rotation = look.Board.Rotated % 4;
    const bool odd = rotation % 2 == 1;
    const int columns = odd ? geo.Height : geo.Width;
    const int rows = odd ? geo.Width : geo.Height;
    const bool wide = columns > rows;
    const int side = size > 0 ? size : (wide ? 800 : 600);
    // The huge second dimension leaves one side to decide the cell size. A size of 600 for an 8 x
    // 8 board without hands gives cells of 66 and a picture of 594 x 594. The hands are not
    // considered in choosing that side, so they can make the picture wider.
    const QSize client = wide ? QSize(side, 1 << 20) : QSize(1 << 20, side);
    const BoardLayout layout =
        BoardLayout::Compute(client, geo, rotation, HandsShown(geo, look), look.Pieces.PieceScale);
    QImage image(layout.Width, layout.Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(ColourOf(look.Design.Fills[FillBackground].Color0));
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage background = Background(layout, geo, position, look, 1.0);
    BoardScene scene;
    scene.Position = &position;
    scene.LastFrom = lastFrom;
    scene.LastTo = lastTo;
    // The look is copied so that the cursor can be switched off without changing the caller's
    // settings.
    BoardLook plain = look;
    plain.Board.ActiveSquare = false;
    Frame(p, background, layout, geo, scene, plain, pieces, 1.0);
    // The painter must let go of the image before it is returned.
    p.end();
    return image;
}

// ---- Saving ----

namespace {

// GIF through giflib: Qt reads GIF but does not write it.
bool SaveGif(const QImage& source, const QString& file, QString* problem) {
    // GIF stores palette indexes, so the picture is first reduced to at most 256 colours.
    const QImage indexed = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QList<QRgb> table = indexed.colorTable();
    // A GIF colour map has a power of two as its size. 100 colours need 7 bits and so 128 entries,
    // the unused ones staying zero.
    int bits = 1;
    while ((1 << bits) < table.size() && bits < 8)
        ++bits;
    std::vector<GifColorType> colours(static_cast<size_t>(1 << bits));
    for (qsizetype i = 0; i < table.size() && i < static_cast<qsizetype>(colours.size()); ++i) {
        colours[static_cast<size_t>(i)] = {static_cast<GifByteType>(qRed(table[i])),
                                           static_cast<GifByteType>(qGreen(table[i])),
                                           static_cast<GifByteType>(qBlue(table[i]))};
    }
    int error = 0;
    GifFileType* gif = EGifOpenFileName(file.toLocal8Bit().constData(), false, &error);
    if (gif == nullptr) {
        if (problem != nullptr) *problem = GifErrorString(error);
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
    // The chain stops at the first failure, and the loop below then writes no lines, but the map
    // and the file are still released.
    bool ok =
        map != nullptr &&
        EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, map) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y) {
        // giflib takes a pointer to data it may change, so each line is copied. Only width bytes
        // are taken, as scan lines can have padding at their end.
        std::vector<GifPixelType> line(indexed.constScanLine(y),
                                       indexed.constScanLine(y) + indexed.width());
        ok = EGifPutLine(gif, line.data(), indexed.width()) == GIF_OK;
    }
    // The error has to be read before the file is closed, because closing frees the structure that
    // holds it.
    if (!ok && problem != nullptr) *problem = GifErrorString(gif->Error);
    if (map != nullptr) GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK) {
        // Closing can fail as well and then counts as a failed save, but an earlier problem is not
        // overwritten.
        if (ok && problem != nullptr) *problem = GifErrorString(error);
        ok = false;
    }
    return ok;
}

}  // namespace

bool SavePicture(const QImage& image, const QString& file, QString* problem) {
    // The suffix alone selects the format, in upper or lower case. An unknown or missing one fails
    // before anything is written.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == "gif") return SaveGif(image, file, problem);
    QByteArray format;
    if (suffix == "png") format = "PNG";
    if (suffix == "jpg" || suffix == "jpeg") format = "JPEG";
    if (suffix == "bmp") format = "BMP";
    if (format.isEmpty()) {
        if (problem != nullptr) *problem = "Unknown picture format: " + suffix;
        return false;
    }
    QImageWriter writer(file, format);
    // JPEG and BMP have no transparency: the picture goes on white.
    QImage out = image;
    if (format != "PNG") out = image.convertToFormat(QImage::Format_RGB32);
    if (!writer.write(out)) {
        if (problem != nullptr) *problem = writer.errorString();
        return false;
    }
    return true;
}

}  // namespace tvx::app
