#pragma once

#include <ostream>

#include "cli/options.h"

namespace tvx::cli {

// tavlix-cli setup: the derived set-up of a game and its start position.
int SetupCommand(OptionReader& options, std::ostream& out);

}  // namespace tvx::cli
