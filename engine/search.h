#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/engineclock.h"
#include "engine/host.h"
#include "engine/levels.h"
#include "engine/ttable.h"
#include "rules/rules.h"
#include "support/random.h"

namespace tvx::engine {

// Plies of the search stack; ply 1 is the root.
inline constexpr int MaxPly = 65;

// Scores inside the search are from the side to move's point of view.
inline constexpr int NoScore = -32768;
inline constexpr int Infinite = 32767;
inline constexpr int MateClass = 32734;  // magnitudes from here on are won or lost games
// Half the width of the aspiration window the root searches a move with around its value.
inline constexpr int AspirationMargin = 32;
// The largest value a position gets without a proven end of the game. The rules score some
// positions they have not decided near the won and lost values (a threat pattern, an
// overwhelming material ratio); the search holds such static values below the mate band, far
// enough below that an aspiration window around them stays outside it too. A mate score so
// only comes from a position the rules have decided.
inline constexpr int LargestStaticScore = MateClass - 1 - AspirationMargin;

// Whether a root score with its bound (0 exact, 1 at least, 2 at most) proves a won or a lost
// game: a mate score is proven when it is exact, when a win is a lower bound, or when a loss
// is an upper bound. A win that is only an upper bound (a fail low against a mate window) or a
// loss that is only a lower bound proves nothing.
inline bool ProvenMate(int score, int bound) {
    return (score >= MateClass && bound != 2) || (score <= -MateClass && bound != 1);
}

// Why a line ended. The value is stored with lines and in analysis files.
inline constexpr uint8_t LeafNone = 0;
inline constexpr uint8_t LeafCan = 1;
inline constexpr uint8_t LeafAlpha = 2;
inline constexpr uint8_t LeafBeta = 3;
inline constexpr uint8_t LeafLimit = 4;
inline constexpr uint8_t LeafCalm = 5;
inline constexpr uint8_t LeafDepth = 6;
inline constexpr uint8_t LeafSelectivity = 7;
inline constexpr uint8_t LeafGameRepetition = 8;
inline constexpr uint8_t LeafSearchRepetition = 9;
inline constexpr uint8_t LeafMaxDepth = 10;
inline constexpr uint8_t LeafCheckmate = 11;
inline constexpr uint8_t LeafNoPieceWin = 12;
inline constexpr uint8_t LeafNoPieceDraw = 13;
inline constexpr uint8_t LeafLowMaterial = 14;
inline constexpr uint8_t LeafStalemate = 15;
inline constexpr uint8_t LeafRepMoves = 16;
// 128..255: the value came from the transposition table; the code is 255 - stored depth.
inline constexpr uint8_t LeafHashBase = 255;

// The search result state: how a running search is to end. Commands handled while the search
// polls the event loop set it.
inline constexpr uint8_t SearchRunning = 0;
inline constexpr uint8_t SearchAbort = 1;
inline constexpr uint8_t SearchRestart = 2;
inline constexpr uint8_t SearchStopAndUse = 3;
inline constexpr uint8_t SearchDecided = 4;
inline constexpr uint8_t SearchMoveWaits = 5;

inline constexpr uint16_t NullMoveNumber = 65535;

// Why the iterations stopped.
inline constexpr uint8_t StopNone = 0;
inline constexpr uint8_t StopMaxDepth = 1;
inline constexpr uint8_t StopNoIncrement = 2;
inline constexpr uint8_t StopNoChoice = 3;
inline constexpr uint8_t StopLevel = 4;
inline constexpr uint8_t StopWin = 5;
// The texts the reports show for a stop reason ("" for none).
std::string_view StopReasonText(int reason);

// The book's choice among the root moves: the moves whose weight is at least 1 and at least
// the largest weight divided by bookAccept (rounded half away from zero) are equally likely.
// Returns the chosen index, or -1 when no move has a weight.
int ChooseBookMove(std::span<const uint16_t> weights, int bookAccept, support::Random& rng);

// Limits of one search: a depth in plies, a thinking time and a node count (0: none). The
// time and the node count are hard limits: reached, the search stops at once and uses the best
// move so far.
struct SearchLimits {
    int Depth = 0;
    uint64_t MoveTimeMs = 0;
    uint64_t Nodes = 0;
};

// The lowest MovePriority searched at a ply whose remaining depth (1/256 ply) is at or beyond
// the horizon: 130 at the horizon, 4 more per further ply, at most 255; 0 before the horizon.
inline uint8_t QuiescenceThreshold(int remainingDepth) {
    if (remainingDepth > 0) return 0;
    const int t = 130 - remainingDepth / 64;
    return static_cast<uint8_t>(t > 255 ? 255 : t);
}

struct LeafRecord {
    uint8_t EndPly = 0;
    uint8_t Reason = LeafNone;
};

// What the reports read about the running search.
struct SearchInfo {
    uint8_t Depth = 0;           // iteration depth
    uint8_t SelectiveDepth = 0;  // deepest ply reached
    int16_t RootScore = NoScore;
    uint8_t Bound = 0;        // of the root score: 0 exact, 1 at least, 2 at most
    int16_t Alpha = NoScore;  // the root window, as the ply-2 node sees it
    int16_t Beta = NoScore;
    std::array<int16_t, 2> MoveIndex{-1, -1};  // the move searched at ply 1 and 2 (-1: none)
    uint16_t RootMoveCount = 0;
    uint16_t Ply2MoveCount = 0xFFFF;  // 0xFFFF: no ply-2 node
    // The records of the moves searched at ply 1 and 2, zero when none.
    std::array<std::array<uint8_t, rules::MaxMoveBytes>, 2> MoveRecord{};
};

// The engine options the search reads.
struct SearchOptions {
    bool AspirationWindow = false;
    bool FutilityPruning = false;
    bool NullMovePruning = false;
    int Selectivity = 0;  // 0 = off; a bound in 1/256 ply
    int DrawScore = 0;    // value of a draw for the side to move at the root
    int MultiPV = 1;
};

// The per-ply arrays of the search, indexed by ply 1..MaxPly (index MaxPly + 1 is the child
// of the deepest node).
struct SearchStack {
    static constexpr int Size = MaxPly + 2;
    int CurrentPly = 0;
    int ChildPly = 1;
    std::array<uint16_t, Size> MoveCount{};
    std::array<int32_t, Size> MoveIndex{};
    std::array<int32_t, Size> MoveNumber{};
    std::array<uint32_t, Size> KeyAtPly{};
    std::array<uint32_t, Size> LockAtPly{};
    std::array<int16_t, Size> Alpha{};
    std::array<int16_t, Size> Beta{};
    std::array<int16_t, Size> StaticValue{};
    std::array<int32_t, Size> RemainingDepth{};
    std::array<uint8_t, Size> MinPriority{};
    std::array<LeafRecord, Size> Leaf{};
    std::array<std::array<uint16_t, MaxPly + 1>, Size> Pv{};
};

// The engine: searches the current position of a rules object. One engine works on one rules
// object and one transposition table and talks to the outside only through its host. Every
// buffer is allocated when the engine is made; a search allocates nothing.
class Engine {
  public:
    Engine(rules::Rules& rules, TranspositionTable& table, EngineHost& host);

