#pragma once

#include <memory>
#include <vector>

#include "game/record.h"

namespace tvx::game {

// The games of one open file: numbered slots and a working copy, the current game that every
// game operation uses. Selecting another game hands the working copy back to its slot and takes
// the new slot's record out. Records are moved, never copied, so every tree has exactly one
// owner: while a game is selected its slot is empty and the working copy owns it.
class GameCollection {
  public:
    int Count() const { return static_cast<int>(slots_.size()); }
    // The selected game, or -1.
    int Index() const { return index_; }

    TGame& Working() { return working_; }
    const TGame& Working() const { return working_; }
    // A game of the collection: the working copy for the selected one.
    const TGame& Game(int index) const;
    TGame& Game(int index);

    // Writes the working copy back to its slot (when one is selected) and takes out the slot
    // `index`; an index outside the collection leaves the working copy empty and nothing
    // selected.
    void Select(int index);
    // Appends an empty game and selects it; returns its index.
    int Append();
    // Appends a finished record at the end without selecting it (file readers).
    int Append(TGame&& game);
    // Removes a game; the selection follows its game, and deleting the selected game selects
    // none.
    void Delete(int index);
    // Frees every game and the working copy.
    void Close();

  private:
    // Each record has an allocation of its own: a growing collection moves pointers, not
    // records.
    std::vector<std::unique_ptr<TGame>> slots_;
    TGame working_;
    int index_ = -1;
};

}  // namespace tvx::game
