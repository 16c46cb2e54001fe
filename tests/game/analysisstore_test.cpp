/*
 * Checks that a saved analysis, one position followed by its engine lines, comes back unchanged
 * and that bad files are refused. The tests fix the byte layout as 680 bytes for the position and
 * then 128 bytes per line record, with a placeholder as record 0. They write files through
 * SaveAnalysis, cut or damage them on disk, and read them back through LoadAnalysis, whose empty
 * result means success. The last two cover a save that cannot succeed and the autosave made as
 * lines are added.
 */
#include "game/analysisstore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace tvx::game {
namespace {

namespace fs = std::filesystem;

// The folder is named after the process, so test processes running at the same time do not
// collide. Within one process every instance has the same path, so only one may be alive at a
// time.
struct TempDir {
    fs::path Path = fs::temp_directory_path() / ("tvx-analysis-" + std::to_string(::getpid()));
    TempDir() {
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempDir() { fs::remove_all(Path); }
};

std::unique_ptr<rules::Rules> Chess() {
    auto r = std::make_unique<rules::Rules>();
    r->SetupGame(rules::GameKind::Chess, rules::Preset(rules::GameKind::Chess, 0));
    return r;
}

// The moves are numbered from 3, so move i must read back as i + 3; with length 56 the last one,
// Moves[55], is 58.
engine::LineRecord Line(int16_t score, uint8_t length) {
    engine::LineRecord l;
    l.ElapsedMs = 1234;
    l.Nodes = 99;
    l.Score = score;
    l.Bound = 1;
    l.Length = length;
    l.Reason = engine::LeafDepth;
    l.Depth = 7;
    l.SelectiveDepth = 12;
    for (int i = 0; i < length; ++i)
        l.Moves[static_cast<size_t>(i)] = static_cast<uint16_t>(i + 3);
    return l;
}

void Resize(const fs::path& file, size_t size) {
    fs::resize_file(file, size);
}

TEST(AnalysisStore, SavesAndLoadsPositionAndLines) {
    TempDir dir;
    auto r = Chess();
    rules::Position position = r->Start;
    position.Ply = 7;
    position.CapturedOf(-3) = 2;
    position.EpSquare = 44;
    engine::LineList lines;
    // Record 0 is a default record, standing where the placeholder goes; the two real lines are
    // records 1 and 2.
    lines.Assign({engine::LineRecord{}, Line(35, 3), Line(-12, 56)});
    const fs::path file = dir.Path / "a.dat";
    ASSERT_TRUE(SaveAnalysis(file, position, lines));
    // Three records give 680 + 384 = 1064 bytes, so the placeholder is written to the file as
    // well.
    EXPECT_EQ(fs::file_size(file), 680u + 3 * 128u);
    {
        // The stored layout: the side at 528, the hand count of code -3 at 600 - 12, a line's
        // move count twice.
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(static_cast<uint8_t>(bytes[524]), 7);
        EXPECT_EQ(static_cast<uint8_t>(bytes[588]), 2);
        EXPECT_EQ(static_cast<uint8_t>(bytes[672]), 44);
        // Record 1 starts at 680 + 128 = 808, so its two copies of the move count are at 819 and
        // 823.
        EXPECT_EQ(static_cast<uint8_t>(bytes[680 + 128 + 11]), 3);
        EXPECT_EQ(static_cast<uint8_t>(bytes[680 + 128 + 15]), 3);
    }
    rules::Position loaded;
    engine::LineList read;
    EXPECT_EQ(LoadAnalysis(file, *r, loaded, read), "");
    EXPECT_TRUE(r->PositionsEqual(loaded, position));
    EXPECT_EQ(loaded.CapturedOf(-3), 2);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read[1].Score, 35);
    EXPECT_EQ(read[2].Length, 56);
    EXPECT_EQ(read[2].Moves[55], 58);

