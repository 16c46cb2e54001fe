/*
 * Turns the move numbers of a search line back into texts by regenerating the move list at each
 * ply and playing the numbered move on the caller's rules object.
 */
#include "cli/lines.h"

namespace tvx::cli {

std::vector<std::string> LineMoveTexts(rules::Rules& r, const rules::Position& root,
                                       const engine::LineRecord& line, const MoveWriter& write) {
    const rules::Position saved = r.Current;
    uint8_t* const list = r.List;
    std::vector<uint8_t> buffer(rules::MaxMoves * rules::MaxMoveBytes);
    r.CopyPosition(root, r.Current);
    std::vector<std::string> texts;
    for (int i = 0; i < line.Length; ++i) {
        r.List = buffer.data();
        r.GenerateMoves();
        if (i == 0) r.LegalMoves(false);
        const int number = line.Moves[i];
        if (number >= r.MoveCount()) break;
        // A line rebuilt from the table may go on past a mate with a refuted move.
        if (i > 0 && !r.IsLegalMove(r.MoveAt(number))) break;
        // Written before the move is made, while the position and list it belongs to still stand.
        texts.push_back(write(r, r.MoveAt(number)));
        r.MakeMove(r.MoveAt(number));
        r.SwitchSide();
    }
    r.CopyPosition(saved, r.Current);
    // The buffer dies on return, so List must not keep pointing into it.
    r.List = list;
    return texts;
}

}  // namespace tvx::cli
