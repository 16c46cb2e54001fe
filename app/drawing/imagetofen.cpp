#include "app/drawing/imagetofen.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tvx::app {

namespace {

constexpr int Cells = DiagramReading::Size;
constexpr int Lines = Cells + 1;
// The smallest cell taken for a board, in pixels.
constexpr int SmallestCell = 5;
// A row boundary's pixels differ from the next row by more than this (channel sum).
constexpr int RowPixelDifference = 200;
// At most this many candidate boundaries per axis enter the search for the board (the
// strongest); a noisy photograph would otherwise make the search quadratic in its width.
constexpr size_t MostCandidates = 400;
// Cells are compared on a grid of about this many samples per side.
constexpr int SamplesPerSide = 40;
// Where the background of a cell is sampled, from its top-left corner.
constexpr int BackgroundInset = 3;

int Difference(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// The picture as opaque 32-bit pixels; transparent parts lie on white, as a viewer shows them.
QImage Opaque(const QImage& picture) {
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    QImage image(picture.size(), QImage::Format_RGB32);
    if (image.isNull()) return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(QPoint(0, 0), picture);
    return image;
}

// How strongly each pixel line differs from the next one, for both rules of the reading.
struct Profiles {
    std::vector<int64_t> Sum;    // summed difference
    std::vector<int64_t> Count;  // pixels differing by more than RowPixelDifference
};

// Along x (vertical lines: column boundaries) or along y.
Profiles Measure(const QImage& image, bool columns) {
    const int w = image.width(), h = image.height();
    const int lines = (columns ? w : h) - 1;
    Profiles p;
    if (lines <= 0) return p;
    p.Sum.assign(static_cast<size_t>(lines), 0);
    p.Count.assign(static_cast<size_t>(lines), 0);
    if (columns) {
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < lines; ++x) {
                const int d = Difference(line[x], line[x + 1]);
                p.Sum[static_cast<size_t>(x)] += d;
                if (d > RowPixelDifference) ++p.Count[static_cast<size_t>(x)];
            }
        }
    } else {
        for (int y = 0; y < lines; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const auto* next = reinterpret_cast<const QRgb*>(image.constScanLine(y + 1));
            int64_t sum = 0, count = 0;
            for (int x = 0; x < w; ++x) {
                const int d = Difference(line[x], next[x]);
                sum += d;
                if (d > RowPixelDifference) ++count;
            }
            p.Sum[static_cast<size_t>(y)] = sum;
            p.Count[static_cast<size_t>(y)] = count;
        }
    }
    return p;
}

