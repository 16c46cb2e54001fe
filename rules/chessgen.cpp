// Move generation for Chess (and the framework Shogi shares): two passes over the pieces, the
// opponent's first so that the side to move sees the complete enemy attack map; the same sweep
// collects the evaluation sums.
#include <algorithm>
#include <cstring>

#include "rules/kindgen.h"
#include "rules/rules.h"

namespace tvx::rules {

namespace {

constexpr int King = 6;

inline int Abs(int x) {
    return x < 0 ? -x : x;
}

}  // namespace

void Rules::GenerateMoves() {
    switch (Geo.Kind) {
        case GameKind::Chess:
        case GameKind::Shogi:
            GenerateChess();
            break;
        case GameKind::Draughts:
            GenerateDraughts(*this);
            break;
        case GameKind::Gomoku:
            GenerateLineGame(*this);
            break;
        case GameKind::Jungle:
            GenerateJungle(*this);
            break;
        case GameKind::Explosion:
            GenerateExplosion(*this);
            break;
        case GameKind::None:
            Gen.GenMoveCount = 0;
            break;
    }
}

void Rules::GenerateChess() {
    GeneratorState& g = Gen;
    const int first = Geo.FirstSquare;
    const int count = Geo.LastSquare - first + 1;
    std::memset(&g.Attacks[0][first], 0, count);
    std::memset(&g.Attacks[1][first], 0, count);
    g.CaptureSeen = {0, 0};
    g.PromotionSeen = {0, 0};
    g.InCheck = {0, 0};
    g.MaxPriority = 0;

    const int side = Current.SideToMove;
    const int opp = side ^ 1;
    // Pass 0: the opponent, without writing. Pass 1: the side to move.
    g.Writing = false;
    GeneratePass(opp);
    g.Writing = WriteMoves;
    g.MoveCursor = 0;
    GeneratePass(side);

    if (g.Writing) g.GenMoveCount = g.MoveCursor;
    const int mobility = std::min(g.GenMoveCount, MobilityEntries - 1);
    g.StaticEval = static_cast<int16_t>(g.Sum[side] - g.Sum[opp] + Eval.MobilityBonus[mobility]);
    g.CaptureFlag = g.CaptureSeen[side];
    g.PromotionFlag = g.PromotionSeen[side];
}

void Rules::AddMove(int side, int from, int to, int piece, int victim, int special) {
    GeneratorState& g = Gen;
    if (victim != 0) {
        if (Abs(victim) == King && !Geo.Opt.Illegal) g.InCheck[victim > 0 ? 0 : 1] = 1;
        if (g.CaptureSeen[side] == 0) {
            g.CaptureSeen[side] = static_cast<uint8_t>(Geo.MustCaptureLevel);
            // Captures are compulsory: forget the quiet moves written so far.
            if (Geo.MustCaptureLevel == 2) g.MoveCursor = 0;
        }
    } else if (g.CaptureSeen[side] == 2) {
        return;
    }
    if (!g.Writing) return;

    // The ordering key, on a byte: captures of valuable pieces first, quiet moves toward the
    // centre, moves onto attacked squares last.
    const int attackers = g.Attacks[side ^ 1][to];
    const int moverValue = PieceValue[Abs(piece)];
    int priority;
    if (victim == 0) {
        priority = attackers > 0 ? 127 - 2 * attackers - moverValue / 32
                                 : Eval.Centrality[to] + 127 - Eval.Centrality[from];
    } else {
        const int victimValue = PieceValue[Abs(victim)];
        priority = attackers > 0 ? 128 + (victimValue - moverValue) / 32 : 128 + victimValue / 32;
    }
    if (special > 0 && special <= MaxPieceCode) priority += (PieceValue[special] - moverValue) / 32;
    const auto key = static_cast<uint8_t>(priority);
    if (key > g.MaxPriority) g.MaxPriority = key;

    PieceMove& m = PieceMoveAt(g.MoveCursor++);
    m.MovePriority = key;
    m.From = static_cast<uint8_t>(from);
    m.To = static_cast<uint8_t>(to);
    m.Piece = static_cast<int8_t>(piece);
    m.Victim = static_cast<int8_t>(victim);
    m.Special = static_cast<uint8_t>(special);
    m.Mark = 0;
}

void Rules::AddPromotions(int side, int from, int to, int piece, int victim) {
    // Queen, rook, bishop, knight; the king first when kings are ordinary pieces.
    const int top = Geo.Opt.Illegal ? 6 : 5;
    for (int code = top; code >= 2; --code)
        AddMove(side, from, to, piece, victim, code);
    Gen.PromotionSeen[side] |= 2;
}

void Rules::GeneratePass(int side) {
    GeneratorState& g = Gen;
    const int sign = side == 0 ? 1 : -1;
    const int opp = side ^ 1;
    const StepRow& st = Geo.Steps[side];
    const int8_t* board = Current.Board.data();
    uint8_t* mine = g.Attacks[side].data();
    const uint8_t* theirs = g.Attacks[opp].data();
    const bool illegal = Geo.Opt.Illegal;
    const bool promote = Geo.Opt.Promote;
    const int zoneLow = st[18], zoneHigh = st[19];
    const int doubleLow = st[16], doubleHigh = st[17];
    const int ep = Current.EpSquare;
    const auto& attackValue = Eval.AttackValue;
    const auto& weight = Eval.MobilityWeight;

    int sum = (Current.Castling[2 * side] ? 10 : 0) + (Current.Castling[2 * side + 1] ? 7 : 0);
    auto inZone = [&](int sq) { return promote && sq >= zoneLow && sq <= zoneHigh; };
    auto isEnemy = [sign](int cell) { return cell != OffBoard && cell * sign < 0; };

    // Sliding along steps [firstStep, lastStep). Chess bishops, rooks and queens (scored)
    // collect mobility and attack terms and attack the square behind a king they reach; a
    // Shogi bishop or rook entering the zone only moves as the promoted piece (promoted != 0).
    auto slide = [&](int from, int piece, int code, int firstStep, int lastStep, bool scored,
                     int promoted) {
        for (int d = firstStep; d < lastStep; ++d) {
            const int step = st[d];
            for (int to = from + step;; to += step) {
                const int cell = board[to];
                if (cell == OffBoard) break;
                ++mine[to];
                if (cell != 0 && cell * sign > 0) break;
                const int special = promoted != 0 && inZone(to) ? promoted : SpecialNone;
                if (special != SpecialNone) Gen.PromotionSeen[side] |= 2;
                if (cell == 0) {
                    if (scored) sum += weight[code];
                    AddMove(side, from, to, piece, 0, special);
                    continue;
                }
                if (scored) sum += attackValue[Abs(cell)];
                AddMove(side, from, to, piece, cell, special);
                // The king cannot escape along the ray: the square behind it is attacked.
                if (scored && Abs(cell) == King && board[to + step] != OffBoard) ++mine[to + step];
                break;
            }
        }
    };
    // One step along each of the given step entries (own pieces block). A Shogi piece that
    // may promote gets the promoted move and the plain move for a destination in the zone.
    auto stepTo = [&](int from, int piece, std::initializer_list<int> entries, int promoted,
                      bool scored, int code) {
        for (int d : entries) {
            const int to = from + st[d];
            const int cell = board[to];
            if (cell == OffBoard) continue;
            ++mine[to];
            if (cell != 0 && cell * sign > 0) continue;
            if (scored) sum += cell == 0 ? weight[code] : attackValue[Abs(cell)];
            if (promoted != 0 && inZone(to)) {
                AddMove(side, from, to, piece, cell, promoted);
                Gen.PromotionSeen[side] |= 2;
            }
            AddMove(side, from, to, piece, cell, SpecialNone);
        }
    };
    const bool shogi = Geo.Kind == GameKind::Shogi;

    const int n = Geo.SquareCount;
    for (int k = 0; k < n; ++k) {
        const int from = Geo.SquareList[side == 0 ? k : n - 1 - k];
        const int piece = board[from];
        if (piece * sign <= 0) continue;
        const int code = Abs(piece);
        sum += PieceValue[code];
        switch (code) {
            case 1: {  // pawn
                bool promotes = false;
                for (int d = 0; d < 2; ++d) {
                    const int to = from + st[d];
                    const int cell = board[to];
                    if (cell == OffBoard) continue;
                    ++mine[to];
                    if (isEnemy(cell)) {
                        sum += attackValue[Abs(cell)];
                        if (inZone(to)) {
                            AddPromotions(side, from, to, piece, cell);
                            promotes = true;
                        } else {
                            AddMove(side, from, to, piece, cell, SpecialNone);
                        }
                    } else if (cell == 0 && to == ep) {
                        AddMove(side, from, to, piece, 0, SpecialEnPassant);
                    }
                }
                const int to = from + st[4];
                if (board[to] == 0) {
                    sum += weight[1];
                    if (inZone(to)) {
                        AddPromotions(side, from, to, piece, 0);
                        promotes = true;
                    } else {
                        AddMove(side, from, to, piece, 0, SpecialNone);
                        const int two = to + st[4];
                        if (to >= doubleLow && to <= doubleHigh && board[two] == 0) {
                            sum += weight[1];
                            AddMove(side, from, two, piece, 0, SpecialDoubleStep);
                        }
                    }
                }
                if (promotes) sum += 2 * PieceValue[1];
                break;
            }
            case 2:  // knight
                for (int d = 8; d < 16; ++d) {
                    const int to = from + st[d];
                    const int cell = board[to];
                    if (cell == OffBoard) continue;
                    ++mine[to];
                    if (cell == 0) {
                        sum += weight[2];
                        AddMove(side, from, to, piece, 0, SpecialNone);
                    } else if (cell * sign < 0) {
                        sum += attackValue[Abs(cell)];
                        AddMove(side, from, to, piece, cell, SpecialNone);
                    }
                }
                break;
            case 3:
                slide(from, piece, code, 0, 4, true, shogi ? 16 : 0);
                break;
            case 4:
                slide(from, piece, code, 4, 8, true, shogi ? 17 : 0);
                break;
            case 5:
                slide(from, piece, code, 0, 8, true, 0);
                break;
            // Shogi pieces. Only the knight collects mobility and attack terms.
            case 7:
                stepTo(from, piece, {4}, 12, false, code);
                break;  // pawn
            case 8:
                stepTo(from, piece, {8, 9}, 13, true, code);
                break;  // knight
            case 9:
                slide(from, piece, code, 4, 5, false, 0);
                break;  // lance
            case 10:
                stepTo(from, piece, {0, 1, 2, 3, 4}, 15, false, code);
                break;  // silver
            case 11:
            case 12:
            case 13:
            case 14:
            case 15:
                stepTo(from, piece, {4, 7, 5, 6, 0, 1}, 0, false, code);
                break;  // gold
            case 16:    // promoted bishop: a step along the files and ranks, then the diagonals
                stepTo(from, piece, {4, 5, 6, 7}, 0, false, code);
                slide(from, piece, code, 0, 4, false, 0);
                break;
            case 17:  // promoted rook: a diagonal step, then the files and ranks
                stepTo(from, piece, {0, 1, 2, 3}, 0, false, code);
                slide(from, piece, code, 4, 8, false, 0);
                break;
            case King: {
                const int attacked = theirs[from];
                const bool inCheck = !illegal && attacked > 0;
                if (inCheck) {
                    g.InCheck[side] = 1;
                    sum -= weight[King];
                    if (attacked > 1) sum -= 270;
                }
                for (int d = 0; d < 8; ++d) {
                    const int step = st[d];
                    const int to = from + step;
                    const int cell = board[to];
                    if (cell == OffBoard) continue;
                    ++mine[to];
                    if (cell != 0 && cell * sign > 0) {
                        sum += attackValue[Abs(cell)];
                        continue;
                    }
                    if (!illegal && theirs[to] > 0) {
                        if (inCheck && cell != 0) sum -= attackValue[Abs(cell)];
                        continue;
                    }
                    AddMove(side, from, to, piece, cell, SpecialNone);
                    if (cell != 0 || inCheck) continue;
                    sum += weight[King];
                    // Castling follows the quiet step toward the rook.
                    if (step == 1 && Current.Castling[2 * side]) {
                        const int target = from + 2;
                        if (board[target] == 0 && (illegal || theirs[target] == 0) &&
                            board[Geo.RookSquareMaxX[side] - 1] == 0) {
                            AddMove(side, from, target, piece, 0, SpecialCastleMaxX);
                        }
                    } else if (step == -1 && Current.Castling[2 * side + 1]) {
                        const int target = from - 2;
                        if (board[target] == 0 && (illegal || theirs[target] == 0) &&
                            board[Geo.RookSquare0[side] + 1] == 0) {
                            AddMove(side, from, target, piece, 0, SpecialCastle0);
                        }
                    }
                }
                break;
            }
            default:
                break;
        }
    }

    // Drops from the hand, unless a compulsory capture exists.
    if (Geo.Opt.ReuseCaptured && g.CaptureSeen[side] < 2) {
        for (int p = InfoOf(Geo.Kind).LargestPiece; p >= 1; --p) {
            const int piece = sign * p;
            const int held = Current.CapturedOf(-piece);
            if (held <= 0) continue;
            sum += PieceValue[p] * std::max(held, 2) + 100;
            for (int k = 0; k < n; ++k) {
                const int to = Geo.SquareList[side == 0 ? k : n - 1 - k];
                if (board[to] == 0) AddMove(side, to, to, piece, 0, SpecialDrop);
            }
        }
    }
    g.Sum[side] = sum;
}

}  // namespace tvx::rules
