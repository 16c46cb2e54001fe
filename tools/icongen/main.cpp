// tvx-icongen ICONS_DIR
//
// Draws the program's icon and the icons of its four game file types and writes them into
// ICONS_DIR (the program directory's Graphics/Icons):
//
//   tavlix.svg, tavlix-<size>.png     the program: a corner of a board with a pawn on it
//   <ext>.svg, <ext>-<size>.png       pgn, pdn, fen, epd: a sheet of paper with a symbol of the
//                                     type and its extension on a coloured band
//
// for the sizes 16, 22, 24, 32, 48, 64, 128 and 256 pixels. Each icon is a list of filled and
// outlined shapes on a 256-unit square; the same list gives the PNG files (drawn with Qt's
// painter) and the SVG file (written as path data), so the scalable and the fixed sizes always
// show the same picture. Sizes below 32 pixels use a simpler variant with thicker lines and no
// lettering, which would only blur at that size.
//
// The letters come from DejaVu Sans Bold (fonts-dejavu-core) as outlines, so the SVG files need
// no font. A missing font is an error.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cstdio>
#include <vector>

namespace {

constexpr double Design = 256;  // the side of the square every icon is drawn on
constexpr int Sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int SmallBelow = 32;  // sizes below this use the simple variant

// One shape of an icon: filled (optionally with a vertical gradient over its height), outlined,
// or both.
struct Layer {
    QPainterPath Path;
    QColor Fill;     // invalid: not filled
    QColor FillEnd;  // valid: the fill runs from Fill at the top to FillEnd at the bottom
    QColor Stroke;   // invalid: not outlined
    double StrokeWidth = 0;
};
using Icon = std::vector<Layer>;

Layer Filled(const QPainterPath& path, const QColor& fill) {
    return {path, fill, {}, {}, 0};
}
Layer Outlined(const QPainterPath& path, const QColor& fill, const QColor& stroke, double width) {
    return {path, fill, {}, stroke, width};
}

QPainterPath RoundedRect(double x, double y, double w, double h, double r) {
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

QPainterPath Rect(double x, double y, double w, double h) {
    QPainterPath p;
    p.addRect(QRectF(x, y, w, h));
    return p;
}

QPainterPath Ellipse(double cx, double cy, double rx, double ry) {
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), rx, ry);
    return p;
}

// A pawn's silhouette standing with its base centred on (cx, bottom), `height` units tall:
// head, collar, flared body and base as one outline.
QPainterPath Pawn(double cx, double bottom, double height) {
    // Drawn on a 100 x 122 box, then placed.
    QPainterPath head = Ellipse(50, 24, 19, 19);
    QPainterPath collar = RoundedRect(29, 44, 42, 11, 5);
    QPainterPath body;
    body.moveTo(37, 52);
    body.cubicTo(37, 76, 28, 90, 20, 106);
    body.lineTo(80, 106);
    body.cubicTo(72, 90, 63, 76, 63, 52);
    body.closeSubpath();
    QPainterPath base = RoundedRect(12, 102, 76, 20, 7);
    QPainterPath pawn = head.united(collar).united(body).united(base).simplified();
    const double scale = height / 122.0;
    QTransform t;
    t.translate(cx, bottom);
    t.scale(scale, scale);
    t.translate(-50, -122);
    return t.map(pawn);
}

// The outline of a text in `font`, scaled to fit `box` and centred in it.
QPainterPath FittedText(const QFont& font, const QString& text, const QRectF& box) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    path.setFillRule(Qt::WindingFill);
    const QRectF ink = path.boundingRect();
    if (ink.isEmpty()) return path;
    const double scale = std::min(box.width() / ink.width(), box.height() / ink.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-ink.center().x(), -ink.center().y());
    QPainterPath placed = t.map(path);
    placed.setFillRule(Qt::WindingFill);
    return placed;
}

// The program's colours: the board design's default dark and light squares and background, and
// the first player's piece colour.
const QColor DarkSquare(0x79, 0xA3, 0xA1);
const QColor LightSquare(0xEE, 0xEE, 0xEE);
const QColor Frame(0x3C, 0x52, 0x4E);
const QColor WhitePiece(0xF3, 0xFD, 0xF5);
const QColor Ink(0x13, 0x13, 0x13);