    // Searches the current position iteration by iteration from depth 1 until a limit or
    // a stop rule ends it: every root move is searched, the best one ends first in RootOrder.
    // Returns the best root move number (in the list of LegalMoves for the position), or -1
    // when the position has no moves.
    int Analyse(const SearchLimits& limits);
    int SearchToDepth(int depth) { return Analyse(SearchLimits{depth, 0, 0}); }

    // The engine's whole turn: Analyse with Limits in the mode the caller set (1 analysing,
    // 2 thinking for a move), then hands the outcome to the host. A search for a move that
    // stopped or was answered by the book plays RootOrder[0] through PlayEngineMove; a move
    // the user entered meanwhile (SearchMoveWaits) is played through PlayParkedMove; a restart
    // searches the host's new position. Whenever the host leaves the mode at 1 or 2 the engine
    // searches again. On return, also through an exception, EngineMode is 0.
    void RunSearch();

    // Stops a running search: set from commands handled inside the event loop.
    void RequestStop(uint8_t result) { SearchResult = result; }

    // The message-pump poll, called at every node: reads the clock about every ClockReadMs of
    // search time (counted in nodes, adapting to the node rate, at most MaxPollInterval nodes
    // apart) and processes events when PumpMs have passed since the last time. Reading the
    // clock often keeps the time between two passes through the event loop close to PumpMs
    // even when the node rate changes; the cap keeps a reading within MaxPollInterval nodes of
    // the last one when the rate falls (25 ms at ten thousand nodes a second).
    void PollMessages();
    static constexpr uint64_t ClockReadMs = 2;
    static constexpr uint64_t PumpMs = 40;
    static constexpr uint32_t MaxPollInterval = 256;
    uint64_t EngineNow() { return Clock.EngineNow(); }

