#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/gamekind.h"

namespace tvx::cli {

// A bad command line: the message is shown and the tool exits with code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads "--name value" options and "--flag" / "--no-flag" switches from a word list. Every
// word must be consumed; Finish() reports the first one nobody asked for.
class OptionReader {
  public:
    explicit OptionReader(std::vector<std::string> words);

    std::optional<std::string> Text(const std::string& name);
    // Every value of an option that may be given several times, in order.
    std::vector<std::string> Texts(const std::string& name);
    // An integer within [low, high]; anything else is a UsageError.
    std::optional<long> Integer(const std::string& name, long low, long high);
    // true for "--name", false for "--no-name", nothing when neither is given.
    std::optional<bool> Switch(const std::string& name);
    // The first word not yet used that is not an option ("--..."); ask after the options.
    std::optional<std::string> Positional();
    void Finish() const;

  private:
    std::vector<std::string> words_;
    std::vector<bool> used_;
};

// The game chosen by --kind, --preset and the overrides of every TGameOpt field.
struct GameChoice {
    rules::GameKind Kind = rules::GameKind::Chess;
    rules::TGameOpt Opt;
};
GameChoice ReadGameChoice(OptionReader& options);

}  // namespace tvx::cli
