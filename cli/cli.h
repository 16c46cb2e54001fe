#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tvx::cli {

// Exit codes of tavlix-cli.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;  // bad arguments

class OptionReader;

// A command run by a function of the caller's: the diagram command, which draws with Qt, lives
// in tavlix-diagram so that tavlix-cli's other commands run without loading Qt's libraries.
using CommandFunction = int (*)(OptionReader& options, std::ostream& out);

// Runs one tavlix-cli command: args are the words after the program name. Output goes to out,
// messages about bad arguments to err. Returns the exit code. The diagram command runs
// `diagram`; without it that command is reported as not available here.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           CommandFunction diagram = nullptr);

// The name of the program beside tavlix-cli that draws diagrams.
inline constexpr const char* DiagramProgram = "tavlix-diagram";

}  // namespace tvx::cli
