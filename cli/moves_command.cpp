/*
 * Prints the legal moves of one position with the priority and mark of each, then the move count,
 * the static score and the state of the game. The position comes from the command-line options
 * through ReadPosition, whose messages go to the same stream and so appear first.
 */
#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/position_options.h"
#include "rules/notation.h"

namespace tvx::cli {

int MovesCommand(OptionReader& options, std::ostream& out) {
    auto r = ReadPosition(options, out);
    options.Finish();

    const rules::Position position = r->Current;
    r->GenerateMoves();
    // Read before GenerateLegalMovesWithMarks, which generates again and plays each move on the
    // board.
    const int staticScore = r->Gen.StaticEval;
    GenerateLegalMovesWithMarks(*r);
    for (int i = 0; i < r->MoveCount(); ++i) {
        const uint8_t* move = r->MoveAt(i);
        // For these three kinds PieceMoveAt is not consulted and the mark prints as 0.
        const int mark = r->Kind() == rules::GameKind::Draughts ||
                                 r->Kind() == rules::GameKind::Gomoku ||
                                 r->Kind() == rules::GameKind::Explosion
                             ? 0
                             : r->PieceMoveAt(i).Mark;
        out << rules::MoveToText(*r, move, false, rules::NotationSettings{}) << "  priority "
            << static_cast<int>(move[0]) << "  mark " << mark << "\n";
    }
    out << "moves " << r->MoveCount() << "\n";
    out << "static " << staticScore << "\n";

    r->ResetRepetitions(r->Current);
    const rules::GameEndReport end = r->GameEnd(position, position, 0, nullptr);
    out << "gameend " << static_cast<int>(end.State);
    if (end.State != rules::GameGoesOn) out << " " << rules::GameEndName(end.State);
    out << "\n";
    return ExitOk;
}

}  // namespace tvx::cli
