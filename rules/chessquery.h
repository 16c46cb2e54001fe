#pragma once

#include <array>
#include <cstdint>

#include "rules/board8.h"
#include "rules/position.h"

namespace tvx::rules {

class Rules;

// A legal move with its index in the listing of its position (the order of ListLegalMoves).
struct IndexedMove {
    int Index = -1;
    PieceMove Move;
};

// The legal moves of a chess position on an eight-by-eight board, found from bit sets of the
// board: the same records in the same order as ListLegalMoves, and single questions about
// them (the move at an index, the moves of one piece kind to a square, whether any move
// exists) answered by counting the other pieces' moves instead of listing them. A game file's
// reader and writer ask such a question for every move of a game.
//
// The pieces are visited in the generator's order (SquareList order for side 0, reversed for
// side 1), each piece's steps in its step table's order, a slider's squares nearest first along
// each ray. Legality comes from the king: its own steps are tested against the enemy pieces,
// the other pieces may only move onto the squares that take a single checker or stand between
// it and the king, and a piece pinned to the king stays on its pin line; en passant, which
// empties two squares, is made and the king tested.
//
// Positions and rules it does not cover are left to the general listing (Covered() false):
// other board sizes, no king of the side to move or several, kings as ordinary pieces,
// compulsory captures and drops. The query reads r.Current as it is when made; it must not be
// used after r.Current changes.
class ChessQuery {
  public:
    explicit ChessQuery(Rules& r);

    bool Covered() const { return covered_; }
    bool InCheck() const { return inCheck_; }

    // The legal move at `index` of the listing; false when there are not that many.
    bool MoveAt(int index, PieceMove& move);
    // Whether the side to move has a legal move.
    bool HasMove();
    // The legal moves of the side's pieces of `code` (1..6) that end on square `to` (or, for
    // the king, any square: -1), in list order; returns how many were written to `out`. That
    // has room for every such move: three pawns reach a square, each with four promotions; ten
    // pieces of one kind; a king's eight steps and two castlings.
    static constexpr int MaxFound = 16;
    int MovesTo(int code, int to, std::array<IndexedMove, MaxFound>& out);
    // The legal moves a move's text must tell its origin from (the side's other moves of its
    // piece kind onto its square, and the move itself), written to out in list order; none
    // when no other piece of the kind reaches the square (pawns and kings never need them).
    int Rivals(const PieceMove& move, std::array<PieceMove, MaxFound>& out);
    // Writes every legal move to `list` and the generator state a listing leaves to r.Gen;
    // returns how many.
    int ListAll(uint8_t* list);

  private:
    // The moves of the piece at list index `index`: written to `out` (Write) or only counted.
    template <bool Write>
    int PieceMoves(int index, uint8_t* out);
    template <bool Write>
    int Pawn(int from, int b, int piece, uint64_t allowed, uint8_t* out);
    template <bool Write>
    int Slides(int from, int b, int piece, int firstStep, int lastStep, uint64_t allowed,
               uint8_t* out) const;
    template <bool Write>
    int King(int from, int b, int piece, uint8_t* out) const;
    bool EnPassantStands(int from, int to, int piece);
    // For a knight or a slider at list index `index`, whose moves are one per square: with t
    // a square (bit number), its legal move onto t and that move's place among the piece's
    // moves; with t -1, its move at place k. -1 when there is none; -2 for another piece.
    int Find(int index, int k, int t, PieceMove& move) const;
    int CellOf(int b) const;
    // A set of squares (bit x + 8y) as list indexes (bit k for SquareList entry k).
    uint64_t ListOrder(uint64_t squares) const;
    // The squares of the side's pieces of a code.
    uint64_t OwnOfCode(int code) const;
    // Which of `pieces` (of the side, all of piece code `code`) reach square t (a bit number)
    // by a move the board allows, leaving the king aside: every piece with a legal move there
    // and maybe more.
    uint64_t Reaching(int code, int t, uint64_t pieces) const;
    // The side's pieces by list index, in the order they are visited.
    template <class Visit>
    bool ForEachPiece(Visit visit) const;

    Rules& r_;
    bool covered_ = false;
    bool inCheck_ = false;
    int side_ = 0, sign_ = 1;
    int first_ = 0, stride_ = 0;  // the first cell, the cells of a rank
    const int8_t* board_ = nullptr;
    int king_ = 0, kingCell_ = 0;  // the king's bit and cell
    uint64_t occupied_ = 0, own_ = 0;
    uint64_t order_ = 0;    // the side's pieces by list index
    uint64_t allowed_ = 0;  // where the pieces other than the king may move (checks)
    uint64_t pinned_ = 0;
    int pins_ = 0;
    std::array<int, 8> pinBit_{};
    std::array<uint64_t, 8> pinLine_{};
    uint64_t zone_ = 0, doubleStep_ = 0;  // where a pawn promotes; where its push may go on
    uint64_t enPassantFrom_ = 0;          // where a pawn may take en passant from
    board8::Attackers enemy_;
    board8::Ranks ranks_;
};

}  // namespace tvx::rules
