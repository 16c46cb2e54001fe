// Move generation and evaluation for the line games: free placement (Gomoku, Tic Tac Toe) and
// falling stones (Fall on). Side 0 places +1 stones and side 1 places -1 stones; a line of
// LineSize stones wins. The evaluators also give the won and lost values the game-end test and
// the search rely on.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "rules/kindgen.h"
#include "rules/rules.h"

namespace tvx::rules {

namespace {

constexpr int WonScore = 32766;
// The other side has more than one four: one of them gets through.
constexpr int LostToFoursScore = -32765;
// The side to move has more than one open three and the other side no four.
constexpr int ThreesScore = 32764;
// Scores that are not won or lost stay clear of the won and mate values, however many stones
// a large board holds.
constexpr int NonTerminalBound = 32000;

// Free placement looks this many cells along each direction from a stone. Lines of up to seven
// stones are seen whole from their middle stone; longer lines need a longer walk.
int WalkLength(int lineSize) {
    return std::max(3, lineSize / 2);
}

void AddStoneMove(Rules& r, int square, uint8_t priority) {
    GeneratorState& g = r.Gen;
    if (g.MoveCursor >= MaxMoves) return;  // a board has at most 512 cells: never taken
    StoneMove& m = *reinterpret_cast<StoneMove*>(r.MoveAt(g.MoveCursor++));
    m.MovePriority = priority;
    m.Unused = 0;
    m.SetSquare(square);
    if (priority > g.MaxPriority) g.MaxPriority = priority;
}

// ---------------------------------------------------------------------------------------------
// Free placement.
//
// Every stone looks along the four lines through it (the step pairs 2k of the two step rows
// are opposite directions). Walking away from the stone in both directions it counts its own
// stones and the empty cells: the walk passes the first empty cell of a direction and stops at
// the second, at an opposing stone or at the edge. Every stone of a line counts that line
// again, which is what makes longer lines weigh more.

struct LineCounts {
    int Sum = 0;         // line sums of the stones
    int Complete = 0;    // complete lines
    int Fours = 0;       // one stone short of a line
    int OpenThrees = 0;  // two stones short, with room on both sides
};

void GenerateFreePlacement(Rules& r) {
    GeneratorState& g = r.Gen;
    const Geometry& geo = r.Geo;
    const int8_t* board = r.Current.Board.data();
    const int side = r.Current.SideToMove;
    const int s = side == 0 ? 1 : -1;
    const int lineSize = std::max(1, geo.Opt.LineSize);
    const int walk = WalkLength(lineSize);

    std::array<LineCounts, 2> counts{};  // [0] the side to move, [1] the other side
    for (int k = 0; k < geo.SquareCount; ++k) {
        const int sq = geo.SquareList[k];
        const int v = board[sq];
        if (v == 0) {
            AddStoneMove(r, sq, r.Eval.Centrality[sq]);
            continue;
        }
        LineCounts& c = counts[v == s ? 0 : 1];
        for (int dir = 0; dir < 4; ++dir) {
            int count = 1, gaps = 0;
            // The unbroken run of stones through this one: only such a run is a complete line.
            // Stones met beyond an empty cell count for fours and line sums, not for a win.
            int run = 1;
            for (int row = 0; row < 2; ++row) {
                const int step = geo.Steps[row][2 * dir];
                bool metEmpty = false;
                int q = sq;
                for (int i = 0; i < walk; ++i) {
                    q += step;
                    const int cell = board[q];
                    if (cell == v) {
                        ++count;
                        if (!metEmpty) ++run;
                    } else if (cell == 0) {
                        ++gaps;
                        if (metEmpty) break;
                        metEmpty = true;
                    } else {
                        break;  // off the board, or an opposing stone
                    }
                }
            }
            if (gaps >= 2) c.Sum += count;
            if (count + gaps < lineSize) continue;
            if (run >= lineSize) {
                ++c.Complete;
            } else if (count >= lineSize - 1) {
                // One stone short (a broken line that one stone closes is one short as well).
                // The side to move completes any of its fours; a four of the other side counts
                // only when the walk saw exactly two empty cells around it.
                if (gaps == 2 || v == s) ++c.Fours;
            } else if (count == lineSize - 2 && gaps == 2) {
                ++c.OpenThrees;
            }
        }
    }

    const LineCounts& own = counts[0];
    const LineCounts& other = counts[1];
    int eval = std::clamp(own.Sum - other.Sum, -NonTerminalBound, NonTerminalBound);
    if (own.Complete > 0) {
        eval = WonScore;
    } else if (other.Complete > 0) {
        eval = -WonScore;
        g.LineComplete = 1;
    } else if (own.Fours > 0) {
        eval = WonScore;
    } else if (other.Fours > 1) {
        eval = LostToFoursScore;
    } else if (own.OpenThrees > 1 && other.Fours == 0) {
        eval = ThreesScore;
    }

    g.Sum[side] = own.Sum;
    g.Sum[side ^ 1] = other.Sum;
    g.StaticEval = static_cast<int16_t>(eval);
}

// ---------------------------------------------------------------------------------------------
// Falling stones.
//
// A stone falls to the lowest empty cell of its column. The evaluation looks at every window
// of LineSize consecutive cells along the rows, columns and both diagonals of the whole board
// (cells outside the board are off the board, so a window reaching outside never holds a
// line). Rows and columns are numbered from 1 in the threat tables, so row r is board row
// r - 1.
//
// A window holding LineSize - 1 stones of one side and one empty cell is a threat on that
// cell. Whether a threat on row r can be cashed depends on who will have to fill the cell
// below it when the board fills up: the parity of the empty cells (and of the search ply)
// decides which rows are good for which side. The columns are then classified and played out
// to the end, alternately, to see which side is forced to give way first.

constexpr int MaxColumns = 23;
constexpr int NoThreat = 127;  // above every row

// The result of the column play-out, from side 0's point of view.
constexpr int DecidedResult = 9000;  // a column with two threats one above the other
constexpr int PlayOutResult = 1000;

// Classification counters of the play-out.
struct PlayOut {
    std::array<int, 8> K{};
    int Turn = 0;
    bool Conflict = false;
};

// Classifies the columns. Returns +9000 or -9000 when a column decides the game outright, else
// 0 with the counters filled.
int ClassifyColumns(const std::array<std::array<int, MaxColumns>, 2>& good,
                    const std::array<std::array<int, MaxColumns>, 2>& bad, int width, PlayOut& p) {
    auto& K = p.K;
    for (int c = 0; c < width; ++c) {
        const int g0 = good[0][c], b0 = bad[0][c], g1 = good[1][c], b1 = bad[1][c];
        const bool hasG0 = g0 < NoThreat, hasB0 = b0 < NoThreat;
        const bool hasG1 = g1 < NoThreat, hasB1 = b1 < NoThreat;
        if (hasG0 && !hasB0) {
            p.Turn ^= 1;
            if (!hasB1) {
                ++K[0];
            } else {
                p.Conflict = true;
            }
        } else if (hasG0 && hasB0) {
            if (b0 > g0) {
                ++K[4];
                p.Turn ^= 1;
            } else {
                ++K[6];
            }
            if (std::abs(b0 - g0) == 1) return DecidedResult;
        } else if (hasB0) {
            if (!hasG1) {
                ++K[2];
            } else {
                p.Conflict = true;
            }
        } else if (hasG1 && !hasB1) {
            ++K[1];
        } else if (hasG1 && hasB1) {
            if (b1 < g1) {
                ++K[7];
                p.Turn ^= 1;
            } else {
                ++K[5];
            }
            if (std::abs(b1 - g1) == 1) return -DecidedResult;
        } else if (hasB1) {
            p.Turn ^= 1;
            ++K[3];
        }
    }
    return 0;
}

// Plays the classified columns out alternately, starting with the turn bit; the side that
// finds no column to play loses, unless nothing is at stake at all.
int PlayColumnsOut(PlayOut& p) {
    auto& K = p.K;
    for (;;) {
        if (p.Turn == 0) {
            if (K[0] > 0) {
                --K[0];
            } else if (K[6] > 0) {
                --K[6];
                ++K[0];
            } else if (K[4] > 0) {
                --K[4];
                ++K[2];
            } else {
                const bool quiet = !p.Conflict && K[1] == 0 && K[3] == 0 && K[5] == 0 && K[7] == 0;
                return quiet ? 0 : -PlayOutResult;
            }
            p.Turn = 1;
        } else {
            if (K[3] > 0) {
                --K[3];
            } else if (K[5] > 0) {
                --K[5];
                ++K[3];
            } else if (K[7] > 0) {
                --K[7];
                ++K[1];
            } else {
                const bool quiet = !p.Conflict && K[0] == 0 && K[2] == 0 && K[4] == 0 && K[6] == 0;
                return quiet ? 0 : PlayOutResult;
            }
            p.Turn = 0;
        }
    }
}

void GenerateFallingStones(Rules& r) {
    GeneratorState& g = r.Gen;
    const Geometry& geo = r.Geo;
    const int8_t* board = r.Current.Board.data();
    const int side = r.Current.SideToMove;
    const int other = side ^ 1;
    const int s = side == 0 ? 1 : -1;
    const int width = std::min(geo.Width, MaxColumns);
    const int height = geo.Height;
    const int lineSize = std::max(1, geo.Opt.LineSize);
    const int stride = geo.Stride;

    // Moves: the lowest empty cell of every column that is not full.
    for (int x = 0; x < width; ++x) {
        for (int sq = geo.SquareAt(x, 0); board[sq] != OffBoard; sq += stride) {
            if (board[sq] == 0) {
                AddStoneMove(r, sq, static_cast<uint8_t>(r.Eval.LineValue[sq]));
                break;
            }
        }
    }

    // 1. Line-value sums of both colours, and the empty cells.
    int plusSum = 0, minusSum = 0, empty = 0;
    for (int k = 0; k < geo.SquareCount; ++k) {
        const int sq = geo.SquareList[k];
        const int v = board[sq];
        if (v == 0) {
            ++empty;
        } else if (v > 0) {
            plusSum += r.Eval.LineValue[sq];
        } else {
            minusSum += r.Eval.LineValue[sq];
        }
    }
    g.Sum[0] = plusSum;
    g.Sum[1] = minusSum;
    // Rows r with r mod 2 = P are the good rows of the side to move.
    const int P = (r.SearchPly & 1) == (empty & 1) ? 0 : 1;

    // 2, 3. Threat tables (the lowest threat row per side and column) from every window.
    std::array<std::array<int, MaxColumns>, 2> good, bad;
    for (auto* t : {&good, &bad}) {
        for (auto& row : *t)
            row.fill(NoThreat);
    }
    int ownThreats = 0, otherThreats = 0;
    bool won = false;
    constexpr std::array<std::array<int, 2>, 4> Directions = {{{1, 0}, {0, 1}, {1, 1}, {-1, 1}}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (const auto& [dx, dy] : Directions) {
                const int endX = x + dx * (lineSize - 1), endY = y + dy * (lineSize - 1);
                if (endX < 0 || endX >= width || endY >= height) continue;
                const int step = dx + dy * stride;
                int own = 0, opp = 0, emptySq = 0;
                for (int i = 0, sq = geo.SquareAt(x, y); i < lineSize; ++i, sq += step) {
                    const int v = board[sq];
                    if (v == s) {
                        ++own;
                    } else if (v == -s) {
                        ++opp;
                    } else {
                        emptySq = sq;
                    }
                }
                if (opp == lineSize) {
                    // The other side has just completed a line: the side to move has lost, and
                    // this is the value the game-end test recognises (at search ply 0).
                    g.LineComplete = 1;
                    g.StaticEval = static_cast<int16_t>(-(WonScore - r.SearchPly));
                    return;
                }
                if (own == lineSize) won = true;
                if (won || emptySq == 0) continue;
                const Coord e = geo.SquareXY(emptySq);
                const int column = e.X, row = e.Y + 1;
                if (own == lineSize - 1 && opp == 0) {
                    ++ownThreats;
                    auto& table = row % 2 == P ? good : bad;
                    table[side][column] = std::min(table[side][column], row);
                } else if (opp == lineSize - 1 && own == 0) {
                    ++otherThreats;
                    // A threat the other side can fill at once is met by the next move.
                    if (row == 1 || board[emptySq - stride] != 0) continue;
                    auto& table = row % 2 == 1 - P ? good : bad;
                    table[other][column] = std::min(table[other][column], row);
                }
            }
        }
    }
    if (won) {
        // A line of the side to move (only a set-up position has one): won, sooner is better.
        g.StaticEval = static_cast<int16_t>(WonScore - r.SearchPly);
        return;
    }

