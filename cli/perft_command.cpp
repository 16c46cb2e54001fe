/*
 * Counts the positions reached by playing legal moves to a given depth and reports the total, the
 * time and the rate. With --divide it plays each root move itself, counts below it and prints one
 * line per move, and the total is the sum of those lines.
 */
#include <chrono>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/position_options.h"
#include "rules/notation.h"
#include "rules/perft.h"

namespace tvx::cli {

int PerftCommand(OptionReader& options, std::ostream& out) {
    auto r = ReadPosition(options, out);
    const int depth = static_cast<int>(options.Integer("depth", 1, 64).value_or(1));
    const bool divide = options.Switch("divide").value_or(false);
    options.Finish();

    rules::Perft perft(*r);
    const auto started = std::chrono::steady_clock::now();
    uint64_t nodes = 0;
    if (!divide) {
        nodes = perft.Count(depth);
    } else {
        // The root moves with their texts first (the texts look at the root list), then the
        // count below each.
        GenerateLegalMovesWithMarks(*r);
        const int n = r->MoveCount();
        const size_t size = static_cast<size_t>(r->Geo.MoveSize);
        // The root moves are copied because counting works on the same Rules object, whose move
        // list need not still hold them.
        std::vector<uint8_t> moves(r->MoveAt(0), r->MoveAt(0) + n * size);
        std::vector<std::string> texts;
        for (int i = 0; i < n; ++i) {
            texts.push_back(rules::MoveToText(*r, r->MoveAt(i), false, rules::NotationSettings{}));
        }
        for (int i = 0; i < n; ++i) {
            const rules::Position saved = r->Current;
            r->MakeMove(&moves[i * size]);
            r->SwitchSide();
            // The root move used up one ply. At depth 1 this asks for depth 0; the option's lower
            // limit of 1 keeps it from going negative.
            const uint64_t below = perft.Count(depth - 1);
            r->CopyPosition(saved, r->Current);
            out << texts[i] << " " << below << "\n";
            nodes += below;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    out << "nodes " << nodes << "\n";
    out << "time " << seconds << "\n";
    // A run too short for the clock to measure reports 0 instead of dividing by zero.
    out << "nps " << (seconds > 0 ? static_cast<uint64_t>(nodes / seconds) : 0) << "\n";
    return ExitOk;
}

}  // namespace tvx::cli
