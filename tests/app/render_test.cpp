// The window-less board picture: its size follows the layout and every piece lands in its cell,
// for every game kind and rotation; pictures are written in every format.
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <set>

#include "app/drawing/boardrender.h"
#include "rules/notation.h"
#include "rules/rules.h"

using namespace tvx;

namespace {

// Each piece code gets a plain square of its own colour, so a sampled pixel names the piece.
QColor CodeColour(int code) {
    return QColor::fromHsv((code + 20) * 9 % 360, 255, 255);
}

QImage PlainPiece(int code, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(CodeColour(code));
    return image;
}

app::BoardLook PlainLook(int rotation) {
    app::BoardLook look;
    look.Board.Rotated = static_cast<uint8_t>(rotation);
    look.Board.CapturedPieces = false;
    look.Board.SideToMove = false;
    look.Pieces.PieceShadows = false;
    look.Pieces.LastMoveArrow = false;
    return look;
}

}  // namespace

class RenderTest : public QObject {
    Q_OBJECT

  private slots:
    // Each draughts square is labelled with the number the notation writes for it, on every
    // board size and rotation: the label's place is read back through the hit test a click
    // takes, so a click on the square labelled n is a move from or to square n.
    void draughtsLabelsAreTheNotationsNumbers_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("rotation");
        for (int rotation : {0, 1, 2, 3}) {
            for (int preset = 0; preset < rules::PresetCount(rules::GameKind::Draughts); ++preset)
                QTest::newRow(QByteArray::number(preset * 10 + rotation).constData())
                    << preset << 0 << rotation;
            for (int size : {6, 12, 14})  // boards of other sizes, under the default rules
                QTest::newRow(QByteArray::number(size * 10 + rotation).constData())
                    << 0 << size << rotation;
        }
    }

    void draughtsLabelsAreTheNotationsNumbers() {
        QFETCH(int, preset);
        QFETCH(int, size);
        QFETCH(int, rotation);
        auto r = std::make_unique<rules::Rules>();
        rules::TGameOpt options = rules::Preset(rules::GameKind::Draughts, preset);
        if (size != 0) options.SquareX = options.SquareY = static_cast<uint32_t>(size);
        r->SetupGame(rules::GameKind::Draughts, options);
        app::BoardLook look = PlainLook(rotation);
        look.Board.Coordinates = true;
        const app::BoardLayout layout =
            app::BoardLayout::Compute(QSize(900, 900), r->Geo, rotation, false, 80);
        const std::vector<app::CoordinateLabel> labels =
            app::BoardRenderer::CoordinateLabels(layout, r->Geo, r->Start, look);
        QCOMPARE(static_cast<int>(labels.size()), r->Geo.SquareCount);
        std::set<QString> seen;
        for (const app::CoordinateLabel& label : labels) {
            const app::BoardLayout::Hit hit = layout.HitTest(label.Rect.center());
            QCOMPARE(hit.Kind, app::BoardLayout::Hit::What::Cell);
            const int square = r->Geo.SquareAt(hit.X, hit.Y);
            QCOMPARE(label.Text, QString::fromStdString(rules::SquareName(*r, square, 3).Full()));
            seen.insert(label.Text);
        }
        QCOMPARE(static_cast<int>(seen.size()), r->Geo.SquareCount);
    }
    void piecesLandInTheirCells_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("rotation");
        for (int rotation : {0, 1, 2, 3}) {
            for (int kind = 1; kind <= 6; ++kind) {
                const QByteArray name = QByteArray(rules::KindName(rules::GameKind(kind)).data()) +
                                        " rotated " + QByteArray::number(rotation);
                QTest::newRow(name.constData()) << kind << 0 << rotation;
            }
        }
        QTest::newRow("English draughts") << 1 << 1 << 0;
        QTest::newRow("Tic Tac Toe rotated") << 4 << 2 << 1;
    }

    void piecesLandInTheirCells() {
        QFETCH(int, kind);
        QFETCH(int, preset);
        QFETCH(int, rotation);
        auto r = std::make_unique<rules::Rules>();
        const rules::GameKind k = rules::GameKind(kind);
        r->SetupGame(k, rules::Preset(k, preset));
        // A position with pieces on it (stone games start empty): every playable square of the
        // first two rows gets a stone.
        rules::Position p = r->Start;
        if (k == rules::GameKind::Gomoku || k == rules::GameKind::Explosion) {
            for (int x = 0; x <= r->Geo.MaxX; ++x) {
                p.Board[static_cast<size_t>(r->Geo.SquareAt(x, 0))] = 1;
                p.Board[static_cast<size_t>(r->Geo.SquareAt(x, 1))] = -1;
            }
        }
        const app::BoardLook look = PlainLook(rotation);
        const QImage picture = app::BoardRenderer::Picture(r->Geo, p, look, PlainPiece, -1, -1);
        // The size the layout gives: 800 wide for a wide board, else 600 high.
        const bool odd = rotation % 2 == 1;
        const int columns = odd ? r->Geo.Height : r->Geo.Width;
        const int rows = odd ? r->Geo.Width : r->Geo.Height;
        const QSize client = columns > rows ? QSize(800, 1 << 20) : QSize(1 << 20, 600);
        // Games that reuse captured pieces always show the hands.
        const app::BoardLayout layout = app::BoardLayout::Compute(
            client, r->Geo, rotation, r->Opt().ReuseCaptured, look.Pieces.PieceScale);
        QCOMPARE(picture.size(), QSize(layout.Width, layout.Height));
        QVERIFY(columns > rows ? picture.width() <= 800 : picture.height() <= 600);
        QVERIFY(layout.Cell > 10);
        int pieces = 0;
        for (int i = 0; i < r->Geo.SquareCount; ++i) {
            const int s = r->Geo.SquareList[static_cast<size_t>(i)];
            const int code = p.Board[static_cast<size_t>(s)];
            if (code == 0 || code == rules::OffBoard) continue;
            const rules::Coord c = r->Geo.SquareXY(s);
            const QPoint centre = layout.CellRect(c.X, c.Y).center();
            QCOMPARE(picture.pixelColor(centre).rgb(), CodeColour(code).rgb());
            ++pieces;
        }
        QVERIFY(pieces > 0);
        // Hit testing goes back from the pixel to the cell.
        const app::BoardLayout::Hit hit = layout.HitTest(layout.CellRect(1, 0).center());
        QCOMPARE(hit.Kind, app::BoardLayout::Hit::What::Cell);
        QCOMPARE(QPoint(hit.X, hit.Y), QPoint(1, 0));
    }

    void visibilityHidesOrShowsEachPlayer() {
        auto r = std::make_unique<rules::Rules>();
        r->SetupGame(rules::GameKind::Chess, rules::Preset(rules::GameKind::Chess, 0));
        app::BoardLook look = PlainLook(0);
        look.Board.Visibled0 = 0;   // the first player's pieces hidden
        look.Board.Visibled1 = 16;  // the second's opaque
        const QImage picture =
            app::BoardRenderer::Picture(r->Geo, r->Start, look, PlainPiece, -1, -1, 600);
        const app::BoardLayout layout =
            app::BoardLayout::Compute(QSize(1 << 20, 600), r->Geo, 0, false, 80);
        const int a1 = r->Start.Board[static_cast<size_t>(r->Geo.SquareAt(0, 0))];
        const int a8 = r->Start.Board[static_cast<size_t>(r->Geo.SquareAt(0, 7))];
        QVERIFY(picture.pixelColor(layout.CellRect(0, 0).center()).rgb() != CodeColour(a1).rgb());
        QCOMPARE(picture.pixelColor(layout.CellRect(0, 7).center()).rgb(), CodeColour(a8).rgb());
        // Half visible: a blend of the piece and the square.
        look.Board.Visibled0 = 8;
        const QImage half =
            app::BoardRenderer::Picture(r->Geo, r->Start, look, PlainPiece, -1, -1, 600);
        const QColor blended = half.pixelColor(layout.CellRect(0, 0).center());
        QVERIFY(blended.rgb() != CodeColour(a1).rgb());
        QVERIFY(blended.rgb() != picture.pixelColor(layout.CellRect(0, 0).center()).rgb());
    }

    void theFirstRowIsAtTheBottomAndTurnsWithTheBoard() {
        auto r = std::make_unique<rules::Rules>();
        r->SetupGame(rules::GameKind::Chess, rules::Preset(rules::GameKind::Chess, 0));
        const QSize client(800, 600);
        struct Case {
            int Rotation;
            QPoint A1;  // the screen cell of a1 (column, row from the top)
        };
        for (const Case& c : {Case{0, {0, 7}}, Case{1, {0, 0}}, Case{2, {7, 0}}, Case{3, {7, 7}}}) {
            const app::BoardLayout layout =
                app::BoardLayout::Compute(client, r->Geo, c.Rotation, false, 80);
            QCOMPARE(layout.ScreenCell(0, 0), c.A1);
            QCOMPARE(layout.BoardCell(c.A1.x(), c.A1.y()), QPoint(0, 0));
        }
    }

    void handsTakeTwoColumnsRightOfTheBoard() {
        auto r = std::make_unique<rules::Rules>();
        r->SetupGame(rules::GameKind::Chess, rules::Preset(rules::GameKind::Chess, 3));
        const app::BoardLayout layout =
            app::BoardLayout::Compute(QSize(1000, 600), r->Geo, 0, true, 80);
        QVERIFY(layout.Hands);
        QCOMPARE(layout.HandRows, 6);
        // Ten and a half cells across: margins, eight columns, two hands and half a cell.
        QCOMPARE(layout.Width, layout.Cell * 23 / 2);
        const app::BoardLayout::Hit hit = layout.HitTest(layout.HandRect(1, 3).center());
        QCOMPARE(hit.Kind, app::BoardLayout::Hit::What::Hand);
        QCOMPARE(hit.Side, 1);
        QCOMPARE(hit.Type, 3);
        // A piece in hand is drawn in its slot: White holds a black knight.
        rules::Position p = r->Start;
        const int knight = rules::PieceFromLetter(rules::GameKind::Chess, 'N');
        p.CapturedOf(-knight) = 2;
        app::BoardLook look = PlainLook(0);
        look.Board.CapturedPieces = true;
        const QImage picture =
            app::BoardRenderer::Picture(r->Geo, p, look, PlainPiece, -1, -1, 600);
        // A square board is drawn 600 high.
        const app::BoardLayout drawn =
            app::BoardLayout::Compute(QSize(1 << 20, 600), r->Geo, 0, true, 80);
        QCOMPARE(picture.size(), QSize(drawn.Width, drawn.Height));
        // With Reuse Captured the piece is shown in the colour of the side that holds it.
        QCOMPARE(picture.pixelColor(drawn.HandRect(0, knight).center()).rgb(),
                 CodeColour(knight).rgb());
    }

    void picturesAreWrittenInEveryFormat() {
        auto r = std::make_unique<rules::Rules>();
        r->SetupGame(rules::GameKind::Chess, rules::Preset(rules::GameKind::Chess, 0));
        const QImage picture =
            app::BoardRenderer::Picture(r->Geo, r->Start, PlainLook(0), PlainPiece, -1, -1, 200);
        QTemporaryDir dir;
        for (const char* name : {"b.png", "b.jpg", "b.bmp", "b.gif"}) {
            const QString file = dir.filePath(name);
            QString problem;
            QVERIFY2(app::SavePicture(picture, file, &problem), qPrintable(problem));
            QImageReader reader(file);
            const QImage back = reader.read();
            QCOMPARE(back.size(), picture.size());
            // The a1 piece's colour survives the format (GIF through its palette, JPEG roughly).
            const app::BoardLayout layout =
                app::BoardLayout::Compute(QSize(1 << 20, 200), r->Geo, 0, false, 80);
            const QColor want =
                CodeColour(r->Start.Board[static_cast<size_t>(r->Geo.SquareAt(0, 0))]);
            const QColor got = back.pixelColor(layout.CellRect(0, 0).center());
            QVERIFY2(std::abs(got.red() - want.red()) < 40 &&
                         std::abs(got.green() - want.green()) < 40 &&
                         std::abs(got.blue() - want.blue()) < 40,
                     name);
        }
        QString problem;
        QVERIFY(!app::SavePicture(picture, dir.filePath("b.tiff"), &problem));
        QVERIFY(problem.contains("tiff"));
    }
};

QTEST_MAIN(RenderTest)
#include "render_test.moc"
