#pragma once

#include <memory>
#include <ostream>

#include "cli/options.h"
#include "rules/rules.h"

namespace tvx::cli {

// The position a command works on: the start position of the game chosen by --kind, --preset
// and the overrides, or the position text given with --fen (read as that kind). The reader's
// messages, if any, are written to out first (see WriteMessages).
std::unique_ptr<rules::Rules> ReadPosition(OptionReader& options, std::ostream& out);

// Writes reader messages (lines ending in "\n") as "message: <text>" lines.
void WriteMessages(std::ostream& out, const std::string& messages);

// The legal moves of the current position, with the check mark of each filled in.
void GenerateLegalMovesWithMarks(rules::Rules& r);

}  // namespace tvx::cli
