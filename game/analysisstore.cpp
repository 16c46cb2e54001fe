/*
 * Turns an analysis, a position and the engine's lines, into one block of bytes and back. Saving
 * sizes the whole block first, fills in the position, then a fixed-size record for each line, and
 * writes it in one call. Loading works on locals and changes the caller's position and list only
 * once every check has passed. Autosave is a callback placed in the line list that runs the same
 * save.
 */
#include "game/analysisstore.h"

#include "support/bytes.h"

#include <algorithm>
#include <vector>

namespace tvx::game {

namespace {

// Byte offsets of the position's fields.
constexpr size_t BoardAt = 0, KeyAt = 512, LockAt = 516, LongDrawAt = 520, PlyAt = 524,
                 SideAt = 528, CapturedAt = 532, EpAt = 672, CastlingAt = 676;
// In a stored line record, the byte after the selective depth repeats the move count.
constexpr size_t LengthCopyAt = 15;

}  // namespace

void WriteAnalysisPosition(const rules::Position& p,
                           std::span<uint8_t, AnalysisPositionBytes> out) {
    // Bytes 673 to 675, between the one-byte EpSquare and Castling, belong to no field. Clearing
    // the block first makes them zero, so equal positions give equal bytes.
    std::fill(out.begin(), out.end(), uint8_t{0});
    for (size_t i = 0; i < p.Board.size(); ++i)
        out[BoardAt + i] = static_cast<uint8_t>(p.Board[i]);
    support::WriteU32(&out[KeyAt], p.HashKey);
    support::WriteU32(&out[LockAt], p.HashLock);
    support::WriteU32(&out[LongDrawAt], p.LongDraw);
    support::WriteU32(&out[PlyAt], static_cast<uint32_t>(p.Ply));
    support::WriteU32(&out[SideAt], static_cast<uint32_t>(p.SideToMove));
    for (size_t i = 0; i < p.Captured.size(); ++i)
        support::WriteU32(&out[CapturedAt + 4 * i], static_cast<uint32_t>(p.Captured[i]));
    out[EpAt] = p.EpSquare;
    for (size_t i = 0; i < 4; ++i)
        out[CastlingAt + i] = p.Castling[i];
}

rules::Position ReadAnalysisPosition(std::span<const uint8_t, AnalysisPositionBytes> in) {
    rules::Position p;
    for (size_t i = 0; i < p.Board.size(); ++i)
        p.Board[i] = static_cast<int8_t>(in[BoardAt + i]);
    p.HashKey = support::ReadU32(&in[KeyAt]);
    p.HashLock = support::ReadU32(&in[LockAt]);
    p.LongDraw = support::ReadU32(&in[LongDrawAt]);
    // The value went out through uint32_t, so a negative Ply survives: -1 is stored as FFFFFFFF
    // and this cast restores it.
    p.Ply = static_cast<int32_t>(support::ReadU32(&in[PlyAt]));
    // A side other than 0 or 1 would index outside the tables that are kept per side.
    p.SideToMove = static_cast<int32_t>(support::ReadU32(&in[SideAt]) & 1);
    for (size_t i = 0; i < p.Captured.size(); ++i)
        p.Captured[i] = static_cast<int32_t>(support::ReadU32(&in[CapturedAt + 4 * i]));
    p.EpSquare = in[EpAt];
    for (size_t i = 0; i < 4; ++i)
        p.Castling[i] = in[CastlingAt + i];
    return p;
}

bool SaveAnalysis(const std::filesystem::path& file, const rules::Position& position,
                  const engine::LineList& lines, const support::RetryPrompt& prompt) {
    // Three lines give 680 + 3 * 128 = 1064 bytes, with the second record at 808; an empty list
    // leaves the position alone.
    std::string bytes(AnalysisPositionBytes + engine::LineRecord::Size * lines.Count(), '\0');
    auto* data = reinterpret_cast<uint8_t*>(bytes.data());
    WriteAnalysisPosition(position,
                          std::span<uint8_t, AnalysisPositionBytes>(data, AnalysisPositionBytes));
    for (int i = 0; i < lines.Count(); ++i) {
        uint8_t* record =
            data + AnalysisPositionBytes + engine::LineRecord::Size * static_cast<size_t>(i);
        lines[i].Write(record);
        record[LengthCopyAt] = lines[i].Length;  // the file keeps the move count twice
    }
    return support::WriteWholeFile(file, bytes, prompt);
}

std::string LoadAnalysis(const std::filesystem::path& file, const rules::Rules& rules,
                         rules::Position& position, engine::LineList& lines,
                         const support::RetryPrompt& prompt) {
    const std::optional<std::string> content = support::ReadWholeFile(file, prompt);
    if (!content) return "Cannot read " + file.string();
    // The fixed-size span below does not check the length itself, and the subtraction that gives
    // count would wrap around for a smaller file.
    if (content->size() < AnalysisPositionBytes) {
        return file.string() + " is no analysis file: it is shorter than a position";
    }
    const auto* data = reinterpret_cast<const uint8_t*>(content->data());
    const rules::Position read = ReadAnalysisPosition(
        std::span<const uint8_t, AnalysisPositionBytes>(data, AnalysisPositionBytes));
    // The cells off the board show the board's shape: it must be the current game's.
    for (size_t i = 0; i < read.Board.size(); ++i) {
        const bool off = rules.EmptyBoard[i] == rules::OffBoard;
        // Both directions count: a hole where the game has a cell, and a cell where it has a hole.
        // Pieces are not compared.
        if (off != (read.Board[i] == rules::OffBoard)) {
            return file.string() + " holds an analysis of another game or board size";
        }
    }
    // Whole division drops a partial last record: 1000 bytes leave 320 after the position, which
    // makes 2 records and 64 ignored bytes.
    const size_t count = (content->size() - AnalysisPositionBytes) / engine::LineRecord::Size;
    std::vector<engine::LineRecord> records;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        engine::LineRecord r =
            engine::LineRecord::Read(data + AnalysisPositionBytes + engine::LineRecord::Size * i);
        // A count beyond the record's room would read past its moves.
        r.Length = std::min<uint8_t>(r.Length, engine::LineMoves);
        // The stored selection is not taken over; 0 also suits a record whose Length was just cut.
        r.SelectedMove = 0;
        records.push_back(r);
    }
    position = read;
    lines.Assign(std::move(records));
    return {};
}

std::filesystem::path AutosaveFile(const std::filesystem::path& programDir) {
    return programDir / "Analysis" / "Autosave.dat";
}

void BindAutosave(engine::LineList& lines, const rules::Position& position,
                  const std::filesystem::path& programDir) {
    // The path is fixed here, but position and lines are captured by reference, so each save
    // stores what they hold at that moment. The callback sits in the list it refers to, so moving
    // the list would leave it pointing at the old object.
    lines.Autosave = [&lines, &position, file = AutosaveFile(programDir)] {
        SaveAnalysis(file, position, lines);
    };
}

}  // namespace tvx::game
