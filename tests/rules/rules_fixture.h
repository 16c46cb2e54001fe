#pragma once

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "rules/rules.h"

namespace tvx::rules::testing {

inline std::unique_ptr<Rules> MakeRules(GameKind kind, int slot = 0) {
    auto r = std::make_unique<Rules>();
    r->SetupGame(kind, Preset(kind, slot));
    return r;
}

inline std::unique_ptr<Rules> MakeRules(GameKind kind, const TGameOpt& opt) {
    auto r = std::make_unique<Rules>();
    r->SetupGame(kind, opt);
    return r;
}

// A preset of the kind with another board size.
inline TGameOpt Sized(GameKind kind, int slot, uint32_t w, uint32_t h) {
    TGameOpt o = Preset(kind, slot);
    o.SquareX = w;
    o.SquareY = h;
    return o;
}

// The board as rows from the top: letters (side 1 lower case), "." empty, " " off the board.
inline std::vector<std::string> BoardRows(const Rules& r, const Position& p) {
    std::vector<std::string> rows;
    for (int y = r.Geo.MaxY; y >= 0; --y) {
        std::string row;
        for (int x = 0; x <= r.Geo.MaxX; ++x) {
            const int s = r.SquareAt(x, y);
            const int cell = s == 0 ? OffBoard : p.Board[s];
            if (cell == OffBoard) {
                row += ' ';
            } else if (cell == 0) {
                row += '.';
            } else {
                std::string letter(r.PieceLetter(cell > 0 ? cell : -cell));
                row += cell > 0 ? letter.back() : static_cast<char>(std::tolower(letter.back()));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Square of a chess-style name such as "e2".
inline int Sq(const Rules& r, const char* name) {
    return r.SquareFromName(name);
}

// Empties the current position of r, puts the given pieces on it and sets side and key.
inline void PlacePieces(Rules& r, const std::vector<std::pair<const char*, int>>& pieces,
                        int side = 0, std::array<uint8_t, 4> castling = {}) {
    Position p;
    p.Board = r.EmptyBoard;
    for (const auto& [name, code] : pieces)
        p.Board[r.SquareFromName(name)] = static_cast<int8_t>(code);
    p.SideToMove = side;
    p.Castling = castling;
    r.ComputeKey(p);
    r.CopyPosition(p, r.Current);
}

}  // namespace tvx::rules::testing
