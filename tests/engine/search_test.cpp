#include "engine/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reports.h"
#include "rules/notation.h"
#include "rules/positiontext.h"

// Counts heap allocations while a test asks for it: the search must make none.
namespace {
std::atomic<bool> countAllocations{false};
std::atomic<uint64_t> allocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (countAllocations) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace tvx::engine {
namespace {

using rules::GameKind;
using rules::Position;
using rules::Rules;

// A host with a clock the test sets and an event loop the test scripts.
struct Reported {
    int Move, Score, Bound;
    int Depth = 0;  // the iteration that reported the line
};

struct FakeHost : EngineHost {
    uint64_t Tick = 1000;
    // Milliseconds of the tick count during which the thread did not run (a suspended machine).
    uint64_t Paused = 0;
    int Events = 0;
    std::vector<std::string> StatusLines;
    std::vector<Reported> Lines;
    std::function<void()> OnEvents;

    std::function<uint64_t()> Clock;   // when set, the tick count comes from here
    const Engine* Searcher = nullptr;  // when set, lines record its iteration depth

    uint64_t TickMs() override { return Clock ? Clock() : Tick; }
    // The thread works whenever the clock runs, except in the pauses.
    uint64_t CpuMs() override { return TickMs() - Paused; }
    void ProcessEvents() override {
        ++Events;
        if (OnEvents) OnEvents();
    }
    void Status(std::string_view text) override { StatusLines.emplace_back(text); }
    void ReportLine(int move, int score, int bound) override {
        Lines.push_back({move, score, bound, Searcher ? Searcher->IterationDepth : 0});
    }
};

struct Fixture {
    std::unique_ptr<Rules> R = std::make_unique<Rules>();
    FakeHost Host;
    TranspositionTable Table{nullptr, [] { return uint64_t{1} << 30; }};
    std::unique_ptr<Engine> E;

    explicit Fixture(const std::string& fen, GameKind kind = GameKind::Chess, int slot = 0)
        : Fixture(fen, kind, rules::Preset(kind, slot)) {}

    Fixture(const std::string& fen, GameKind kind, rules::TGameOpt opt) {
        if (fen.empty()) {
            R->SetupGame(kind, opt);
        } else {
            size_t pos = 0;
            std::string messages;
            rules::TextToPosition(*R, kind, opt, fen, pos, messages);
            EXPECT_EQ(messages, "") << fen;
        }
        R->ResetRepetitions(R->Current);
        Table.UpdateHashMemoryLimit();
        Table.AllocateHash(1 << 16);
        E = std::make_unique<Engine>(*R, Table, Host);
        Host.Searcher = E.get();
        // The search's time runs with its nodes, twenty to the millisecond, on top of Tick.
        Host.Clock = [this] { return Host.Tick + E->Nodes / 20; };
        E->Clock.Reset();
    }

    // The text of a root move, written for the root position.
    std::string Text(int move) {
        uint8_t* list = R->List;
        R->GenerateMoves();
        R->LegalMoves(false);
        const std::string text =
            rules::MoveToText(*R, R->MoveAt(move), false, rules::NotationSettings{});
        R->List = list;
        return text;
    }
    int Find(const std::string& text) {
        R->GenerateMoves();
        R->LegalMoves(false);
        for (int i = 0; i < R->MoveCount(); ++i) {
            if (rules::MoveToText(*R, R->MoveAt(i), false, rules::NotationSettings{}) == text) {
                return i;
            }
        }
        return -1;
    }
};

// Brute force: can the side to move force mate within n of its own moves?
bool ForcesMate(Rules& r, int n, std::vector<std::vector<uint8_t>>& lists, int ply = 0) {
    auto legal = [&](int at) {
        r.List = lists[at].data();
        r.GenerateMoves();
        r.LegalMoves(false);
        return r.MoveCount();
    };
    const int count = legal(ply);
    for (int i = 0; i < count; ++i) {
        const Position saved = r.Current;
        r.MakeMove(lists[ply].data() + i * sizeof(rules::PieceMove));
        r.SwitchSide();
        const int replies = legal(ply + 1);
        bool mates = replies == 0 && r.Gen.InCheck[r.Current.SideToMove];
        if (replies > 0 && n > 1) {
            mates = true;
            for (int j = 0; j < replies && mates; ++j) {
                const Position before = r.Current;
                r.MakeMove(lists[ply + 1].data() + j * sizeof(rules::PieceMove));
                r.SwitchSide();
                mates = ForcesMate(r, n - 1, lists, ply + 2);
                r.CopyPosition(before, r.Current);
                legal(ply + 1);
            }
        }
        r.CopyPosition(saved, r.Current);
        legal(ply);
        if (mates) return true;
    }
    return false;
}

TEST(Search, FindsMatesWithTheirScores) {
    struct Case {
        const char* fen;
        int mateIn;
    };
    for (const Case& c :
         {Case{"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1}, Case{"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 2},
          Case{"k7/8/8/8/8/8/2R5/4K2R w - - 0 1", 3}}) {
        Fixture f(c.fen);
        const Position root = f.R->Current;
        const int best = f.E->SearchToDepth(2 * c.mateIn);
        ASSERT_GE(best, 0) << c.fen;
        // Once a mate is reported the search stops before a re-search, and later iterations
        // only look for a faster mate: the score may be a bound, but always one the mate's
        // exact score satisfies.
        const int exact = 32767 - c.mateIn;
        const int score = f.E->RootScore[best];
        EXPECT_GE(score, MateClass) << c.fen;
        switch (f.E->RootBound[best]) {
            case 0:
                EXPECT_EQ(score, exact) << c.fen;
                break;
            case 1:
                EXPECT_LE(score, exact) << c.fen;
                break;  // at least
            default:
                EXPECT_GE(score, exact) << c.fen;
                break;  // at most
        }
        // The search leaves the position, key and lock as it found them.
        EXPECT_TRUE(f.R->PositionsEqual(f.R->Current, root)) << c.fen;

        // The chosen move really mates in time: every reply is mated within n - 1 moves.
        std::vector<std::vector<uint8_t>> lists(
            2 * c.mateIn + 2, std::vector<uint8_t>(rules::MaxMoves * rules::MaxMoveBytes));
        f.R->List = lists[0].data();
        f.R->GenerateMoves();
        f.R->LegalMoves(false);
        f.R->MakeMove(lists[0].data() + best * sizeof(rules::PieceMove));
        f.R->SwitchSide();
        f.R->List = lists[1].data();
        f.R->GenerateMoves();
        f.R->LegalMoves(false);
        const int replies = f.R->MoveCount();
        if (c.mateIn == 1) {
            EXPECT_EQ(replies, 0);
        } else {
            std::vector<uint8_t> replyList(lists[1]);
            for (int j = 0; j < replies; ++j) {
                const Position before = f.R->Current;
                f.R->MakeMove(replyList.data() + j * sizeof(rules::PieceMove));
                f.R->SwitchSide();
                EXPECT_TRUE(ForcesMate(*f.R, c.mateIn - 1, lists, 2)) << c.fen << " reply " << j;
                f.R->CopyPosition(before, f.R->Current);
            }
        }
    }
}

TEST(Search, StalemateIsTheDrawValue) {
    // After g6 Black's king and pinned bishop have only moves that leave the king attacked.
    Fixture pinned("R5bk/8/5K2/6P1/8/8/8/8 w - - 0 1");
    pinned.E->Options.DrawScore = 7;
    const int pawn = pinned.Find("g6");
    ASSERT_GE(pawn, 0);
    pinned.E->SearchToDepth(2);
    EXPECT_EQ(pinned.E->RootScore[pawn], 7);
    EXPECT_EQ(pinned.E->RootLeaf[pawn].Reason, LeafStalemate);

    Fixture f("k7/2Q5/2K5/8/8/8/8/8 w - - 0 1");
    f.E->Options.DrawScore = 7;
    const int stalemate = f.Find("Qb6");
    ASSERT_GE(stalemate, 0);
    const int best = f.E->SearchToDepth(2);
    EXPECT_EQ(f.Text(best), "Qb7");
    EXPECT_EQ(f.E->RootScore[best], 32766);
    EXPECT_EQ(f.E->RootScore[stalemate], 7);  // a draw, seen from the side at the root
    EXPECT_EQ(f.E->RootLeaf[stalemate].Reason, LeafStalemate);
}

TEST(Search, IllegalMovesAreRefutedAndNeverChosen) {
    // After Ra8+ Black's pawn moves leave the king attacked: they are refuted by the king's
    // capture, and Black answers Kh7, so the check is no mate.
    Fixture f("6k1/5pp1/8/8/8/8/8/R5K1 w - - 0 1");
    const int check = f.Find("Ra8");
    ASSERT_GE(check, 0);
    f.E->SearchToDepth(2);
    EXPECT_GT(f.E->LeafCounts[LeafCheckmate], 0u);
    EXPECT_LT(std::abs(f.E->RootScore[check]), MateClass);
    for (int i = 0; i < static_cast<int>(f.E->RootScore.size()); ++i) {
        EXPECT_LT(std::abs(f.E->RootScore[i]), MateClass) << f.Text(i);
    }
}

TEST(Search, NoMateWhileALegalMoveExists) {
    // Beyond the horizon only forcing moves are searched. Where each of them leaves the own
    // king attacked or loses to a mate, or none is forcing enough at all, the side still has
    // quiet moves: no mate may come out of it, and the search goes on to the depth asked for.
    struct Case {
        const char* fen;
        int depth;
        GameKind kind = GameKind::Chess;
        int slot = 0;
        bool optionalCaptures = false;  // the preset's captures made optional
        int multiPV = 1;
    };
    for (const Case& c : {
             // A tactical middle game position that once gave a false mate in one.
             Case{"r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1", 3},
             // The only capture is the pinned knight's.
             Case{"4k3/4n3/8/3P4/8/8/8/4R1K1 w - - 0 1", 2},
             Case{"4r1k1/8/8/8/3p4/8/4N3/4K3 b - - 0 1", 3},
             // After Qxd7 Black's only forcing reply Rxd7 loses to Rxe8 mate; Black need not
             // take the queen.
             Case{"3rr1k1/ppqbRppp/2p5/8/3Q1n2/2P3N1/PPB2PPP/3R2K1 w - - 0 1", 4},
             // Shogi: after +R-7d Blue's only capture, Gx7d, opens the file for Rx8h=+R mate.
             Case{"8k/7+r1/9/9/7g1/9/9/6+RR1/4K2L1 r 0 1", 3, GameKind::Shogi},
             // Draughts without compulsory captures: beyond the horizon no capture is forcing
             // enough, so a node searches none of its moves.
             Case{"", 5, GameKind::Draughts, 1, true},
             // The lines after the first of MultiPV: the root has no value to aspire around.
             Case{"", 4, GameKind::Chess, 0, false, 2},
         }) {
        rules::TGameOpt opt = rules::Preset(c.kind, c.slot);
        if (c.optionalCaptures) opt.MustCapture = false;
        Fixture f(c.fen, c.kind, opt);
        f.E->Options.MultiPV = c.multiPV;
        const int best = f.E->SearchToDepth(c.depth);
        ASSERT_GE(best, 0) << c.fen;
        EXPECT_EQ(f.E->Info.Depth, c.depth) << c.fen;
        ASSERT_FALSE(f.Host.Lines.empty()) << c.fen;
        for (const Reported& line : f.Host.Lines)
            EXPECT_LT(std::abs(line.Score), MateClass) << c.fen << " " << f.Text(line.Move);
        for (int i = 0; i < static_cast<int>(f.E->RootScore.size()); ++i)
            EXPECT_LT(std::abs(f.E->RootScore[i]), MateClass) << c.fen << " " << f.Text(i);
        // The move chosen is legal.
        f.R->GenerateMoves();
        f.R->LegalMoves(false);
        ASSERT_LT(best, f.R->MoveCount()) << c.fen;
        EXPECT_TRUE(f.R->IsLegalMove(f.R->MoveAt(best))) << c.fen;
    }
}

// Proves game results by the rules alone: every legal move of every position, the end of the
// game as the rules' game end test sees it. A position's lists live in buffers of their own.
// A proof gives up (and fails) after Budget positions, so that a false claim on a large
// board fails at once instead of searching the whole tree.
struct ResultProver {
    Rules& R;
    Position Start;
    std::vector<std::vector<uint8_t>> Lists;
    int64_t Budget = 200000;

    explicit ResultProver(Rules& r) : R(r), Start(r.Current) {}

    // -1: the side to move has lost, 1: it has won, 0: the game ended otherwise, 2: it goes on
    // (also when the budget is spent).
    int Verdict() {
        if (--Budget < 0) return 2;
        int verdict = 2;
        const Position now = R.Current;
        const rules::GameEndReport end =
            R.GameEnd(now, Start, 0, [&verdict](const rules::GameVerdict& v) {
                verdict = !v.Decisive ? 0 : (v.SideToMoveWins ? 1 : -1);
            });
        R.CopyPosition(now, R.Current);
        return end.State == rules::GameGoesOn ? 2 : verdict;
    }
    int Moves(int at) {
        while (static_cast<int>(Lists.size()) <= at)
            Lists.emplace_back(rules::MaxMoves * rules::MaxMoveBytes);
        R.List = Lists[at].data();
        R.GenerateMoves();
        R.LegalMoves(false);
        return R.MoveCount();
    }
    // Whether the side to move has won (win) or lost (!win) within n plies (its moves and the
    // replies): the rules say so now, or some move (to win) or every move (to lose) gives the
    // other side the opposite within n - 1 plies.
    bool Within(bool win, int n, int at) {
        const int verdict = Verdict();
        if (verdict != 2) return verdict == (win ? 1 : -1);
        if (n < (win ? 1 : 2)) return false;
        const int count = Moves(at);
        for (int i = 0; i < count; ++i) {
            const Position saved = R.Current;
            R.MakeMove(Lists[at].data() + i * R.Geo.MoveSize);
            R.SwitchSide();
            const bool other = Within(!win, n - 1, at + 1);
            R.CopyPosition(saved, R.Current);
            if (other == win) return win;
        }
        return !win;
    }
    // Whether a root move's mate score is true: after the move the other side loses (or wins)
    // within the plies the score counts.
    bool MateHolds(int move, int score) {
        const Position root = R.Current;
        Moves(0);
        R.MakeMove(Lists[0].data() + move * R.Geo.MoveSize);
        R.SwitchSide();
        const bool holds = score > 0 ? Within(false, 2 * (32767 - score) - 2, 1)
                                     : Within(true, 2 * (score + 32767) - 1, 1);
        R.CopyPosition(root, R.Current);
        return holds;
    }
};

// Every mate a search reported is a proven one, true by the rules. A mate-class bound that
// proves nothing (a fail low against the window of a faster mate, a zero window at a mate
// score) only follows a proven mate. Returns how many proven mates were checked.
int ExpectOnlyTrueMates(Fixture& f, const std::string& what) {
    ResultProver prover(*f.R);
    int proven = 0;
    for (const Reported& line : f.Host.Lines) {
        if (std::abs(line.Score) < MateClass) continue;
        if (ProvenMate(line.Score, line.Bound)) {
            EXPECT_TRUE(prover.MateHolds(line.Move, line.Score))
                << what << ": " << f.Text(line.Move) << " score " << line.Score << " bound "
                << line.Bound << " depth " << line.Depth
                << (prover.Budget < 0 ? " (no proof within the budget)" : "");
            ++proven;
        } else {
            EXPECT_GT(proven, 0) << what << ": " << f.Text(line.Move) << " bound " << line.Score;
        }
    }
    return proven;
}

TEST(Search, TicTacToeIsADraw) {
    // Searched to its end every first move draws; before the end no line claims a mate.
    Fixture f("", GameKind::Gomoku, 2);
    f.E->Options.MultiPV = 9;
    f.E->SearchToDepth(9);
    EXPECT_EQ(f.E->Info.Depth, 9);
    for (const Reported& line : f.Host.Lines) {
        EXPECT_LT(std::abs(line.Score), MateClass) << f.Text(line.Move) << " " << line.Depth;
        if (line.Depth == 9) {
            EXPECT_EQ(line.Score, 0) << f.Text(line.Move);
        }
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(f.E->RootScore[i], 0) << f.Text(i);
        EXPECT_EQ(int{f.E->RootBound[i]}, 0) << f.Text(i);
    }

    // An answer on the edge loses: the first player's mate is found, and it is true.
    Fixture won("3/aA1/3 b 0 1", GameKind::Gomoku, 2);
    const int best = won.E->SearchToDepth(7);
    EXPECT_GE(won.E->RootScore[best], MateClass) << won.Text(best);
    ExpectOnlyTrueMates(won, "Tic Tac Toe");
}

TEST(Search, LineGamesReportOnlyTrueMates) {
    // Threat patterns score near the won value without deciding the game, more often the
    // shorter the line and the smaller the board. Positions from random games on boards of
    // every size, searched a few plies: every mate reported is true.
    struct Case {
        int width, height, lineSize;
        bool fall;
    };
    std::mt19937 random(31);
    int mates = 0;
    for (const Case& c :
         {Case{3, 3, 3, false}, Case{4, 4, 3, false}, Case{5, 5, 4, false}, Case{6, 6, 5, false},
          Case{7, 7, 6, false}, Case{9, 9, 3, false}, Case{15, 15, 5, false},
          Case{19, 19, 6, false}, Case{4, 4, 3, true}, Case{7, 6, 4, true}, Case{9, 7, 5, true}}) {
        rules::TGameOpt opt = rules::Preset(GameKind::Gomoku, c.fall ? 1 : 0);
        opt.SquareX = static_cast<uint32_t>(c.width);
        opt.SquareY = static_cast<uint32_t>(c.height);
        opt.LineSize = c.lineSize;
        opt.Fall = c.fall;
        const int cells = c.width * c.height;
        for (int game = 0; game < 6; ++game) {
            Fixture f("", GameKind::Gomoku, opt);
            // A random game of some plies that has not ended.
            const int plies = static_cast<int>(random() % static_cast<unsigned>(cells * 2 / 3));
            ResultProver prover(*f.R);
            for (int i = 0; i < plies && prover.Verdict() == 2; ++i) {
                const int count = prover.Moves(0);
                const Position before = f.R->Current;
                f.R->MakeMove(f.R->MoveAt(static_cast<int>(random() % count)));
                f.R->SwitchSide();
                if (prover.Verdict() != 2) f.R->CopyPosition(before, f.R->Current);
            }
            f.R->ResetRepetitions(f.R->Current);
            f.E->SearchToDepth(cells <= 49 ? 3 : 2);
            mates += ExpectOnlyTrueMates(
                f, std::to_string(c.width) + "x" + std::to_string(c.height) + " line " +
                       std::to_string(c.lineSize) + (c.fall ? " falling" : "") + " game " +
                       std::to_string(game));
        }
    }
    // The boards with short lines have real wins: the check saw them.
    EXPECT_GT(mates, 0);
}

TEST(Search, AMatedNodeStoresNoMove) {
    // After Ra8+ Black's every move leaves the king attacked: the node has no best move, and
    // the table holds none for the line to follow.
    Fixture f("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    const int check = f.Find("Ra8");
    ASSERT_GE(check, 0);
    f.E->SearchToDepth(2);
    EXPECT_EQ(f.E->RootScore[check], 32766);
    f.R->GenerateMoves();
    f.R->LegalMoves(false);
    f.R->MakeMove(f.R->MoveAt(check));  // the key the line rebuilding reads
    const HashEntry e = f.Table.ReadSlot(f.R->Current.HashKey);
    EXPECT_FALSE(e.Bound == HashEntry::Exact && e.Lock == f.R->Current.HashLock)
        << "move " << e.Move;
}

TEST(Search, RepetitionsAreDraws) {
    // A position of the game history: the one after 1.Nf3.
    Fixture f("");
    f.E->Options.DrawScore = -5;
    const int knight = f.Find("Nf3");
    ASSERT_GE(knight, 0);
    const Position root = f.R->Current;
    f.R->MakeMove(f.R->MoveAt(knight));
    f.R->SwitchSide();
    f.R->RecordRepetition(f.R->Current);
    f.R->CopyPosition(root, f.R->Current);
    f.E->SearchToDepth(2);
    EXPECT_EQ(f.E->RootLeaf[knight].Reason, LeafGameRepetition);
    EXPECT_EQ(f.E->RootScore[knight], -5);

    // Knights and kings that can only shuffle: the search meets its own positions again (the
    // game history is left empty so that the root does not count as a game repetition).
    Fixture knights("n6k/8/8/8/8/8/8/N6K w - - 0 1");
    knights.R->Repetitions.Clear();
    knights.E->SearchToDepth(6);
    EXPECT_GT(knights.E->LeafCounts[LeafSearchRepetition], 0u);
}

TEST(Search, ASingleReplyKeepsTheRemainingDepth) {
    // At depth 1 every child is at the horizon. After Bd4 Black has one move only, Kb8, which
    // is searched at the same remaining depth, so the line reaches ply 2; after Ka5 Black has
    // three and the line ends at ply 1 for lack of forcing moves.
    Fixture f("k7/7p/1K5P/8/8/8/8/6B1 w - - 0 1");
    const int single = f.Find("Bd4");
    const int several = f.Find("Ka5");
    ASSERT_GE(single, 0);
    ASSERT_GE(several, 0);
    f.E->SearchToDepth(1);
    EXPECT_EQ(f.E->RootLeaf[single].EndPly, 2);
    EXPECT_EQ(f.E->RootLeaf[several].EndPly, 1);
    EXPECT_EQ(f.E->RootLeaf[several].Reason, LeafDepth);
}

TEST(Search, SuicideGamesReverseLeafAndDrawValues) {
    // Give-away chess: taking the last black piece leaves Black without material, which is
    // Black's goal: the capture is a loss for White.
    Fixture last("8/8/8/8/8/8/1p6/K7 w - - 0 1", GameKind::Chess, 1);
    const int capture = last.Find("Kxb2");
    ASSERT_GE(capture, 0);
    last.E->SearchToDepth(1);
    EXPECT_EQ(last.E->RootScore[capture], -32766);
    EXPECT_EQ(last.E->RootLeaf[capture].Reason, LeafNoPieceWin);

    // A draw at the root's children is the draw score for the side at the root, reversed.
    for (const int slot : {0, 1}) {
        Fixture f("", GameKind::Chess, slot);
        f.E->Options.DrawScore = 9;
        const int knight = f.Find("Nf3");
        const Position root = f.R->Current;
        f.R->MakeMove(f.R->MoveAt(knight));
        f.R->SwitchSide();
        f.R->RecordRepetition(f.R->Current);
        f.R->CopyPosition(root, f.R->Current);
        f.E->SearchToDepth(1);
        EXPECT_EQ(f.E->RootScore[knight], slot == 1 ? -9 : 9) << slot;
    }
}

TEST(Search, IterationsStopByTheirRules) {
    // A fixed depth, given as a limit or as the level, ends after that iteration.
    for (const bool byLevel : {false, true}) {
        Fixture fixed("");
        if (byLevel) {
            fixed.E->LevelInForce.Type = LevelType::FixedDepth;
            fixed.E->LevelInForce.Depth = 3;
        }
        fixed.E->Analyse({byLevel ? 0 : 3, 0, 0});
        EXPECT_EQ(fixed.E->IterationDepth, 3);
        EXPECT_EQ(StopReasonText(fixed.E->StopReason), "Level");
    }

    // Without the table, an iteration that reached no deeper than the one before ends it:
    // every move of king and bishop against king is a dead draw at once.
    Fixture dead("k7/8/8/8/8/8/8/KB6 w - - 0 1");
    dead.Table.SetEnabled(false, 0);
    dead.E->Analyse({20, 0, 0});
    EXPECT_EQ(StopReasonText(dead.E->StopReason), "No Increment");
    EXPECT_EQ(dead.E->IterationDepth, 2);

    // A mate found limits the depth: the search ends long before depth 20.
    Fixture mate("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    mate.E->Analyse({20, 0, 0});
    EXPECT_LT(mate.E->IterationDepth, 4);
    EXPECT_EQ(StopReasonText(mate.E->StopReason), "Level");

    // A node limit stops the search at once.
    Fixture nodes("");
    nodes.E->Analyse({0, 0, 500});
    EXPECT_EQ(nodes.E->Nodes, 500u);
    EXPECT_EQ(nodes.E->SearchResult, SearchStopAndUse);
}

TEST(Search, TimeManagedStopRulesWhenThinkingForAMove) {
    // One legal move: no choice to think about once a line for it exists.
    Fixture single("k7/8/1K6/8/8/8/8/7R b - - 0 1");
    single.E->EngineMode = 2;
    single.E->Analyse({});
    EXPECT_EQ(StopReasonText(single.E->StopReason), "No Choise");
    EXPECT_EQ(single.E->IterationDepth, 1);

    // Analysing (not thinking for a move), the same position is not time-managed.
    Fixture analysed("k7/8/1K6/8/8/8/8/7R b - - 0 1");
    analysed.E->Analyse({3, 0, 0});
    EXPECT_EQ(analysed.E->IterationDepth, 3);

    // A minimal level by time stops at the first iteration boundary after its time; the
    // fake clock runs one millisecond per hundred nodes.
    Fixture timed("");
    timed.Host.Clock = [&timed] { return 1000 + timed.E->Nodes / 100; };
    timed.E->EngineMode = 2;
    timed.E->LevelInForce.Type = LevelType::Minimal;
    timed.E->LevelInForce.ByNodes = 0;
    timed.E->LevelInForce.Time = 60;
    timed.E->Analyse({});
    EXPECT_EQ(StopReasonText(timed.E->StopReason), "Level");
    EXPECT_GT(timed.E->ElapsedMs, 60u);

    // A level counting nodes: its hard limit stops the search at that node count.
    Fixture counted("");
    Level byNodes = DefaultLevel();
    byNodes.Type = LevelType::Equal;
    byNodes.ByNodes = 1;
    byNodes.Nodes = 3000;
    LevelClockState clock;
    clock.MaxGameLength = counted.R->Geo.MaxGameLength;
    clock.AverageGameLength = counted.R->Geo.AverageGameLength;
    counted.E->EngineMode = 2;
    counted.E->LevelInForce = byNodes;
    counted.E->LevelBudget = UpdateLevelLimits({byNodes, byNodes}, clock);
    ASSERT_TRUE(counted.E->LevelBudget.ByNodes);
    counted.E->Analyse({});
    EXPECT_EQ(counted.E->Nodes, static_cast<uint64_t>(counted.E->LevelBudget.HardLimit));
}

TEST(Search, MultiPVAndReSearches) {
    // With three lines shown, the mating move (sorted late) beats the third line on its zero
    // window, is reported and moves to the top.
    Fixture f("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    f.E->Options.MultiPV = 3;
    const int mate = f.Find("Ra8");
    f.E->Analyse({2, 0, 0});
    EXPECT_EQ(f.E->RootOrder[0], mate);
    std::set<int> shown;
    for (const Reported& line : f.Host.Lines)
        shown.insert(line.Move);
    EXPECT_GE(shown.size(), 3u);

    // A move that fails high on its window is searched once more and then taken as exact.
    Fixture start("");
    start.E->Analyse({4, 0, 0});
    bool reSearched = false;
    const auto& lines = start.Host.Lines;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].Bound == 1 && lines[i + 1].Move == lines[i].Move && lines[i + 1].Bound == 0)
            reSearched = true;
    }
    EXPECT_TRUE(reSearched);
}

TEST(Search, BookChoice) {
    // Weights 10, 3 and 2 with "Book Accept" 4: 10 / 4 rounds to 3, so the move of weight 2
    // is never chosen and the other two are equally likely.
    support::Random rng(1);
    const std::array<uint16_t, 3> weights = {10, 3, 2};
    std::array<int, 3> chosen{};
    for (int i = 0; i < 1000; ++i)
        ++chosen[ChooseBookMove(weights, 4, rng)];
    EXPECT_EQ(chosen[2], 0);
    EXPECT_GT(chosen[0], 400);
    EXPECT_GT(chosen[1], 400);
    EXPECT_EQ(ChooseBookMove(std::array<uint16_t, 2>{0, 0}, 4, rng), -1);

    // Thinking for a move with the book on: a book move is played without a search; analysing
    // or with the book off, the search runs.
    for (const bool thinking : {true, false}) {
        Fixture f("");
        const int book = f.Find("c4");
        f.E->OwnBook = true;
        f.E->EngineMode = thinking ? 2 : 1;
        f.E->BookWeights = [book](Rules&, std::span<uint16_t> w) { w[book] = 7; };
        const int best = f.E->Analyse({2, 0, 0});
        if (thinking) {
            EXPECT_EQ(best, book);
            EXPECT_EQ(f.E->SearchResult, SearchDecided);
            EXPECT_EQ(f.E->Nodes, 7u);
        } else {
            EXPECT_GT(f.E->Nodes, 20u);
        }
    }
}

TEST(Search, WinInLevelsSearchTwiceTheirMovesLessOnePly) {
    // Mate in two: "Win in 2 moves" sees it, "Win in 1 move" does not.
    for (const int moves : {1, 2}) {
        Fixture f("7k/8/5K2/8/8/8/8/R7 w - - 0 1");
        f.E->LevelInForce.Type = LevelType::WinIn;
        f.E->LevelInForce.WinIn = static_cast<uint8_t>(moves);
        f.E->Analyse({});
        EXPECT_EQ(f.E->IterationDepth, 2 * moves - 1) << moves;
        EXPECT_EQ(f.E->RootScore[f.E->RootOrder[0]] >= MateClass, moves == 2) << moves;
    }
}

// The turn flow as a test sees it: what the engine handed over, and what the host does then.
struct TurnHost : FakeHost {
    Engine* E = nullptr;
    Rules* R = nullptr;
    std::vector<std::string> Played;  // engine moves in notation, "parked" for the user's move
    std::vector<int> ModeAfter;       // the mode the host leaves for each handed-over move
    std::vector<int> ClockStates;
    int Refreshes = 0;

    void SetClockEngineState(int state) override { ClockStates.push_back(state); }
    void RefreshReports() override { ++Refreshes; }
    void PlayEngineMove(int move) override {
        EXPECT_EQ(E->EngineMode, 2);
        R->GenerateMoves();
        R->LegalMoves(false);
        Played.push_back(rules::MoveToText(*R, R->MoveAt(move), false, rules::NotationSettings{}));
        R->MakeMove(R->MoveAt(move));
        R->SwitchSide();
        NextMode();
    }
    void PlayParkedMove() override {
        EXPECT_EQ(E->EngineMode, 0);
        Played.emplace_back("parked");
        NextMode();
    }
    void NextMode() {
        const size_t i = Played.size() - 1;
        E->EngineMode = static_cast<uint8_t>(i < ModeAfter.size() ? ModeAfter[i] : 0);
    }
};

struct TurnFixture {
    std::unique_ptr<Rules> R = std::make_unique<Rules>();
    TurnHost Host;
    TranspositionTable Table{nullptr, [] { return uint64_t{1} << 30; }};
    std::unique_ptr<Engine> E;

    TurnFixture() {
        R->SetupGame(GameKind::Chess, rules::Preset(GameKind::Chess, 0));
        R->ResetRepetitions(R->Current);
        Table.UpdateHashMemoryLimit();
        Table.AllocateHash(1 << 16);
        E = std::make_unique<Engine>(*R, Table, Host);
        Host.Clock = [this] { return Host.Tick + E->Nodes / 20; };
        E->Clock.Reset();
        Host.E = E.get();
        Host.R = R.get();
        E->LevelInForce.Type = LevelType::FixedDepth;
        E->LevelInForce.Depth = 2;
    }
};

TEST(Search, RunSearchHandsTheOutcomeToTheTurnFlow) {
    {
        // The program plays both sides: after its first move the host asks for another one.
        TurnFixture f;
        f.E->EngineMode = 2;
        f.Host.ModeAfter = {2, 0};
        f.E->RunSearch();
        EXPECT_EQ(f.Host.Played.size(), 2u);
        EXPECT_EQ(f.E->EngineMode, 0);
        EXPECT_EQ(f.R->Current.SideToMove, 0);  // white, black, and white to move again
        EXPECT_EQ(f.Host.Refreshes, 2);
        // Off at each start, thinking during each search.
        EXPECT_EQ(f.Host.ClockStates, (std::vector<int>{0, 2, 0, 2}));
    }
    {
        // "Stop" while thinking plays the best move so far at once.
        TurnFixture f;
        f.E->LevelInForce = DefaultLevel();
        f.E->LevelInForce.Type = LevelType::Infinite;
        f.E->EngineMode = 2;
        int polls = 0;
        std::string best;
        f.Host.OnEvents = [&] {
            if (++polls == 8) {
                best = f.Host.Played.empty() ? "" : "played too early";
                f.E->RequestStop(SearchStopAndUse);
            }
        };
        f.E->RunSearch();
        ASSERT_EQ(f.Host.Played.size(), 1u);
        EXPECT_EQ(best, "");
        EXPECT_GE(polls, 8);
    }
    for (const uint8_t result : {SearchAbort, SearchMoveWaits}) {
        // Closing the window plays nothing; a move entered meanwhile is played as the user's.
        TurnFixture f;
        f.E->EngineMode = 2;
        f.Host.OnEvents = [&] {
            if (f.E->Stack.CurrentPly > 0) f.E->RequestStop(result);
        };
        f.E->RunSearch();
        EXPECT_EQ(f.Host.Played, result == SearchAbort ? std::vector<std::string>{}
                                                       : std::vector<std::string>{"parked"});
        EXPECT_EQ(f.E->EngineMode, 0);
        EXPECT_EQ(f.Host.ClockStates.back(), result == SearchAbort ? 0 : 2);
    }
    {
        // Analysis restarts when the position changes and ends without playing.
        TurnFixture f;
        f.E->EngineMode = 1;
        int restarts = 0;
        f.Host.OnEvents = [&] {
            if (restarts == 0 && f.E->Stack.CurrentPly > 0) {
                ++restarts;
                f.E->RequestStop(SearchRestart);
            }
        };
        f.E->RunSearch();
        EXPECT_EQ(restarts, 1);
        EXPECT_TRUE(f.Host.Played.empty());
        EXPECT_EQ(f.E->IterationDepth, 2);
        EXPECT_EQ(f.E->EngineMode, 0);
        EXPECT_EQ(f.Host.ClockStates.back(), 0);
    }
    {
        // An exception leaving the search still leaves the engine idle.
        TurnFixture f;
        f.E->EngineMode = 2;
        f.Host.OnEvents = [] { throw std::runtime_error("closed"); };
        EXPECT_THROW(f.E->RunSearch(), std::runtime_error);
        EXPECT_EQ(f.E->EngineMode, 0);
    }
}

TEST(Search, SearchInfoFollowsTheSearch) {
    Fixture f("");
    SearchInfo during;
    f.Host.OnEvents = [&] {
        if (f.E->Stack.CurrentPly >= 3 && during.Depth == 0) during = f.E->Info;
    };
    f.E->SearchToDepth(3);
    ASSERT_GT(during.Depth, 0);
    EXPECT_EQ(during.RootMoveCount, 20);
    EXPECT_GE(during.MoveIndex[0], 0);
    EXPECT_GE(during.MoveIndex[1], 0);
    EXPECT_EQ(during.Ply2MoveCount, 20);
    EXPECT_NE(during.MoveRecord[0], (std::array<uint8_t, rules::MaxMoveBytes>{}));
    // After the search: no move in progress, the last reported score shown.
    const SearchInfo& after = f.E->Info;
    EXPECT_EQ(after.Depth, 3);
    EXPECT_EQ(after.MoveIndex[0], -1);
    EXPECT_EQ(after.Ply2MoveCount, 0xFFFF);
    EXPECT_EQ(after.MoveRecord[0], (std::array<uint8_t, rules::MaxMoveBytes>{}));
    EXPECT_NE(after.RootScore, NoScore);
}

TEST(Search, ExcludedRootMovesAreNotSearched) {
    Fixture f("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const int best = f.E->SearchToDepth(3);
    ASSERT_GE(best, 0);
    const size_t count = f.E->RootScore.size();
    f.E->RootExcluded.assign(count, 0);
    f.E->RootExcluded[static_cast<size_t>(best)] = 1;
    f.Host.Lines.clear();
    const int next = f.E->SearchToDepth(3);
    EXPECT_NE(next, best);
    EXPECT_EQ(f.E->RootOrder.size(), count - 1);
    for (const Reported& line : f.Host.Lines)
        EXPECT_NE(line.Move, best);
    // Every move excluded, or a list of another size: nothing is left out.
    f.E->RootExcluded.assign(count, 1);
    f.E->SearchToDepth(1);
    EXPECT_EQ(f.E->RootOrder.size(), count);
    f.E->RootExcluded.assign(count + 1, 1);
    f.E->SearchToDepth(1);
    EXPECT_EQ(f.E->RootOrder.size(), count);
}

TEST(Search, QuiescenceThresholds) {
    struct Case {
        int depth, threshold;
    };
    for (const Case& c : {Case{256, 0}, Case{1, 0}, Case{0, 130}, Case{-256, 134}, Case{-512, 138},
                          Case{-256 * 31, 254}, Case{-256 * 32, 255}, Case{-256 * 60, 255}}) {
        EXPECT_EQ(QuiescenceThreshold(c.depth), c.threshold) << c.depth;
    }
}

TEST(Search, StopDuringTheEventLoopEndsTheSearchWithThePositionRestored) {
    Fixture f("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Position root = f.R->Current;
    int calls = 0;
    uint64_t nodesAtStop = 0;
    f.Host.OnEvents = [&] {
        f.Host.Tick += 5;
        if (++calls == 6) {
            f.E->RequestStop(SearchStopAndUse);
            nodesAtStop = f.E->Nodes;
        }
    };
    f.E->SearchToDepth(8);
    EXPECT_EQ(f.E->SearchResult, SearchStopAndUse);
    EXPECT_EQ(f.E->Nodes, nodesAtStop);  // not one move more after the stop
    EXPECT_TRUE(f.R->PositionsEqual(f.R->Current, root));
    EXPECT_EQ(f.R->ConsistencyProblem(f.R->Current), "");
    EXPECT_EQ(f.E->Stack.CurrentPly, 0);
}

TEST(EngineClock, LagIsTimeTheThreadDidNotRun) {
    // A gap between two readings, and how much of it the thread ran: a gap of up to two seconds
    // is always charged; a longer one is lag when the thread ran less than half of it, and then
    // only the time it ran is charged.
    struct Case {
        uint64_t gap, ran, charged;
        const char* status;
    };
    for (const Case& c : {Case{2000, 0, 2000, ""}, Case{2500, 0, 0, "Lag 2.500 s"},
                          Case{3000, 1000, 1000, "Lag 2.000 s"}, Case{3000, 3000, 3000, ""},
                          Case{12000, 11000, 12000, ""}, Case{3000, 1600, 3000, ""}}) {
        FakeHost host;
        EngineClock clock(host);
        clock.Reset();
        host.Tick += 150;  // some time with readings before
        const uint64_t before = clock.EngineNow();
        host.Tick += c.gap;
        host.Paused += c.gap - c.ran;
        EXPECT_EQ(clock.EngineNow(), before + c.charged) << c.gap << " " << c.ran;
        EXPECT_EQ(host.StatusLines.empty() ? "" : host.StatusLines.back(), c.status);
        // The clock goes on from there.
        host.Tick += 30;
        EXPECT_EQ(clock.EngineNow(), before + c.charged + 30);
    }
}

// The poll as a search at a set node rate sees it: every call of PollMessages is one node,
// and the fake clock runs with them. The nodes of a countdown are done in one step.
struct NodeRateRun {
    Fixture F{""};
    uint64_t Ns = 1'000'000'000;  // the fake time in nanoseconds
    uint64_t LastReading = 0;
    uint64_t LongestGapNs = 0;   // between two clock readings
    uint64_t StopAt = 0;         // when the next input arrives (0: none waiting)
    uint64_t LongestWaitNs = 0;  // for an input to be served by the event loop

    NodeRateRun() {
        F.Host.Clock = [this] {
            if (LastReading != 0) LongestGapNs = std::max(LongestGapNs, Ns - LastReading);
            LastReading = Ns;
            return Ns / 1'000'000;
        };
        F.Host.OnEvents = [this] {
            if (StopAt != 0 && Ns >= StopAt) {
                LongestWaitNs = std::max(LongestWaitNs, Ns - StopAt);
                StopAt = 0;
            }
        };
        F.E->Clock.Reset();
    }
    // Polls for `ms` of fake time at `nodesPerSecond`; an input arrives every `inputEveryMs`.
    void Run(uint64_t nodesPerSecond, uint64_t ms, uint64_t inputEveryMs = 0) {
        const uint64_t end = Ns + ms * 1'000'000;
        uint64_t nextInput = inputEveryMs ? Ns + inputEveryMs * 1'000'000 : end;
        while (Ns < end) {
            Ns += (uint64_t{F.E->PollCountdown} + 1) * 1'000'000'000 / nodesPerSecond;
            if (Ns >= nextInput) {
                // The input arrived somewhere during those nodes.
                if (StopAt == 0) StopAt = nextInput;
                nextInput += inputEveryMs * 1'000'000;
            }
            F.E->PollCountdown = 0;
            F.E->PollMessages();
        }
    }
};

TEST(Search, PollReadsTheClockOftenAtEveryNodeRate) {
    constexpr uint64_t Bound = 50'000'000;  // ns
    // Steady rates from ten thousand to a hundred million nodes a second: the clock is read at
    // most 50 ms apart, and an input arriving at any moment is served within 50 ms.
    for (const uint64_t rate : {10'000u, 100'000u, 1'000'000u, 10'000'000u, 100'000'000u}) {
        NodeRateRun run;
        run.Run(rate, 2000, 37);
        EXPECT_LE(run.LongestGapNs, Bound) << rate;
        EXPECT_LE(run.LongestWaitNs, Bound) << rate;
        EXPECT_GT(run.LongestWaitNs, 0u) << rate;
    }
    // The rate changing by up to four orders of magnitude at once: the interval that suited the
    // fast rate cannot stretch the next reading past the bound.
    NodeRateRun run;
    for (const uint64_t rate : {100'000'000u, 10'000u, 1'000'000u, 10'000u, 100'000'000u, 50'000u})
        run.Run(rate, 500, 37);
    EXPECT_LE(run.LongestGapNs, Bound);
    EXPECT_LE(run.LongestWaitNs, Bound);
}

TEST(Search, APauseOfTheMachineIsLagAndTheSearchClockGoesOn) {
    NodeRateRun run;
    run.Run(1'000'000, 500);
    const uint64_t before = run.F.E->EngineNow();
    // Three seconds in which the thread did not run, then a second of search.
    run.Ns += 3'000'000'000;
    run.F.Host.Paused += 3000;
    run.LongestGapNs = 0;
    run.Run(1'000'000, 1000);
    ASSERT_FALSE(run.F.Host.StatusLines.empty());
    EXPECT_EQ(run.F.Host.StatusLines.front().rfind("Lag ", 0), 0u);
    EXPECT_EQ(run.F.Host.StatusLines.size(), 1u);
    // The pause was not charged, the second after it was: the clock did not freeze.
    const uint64_t after = run.F.E->EngineNow();
    EXPECT_GE(after - before, 1000u);
    EXPECT_LE(after - before, 1100u);
    // And the readings went on at their pace: only the pause itself is a long gap.
    run.LongestGapNs = 0;
    run.Run(1'000'000, 1000);
    EXPECT_LE(run.LongestGapNs, 50'000'000u);
}

TEST(Search, TimeLimitsHoldAtEveryNodeRate) {
    // A search with a time limit, its fake clock running with its node count: whatever the
    // rate, it ends within 50 ms of the limit.
    for (const uint64_t rate : {10'000u, 100'000u, 1'000'000u}) {
        Fixture f("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        f.Host.Clock = [&f, rate] { return 1000 + f.E->Nodes * 1000 / rate; };
        f.E->Clock.Reset();
        const uint64_t start = f.Host.TickMs();
        f.E->Analyse({0, 100, 0});
        const uint64_t used = f.Host.TickMs() - start;
        EXPECT_EQ(f.E->SearchResult, SearchStopAndUse) << rate;
        EXPECT_GE(used, 100u) << rate;
        EXPECT_LE(used, 150u) << rate;
    }
}

TEST(Search, AllocatesNothingWhileItRuns) {
    Fixture f("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    f.Host.Lines.reserve(100000);  // the fake host's own record of the reports
    allocations = 0;
    countAllocations = true;
    f.E->SearchToDepth(4);
    countAllocations = false;
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(f.E->Nodes, 1000u);
}

// The search's results at fixed depths, as `make bench` searches them, pinned so that work on
// its speed keeps every node and line: the node count, the best move's score and its line.
namespace pinned {

struct LineHost : EngineHost {
    uint64_t Tick = 0;
    Engine* E = nullptr;
    Rules* R = nullptr;
    TranspositionTable* Table = nullptr;
    LineList Lines;
    uint64_t TickMs() override { return ++Tick / 1000; }
    void ReportLine(int move, int score, int bound) override {
        Lines.AddLine(*R, Table, RootLineSource(*E, move, score, bound));
    }
};

struct Case {
    GameKind Kind;
    int Slot;
    const char* Fen;  // nullptr: the start position
    int Depth;
    uint64_t Nodes;
    int Score;
    const char* Line;
};

}  // namespace pinned

TEST(Search, FixedDepthSearchesKeepTheirNodesAndLines) {
    const pinned::Case cases[] = {
        {GameKind::Chess, 0, nullptr, 6, 597569, 6, "Nf3 e6 d4 Nf6 d5"},
        {GameKind::Chess, 0, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         5, 1986962, 53, "Bxa6 hxg2 Bb7"},
        {GameKind::Draughts, 1, nullptr, 7, 291068, 3, "10-14 24-19 18"},
    };
    for (const pinned::Case& c : cases) {
        auto r = std::make_unique<Rules>();
        rules::TGameOpt opt = rules::Preset(c.Kind, c.Slot);
        if (c.Fen == nullptr) {
            r->SetupGame(c.Kind, opt);
        } else {
            size_t pos = 0;
            std::string messages;
            rules::TextToPosition(*r, c.Kind, opt, c.Fen, pos, messages);
        }
        r->ResetRepetitions(r->Current);
        const Position root = r->Current;
        pinned::LineHost host;
        TranspositionTable table(nullptr, [] { return uint64_t{1} << 32; });
        table.UpdateHashMemoryLimit();
        table.AllocateHash(1 << 20);
        Engine e(*r, table, host);
        host.E = &e;
        host.R = r.get();
        host.Table = &table;
        host.Lines.Reset();
        e.SearchToDepth(c.Depth);

        const LineRecord& best = host.Lines[host.Lines.Count() - 1];
        std::string line;
        for (const std::string& move :
             LineMoveTexts(*r, root, best, [](const Rules&rr, const uint8_t*move) {
                 return rules::MoveToText(rr, move, false, rules::NotationSettings{});
             })) {
            if (!line.empty()) line += ' ';
            line += move;
        }
        EXPECT_EQ(e.Nodes, c.Nodes) << int(c.Kind) << " " << c.Depth;
        EXPECT_EQ(best.Score, c.Score) << int(c.Kind) << " " << c.Depth;
        EXPECT_EQ(line, c.Line) << int(c.Kind) << " " << c.Depth;
    }
}

}  // namespace
}  // namespace tvx::engine
