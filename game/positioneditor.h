#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rules.h"

namespace tvx::game {

// Edits a position of the rules' kind in place: the position set-up of the desktop program.
// Every edit keeps the position whole: castling rights only where king and rook still stand
// on their squares, the key computed, the rules' current position and its moves rebuilt.
// Cells outside the playing area are never changed: game files cannot carry a board with
// squares removed.
class PositionEditor {
  public:
    // The editor works on `position` under `rules` (set up for its kind); both outlive it.
    PositionEditor(rules::Rules& rules, rules::Position& position);

    // Set-up mode: entered by the first edit (the position then is the restore point), left
    // by Default and by the caller when the position is saved.
    bool Active() const { return active_; }
    void Enter();
    void Leave() { active_ = false; }

    // The piece a click on an empty square puts there: positive for the first player.
    int SetupPiece = 1;

    // A left click on a board square: an empty square takes the set-up piece, a piece becomes
    // the kind's next piece type of its side, the highest type an empty square.
    void Click(int square);
    // The right button: the set-up piece changes colour and the side to move follows it.
    void RightClick();
    // A piece letter with Shift: that piece type in the set-up colour; again: the other colour.
    void SelectPieceByLetter(char letter);
    // One piece more (delta 1) or less (-1) of a piece code in its owner's hand (drop games).
    void ChangeHand(int code, int delta);

    void SetSideToMove(int side);
    // The move number n: the ply counter becomes 2 (n - 1) + the side to move.
    void SetMoveNumber(int number);
    void SetLongDraw(uint32_t plies);
    // Chess: the squares a pawn of the opponent may just have passed with a double step, so
    // that a pawn of the side to move beside it could take it.
    std::vector<int> EnPassantSquares() const;
    void SetEnPassant(int square);  // 0: none
    // Chess castling right i (0 first player toward the last column, 1 toward the first, 2 and
    // 3 the same for the second player): whether king and rook stand where it needs them.
    bool CastlingPossible(int index) const;
    void SetCastling(int index, bool on);
    // Reads position text; on a problem nothing changes and the problems come back.
    std::string ReadText(std::string_view text);
    std::string Text() const;

    // Buttons. The three with a "Changes" query are enabled only when they would change.
    void Clear();
    bool ClearChanges() const;
    void Default();  // the restore point again, set-up mode left
    bool DefaultChanges() const;
    void StartPosition();
    bool StartPositionChanges() const;
    // Shifts every square's content one cell (two in Draughts) along the board's columns (dx)
    // or rows (dy), wrapping around.
    void Shift(int dx, int dy);
    // Exchanges the columns x and MaxX - x (the en-passant square follows).
    void MirrorColumns();
    // Exchanges each square with its mirror square of the square list (in Draughts square k
    // with square k + count / 2); the en-passant square is cleared.
    void MirrorRows();
    // Every piece changes side; the en-passant square is cleared.
    void SwapColours();

  private:
    // Enters set-up mode when needed, before the position changes.
    void BeforeEdit();
    // Castling rights pruned, key computed, the rules' position and moves rebuilt.
    void AfterEdit();
    // The kind's next piece type after `code` (1-based), or 0 past the highest.
    int NextType(int code) const;
    bool Playable(int square) const;

    rules::Rules& rules_;
    rules::Position& position_;
    rules::Position restore_;
    bool active_ = false;
};

}  // namespace tvx::game