// The boundaries a profile suggests: the lines above `numerator / denominator` of its largest
// value that also stand out from the picture's usual lines (more than twice the median), so
// that noise or a gradient, whose lines all look alike, suggests none. A boundary is the first
// pixel after the line; a run of neighbouring lines (a soft edge) gives one boundary, at its
// strongest line. The picture's own edges are boundaries too: a board cut out to its squares
// has no line before its first cell or after its last.
std::vector<int> Candidates(const std::vector<int64_t>& profile, int64_t numerator,
                            int64_t denominator) {
    std::vector<int> found;
    if (profile.empty()) return found;
    const int64_t largest = *std::max_element(profile.begin(), profile.end());
    if (largest <= 0) return found;
    std::vector<int64_t> sorted = profile;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    const int64_t usual = *middle;
    // Integer comparison: value / largest > numerator / denominator.
    auto above = [&](int64_t v) { return v * denominator > largest * numerator && v > 2 * usual; };
    std::vector<std::pair<int64_t, int>> strongest;  // (strength, boundary)
    const int n = static_cast<int>(profile.size());
    for (int i = 0; i < n;) {
        if (!above(profile[static_cast<size_t>(i)])) {
            ++i;
            continue;
        }
        int best = i;
        int j = i;
        while (j < n && above(profile[static_cast<size_t>(j)])) {
            if (profile[static_cast<size_t>(j)] > profile[static_cast<size_t>(best)]) best = j;
            ++j;
        }
        strongest.emplace_back(profile[static_cast<size_t>(best)], best + 1);
        i = j;
    }
    if (strongest.size() > MostCandidates) {
        std::stable_sort(strongest.begin(), strongest.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        strongest.resize(MostCandidates);
    }
    found.reserve(strongest.size() + 2);
    for (const auto& s : strongest)
        found.push_back(s.second);
    if (std::find(found.begin(), found.end(), 0) == found.end()) found.push_back(0);
    const int end = static_cast<int>(profile.size()) + 1;
    if (std::find(found.begin(), found.end(), end) == found.end()) found.push_back(end);
    std::sort(found.begin(), found.end());
    return found;
}

// The widest run of nine equally spaced boundaries among the candidates.
std::optional<std::array<int, Lines>> EvenRun(const std::vector<int>& candidates) {
    std::optional<std::array<int, Lines>> best;
    int bestSpan = 0;
    const size_t n = candidates.size();
    for (size_t i = 0; i < n; ++i) {
        // Widest first: the first run found from this start is its widest.
        for (size_t j = n; j-- > i + 1;) {
            const int span = candidates[j] - candidates[i];
            if (span <= bestSpan) break;
            if (span < SmallestCell * Cells) break;
            const double cell = span / static_cast<double>(Cells);
            const double tolerance = std::max(1.5, cell / 16.0);
            std::array<int, Lines> run{};
            run[0] = candidates[i];
            run[Cells] = candidates[j];
            bool even = true;
            for (int k = 1; k < Cells && even; ++k) {
                const double target = candidates[i] + k * cell;
                // The candidate nearest to the target.
                auto at = std::lower_bound(candidates.begin(), candidates.end(),
                                           static_cast<int>(std::floor(target)));
                int nearest = -1;
                double distance = tolerance + 1;
                for (auto it : {at, at == candidates.begin() ? at : at - 1}) {
                    if (it == candidates.end()) continue;
                    const double d = std::abs(*it - target);
                    if (d < distance) {
                        distance = d;
                        nearest = *it;
                    }
                }
                if (nearest < 0 || distance > tolerance ||
                    nearest <= run[static_cast<size_t>(k - 1)]) {
                    even = false;
                } else {
                    run[static_cast<size_t>(k)] = nearest;
                }
            }
            if (even && run[Cells - 1] < run[Cells]) {
                best = run;
                bestSpan = span;
                break;
            }
        }
    }
    return best;
}

// The boundaries along one axis: the axis's own rule first, then the other axis's rule, then
// both with lower thresholds.
std::optional<std::array<int, Lines>> FindLines(const Profiles& p, bool columns) {
    struct Rule {
        bool Sum;
        int64_t Numerator, Denominator;
    };
    const Rule own = columns ? Rule{true, 1, 2} : Rule{false, 7, 8};
    const Rule other = columns ? Rule{false, 7, 8} : Rule{true, 1, 2};
    const Rule rules[] = {own, other, {own.Sum, 1, 4}, {other.Sum, 1, 4}, {true, 1, 8}};
    for (const Rule& rule : rules) {
        const auto found =
            EvenRun(Candidates(rule.Sum ? p.Sum : p.Count, rule.Numerator, rule.Denominator));
        if (found) return found;
    }
    return std::nullopt;
}

// A piece picture as premultiplied pixels, kept per code and size for the cells of a reading.
class PieceCache {
  public:
    PieceCache(const PieceSource& pieces) : pieces_(pieces) {}
    const QImage& Get(int code, int size) {
        QImage& image = cache_[{code, size}];
        if (image.isNull() && pieces_) {
            const QImage source = pieces_(code, size);
            if (!source.isNull()) {
                image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                if (image.size() != QSize(size, size))
                    image =
                        image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
        }
        return image;
    }

  private:
    const PieceSource& pieces_;
    std::map<std::pair<int, int>, QImage> cache_;
};

// How much the cell differs from a piece (null: none) drawn on the background colour.
int64_t CellDifference(const QImage& image, const QRect& cell, QRgb background, const QImage& piece,
                       int step) {
    const int size = piece.isNull() ? 0 : piece.width();
    const int left = cell.left() + (cell.width() - size) / 2;
    const int top = cell.top() + (cell.height() - size) / 2;
    int64_t total = 0;
    for (int y = cell.top(); y <= cell.bottom(); y += step) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const int py = y - top;
        const bool pieceRow = py >= 0 && py < size;
        const auto* pieceLine =
            pieceRow ? reinterpret_cast<const QRgb*>(piece.constScanLine(py)) : nullptr;
        for (int x = cell.left(); x <= cell.right(); x += step) {
            QRgb drawn = background;
            const int px = x - left;
            if (pieceLine != nullptr && px >= 0 && px < size) {
                // Premultiplied: the piece's colour plus what it leaves of the background.
                const QRgb p = pieceLine[px];
                const int rest = 255 - qAlpha(p);
                drawn = qRgb(qRed(p) + (qRed(background) * rest + 127) / 255,
                             qGreen(p) + (qGreen(background) * rest + 127) / 255,
                             qBlue(p) + (qBlue(background) * rest + 127) / 255);
            }
            total += Difference(line[x], drawn);
        }
    }
    return total;
}

}  // namespace

