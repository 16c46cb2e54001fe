// The Help menu's picture tools: reading chess diagrams back from pictures the board renderer
// drew (directly and through the main window), pictures without a board, and the chess digit
// pictures.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QtTest>
#include <chrono>

#include "app/drawing/chessnumbers.h"
#include "app/drawing/imagetofen.h"
#include "app/drawing/pieceimages.h"
#include "app/shell/mainwindow.h"
#include "rules/positiontext.h"
#include "rules/rules.h"
#include "tests/app/apptest.h"

using namespace tvx;
using tvx::app::test::PositionText;
using tvx::app::test::Sandbox;
using tvx::app::test::ShowMain;
using tvx::app::test::Trigger;

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// A middle game: both sides' pieces of every type on light and dark squares.
const char* const MiddleFen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 1";

// The default chess pieces the build draws, coloured as the default settings colour them.
struct ChessPieces {
    app::PieceImages Images;
    ChessPieces() {
        const game::PieceSetSettings defaults;
        Images.Load(rules::GameKind::Chess,
                    app::DefaultPieceFile(TVX_BIN_DIR, rules::GameKind::Chess),
                    defaults.PieceColors, defaults.PieceRounded, false);
    }
    app::PieceSource Source() {
        return [this](int code, int size) { return Images.Scaled(code, size); };
    }
};

std::unique_ptr<rules::Rules> ChessAt(const char* fen, rules::Position& position) {
    auto r = std::make_unique<rules::Rules>();
    rules::TGameOpt opt = rules::Preset(rules::GameKind::Chess, 0);
    r->SetupGame(rules::GameKind::Chess, opt);
    size_t pos = 0;
    std::string problems;
    position = rules::TextToPosition(*r, rules::GameKind::Chess, opt, fen, pos, problems);
    return r;
}

// The board's rows from the top as position text rows ("rnbqkbnr/...").
QString BoardText(const app::DiagramReading& reading) {
    QString text;
    for (int row = 0; row < app::DiagramReading::Size; ++row) {
        if (row > 0) text += '/';
        int empty = 0;
        for (int column = 0; column < app::DiagramReading::Size; ++column) {
            const int code = reading.Codes[static_cast<size_t>(row)][static_cast<size_t>(column)];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) text += QString::number(empty);
            empty = 0;
            const QChar letter = QChar::fromLatin1(
                rules::PieceLetter(rules::GameKind::Chess, std::abs(code)).front());
            text += code > 0 ? letter : letter.toLower();
        }
        if (empty > 0) text += QString::number(empty);
    }
    return text;
}

QString BoardPart(const char* fen) {
    return QString(fen).section(' ', 0, 0);
}

QImage Solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

class PictureToolsTest : public QObject {
    Q_OBJECT

