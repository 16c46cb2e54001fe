#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tvx::cli {

// Exit codes of tavlix-cli.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;  // bad arguments

// Runs one tavlix-cli command: args are the words after the program name. Output goes to out,
// messages about bad arguments to err. Returns the exit code.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tvx::cli