    // Exactly a position: no lines; a size between records: the whole records only.
    Resize(file, 680);
    EXPECT_EQ(LoadAnalysis(file, *r, loaded, read), "");
    EXPECT_EQ(read.Count(), 1);  // the placeholder alone
    ASSERT_TRUE(SaveAnalysis(file, position, lines));
    // The size leaves two whole records and 100 bytes of a third; the incomplete one is dropped
    // without an error.
    Resize(file, 680 + 2 * 128 + 100);
    EXPECT_EQ(LoadAnalysis(file, *r, loaded, read), "");
    EXPECT_EQ(read.Count(), 2);
}

TEST(AnalysisStore, RefusesShortFilesAndOtherBoards) {
    TempDir dir;
    auto chess = Chess();
    auto draughts = std::make_unique<rules::Rules>();
    draughts->SetupGame(rules::GameKind::Draughts, rules::Preset(rules::GameKind::Draughts, 0));
    engine::LineList lines;
    lines.Assign({Line(1, 1)});
    const fs::path file = dir.Path / "b.dat";
    ASSERT_TRUE(SaveAnalysis(file, draughts->Start, lines));

    rules::Position position = chess->Start;
    engine::LineList kept;
    kept.Assign({Line(5, 2), Line(6, 2)});
    EXPECT_NE(LoadAnalysis(file, *chess, position, kept).find("another game"), std::string::npos);
    Resize(file, 679);
    // The draughts rules match the file here, so the refusal can only come from the one byte
    // missing from the position.
    EXPECT_NE(LoadAnalysis(file, *draughts, position, kept).find("shorter"), std::string::npos);
    EXPECT_NE(LoadAnalysis(dir.Path / "missing.dat", *chess, position, kept), "");
    // Nothing was taken over.
    EXPECT_TRUE(chess->PositionsEqual(position, chess->Start));
    EXPECT_EQ(kept.Count(), 2);

    // Damaged files never read out of bounds.
    ASSERT_TRUE(SaveAnalysis(file, chess->Start, kept));
    std::ifstream in(file, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint32_t seed = 7;
    for (int round = 0; round < 200; ++round) {
        std::string bad = good;
        for (int k = 0; k < 8; ++k) {
            // The unsigned arithmetic wraps in a defined way and the seed is fixed, so every run
            // damages the same bytes and a failure can be repeated.
            seed = seed * 1103515245 + 12345;
            bad[(seed >> 8) % bad.size()] = static_cast<char>(seed >> 24);
        }
        // The good file has 680 + 2 * 128 = 936 bytes, so the remainder is taken modulo 257 and
        // the new size lies between 680 and 936. The position is always complete, while the lines
        // may be cut anywhere.
        bad.resize(680 + (seed >> 4) % (bad.size() - 679));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
        engine::LineList any;
        // The result is ignored because a damaged file may be either refused or loaded; what
        // matters is that no line claims more moves than a record can hold.
        LoadAnalysis(file, *chess, position, any);
        for (int i = 0; i < any.Count(); ++i)
            EXPECT_LE(any[i].Length, engine::LineMoves);
    }
}

TEST(AnalysisStore, AFailedSaveKeepsWhatWasThereAndSaysSo) {
    TempDir dir;
    auto r = Chess();
    engine::LineList lines;
    // The name is taken by a folder with something in it: the new content cannot take its
    // place, the folder stays, no temporary file is left behind, and every retry is offered.
    const fs::path taken = dir.Path / "taken.dat";
    fs::create_directories(taken / "inside");
    int asked = 0;
    const bool saved = SaveAnalysis(taken, r->Start, lines, [&asked](const std::string& problem) {
        EXPECT_NE(problem.find("taken.dat"), std::string::npos);
        // Answers true twice and false the third time, so the save is tried three times before it
        // gives up.
        return ++asked < 3;
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(fs::is_directory(taken / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator{}), 1);
}

TEST(AnalysisStore, APeriodOfZeroSavesEveryLine) {
    TempDir dir;
    fs::create_directories(dir.Path / "Analysis");
    auto r = Chess();
    const rules::Position position = r->Start;
    engine::LineList lines;
    BindAutosave(lines, position, dir.Path);
    lines.AutosaveEnabled = true;
    lines.AutosaveMs = 0;
    engine::LineSource source;
    source.RootPosition = &position;
    // The move list has to be filled before MoveAt(0) can supply a root move.
    r->GenerateMoves();
    r->LegalMoves(false);
    source.RootMoveRecord = r->MoveAt(0);
    for (int line = 1; line <= 2; ++line) {
        lines.AddLine(*r, nullptr, source);
        // The count includes the placeholder: 936 bytes after the first line and 1064 after the
        // second.
        EXPECT_EQ(fs::file_size(AutosaveFile(dir.Path)), 680u + 128u * (line + 1));
    }
}

}  // namespace
}  // namespace tvx::game
