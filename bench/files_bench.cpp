// Game files: games per second of reading and of writing a file of master games, and the bytes
// its records take.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/currentgame.h"
#include "game/pgnreader.h"
#include "game/writer.h"
#include "support/file.h"

namespace {

using namespace tvx;

// The master games of the reference data (1,575 games, 140,452 moves); none when the folder is
// not there.
const std::string& MasterGames() {
    // The static is filled on the first call, so the file is read once and both benchmarks share
    // the text. They call this before their timed loops.
    static const std::string text = [] {
        const std::filesystem::path file =
            std::filesystem::path(TVX_REFDATA_DIR) / "pgn" / "carlsen_pgnmentor.pgn";
        // A file that cannot be read gives an empty text, which the callers report as missing
        // data.
        return support::ReadWholeFile(file).value_or(std::string());
    }();
    return text;
}

struct Loaded {
    // The order of the members matters: Game is built from Rules and Host, so both must be
    // declared before it.
    std::unique_ptr<rules::Rules> Rules = std::make_unique<rules::Rules>();
    game::GameHost Host;
    game::CurrentGame Game{*Rules, Host};
};

void BM_ReadPgn(benchmark::State& state) {
    const std::string& text = MasterGames();
    if (text.empty()) {
        state.SkipWithError("reference data not found");
        return;
    }
    int64_t games = 0;
    for (auto _ : state) {
        // A fresh game list each round makes Count() this round's games alone. Building and
        // destroying it is timed too.
        Loaded loaded;
        game::PgnReader reader(loaded.Game);
        reader.ReadGames(text, false);
        games += loaded.Game.Games.Count();
    }
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ReadPgn)->Unit(benchmark::kMillisecond);

void BM_WritePgn(benchmark::State& state) {
    const std::string& text = MasterGames();
    if (text.empty()) {
        state.SkipWithError("reference data not found");
        return;
    }
    // Loading happens once outside the loop, so only writing is measured.
    Loaded loaded;
    game::PgnReader reader(loaded.Game);
    reader.ReadGames(text, false);
    game::GameCollection& games = loaded.Game.Games;
    int64_t written = 0;
    for (auto _ : state) {
        game::GameWriter writer;
        size_t bytes = 0;
        for (int i = 0; i < games.Count(); ++i)
            bytes += writer.WriteGame(games.Game(i), false).size();
        // Using the sum keeps the compiler from dropping the writing as unused work.
        benchmark::DoNotOptimize(bytes);
        // 1,575 games written in 4 rounds count as 6,300.
        written += games.Count();
    }
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WritePgn)->Unit(benchmark::kMillisecond);

}  // namespace
