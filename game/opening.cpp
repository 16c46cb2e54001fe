// The opening classification of a game's main line.
#include "game/opening.h"

#include "game/replay.h"

namespace tvx::game {

uint16_t FindOpening(const TGame& game, rules::Rules& r, const engine::OpeningBook* book) {
    if (book == nullptr || !book->Loaded() || !r.Geo.StandardChess || r.Kind() != game.Kind)
        return 0;
    const rules::Position saved = r.Current;
    r.CopyPosition(game.StartPosition, r.Current);
    // The list knows the positions its lines pass through; the last of them the main line
    // reaches names the opening, even when the line left the list and came back to it.
    uint16_t opening = 0;
    for (const MoveList* list = game.FirstMoves.get();;) {
        if (const auto entry = book->BookEntry(r.Current)) opening = entry->First;
        if (list == nullptr) break;
        const MoveNode& node = list->MainEntry();
        ReplayMove(r, node.Move);
        list = node.Next.get();
    }
    r.CopyPosition(saved, r.Current);
    return opening;
}

}  // namespace tvx::game
