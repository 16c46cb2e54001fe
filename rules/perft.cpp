/*
 * Walks the move tree depth first on the rules object's own Current and List. Count sizes the
 * buffer and puts List back; Node undoes each move before trying the next.
 */
#include "rules/perft.h"

namespace tvx::rules {

Perft::Perft(Rules& rules)
    : rules_(rules), listBytes_(static_cast<size_t>(MaxMoves) * rules.Geo.MoveSize) {}

uint64_t Perft::Count(int depth) {
    if (depth <= 0) return 1;
    // Depth 3 uses plies 0 to 2. Sizing all lists now keeps move pointers valid during recursion.
    lists_.assign(listBytes_ * depth, 0);
    uint8_t* const callerList = rules_.List;
    const uint64_t total = Node(depth, 0);
    rules_.List = callerList;
    return total;
}

uint64_t Perft::Node(int depth, int ply) {
    Rules& r = rules_;
    r.List = ListOf(ply);
    r.GenerateMoves();
    r.LegalMoves(false);
    const int n = r.MoveCount();
    // The last ply's legal moves are the leaves, so they are counted without being made.
    if (depth == 1) return static_cast<uint64_t>(n);

    // Explosion moves cannot be taken back: those positions are restored from a copy.
    const bool unmake = r.Kind() != GameKind::Explosion;
    uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        // Addressed by ply, since deeper calls leave r.List on their own list.
        const uint8_t* move = ListOf(ply) + (static_cast<size_t>(i) << r.Geo.MoveSizeLog);
        if (unmake) {
            const UndoFields undo = UndoFields::Of(r.Current);
            r.MakeMove(move);
            r.SwitchSide();
            total += Node(depth - 1, ply + 1);
            r.SwitchSide();
            r.UnmakeMove(move);
            undo.RestoreInto(r.Current);
        } else {
            const Position saved = r.Current;
            r.MakeMove(move);
            r.SwitchSide();
            total += Node(depth - 1, ply + 1);
            r.CopyPosition(saved, r.Current);
        }
    }
    return total;
}

}  // namespace tvx::rules
