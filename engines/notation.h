#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rules.h"

namespace tvx::engines {

// How an engine protocol names the positions and moves of one game: the variant it is asked to
// play, the position text it reads and the move texts it writes and reads.
struct ProtocolNotation {
    std::string Variant;  // the protocol's name of the game; empty: its standard game
    bool Shogi = false;   // positions as SFEN and moves as "7g7f"; else FEN and "e2e4"

    // The position text of p (the game's move number in it, counted as the protocol counts).
    std::string PositionText(const rules::Rules& r, const rules::Position& p) const;
    std::string MoveText(const rules::Rules& r, const uint8_t* record) const;
    // Which of the records the text names; -1: none.
    int FindMove(const rules::Rules& r, std::span<const uint8_t* const> records,
                 std::string_view text) const;
};

// The notation in which an engine of the protocol plays the game (kind and rules), given the
// variants it announced; none when it does not play that game: standard chess for engines of
// the chess engine protocol and of the xboard protocol, Shogi for engines of the Shogi
// protocol ("usi").
std::optional<ProtocolNotation> NotationFor(std::string_view protocol,
                                            const std::vector<std::string>& variants,
                                            rules::GameKind kind, const rules::TGameOpt& opt);

}  // namespace tvx::engines