  private slots:
    // Boards the renderer draws with the default look (coordinates, side-to-move marker, piece
    // shadows, the hands beside the board) are read back square by square at any usual size.
    void readsRenderedBoards_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("taken");    // pieces in the hands beside the board
        QTest::addColumn<bool>("plain");    // no coordinates, no marker, no shadows
        QTest::addColumn<bool>("cropped");  // cut out to the squares
        QTest::newRow("start, 40") << StartFen << 40 << false << false << false;
        QTest::newRow("middle game, 40, hands") << MiddleFen << 40 << true << false << false;
        QTest::newRow("middle game, 53, plain") << MiddleFen << 53 << false << true << false;
        QTest::newRow("middle game, 23") << MiddleFen << 23 << true << false << false;
        QTest::newRow("middle game, 150") << MiddleFen << 150 << true << false << false;
        QTest::newRow("middle game, 40, cropped") << MiddleFen << 40 << false << false << true;
    }
    void readsRenderedBoards() {
        QFETCH(QString, fen);
        QFETCH(int, cell);
        QFETCH(bool, taken);
        QFETCH(bool, plain);
        QFETCH(bool, cropped);
        rules::Position position;
        const QByteArray text = fen.toLatin1();
        auto r = ChessAt(text.constData(), position);
        if (taken) {
            position.CapturedOf(-2) = 1;  // a knight and a pawn of each side taken
            position.CapturedOf(2) = 1;
            position.CapturedOf(-1) = 2;
            position.CapturedOf(1) = 1;
        }
        app::BoardLook look;
        if (plain) {
            look.Board.Coordinates = false;
            look.Board.SideToMove = false;
            look.Pieces.PieceShadows = false;
        }
        ChessPieces pieces;
        // Eight cells and the half-cell margins make nine cells of height.
        QImage picture =
            app::BoardRenderer::Picture(r->Geo, position, look, pieces.Source(), -1, -1, 9 * cell);
        int margin = (cell + 1) / 2;
        if (cropped) {
            picture = picture.copy(margin, margin, 8 * cell, 8 * cell);
            margin = 0;
        }
        const app::DiagramReading reading = app::ReadDiagram(picture, 6, pieces.Source());
        QVERIFY(reading.Found);
        for (int i = 0; i <= 8; ++i) {
            QCOMPARE(reading.Columns[static_cast<size_t>(i)], margin + i * cell);
            QCOMPARE(reading.Rows[static_cast<size_t>(i)], margin + i * cell);
        }
        QCOMPARE(BoardText(reading), BoardPart(text.constData()));
    }

    // Pictures as they come from elsewhere: the board inside a screenful of other things, saved
    // as JPEG, in 256 colours (as GIF holds it), scaled up and down by odd factors.
    void readsBoardsFromElsewhere_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"screen", "jpeg", "256 colours", "larger", "smaller"})
            QTest::newRow(change) << QString(change);
    }
    void readsBoardsFromElsewhere() {
        QFETCH(QString, change);
        rules::Position position;
        auto r = ChessAt(MiddleFen, position);
        ChessPieces pieces;
        const QImage board =
            app::BoardRenderer::Picture(r->Geo, position, {}, pieces.Source(), -1, -1, 9 * 45);
        QImage picture;
        if (change == "screen") {
            picture = Solid(1280, 1024, QColor(0xEF, 0xEF, 0xEF));
            QPainter p(&picture);
            p.setPen(Qt::black);
            for (int line = 0; line < 40; ++line)
                p.drawText(20, 20 + line * 24,
                           "A menu, a list of moves: 1. e4 e5 2. Nf3 Nc6 3. Bb5");
            p.drawRect(10, 10, 1200, 1000);
            p.fillRect(700, 100, 400, 30, QColor(0x30, 0x60, 0xC0));
            p.drawImage(300, 200, board);
        } else if (change == "jpeg") {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(board.save(&buffer, "JPEG", 75));
            QVERIFY(picture.loadFromData(bytes, "JPEG"));
        } else if (change == "256 colours") {
            picture = board.convertToFormat(QImage::Format_Indexed8);
        } else {
            const int percent = change == "larger" ? 137 : 70;
            picture = board.scaled(board.size() * percent / 100, Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
        }
        const app::DiagramReading reading = app::ReadDiagram(picture, 6, pieces.Source());
        QVERIFY(reading.Found);
        QCOMPARE(BoardText(reading), BoardPart(MiddleFen));
    }

    // The last move's arrow of the graphics content lies over the squares it crosses and the
    // piece it points at; the pieces are still read.
    void readsABoardWithTheLastMoveArrow() {
        rules::Position position;
        const char* fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
        auto r = ChessAt(fen, position);
        ChessPieces pieces;
        const int e2 = r->Geo.SquareAt(4, 1), e4 = r->Geo.SquareAt(4, 3);
        const QImage picture =
            app::BoardRenderer::Picture(r->Geo, position, {}, pieces.Source(), e2, e4, 360);
        const app::DiagramReading reading = app::ReadDiagram(picture, 6, pieces.Source());
        QVERIFY(reading.Found);
        QCOMPARE(BoardText(reading), BoardPart(fen));
    }

    // Pictures without a board of eight by eight cells give nothing, whatever their size, and
    // never take long.
    void findsNoBoardWhereThereIsNone_data() {
        QTest::addColumn<QImage>("picture");
        QTest::newRow("null") << QImage();
        QTest::newRow("one pixel") << Solid(1, 1, Qt::red);
        QTest::newRow("a line") << Solid(5000, 1, Qt::red);
        QTest::newRow("one colour") << Solid(640, 480, QColor(0x33, 0x66, 0x99));
        QTest::newRow("huge, one colour") << Solid(4000, 3000, Qt::white);
        QImage noise(400, 300, QImage::Format_RGB32);
        QRandomGenerator random(19);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate() | 0xFF000000u);
        QTest::newRow("noise") << noise;
        QImage gradient(300, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                gradient.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 299, 128));
        QTest::newRow("gradient") << gradient;
        // Nine even column lines but no rows; and a 4 × 4 board.
        QImage stripes = Solid(330, 300, Qt::white);
        for (int x = 0; x < 330; ++x)
            if ((x / 40) % 2 == 1)
                for (int y = 0; y < 300; ++y)
                    stripes.setPixel(x, y, qRgb(0, 0, 0));
        QTest::newRow("stripes") << stripes;
        QImage small = Solid(200, 200, Qt::white);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if ((x / 50 + y / 50) % 2 == 1) small.setPixel(x, y, qRgb(0, 0, 0));
        QTest::newRow("four by four") << small;
    }
    void findsNoBoardWhereThereIsNone() {
        QFETCH(QImage, picture);
        ChessPieces pieces;
        const auto started = std::chrono::steady_clock::now();
        QVERIFY(!app::ReadDiagram(picture, 6, pieces.Source()).Found);
        QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::seconds(10));
    }

    // Through the main window: the picture the program saves as its graphics content becomes
    // the start position of a new, changed document; nothing else is written.
    void imageToFenThroughTheMainWindow() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        box.Log->Messages.clear();  // what the start-up had to say
        QVERIFY(w->Documents()
                    .NewFromPosition(MiddleFen, rules::GameKind::Chess,
                                     rules::Preset(rules::GameKind::Chess, 0), app::LocalNow())
                    .empty());
        const QString picture = box.Dir.filePath("diagram.png");
        box.Log->Files = {picture};
        Trigger(*w, "SaveGraphicsContentAs1");
        QVERIFY(QFile::exists(picture));
        const QStringList before = QDir(box.Dir.path()).entryList(QDir::Files);

        const int documents = w->Documents().Count();
        box.Log->Files = {picture};
        Trigger(*w, "ImageToFEN1");
        QVERIFY2(box.Log->Messages.isEmpty(), qPrintable(box.Log->Messages.join('\n')));
        QCOMPARE(w->Documents().Count(), documents + 1);
        QCOMPARE(w->Documents().CurrentIndex(), documents);
        QVERIFY(w->Documents().Current().Modified);
        QCOMPARE(PositionText(*w), QString(MiddleFen));
        const game::TGame& g = w->Flow().Game().Game();
        QCOMPARE(QString::fromStdString(rules::PositionToText(w->Flow().Rules(), g.StartPosition)),
                 QString(MiddleFen));
        QCOMPARE(QDir(box.Dir.path()).entryList(QDir::Files), before);
    }

    // A file that is no picture, a picture without a board and a cancelled choice: a message
    // (none when cancelled), and no new document.
    void imageToFenFailures() {
        Sandbox box;
        auto w = box.Start();
        ShowMain(*w);
        box.Log->Messages.clear();  // what the start-up had to say
        const auto garbage =
            box.Write("garbage.png", QByteArray("\x89PNG\r\n\x1a\nnot really", 18));
        const QString blank = box.Dir.filePath("blank.png");
        QVERIFY(Solid(300, 300, Qt::green).save(blank));
        const int documents = w->Documents().Count();

        box.Log->Files = {QString::fromStdString(garbage.string())};
        Trigger(*w, "ImageToFEN1");
        QCOMPARE(box.Log->Messages.size(), 1);
        QVERIFY2(box.Log->Messages[0].startsWith("Error: Can not read the picture "),
                 qPrintable(box.Log->Messages[0]));

        box.Log->Files = {blank};
        Trigger(*w, "ImageToFEN1");
        QCOMPARE(box.Log->Messages.size(), 2);
        QCOMPARE(box.Log->Messages[1], "Error: No chess board found in the picture " + blank);

        Trigger(*w, "ImageToFEN1");  // no file chosen
        QCOMPARE(box.Log->Messages.size(), 2);
        QCOMPARE(w->Documents().Count(), documents);
    }

    // The ten digit pictures go into Data/Numbers of the program folder: 16 × 36, transparent
    // where the pale ground was, the digit in its light blue; a folder that cannot be made is
    // reported.
    void chessNumbers() {
        Sandbox box;
        QVERIFY(QDir(box.Dir.path()).mkdir("program"));
        const QString program = box.Dir.filePath("program");
        QVERIFY(QFile::link(QString(TVX_BIN_DIR) + "/Graphics", program + "/Graphics"));
        app::StartOptions options;
        options.ProgramDir = program.toStdString();
        options.SettingsFile = box.Settings();
        options.WorkingDir = box.Path("");
        options.Ask = std::make_unique<app::test::ScriptedDialogs>(box.Log);
        options.Audio = box.Audio;
        auto w = std::make_unique<app::TfMain>(std::move(options));
        ShowMain(*w);
        box.Log->Messages.clear();  // what the start-up had to say
        Trigger(*w, "GenerateChessNumbers1");
        QVERIFY2(box.Log->Messages.isEmpty(), qPrintable(box.Log->Messages.join('\n')));
        const QString folder = program + "/Data/Numbers";
        QCOMPARE(w->statusBar()->currentMessage(), "Chess numbers written to " + folder);
        std::vector<QImage> digits;
        for (int digit = 0; digit <= 9; ++digit) {
            QImageReader reader(folder + "/" + QString::number(digit) + ".png");
            const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!image.isNull(), qPrintable(reader.fileName()));
            QCOMPARE(image.size(), QSize(16, 36));
            int clear = 0, blue = 0, dark = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = image.pixel(x, y);
                    if (qAlpha(c) == 0) ++clear;
                    // 16737894 is red 0x66, green 0x66, blue 0xFF.
                    if (qAlpha(c) == 255 && qBlue(c) > 0xE0 && qRed(c) < 0x90 && qGreen(c) < 0x90)
                        ++blue;
                    // The dark pieces under the digit.
                    if (qAlpha(c) > 128 && qGray(c) < 0x60) ++dark;
                }
            }
            const QByteArray name = QByteArray::number(digit);
            QVERIFY2(clear > 100, name);
            QVERIFY2(blue > 10, name);
            QVERIFY2(dark > 3, name);
            // Above the digit lies the ground, now transparent.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            for (const QImage& other : digits)
                QVERIFY(other != image);
            digits.push_back(image);
        }

        // A file where the folder should be.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Trigger(*w, "GenerateChessNumbers1");
        QCOMPARE(box.Log->Messages.size(), 1);
        QVERIFY2(box.Log->Messages[0].startsWith("Error: Can not make the folder " + folder),
                 qPrintable(box.Log->Messages[0]));
    }
};

QTEST_MAIN(PictureToolsTest)
#include "picturetools_test.moc"
