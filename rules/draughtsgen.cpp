// Move generation for Draughts on any board size, with the evaluation sums collected in the same
// sweep. Men move and capture diagonally forward, kings move and capture one square in every
// diagonal direction; a capture goes on for as long as the capturing piece can capture again,
// and with MustCapture the first capture found discards every plain move. Every branching
// capture sequence becomes a move of its own; there is no majority rule.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rules/kindgen.h"
#include "rules/rules.h"

namespace tvx::rules {

namespace {

// Promotion byte of a move by the row its man ends on.
constexpr uint8_t NoPromotion = 0;
constexpr uint8_t Crowns = 1;           // the far row: the man becomes a king
constexpr uint8_t BeforeFarRow = 2;     // the row before it
constexpr uint8_t CrownsBit = 1;        // PromotionFlag bit: a move crowns a man
constexpr uint8_t BeforeFarRowBit = 2;  // PromotionFlag bit: a man reaches the row before

// A capture record stops growing at PathLength 14 (seven jumps), the most the 32-byte record
// holds. Kings are limited so by the rules; a man's chain is cut at the same length (only on
// boards of 17 rows or more can a man jump more than seven times).
constexpr int MaxPathLength = 2 * MaxJumps;

// The score is the ratio of the two sums, each read as an unsigned 16-bit value, from the side
// to move's point of view: equal material gives 0 and twice the opponent's +1024, then the
// mobility bonus is added. An opponent without material gives 32767 and no bonus, which would
// leave the 16-bit range. A ratio of 33 or more (or one whose 16-bit quotient overflows) is held
// at +-32766, and the bonus never lifts a score above 32766. A side to move without material
// keeps 0 plus the bonus: it has no moves, and the search scores such a node as lost.
int16_t DraughtsScore(int ownSum, int otherSum, int mobilityBonus) {
    const int64_t w = static_cast<uint16_t>(ownSum);
    const int64_t b = static_cast<uint16_t>(otherSum);
    int64_t score = 0;
    if (w >= b) {
        if (b == 0) return 32767;
        score = std::min<int64_t>(w * 1024 / b - 1024, 32766);
    } else if (w > 0) {
        score = std::max<int64_t>(1024 - b * 1024 / w, -32766);
    }
    return static_cast<int16_t>(std::min<int64_t>(score + mobilityBonus, 32766));
}

// One generation for the side to move. Records are written straight into the rules object's
// list; a capture sequence that branches copies the record built so far for each further
// branch, so nothing is allocated and the list order is the order in which moves are found.
class DraughtsGenerator {
  public:
    explicit DraughtsGenerator(Rules& r)
        : r_(r),
          g_(r.Gen),
          board_(r.Current.Board.data()),
          centrality_(r.Eval.Centrality.data()),
          side_(r.Current.SideToMove),
          sign_(side_ == 0 ? 1 : -1),
          steps_(r.Geo.Steps[side_]),
          mustCaptureLevel_(static_cast<uint8_t>(r.Geo.MustCaptureLevel)) {
        // Range A: every row but the far row and the row before it; range B: the row before
        // the far row. Square numbers are compared as unsigned bytes.
        rangeALow_ = static_cast<uint8_t>(steps_[4]);
        rangeAHigh_ = static_cast<uint8_t>(steps_[5]);
        rangeBLow_ = static_cast<uint8_t>(steps_[6]);
        rangeBHigh_ = static_cast<uint8_t>(steps_[7]);
    }

    void Run();

  private:
    bool IsEnemy(int cell) const { return cell != 0 && cell != OffBoard && cell * sign_ < 0; }

    // The Promotion byte of a man ending on square s (and the PromotionFlag bit it sets).
    uint8_t ManPromotion(int s) {
        const auto u = static_cast<uint8_t>(s);
        if (u >= rangeALow_ && u <= rangeAHigh_) return NoPromotion;
        if (u >= rangeBLow_ && u <= rangeBHigh_) {
            g_.PromotionFlag |= BeforeFarRowBit;
            return BeforeFarRow;
        }
        g_.PromotionFlag |= CrownsBit;
        return Crowns;
    }

