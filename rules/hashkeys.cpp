#include "rules/hashkeys.h"

#include "support/random.h"

namespace tvx::rules {

void DrawKeys(const Geometry& g, HashKeys& keys) {
    // A generator of its own, started at 0 like the program's shared generator would be, so
    // drawing the keys never disturbs other random use.
    support::Random rng(0);
    rng.Next(0);
    auto word = [&rng] {
        uint32_t low = rng.Next(65536);
        uint32_t high = rng.Next(65536);
        return low | (high << 16);
    };
    auto key = [&word] {
        uint64_t low = word();
        uint64_t high = word();
        return low | (high << 32);
    };

    for (auto& row : keys.Z)
        row.fill(0);
    const int largest = InfoOf(g.Kind).LargestPiece;
    for (int k = 0; k < g.SquareCount; ++k) {
        const int s = g.SquareList[k];
        for (int code = -largest; code <= largest; ++code) {
            uint64_t z = key();  // drawn for code 0 too, so the sequence stays aligned
            keys.Z[code + MaxPieceCode][s] = code == 0 ? 0 : z;
        }
    }
    keys.SideKey = key();
    keys.EpKey = key();
    for (uint64_t& c : keys.CastleKeys)
        c = key();
}

}  // namespace tvx::rules
