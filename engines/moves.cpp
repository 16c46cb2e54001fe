/*
 * Writes move records as UCI text and finds a record by writing each candidate the same way and
 * comparing, so no text is ever parsed.
 */
#include "engines/moves.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "rules/notation.h"

namespace tvx::engines {

std::string UciMoveText(const rules::Rules& r, const uint8_t* record) {
    rules::PieceMove m;
    std::memcpy(&m, record, sizeof m);
    auto square = [&r](int s) { return rules::SquareName(r, s, 1).Full(); };
    // Piece carries a sign, hence the abs; a drop has no origin square to write.
    if (m.Special == rules::SpecialDrop) {
        return std::string(r.PieceLetter(std::abs(m.Piece))) + "@" + square(m.To);
    }
    std::string text = square(m.From) + square(m.To);
    // Special is itself the promoted piece's number here: a queen gives "e7e8q".
    if (m.Special >= 2 && m.Special <= 6) {
        for (const char c : r.PieceLetter(m.Special))
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

int FindUciMove(const rules::Rules& r, std::span<const uint8_t* const> records,
                std::string_view text) {
    // The comparison is exact, so "e7e8Q" finds nothing.
    for (size_t i = 0; i < records.size(); ++i)
        if (UciMoveText(r, records[i]) == text) return static_cast<int>(i);
    return -1;
}

}  // namespace tvx::engines
