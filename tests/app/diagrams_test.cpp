// The diagram exports: "Generate Figures" draws every image the diagram pages refer to, at the
// sizes they give, and the pages put together from them show the board the program draws; both
// commands run from the main window's menu.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "app/drawing/figures.h"
#include "game/htmldiagrams.h"
#include "rules/rules.h"
#include "tests/app/apptest.h"

using namespace tvx;
using tvx::app::test::Sandbox;
using tvx::app::test::ShowMain;
using tvx::app::test::Trigger;

namespace {

// Each piece code gets a plain square of its own colour.
QColor CodeColour(int code) {
    return QColor::fromHsv((code + 20) * 9 % 360, 255, 255);
}

QImage PlainPiece(int code, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(CodeColour(code));
    return image;
}

struct Cell {
    QString Name;
    int Width, Height;
};

// The rows of <img> cells of a diagram's markup.
QList<QList<Cell>> Rows(const std::string& markup) {
    QList<QList<Cell>> rows;
    static const QRegularExpression image(
        R"re(<img alt="[^"]*" src="/F/([^"]*)\.png" width="(\d+)" height="(\d+)" />)re");
    for (const QString& row : QString::fromStdString(markup).split("<br />", Qt::SkipEmptyParts)) {
        QList<Cell> cells;
        auto it = image.globalMatch(row);
        while (it.hasNext()) {
            const auto m = it.next();
            cells.push_back({m.captured(1), m.captured(2).toInt(), m.captured(3).toInt()});
        }
        rows.push_back(cells);
    }
    return rows;
}

QImage Load(const QDir& dir, const QString& name) {
    return QImageReader(dir.filePath(name + ".png")).read();
}

}  // namespace

class DiagramsTest : public QObject {
    Q_OBJECT