DiagramReading ReadDiagram(const QImage& picture, int pieceTypes, const PieceSource& pieces) {
    DiagramReading reading;
    if (picture.isNull() || picture.width() < SmallestCell * Cells ||
        picture.height() < SmallestCell * Cells)
        return reading;
    const QImage image = Opaque(picture);
    if (image.isNull()) return reading;

    // 1. The board.
    const auto columns = FindLines(Measure(image, true), true);
    if (!columns) return reading;
    const auto rows = FindLines(Measure(image, false), false);
    if (!rows) return reading;
    const int width = (*columns)[Cells] - (*columns)[0];
    const int height = (*rows)[Cells] - (*rows)[0];
    if (width > 2 * height || height > 2 * width) return reading;
    reading.Columns = *columns;
    reading.Rows = *rows;

    // 2. The pieces.
    PieceCache cache(pieces);
    for (int r = 0; r < Cells; ++r) {
        for (int c = 0; c < Cells; ++c) {
            const QRect cell(
                QPoint(reading.Columns[static_cast<size_t>(c)],
                       reading.Rows[static_cast<size_t>(r)]),
                QPoint(std::min(reading.Columns[static_cast<size_t>(c) + 1] - 1, image.width() - 1),
                       std::min(reading.Rows[static_cast<size_t>(r) + 1] - 1, image.height() - 1)));
            const int side = std::min(cell.width(), cell.height());
            const int inset = std::min(BackgroundInset, side / 2);
            const QRgb background = image.pixel(cell.left() + inset, cell.top() + inset);
            // Four fifths of the cell, and a pixel either way: boards round their piece size
            // their own way, and a pixel too small or large costs more than a missing piece.
            const int size = std::max(1, side * 4 / 5);
            const int step = std::max(1, side / SamplesPerSide);
            int bestCode = 0;
            int64_t least = CellDifference(image, cell, background, QImage(), step);
            for (int type = 1; type <= pieceTypes; ++type) {
                for (const int code : {type, -type}) {
                    for (int sz = std::max(1, size - 1); sz <= std::min(side, size + 1); ++sz) {
                        const QImage& piece = cache.Get(code, sz);
                        if (piece.isNull()) continue;
                        const int64_t d = CellDifference(image, cell, background, piece, step);
                        if (d < least) {
                            least = d;
                            bestCode = code;
                        }
                    }
                }
            }
            reading.Codes[static_cast<size_t>(r)][static_cast<size_t>(c)] =
                static_cast<int8_t>(bestCode);
        }
    }
    reading.Found = true;
    return reading;
}

}  // namespace tvx::app
