#include "cli/cli.h"

#include "cli/commands.h"
#include "cli/options.h"

namespace tvx::cli {

namespace {

constexpr const char* Usage =
    "usage: tavlix-cli COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  setup   the derived set-up of a game and its start position\n"
    "          --kind NAME      Draughts, Chess, Shogi, Gomoku, Jungle or Explosion\n"
    "          --preset N       preset slot of the kind (0..3, default 0)\n"
    "          --width N, --height N, --shuffle N, --line-size N\n"
    "          --suicide, --reuse-captured, --must-capture, --illegal, --promote,\n"
    "          --longest-jump, --backward-jump, --fast-king, --fall\n"
    "                           switch on; --no-NAME switches off\n"
    "  help    this text\n";

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << Usage;
        return ExitUsage;
    }
    const std::string& command = args[0];
    OptionReader options({args.begin() + 1, args.end()});
    try {
        if (command == "setup") return SetupCommand(options, out);
        if (command == "help" || command == "--help" || command == "-h") {
            out << Usage;
            return ExitOk;
        }
        throw UsageError("unknown command \"" + command + "\"");
    } catch (const UsageError& e) {
        err << "tavlix-cli: " << e.what() << "\n"
            << "(tavlix-cli help lists the commands)\n";
        return ExitUsage;
    }
}

}  // namespace tvx::cli
