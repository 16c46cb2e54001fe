#include "app/drawing/chessnumbers.h"

#include <QFile>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <array>
#include <system_error>

namespace tvx::app {

namespace {

constexpr uint32_t GroundColour = 16116940;  // as stored: blue, green, red from the high byte
constexpr uint32_t DigitColour = 16737894;
constexpr QSize LayoutSize(48, 108);
constexpr QSize FinalSize(16, 36);
constexpr QPoint DigitCorner(-1, 11);
constexpr int DigitPixels = 23;  // 17 points at 96 dots per inch
constexpr int DotColumns = 3;
constexpr int DotRows = 5;
constexpr int ChessPieceTypes = 6;

// The digits in a 3 × 5 dot matrix, one row of three dots per string, from the top.
constexpr std::array<std::array<const char*, DotRows>, 10> Glyphs = {{
    {"###", "#.#", "#.#", "#.#", "###"},
    {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"},
    {"###", "..#", ".##", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"},
    {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"},
    {"###", "..#", ".#.", ".#.", ".#."},
    {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
}};

}  // namespace

namespace {

// The digit's font: the one asked for, then the program's sans-serif stand-ins.
QFont DigitFont() {
    QFont font;
    font.setFamilies({"Comic Sans MS", "Liberation Sans", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setItalic(true);
    font.setPixelSize(DigitPixels);
    return font;
}

// Where the digit's text starts: the corner is the top of its text line, Qt writes on the
// base line.
QPoint TextOrigin(const QFontMetrics& metrics) {
    return DigitCorner + QPoint(0, metrics.ascent());
}

}  // namespace

QImage ChessNumber(int digit, const PieceSource& pieces) {
    digit = std::clamp(digit, 0, 9);
    const QColor ground = ColourOf(GroundColour);
    const QFont font = DigitFont();
    const QFontMetrics metrics(font);
    const QString text = QString::number(digit);

    // 1. The pieces on the ground, a dot matrix of the digit under the place where the digit
    //    will be written (its ink in the final picture, in the larger layout's pixels).
    QImage layout(LayoutSize, QImage::Format_ARGB32);
    layout.fill(ground);
    {
        const QRect ink = metrics.tightBoundingRect(text).translated(TextOrigin(metrics));
        const double scaleX = LayoutSize.width() / double(FinalSize.width());
        const double scaleY = LayoutSize.height() / double(FinalSize.height());
        const QRectF box(std::max(0.0, ink.left() * scaleX), std::max(0.0, ink.top() * scaleY),
                         ink.width() * scaleX, ink.height() * scaleY);
        const int dot = std::max(
            4, static_cast<int>(std::min(box.width() / DotColumns, box.height() / DotRows)));
        QPainter p(&layout);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        int type = 0;
        for (int row = 0; row < DotRows; ++row) {
            for (int column = 0; column < DotColumns; ++column) {
                if (Glyphs[static_cast<size_t>(digit)][static_cast<size_t>(row)][column] != '#')
                    continue;
                const int code = -(type % ChessPieceTypes + 1);
                ++type;
                const QImage piece = pieces ? pieces(code, dot) : QImage();
                if (piece.isNull()) continue;
                // The dots spread over the digit's box, the outer ones on its edges.
                const double x = box.left() + (box.width() - dot) * column / (DotColumns - 1);
                const double y = box.top() + (box.height() - dot) * row / (DotRows - 1);
                p.drawImage(QPointF(x, y), piece);
            }
        }
    }

    // 2. The ground becomes transparent.
    const QRgb key = ground.rgb();
    for (int y = 0; y < layout.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(layout.scanLine(y));
        for (int x = 0; x < layout.width(); ++x) {
            if (line[x] == key) line[x] = 0;
        }
    }

    // 3. Reduced, with the digit written over it.
    QImage number = layout.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(FinalSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(&number);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(ColourOf(DigitColour));
    p.drawText(TextOrigin(metrics), text);
    p.end();
    return number.convertToFormat(QImage::Format_ARGB32);
}

bool WriteChessNumbers(const std::filesystem::path& folder, const PieceSource& pieces,
                       QString* problem) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        if (problem != nullptr)
            *problem = "Can not make the folder " + QFile::decodeName(folder.c_str()) + ": " +
                       QString::fromStdString(error ? error.message() : "not a folder");
        return false;
    }
    for (int digit = 0; digit <= 9; ++digit) {
        const QString file = QFile::decodeName((folder / (std::to_string(digit) + ".png")).c_str());
        QImageWriter writer(file, "PNG");
        if (!writer.write(ChessNumber(digit, pieces))) {
            if (problem != nullptr)
                *problem = "Can not write " + file + ": " + writer.errorString();
            return false;
        }
    }
    return true;
}

}  // namespace tvx::app
