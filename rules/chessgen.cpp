// Move generation for Chess (and the framework Shogi shares): two passes over the pieces, the
// opponent's first so that the side to move sees the complete enemy attack map; the same sweep
// collects the evaluation sums.
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "rules/board8.h"
#include "rules/kindgen.h"
#include "rules/rules.h"

namespace tvx::rules {

namespace {

constexpr int King = 6;

inline int Abs(int x) {
    return x < 0 ? -x : x;
}

// The generator's small steps are forced inline: the pass is one loop the compiler keeps in
// registers, not a chain of calls through memory.
#define TVX_GEN_INLINE [[gnu::always_inline]] inline

// Which entries of SquareList hold a piece of each side: bit k % 64 of word k / 64 for list
// index k. Found once per generation without a branch per square; each pass then visits its
// pieces in list order (side 0 forwards, side 1 backwards) by walking the set bits.
struct PieceBits {
    static constexpr int MaxWords = (BoardCells + 63) / 64;
    std::array<std::array<uint64_t, MaxWords>, 2> Side;
    int Words = 0;

    PieceBits(const Geometry& geo, const int8_t* board) {
        const int n = geo.SquareCount;
        const uint16_t* list = geo.SquareList.data();
        Words = (n + 63) / 64;
        for (int w = 0; w < Words; ++w) {
            uint64_t own0 = 0, own1 = 0;
            const int base = w * 64;
            const int end = std::min(64, n - base);
            int j = 0;
            // Eight cells at a time, one byte each: the sign bits are side 1's pieces; side 0
            // holds the other cells that are neither empty nor off the board (127). A run of
            // neighbouring cells is read with one load, its bits then put in list order.
            for (; j + 8 <= end; j += 8) {
                const int run = (base + j) / 8;
                const int runCell = geo.RunCell[static_cast<size_t>(run)];
                uint64_t side0, side1;
                if (runCell >= 0) {
                    // Byte o from cell runCell + o, its bits then put in list order.
                    const CellRun cells(board + runCell);
                    const auto& order = geo.RunOrders[geo.RunOrder[static_cast<size_t>(run)]];
                    side0 = order[cells.Side0];
                    side1 = order[cells.Side1];
                } else {
                    uint64_t word = 0;
                    for (int b = 0; b < 8; ++b) {
                        word |=
                            static_cast<uint64_t>(static_cast<uint8_t>(board[list[base + j + b]]))
                            << (8 * b);
                    }
                    const CellRun cells(word);
                    side0 = cells.Side0;
                    side1 = cells.Side1;
                }
                own0 |= side0 << j;
                own1 |= side1 << j;
            }
            for (; j < end; ++j) {
                const int cell = board[list[base + j]];
                own0 |= static_cast<uint64_t>(static_cast<unsigned>(cell - 1) < OffBoard - 1) << j;
                own1 |= static_cast<uint64_t>(cell < 0) << j;
            }
            Side[0][w] = own0;
            Side[1][w] = own1;
        }
    }
};

// What a pass produces. Attacks: the opponent's pass of a full generation (attack map and
// evaluation sum, no records), and the side to move's with WriteMoves off. Moves: the side to
// move's pass of a full generation (its sum and its move records with their ordering keys). List:
// the side to move's records alone, in the same order, with no map, no sum and no keys; the king's
// squares are tested against the enemy pieces one by one instead of read from the enemy's map.
enum class Pass { Attacks, Moves, List };

// One pass of the generation for one side. Shogi adds its pieces and the promotion of bishops
// and rooks on entering the zone. The pass reads the board and (Moves) the other side's attack
// map; the generator state it changes is copied in and written back once.
template <Pass P, bool Shogi>
class GeneratorPass {
    static constexpr bool Write = P != Pass::Attacks;
    static constexpr bool Full = P != Pass::List;

