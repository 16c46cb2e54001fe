#include "app/drawing/pieceimages.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "game/settings.h"

namespace tvx::app {

std::filesystem::path DefaultPieceFile(const std::filesystem::path& programDir,
                                       rules::GameKind kind) {
    // The settings store the path with "\\" separators.
    std::string stored = game::PieceSetSettings::DefaultPieceFile(kind);
    std::replace(stored.begin(), stored.end(), '\\', '/');
    return programDir / stored;
}

namespace {

using rules::GameKind;

constexpr int DiscSize = 48;
constexpr int MostRecolouredColours = 16;
// The tint's factor for a channel that is 0 in the fill colour.
constexpr double TintFloor = 0.4;
// Keying tolerances of JPEG files (largest channel difference from the corner colour): up to
// KeyNear the pixel is background; below KeyFar an edge pixel is partly transparent.
constexpr int KeyNear = 24;
constexpr int KeyFar = 96;
// The rounded shading: the grey of flat parts, the width of the bevel relative to the image,
// and how far the brightest and darkest grey move a pixel toward white or black.
constexpr int ShadeGrey = 0xA0;
constexpr double BevelWidth = 0.07;
constexpr double HighlightStrength = 0.5;
constexpr double ShadowStrength = 0.4;

// Shogi's picture column of each piece code 0..17; -1: no picture.
constexpr std::array<int, rules::MaxPieceCode + 1> ShogiColumns = {
    -1, -1, -1, 0, 1, -1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

int Columns(GameKind kind) {
    return rules::InfoOf(kind).PictureColumns;
}

// The piece code shown in picture column `column` (0-based).
int CodeOfColumn(GameKind kind, int column) {
    if (kind != GameKind::Shogi) return column + 1;
    for (int code = 0; code <= rules::MaxPieceCode; ++code)
        if (ShogiColumns[code] == column) return code;
    return 0;
}

QString Letter(GameKind kind, int column) {
    const std::string_view letter = rules::PieceLetter(kind, CodeOfColumn(kind, column));
    return QString::fromLatin1(letter.data(), static_cast<qsizetype>(letter.size()));
}

struct PlayerColours {
    QColor Fill, Outline;
};

// A file read into 32-bit ARGB, with what decides its processing.
struct PieceFile {
    QImage Image;           // Format_ARGB32, null when unreadable
    bool HasAlpha = false;  // some pixel is not opaque
    bool Lossy = false;     // JPEG: keyed with a tolerance
    bool Recolour = false;  // at most 16 colours with white or black
};

PieceFile ReadPieceFile(const std::filesystem::path& path) {
    PieceFile file;
    QImageReader reader(QFile::decodeName(QByteArray(path.c_str())));
    // The format is known only before reading: the reader forgets it afterwards.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return file;
    file.Lossy = format == "jpeg" || format == "jpg";
    file.Image = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<QRgb> colours;
    bool whiteOrBlack = false;
    for (int y = 0; y < file.Image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(file.Image.constScanLine(y));
        for (int x = 0; x < file.Image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha != 255) file.HasAlpha = true;
            if (alpha == 0) continue;
            const QRgb rgb = line[x] & 0xFFFFFF;
            if (rgb == 0 || rgb == 0xFFFFFF) whiteOrBlack = true;
            if (colours.size() <= MostRecolouredColours &&
                std::find(colours.begin(), colours.end(), rgb) == colours.end())
                colours.push_back(rgb);
        }
    }
    file.Recolour = colours.size() <= MostRecolouredColours && whiteOrBlack;
    return file;
}

// Makes the corner colour of a cell without alpha transparent where it touches the edge.
void KeyCorner(QImage& cell, bool lossy) {
    const int w = cell.width(), h = cell.height();
    const QRgb key = cell.pixel(0, 0);
    auto distance = [key](QRgb c) {
        return std::max({std::abs(qRed(c) - qRed(key)), std::abs(qGreen(c) - qGreen(key)),
                         std::abs(qBlue(c) - qBlue(key))});
    };
    const int near = lossy ? KeyNear : 0;
    std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
    std::deque<QPoint> todo;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
        todo.push_back(corner);
    }
    while (!todo.empty()) {
        const QPoint p = todo.front();
        todo.pop_front();
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h) continue;
        uint8_t& mark = seen[static_cast<size_t>(p.y()) * w + p.x()];
        if (mark) continue;
        mark = 1;
        auto* line = reinterpret_cast<QRgb*>(cell.scanLine(p.y()));
        const QRgb c = line[p.x()];
        const int d = distance(c);
        if (d <= near) {
            line[p.x()] = c & 0xFFFFFF;  // alpha 0
            todo.push_back(p + QPoint(1, 0));
            todo.push_back(p + QPoint(-1, 0));
            todo.push_back(p + QPoint(0, 1));
            todo.push_back(p + QPoint(0, -1));
        } else if (lossy && d < KeyFar) {
            const int alpha = 255 * (d - near) / (KeyFar - near);
            line[p.x()] = (c & 0xFFFFFF) | (static_cast<QRgb>(alpha) << 24);
        }
    }
}

