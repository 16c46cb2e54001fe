#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "engine/reports.h"
#include "rules/rules.h"
#include "support/file.h"

namespace tvx::game {

// Analysis files: the analysed position (680 bytes) followed by the engine's lines (128 bytes
// each, in list order), little-endian, no header.
inline constexpr size_t AnalysisPositionBytes = 680;

// The stored form of a position, field by field.
void WriteAnalysisPosition(const rules::Position& p, std::span<uint8_t, AnalysisPositionBytes> out);
rules::Position ReadAnalysisPosition(std::span<const uint8_t, AnalysisPositionBytes> in);

// Writes the position and every line of the list; false when the file could not be written
// (the prompt gave up); an existing file is then left as it was.
bool SaveAnalysis(const std::filesystem::path& file, const rules::Position& position,
                  const engine::LineList& lines, const support::RetryPrompt& prompt = {});

// Reads an analysis file into position and lines. A file shorter than a position, or whose
// board does not have the shape of the current game's board (its off-board cells differ: it
// was saved for another kind or size), is refused: position and lines stay as they were and
// the returned text says why. Bytes after the last whole line are ignored. Empty on success.
std::string LoadAnalysis(const std::filesystem::path& file, const rules::Rules& rules,
                         rules::Position& position, engine::LineList& lines,
                         const support::RetryPrompt& prompt = {});

// Autosave: the line list saves itself with its position to the program folder's
// "Analysis/Autosave.dat" whenever a line is found at the autosave period or later. The list
// and the position must outlive the binding.
std::filesystem::path AutosaveFile(const std::filesystem::path& programDir);
void BindAutosave(engine::LineList& lines, const rules::Position& position,
                  const std::filesystem::path& programDir);

}  // namespace tvx::game
