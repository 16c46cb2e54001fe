#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
    return tvx::cli::RunCli({argv + 1, argv + argc}, std::cout, std::cerr);
}