  public:
    GeneratorPass(Rules& r, int side)
        : r_(r),
          g_(r.Gen),
          side_(side),
          sign_(side == 0 ? 1 : -1),
          st_(r.Geo.Steps[side]),
          board_(r.Current.Board.data()),
          mine_(r.Gen.Attacks[side].data()),
          theirs_(r.Gen.Attacks[side ^ 1].data()),
          attackValue_(r.Eval.AttackValue.data()),
          weight_(r.Eval.MobilityWeight.data()),
          centrality_(r.Eval.Centrality.data()),
          list_(r.List),
          illegal_(r.Geo.Opt.Illegal),
          promote_(r.Geo.Opt.Promote),
          zoneLow_(st_[18]),
          zoneHigh_(st_[19]),
          eightByEight_(!Shogi && r.Geo.Width == 8 && r.Geo.Height == 8),
          level_(static_cast<uint8_t>(r.Geo.MustCaptureLevel)),
          cursor_(r.Gen.MoveCursor),
          captureSeen_(r.Gen.CaptureSeen[side]),
          promotionSeen_(r.Gen.PromotionSeen[side]),
          maxPriority_(r.Gen.MaxPriority) {}

    void Run(const PieceBits& pieces);

  private:
    TVX_GEN_INLINE bool InZone(int sq) const {
        return promote_ && sq >= zoneLow_ && sq <= zoneHigh_;
    }
    // A square the piece reaches, counted in the side's attack map. Only the map of a pass
    // without records is read (by the pass after it); a pass writing moves leaves its own map
    // alone.
    TVX_GEN_INLINE void Reach(int to) {
        if constexpr (!Write) ++mine_[to];
    }
    // An evaluation term: full generations only.
    TVX_GEN_INLINE void Score(int term) {
        if constexpr (Full) sum_ += term;
    }
    // Whether the enemy attacks a square the king at `king` could stand on, the king itself
    // taken off the board (so that a slider checking it also covers the square behind it):
    // through the enemy's bit sets when given (eight-by-eight boards), else by walking the
    // board. A full generation reads the enemy's map, which counts the same squares.
    bool EnemyAttacks(int square, int king, const board8::Attackers* sets);
    TVX_GEN_INLINE void AddMove(int from, int to, int piece, int victim, int special);
    TVX_GEN_INLINE void AddPromotions(int from, int to, int piece, int victim);
    TVX_GEN_INLINE void Slide(int from, int piece, int code, int firstStep, int lastStep,
                              bool scored, int promoted);
    template <int... Entries>
    TVX_GEN_INLINE void StepTo(int from, int piece, int promoted, bool scored, int code);
    TVX_GEN_INLINE void Pawn(int from, int piece);
    TVX_GEN_INLINE void Knight(int from, int piece);
    TVX_GEN_INLINE void KingMoves(int from, int piece);
    TVX_GEN_INLINE void Piece(int from);
    void Drops();