QRgb Mix(const QColor& from, const QColor& to, int weight255, int alpha) {
    auto channel = [weight255](int a, int b) {
        return (a * (255 - weight255) + b * weight255 + 127) / 255;
    };
    return qRgba(channel(from.red(), to.red()), channel(from.green(), to.green()),
                 channel(from.blue(), to.blue()), alpha);
}

void Recolour(QImage& image, const PlayerColours& colours) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            if (qAlpha(c) == 0) continue;
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) continue;
            line[x] = Mix(colours.Outline, colours.Fill, qRed(c), qAlpha(c));
        }
    }
}

void Tint(QImage& image, const QColor& fill) {
    auto factor = [](int f) { return TintFloor + (1.0 - TintFloor) * f / 255.0; };
    const double r = factor(fill.red()), g = factor(fill.green()), b = factor(fill.blue());
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            line[x] = qRgba(static_cast<int>(std::lround(qRed(c) * r)),
                            static_cast<int>(std::lround(qGreen(c) * g)),
                            static_cast<int>(std::lround(qBlue(c) * b)), qAlpha(c));
        }
    }
}

// Three passes of a box blur approximate a Gaussian blur of the plane.
void Blur(std::vector<float>& plane, int w, int h, int radius) {
    std::vector<float> tmp(plane.size());
    auto pass = [&](const std::vector<float>& in, std::vector<float>& out, int length, int lines,
                    int step, int lineStep) {
        for (int l = 0; l < lines; ++l) {
            const size_t base = static_cast<size_t>(l) * lineStep;
            auto at = [&](int i) {
                return in[base + static_cast<size_t>(std::clamp(i, 0, length - 1)) * step];
            };
            float sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += at(i);
            for (int i = 0; i < length; ++i) {
                out[base + static_cast<size_t>(i) * step] = sum / (2 * radius + 1);
                sum += at(i + radius + 1) - at(i - radius);
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(plane, tmp, w, h, 1, w);
        pass(tmp, plane, h, w, w, 1);
    }
}

void AddRoundedShading(QImage& image) {
    const int w = image.width(), h = image.height();
    if (w < 3 || h < 3) return;
    const double bevel = std::max(2.0, std::min(w, h) * BevelWidth);
    // The relief is the silhouette (alpha) blurred over the bevel's width. Pixels beyond the
    // image edge are outside the piece: a piece that fills its image gets a bevel at the
    // image's edges, like a tile.
    std::vector<float> padded(static_cast<size_t>(w + 2) * (h + 2), 0.0f);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            padded[static_cast<size_t>(y + 1) * (w + 2) + (x + 1)] = qAlpha(line[x]) / 255.0f;
    }
    Blur(padded, w + 2, h + 2, std::max(1, static_cast<int>(bevel / 2)));
    auto at = [&](int x, int y) { return padded[static_cast<size_t>(y + 1) * (w + 2) + (x + 1)]; };
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            if (qAlpha(c) == 0) continue;
            // The slope toward the light (top left); the surface rises into the piece.
            const double gx = (at(x + 1, y) - at(x - 1, y)) / 2.0;
            const double gy = (at(x, y + 1) - at(x, y - 1)) / 2.0;
            // The blurred edge rises by about 1 / bevel per pixel at its steepest: scaled by the
            // bevel, the slope reaches full strength near the outline.
            const double slope = std::clamp((gx + gy) / std::sqrt(2.0) * bevel * 1.5, -1.0, 1.0);
            // The relief grey of this pixel and its effect on the picture.
            const int grey = slope >= 0 ? ShadeGrey + static_cast<int>(slope * (255 - ShadeGrey))
                                        : ShadeGrey + static_cast<int>(slope * ShadeGrey);
            auto shade = [grey](int v) {
                if (grey >= ShadeGrey) {
                    const double t = HighlightStrength * (grey - ShadeGrey) / (255.0 - ShadeGrey);
                    return static_cast<int>(std::lround(v + (255 - v) * t));
                }
                const double t = ShadowStrength * (ShadeGrey - grey) / double(ShadeGrey);
                return static_cast<int>(std::lround(v * (1.0 - t)));
            };
            line[x] = qRgba(shade(qRed(c)), shade(qGreen(c)), shade(qBlue(c)), qAlpha(c));
        }
    }
}

