#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/position_options.h"
#include "rules/positiontext.h"
#include "rules/rules.h"

namespace tvx::cli {

// Reads the text given with --fen as a position of the chosen kind and prints one line per
// problem the reader found ("message: ..."), then the position written back ("fen: ...").
// Problems in the text are not errors of the command: it always exits with 0.
int FenCommand(OptionReader& options, std::ostream& out) {
    const std::optional<std::string> text = options.Text("fen");
    GameChoice choice = ReadGameChoice(options);
    options.Finish();
    if (!text) throw UsageError("fen needs --fen TEXT");

    auto r = std::make_unique<rules::Rules>();
    size_t pos = 0;
    std::string messages;
    const rules::Position p =
        rules::TextToPosition(*r, choice.Kind, choice.Opt, *text, pos, messages);

    WriteMessages(out, messages);
    out << "fen: " << rules::PositionToText(*r, p) << "\n";
    return ExitOk;
}

}  // namespace tvx::cli