    SearchOptions Options;
    SearchStack Stack;
    SearchInfo Info;
    uint8_t SearchResult = SearchRunning;
    uint64_t Nodes = 0;
    SearchLimits Limits;
    // Thinking for a move (2) or analysing (1): time management and the hard limit of the
    // level apply only when thinking for a move.
    uint8_t EngineMode = 1;
    // The level of the side to move and the limits the time allocation derived from it.
    Level LevelInForce = DefaultLevel();
    LevelLimits LevelBudget;
    // The opening book: with OwnBook on, a search for a move (not an infinite level) first asks
    // BookWeights for the weights of the root moves (the rules' list is the root list then)
    // and plays a book move when there is one.
    bool OwnBook = false;
    int BookAccept = 4;
    std::function<void(rules::Rules&, std::span<uint16_t>)> BookWeights;
    support::Random BookRandom{0x7A571C};
    // Durations of the last two completed iterations (ms).
    uint64_t LastIterationMs = 0;
    uint64_t PreviousIterationMs = 0;
    uint8_t StopReason = StopNone;
    uint8_t MateMode = 0;  // 1: a winning mate is known for the move searched, 2: a losing one
    int MaxDepthCfg = MaxPly;
    int SelectiveDepth = 0;
    // How many children each leaf rule decided in the last search (index: the leaf reason).
    std::array<uint64_t, 256> LeafCounts{};
    int IterationDepth = 0;
    int MaxDepthNow = MaxPly;

    // Root moves left out of the search ("Analyse Next"), by root move number; ignored unless
    // it has one entry per root move. At least one move is always searched.
    std::vector<uint8_t> RootExcluded;
    // Root move bookkeeping, indexed by root move number.
    std::vector<int16_t> RootScore;
    std::vector<LeafRecord> RootLeaf;
    std::vector<int32_t> RootOrder;
    std::vector<uint8_t> RootBound;  // 0 exact, 1 at least, 2 at most
    std::vector<uint8_t> RootDepth;  // iteration depth of the score

    // The root position of the last search and the record of a root move (valid until the
    // next search): what the reports need to rebuild a line.
    rules::Position RootPosition;
    const uint8_t* RootMoveRecord(int number) const {
        return moveStack_.data() + static_cast<size_t>(number) * rules_.Geo.MoveSize;
    }

    EngineClock Clock;
    uint64_t StartTime = 0;
    uint64_t ElapsedMs = 0;
    uint32_t PollInterval = 1;  // nodes between two clock readings
    uint32_t PollCountdown = 0;
    // The longest time between two clock readings of the poll in the last search (ms).
    uint64_t LongestReadingGap = 0;

  private:
    // Per-ply facts of the position at a ply that the tests of the child read.
    struct PlyInfo {
        std::array<uint8_t, 2> InCheck{};
        std::array<int, 2> Sum{};
        uint8_t MaxPriority = 0;
        uint8_t CaptureFlag = 0;
        uint8_t LineComplete = 0;
    };
    // What a node restores after each move.
    struct Saved {
        uint32_t LongDraw = 0;
        uint8_t EpSquare = 0;
        std::array<uint8_t, 4> Castling{};
    };

    void SearchNode();
    // Decides the child made by the current move of ply p before any recursion; returns true
    // when the child's value is set.
    bool ClassifyChild(int p, bool nullMove);
    void SetLeafValue(int score, uint8_t reason, int endPly);
    // The value of node p when none of the moves it searched was legal.
    void SetNodeWithoutLegalMove(int p);
    // Node p ends as a leaf at its static value ("Depth"), as its parent would have classified
    // it had none of its moves been forcing enough.
    void SetNodeStaticValue(int p);
    void SetDrawValue(uint8_t reason, int endPly);
    // Generates the moves of the position reached at ply p + 1 above the stack top.
    void GenerateChild(int p);
    void SearchChild(int p, int alpha, int beta);
    bool HardLimitReached() const;
    void SearchRootMove(int move, bool decided);
    bool StopBeforeIteration();
    void UndoMove(int p, const uint8_t* move);
    bool SideToMoveInCheck(int p) const;
    // Levels that from the third iteration on search only for wins, without re-searches.
    bool WinsOnly() const {
        return LevelInForce.Type == LevelType::ShortestWin || LevelInForce.Type == LevelType::WinIn;
    }
    // The move searched at ply 1 or 2 for the reports (move null and number -1: none).
    void PublishMove(int p, int index, const uint8_t* move, int number);

    rules::Rules& rules_;
    TranspositionTable& table_;
    EngineHost& host_;

    std::vector<uint8_t> moveStack_;  // the lists of every ply
    uint8_t* stackTop_ = nullptr;
    std::array<uint8_t*, SearchStack::Size> listBase_{};
    std::array<PlyInfo, SearchStack::Size> info_{};
    std::array<Saved, SearchStack::Size> saved_{};
    std::array<int32_t, SearchStack::Size> bestMove_{};
    std::vector<rules::Position> explosionCopies_;  // Explosion has no unmake
    std::array<uint16_t, rules::MaxMoves> bookWeights_{};
    bool illegalChild_ = false;  // the last child classified was an illegal move's
    uint64_t lastPoll_ = 0;      // the last pass through the event loop
    uint64_t lastCheck_ = 0;     // the last clock reading
    bool polled_ = false;
};

}  // namespace tvx::engine
