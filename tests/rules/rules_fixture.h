#pragma once

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/rules.h"
#include "support/random.h"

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

// The legal moves of the current position by the rules' own definition, the slow way: every
// generated move is made and the position generated again; the move stands when that
// generation does not report the mover's king attacked (castling out of check never stands).
// Each record is returned as its eight bytes.
inline std::vector<std::string> LegalByGeneration(Rules& r) {
    r.GenerateMoves();
    const int side = r.Current.SideToMove;
    const bool inCheck = r.Gen.InCheck[side] != 0;
    const bool illegal = r.Opt().Illegal;
    std::vector<PieceMove> pseudo;
    for (int i = 0; i < r.MoveCount(); ++i)
        pseudo.push_back(r.PieceMoveAt(i));
    std::vector<std::string> legal;
    const Position saved = r.Current;
    for (const PieceMove& m : pseudo) {
        const bool castling = m.Special == SpecialCastleMaxX || m.Special == SpecialCastle0;
        if (castling && inCheck && !illegal) continue;
        r.MakeMove(MoveBytes(m));
        r.Current.EpSquare = 0;
        r.ComputeKey(r.Current);
        r.WriteMoves = false;
        r.GenerateMoves();
        r.WriteMoves = true;
        const bool stands = illegal || r.Gen.InCheck[side] == 0;
        r.CopyPosition(saved, r.Current);
        if (stands) legal.emplace_back(reinterpret_cast<const char*>(&m), sizeof m);
    }
    return legal;
}

// The list LegalMoves leaves, each record as its eight bytes.
inline std::vector<std::string> LegalByFilter(Rules& r) {
    r.GenerateMoves();
    r.LegalMoves(false);
    std::vector<std::string> legal;
    for (int i = 0; i < r.MoveCount(); ++i)
        legal.emplace_back(reinterpret_cast<const char*>(r.MoveAt(i)), sizeof(PieceMove));
    return legal;
}

// The list ListLegalMoves leaves, each record as its eight bytes, and whether it found the
// side to move in check.
inline std::pair<std::vector<std::string>, bool> LegalByListing(Rules& r) {
    r.ListLegalMoves();
    std::vector<std::string> legal;
    for (int i = 0; i < r.MoveCount(); ++i)
        legal.emplace_back(reinterpret_cast<const char*>(r.MoveAt(i)), sizeof(PieceMove));
    return {legal, r.Gen.InCheck[r.Current.SideToMove] != 0};
}

// The records with their ordering keys (MovePriority) cleared, as ListLegalMoves writes them.
inline std::vector<std::string> WithoutPriority(std::vector<std::string> moves) {
    for (std::string& m : moves)
        m[0] = 0;
    return moves;
}

// Plays random games of legal moves from the current position: visit(game, ply) is called at
// every position before its move is chosen and returns false to stop every game.
template <class Visit>
void PlayRandomGames(Rules& r, uint32_t seed, int games, int plies, Visit visit) {
    support::Random rng(seed);
    const Position start = r.Current;
    for (int g = 0; g < games; ++g) {
        r.CopyPosition(start, r.Current);
        for (int ply = 0; ply < plies; ++ply) {
            if (!visit(g, ply)) return;
            r.GenerateMoves();
            r.LegalMoves(false);
            if (r.MoveCount() == 0) break;
            r.MakeMove(r.MoveAt(static_cast<int>(rng.Next(static_cast<uint32_t>(r.MoveCount())))));
            r.SwitchSide();
        }
    }
}

// Plays random games from the current position and compares LegalMoves with the slow
// definition at every position: the same moves in the same order; ListLegalMoves must give
// them too (without ordering keys) and agree on the check. Returns the positions compared.
inline int CompareLegalityOverRandomGames(Rules& r, uint32_t seed, int games, int plies) {
    int compared = 0;
    PlayRandomGames(r, seed, games, plies, [&](int g, int ply) {
        const std::vector<std::string> expected = LegalByGeneration(r);
        const std::vector<std::string> actual = LegalByFilter(r);
        const bool inCheck = r.Gen.InCheck[r.Current.SideToMove] != 0;
        const auto [listed, listedInCheck] = LegalByListing(r);
        ++compared;
        if (expected != actual) {
            ADD_FAILURE() << "game " << g << " ply " << ply << ": " << actual.size()
                          << " moves listed, " << expected.size() << " legal";
            return false;
        }
        if (listed != WithoutPriority(actual) || listedInCheck != inCheck) {
            ADD_FAILURE() << "game " << g << " ply " << ply << ": the listing has "
                          << listed.size() << " moves, check " << listedInCheck << "; "
                          << actual.size() << " legal, check " << inCheck;
            return false;
        }
        return true;
    });
    return compared;
}

// Whether the generation of r.Current with the other side to move (as the engine's search
// generates a child) flags `side` in check; r.Current is left as it was.
inline bool GenerationFlagsCheck(Rules& r, int side) {
    const Position saved = r.Current;
    r.SwitchSide();
    r.GenerateMoves();
    const bool flagged = r.Gen.InCheck[side] != 0;
    r.CopyPosition(saved, r.Current);
    return flagged;
}

// Plays random games from the current position; after every generated move of every position
// the mover's KingSurelyCapturable is compared with the generation of the position reached
// (GenerationFlagsCheck): a king it calls capturable must be flagged in check. Returns how
// many moves it called so.
inline int CompareKingCaptureOverRandomGames(Rules& r, uint32_t seed, int games, int plies) {
    int capturable = 0;
    PlayRandomGames(r, seed, games, plies, [&](int g, int ply) {
        const int side = r.Current.SideToMove;
        r.GenerateMoves();
        std::vector<PieceMove> pseudo;
        for (int i = 0; i < r.MoveCount(); ++i)
            pseudo.push_back(r.PieceMoveAt(i));
        const Position saved = r.Current;
        for (const PieceMove& m : pseudo) {
            r.MakeMove(MoveBytes(m));
            const bool called = r.KingSurelyCapturable(side);
            const bool flagged = called && GenerationFlagsCheck(r, side);
            r.CopyPosition(saved, r.Current);
            if (!called) continue;
            ++capturable;
            if (!flagged) {
                ADD_FAILURE() << "game " << g << " ply " << ply << ": move " << int{m.From} << "-"
                              << int{m.To} << " called capturable";
                return false;
            }
        }
        return true;
    });
    return capturable;
}

}  // namespace tvx::rules::testing
