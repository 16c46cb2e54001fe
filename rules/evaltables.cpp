/*
 * Fills the evaluation tables from the board geometry, the style settings and random play.
 * BuildEvalTables computes centrality and the mobility bonus for every kind, then the tables of
 * the one kind in play. Centrality has to come first, because the draughts tables read it back.
 * Random changes go through Perturb and one shared generator, so loop order decides which entry
 * gets which draw.
 */
#include "rules/evaltables.h"

#include <algorithm>
#include <cmath>

namespace tvx::rules {

// With random play off, nothing is drawn from the generator. With RandomValue 10 the factor runs
// from 90 to 110, and the 50 rounds a positive result: 5 at factor 110 gives (550 + 50) / 100 = 6.
int Perturb(int a, const EvalSettings& settings, support::Random& rng) {
    if (!settings.RandomPlay) return a;
    const int64_t r = settings.RandomValue;
    const int64_t factor =
        r - static_cast<int64_t>(rng.Next(static_cast<uint32_t>(2 * r + 1))) + 100;
    return static_cast<int>((a * factor + 50) / 100);
}

namespace {

// Distance of a square from the nearest edge along the shorter axis.
int EdgeDistance(const Geometry& g, int s) {
    Coord c = g.Coords[s];
    int dx = std::min<int>(c.X, g.MaxX - c.X);
    int dy = std::min<int>(c.Y, g.MaxY - c.Y);
    return std::min(dx, dy);
}

void BuildCentrality(const Geometry& g, const EvalSettings& settings, support::Random& rng,
                     EvalTables& t) {
    t.Centrality.fill(0);
    for (int k = 0; k < g.SquareCount; ++k) {
        const int s = g.SquareList[k];
        const int e = EdgeDistance(g, s);
        int value;
        switch (g.Kind) {
            case GameKind::Draughts:
                // The ring one step in from the edge scores lowest: e = 0 gives 11, e = 1 gives 5,
                // e = 2 gives 13.
                value = e == 1 ? 5 : e + 11;
                break;
            case GameKind::Explosion:
                value = Perturb(e + 2, settings, rng);
                break;
            default:
                value = e + 1;
                break;
        }
        t.Centrality[s] = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
}

void BuildMobilityBonus(EvalTables& t) {
    // round(11 * (1 - e^(-n/8))), ties to even (the default rounding mode).
    for (int n = 0; n < MobilityEntries; ++n) {
        // n = 0 gives 0, n = 8 gives 7 (6.95 rounded), and large n levels off at 11.
        t.MobilityBonus[n] =
            static_cast<uint8_t>(std::nearbyint(11.0 * (1.0 - std::exp(-n / 8.0))));
    }
}

void BuildPieceTables(const EvalSettings& settings, support::Random& rng, EvalTables& t) {
    t.AttackValue.fill(0);
    t.MobilityWeight.fill(0);
    for (int c = 1; c <= MaxPieceCode; ++c) {
        t.AttackValue[c] = Perturb(PieceValue[c] * settings.StyleMaterial / 5000, settings, rng);
        t.MobilityWeight[c] =
            Perturb(MobilityWeightBase[c] * settings.StyleActive / 100, settings, rng);
    }
}

void BuildDraughtsTables(const Geometry& g, const EvalSettings& settings, support::Random& rng,
                         EvalTables& t) {
    t.ManValue0.fill(0);
    t.ManValue1.fill(0);
    t.KingValue.fill(0);
    const int64_t m = settings.StyleMaterial;
    const int64_t a = settings.StyleActive;
    for (int k = 0; k < g.SquareCount; ++k) {
        const int s = g.SquareList[k];
        const int64_t centre = t.Centrality[s];
        const int64_t rowWeight = int64_t{1} << g.Coords[s].Y;
        // The row term doubles with each row. With both styles at 100, row 3 and centrality 11,
        // this is (800 + 9000 + 2200) / 100 = 120.
        const int64_t man = (rowWeight * a + (1000 - m) * 10 + 2 * m * centre) / 100 +
                            (g.Opt.BackwardJump ? 50 : 0);
        const int manValue = Perturb(static_cast<int>(man), settings, rng);
        t.ManValue0[s] = manValue;
        // One draw serves both sides, so random play changes mirrored men alike.
        t.ManValue1[g.SquareList[g.Mirror(k)]] = manValue;

        const int64_t king = ((1000 - m) * 10 + m * centre) / 100 + (g.Opt.FastKing ? 500 : 0);
        int kingValue = Perturb(static_cast<int>(king), settings, rng);
        // At RandomValue 100 the factor can drop to 0, which would leave a king worth nothing.
        if (kingValue < 1) kingValue = 1;
        if (kingValue > 65535) kingValue = 4095;
        t.KingValue[s] = kingValue;
    }
}

void BuildLineValues(const Geometry& g, const std::array<int8_t, BoardCells>& emptyBoard,
                     const EvalSettings& settings, support::Random& rng, EvalTables& t) {
    t.LineValue.fill(0);
    for (int k = 0; k < g.SquareCount; ++k) {
        const int s = g.SquareList[k];
        int sum = 0;
        for (int dir = 0; dir < 4; ++dir) {
            // Entry 2k of the two rows are the two opposite directions of one line.
            int length = 1;
            for (int side = 0; side < 2; ++side) {
                const int step = g.Steps[side][2 * dir];
                for (int q = s + step; q > 0 && q < BoardCells && emptyBoard[q] != OffBoard;
                     q += step) {
                    ++length;
                }
            }
            // A line shorter than LineSize cannot hold a win. On a 15x15 board with LineSize 5 a
            // corner gets 3 * 15 = 45, the middle 4 * 15 = 60.
            if (length >= g.Opt.LineSize) sum += length;
        }
        t.LineValue[s] = Perturb(sum, settings, rng);
    }
}

}  // namespace

void BuildEvalTables(const Geometry& g, const std::array<int8_t, BoardCells>& emptyBoard,
                     const EvalSettings& settings, support::Random& rng, EvalTables& t) {
    BuildCentrality(g, settings, rng, t);
    BuildMobilityBonus(t);
    // Tables belonging to other kinds are not cleared here and keep what they held before.
    switch (g.Kind) {
        case GameKind::Chess:
        case GameKind::Shogi:
            BuildPieceTables(settings, rng, t);
            break;
        case GameKind::Draughts:
            BuildDraughtsTables(g, settings, rng, t);
            break;
        case GameKind::Gomoku:
            BuildLineValues(g, emptyBoard, settings, rng, t);
            break;
        default:
            break;
    }
}

}  // namespace tvx::rules
