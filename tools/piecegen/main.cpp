// tvx-piecegen GRAPHICS_DIR
//
// Draws the program's default piece sets and writes them beneath GRAPHICS_DIR, one file per
// game kind, each a single row of square cells holding the first player's pieces in the order
// of their piece codes (the board makes the second player's pieces from them):
//
//   Draughts/Circle.png     2 cells: man, king (a crowned man)
//   Chess/Ftoz.png          6 cells: pawn, knight, bishop, rook, queen, king
//   Shogi/Shogi.png        14 cells: B R K P N L S G +P +N +L +S +B +R (codes 3, 4, 6..17)
//   Gomoku/Gomoku.png       1 cell:  a stone
//   Jungle/Book.jpg         8 cells: the animals of ranks 1..8 on tiles
//   Explosion/Explosion.png 4 cells: one to four atoms
//
// The PNG sets are drawn in white (the body, which becomes the player's fill colour) and black
// (outlines and marks, which become the outline colour), with at most 16 shades of grey in
// between for smooth edges, so the board recolours them. The Jungle set is a full-colour
// picture on a plain black background (the corners), which the board tints per player and cuts
// away as the transparent colour, since JPEG files have no alpha channel.
//
// The glyphs come from installed fonts: the chess symbols of DejaVu Sans (fonts-dejavu-core),
// the kanji of Droid Sans Fallback (fonts-droid-fallback) and the animal pictograms of Symbola
// (fonts-symbola). A missing font is an error, so the build never ships a set of empty boxes.

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Cell size of every set: generous, so pieces stay sharp when the board scales them down on
// high-density screens.
constexpr int Cell = 192;

QImage NewImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A text's outline, scaled and moved so that its ink fits `box` (keeping its proportions) and
// sits centred in it.
QPainterPath FittedText(const QFont& font, const QString& text, const QRectF& box) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    if (ink.isEmpty()) return path;
    const double scale = std::min(box.width() / ink.width(), box.height() / ink.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-ink.center().x(), -ink.center().y());
    return t.map(path);
}

// The outer contours of a glyph outline: the sub-paths not lying inside another one. Filled,
// they give the glyph's whole silhouette, holes and inner details included.
QPainterPath Silhouette(const QPainterPath& glyph) {
    const QList<QPolygonF> parts = glyph.toSubpathPolygons();
    QPainterPath outer;
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty()) continue;
        bool inside = false;
        for (int j = 0; j < parts.size() && !inside; ++j) {
            if (j != i && parts[j].boundingRect().contains(parts[i].boundingRect()) &&
                parts[j].containsPoint(parts[i].first(), Qt::OddEvenFill))
                inside = true;
        }
        if (!inside) outer.addPolygon(parts[i]);
    }
    outer.setFillRule(Qt::WindingFill);
    return outer;
}

// Snaps every pixel to one of 16 grey levels (alpha kept), so the set counts as a recolourable
// image of at most 16 colours. Fully transparent pixels become transparent black.
QImage GreyLevels(const QImage& drawn) {
    QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const int a = qAlpha(c);
            if (a == 0) {
                line[x] = 0;
                continue;
            }
            const int grey = qGray(c);
            const int level = (grey * 15 + 127) / 255 * 17;  // 0, 17, ..., 255
            line[x] = qRgba(level, level, level, a);
        }
    }
    return image;
}

// A row of `count` cells, each drawn by `draw` into its own cell-sized painter.
QImage Row(int count, const std::function<void(QPainter&, int)>& draw) {
    QImage row = NewImage(count * Cell, Cell);
    for (int i = 0; i < count; ++i) {
        QImage cell = NewImage(Cell, Cell);
        {
            QPainter p(&cell);
            p.setRenderHint(QPainter::Antialiasing);
            draw(p, i);
        }
        QPainter p(&row);
        p.drawImage(i * Cell, 0, cell);
    }
    return row;
}

