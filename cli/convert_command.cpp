// tavlix-cli convert: opens a game file of any supported kind and saves it by another extension.
#include <algorithm>
#include <memory>

#include "cli/cli.h"
#include "cli/commands.h"
#include "game/currentgame.h"
#include "game/gamefiles.h"

namespace tvx::cli {

namespace {

// Messages go to the output; an existing output file is replaced; file errors give up.
class ConvertHost : public game::GameHost {
  public:
    explicit ConvertHost(std::ostream& out) : out_(out) {}
    void ShowMessage(std::string_view text) override {
        out_ << text;
        if (!text.empty() && text.back() != '\n') out_ << '\n';
    }
    bool AskRetry(std::string_view problem) override {
        out_ << problem << "\n";
        return false;
    }

  private:
    std::ostream& out_;
};

}  // namespace

int ConvertCommand(OptionReader& options, std::ostream& out) {
    const std::optional<std::string> in = options.Positional();
    const std::optional<std::string> to = options.Positional();
    options.Finish();
    if (!in || !to) throw UsageError("convert needs an input and an output file");
    auto rules = std::make_unique<rules::Rules>();
    ConvertHost host(out);
    game::CurrentGame current(*rules, host);
    if (!game::OpenGameFile(*in, current)) {
        out << "nothing read from " << *in << "\n";
        return ExitFailure;
    }
    if (!game::SaveGameFile(*to, current)) return ExitFailure;
    out << "games " << std::max(1, current.Games.Count()) << "\n";
    return ExitOk;
}

}  // namespace tvx::cli