  private slots:
    void figuresCoverTheMarkup_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("preset");
        for (int kind = 1; kind < rules::GameKindCount; ++kind) {
            QTest::newRow(rules::KindName(rules::GameKind(kind)).data()) << kind << 0;
        }
        QTest::newRow("English draughts") << 1 << 1;
        QTest::newRow("Tic Tac Toe") << 4 << 2;
    }

    // Every image a diagram of the kind refers to exists at the size the markup gives, every
    // piece of the kind is drawn on both square colours, and for boards of an even number of
    // rows the diagram put together from the images is the board picture itself.
    void figuresCoverTheMarkup() {
        QFETCH(int, kind);
        QFETCH(int, preset);
        const rules::GameKind k = rules::GameKind(kind);
        auto r = std::make_unique<rules::Rules>();
        r->SetupGame(k, rules::Preset(k, preset));
        rules::Position start = r->Start;
        // The stone games start empty: a stone of each side shows their pieces.
        if (k == rules::GameKind::Gomoku || k == rules::GameKind::Explosion) {
            start.Board[static_cast<size_t>(r->SquareAt(0, 0))] = 1;
            start.Board[static_cast<size_t>(r->SquareAt(1, r->Geo.MaxY))] = -1;
        }
        QTemporaryDir dir;
        const std::filesystem::path folder = dir.filePath("Data/F").toStdString();
        app::BoardLook look;
        look.Board.Visibled0 = 0;  // a hidden player would make empty figures: they ignore it
        const app::FiguresResult result =
            app::GenerateFigures(r->Geo, start, look, PlainPiece, folder);
        QVERIFY2(result.Problem.isEmpty(), qPrintable(result.Problem));
        const QDir f(QString::fromStdString(folder.string()));

        const QImage board = Load(f, "StartPos");
        QCOMPARE(board.size(), QSize(r->Geo.Width * 40 + 40, r->Geo.Height * 40 + 40));
        if (k == rules::GameKind::Chess) QCOMPARE(board.size(), QSize(360, 360));

        // Both markups (either side to move) refer only to images that were drawn.
        for (int side = 0; side < 2; ++side) {
            start.SideToMove = side;
            const auto rows = Rows(game::DiagramMarkup(*r, start));
            QCOMPARE(rows.size(), r->Geo.Height + 2);
            QImage composed(board.size(), QImage::Format_ARGB32_Premultiplied);
            composed.fill(Qt::transparent);
            QPainter p(&composed);
            int y = 0;
            for (const QList<Cell>& row : rows) {
                int x = 0;
                for (const Cell& cell : row) {
                    const QImage image = Load(f, cell.Name);
                    QVERIFY2(!image.isNull(), qPrintable("missing /F/" + cell.Name + ".png"));
                    QCOMPARE(image.size(), QSize(cell.Width, cell.Height));
                    p.drawImage(x, y, image);
                    x += cell.Width;
                }
                QCOMPARE(x, board.width());
                y += row.front().Height;
            }
            p.end();
            QCOMPARE(y, board.height());
            // The side to move's corner differs from the plain one.
            if (side == 1) QVERIFY(Load(f, "rub") != Load(f, "ru"));
            if (side == 0) QVERIFY(Load(f, "rdw") != Load(f, "rd"));
            // With an even number of rows the squares' colours agree with the board's, so the
            // images put back together give the board picture (the corner markers aside).
            if (r->Geo.Height % 2 == 0) {
                QImage expected = board.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                const QImage corner = Load(f, side == 1 ? "rub" : "rdw");
                QPainter q(&expected);
                q.drawImage(board.width() - 20, side == 1 ? 0 : board.height() - 20, corner);
                q.end();
                QVERIFY(composed == expected);
            }
        }

        // Every piece code the kind uses, on both colours, with the piece in the middle.
        const int largest = rules::InfoOf(k).LargestPiece;
        for (const char colour : {'w', 'b'}) {
            const QImage empty = Load(f, QString(QChar(colour)));
            QCOMPARE(empty.size(), QSize(40, 40));
            for (int code = -largest; code <= largest; ++code) {
                if (code == 0 || rules::PieceLetter(k, std::abs(code)) == "?") continue;
                const QString name = QString::fromStdString(game::SquareFigure(k, code, colour));
                const QImage image = Load(f, name);
                QVERIFY2(!image.isNull(), qPrintable(name));
                QCOMPARE(image.size(), QSize(40, 40));
                QCOMPARE(image.pixelColor(20, 20).rgb(), CodeColour(code).rgb());
                QCOMPARE(image.pixelColor(1, 1).rgb(), empty.pixelColor(1, 1).rgb());
            }
        }
        QVERIFY(Load(f, "w").pixelColor(20, 20) != Load(f, "b").pixelColor(20, 20));
        QVERIFY(result.Written.contains(f.filePath("StartPos.png")));
    }

    void figuresReportAFolderThatCannotBeMade() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("Data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
        blocker.close();
        auto r = std::make_unique<rules::Rules>();
        r->SetupGame(rules::GameKind::Chess, rules::Preset(rules::GameKind::Chess, 0));
        const app::FiguresResult result = app::GenerateFigures(
            r->Geo, r->Start, app::BoardLook{}, PlainPiece, dir.filePath("Data/F").toStdString());
        QVERIFY(result.Written.isEmpty());
        QVERIFY(result.Problem.startsWith("Can not create the folder"));
    }

    // Both commands from the Help menu of the main window.
    void menuCommands() {
        Sandbox box;
        // Without a saved file there is nowhere to put the pages.
        {
            auto w = box.Start();
            ShowMain(*w);
            Trigger(*w, "GenerateHTMLDiagrams1");
            QCOMPARE(box.Log->Messages.last(),
                     QString("Information: Save Untitled1.pgn first: the diagram pages are "
                             "written beside the file"));
            Trigger(*w, "Close1");
            Trigger(*w, "GenerateHTMLDiagrams1");
            QCOMPARE(box.Log->Messages.last(),
                     QString("Information: Generate HTML Diagrams needs an open file with games"));
            Trigger(*w, "GenerateFigures1");
            QCOMPARE(box.Log->Messages.last(),
                     QString("Information: Generate Figures needs an open game"));
            box.Log->Answers = {1};
            QVERIFY(w->close());
        }

        QByteArray games;
        for (int i = 1; i <= 5; ++i) {
            games += "[Event \"Event " + QByteArray::number(i) +
                     "\"]\n[White \"W\"]\n[Black \"B\"]"
                     "\n[Comment \"Problem " +
                     QByteArray::number(i) + "\"]\n\n1. e4 e5 *\n\n";
        }
        box.Write("set.pgn", games);
        box.Write("set.txt", "First\t2\nSecond\t2\nThird\t1\n");
        // The program writes its own files into a data folder of its own (an installed copy's
        // program folder is read-only).
        const QString data = box.Dir.filePath("data");
        box.Adjust = [&data](app::StartOptions& options) {
            options.DataFolder = data.toStdString();
        };
        auto w = box.Start({"set.pgn"});
        ShowMain(*w);
        game::GameCollection& collection = w->Flow().Game().Games;
        QCOMPARE(collection.Count(), 5);
        w->Flow().Game().SelectGame(2);
        box.Log->Messages.clear();

        Trigger(*w, "GenerateHTMLDiagrams1");
        QVERIFY2(box.Log->Messages.isEmpty(), qPrintable(box.Log->Messages.join("\n")));
        QCOMPARE(collection.Index(), 2);
        const QString folder = QFileInfo(box.Dir.filePath("set.pgn")).absolutePath();
        QCOMPARE(w->statusBar()->currentMessage(),
                 "HTML diagrams: set001.html to set003.html and index.html written to " + folder);
        for (const char* name : {"set001.html", "set002.html", "set003.html", "index.html"})
            QVERIFY2(QFile::exists(box.Dir.filePath(name)), name);
        // The pages take the program's default templates (none beside the file).
        QFile page(box.Dir.filePath("set002.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        QVERIFY(text.contains("<meta charset=\"UTF-8\">"));
        QVERIFY(text.contains("Second"));
        QVERIFY(text.contains("Problem 3") && text.contains("Problem 4"));
        QVERIFY(text.contains("<img alt=\"r\" src=\"/F/brw.png\" width=\"40\" height=\"40\" />"));
        QVERIFY(text.contains(QString::fromUtf8("<a href=\"set002.html#Solution1\">Řešení</a>")));
        QVERIFY(text.contains("<h4>Diagram 2</h4>1. e4 e5"));
        QVERIFY(!text.contains("%Diagram") && !text.contains("%Solution"));

        // A page that cannot be written is reported, and the rest is still written.
        QFile::remove(box.Dir.filePath("set001.html"));
        QVERIFY(QDir(box.Dir.path()).mkdir("set001.html"));
        box.Log->Answers = {1};  // "Abort" at the retry question
        Trigger(*w, "GenerateHTMLDiagrams1");
        QCOMPARE(box.Log->Questions.size(), 1);
        QVERIFY(box.Log->Messages.last().startsWith("Error: These files could not be written"));
        QVERIFY(box.Log->Messages.last().endsWith("\nset001.html"));
        QVERIFY(
            w->statusBar()->currentMessage().startsWith("HTML diagrams: 1 file(s) not written"));

        // The figures go to Data/F/ in the data folder, and the status names it.
        const QString figures = data + "/Data/F";
        Trigger(*w, "GenerateFigures1");
        QCOMPARE(QImageReader(figures + "/StartPos.png").size(), QSize(360, 360));
        QCOMPARE(QImageReader(figures + "/wkb.png").size(), QSize(40, 40));
        QVERIFY(w->statusBar()->currentMessage().startsWith("Figures: "));
        QVERIFY(w->statusBar()->currentMessage().endsWith(" images written to " + figures));
        QCOMPARE(collection.Index(), 2);
        box.Log->Answers = {1};
        QVERIFY(w->close());
    }
};

QTEST_MAIN(DiagramsTest)
#include "diagrams_test.moc"
