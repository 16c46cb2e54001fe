/*
 * Keeps a list of games with at most one selected. The selected game lives in working_ while its
 * slot holds an empty one, so Game redirects that index to working_.
 */
#include "game/collection.h"

namespace tvx::game {

const TGame& GameCollection::Game(int index) const {
    return index == index_ ? working_ : *slots_[static_cast<size_t>(index)];
}

TGame& GameCollection::Game(int index) {
    return index == index_ ? working_ : *slots_[static_cast<size_t>(index)];
}

void GameCollection::Select(int index) {
    // Putting the working game back first also lets the current index be selected again without
    // losing its game.
    if (index_ >= 0 && index_ < Count()) *slots_[static_cast<size_t>(index_)] = std::move(working_);
    working_ = TGame{};
    if (index >= 0 && index < Count()) {
        working_ = std::move(*slots_[static_cast<size_t>(index)]);
        *slots_[static_cast<size_t>(index)] = TGame{};
        index_ = index;
    } else {
        index_ = -1;
    }
}

int GameCollection::Append() {
    slots_.push_back(std::make_unique<TGame>());
    Select(Count() - 1);
    return index_;
}

// Unlike the other Append, this leaves the selection alone.
int GameCollection::Append(TGame&& game) {
    slots_.push_back(std::make_unique<TGame>(std::move(game)));
    return Count() - 1;
}

void GameCollection::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    if (index == index_) {
        working_ = TGame{};
        index_ = -1;
    } else if (index < index_) {
        // Later slots move down: with 3 selected, deleting 1 makes it 2.
        --index_;
    }
    slots_.erase(slots_.begin() + index);
}

void GameCollection::Close() {
    slots_.clear();
    working_ = TGame{};
    index_ = -1;
}

}  // namespace tvx::game
