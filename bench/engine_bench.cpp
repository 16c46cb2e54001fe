// Search speed: nodes per second of fixed-depth searches.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/search.h"
#include "rules/positiontext.h"

namespace {

using namespace tvx;

// Time here is a count of calls: the first 999 give 0 and the 1000th gives 1. The search thus sees
// the same clock on a fast and a slow machine.
struct QuietHost : engine::EngineHost {
    uint64_t Tick = 0;
    uint64_t TickMs() override { return ++Tick / 1000; }
};

void SearchBench(benchmark::State& state, rules::GameKind kind, int slot, const char* fen,
                 int depth) {
    auto r = std::make_unique<rules::Rules>();
    rules::TGameOpt opt = rules::Preset(kind, slot);
    if (fen == nullptr) {
        r->SetupGame(kind, opt);
    } else {
        size_t pos = 0;
        std::string messages;
        rules::TextToPosition(*r, kind, opt, fen, pos, messages);
    }
    r->ResetRepetitions(r->Current);
    QuietHost host;
    // The callback answers a fixed 2^32 instead of asking the machine.
    engine::TranspositionTable table(nullptr, [] { return uint64_t{1} << 32; });
    table.UpdateHashMemoryLimit();
    table.AllocateHash(1 << 20);
    engine::Engine e(*r, table, host);
    uint64_t nodes = 0;
    for (auto _ : state) {
        // Without clearing, later rounds would find the results of earlier ones and search fewer
        // nodes. The clearing is part of the measured time.
        table.ClearHash();
        e.SearchToDepth(depth);
        nodes += e.Nodes;
    }
    // kIsRate divides the total over all rounds by the elapsed time.
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_SearchChessStart(benchmark::State& s) {
    SearchBench(s, rules::GameKind::Chess, 0, nullptr, 6);
}
// A middlegame position, searched one ply less deep than the start position.
void BM_SearchKiwipete(benchmark::State& s) {
    SearchBench(s, rules::GameKind::Chess, 0,
                "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5);
}
void BM_SearchEnglishDraughts(benchmark::State& s) {
    SearchBench(s, rules::GameKind::Draughts, 1, nullptr, 9);
}
BENCHMARK(BM_SearchChessStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKiwipete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEnglishDraughts)->Unit(benchmark::kMillisecond);

}  // namespace
