/*
 * Turns the shared position options into a ready Rules object, writes the reader's messages line
 * by line, and generates legal moves with their check marks.
 */
#include "cli/position_options.h"

#include "rules/positiontext.h"

namespace tvx::cli {

std::unique_ptr<rules::Rules> ReadPosition(OptionReader& options, std::ostream& out) {
    GameChoice choice = ReadGameChoice(options);
    const std::optional<std::string> fen = options.Text("fen");
    auto r = std::make_unique<rules::Rules>();
    if (!fen) {
        r->SetupGame(choice.Kind, choice.Opt);
        return r;
    }
    size_t pos = 0;
    std::string messages;
    rules::TextToPosition(*r, choice.Kind, choice.Opt, *fen, pos, messages);
    WriteMessages(out, messages);
    return r;
}

void WriteMessages(std::ostream& out, const std::string& messages) {
    size_t begin = 0;
    while (begin < messages.size()) {
        size_t end = messages.find('\n', begin);
        // A last line without a line end is still written.
        if (end == std::string::npos) end = messages.size();
        out << "message: " << std::string_view(messages).substr(begin, end - begin) << "\n";
        begin = end + 1;
    }
}

void GenerateLegalMovesWithMarks(rules::Rules& r) {
    r.GenerateMoves();
    r.LegalMoves(false);
    // Kept because the trial moves below may disturb the generator state, which callers read
    // afterwards.
    const rules::GeneratorState keep = r.Gen;
    for (int i = 0; i < r.MoveCount(); ++i) {
        const rules::Position saved = r.Current;
        uint8_t* move = r.MoveAt(i);
        r.MakeMove(move);
        r.SwitchSide();
        // Checked with the move played and the side switched, before the position is restored.
        r.CheckMark(move, true);
        r.CopyPosition(saved, r.Current);
    }
    r.Gen = keep;
}

}  // namespace tvx::cli
