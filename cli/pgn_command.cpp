// tavlix-cli pgn: reads a game file, prints the reader's messages and writes the games back.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>

#include "cli/cli.h"
#include "cli/commands.h"
#include "game/currentgame.h"
#include "game/pgnreader.h"
#include "game/writer.h"
#include "support/file.h"

namespace tvx::cli {

namespace {

// Measured on the steady clock, so a change of the system time cannot distort it.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rounded to a whole number; zero elapsed time gives "0" rather than a division by zero.
std::string PerSecond(double count, double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(0) << (seconds > 0 ? count / seconds : 0.0);
    return text.str();
}

// Moves of a tree, every alternative counted.
int64_t CountMoves(const game::MoveList* first) {
    // An explicit stack replaces recursion, so a long game cannot exhaust the call stack. A list
    // of two alternatives, one of them followed by a single move, counts 3. Null lists are
    // skipped, so a game without moves counts 0.
    int64_t count = 0;
    std::vector<const game::MoveList*> pending{first};
    while (!pending.empty()) {
        const game::MoveList* list = pending.back();
        pending.pop_back();
        if (list == nullptr) continue;
        for (const game::MoveNode& node : list->Entries) {
            ++count;
            pending.push_back(node.Next.get());
        }
    }
    return count;
}

}  // namespace

int PgnCommand(OptionReader& options, std::ostream& out) {
    // Read before the positional word: in "--out a.pgn b.pgn" the name a.pgn would otherwise be
    // taken as the input file.
    const std::optional<std::string> outFile = options.Text("out");
    const bool stats = options.Switch("stats").value_or(false);
    const std::optional<std::string> inFile = options.Positional();
    options.Finish();
    if (!inFile) throw UsageError("pgn needs the name of a game file");

    std::optional<support::FileText> text = support::ReadFileText(*inFile);
    if (!text) {
        out << "cannot read " << *inFile << "\n";
        return ExitFailure;
    }
    // Lower-cased so that ".PDN" selects the same reading mode as ".pdn".
    std::string extension = std::filesystem::path(*inFile).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    auto rules = std::make_unique<rules::Rules>();
    game::GameHost host;
    game::CurrentGame current(*rules, host);
    game::PgnReader reader(current);
    const auto readStart = std::chrono::steady_clock::now();
    // The text the reader has left behind is held in the games now: its memory goes back.
    reader.Progress = [&text](size_t done, size_t) {
        text->Release(done);
        return true;
    };
    reader.ReadGames(text->View(), extension == ".pdn");
    const double readSeconds = SecondsSince(readStart);
    // The Progress callback refers to text, so the reader must not read again after this.
    text.reset();
    if (!reader.Messages().Empty()) out << reader.Messages().Text() << "\n";

    // Every game is written, each from its own record, and goes out at once.
    std::ofstream file;
    // Binary mode keeps the line ends exactly as the writer produced them.
    if (outFile) file.open(*outFile, std::ios::binary);
    // Games go to the --out file if one is named, nowhere with --stats alone, and otherwise to the
    // normal output.
    std::ostream* target = outFile ? &file : stats ? nullptr : &out;
    game::GameWriter writer;
    int64_t moves = 0;
    const int count = current.Games.Count();
    const auto writeStart = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        game::TGame& g = current.Games.Game(i);
        // Done even without a target, so that --stats still has a writing time to measure.
        const std::string written = writer.WriteGame(g, false);
        if (target != nullptr) *target << written;
        // Counting runs inside the timed loop, so the write time includes it.
        moves += CountMoves(g.FirstMoves.get());
    }
    // Closing flushes what is still buffered, so the check below catches late write errors as well
    // as a failed open.
    if (outFile) file.close();
    const double writeSeconds = SecondsSince(writeStart);
    if (outFile && !file) {
        out << "cannot write " << *outFile << "\n";
        return ExitFailure;
    }
    if (stats) {
        // The fixed format with three decimals stays in force on the stream, so it also shapes the
        // write time.
        out << "games " << count << "\n"
            << "moves " << moves << "\n"
            << "read " << std::fixed << std::setprecision(3) << readSeconds << " s, "
            << PerSecond(count, readSeconds) << " games/s\n"
            << "write " << writeSeconds << " s, " << PerSecond(count, writeSeconds) << " games/s\n";
    }
    return ExitOk;
}

}  // namespace tvx::cli