// A cell of a file with its transparency settled, in 32-bit ARGB.
QImage CutCell(const PieceFile& file, const QRect& rect) {
    QImage cell = file.Image.copy(rect);
    // A file a few pixels small can give cells of no width; such a type has no picture.
    if (cell.isNull()) return cell;
    if (!file.HasAlpha) KeyCorner(cell, file.Lossy);
    return cell;
}

QImage Disc(const QString& letters, const PlayerColours& colours) {
    QImage image(DiscSize, DiscSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(colours.Outline, 2));
    p.setBrush(colours.Fill);
    p.drawEllipse(QRectF(1, 1, DiscSize - 2, DiscSize - 2));
    QFont font;
    font.setFamilies({"Times New Roman", "Liberation Serif", "serif"});
    font.setPixelSize(DiscSize / 2);
    p.setFont(font);
    p.setPen(colours.Outline);
    p.drawText(QRect(0, 0, DiscSize, DiscSize), Qt::AlignCenter, letters);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The rectangles of the first player's cells and, when the file has them, the second's.
struct Cutting {
    PieceImages::Arrangement Layout = PieceImages::Arrangement::Single;
    std::vector<QRect> First, Second;
};

Cutting Cut(int w, int h, int n) {
    using A = PieceImages::Arrangement;
    Cutting cut;
    auto grid = [&](A layout, int cellW, int cellH, bool vertical, int players) {
        cut.Layout = layout;
        // Cells run along a line; the second player's line (if any) follows across it, or,
        // for the double row and column, along the same line after the first n.
        for (int player = 0; player < players; ++player) {
            for (int t = 0; t < n; ++t) {
                int along = t, across = player;
                if (layout == A::DoubleRow || layout == A::DoubleColumn) {
                    along = player * n + t;
                    across = 0;
                }
                const QRect r = vertical ? QRect(across * cellW, along * cellH, cellW, cellH)
                                         : QRect(along * cellW, across * cellH, cellW, cellH);
                (player == 0 ? cut.First : cut.Second).push_back(r);
            }
        }
    };
    if (w == h) {
        cut.First.push_back(QRect(0, 0, w, h));
    } else if (w == n * h) {
        grid(A::Row, h, h, false, 1);
    } else if (h == n * w) {
        grid(A::Column, w, w, true, 1);
    } else if (2 * w == n * h) {
        grid(A::TwoRows, w / n, h / 2, false, 2);
    } else if (2 * h == n * w) {
        grid(A::TwoColumns, w / 2, h / n, true, 2);
    } else if (w == 2 * n * h) {
        grid(A::DoubleRow, h, h, false, 2);
    } else if (h == 2 * n * w) {
        grid(A::DoubleColumn, w, w, true, 2);
    } else if (h % n == 0 && 2 * w < h && w >= 2) {
        grid(A::TwoColumns, w / 2, h / n, true, 2);
    } else if (w % n == 0 && h < w && h >= 2) {
        grid(A::TwoRows, w / n, h / 2, false, 2);
    } else {
        cut.First.push_back(QRect(0, 0, w, h));
    }
    return cut;
}

std::filesystem::path SiblingFile(const std::filesystem::path& file, const QString& letter) {
    std::filesystem::path sibling = file;
    sibling.replace_filename(file.stem().native() + letter.toStdString() +
                             file.extension().native());
    return sibling;
}

}  // namespace

QColor ColourFromNumber(uint32_t number) {
    return QColor(static_cast<int>(number & 0xFF), static_cast<int>((number >> 8) & 0xFF),
                  static_cast<int>((number >> 16) & 0xFF));
}

int PieceImages::ImageIndex(GameKind kind, int pieceCode) {
    if (pieceCode == 0 || pieceCode > rules::MaxPieceCode || pieceCode < -rules::MaxPieceCode)
        return -1;
    const int code = std::abs(pieceCode);
    int column = code - 1;
    if (kind == GameKind::Shogi) column = ShogiColumns[code];
    if (column < 0 || column >= Columns(kind)) return -1;
    return 2 * column + (pieceCode < 0 ? 1 : 0);
}

