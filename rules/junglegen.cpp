// Move generation and evaluation for Jungle: eight ranked animals stepping orthogonally on a
// board whose river cells are off the board. A piece takes an enemy of the same or a lower
// rank, except that the rank-8 animal may not take the rank-1 animal. There are no traps, dens
// or river jumps.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "rules/kindgen.h"
#include "rules/rules.h"

namespace tvx::rules {

namespace {

constexpr int TopRank = 8;

// Material by rank. Proportional to the rank, except that the rank-1 animal is worth more than
// the rank-2 one: it is the only piece the rank-8 animal cannot take. Every entry is positive,
// so a side's sum is zero exactly when it has no piece left (the game-end test relies on it).
constexpr std::array<int, TopRank + 1> RankValue = {0, 250, 200, 300, 400, 500, 600, 700, 800};

// Weight of the square's centrality (1 on the edge, up to 4 in the middle): a central animal
// reaches more squares and is harder to corner.
constexpr int CentralityWeight = 3;

constexpr uint8_t QuietPriority = 1;
constexpr uint8_t CapturePriority = 2;

bool CanTake(int moverRank, int victimRank) {
    if (moverRank == TopRank && victimRank == 1) return false;
    return moverRank >= victimRank;
}

}  // namespace

void GenerateJungle(Rules& r) {
    GeneratorState& g = r.Gen;
    const int side = r.Current.SideToMove;
    const int opp = side ^ 1;
    const int sign = side == 0 ? 1 : -1;
    const StepRow& st = r.Geo.Steps[side];
    const int8_t* board = r.Current.Board.data();
    const auto& centrality = r.Eval.Centrality;

    // Captures are never compulsory and nothing promotes: no forced-move flags. MaxPriority
    // becomes the largest MovePriority written: 2 with a capture, 1 with quiet moves only, 0
    // without moves. Both lie below the search's quiescence threshold, so the search of a
    // Jungle line ends at its horizon.
    g.StartPlainGeneration();

    const int n = r.Geo.SquareCount;
    for (int k = 0; k < n; ++k) {
        const int from = r.Geo.SquareList[k];
        const int piece = board[from];
        if (piece == 0 || piece == OffBoard) continue;
        const int rank = std::abs(piece);
        if (rank > TopRank) continue;
        const int owner = piece > 0 ? 0 : 1;
        g.Sum[owner] += RankValue[rank] + CentralityWeight * centrality[from];
        if (owner != side) continue;

        for (int d = 4; d < 8; ++d) {
            const int to = from + st[d];
            const int cell = board[to];
            if (cell == OffBoard) continue;  // the edge or the river
            if (cell * sign > 0) continue;   // an own piece
            if (cell != 0 && !CanTake(rank, std::abs(cell))) continue;
            if (g.MoveCursor >= MaxMoves) continue;
            const uint8_t priority = cell == 0 ? QuietPriority : CapturePriority;
            g.MaxPriority = std::max(g.MaxPriority, priority);
            PieceMove& m = r.PieceMoveAt(g.MoveCursor++);
            m.MovePriority = priority;
            m.From = static_cast<uint8_t>(from);
            m.To = static_cast<uint8_t>(to);
            m.Piece = static_cast<int8_t>(piece);
            m.Victim = static_cast<int8_t>(cell);
            m.Special = SpecialNone;
            m.Mark = 0;
        }
    }

    g.GenMoveCount = g.MoveCursor;
    const int mobility = std::min(g.GenMoveCount, MobilityEntries - 1);
    g.StaticEval = static_cast<int16_t>(g.Sum[side] - g.Sum[opp] + r.Eval.MobilityBonus[mobility]);
}

}  // namespace tvx::rules