QPen Outline(double width) {
    return QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// ---- Draughts: a man with a grooved rim; the king carries a crown -------------------------

QPainterPath Crown(const QRectF& box) {
    const double l = box.left(), r = box.right(), t = box.top(), b = box.bottom();
    const double w = box.width(), h = box.height();
    QPainterPath crown;
    crown.moveTo(l + 0.08 * w, b - 0.22 * h);
    crown.lineTo(l, t + 0.22 * h);
    crown.lineTo(l + 0.28 * w, t + 0.52 * h);
    crown.lineTo(l + 0.5 * w, t);
    crown.lineTo(l + 0.72 * w, t + 0.52 * h);
    crown.lineTo(r, t + 0.22 * h);
    crown.lineTo(r - 0.08 * w, b - 0.22 * h);
    crown.closeSubpath();
    crown.addRoundedRect(QRectF(l + 0.08 * w, b - 0.16 * h, 0.84 * w, 0.16 * h), 0.03 * w,
                         0.03 * w);
    return crown;
}

void DrawDraughtsPiece(QPainter& p, int index) {
    const QPointF c(Cell / 2.0, Cell / 2.0);
    const double r = Cell * 0.45;
    p.setPen(Outline(Cell * 0.035));
    p.setBrush(Qt::white);
    p.drawEllipse(c, r, r);
    // Two grooves in the face: a wide grey band and a fine black ring.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), Cell * 0.05));
    p.drawEllipse(c, r * 0.78, r * 0.78);
    p.setPen(Outline(Cell * 0.016));
    p.drawEllipse(c, r * 0.66, r * 0.66);
    p.drawEllipse(c, r * 0.9, r * 0.9);
    if (index == 1) {
        p.setPen(Outline(Cell * 0.02));
        p.setBrush(Qt::black);
        const double w = r * 0.95;
        p.drawPath(Crown(QRectF(c.x() - w / 2, c.y() - w * 0.42, w, w * 0.8)));
    }
}

// ---- Chess: the outline symbols of DejaVu Sans with their silhouette filled white ---------

void DrawChessPiece(QPainter& p, int index, const QFont& font) {
    // Piece codes 1..6: pawn, knight, bishop, rook, queen, king; the outline symbols run king,
    // queen, rook, bishop, knight, pawn from U+2654.
    static constexpr char16_t Symbols[6] = {u'\u2659', u'\u2658', u'\u2657',
                                            u'\u2656', u'\u2655', u'\u2654'};
    // Smaller pieces stand lower, as on a real board: the bottoms share one line.
    static constexpr double Heights[6] = {0.74, 0.86, 0.90, 0.80, 0.92, 0.94};
    const double h = Cell * Heights[index];
    const double bottom = Cell * 0.97;
    const QRectF box(Cell * 0.03, bottom - h, Cell * 0.94, h);
    QPainterPath glyph = FittedText(font, QString(QChar(Symbols[index])), box);
    // Stand on the common bottom line rather than the centre of the box.
    glyph.translate(0, bottom - glyph.boundingRect().bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(Silhouette(glyph));
    // The font's lines are thin for a small board; a thin stroke makes them bolder.
    p.setPen(Outline(Cell * 0.012));
    p.setBrush(Qt::black);
    p.drawPath(glyph);
}

// ---- Shogi: a pentagon pointing forward with the piece's kanji --------------------------

struct ShogiPiece {
    char16_t Kanji;
    double Size;  // relative: the king is the largest piece, the pawn the smallest
    bool Promoted;
};

// In the order of the set's cells: codes 3, 4, 6, 7, ..., 17.
constexpr ShogiPiece ShogiPieces[14] = {
    {u'\u89D2', 0.94, false},  // B  角 bishop
    {u'\u98DB', 0.94, false},  // R  飛 rook
    {u'\u738B', 1.00, false},  // K  王 king
    {u'\u6B69', 0.82, false},  // P  歩 pawn
    {u'\u6842', 0.86, false},  // N  桂 knight
    {u'\u9999', 0.86, false},  // L  香 lance
    {u'\u9280', 0.90, false},  // S  銀 silver
    {u'\u91D1', 0.90, false},  // G  金 gold
    {u'\u3068', 0.82, true},   // +P と
    {u'\u572D', 0.86, true},   // +N 圭
    {u'\u674F', 0.86, true},   // +L 杏
    {u'\u5168', 0.90, true},   // +S 全
    {u'\u99AC', 0.94, true},   // +B 馬
    {u'\u9F8D', 0.94, true},   // +R 龍
};

void DrawShogiPiece(QPainter& p, int index, const QFont& font) {
    const ShogiPiece& piece = ShogiPieces[index];
    const double h = Cell * 0.92 * piece.Size;
    const double w = h * 0.84;
    const double cx = Cell / 2.0, bottom = Cell * 0.96, top = bottom - h;
    QPolygonF pentagon;
    pentagon << QPointF(cx, top) << QPointF(cx + w * 0.40, top + h * 0.2)
             << QPointF(cx + w * 0.5, bottom) << QPointF(cx - w * 0.5, bottom)
             << QPointF(cx - w * 0.40, top + h * 0.2);
    p.setPen(Outline(Cell * 0.03));
    p.setBrush(Qt::white);
    p.drawPolygon(pentagon);
    // Promoted pieces get a fine inner border, so they stand out at a glance.
    if (piece.Promoted) {
        QTransform inset;
        inset.translate(cx, top + h * 0.58);
        inset.scale(0.84, 0.86);
        inset.translate(-cx, -(top + h * 0.58));
        p.setPen(QPen(Qt::black, Cell * 0.012));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(inset.map(pentagon));
    }
    const double side = w * (piece.Promoted ? 0.56 : 0.62);
    const QRectF box(cx - side / 2, top + h * 0.56 - side / 2, side, side);
    // The font has a single, light weight; a stroke around the strokes makes them bold.
    p.setPen(Outline(Cell * 0.014));
    p.setBrush(Qt::black);
    p.drawPath(FittedText(font, QString(QChar(piece.Kanji)), box));
}

// ---- Gomoku: a stone ---------------------------------------------------------------------

void DrawStone(QPainter& p) {
    p.setPen(Outline(Cell * 0.03));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(Cell / 2.0, Cell / 2.0), Cell * 0.44, Cell * 0.44);
}

// ---- Explosion: one to four atoms, clustered like a molecule -----------------------------

void DrawAtoms(QPainter& p, int index) {
    const double r = Cell * 0.22;
    const double c = Cell / 2.0, d = Cell * 0.23;
    std::vector<QPointF> centres;
    switch (index) {
        case 0:
            centres = {{c, c}};
            break;
        case 1:
            centres = {{c - d, c + d * 0.6}, {c + d, c - d * 0.6}};
            break;
        case 2:
            centres = {{c, c - d * 1.05}, {c - d * 1.1, c + d * 0.75}, {c + d * 1.1, c + d * 0.75}};
            break;
        default:
            centres = {{c - d, c - d}, {c + d, c - d}, {c - d, c + d}, {c + d, c + d}};
            break;
    }
    for (const QPointF& centre : centres) {
        p.setPen(Outline(Cell * 0.028));
        p.setBrush(Qt::white);
        p.drawEllipse(centre, r, r);
        // The nucleus: a small dark core.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x60, 0x60, 0x60));
        p.drawEllipse(centre, r * 0.22, r * 0.22);
    }
}

// ---- Jungle: animal pictograms on wooden tiles with their rank --------------------------

QImage JungleSet(const QFont& animals, const QFont& digits) {
    // Ranks 1..8: mouse, cat, jackal (a fox's face), dog, wolf, panther, tiger, elephant. The
    // panther is the cat's face in negative: a black panther.
    static constexpr char32_t Animals[8] = {U'\U0001F42D', U'\U0001F431', U'\U0001F98A',
                                            U'\U0001F436', U'\U0001F43A', U'\U0001F431',
                                            U'\U0001F42F', U'\U0001F418'};
    constexpr int Panther = 5;
    const QColor ink(0x3A, 0x22, 0x0C), light(0xFB, 0xF1, 0xD6);
    QImage set(8 * Cell, Cell, QImage::Format_RGB32);
    set.fill(Qt::black);  // the corner colour: transparent on the board
    QPainter p(&set);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(i * Cell, 0);
        const QRectF tile(Cell * 0.05, Cell * 0.05, Cell * 0.9, Cell * 0.9);
        QLinearGradient wood(tile.topLeft(), tile.bottomRight());
        wood.setColorAt(0, light);
        wood.setColorAt(1, QColor(0xE4, 0xCC, 0x98));
        p.setPen(QPen(QColor(0x5A, 0x36, 0x14), Cell * 0.03));
        p.setBrush(wood);
        p.drawRoundedRect(tile, Cell * 0.12, Cell * 0.12);

        const QString animal = QString::fromUcs4(&Animals[i], 1);
        const QRectF box(Cell * 0.16, Cell * 0.14, Cell * 0.68, Cell * 0.62);
        const QPainterPath picture = FittedText(animals, animal, box);
        p.setPen(Qt::NoPen);
        if (i == Panther) {
            p.setBrush(ink);
            p.drawPath(Silhouette(picture));
            p.setBrush(light);
        } else {
            p.setBrush(ink);
        }
        p.drawPath(picture);

        // The rank in a red seal at the bottom right: who may take whom.
        const QPointF seal(Cell * 0.75, Cell * 0.76);
        p.setBrush(QColor(0xB0, 0x24, 0x18));
        p.drawEllipse(seal, Cell * 0.11, Cell * 0.11);
        p.setBrush(QColor(0xFF, 0xF4, 0xE0));
        const double s = Cell * 0.12;
        p.drawPath(FittedText(digits, QString::number(i + 1),
                              QRectF(seal.x() - s / 2, seal.y() - s / 2, s, s)));
        p.restore();
    }
    return set;
}

