#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "support/paths.h"

int main(int argc, char** argv) {
    // Diagrams are drawn with Qt, which no other command needs: the drawing program beside this
    // one takes the command's words, so reading and writing game files does not load Qt's
    // libraries (several megabytes of memory from the start).
    if (argc > 1 && std::string_view(argv[1]) == "diagram") {
        const std::string program =
            (tvx::support::ProgramDirectory() / tvx::cli::DiagramProgram).string();
        std::vector<char*> words;
        words.push_back(const_cast<char*>(program.c_str()));
        for (int i = 2; i < argc; ++i)
            words.push_back(argv[i]);
        words.push_back(nullptr);
        ::execv(program.c_str(), words.data());
        std::cerr << "tavlix-cli: cannot start " << program << ": " << std::strerror(errno) << "\n";
        return tvx::cli::ExitFailure;
    }
    return tvx::cli::RunCli({argv + 1, argv + argc}, std::cout, std::cerr);
}
