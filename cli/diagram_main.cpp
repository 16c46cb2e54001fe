// tavlix-diagram: the diagram command of tavlix-cli, which starts this program with the
// command's words (see main.cpp).
#include <iostream>

#include "cli/cli.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args{"diagram"};
    args.insert(args.end(), argv + 1, argv + argc);
    return tvx::cli::RunCli(args, std::cout, std::cerr, tvx::cli::DiagramCommand);
}