    Rules& r_;
    GeneratorState& g_;
    const int side_;
    const int sign_;
    const StepRow& st_;
    const int8_t* const board_;
    uint8_t* const mine_;
    const uint8_t* const theirs_;
    const int* const attackValue_;
    const int* const weight_;
    const uint8_t* const centrality_;
    uint8_t* const list_;
    const bool illegal_;
    const bool promote_;
    const int zoneLow_, zoneHigh_;
    const bool eightByEight_;
    const uint8_t level_;  // MustCaptureLevel
    int sum_ = 0;
    int cursor_;
    uint8_t captureSeen_;
    uint8_t promotionSeen_;
    uint8_t maxPriority_;
};

template <Pass P, bool Shogi>
void GeneratorPass<P, Shogi>::AddMove(int from, int to, int piece, int victim, int special) {
    if (victim != 0) {
        if (Abs(victim) == King && !illegal_) g_.InCheck[victim > 0 ? 0 : 1] = 1;
        if (captureSeen_ == 0) {
            captureSeen_ = level_;
            // Captures are compulsory: forget the quiet moves written so far.
            if (level_ == 2) cursor_ = 0;
        }
    } else if (captureSeen_ == 2) {
        return;
    }
    if constexpr (Write) {
        uint8_t key = 0;  // a listing writes no ordering keys
        if constexpr (P == Pass::Moves) {
            // The ordering key, on a byte: captures of valuable pieces first, quiet moves
            // toward the centre, moves onto attacked squares last.
            // Both values are computed before one is chosen, so that the choice needs no jump.
            const int attackers = theirs_[to];
            const int moverValue = PieceValue[Abs(piece)];
            int priority;
            if (victim == 0) {
                const int attacked = 127 - 2 * attackers - moverValue / 32;
                const int free = centrality_[to] + 127 - centrality_[from];
                priority = attackers > 0 ? attacked : free;
            } else {
                const int victimValue = PieceValue[Abs(victim)];
                const int attacked = 128 + (victimValue - moverValue) / 32;
                const int free = 128 + victimValue / 32;
                priority = attackers > 0 ? attacked : free;
            }
            if (special > 0 && special <= MaxPieceCode) {
                priority += (PieceValue[special] - moverValue) / 32;
            }
            key = static_cast<uint8_t>(priority);
            if (key > maxPriority_) maxPriority_ = key;
        }

        // MovePriority, From, To, Piece, Victim, Special, Mark = 0 and Spare = 0, in one store.
        uint64_t word = uint64_t{key} | uint64_t{static_cast<uint8_t>(from)} << 8 |
                        uint64_t{static_cast<uint8_t>(to)} << 16 |
                        uint64_t{static_cast<uint8_t>(piece)} << 24 |
                        uint64_t{static_cast<uint8_t>(victim)} << 32 |
                        uint64_t{static_cast<uint8_t>(special)} << 40;
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        std::memcpy(list_ + static_cast<size_t>(cursor_++) * sizeof(PieceMove), &word, sizeof word);
    }
}

template <Pass P, bool Shogi>
void GeneratorPass<P, Shogi>::AddPromotions(int from, int to, int piece, int victim) {
    // Queen, rook, bishop, knight; the king first when kings are ordinary pieces.
    const int top = illegal_ ? 6 : 5;
    for (int code = top; code >= 2; --code)
        AddMove(from, to, piece, victim, code);
    promotionSeen_ |= 2;
}

// Sliding along steps [firstStep, lastStep). Bishops, rooks and queens (scored) collect
// mobility and attack terms and attack the square behind a king they reach; a Shogi bishop or
// rook entering the zone only moves as the promoted piece (promoted != 0).
template <Pass P, bool Shogi>
void GeneratorPass<P, Shogi>::Slide(int from, int piece, int code, int firstStep, int lastStep,
                                    bool scored, int promoted) {
    for (int d = firstStep; d < lastStep; ++d) {
        const int step = st_[d];
        // The empty squares of the ray, each a move.
        int to = from + step;
        int cell;
        while ((cell = board_[to]) == 0) {
            Reach(to);
            int special = SpecialNone;
            if (Shogi && promoted != 0 && InZone(to)) {
                special = promoted;
                promotionSeen_ |= 2;
            }
            if (scored) Score(weight_[code]);
            AddMove(from, to, piece, 0, special);
            to += step;
        }
        // The square that ends it: off the board, an own piece or a capture.
        if (cell == OffBoard) continue;
        Reach(to);
        if (cell * sign_ > 0) continue;
        int special = SpecialNone;
        if (Shogi && promoted != 0 && InZone(to)) {
            special = promoted;
            promotionSeen_ |= 2;
        }
        if (scored) Score(attackValue_[Abs(cell)]);
        AddMove(from, to, piece, cell, special);
        // The king cannot escape along the ray: the square behind it is attacked.
        if (scored && Abs(cell) == King && board_[to + step] != OffBoard) Reach(to + step);
    }
}

// One step along each of the given step entries (own pieces block). A Shogi piece that may
// promote gets the promoted move and the plain move for a destination in the zone.
template <Pass P, bool Shogi>
template <int... Entries>
void GeneratorPass<P, Shogi>::StepTo(int from, int piece, int promoted, bool scored, int code) {
    for (const int d : {Entries...}) {
        const int to = from + st_[d];
        const int cell = board_[to];
        if (cell == OffBoard) continue;
        Reach(to);
        if (cell != 0 && cell * sign_ > 0) continue;
        if (scored) Score(cell == 0 ? weight_[code] : attackValue_[Abs(cell)]);
        if (promoted != 0 && InZone(to)) {
            AddMove(from, to, piece, cell, promoted);
            promotionSeen_ |= 2;
        }
        AddMove(from, to, piece, cell, SpecialNone);
    }
}

template <Pass P, bool Shogi>
void GeneratorPass<P, Shogi>::Pawn(int from, int piece) {
    bool promotes = false;
    for (int d = 0; d < 2; ++d) {
        const int to = from + st_[d];
        const int cell = board_[to];
        if (cell == OffBoard) continue;
        Reach(to);
        if (cell * sign_ < 0) {
            Score(attackValue_[Abs(cell)]);
            if (InZone(to)) {
                AddPromotions(from, to, piece, cell);
                promotes = true;
            } else {
                AddMove(from, to, piece, cell, SpecialNone);
            }
        } else if (cell == 0 && to == r_.Current.EpSquare) {
            AddMove(from, to, piece, 0, SpecialEnPassant);
        }
    }
    const int to = from + st_[4];
    if (board_[to] == 0) {
        Score(weight_[1]);
        if (InZone(to)) {
            AddPromotions(from, to, piece, 0);
            promotes = true;
        } else {
            AddMove(from, to, piece, 0, SpecialNone);
            const int two = to + st_[4];
            if (to >= st_[16] && to <= st_[17] && board_[two] == 0) {
                Score(weight_[1]);
                AddMove(from, two, piece, 0, SpecialDoubleStep);
            }
        }
    }
    if (promotes) Score(2 * PieceValue[1]);
}

template <Pass P, bool Shogi>
void GeneratorPass<P, Shogi>::Knight(int from, int piece) {
    for (int d = 8; d < 16; ++d) {
        const int to = from + st_[d];
        const int cell = board_[to];
        if (cell == OffBoard) continue;
        Reach(to);
        if (cell * sign_ > 0) continue;
        Score(cell == 0 ? weight_[2] : attackValue_[Abs(cell)]);
        AddMove(from, to, piece, cell, SpecialNone);
    }
}

template <Pass P, bool Shogi>
void GeneratorPass<P, Shogi>::KingMoves(int from, int piece) {
    uint8_t& kings = g_.KingCount[side_];
    if (kings < 4) g_.KingSquares[side_][kings++] = static_cast<int16_t>(from);
    // A listing tests the king's squares against the enemy pieces themselves.
    std::optional<board8::Attackers> sets;
    if constexpr (!Full) {
        if (!illegal_ && eightByEight_) sets.emplace(r_.Geo, board_, side_ ^ 1);
    }
    const board8::Attackers* enemy = sets ? &*sets : nullptr;
    int attacked = 0;
    if constexpr (Full) {
        attacked = theirs_[from];
    } else {
        attacked = !illegal_ && EnemyAttacks(from, from, enemy);
    }
    const bool inCheck = !illegal_ && attacked > 0;
    if (inCheck) {
        g_.InCheck[side_] = 1;
        Score(-weight_[King]);
        if (attacked > 1) Score(-270);
    }
    const Position& pos = r_.Current;
    for (int d = 0; d < 8; ++d) {
        const int step = st_[d];
        const int to = from + step;
        const int cell = board_[to];
        if (cell == OffBoard) continue;
        Reach(to);
        if (cell != 0 && cell * sign_ > 0) {
            Score(attackValue_[Abs(cell)]);
            continue;
        }
        if (!illegal_ && (Full ? theirs_[to] > 0 : EnemyAttacks(to, from, enemy))) {
            if (inCheck && cell != 0) Score(-attackValue_[Abs(cell)]);
            continue;
        }
        AddMove(from, to, piece, cell, SpecialNone);
        if (cell != 0 || inCheck) continue;
        Score(weight_[King]);
        // Castling follows the quiet step toward the rook.
        if (step == 1 && pos.Castling[2 * side_]) {
            const int target = from + 2;
            if (board_[target] == 0 &&
                (illegal_ || !(Full ? theirs_[target] > 0 : EnemyAttacks(target, from, enemy))) &&
                board_[r_.Geo.RookSquareMaxX[side_] - 1] == 0) {
                AddMove(from, target, piece, 0, SpecialCastleMaxX);
            }
        } else if (step == -1 && pos.Castling[2 * side_ + 1]) {
            const int target = from - 2;
            if (board_[target] == 0 &&
                (illegal_ || !(Full ? theirs_[target] > 0 : EnemyAttacks(target, from, enemy))) &&
                board_[r_.Geo.RookSquare0[side_] + 1] == 0) {
                AddMove(from, target, piece, 0, SpecialCastle0);
            }
        }
    }
}

template <Pass P, bool Shogi>
void GeneratorPass<P, Shogi>::Piece(int from) {
    const int piece = board_[from];
    const int code = Abs(piece);
    Score(PieceValue[code]);
    switch (code) {
        case 1:
            Pawn(from, piece);
            break;
        case 2:
            Knight(from, piece);
            break;
        case 3:
            Slide(from, piece, code, 0, 4, true, Shogi ? 16 : 0);
            break;
        case 4:
            Slide(from, piece, code, 4, 8, true, Shogi ? 17 : 0);
            break;
        case 5:
            Slide(from, piece, code, 0, 8, true, 0);
            break;
        case King:
            KingMoves(from, piece);
            break;
        default:
            if constexpr (Shogi) {
                // Shogi pieces. Only the knight collects mobility and attack terms.
                switch (code) {
                    case 7:  // pawn
                        StepTo<4>(from, piece, 12, false, code);
                        break;
                    case 8:  // knight
                        StepTo<8, 9>(from, piece, 13, true, code);
                        break;
                    case 9:  // lance
                        Slide(from, piece, code, 4, 5, false, 0);
                        break;
                    case 10:  // silver
                        StepTo<0, 1, 2, 3, 4>(from, piece, 15, false, code);
                        break;
                    case 11:
                    case 12:
                    case 13:
                    case 14:
                    case 15:  // gold
                        StepTo<4, 7, 5, 6, 0, 1>(from, piece, 0, false, code);
                        break;
                    case 16:  // promoted bishop: a step along the files and ranks, then the
                              // diagonals
                        StepTo<4, 5, 6, 7>(from, piece, 0, false, code);
                        Slide(from, piece, code, 0, 4, false, 0);
                        break;
                    case 17:  // promoted rook: a diagonal step, then the files and ranks
                        StepTo<0, 1, 2, 3>(from, piece, 0, false, code);
                        Slide(from, piece, code, 4, 8, false, 0);
                        break;
                    default:
                        break;
                }
            }
            break;
    }
}

// Drops from the hand, unless a compulsory capture exists: every piece in hand on every empty
// square, side 0 in SquareList order and side 1 in reverse.
template <Pass P, bool Shogi>
void GeneratorPass<P, Shogi>::Drops() {
    const Geometry& geo = r_.Geo;
    const int n = geo.SquareCount;
    std::array<uint16_t, BoardCells> empty;
    int empties = -1;  // the empty squares, listed when the first piece in hand is met
    for (int p = InfoOf(geo.Kind).LargestPiece; p >= 1; --p) {
        const int piece = sign_ * p;
        const int held = r_.Current.CapturedOf(-piece);
        if (held <= 0) continue;
        Score(PieceValue[p] * std::max(held, 2) + 100);
        if (empties < 0) {
            empties = 0;
            for (int k = 0; k < n; ++k) {
                const int to = geo.SquareList[side_ == 0 ? k : n - 1 - k];
                if (board_[to] == 0) empty[empties++] = static_cast<uint16_t>(to);
            }
        }
        for (int e = 0; e < empties; ++e)
            AddMove(empty[e], empty[e], piece, 0, SpecialDrop);
    }
}

template <Pass P, bool Shogi>
bool GeneratorPass<P, Shogi>::EnemyAttacks(int square, int king,
                                           const board8::Attackers* sets) {
    if (sets != nullptr) {
        const auto bit = [this](int cell) {
            const Coord c = r_.Geo.Coords[static_cast<size_t>(cell)];
            return c.X + 8 * c.Y;
        };
        return sets->Attack(bit(square), bit(king));
    }
    int8_t& cell = r_.Current.Board[king];
    const int8_t saved = cell;
    cell = 0;
    const bool attacked = Shogi ? r_.ShogiSquareAttacked(square, side_ ^ 1)
                                : r_.ChessSquareAttacked(square, side_ ^ 1);
    cell = saved;
    return attacked;
}

template <Pass P, bool Shogi>
void GeneratorPass<P, Shogi>::Run(const PieceBits& pieces) {
    const Position& pos = r_.Current;
    Score((pos.Castling[2 * side_] ? 10 : 0) + (pos.Castling[2 * side_ + 1] ? 7 : 0));
    const uint16_t* squares = r_.Geo.SquareList.data();
    const auto& own = pieces.Side[side_];
    if (side_ == 0) {
        for (int w = 0; w < pieces.Words; ++w) {
            for (uint64_t bits = own[w]; bits != 0; bits &= bits - 1)
                Piece(squares[w * 64 + std::countr_zero(bits)]);
        }
    } else {
        for (int w = pieces.Words - 1; w >= 0; --w) {
            for (uint64_t bits = own[w]; bits != 0;) {
                const int j = 63 - std::countl_zero(bits);
                bits ^= uint64_t{1} << j;
                Piece(squares[w * 64 + j]);
            }
        }
    }
    if (r_.Geo.Opt.ReuseCaptured && captureSeen_ < 2) Drops();

    g_.Sum[side_] = sum_;
    g_.MoveCursor = cursor_;
    g_.CaptureSeen[side_] = captureSeen_;
    g_.PromotionSeen[side_] = promotionSeen_;
    g_.MaxPriority = maxPriority_;
}

template <Pass P>
void RunPass(Rules& r, int side, const PieceBits& pieces) {
    if (r.Geo.Kind == GameKind::Shogi) {
        GeneratorPass<P, true>(r, side).Run(pieces);
    } else {
        GeneratorPass<P, false>(r, side).Run(pieces);
    }
}

// The generator state a chess or Shogi generation starts from; the attack maps are cleared
// for the passes that count them (a listing neither counts nor reads them).
void ClearChessGeneration(GeneratorState& g, const Geometry& geo, bool maps) {
    if (maps) {
        const int first = geo.FirstSquare;
        const int count = geo.LastSquare - first + 1;
        std::memset(&g.Attacks[0][first], 0, count);
        std::memset(&g.Attacks[1][first], 0, count);
    }
    g.CaptureSeen = {0, 0};
    g.PromotionSeen = {0, 0};
    g.InCheck = {0, 0};
    g.KingCount = {0, 0};
    g.MaxPriority = 0;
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
    ClearChessGeneration(g, Geo, true);

    const int side = Current.SideToMove;
    const int opp = side ^ 1;
    const PieceBits pieces(Geo, Current.Board.data());
    // Pass 0: the opponent, without writing. Pass 1: the side to move.
    g.Writing = false;
    RunPass<Pass::Attacks>(*this, opp, pieces);
    g.Writing = WriteMoves;
    g.MoveCursor = 0;
    if (g.Writing) {
        RunPass<Pass::Moves>(*this, side, pieces);
    } else {
        RunPass<Pass::Attacks>(*this, side, pieces);
    }

    if (g.Writing) g.GenMoveCount = g.MoveCursor;
    const int mobility = std::min(g.GenMoveCount, MobilityEntries - 1);
    g.StaticEval = static_cast<int16_t>(g.Sum[side] - g.Sum[opp] + Eval.MobilityBonus[mobility]);
    g.CaptureFlag = g.CaptureSeen[side];
    g.PromotionFlag = g.PromotionSeen[side];
}

void Rules::ListChessMoves() {
    GeneratorState& g = Gen;
    ClearChessGeneration(g, Geo, false);
    g.Sum = {0, 0};
    g.Writing = true;
    g.MoveCursor = 0;

    const int side = Current.SideToMove;
    RunPass<Pass::List>(*this, side, PieceBits(Geo, Current.Board.data()));

    g.GenMoveCount = g.MoveCursor;
    g.StaticEval = 0;
    g.CaptureFlag = g.CaptureSeen[side];
    g.PromotionFlag = g.PromotionSeen[side];
}

void Rules::ListLegalMoves() {
    if (Geo.Kind == GameKind::Chess && ListLegalChess8(*this)) return;
    if (Geo.Kind == GameKind::Chess || Geo.Kind == GameKind::Shogi) {
        ListChessMoves();
    } else {
        GenerateMoves();
    }
    LegalMoves(false);
}

}  // namespace tvx::rules
