#include "app/core/commandline.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <system_error>

namespace tvx::app {
namespace fs = std::filesystem;

namespace {

// One start-up switch: its name as the help shows it, what it does, and the flag it sets.
struct Option {
    std::string_view Name;
    std::string_view Description;
    bool CommandLine::*Flag;
};

// Matching tries them in this order, so an abbreviation shared by two ("-no") means the first.
constexpr std::array<Option, 2> Options = {{
    {"NoHash", "Do not allocate memory for hash table", &CommandLine::NoHash},
    {"NoGame", "Do not load last loaded games", &CommandLine::NoGame},
}};

constexpr std::string_view HelpName = "HELP";
constexpr std::string_view IllegalParameter = "Illegal command line parameter";
constexpr std::string_view FileNotFound = "Command line file not found";

std::string WithoutBlanks(std::string_view text) {
    std::string result;
    for (const char c : text)
        if (c != ' ') result += c;
    return result;
}

// Whether the shorter name is the start of the longer one, case and blanks not counting. An
// empty name is the start of every name, so it is refused before this is asked.
bool NamesMatch(std::string_view given, std::string_view name) {
    const std::string a = WithoutBlanks(given);
    const std::string b = WithoutBlanks(name);
    const size_t length = std::min(a.size(), b.size());
    return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(length), b.begin(),
                      [](char x, char y) {
                          return std::tolower(static_cast<unsigned char>(x)) ==
                                 std::tolower(static_cast<unsigned char>(y));
                      });
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

std::string WithSlashes(std::string_view text) {
    std::string result(text);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

void AddMissingFile(CommandLine& result, const std::string& parameter, const fs::path& looked) {
    result.Warnings.push_back(std::string(IllegalParameter) + "\n" + parameter + "\n" +
                              std::string(FileNotFound) + "\n" + looked.string());
    result.ShowHelp = true;
}

// A file parameter: absolute paths as they are, others in the working directory when there
// (what someone typing a file name in a shell means) and otherwise in the program directory.
// "%SystemRoot%" means nothing here and stays part of the name.
void AddFile(CommandLine& result, const std::string& parameter, const fs::path& programDir,
             const fs::path& workingDir) {
    const fs::path path(WithSlashes(parameter));
    if (path.is_absolute()) {
        if (Exists(path)) {
            result.Files.push_back(path);
            return;
        }
        AddMissingFile(result, parameter, path);
        return;
    }
    if (!workingDir.empty() && Exists(workingDir / path)) {
        result.Files.push_back(workingDir / path);
        return;
    }
    const fs::path inProgramDir = programDir / path;
    if (Exists(inProgramDir)) {
        result.Files.push_back(inProgramDir);
        return;
    }
    AddMissingFile(result, parameter, inProgramDir);
}

// An option parameter; false when it names no option and is not help.
bool ApplyOption(CommandLine& result, std::string_view name) {
    if (WithoutBlanks(name).empty()) return false;
    for (const Option& option : Options) {
        if (NamesMatch(name, option.Name)) {
            result.*option.Flag = true;
            return true;
        }
    }
    if (NamesMatch(name, HelpName)) {
        result.ShowHelp = true;
        return true;
    }
    return false;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& parameters, const fs::path& programDir,
                             const fs::path& workingDir) {
    CommandLine result;
    for (const std::string& parameter : parameters) {
        if (parameter.empty()) continue;
        const char first = parameter.front();
        if (first != '-' && first != '/') {
            AddFile(result, parameter, programDir, workingDir);
            continue;
        }
        const std::string_view name = std::string_view(parameter).substr(1);
        // 1. A "/" parameter with a further separator is an absolute path: no option has one.
        if (first == '/' && name.find_first_of("/\\") != std::string_view::npos) {
            AddFile(result, parameter, programDir, workingDir);
            continue;
        }
        // 2. The options, then help.
        if (ApplyOption(result, name)) continue;
        // 3. A "/" parameter that names no option may still name something at the root.
        if (first == '/' && !name.empty() && Exists(fs::path(WithSlashes(parameter)))) {
            result.Files.emplace_back(WithSlashes(parameter));
            continue;
        }
        result.Warnings.push_back(std::string(IllegalParameter) + "\n" + parameter);
        result.ShowHelp = true;
    }
    return result;
}

std::string ParametersHelpText() {
    std::string text =
        "Param.\tDescription\n" + std::string(96, '-') + "\nHelp\tDislay this help dialog";
    for (const Option& option : Options) {
        text += '\n';
        text += option.Name;
        text += '\t';
        text += option.Description;
    }
    return text;
}

}  // namespace tvx::app