bool PieceImages::Load(GameKind kind, const std::filesystem::path& file,
                       const PieceColours& colours, bool rounded, bool swapColours) {
    kind_ = kind;
    fromFile_ = false;
    layout_ = Arrangement::None;
    colouring_ = Colouring::Recoloured;
    sources_.fill(QImage());
    scaled_.clear();
    const int n = Columns(kind);
    if (n <= 0) return false;

    std::array<PlayerColours, 2> players = {
        PlayerColours{ColourFromNumber(colours[0]), ColourFromNumber(colours[2])},
        PlayerColours{ColourFromNumber(colours[1]), ColourFromNumber(colours[3])}};
    if (swapColours) std::swap(players[0], players[1]);

    // The images of one type from a file holding only the first player's picture.
    auto fromFirstOnly = [&](int column, const PieceFile& source, const QRect& rect) {
        const QImage first = CutCell(source, rect);
        for (int player = 0; player < 2; ++player) {
            QImage image = first;
            if (player == 1 && kind == GameKind::Shogi) image = image.mirrored(true, true);
            if (source.Recolour)
                Recolour(image, players[player]);
            else
                Tint(image, players[player].Fill);
            sources_[2 * column + player] = image;
        }
    };
    auto discs = [&](int column) {
        for (int player = 0; player < 2; ++player)
            sources_[2 * column + player] = Disc(Letter(kind, column), players[player]);
    };

    const PieceFile main = file.empty() ? PieceFile() : ReadPieceFile(file);
    if (main.Image.isNull()) {
        layout_ = Arrangement::Discs;
        for (int column = 0; column < n; ++column)
            discs(column);
    } else {
        fromFile_ = true;
        const Cutting cut = Cut(main.Image.width(), main.Image.height(), n);
        layout_ = cut.Layout;
        if (!cut.Second.empty()) {
            colouring_ = Colouring::AsDrawn;
            const int first = swapColours ? 1 : 0;
            for (int column = 0; column < n; ++column) {
                sources_[2 * column + first] = CutCell(main, cut.First[column]);
                sources_[2 * column + 1 - first] = CutCell(main, cut.Second[column]);
            }
        } else {
            colouring_ = main.Recolour ? Colouring::Recoloured : Colouring::Tinted;
            fromFirstOnly(0, main, cut.First[0]);
            for (int column = 1; column < n; ++column) {
                if (cut.Layout != Arrangement::Single) {
                    fromFirstOnly(column, main, cut.First[column]);
                    continue;
                }
                const PieceFile sibling = ReadPieceFile(SiblingFile(file, Letter(kind, column)));
                if (sibling.Image.isNull())
                    discs(column);
                else
                    fromFirstOnly(column, sibling, sibling.Image.rect());
            }
        }
    }
    for (QImage& image : sources_) {
        if (image.isNull()) continue;
        if (rounded) AddRoundedShading(image);
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return fromFile_;
}

const QImage& PieceImages::Source(int pieceCode) const {
    static const QImage none;
    const int index = ImageIndex(kind_, pieceCode);
    return index < 0 ? none : sources_[index];
}

const QImage& PieceImages::Scaled(int pieceCode, int sizePx) {
    static const QImage none;
    const QImage& source = Source(pieceCode);
    if (source.isNull() || sizePx <= 0) return none;
    // A board and its hands use one size; both boards and an export may add two more.
    constexpr size_t KeptSizes = 4;
    auto set = std::find_if(scaled_.begin(), scaled_.end(),
                            [sizePx](const ScaledSet& s) { return s.Size == sizePx; });
    if (set == scaled_.end()) {
        if (scaled_.size() >= KeptSizes) {
            scaled_.erase(std::min_element(
                scaled_.begin(), scaled_.end(),
                [](const ScaledSet& a, const ScaledSet& b) { return a.LastUse < b.LastUse; }));
        }
        scaled_.push_back(ScaledSet{sizePx, 0, {}});
        set = scaled_.end() - 1;
    }
    set->LastUse = ++useCounter_;
    QImage& image = set->Images[ImageIndex(kind_, pieceCode)];
    if (image.isNull()) {
        image = source.width() == sizePx && source.height() == sizePx
                    ? source
                    : source.scaled(sizePx, sizePx, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QImage PieceImages::ScaledFor(int pieceCode, int logicalSize, qreal devicePixelRatio) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image = Scaled(pieceCode, static_cast<int>(std::lround(logicalSize * ratio)));
    if (!image.isNull()) image.setDevicePixelRatio(ratio);
    return image;
}

}  // namespace tvx::app
