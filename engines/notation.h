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
// variants it announced; none when it does not play that game. Standard chess by both chess
// protocols ("uci", "xboard"); of their variants those whose rules are closest to ours, when the
// engine offers them by these names: "crazyhouse" (captured pieces come back; ours allow pawn
// drops on the last ranks and give promoted pieces back as they are) and "giveaway" (which
// castles as ours does; ours does not make en passant compulsory). Shogi by the Shogi protocol
// ("usi"), and by the xboard protocol for an engine that offers it or, of the protocol's first
// version, announced no variants at all (it is given the game as it is).
std::optional<ProtocolNotation> NotationFor(std::string_view protocol,
                                            const std::vector<std::string>& variants,
                                            rules::GameKind kind, const rules::TGameOpt& opt);

}  // namespace tvx::engines
