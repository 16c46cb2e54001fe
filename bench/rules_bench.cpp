// Throughput of the rules core: set-up of a game and make/unmake with key updates.
#include <benchmark/benchmark.h>

#include <memory>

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
        const Position& p = r->Current;
        const uint32_t key = p.HashKey, lock = p.HashLock, longDraw = p.LongDraw;
        const uint8_t ep = p.EpSquare;
        const auto castling = p.Castling;
        r->MakeMove(bytes);
        r->SwitchSide();
        benchmark::DoNotOptimize(r->Current.HashKey);
        r->SwitchSide();
        r->UnmakeMove(bytes);
        r->Current.HashKey = key;
        r->Current.HashLock = lock;
        r->Current.LongDraw = longDraw;
        r->Current.EpSquare = ep;
        r->Current.Castling = castling;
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
