#pragma once

#include <cstdint>
#include <vector>

#include "rules/rules.h"

namespace tvx::rules {

// Counts the leaf nodes of the legal-move tree of the current position to a depth: the
// standard check of a move generator against published figures. The rules object's current
// position is the same afterwards.
class Perft {
  public:
    explicit Perft(Rules& rules);

    uint64_t Count(int depth);

  private:
    uint64_t Node(int depth, int ply);
    uint8_t* ListOf(int ply) { return lists_.data() + static_cast<size_t>(ply) * listBytes_; }

    Rules& rules_;
    size_t listBytes_;
    std::vector<uint8_t> lists_;  // one move list per ply, grown before counting starts
};

}  // namespace tvx::rules