// ---- Output ------------------------------------------------------------------------------

bool Save(const QImage& image, const QString& file, int quality = -1) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImageWriter writer(file);
    if (quality >= 0) writer.setQuality(quality);
    if (writer.write(image)) return true;
    std::fprintf(stderr, "tvx-piecegen: cannot write %s: %s\n", qPrintable(file),
                 qPrintable(writer.errorString()));
    return false;
}

// A font of the family, or a message naming the package to install when the family is
// missing or lacks one of the characters the set needs.
bool FindFont(const QString& family, const char* package, const QString& sample, QFont& font) {
    if (!QFontDatabase::families().contains(family)) {
        std::fprintf(stderr, "tvx-piecegen: font \"%s\" missing; install the package %s\n",
                     qPrintable(family), package);
        return false;
    }
    font = QFont(family);
    font.setPixelSize(Cell);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetricsF metrics(font);
    const QList<uint> characters = sample.toUcs4();
    for (uint ch : characters) {
        if (!metrics.inFontUcs4(ch)) {
            std::fprintf(stderr, "tvx-piecegen: font \"%s\" lacks U+%04X; install the package %s\n",
                         qPrintable(family), ch, package);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A build step: no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tvx-piecegen GRAPHICS_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);

    QString kanji;
    for (const ShogiPiece& piece : ShogiPieces)
        kanji += QChar(piece.Kanji);
    QFont chessFont, kanjiFont, animalFont, digitFont;
    if (!FindFont("DejaVu Sans", "fonts-dejavu-core",
                  QString::fromUtf16(u"\u2654\u2655\u2656\u2657\u2658\u2659"), chessFont) ||
        !FindFont("DejaVu Sans", "fonts-dejavu-core", "12345678", digitFont) ||
        !FindFont("Droid Sans Fallback", "fonts-droid-fallback", kanji, kanjiFont) ||
        !FindFont("Symbola", "fonts-symbola",
                  QString::fromUcs4(U"\U0001F42D\U0001F431\U0001F98A\U0001F436\U0001F43A"
                                    U"\U0001F406\U0001F42F\U0001F418"),
                  animalFont))
        return 1;
    digitFont.setBold(true);

    bool ok = true;
    ok &= Save(GreyLevels(Row(2, DrawDraughtsPiece)), dir + "/Draughts/Circle.png");
    ok &= Save(GreyLevels(Row(6, [&](QPainter& p, int i) { DrawChessPiece(p, i, chessFont); })),
               dir + "/Chess/Ftoz.png");
    ok &= Save(GreyLevels(Row(14, [&](QPainter& p, int i) { DrawShogiPiece(p, i, kanjiFont); })),
               dir + "/Shogi/Shogi.png");
    ok &= Save(GreyLevels(Row(1, [](QPainter& p, int) { DrawStone(p); })),
               dir + "/Gomoku/Gomoku.png");
    ok &= Save(JungleSet(animalFont, digitFont), dir + "/Jungle/Book.jpg", 95);
    ok &= Save(GreyLevels(Row(4, DrawAtoms)), dir + "/Explosion/Explosion.png");
    return ok ? 0 : 1;
}
