#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tvx::app {

// What the program was asked for on its command line: the start-up switches, the files and
// folders to open, and the warnings to show for parameters it could not use. ShowHelp asks for
// the parameters help once the warnings are shown: it is set by the help option and by any
// illegal parameter, however many there were.
struct CommandLine {
    bool NoHash = false;  // no memory for the hash table at start-up
    bool NoGame = false;  // do not load the games that were open at the end of the last run
    bool ShowHelp = false;
    std::vector<std::filesystem::path> Files;  // existing files and folders, in the given order
    std::vector<std::string> Warnings;         // one message per illegal parameter
};

// Reads the parameters (without the program name) one by one.
//
// A parameter starting with "-" or "/" names an option: the first character goes, blanks are
// ignored and the case does not count, and it matches an option when the shorter of the two
// names is the start of the longer ("-nog", "/NOGAME", "-no game"). The options are tried in
// the order NoHash, NoGame, then "Help". An empty name matches nothing.
//
// Any other parameter is a file or folder. "\" reads as "/"; a path starting with "/" is
// absolute; any other path is looked for first in the working directory and then in the
// program directory. A name that exists there is kept in Files.
//
// Since absolute paths start with "/" here, a "/" parameter is also taken as a path when the
// rest contains a further "/" or "\" (no option name does), or when it matches no option but
// names an existing file or folder ("/tmp").
//
// Warnings (lines separated by "\n"): "Illegal command line parameter" and the parameter as
// typed, for an option that matches nothing; the same, then "Command line file not found" and
// the path that was looked for in the program directory, for a missing file. Empty parameters
// are skipped.
CommandLine ParseCommandLine(const std::vector<std::string>& parameters,
                             const std::filesystem::path& programDir,
                             const std::filesystem::path& workingDir);

// The parameters help: a heading, a rule, then one "name<TAB>description" line for Help and
// each option; the lines are separated by "\n", with none after the last.
std::string ParametersHelpText();

}  // namespace tvx::app
