#pragma once

#include <filesystem>
#include <functional>

#include "game/currentgame.h"

namespace tvx::game {

// Opening and saving game files by their extension (compared without regard to case): PGN and
// PDN texts, FEN and EPD files of one position per line, and the legacy draughts game files
// (".DAT", ".DGM"), which are read only. Problems go to the host's message box; file errors to
// its retry question.

// Reads a file into the collection of the current game; true when a game was read. progress,
// when given, follows the reading of PGN and PDN texts as PgnReader::Progress does; a reading
// it stopped keeps the games read so far and sets *cancelled.
bool OpenGameFile(const std::filesystem::path& file, CurrentGame& game,
                  const std::function<bool(size_t done, size_t total)>& progress = {},
                  bool* cancelled = nullptr);

// Writes the collection (the current game when the collection is empty). An existing file is
// replaced or, when the user says "No" (or saveBeforeNewGame is on), added to. True when
// written; the old file is never left half written.
bool SaveGameFile(const std::filesystem::path& file, CurrentGame& game,
                  bool saveBeforeNewGame = false);

}  // namespace tvx::game
