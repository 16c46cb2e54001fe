#include "engines/notation.h"

#include "engines/moves.h"
#include "engines/usinotation.h"
#include "rules/positiontext.h"

namespace tvx::engines {

std::string ProtocolNotation::PositionText(const rules::Rules& r, const rules::Position& p) const {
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
                                            const std::vector<std::string>&, rules::GameKind kind,
                                            const rules::TGameOpt& opt) {
    if (kind == rules::GameKind::Shogi && opt == rules::Preset(rules::GameKind::Shogi, 0) &&
        protocol == "usi")
        return ProtocolNotation{{}, true};
    if (kind == rules::GameKind::Chess && opt == rules::Preset(rules::GameKind::Chess, 0) &&
        (protocol == "uci" || protocol == "xboard"))
        return ProtocolNotation{{}, false};
    return std::nullopt;
}

}  // namespace tvx::engines
