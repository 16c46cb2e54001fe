#include "rules/geometry.h"

#include <algorithm>
#include <bit>

namespace tvx::rules {

namespace {

bool IsJungleRiver(const Geometry& g, int x, int y) {
    if (g.Kind != GameKind::Jungle) return false;
    if (y < 3 || y > g.MaxY - 3) return false;
    return x != 0 && x != g.MaxX && x != g.MaxX / 2 && x != (g.MaxX + 1) / 2;
}

// Highest square number of row y. On a draughts board whose width and height differ in
// parity the right-hand cell of a row can be light; the row then ends one column earlier.
int LastSquareOfRow(const Geometry& g, int y) {
    int s = g.SquareAt(g.MaxX, y);
    if (s == 0 && g.Kind == GameKind::Draughts) s = g.SquareAt(g.MaxX - 1, y);
    return s;
}

int Capacity(GameKind kind) {
    // The kind "none" has no table entry of its own; it is laid out like the stone games.
    return kind == GameKind::None ? BoardCells : InfoOf(kind).Capacity;
}

// Column of the d-th square of a chess row: the centre files first, alternating outwards.
int ChessColumn(int maxX, int d) {
    return (d & 1) ? maxX / 2 + (d + 1) / 2 : maxX / 2 - d / 2;
}

}  // namespace

int CapacityNeeded(GameKind kind, int w, int h) {
    switch (kind) {
        case GameKind::Draughts:
            return ((((w + 1) & ~1) + 1) * (h + 2)) / 2 + ((w + 1) % 2);
        case GameKind::Chess:
            return (w + 2) * (h + 4);
        case GameKind::Shogi:
            return (w + 1) * (h + 4) + 1;
        default:
            return (w + 1) * (h + 2) + 1;
    }
}

int FitWidth(GameKind kind, int width, int height) {
    while (CapacityNeeded(kind, width, height) > Capacity(kind) && width > 1)
        --width;
    return width;
}

int FitHeight(GameKind kind, int width, int height) {
    while (CapacityNeeded(kind, width, height) > Capacity(kind) && height > 1)
        --height;
    return height;
}

void DeriveGeometry(Geometry& g, GameKind kind, const TGameOpt& opt) {
    g.Kind = kind;
    g.Opt = opt;
    // Jungle captures are never compulsory: the switch has no meaning there.
    if (kind == GameKind::Jungle) g.Opt.MustCapture = false;
    // Sizes below 2 are raised to 2. Callers fit the size to the board array first; the clamp
    // to 23 and the fitting here only guard the array against a size that slipped through.
    g.Opt.SquareX = std::clamp<uint32_t>(g.Opt.SquareX, 2, 23);
    g.Opt.SquareY = std::clamp<uint32_t>(g.Opt.SquareY, 2, 23);
    int w = static_cast<int>(g.Opt.SquareX);
    int h = static_cast<int>(g.Opt.SquareY);
    h = std::max(2, FitHeight(kind, w, h));
    w = std::max(2, FitWidth(kind, w, h));
    g.Opt.SquareX = static_cast<uint32_t>(w);
    g.Opt.SquareY = static_cast<uint32_t>(h);

    g.Width = w;
    g.Height = h;
    g.MaxX = w - 1;
    g.MaxY = h - 1;
    g.Stride = w + 1;
    if (kind == GameKind::Chess) g.Stride += 1;
    if (kind == GameKind::Draughts && (w & 1)) g.Stride += 1;
    g.Pad = (kind == GameKind::Chess || kind == GameKind::Shogi) ? 2 : 1;

    const KindInfo& info = InfoOf(kind);
    g.MoveSize = info.MoveSize;
    g.MoveSizeLog = info.MoveSizeLog;

    switch (kind) {
        case GameKind::Draughts:
            g.LongDrawLimit = w * h / 2;
            break;
        case GameKind::Gomoku:
            g.LongDrawLimit = w * h;
            break;
        case GameKind::Explosion:
            g.LongDrawLimit = w * h * 4;
            break;
        default:
            g.LongDrawLimit = (g.MaxX * g.MaxY + 1) * 2;
            break;
    }

    g.FirstSquare = 0;
    g.FirstSquare = g.SquareAt(1, g.Pad) - g.SquareAt(0, 0);
    g.LastSquare = LastSquareOfRow(g, g.MaxY);

    g.PieceMoves = kind == GameKind::Chess || kind == GameKind::Shogi || kind == GameKind::Jungle;
    g.MustCaptureLevel = g.Opt.MustCapture ? 2 : 1;
    g.StandardChess = kind == GameKind::Chess && w == 8 && h == 8 && !g.Opt.Suicide &&
                      !g.Opt.ReuseCaptured && !g.Opt.MustCapture;
}

void FillEmptyBoard(const Geometry& g, std::array<int8_t, BoardCells>& board) {
    board.fill(OffBoard);
    for (int y = 0; y <= g.MaxY; ++y) {
        for (int x = 0; x <= g.MaxX; ++x) {
            int s = g.SquareAt(x, y);
            if (s != 0 && !IsJungleRiver(g, x, y)) board[s] = 0;
        }
    }
}

namespace {

// The runs of eight list entries that cover eight neighbouring cells, and their orders.
void FindRuns(Geometry& g) {
    g.RunCell.fill(-1);
    g.RunOrder.fill(0);
    g.RunRank.fill(-1);
    std::array<std::array<uint8_t, 8>, 2> orders{};  // list position of each cell offset
    int found = 0;
    for (int c = 0; c < g.SquareCount / 8; ++c) {
        const uint16_t* run = &g.SquareList[static_cast<size_t>(8 * c)];
        const int low = *std::min_element(run, run + 8);
        std::array<uint8_t, 8> order{};
        unsigned offsets = 0;
        for (int b = 0; b < 8; ++b) {
            const int offset = run[b] - low;
            if (offset >= 8) break;
            offsets |= 1u << offset;
            order[static_cast<size_t>(offset)] = static_cast<uint8_t>(b);
        }
        if (offsets != 0xFF) continue;  // not eight neighbouring cells
        int index = 0;
        while (index < found && orders[static_cast<size_t>(index)] != order)
            ++index;
        if (index == found) {
            if (found == 2) continue;  // a third order: read cell by cell
            orders[static_cast<size_t>(found++)] = order;
        }
        g.RunCell[static_cast<size_t>(c)] = static_cast<int16_t>(low);
        g.RunOrder[static_cast<size_t>(c)] = static_cast<uint8_t>(index);
        if (g.Coords[static_cast<size_t>(low)].Y == g.Coords[static_cast<size_t>(low + 7)].Y) {
            g.RunRank[static_cast<size_t>(c)] = g.Coords[static_cast<size_t>(low)].Y;
        }
    }
    g.AllRuns = g.SquareCount % 8 == 0 &&
                std::all_of(g.RunCell.begin(), g.RunCell.begin() + g.SquareCount / 8,
                            [](int cell) { return cell >= 0; });
    // Each table entry adds the lowest bit's list position to the entry without that bit.
    for (int k = 0; k < found; ++k) {
        auto& table = g.RunOrders[static_cast<size_t>(k)];
        const auto& order = orders[static_cast<size_t>(k)];
        table[0] = 0;
        for (unsigned bits = 1; bits < 256; ++bits) {
            table[bits] =
                static_cast<uint8_t>(table[bits & (bits - 1)] |
                                     1u << order[static_cast<size_t>(std::countr_zero(bits))]);
        }
    }
}

}  // namespace

void BuildSquareList(Geometry& g, const std::array<int8_t, BoardCells>& board) {
    g.SquareCount = 0;
    g.Coords.fill(Coord{});
    auto add = [&g, &board](int x, int y) {
        int s = g.SquareAt(x, y);
        if (s == 0 || board[s] == OffBoard) return;
        g.SquareList[g.SquareCount++] = static_cast<uint16_t>(s);
        g.Coords[s] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    };
    switch (g.Kind) {
        case GameKind::Draughts:
            for (int y = g.MaxY; y >= 0; --y)
                for (int x = g.MaxX; x >= 0; --x)
                    add(x, y);
            break;
        case GameKind::Chess:
            // Centre files first in every row, mirrored in the upper half, so that reversing
            // the list reflects the board across the middle between the ranks.
            for (int y = g.MaxY; y >= 0; --y) {
                for (int d = 0; d <= g.MaxX; ++d) {
                    int dd = y >= g.Height / 2 ? g.MaxX - d : d;
                    add(ChessColumn(g.MaxX, dd), y);
                }
            }
            break;
        default:
            for (int y = 0; y <= g.MaxY; ++y)
                for (int x = 0; x <= g.MaxX; ++x)
                    add(x, y);
            break;
    }
    FindRuns(g);
}

void MirrorForSide1(const Geometry& g, std::array<int8_t, BoardCells>& board) {
    for (int k = 0; k < g.SquareCount; ++k) {
        int8_t cell = board[g.SquareList[k]];
        if (cell != 0 && cell != OffBoard) {
            board[g.SquareList[g.Mirror(k)]] = static_cast<int8_t>(-cell);
        }
    }
}

void BuildSteps(Geometry& g) {
    StepRow& s0 = g.Steps[0];
    StepRow& s1 = g.Steps[1];
    s0.fill(0);
    s1.fill(0);
    const int v = g.Stride;
    auto set = [](StepRow& row, std::initializer_list<int> values, int first = 0) {
        for (int x : values)
            row[first++] = static_cast<int16_t>(x);
    };
    auto packBytes = [](int low, int high) {
        return static_cast<int16_t>(static_cast<uint8_t>(low) | (static_cast<uint8_t>(high) << 8));
    };

    switch (g.Kind) {
        case GameKind::Draughts: {
            const int centre = g.SquareAt(1, 1);
            set(s0, {g.SquareAt(0, 2) - centre, g.SquareAt(2, 2) - centre,
                     g.SquareAt(0, 0) - centre, g.SquareAt(2, 0) - centre});
            for (int i = 0; i < 4; ++i)
                s1[i] = static_cast<int16_t>(-s0[i]);
            // Square ranges of the capture code: every row but the last two, and the row
            // before the far row.
            const int lastOfRangeA = LastSquareOfRow(g, g.MaxY - 2);
            set(s0, {g.FirstSquare, lastOfRangeA, lastOfRangeA + 1, lastOfRangeA + 1 + v / 2}, 4);
            set(s1,
                {g.SquareAt(0, 2), g.LastSquare, g.FirstSquare + v / 2,
                 g.FirstSquare + 2 * (v / 2)},
                4);
            // Own man, enemy man, own king, enemy king as four signed bytes.
            s0[8] = packBytes(1, -1);
            s0[9] = packBytes(2, -2);
            s1[8] = packBytes(-1, 1);
            s1[9] = packBytes(-2, 2);
            break;
        }
        case GameKind::Chess:
        case GameKind::Shogi: {
            set(s0, {v - 1, v + 1, -v - 1, -v + 1, v, -1, 1, -v, 2 * v - 1, 2 * v + 1, v - 2, v + 2,
                     -v - 2, -v + 2, -2 * v - 1, -2 * v + 1});
            for (int i = 0; i < 16; ++i)
                s1[i] = static_cast<int16_t>(-s0[i]);
            const int doubleRows = std::max(0, std::min(2, g.Height / 2 - 2));
            const int zoneRows = g.Kind == GameKind::Shogi ? 2 : 0;
            set(s0,
                {g.SquareAt(0, 1), g.SquareAt(g.MaxX, doubleRows), g.SquareAt(0, g.MaxY - zoneRows),
                 g.LastSquare},
                16);
            set(s1,
                {g.SquareAt(0, g.MaxY - doubleRows), g.SquareAt(g.MaxX, g.MaxY - 1), g.FirstSquare,
                 g.SquareAt(g.MaxX, zoneRows)},
                16);
            break;
        }
        case GameKind::Jungle:
            set(s0, {v, -1, 1, -v}, 4);
            set(s1, {-v, -1, 1, v}, 4);
            break;
        case GameKind::Explosion:
            // Both sides spread atoms along the same four steps.
            set(s0, {-v, -1, 1, v});
            s1 = s0;
            break;
        case GameKind::Gomoku:
            // Entry 2k of one row and entry 2k of the other are opposite directions.
            set(s0, {v - 1, v + 1, -v - 1, 1 - v, v, -1, 1, -v});
            set(s1, {1 - v, -v - 1, v + 1, v - 1, -v, 1, -1, v});
            break;
        case GameKind::None:
            break;
    }
}

void CountNeighbours(Geometry& g, const std::array<int8_t, BoardCells>& board) {
    g.Neighbours.fill(0);
    int sum = 0;
    for (int k = 0; g.Kind == GameKind::Explosion && k < g.SquareCount; ++k) {
        const int s = g.SquareList[k];
        int n = 0;
        for (int d : {-g.Stride, -1, 1, g.Stride}) {
            if (board[s + d] != OffBoard) ++n;
        }
        g.Neighbours[s] = static_cast<uint8_t>(n);
        sum += n - 1;
    }
    switch (g.Kind) {
        case GameKind::Gomoku:
            g.MaxGameLength = g.SquareCount;
            g.AverageGameLength = g.SquareCount / 2;
            break;
        case GameKind::Explosion:
            g.MaxGameLength = sum;
            g.AverageGameLength = sum - g.SquareCount / 8;
            break;
        default:
            g.MaxGameLength = 511;
            g.AverageGameLength = g.LongDrawLimit * 3 / 4;
            break;
    }
}

int SquareFromName(const Geometry& g, std::string_view text) {
    if (text.size() < 2) return 0;
    if (text[0] < 'a' || text[0] > 'z' || text[1] < '0' || text[1] > '9') return 0;
    int x = std::clamp(text[0] - 'a', 0, g.MaxX);
    int y = std::clamp(text[1] - '1', 0, g.MaxY);
    return g.SquareAt(x, y);
}

}  // namespace tvx::rules
