#include "game/record.h"

namespace tvx::game {

MoveList::~MoveList() {
    // Lines can be thousands of moves long: the lists below are taken over one by one and
    // freed from here, never by a chain of nested destructors.
    std::vector<std::unique_ptr<MoveList>> pending;
    for (MoveNode& node : Entries)
        if (node.Next) pending.push_back(std::move(node.Next));
    while (!pending.empty()) {
        std::unique_ptr<MoveList> list = std::move(pending.back());
        pending.pop_back();
        for (MoveNode& node : list->Entries)
            if (node.Next) pending.push_back(std::move(node.Next));
    }
}

void FreeMoveList(std::unique_ptr<MoveList>& list) {
    list.reset();
}

void ClearGameRecord(TGame& game) {
    game = TGame{};
}

int32_t MainLineLength(const TGame& game, bool main) {
    int32_t length = 0;
    for (const MoveList* list = game.FirstMoves.get(); list != nullptr;) {
        ++length;
        const MoveNode& node = main ? list->MainEntry() : list->CurrentEntry();
        list = node.Next.get();
    }
    return length;
}

}  // namespace tvx::game