    DraughtsMove& Record(int index) { return *reinterpret_cast<DraughtsMove*>(r_.MoveAt(index)); }
    // The next free record, cleared; nullptr when the list is full.
    DraughtsMove* NewRecord() {
        if (g_.MoveCursor >= MaxMoves) return nullptr;
        uint8_t* bytes = r_.MoveAt(g_.MoveCursor++);
        std::memset(bytes, 0, sizeof(DraughtsMove));
        return reinterpret_cast<DraughtsMove*>(bytes);
    }

    void Step(int origin, int piece, int step, bool king);
    // Appends a jump over `over` to `landing` to record `index`, which holds k path entries,
    // or to a copy of its first k entries when the record has already been extended at this
    // length. Returns the record extended, -1 when the list had no room for a copy.
    int Extend(int index, int k, bool copy, int over, int landing);
    void ContinueMan(int index, int k, int landing);
    void ContinueKing(int index, int k, int landing);

    Rules& r_;
    GeneratorState& g_;
    const int8_t* board_;
    const uint8_t* centrality_;
    int side_;
    int sign_;
    const StepRow& steps_;
    uint8_t mustCaptureLevel_;
    uint8_t rangeALow_ = 0, rangeAHigh_ = 0, rangeBLow_ = 0, rangeBHigh_ = 0;
    std::array<int, 2> sum_{};
    int origin_ = 0;  // square the capturing king left: it may land there again
};

void DraughtsGenerator::Run() {
    g_.MoveCursor = 0;
    g_.CaptureFlag = 0;
    g_.PromotionFlag = 0;
    g_.InCheck = {0, 0};  // draughts has no check

    const auto& manValue0 = r_.Eval.ManValue0;
    const auto& manValue1 = r_.Eval.ManValue1;
    const auto& kingValue = r_.Eval.KingValue;
    const Geometry& geo = r_.Geo;
    const int n = geo.SquareCount;
    // Side 0 walks the square list forwards, side 1 backwards.
    for (int k = 0; k < n; ++k) {
        const int s = geo.SquareList[side_ == 0 ? k : n - 1 - k];
        const int cell = board_[s];
        if (cell == 0 || cell == OffBoard) continue;
        const int owner = cell > 0 ? 0 : 1;
        int value;
        if (cell == 1) {
            value = manValue0[s];
        } else if (cell == -1) {
            value = manValue1[s];
        } else if (cell == 2 || cell == -2) {
            value = kingValue[s];
        } else {
            continue;  // not a draughts piece
        }
        sum_[owner] += value;
        if (owner != side_) continue;
        if (cell * sign_ == 1) {
            Step(s, cell, steps_[0], false);  // forward-left
            Step(s, cell, steps_[1], false);  // forward-right
        } else {
            // Backward-right, backward-left, forward-right, forward-left.
            for (int d = 3; d >= 0; --d)
                Step(s, cell, steps_[d], true);
        }
    }

    g_.GenMoveCount = g_.MoveCursor;
    g_.Sum = sum_;
    const int mobility = std::min(g_.GenMoveCount, MobilityEntries - 1);
    g_.StaticEval = DraughtsScore(sum_[side_], sum_[side_ ^ 1], r_.Eval.MobilityBonus[mobility]);
    // The search compares the highest priority with its thresholds: a capture lifts it from
    // 127 to 159, or to 191 when captures are compulsory.
    g_.MaxPriority = static_cast<uint8_t>(32 * g_.CaptureFlag + 127);
}

// One step of a man or king from origin in direction step: a plain move onto an empty square,
// or a capture over an enemy piece onto the empty square behind it, which then goes on.
void DraughtsGenerator::Step(int origin, int piece, int step, bool king) {
    const int t = origin + step;
    const int cell = board_[t];
    if (cell == 0) {
        if (g_.CaptureFlag == 2) return;  // captures are compulsory and one exists
        DraughtsMove* m = NewRecord();
        if (m == nullptr) return;
        m->MovePriority = centrality_[t];
        m->PathLength = 1;
        m->Path[0] = static_cast<uint8_t>(origin);
        m->Path[1] = static_cast<uint8_t>(t);
        m->Piece = static_cast<int8_t>(piece);
        m->Promotion = king ? NoPromotion : ManPromotion(t);
        return;
    }
    if (!IsEnemy(cell)) return;
    const int landing = t + step;
    if (board_[landing] != 0) return;

    if (g_.CaptureFlag == 0) {
        g_.CaptureFlag = mustCaptureLevel_;
        if (g_.CaptureFlag == 2) {
            // The first capture: with captures compulsory, forget the plain moves written so
            // far (and whether they promoted).
            g_.PromotionFlag = 0;
            g_.MoveCursor = 0;
        }
    }
    const int index = g_.MoveCursor;
    DraughtsMove* m = NewRecord();
    if (m == nullptr) return;
    m->MovePriority = centrality_[landing];
    m->PathLength = 2;
    m->Path[0] = static_cast<uint8_t>(origin);
    m->Path[1] = static_cast<uint8_t>(t);
    m->Path[2] = static_cast<uint8_t>(landing);
    m->Piece = static_cast<int8_t>(piece);
    m->SetVictim(1, static_cast<int8_t>(cell));
    if (king) {
        origin_ = origin;
        ContinueKing(index, 2, landing);
        return;
    }
    m->Promotion = ManPromotion(landing);
    if (m->Promotion == NoPromotion) ContinueMan(index, 2, landing);
}

int DraughtsGenerator::Extend(int index, int k, bool copy, int over, int landing) {
    if (copy) {
        // A further branch: a new record with the path and victims of the first k entries.
        DraughtsMove* m = NewRecord();
        if (m == nullptr) return -1;
        const DraughtsMove& source = Record(index);
        std::memcpy(m->Path.data(), source.Path.data(), static_cast<size_t>(k) + 1);
        std::memcpy(m->VictimBytes.data(), source.VictimBytes.data(), static_cast<size_t>(k));
        m->Piece = source.Piece;
        index = g_.MoveCursor - 1;
    }
    DraughtsMove& m = Record(index);
    m.PathLength = static_cast<uint8_t>(k + 2);
    m.Path[k + 1] = static_cast<uint8_t>(over);
    m.Path[k + 2] = static_cast<uint8_t>(landing);
    m.SetVictim(k / 2 + 1, board_[over]);
    m.MovePriority = static_cast<uint8_t>(8 * (k + 2) + centrality_[landing]);
    m.Promotion = NoPromotion;
    return index;
}

// A man's capture from `landing` (k path entries so far) goes on forward only. The
// first jump found extends the record; each further one is a branch with its own record.
void DraughtsGenerator::ContinueMan(int index, int k, int landing) {
    if (k + 2 > MaxPathLength) return;
    bool extended = false;
    for (int d = 0; d < 2; ++d) {
        const int step = steps_[d];
        const int over = landing + step;
        const int next = over + step;
        if (!IsEnemy(board_[over]) || board_[next] != 0) continue;
        const int e = Extend(index, k, extended, over, next);
        extended = true;
        if (e < 0) continue;
        const uint8_t promotion = ManPromotion(next);
        Record(e).Promotion = promotion;
        if (promotion == NoPromotion) ContinueMan(e, k + 2, next);
    }
}

// A king's capture from `landing` goes on in all four directions, never over a piece it
// has already taken (captured pieces stay on the board until the move is made), and may land
// on the square it started from, which it has left.
void DraughtsGenerator::ContinueKing(int index, int k, int landing) {
    if (k + 2 > MaxPathLength) return;
    bool extended = false;
    for (int d = 3; d >= 0; --d) {
        const int step = steps_[d];
        const int over = landing + step;
        const int next = over + step;
        if (!IsEnemy(board_[over])) continue;
        if (board_[next] != 0 && next != origin_) continue;
        const DraughtsMove& prefix = Record(index);
        bool taken = false;
        for (int i = 1; i < k && !taken; i += 2)
            taken = prefix.Path[i] == over;
        if (taken) continue;
        const int e = Extend(index, k, extended, over, next);
        extended = true;
        if (e >= 0) ContinueKing(e, k + 2, next);
    }
}

}  // namespace

void GenerateDraughts(Rules& r) {
    DraughtsGenerator generator(r);
    generator.Run();
}

}  // namespace tvx::rules
