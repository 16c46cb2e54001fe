// Throughput of the rules core: set-up of a game, make/unmake with key updates, generation with
// the legality filter, the listing and the single-move questions of game files, and perft.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "rules/chessquery.h"
#include "rules/perft.h"
#include "rules/positiontext.h"
#include "rules/rules.h"

namespace {

using namespace tvx::rules;

void BM_SetupGame(benchmark::State& state) {
    auto r = std::make_unique<Rules>();
    const auto kind = static_cast<GameKind>(state.range(0));
    for (auto _ : state) {
        r->SetupGame(kind, Preset(kind, 0));
        benchmark::DoNotOptimize(r->Start.HashKey);
    }
}
BENCHMARK(BM_SetupGame)->DenseRange(1, 6);

// A knight move out and back with the search's save/restore of the five fields.
void BM_MakeUnmakePieceMove(benchmark::State& state) {
    auto r = std::make_unique<Rules>();
    r->SetupGame(GameKind::Chess, Preset(GameKind::Chess, 0));
    PieceMove m;
    m.From = static_cast<uint8_t>(r->SquareFromName("g1"));
    m.To = static_cast<uint8_t>(r->SquareFromName("f3"));
    m.Piece = 2;
    const uint8_t* bytes = MoveBytes(m);
    for (auto _ : state) {
        const UndoFields undo = UndoFields::Of(r->Current);
        r->MakeMove(bytes);
        r->SwitchSide();
        benchmark::DoNotOptimize(r->Current.HashKey);
        r->SwitchSide();
        r->UnmakeMove(bytes);
        undo.RestoreInto(r->Current);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeUnmakePieceMove);

void BM_ComputeKey(benchmark::State& state) {
    auto r = std::make_unique<Rules>();
    r->SetupGame(GameKind::Chess, Preset(GameKind::Chess, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(r->ComputeKeyValue(r->Current));
}
BENCHMARK(BM_ComputeKey);

}  // namespace

namespace {

// The start position and a middlegame with many captures, checks and castling.
const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
};

// One generation with the legality filter, the work done at every node of a perft or of the
// search root.
void BM_GenerateAndFilter(benchmark::State& state) {
    auto r = std::make_unique<Rules>();
    TGameOpt opt = Preset(GameKind::Chess, 0);
    size_t pos = 0;
    std::string messages;
    TextToPosition(*r, GameKind::Chess, opt, Positions[state.range(0)], pos, messages);
    for (auto _ : state) {
        r->GenerateMoves();
        r->LegalMoves(false);
        benchmark::DoNotOptimize(r->MoveCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateAndFilter)->Arg(0)->Arg(1);

// What a game file's reader and writer ask of each position: every legal move listed
// (ListLegalMoves), and the single questions answered without listing them all (the move at an
// index, the moves of one piece kind onto a square), each with the reading of the board.
std::unique_ptr<Rules> BenchPosition(int which) {
    auto r = std::make_unique<Rules>();
    TGameOpt opt = Preset(GameKind::Chess, 0);
    size_t pos = 0;
    std::string messages;
    TextToPosition(*r, GameKind::Chess, opt, Positions[which], pos, messages);
    return r;
}

void BM_ListLegalMoves(benchmark::State& state) {
    auto r = BenchPosition(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        r->ListLegalMoves();
        benchmark::DoNotOptimize(r->MoveCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListLegalMoves)->Arg(0)->Arg(1);

void BM_QueryMoveAt(benchmark::State& state) {
    auto r = BenchPosition(static_cast<int>(state.range(0)));
    r->ListLegalMoves();
    const int count = r->MoveCount();
    int index = 0;
    for (auto _ : state) {
        ChessQuery query(*r);
        PieceMove move;
        benchmark::DoNotOptimize(query.MoveAt(index, move));
        index = index + 1 < count ? index + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueryMoveAt)->Arg(0)->Arg(1);

void BM_QueryMovesTo(benchmark::State& state) {
    auto r = BenchPosition(static_cast<int>(state.range(0)));
    r->ListLegalMoves();
    std::vector<PieceMove> moves;
    for (int i = 0; i < r->MoveCount(); ++i)
        moves.push_back(r->PieceMoveAt(i));
    size_t next = 0;
    std::array<IndexedMove, ChessQuery::MaxFound> found;
    for (auto _ : state) {
        const PieceMove& m = moves[next];
        ChessQuery query(*r);
        benchmark::DoNotOptimize(query.MovesTo(std::abs(m.Piece), m.To, found));
        next = next + 1 < moves.size() ? next + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueryMovesTo)->Arg(0)->Arg(1);

}  // namespace

namespace {

// Perft: generation, legality, make and unmake over the whole legal-move tree; nodes per second
// counts the leaves. The depths are the nearest to a second each (the next lower chess depths
// take a tenth of one); the chess ones are those usually compared between programs.
void PerftBench(benchmark::State& state, GameKind kind, const char* fen, int depth) {
    auto r = std::make_unique<Rules>();
    TGameOpt opt = Preset(kind, 0);
    if (fen == nullptr) {
        r->SetupGame(kind, opt);
    } else {
        size_t pos = 0;
        std::string messages;
        TextToPosition(*r, kind, opt, fen, pos, messages);
    }
    Perft perft(*r);
    uint64_t nodes = 0;
    for (auto _ : state)
        nodes += perft.Count(depth);
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_PerftChessStart(benchmark::State& s) {
    PerftBench(s, GameKind::Chess, nullptr, 6);
}
void BM_PerftKiwipete(benchmark::State& s) {
    PerftBench(s, GameKind::Chess,
               "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5);
}
void BM_PerftShogiStart(benchmark::State& s) {
    PerftBench(s, GameKind::Shogi, nullptr, 5);
}
BENCHMARK(BM_PerftChessStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftKiwipete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftShogiStart)->Unit(benchmark::kMillisecond);

}  // namespace
