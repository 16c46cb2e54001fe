// Explosion: players add atoms to empty or own cells; a cell holding as many atoms as it has
// on-board neighbours (its capacity) bursts, sending one atom to each neighbour and turning the
// neighbour's atoms to the mover's colour, which can set off a chain reaction. A cell holds the
// atom count with the owner's sign (side 0 positive).
#include <algorithm>
#include <cstdlib>

#include "rules/kindgen.h"
#include "rules/rules.h"

namespace tvx::rules {

namespace {

// A chain reaction is cut off after this many nested bursts. A cell it leaves at or above
// capacity end the game: the generator lists no move for such a position.
constexpr int MaxNesting = 20;

// The most atoms a cell may hold. A cell only goes above capacity (4 at most) while a chain
// reaction runs or when one is cut off; bursts conserve atoms, so on a large, nearly full board
// a cell could in principle collect far more than 4 (random games and dense random boards up
// to 21x21 reach a dozen). Saturating at the largest code the key table has a row for keeps
// every key index in range and the cell inside int8, never at the off-board value 127; an atom
// beyond that is lost. Key rows above the kind's largest piece code (4) are zero, so such
// cells add nothing to the key, as in the full key computation.
constexpr int MaxAtoms = MaxPieceCode;

// Scores for a position a cut-off chain reaction has decided; the sum of the side whose cell
// is left over capacity.
constexpr int DecidedScore = 32766;
constexpr int DecidedSum = 32767;
// StaticEval of an undecided position stays below the mate-class band even on large boards.
constexpr int LargestPlainScore = 32733;

int Sign(int v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// One move's chain reaction. The nesting counter lives here, one per make.
class ChainReaction {
  public:
    ChainReaction(Rules& r, int colour)
        : r_(r), board_(r.Current.Board.data()), steps_(r.Geo.Steps[0]), colour_(colour) {}

    void AddAtom(int s) { SetCell(s, Clamp(board_[s] + colour_)); }

    void Explode(int s) {
        // 1. Off the board: nothing to do.
        if (board_[s] == OffBoard) return;
        ++nesting_;
        // 2. Burst while full, then let the neighbours react, unless the chain is cut off.
        const int capacity = r_.Geo.Neighbours[s];
        if (capacity > 0 && std::abs(board_[s]) >= capacity) {
            while (std::abs(board_[s]) >= capacity) {
                for (int d = 0; d < 4; ++d)
                    Spread(s, s + steps_[d]);
            }
            if (nesting_ < MaxNesting) {
                for (int d = 0; d < 4; ++d)
                    Explode(s + steps_[d]);
            }
        }
        // 3.
        --nesting_;
    }

  private:
    // One atom moves from a bursting cell to a neighbour, which takes the mover's colour
    // first. An edge cell only sends atoms to its on-board neighbours and keeps the rest. The
    // atom leaves toward zero: a bursting cell always has the mover's colour in play, and a
    // hand-made position with an enemy cell over capacity still cannot grow.
    void Spread(int from, int to) {
        const int source = board_[from];
        const int target = board_[to];
        if (source == OffBoard || target == OffBoard) return;
        SetCell(from, source - Sign(source));
        SetCell(to, Clamp(colour_ * (std::abs(target) + 1)));
    }

    static int Clamp(int atoms) { return std::clamp(atoms, -MaxAtoms, MaxAtoms); }

    void SetCell(int s, int value) {
        const int old = board_[s];
        if (old == value) return;
        const HashKeys& keys = r_.Keys;
        r_.Current.SetKey(r_.Current.Key() ^ keys.Piece(old, s) ^ keys.Piece(value, s));
        board_[s] = static_cast<int8_t>(value);
    }

    Rules& r_;
    int8_t* board_;
    const StepRow& steps_;  // one row down, left, right, one row up: both sides use row 0
    int colour_;
    int nesting_ = 0;
};

}  // namespace

void GenerateExplosion(Rules& r) {
    GeneratorState& g = r.Gen;
    const int side = r.Current.SideToMove;
    const int opp = side ^ 1;
    const int sign = side == 0 ? 1 : -1;
    const int8_t* board = r.Current.Board.data();
    const int styleMaterial = r.Settings.StyleMaterial;

    // MaxPriority becomes the largest MovePriority written. Adding the last atom a cell holds
    // before it bursts gets 144 and more, so such moves are searched beyond the horizon.
    g.StartPlainGeneration();

    auto addMove = [&g, &r](int s, int priority) {
        if (g.MoveCursor >= MaxMoves) return;
        const auto key = static_cast<uint8_t>(priority);
        g.MaxPriority = std::max(g.MaxPriority, key);
        StoneMove& m = *reinterpret_cast<StoneMove*>(r.MoveAt(g.MoveCursor++));
        m.MovePriority = key;
        m.Unused = 0;
        m.SetSquare(s);
    };

    const int n = r.Geo.SquareCount;
    for (int k = 0; k < n; ++k) {
        const int s = r.Geo.SquareList[k];
        const int cell = board[s];
        const int capacity = r.Geo.Neighbours[s];
        const int z = r.Eval.Centrality[s];
        if (cell == 0) {
            addMove(s, z + 80 - 16 * capacity);
            continue;
        }
        const int atoms = std::abs(cell);
        if (atoms >= capacity) {
            // A cut-off chain reaction left this cell full: the position is decided, and its
            // owner has won.
            const bool own = cell * sign > 0;
            g.MoveCursor = 0;
            g.MaxPriority = 0;
            g.GenMoveCount = 0;
            g.Sum[side] = own ? DecidedSum : 0;
            g.Sum[opp] = own ? 0 : DecidedSum;
            g.StaticEval = static_cast<int16_t>(own ? -DecidedScore : DecidedScore);
            return;
        }
        // Atoms count 100 each; the positional part grows as the cell nears bursting and
        // toward the centre.
        int positional = 16 * (atoms - capacity + 3) + z;
        if (styleMaterial != 100) positional = positional * styleMaterial / 100;
        const int worth = 100 * atoms + positional;
        if (cell * sign > 0) {
            addMove(s, 16 * (atoms - capacity) + z - 96);
            g.Sum[side] += worth;
        } else {
            g.Sum[opp] += worth;
        }
    }

    g.GenMoveCount = g.MoveCursor;
    const int score = g.Sum[side] - g.Sum[opp] + 50;
    g.StaticEval = static_cast<int16_t>(std::clamp(score, -LargestPlainScore, LargestPlainScore));
}

void MakeExplosionMove(Rules& r, const StoneMove& m) {
    const int s = m.Square();
    if (s < r.Geo.FirstSquare || s > r.Geo.LastSquare || r.Current.Board[s] == OffBoard) return;
    ChainReaction chain(r, r.Current.SideToMove == 0 ? 1 : -1);
    chain.AddAtom(s);
    chain.Explode(s);
}

}  // namespace tvx::rules
