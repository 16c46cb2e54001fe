#pragma once

#include <filesystem>

namespace tvx::support {

// The folder of the running executable: the program directory, beside which the data folders
// (ECO/, Graphics/, ...) and the settings file live. The current folder when the executable's
// path cannot be found.
std::filesystem::path ProgramDirectory();

}  // namespace tvx::support
