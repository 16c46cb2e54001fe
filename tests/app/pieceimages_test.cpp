// Piece pictures cut from piece files of every arrangement, recoloured, tinted, keyed and
// shaded, on small files made in a temporary folder; and the default sets the build draws.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

#include "app/drawing/pieceimages.h"

using tvx::app::PieceColours;
using tvx::app::PieceImages;
using tvx::rules::GameKind;

namespace {

// Fill and outline colours that no test picture contains: first player red on blue, second
// player green on yellow (colour numbers have red in the low byte).
const PieceColours Colours = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
const QRgb Fill0 = qRgb(255, 0, 0), Fill1 = qRgb(0, 255, 0);
const QRgb Outline0 = qRgb(0, 0, 255), Outline1 = qRgb(255, 255, 0);

// A test cell: a transparent one-pixel frame around a white body with one black column at
// x = 2 + marker, so each cell can be recognised wherever it ends up.
void DrawCell(QImage& file, const QRect& cell, int marker) {
    for (int y = 1; y < cell.height() - 1; ++y) {
        for (int x = 1; x < cell.width() - 1; ++x) {
            file.setPixel(cell.x() + x, cell.y() + y,
                          x == 2 + marker ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
}

QImage Transparent(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The column of the image's middle row that differs from the body left of it; -1 when not
// exactly one does.
int MarkerColumn(const QImage& image) {
    if (image.width() < 3) return -1;
    const int y = image.height() / 2;
    const QRgb body = image.pixel(1, y);
    int found = -1;
    for (int x = 1; x < image.width() - 1; ++x) {
        if (image.pixel(x, y) == body) continue;
        if (found >= 0) return -1;
        found = x;
    }
    return found;
}

QString Save(const QTemporaryDir& dir, const QString& name, const QImage& image) {
    const QString path = dir.filePath(name);
    if (!image.save(path)) qWarning("cannot save %s", qPrintable(path));
    return path;
}

std::filesystem::path Path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

class PieceImagesTest : public QObject {
    Q_OBJECT

  private slots:
    void indexTable_data();
    void indexTable();
    void arrangements_data();
    void arrangements();
    void sixWideStripRecolouredCopies();
    void twelveWideStripKeepsBothPlayersAndSwaps();
    void shogiCopiesTurnedUpsideDown();
    void squareFileWithSiblingFiles();
    void greysRecolouredOtherColoursKept();
    void manyColoursTinted();
    void transparency_data();
    void transparency();
    void unreadableFileGivesDiscs();
    void tinyFiles();
    void roundedShading();
    void scaledCopies();
    void defaultSets_data();
    void defaultSets();
};

void PieceImagesTest::indexTable_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("index");
    QTest::newRow("chess pawn") << int(GameKind::Chess) << 1 << 0;
    QTest::newRow("chess black pawn") << int(GameKind::Chess) << -1 << 1;
    QTest::newRow("chess black king") << int(GameKind::Chess) << -6 << 11;
    QTest::newRow("chess beyond king") << int(GameKind::Chess) << 7 << -1;
    QTest::newRow("empty cell") << int(GameKind::Chess) << 0 << -1;
    QTest::newRow("draughts king") << int(GameKind::Draughts) << 2 << 2;
    QTest::newRow("gomoku second") << int(GameKind::Gomoku) << -1 << 1;
    QTest::newRow("explosion four") << int(GameKind::Explosion) << 4 << 6;
    QTest::newRow("jungle elephant") << int(GameKind::Jungle) << -8 << 15;
    QTest::newRow("shogi bishop first") << int(GameKind::Shogi) << 3 << 0;
    QTest::newRow("shogi king") << int(GameKind::Shogi) << 6 << 4;
    QTest::newRow("shogi gold") << int(GameKind::Shogi) << -11 << 15;
    QTest::newRow("shogi promoted pawn") << int(GameKind::Shogi) << 12 << 16;
    QTest::newRow("shogi promoted rook") << int(GameKind::Shogi) << -17 << 27;
    QTest::newRow("shogi unused 1") << int(GameKind::Shogi) << 1 << -1;
    QTest::newRow("shogi unused 5") << int(GameKind::Shogi) << -5 << -1;
    QTest::newRow("no kind") << int(GameKind::None) << 1 << -1;
    QTest::newRow("off-board code") << int(GameKind::Chess) << 127 << -1;
    QTest::newRow("far negative") << int(GameKind::Chess) << -2147483647 - 1 << -1;
}

void PieceImagesTest::indexTable() {
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(int, index);
    QCOMPARE(PieceImages::ImageIndex(static_cast<GameKind>(kind), code), index);
}

// Cells are placed on a grid of cellW × cellH; each listed position gets the marker of its
// piece type (first player: type - 1; second player: 6 + type - 1).
void PieceImagesTest::arrangements_data() {
    using Cells = QList<QPoint>;
    QTest::addColumn<int>("cellW");
    QTest::addColumn<int>("cellH");
    QTest::addColumn<QSize>("grid");
    QTest::addColumn<Cells>("first");
    QTest::addColumn<Cells>("second");
    QTest::addColumn<int>("layout");
    auto line = [](int start, int step, bool vertical) {
        Cells cells;
        for (int t = 0; t < 6; ++t) {
            const int along = start + t * step;
            cells.push_back(vertical ? QPoint(0, along) : QPoint(along, 0));
        }
        return cells;
    };
    auto shifted = [](Cells cells, QPoint by) {
        for (QPoint& p : cells)
            p += by;
        return cells;
    };
    using A = PieceImages::Arrangement;
    QTest::newRow("row") << 16 << 16 << QSize(6, 1) << line(0, 1, false) << Cells{} << int(A::Row);
    QTest::newRow("column") << 16 << 16 << QSize(1, 6) << line(0, 1, true) << Cells{}
                            << int(A::Column);
    QTest::newRow("two rows") << 16 << 16 << QSize(6, 2) << line(0, 1, false)
                              << shifted(line(0, 1, false), {0, 1}) << int(A::TwoRows);
    QTest::newRow("two columns") << 16 << 16 << QSize(2, 6) << line(0, 1, true)
                                 << shifted(line(0, 1, true), {1, 0}) << int(A::TwoColumns);
    QTest::newRow("double row") << 16 << 16 << QSize(12, 1) << line(0, 1, false)
                                << line(6, 1, false) << int(A::DoubleRow);
    QTest::newRow("double column")
        << 16 << 16 << QSize(1, 12) << line(0, 1, true) << line(6, 1, true) << int(A::DoubleColumn);
    // Sizes matching no exact shape: tall and narrow gives two columns of cells w/2 × h/n,
    // wide and low two rows of cells w/n × h/2.
    QTest::newRow("tall cells") << 16 << 20 << QSize(2, 6) << line(0, 1, true)
                                << shifted(line(0, 1, true), {1, 0}) << int(A::TwoColumns);
    QTest::newRow("wide cells") << 20 << 16 << QSize(6, 2) << line(0, 1, false)
                                << shifted(line(0, 1, false), {0, 1}) << int(A::TwoRows);
}

void PieceImagesTest::arrangements() {
    using Cells = QList<QPoint>;
    QFETCH(int, cellW);
    QFETCH(int, cellH);
    QFETCH(QSize, grid);
    QFETCH(Cells, first);
    QFETCH(Cells, second);
    QFETCH(int, layout);
    QTemporaryDir dir;
    QImage file = Transparent(grid.width() * cellW, grid.height() * cellH);
    auto place = [&](const Cells& cells, int markerBase) {
        for (int t = 0; t < int(cells.size()); ++t)
            DrawCell(file, QRect(cells[t].x() * cellW, cells[t].y() * cellH, cellW, cellH),
                     markerBase + t);
    };
    place(first, 0);
    place(second, 6);
    PieceImages images;
    QVERIFY(images.Load(GameKind::Chess, Path(Save(dir, "set.png", file)), Colours, false, false));
    QCOMPARE(int(images.Layout()), layout);
    for (int type = 1; type <= 6; ++type) {
        QCOMPARE(images.Source(type).size(), QSize(cellW, cellH));
        QCOMPARE(MarkerColumn(images.Source(type)), 2 + type - 1);
        // Without the second player's cells its pictures are copies of the first player's.
        const int secondMarker = second.empty() ? type - 1 : 6 + type - 1;
        QCOMPARE(MarkerColumn(images.Source(-type)), 2 + secondMarker);
    }
}

void PieceImagesTest::sixWideStripRecolouredCopies() {
    QTemporaryDir dir;
    QImage file = Transparent(6 * 16, 16);
    for (int t = 0; t < 6; ++t)
        DrawCell(file, QRect(t * 16, 0, 16, 16), t);
    PieceImages images;
    QVERIFY(images.Load(GameKind::Chess, Path(Save(dir, "Ftoz.png", file)), Colours, false, false));
    QCOMPARE(images.Colours(), PieceImages::Colouring::Recoloured);
    for (int type = 1; type <= 6; ++type) {
        const QImage& white = images.Source(type);
        const QImage& black = images.Source(-type);
        const int marker = 2 + type - 1;
        QCOMPARE(white.pixel(marker, 8), Outline0);
        QCOMPARE(black.pixel(marker, 8), Outline1);
        QCOMPARE(white.pixel(1, 8), Fill0);
        QCOMPARE(black.pixel(1, 8), Fill1);
        QCOMPARE(qAlpha(black.pixel(0, 0)), 0);
    }
}

void PieceImagesTest::twelveWideStripKeepsBothPlayersAndSwaps() {
    QTemporaryDir dir;
    QImage file = Transparent(12 * 16, 16);
    for (int t = 0; t < 12; ++t)
        DrawCell(file, QRect(t * 16, 0, 16, 16), t);
    const auto path = Path(Save(dir, "Ftoz.png", file));
    for (bool swap : {false, true}) {
        PieceImages images;
        QVERIFY(images.Load(GameKind::Chess, path, Colours, false, swap));
        QCOMPARE(images.Colours(), PieceImages::Colouring::AsDrawn);
        for (int type = 1; type <= 6; ++type) {
            const int firstMarker = 2 + type - 1, secondMarker = 2 + 6 + type - 1;
            QCOMPARE(MarkerColumn(images.Source(type)), swap ? secondMarker : firstMarker);
            QCOMPARE(MarkerColumn(images.Source(-type)), swap ? firstMarker : secondMarker);
            // Taken as drawn: black and white stay.
            const QImage& second = images.Source(-type);
            QCOMPARE(second.pixel(MarkerColumn(second), 8), qRgb(0, 0, 0));
            QCOMPARE(images.Source(type).pixel(1, 8), qRgb(255, 255, 255));
        }
    }
}

void PieceImagesTest::shogiCopiesTurnedUpsideDown() {
    QTemporaryDir dir;
    QImage file = Transparent(14 * 16, 16);
    for (int t = 0; t < 14; ++t)
        DrawCell(file, QRect(t * 16, 0, 16, 16), t % 10);
    PieceImages images;
    QVERIFY(
        images.Load(GameKind::Shogi, Path(Save(dir, "Shogi.png", file)), Colours, false, false));
    QCOMPARE(images.Layout(), PieceImages::Arrangement::Row);
    // Column of code 12 (promoted pawn) is 8; of code 17 (promoted rook) 13.
    QCOMPARE(MarkerColumn(images.Source(12)), 2 + 8);
    QCOMPARE(MarkerColumn(images.Source(-12)), 15 - (2 + 8));
    QCOMPARE(MarkerColumn(images.Source(17)), 2 + 13 % 10);
    QCOMPARE(images.Source(-17).pixel(15 - (2 + 13 % 10), 8), Outline1);
    QVERIFY(images.Source(5).isNull());
}

void PieceImagesTest::squareFileWithSiblingFiles() {
    QTemporaryDir dir;
    // Ftoz.png is the pawn; knight to queen come from FtozN.png ... FtozQ.png; the king's file
    // is missing, so the king is a disc.
    const char* letters = "PNBRQ";
    QString main;
    for (int t = 0; t < 5; ++t) {
        QImage cell = Transparent(16, 16);
        DrawCell(cell, cell.rect(), t);
        const QString name = t == 0 ? QString("Ftoz.png") : QString("Ftoz%1.png").arg(letters[t]);
        const QString path = Save(dir, name, cell);
        if (t == 0) main = path;
    }
    PieceImages images;
    QVERIFY(images.Load(GameKind::Chess, Path(main), Colours, false, false));
    QCOMPARE(images.Layout(), PieceImages::Arrangement::Single);
    for (int type = 1; type <= 5; ++type) {
        QCOMPARE(MarkerColumn(images.Source(type)), 2 + type - 1);
        QCOMPARE(images.Source(-type).pixel(2 + type - 1, 8), Outline1);
    }
    QCOMPARE(images.Source(6).size(), QSize(48, 48));
    QCOMPARE(images.Source(6).pixel(6, 24), Fill0);

    // Shogi's letters of promoted pieces carry the "+".
    QImage cell = Transparent(16, 16);
    DrawCell(cell, cell.rect(), 7);
    Save(dir, "Shogi+P.png", cell);
    DrawCell(cell, cell.rect(), 3);
    const QString shogi = Save(dir, "Shogi.png", cell);
    QVERIFY(images.Load(GameKind::Shogi, Path(shogi), Colours, false, false));
    QCOMPARE(MarkerColumn(images.Source(3)), 2 + 3);
    QCOMPARE(MarkerColumn(images.Source(12)), 2 + 7);
    QCOMPARE(images.Source(4).size(), QSize(48, 48));
}

void PieceImagesTest::greysRecolouredOtherColoursKept() {
    QTemporaryDir dir;
    QImage file = Transparent(16, 16);
    DrawCell(file, file.rect(), 0);
    file.setPixel(5, 5, qRgb(0x80, 0x80, 0x80));
    file.setPixel(6, 5, qRgb(200, 30, 40));
    PieceImages images;
    QVERIFY(
        images.Load(GameKind::Gomoku, Path(Save(dir, "Gomoku.png", file)), Colours, false, false));
    QCOMPARE(images.Colours(), PieceImages::Colouring::Recoloured);
    // Grey 0x80 lies half way from the outline colour to the fill colour.
    QVERIFY(Near(images.Source(1).pixel(5, 5), qRgb(128, 0, 127), 1));
    QVERIFY(Near(images.Source(-1).pixel(5, 5), qRgb(128, 255, 0), 1));
    QCOMPARE(images.Source(1).pixel(6, 5), qRgb(200, 30, 40));
    QCOMPARE(images.Source(-1).pixel(6, 5), qRgb(200, 30, 40));
}

void PieceImagesTest::manyColoursTinted() {
    QTemporaryDir dir;
    QImage file(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            file.setPixel(x, y, qRgba(x * 16 + 10, y * 16 + 10, 200, 255));
    file.setPixel(0, 0, qRgba(0, 0, 0, 0));
    const auto path = Path(Save(dir, "Gomoku.png", file));
    // White leaves the picture as drawn; black keeps 40 per cent of each channel; red keeps
    // the red channel whole.
    const PieceColours colours = {0xFFFFFF, 0x000000, 0, 0};
    PieceImages images;
    QVERIFY(images.Load(GameKind::Gomoku, path, colours, false, false));
    QCOMPARE(images.Colours(), PieceImages::Colouring::Tinted);
    const QRgb drawn = file.pixel(5, 9);
    auto kept = [](int channel, double share) { return qRound(channel * share); };
    QCOMPARE(images.Source(1).pixel(5, 9), drawn);
    QVERIFY(Near(images.Source(-1).pixel(5, 9),
                 qRgb(kept(qRed(drawn), 0.4), kept(qGreen(drawn), 0.4), kept(qBlue(drawn), 0.4)),
                 1));
    QVERIFY(images.Load(GameKind::Gomoku, path, {0x0000FF, 0, 0, 0}, false, false));
    QVERIFY(Near(images.Source(1).pixel(5, 9),
                 qRgb(qRed(drawn), kept(qGreen(drawn), 0.4), kept(qBlue(drawn), 0.4)), 1));

    // Few colours but neither white nor black: tinted as well.
    QImage pale = Transparent(16, 16);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            pale.setPixel(x, y, x < 8 ? qRgb(100, 150, 200) : qRgb(50, 60, 70));
    QVERIFY(
        images.Load(GameKind::Gomoku, Path(Save(dir, "pale.png", pale)), colours, false, false));
    QCOMPARE(images.Colours(), PieceImages::Colouring::Tinted);
    QVERIFY(Near(images.Source(-1).pixel(4, 8), qRgb(40, 60, 80), 1));
}

// A file without alpha loses its corner colour where it reaches the edge; the same colour
// enclosed by the piece stays, and a file with alpha keeps its own transparency.
void PieceImagesTest::transparency_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withAlpha");
    QTest::addColumn<bool>("cornerTransparent");
    QTest::newRow("png without alpha") << "plain.png" << false << true;
    QTest::newRow("bmp") << "plain.bmp" << false << true;
    QTest::newRow("jpeg") << "plain.jpg" << false << true;
    QTest::newRow("png with alpha") << "alpha.png" << true << false;
}

void PieceImagesTest::transparency() {
    QFETCH(QString, name);
    QFETCH(bool, withAlpha);
    QFETCH(bool, cornerTransparent);
    QTemporaryDir dir;
    const QRgb background = qRgb(0, 140, 0);
    // 64 × 64: a white square from 13 to 50 framed in black (off the 8-pixel blocks of JPEG,
    // so compression blurs its edges), with a background-coloured window in its middle; with
    // alpha, one transparent pixel elsewhere.
    QImage file(64, 64, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    file.fill(background);
    for (int y = 13; y <= 50; ++y)
        for (int x = 13; x <= 50; ++x) {
            const bool frame = x < 17 || x > 46 || y < 17 || y > 46;
            const bool window = x >= 28 && x < 36 && y >= 28 && y < 36;
            file.setPixel(x, y, frame ? qRgb(0, 0, 0) : window ? background : qRgb(255, 255, 255));
        }
    if (withAlpha) file.setPixel(12, 12, qRgba(0, 0, 0, 0));
    const QString path = dir.filePath(name);
    QVERIFY(file.save(path, nullptr, 90));
    PieceImages images;
    QVERIFY(images.Load(GameKind::Gomoku, Path(path), Colours, false, false));
    const QImage& piece = images.Source(1);
    // Outside the square, two pixels away from it and more: background.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x >= 11 && x <= 52 && y >= 11 && y <= 52) continue;
            QCOMPARE(qAlpha(piece.pixel(x, y)), cornerTransparent ? 0 : 255);
        }
    QCOMPARE(qAlpha(piece.pixel(32, 32)), 255);
    QCOMPARE(qAlpha(piece.pixel(24, 24)), 255);
    QCOMPARE(qAlpha(piece.pixel(14, 30)), 255);
}

void PieceImagesTest::unreadableFileGivesDiscs() {
    QTemporaryDir dir;
    QFile garbage(dir.filePath("Circle.png"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture at all");
    garbage.close();
    for (const QString& path : {dir.filePath("Circle.png"), dir.filePath("missing.png")}) {
        for (bool swap : {false, true}) {
            PieceImages images;
            QVERIFY(!images.Load(GameKind::Draughts, Path(path), Colours, false, swap));
            QVERIFY(!images.FromFile());
            QCOMPARE(images.Layout(), PieceImages::Arrangement::Discs);
            for (int code : {1, 2, -1, -2}) {
                const QImage& disc = images.Source(code);
                QCOMPARE(disc.size(), QSize(48, 48));
                const bool second = (code < 0) != swap;
                QCOMPARE(qAlpha(disc.pixel(0, 0)), 0);
                QCOMPARE(disc.pixel(6, 24), second ? Fill1 : Fill0);
                QVERIFY(Near(disc.pixel(1, 24), second ? Outline1 : Outline0, 40));
                // The letter, in the outline colour, in the middle.
                int letter = 0;
                for (int y = 12; y < 36; ++y)
                    for (int x = 12; x < 36; ++x)
                        letter += disc.pixel(x, y) == (second ? Outline1 : Outline0);
                QVERIFY2(letter > 10, qPrintable(QString::number(letter)));
            }
        }
    }
}

// Files of a few pixels, whose cells may have no width, load without harm.
void PieceImagesTest::tinyFiles() {
    QTemporaryDir dir;
    for (const QSize size : {QSize(1, 1), QSize(3, 1), QSize(1, 3), QSize(5, 7), QSize(13, 2),
                             QSize(2, 13), QSize(7, 1)}) {
        QImage file(size, QImage::Format_RGB32);
        file.fill(Qt::white);
        const auto path = Path(Save(dir, "tiny.png", file));
        for (GameKind kind : {GameKind::Chess, GameKind::Shogi, GameKind::Gomoku}) {
            PieceImages images;
            QVERIFY(images.Load(kind, path, Colours, true, false));
            for (int code = -18; code <= 18; ++code) {
                const QImage& piece = images.Source(code);
                QVERIFY(piece.isNull() || !piece.size().isEmpty());
                QCOMPARE(images.Scaled(code, 8).isNull(), piece.isNull());
            }
        }
    }
}

void PieceImagesTest::roundedShading() {
    QTemporaryDir dir;
    QImage file = Transparent(96, 96);
    for (int y = 8; y < 88; ++y)
        for (int x = 8; x < 88; ++x)
            file.setPixel(x, y, qRgb(255, 255, 255));
    const auto path = Path(Save(dir, "Gomoku.png", file));
    const PieceColours grey = {0x808080, 0x808080, 0, 0};
    PieceImages flat, rounded;
    QVERIFY(flat.Load(GameKind::Gomoku, path, grey, false, false));
    QVERIFY(rounded.Load(GameKind::Gomoku, path, grey, true, false));
    const QImage& a = flat.Source(1);
    const QImage& b = rounded.Source(1);
    // The middle stays; the edges toward the light (top, left) brighten, the others darken;
    // the outline itself does not move.
    QCOMPARE(b.pixel(48, 48), a.pixel(48, 48));
    QVERIFY(qGray(b.pixel(10, 48)) > qGray(a.pixel(10, 48)) + 10);
    QVERIFY(qGray(b.pixel(48, 10)) > qGray(a.pixel(48, 10)) + 10);
    QVERIFY(qGray(b.pixel(85, 48)) < qGray(a.pixel(85, 48)) - 10);
    QVERIFY(qGray(b.pixel(48, 85)) < qGray(a.pixel(48, 85)) - 10);
    QCOMPARE(qAlpha(b.pixel(7, 48)), 0);
    QCOMPARE(qAlpha(b.pixel(8, 48)), 255);
}

void PieceImagesTest::scaledCopies() {
    QTemporaryDir dir;
    QImage file = Transparent(6 * 32, 32);
    for (int t = 0; t < 6; ++t)
        DrawCell(file, QRect(t * 32, 0, 32, 32), t);
    const auto path = Path(Save(dir, "Ftoz.png", file));
    PieceImages images;
    QVERIFY(images.Load(GameKind::Chess, path, Colours, false, false));
    const QImage& knight = images.Scaled(2, 24);
    QCOMPARE(knight.size(), QSize(24, 24));
    QCOMPARE(&images.Scaled(2, 24), &knight);
    // More sizes than are kept: the first made is dropped and made again on request.
    for (int size : {20, 30, 40, 50})
        QCOMPARE(images.Scaled(-3, size).size(), QSize(size, size));
    QCOMPARE(images.Scaled(2, 24).size(), QSize(24, 24));
    // At a device pixel ratio: twice the pixels, the same size on screen.
    const QImage sharp = images.ScaledFor(-6, 24, 2.0);
    QCOMPARE(sharp.size(), QSize(48, 48));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    QCOMPARE(sharp.deviceIndependentSize(), QSizeF(24, 24));
    QVERIFY(images.Scaled(7, 24).isNull());
    QVERIFY(images.Scaled(1, 0).isNull());
    // A new load drops the copies: the new colours show.
    QVERIFY(images.Load(GameKind::Chess, path, {0xFFFFFF, 0xFFFFFF, 0, 0}, false, false));
    QCOMPARE(images.Scaled(2, 32).pixel(1, 16), qRgb(255, 255, 255));
}

void PieceImagesTest::defaultSets_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("colouring");
    using A = PieceImages::Arrangement;
    using C = PieceImages::Colouring;
    QTest::newRow("Draughts") << int(GameKind::Draughts) << "Draughts/Circle.png" << int(A::Row)
                              << int(C::Recoloured);
    QTest::newRow("Chess") << int(GameKind::Chess) << "Chess/Ftoz.png" << int(A::Row)
                           << int(C::Recoloured);
    QTest::newRow("Shogi") << int(GameKind::Shogi) << "Shogi/Shogi.png" << int(A::Row)
                           << int(C::Recoloured);
    QTest::newRow("Gomoku") << int(GameKind::Gomoku) << "Gomoku/Gomoku.png" << int(A::Single)
                            << int(C::Recoloured);
    QTest::newRow("Jungle") << int(GameKind::Jungle) << "Jungle/Book.jpg" << int(A::Row)
                            << int(C::Tinted);
    QTest::newRow("Explosion") << int(GameKind::Explosion) << "Explosion/Explosion.png"
                               << int(A::Row) << int(C::Recoloured);
}

// The sets the build draws into the program folder load from the file as designed: every
// piece of the kind has a sharp picture for both players, transparent around the piece, and
// no two types look the same.
void PieceImagesTest::defaultSets() {
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(int, layout);
    QFETCH(int, colouring);
    const QString path = QString(TVX_BIN_DIR) + "/Graphics/" + file;
    if (!QFile::exists(path)) QSKIP("the default piece sets have not been generated");
    const PieceColours defaults = {0xF5FDF3, 0x131313, 0x131313, 0xC7C8B3};
    PieceImages images;
    QVERIFY(images.Load(static_cast<GameKind>(kind), Path(path), defaults, true, false));
    QCOMPARE(int(images.Layout()), layout);
    QCOMPARE(int(images.Colours()), colouring);
    std::vector<QImage> seen;
    for (int code = 1; code <= tvx::rules::MaxPieceCode; ++code) {
        if (PieceImages::ImageIndex(static_cast<GameKind>(kind), code) < 0) continue;
        for (int signedCode : {code, -code}) {
            const QImage& piece = images.Source(signedCode);
            QVERIFY(!piece.isNull());
            QCOMPARE(piece.width(), piece.height());
            QVERIFY(piece.width() >= 128);
            QCOMPARE(qAlpha(piece.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(piece.pixel(piece.width() - 1, piece.height() - 1)), 0);
            int opaque = 0;
            for (int y = 0; y < piece.height(); ++y)
                for (int x = 0; x < piece.width(); ++x)
                    opaque += qAlpha(piece.pixel(x, y)) == 255;
            QVERIFY2(opaque > piece.width() * piece.height() / 10,
                     qPrintable(QString::number(opaque)));
            for (const QImage& other : seen)
                QVERIFY(other != piece);
            seen.push_back(piece);
        }
    }
}

QTEST_MAIN(PieceImagesTest)
#include "pieceimages_test.moc"