// A checkered area of `columns` x `rows` squares of side `square` with its bottom-left corner
// at (x, bottom), the bottom-left square dark, cut to `clip`.
void Checkers(Icon& icon, double x, double bottom, double square, int columns, int rows,
              const QPainterPath& clip) {
    // Each square is cut on its own: the squares of one colour touch at their corners, which
    // the path operations do not take well as one shape.
    QPainterPath dark;
    QPainterPath light;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            QPainterPath& target = (row + column) % 2 == 0 ? dark : light;
            target.addPath(Rect(x + column * square, bottom - (row + 1) * square, square, square)
                               .intersected(clip));
        }
    }
    icon.push_back(Filled(light, LightSquare));
    icon.push_back(Filled(dark, DarkSquare));
}

// The program: the bottom-left corner of a board (its frame along two edges, the squares
// running on past the tile's other edges) with a white pawn standing on it.
Icon ProgramIcon(bool small) {
    Icon icon;
    const QPainterPath tile = RoundedRect(8, 8, 240, 240, small ? 28 : 36);
    icon.push_back(Filled(tile, Frame));
    const double frame = small ? 40 : 30;
    const double square = small ? 104 : 66;
    const QPainterPath inner = tile.intersected(Rect(8 + frame, 8, 240, 240 - frame));
    Checkers(icon, 8 + frame, 248 - frame, square, 4, 4, inner);
    // A thin line where the squares meet the frame.
    icon.push_back(Outlined(inner, {}, Frame.darker(140), small ? 8 : 4));
    icon.push_back(Outlined(Pawn(small ? 134 : 140, small ? 222 : 214, small ? 196 : 182),
                            WhitePiece, Ink, small ? 16 : 9));
    icon.push_back(Outlined(tile, {}, Frame.darker(160), small ? 10 : 6));
    return icon;
}

// ---- The file types ----

struct FileTypeLook {
    const char* Extension;
    QColor Band;
};
const FileTypeLook FileTypes[] = {
    {"pgn", QColor(0x2F, 0x6D, 0xB5)},
    {"pdn", QColor(0xB8, 0x41, 0x2F)},
    {"fen", QColor(0x2E, 0x8B, 0x57)},
    {"epd", QColor(0x7A, 0x4F, 0xB0)},
};

// A small board of `n` x `n` squares with a frame, in the box (x, y, side).
void MiniBoard(Icon& icon, double x, double y, double side, int n, double line) {
    const QPainterPath box = Rect(x, y, side, side);
    Checkers(icon, x, y + side, side / n, n, n, box);
    icon.push_back(Outlined(box, {}, Frame, line));
}

// The symbol of a file type inside `box`: a pawn (chess games), a draughts man (draughts
// games), a board (a position) or a board beside a list (a list of positions).
void Symbol(Icon& icon, const QString& extension, const QRectF& box, bool small) {
    const double line = small ? 10 : 6;
    const double cx = box.center().x();
    if (extension == "pgn") {
        icon.push_back(Outlined(Pawn(cx, box.bottom(), box.height()), WhitePiece, Ink, line));
    } else if (extension == "pdn") {
        // A man seen slightly from the side: a dark disc with its edge and a groove on top.
        const double rx = box.width() * (small ? 0.5 : 0.46);
        const double ry = rx * 0.6;
        const double depth = ry * 0.7;
        const double top = box.center().y() - depth / 2;
        QPainterPath side =
            Ellipse(cx, top + depth, rx, ry).united(Rect(cx - rx, top, 2 * rx, depth));
        icon.push_back(Outlined(side, QColor(0x30, 0x2A, 0x26), Ink, line));
        icon.push_back(Outlined(Ellipse(cx, top, rx, ry), QColor(0x5A, 0x50, 0x48), Ink, line));
        if (!small)
            icon.push_back(Outlined(Ellipse(cx, top, rx * 0.62, ry * 0.62), {},
                                    QColor(0x8C, 0x80, 0x76), line * 0.8));
    } else if (extension == "fen") {
        const double side = std::min(box.width(), box.height());
        MiniBoard(icon, cx - side / 2, box.top(), side, 4, line);
    } else {
        // A board and the lines of a list: beside the board and, large, below it.
        const double side = box.height() * (small ? 0.8 : 0.56);
        const double x = box.left();
        MiniBoard(icon, x, box.top(), side, small ? 2 : 3, line);
        QPainterPath lines;
        const double bar = small ? 22 : 11;
        const int besideCount = small ? 2 : 3;
        const double step = (side - bar) / (besideCount - 1);
        for (int i = 0; i < besideCount; ++i)
            lines.addRoundedRect(
                QRectF(x + side + 12, box.top() + i * step, box.right() - x - side - 12, bar),
                bar / 2, bar / 2);
        if (!small) {
            const double below = (box.bottom() - box.top() - side - bar) / 2;
            for (int i = 1; i <= 2; ++i)
                lines.addRoundedRect(QRectF(x, box.top() + side + i * below,
                                            box.width() * (i == 1 ? 1.0 : 0.65), bar),
                                     bar / 2, bar / 2);
        }
        icon.push_back(Filled(lines, QColor(0x70, 0x70, 0x70)));
    }
}

