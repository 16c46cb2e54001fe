// tvx-bookgen PROGRAM_DIR
//
// Builds the opening book's table file ECO/ECO.dat and its name list ECO/ECONames.txt from the
// opening list ECO/ECO.txt beneath PROGRAM_DIR, as the engine does on its first use of the
// book. Made by the build, the files come with an installed program, whose folder is not
// writable: it reads them instead of building the book again at every start.

#include <cstdio>
#include <filesystem>

#include "engine/book.h"
#include "rules/rules.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tvx-bookgen PROGRAM_DIR\n");
        return 2;
    }
    const tvx::engine::BookFiles files = tvx::engine::BookFiles::InProgramDir(argv[1]);
    // Built afresh: an old table must not be read back.
    std::error_code ignored;
    std::filesystem::remove(files.BookFile, ignored);
    tvx::rules::Rules rules;
    rules.SetupGame(tvx::rules::GameKind::Chess,
                    tvx::rules::Preset(tvx::rules::GameKind::Chess, 0));
    tvx::engine::OpeningBook book;
    const tvx::engine::BookLoadResult result = book.LoadBook(rules, files);
    if (!result.Report.empty()) std::fprintf(stderr, "tvx-bookgen: %s", result.Report.c_str());
    if (result.Source != tvx::engine::BookSource::EcoText || book.PositionCount() == 0 ||
        !std::filesystem::exists(files.BookFile, ignored) ||
        !std::filesystem::exists(files.EcoNames, ignored)) {
        std::fprintf(stderr, "tvx-bookgen: no book was built from %s\n",
                     files.EcoText.string().c_str());
        return 1;
    }
    std::printf("tvx-bookgen: %s\n", book.EcoPositionsText().c_str());
    return 0;
}
