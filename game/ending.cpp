/*
 * Puts into words how a recorded game ended. The displayed line is replayed and the rules judge
 * its last position; only if they see no end do the Termination tag and the result decide. The
 * caller's rules object is the workspace, so its current position and repetition record are
 * overwritten.
 */
#include "game/ending.h"

#include "game/replay.h"
#include "game/tables.h"
#include "rules/gameend.h"

namespace tvx::game {

std::string_view TerminationOf(uint8_t endState) {
    return endState == rules::EndTimeUp ? "time forfeit" : "normal";
}

uint8_t LineEndState(rules::Rules& r, const TGame& g) {
    if (g.Kind == rules::GameKind::None) return rules::GameGoesOn;
    if (r.Kind() != g.Kind || r.Opt() != g.Rules) r.SetupGame(g.Kind, g.Rules);
    r.CopyPosition(g.StartPosition, r.Current);
    rules::Position start = g.StartPosition;
    r.ResetRepetitions(start);
    for (const MoveList* list = g.FirstMoves.get(); list != nullptr;) {
        const MoveNode& node = list->CurrentEntry();
        ReplayMove(r, node.Move);
        // Recorded after every move, so that the end test below can see a repetition.
        r.RecordRepetition(r.Current);
        list = node.Next.get();
    }
    const rules::Position end = r.Current;
    return r.GameEnd(end, g.StartPosition, 0, {}).State;
}

std::string EndDescription(rules::Rules& r, const TGame& g) {
    if (g.Outcome == 0) return {};
    const uint8_t state = LineEndState(r, g);
    // The rules come first: a line ending in mate reads as mate even when its tag says "time
    // forfeit".
    if (state != rules::GameGoesOn) return rules::EndReasonText(g.Kind, g.Rules.LineSize, state);
    const std::string& termination = g.Tags[TagTermination];
    if (termination == "time forfeit")
        return rules::EndReasonText(g.Kind, g.Rules.LineSize, rules::EndTimeUp);
    if (termination == "normal")
        return rules::EndReasonText(g.Kind, g.Rules.LineSize,
                                    g.Outcome == 2 ? rules::EndDrawByPlayer : rules::EndResign);
    return termination;
}

}  // namespace tvx::game
