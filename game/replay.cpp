/*
 * Replays stored moves by their index in the legal move list, which is why that list is generated
 * first.
 */
#include "game/replay.h"

namespace tvx::game {

bool ReplayMove(rules::Rules& r, uint16_t move) {
    r.ListLegalMoves();
    return PlayListedMove(r, move);
}

bool PlayListedMove(rules::Rules& r, uint16_t move) {
    const bool real = move < r.MoveCount();
    r.MakeMove(real ? r.MoveAt(move) : nullptr);
    r.SwitchSide();
    ++r.Current.Ply;
    return real;
}

}  // namespace tvx::game
