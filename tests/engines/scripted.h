#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engines/process.h"
#include "support/clock.h"

namespace tvx::engines {

// A scripted engine of tests/engines/fixtures in its process, answering as its mode says, with
// every command it read kept in a file of its own.
class ScriptedProcess : public ::testing::Test {
  protected:
    void StartScript(const std::string& script, const std::string& mode) {
        commands_ =
            std::filesystem::path(::testing::TempDir()) /
            (script + "-" + mode + "-" + std::to_string(support::SteadyMilliseconds()) + ".log");
        EngineProcess::Options options;
        options.Arguments = {std::string(TVX_ENGINE_FIXTURES) + "/" + script, commands_.string(),
                             mode};
        ASSERT_TRUE(process_.Start(options)) << process_.Problem();
    }
    // The commands the engine read, in order.
    std::vector<std::string> Commands() const {
        std::ifstream in(commands_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    EngineProcess process_;
    std::filesystem::path commands_;
};

}  // namespace tvx::engines
