#include "app/core/speedmark.h"

#include <algorithm>
#include <array>
#include <vector>

#include "rules/rules.h"
#include "support/clock.h"
#include "support/inifile.h"

namespace tvx::app {

namespace {

constexpr uint64_t BatchSize = 100;

// Runs batches of BatchSize operations until at least minimumMs (and at least one millisecond,
// so the rate is defined) have passed; returns the operations per second.
template <class Batch>
uint64_t OperationsPerSecond(const MillisecondClock& now, uint64_t minimumMs, Batch&& batch) {
    const uint64_t start = now();
    const uint64_t minimum = std::max<uint64_t>(minimumMs, 1);
    uint64_t batches = 0;
    uint64_t elapsed = 0;
    do {
        batch();
        ++batches;
        elapsed = now() - start;
    } while (elapsed < minimum);
    return batches * BatchSize * 1000 / elapsed;
}

std::string RateLine(uint64_t perSecond, const char* what) {
    return support::FormatGroupedInteger(static_cast<int64_t>(perSecond)) + " " + what + " / sec\n";
}

}  // namespace

std::string CalculateSpeedMark(rules::Rules& rules, const MillisecondClock& clock,
                               uint64_t minimumMs) {
    const MillisecondClock now = clock ? clock : MillisecondClock(support::SteadyMilliseconds);
    const rules::Position saved = rules.Current;
    const rules::UndoFields undo = rules::UndoFields::Of(saved);
    const bool explosion = rules.Kind() == rules::GameKind::Explosion;

    // 1. What the measurements overwrite besides the position: the generator's results and the
    //    list the program may still be showing.
    const rules::GeneratorState savedGen = rules.Gen;
    const int savedCount = std::clamp(rules.Gen.GenMoveCount, 0, rules::MaxMoves);
    const std::vector<uint8_t> savedList(rules.List,
                                         rules.List + (savedCount << rules.Geo.MoveSizeLog));
    const bool savedWriteMoves = rules.WriteMoves;
    rules.WriteMoves = true;

    // 2. Move generation: the same position every time.
    const uint64_t generations = OperationsPerSecond(now, minimumMs, [&rules] {
        for (uint64_t i = 0; i < BatchSize; ++i)
            rules.GenerateMoves();
    });

    // 3. Make and take back the first legal move, the way the search does: explosions cannot
    //    be taken back, so their board comes from the copy.
    rules.GenerateMoves();
    rules.LegalMoves(false);
    uint64_t doBack = 0;
    if (rules.MoveCount() > 0) {
        alignas(8) std::array<uint8_t, rules::MaxMoveBytes> move{};
        std::copy_n(rules.MoveAt(0), rules.Geo.MoveSize, move.begin());
        doBack = OperationsPerSecond(now, minimumMs, [&] {
            for (uint64_t i = 0; i < BatchSize; ++i) {
                rules.MakeMove(move.data());
                if (explosion) {
                    rules.CopyPosition(saved, rules.Current);
                } else {
                    rules.UnmakeMove(move.data());
                    undo.RestoreInto(rules.Current);
                }
            }
        });
    }

    // 4. Everything back as it was.
    rules.CopyPosition(saved, rules.Current);
    rules.Gen = savedGen;
    std::copy(savedList.begin(), savedList.end(), rules.List);
    rules.WriteMoves = savedWriteMoves;

    return RateLine(generations, "move generations") + RateLine(doBack, "do-back move");
}

}  // namespace tvx::app