// A sheet with a folded corner, the type's symbol and, on a band of the type's colour, its
// extension in capitals.
Icon FileTypeIcon(const FileTypeLook& type, const QFont& font, bool small) {
    Icon icon;
    const double left = small ? 28 : 40, right = small ? 228 : 216, top = 12, bottom = 244;
    const double fold = small ? 64 : 52;
    QPainterPath sheet;
    sheet.moveTo(left, top);
    sheet.lineTo(right - fold, top);
    sheet.lineTo(right, top + fold);
    sheet.lineTo(right, bottom);
    sheet.lineTo(left, bottom);
    sheet.closeSubpath();
    const QColor edge(0x5E, 0x5E, 0x5E);
    const double line = small ? 14 : 6;
    Layer paper = Filled(sheet, QColor(0xFF, 0xFF, 0xFF));
    paper.FillEnd = QColor(0xE8, 0xE8, 0xE4);
    icon.push_back(paper);

    const double bandTop = small ? 168 : 170;
    const QPainterPath band =
        Rect(left, bandTop, right - left, bottom - bandTop).intersected(sheet);
    icon.push_back(Filled(band, type.Band));
    if (!small) {
        icon.push_back(Filled(FittedText(font, QString(type.Extension).toUpper(),
                                         QRectF(left + 22, bandTop + 15, right - left - 44, 44)),
                              QColor(0xFF, 0xFF, 0xFF)));
    }
    const QRectF symbolBox = small ? QRectF(left + 22, 36, right - left - 44 - fold * 0.4, 116)
                                   : QRectF(left + 26, 42, right - left - 52 - fold * 0.5, 112);
    Symbol(icon, type.Extension, symbolBox, small);

    QPainterPath corner;
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold);
    corner.lineTo(right, top + fold);
    corner.closeSubpath();
    icon.push_back(Outlined(corner, QColor(0xD4, 0xD4, 0xCE), edge, line));
    icon.push_back(Outlined(sheet, {}, edge, line));
    return icon;
}

// ---- Output ----

