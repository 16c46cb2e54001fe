/*
 * Decides whether and how an engine's protocol can play a game, then routes position and move
 * texts to the SFEN and USI functions or to the FEN and UCI ones by the Shogi flag.
 */
#include "engines/notation.h"

#include <algorithm>
#include <utility>

#include "engines/moves.h"
#include "engines/usinotation.h"
#include "rules/positiontext.h"

namespace tvx::engines {

std::string ProtocolNotation::PositionText(const rules::Rules& r, const rules::Position& p) const {
    // SFEN counts moves from 1, so the start position with Ply 0 is written with 1.
    return Shogi ? PositionToSfen(r, p, p.Ply + 1) : rules::PositionToText(r, p);
}

std::string ProtocolNotation::MoveText(const rules::Rules& r, const uint8_t* record) const {
    return Shogi ? UsiMoveText(r, record) : UciMoveText(r, record);
}

int ProtocolNotation::FindMove(const rules::Rules& r, std::span<const uint8_t* const> records,
                               std::string_view text) const {
    return Shogi ? FindUsiMove(r, records, text) : FindUciMove(r, records, text);
}

std::optional<ProtocolNotation> NotationFor(std::string_view protocol,
                                            const std::vector<std::string>& variants,
                                            rules::GameKind kind, const rules::TGameOpt& opt) {
    const auto offers = [&variants](std::string_view name) {
        return std::find(variants.begin(), variants.end(), name) != variants.end();
    };
    const bool chessProtocol = protocol == "uci" || protocol == "xboard";
    if (kind == rules::GameKind::Chess && chessProtocol) {
        // The rules must equal the preset exactly; standard chess needs no announced variant,
        // while the two below do.
        if (opt == rules::Preset(kind, 0)) return ProtocolNotation{{}, false};
        for (const auto& [preset, name] :
             {std::pair<int, const char*>{3, "crazyhouse"}, {1, "giveaway"}}) {
            if (opt == rules::Preset(kind, preset) && offers(name))
                return ProtocolNotation{name, false};
        }
    }
    if (kind == rules::GameKind::Shogi && opt == rules::Preset(kind, 0)) {
        if (protocol == "usi") return ProtocolNotation{{}, true};
        // An engine that announced variants but not "shogi" is refused; one that announced none
        // gets an empty Variant.
        if (protocol == "xboard" && (offers("shogi") || variants.empty()))
            return ProtocolNotation{offers("shogi") ? "shogi" : "", true};
    }
    // Chess over USI and Shogi over UCI also end here.
    return std::nullopt;
}

}  // namespace tvx::engines