    // 4. Per column and table only the lower of the two sides' threats counts.
    for (auto* t : {&good, &bad}) {
        auto& table = *t;
        for (int c = 0; c < width; ++c) {
            if (table[side][c] < table[other][c]) {
                table[other][c] = NoThreat;
            } else {
                table[side][c] = NoThreat;
            }
        }
    }

    // 5, 6. Classify the columns and play them out.
    PlayOut playOut;
    int result = ClassifyColumns(good, bad, width, playOut);
    if (result == 0) result = PlayColumnsOut(playOut);

    // 7. The result is side 0's; turn it to the side to move, with the threat balance.
    int eval = s * result + 100 * (ownThreats - otherThreats);

    // 8. Material ratio of the line values, also from the side to move's point of view.
    const int ownSum = side == 0 ? plusSum : minusSum;
    const int otherSum = side == 0 ? minusSum : plusSum;
    if (ownSum > otherSum) {
        eval += otherSum > 0 ? 20 * ownSum / otherSum - 1 : ownSum;
    } else {
        eval -= ownSum > 0 ? 20 * otherSum / ownSum + 1 : otherSum;
    }
    g.StaticEval = static_cast<int16_t>(std::clamp(eval, -NonTerminalBound, NonTerminalBound));
}

}  // namespace

void GenerateLineGame(Rules& r) {
    // MaxPriority becomes the largest MovePriority written. Every priority of these games (the
    // centrality of a square, or a line value) stays below the search's quiescence thresholds,
    // so the search of a placement game stops at its horizon.
    r.Gen.StartPlainGeneration();
    if (r.Geo.Opt.Fall) {
        GenerateFallingStones(r);
    } else {
        GenerateFreePlacement(r);
    }
    r.Gen.GenMoveCount = r.Gen.MoveCursor;
}

}  // namespace tvx::rules