QImage Render(const Icon& icon, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / Design, size / Design);
    for (const Layer& layer : icon) {
        if (layer.Fill.isValid()) {
            if (layer.FillEnd.isValid()) {
                const QRectF bounds = layer.Path.boundingRect();
                QLinearGradient gradient(0, bounds.top(), 0, bounds.bottom());
                gradient.setColorAt(0, layer.Fill);
                gradient.setColorAt(1, layer.FillEnd);
                p.fillPath(layer.Path, gradient);
            } else {
                p.fillPath(layer.Path, layer.Fill);
            }
        }
        if (layer.Stroke.isValid())
            p.strokePath(layer.Path, QPen(layer.Stroke, layer.StrokeWidth, Qt::SolidLine,
                                          Qt::RoundCap, Qt::RoundJoin));
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString Number(double value) {
    QString text = QString::number(value, 'f', 2);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    return text == "-0" ? "0" : text;
}

// SVG path data of a painter path; a sub-path that ends where it began is closed with "Z".
QString PathData(const QPainterPath& path) {
    QString d;
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const bool lastOfSubpath = i + 1 == path.elementCount() || path.elementAt(i + 1).isMoveTo();
        if (e.isMoveTo()) {
            start = QPointF(e.x, e.y);
            d += "M" + Number(e.x) + " " + Number(e.y);
        } else if (e.isLineTo()) {
            if (lastOfSubpath && QPointF(e.x, e.y) == start)
                d += "Z";
            else
                d += "L" + Number(e.x) + " " + Number(e.y);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += "C" + Number(e.x) + " " + Number(e.y) + " " + Number(c2.x) + " " + Number(c2.y) +
                 " " + Number(end.x) + " " + Number(end.y);
            i += 2;
            if (i + 1 == path.elementCount() || path.elementAt(i + 1).isMoveTo()) {
                if (QPointF(end.x, end.y) == start) d += "Z";
            }
        }
    }
    return d;
}

QString Colour(const QColor& c) {
    return c.name(QColor::HexRgb);
}

QString Svg(const Icon& icon) {
    QString defs;
    QString body;
    int gradients = 0;
    for (const Layer& layer : icon) {
        QString fill = "none";
        if (layer.Fill.isValid()) {
            fill = Colour(layer.Fill);
            if (layer.FillEnd.isValid()) {
                const QRectF bounds = layer.Path.boundingRect();
                const QString id = "g" + QString::number(++gradients);
                defs += "<linearGradient id=\"" + id +
                        "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" +
                        Number(bounds.top()) + "\" x2=\"0\" y2=\"" + Number(bounds.bottom()) +
                        "\"><stop offset=\"0\" stop-color=\"" + Colour(layer.Fill) +
                        "\"/><stop offset=\"1\" stop-color=\"" + Colour(layer.FillEnd) +
                        "\"/></linearGradient>\n";
                fill = "url(#" + id + ")";
            }
        }
        body += "<path d=\"" + PathData(layer.Path) + "\" fill=\"" + fill + "\"";
        if (layer.Fill.isValid())
            body += QString(" fill-rule=\"") +
                    (layer.Path.fillRule() == Qt::WindingFill ? "nonzero" : "evenodd") + "\"";
        if (layer.Stroke.isValid())
            body += " stroke=\"" + Colour(layer.Stroke) + "\" stroke-width=\"" +
                    Number(layer.StrokeWidth) +
                    "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"";
        body += "/>\n";
    }
    QString svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n";
    if (!defs.isEmpty()) svg += "<defs>\n" + defs + "</defs>\n";
    return svg + body + "</svg>\n";
}

bool WriteText(const QString& file, const QString& text) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "tvx-icongen: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// The SVG and every PNG size of one icon, named `name`.svg and `name`-<size>.png.
bool WriteIcon(const QString& dir, const QString& name, const Icon& large, const Icon& small) {
    bool ok = WriteText(dir + "/" + name + ".svg", Svg(large));
    for (const int size : Sizes) {
        const QString file = dir + "/" + name + "-" + QString::number(size) + ".png";
        if (!Render(size < SmallBelow ? small : large, size).save(file, "PNG")) {
            std::fprintf(stderr, "tvx-icongen: cannot write %s\n", qPrintable(file));
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A build step: no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tvx-icongen ICONS_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "tvx-icongen: cannot create %s\n", qPrintable(dir));
        return 1;
    }
    if (!QFontDatabase::families().contains("DejaVu Sans")) {
        std::fprintf(stderr,
                     "tvx-icongen: font \"DejaVu Sans\" missing; install the package "
                     "fonts-dejavu-core\n");
        return 1;
    }
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPixelSize(100);
    font.setStyleStrategy(QFont::NoFontMerging);

    bool ok = WriteIcon(dir, "tavlix", ProgramIcon(false), ProgramIcon(true));
    for (const FileTypeLook& type : FileTypes)
        ok &= WriteIcon(dir, type.Extension, FileTypeIcon(type, font, false),
                        FileTypeIcon(type, font, true));
    return ok ? 0 : 1;
}
