#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "rules/evaltables.h"
#include "rules/gamekind.h"
#include "rules/geometry.h"
#include "rules/hashkeys.h"
#include "rules/position.h"
#include "rules/repetition.h"
#include "support/random.h"

namespace tvx::rules {

using Board = std::array<int8_t, BoardCells>;

// The rules state of one game: its geometry, start position, hash keys, evaluation tables,
// the current position with the step row of the side to move, and the repetition table of the
// game being played. SetupGame rebuilds all of it; everything else reads it. The program keeps
// one current rules object and passes it explicitly; tests and file writers may build more.
//
// The object is large (the key table alone is 140 KB): keep it on the heap.
class Rules {
  public:
    Rules() = default;
    Rules(const Rules&) = delete;
    Rules& operator=(const Rules&) = delete;

    // Rebuilds the rules state for a kind and its options; afterwards the current position is
    // the start position.
    void SetupGame(GameKind kind, const TGameOpt& opt);

    GameKind Kind() const { return Geo.Kind; }
    const TGameOpt& Opt() const { return Geo.Opt; }
    int SquareAt(int x, int y) const { return Geo.SquareAt(x, y); }
    Coord SquareXY(int s) const { return Geo.SquareXY(s); }
    std::string_view PieceLetter(int code) const { return rules::PieceLetter(Geo.Kind, code); }
    int PieceFromLetter(char letter) const { return rules::PieceFromLetter(Geo.Kind, letter); }
    int SquareFromName(std::string_view text) const { return rules::SquareFromName(Geo, text); }

    // Keys and side to move.
    uint64_t ComputeKeyValue(const Position& p) const;
    void ComputeKey(Position& p) const { p.SetKey(ComputeKeyValue(p)); }
    // The key the colour-reversed position would have.
    uint64_t MirrorKey(const Position& p) const;
    // Flips the side to move of the current position, selects its step row and updates the key.
    void SwitchSide();

    // Applies a move record of the current kind to the current position (nullptr: a null move,
    // which only counts a ply without progress). The side to move is the side making the move;
    // MakeMove does not switch sides.
    void MakeMove(const uint8_t* move);
    // Restores the board cells and captured counts changed by the move. The caller restores
    // HashKey, HashLock, LongDraw, EpSquare and Castling from values saved before MakeMove.
    // Explosion moves cannot be taken back: the caller restores a saved board.
    void UnmakeMove(const uint8_t* move);

    // Copies the board range and all other fields; copying into the current position first
    // switches its side when needed, so the current step row always matches.
    void CopyPosition(const Position& source, Position& target);
    void CopyBoard(const Position& source, Position& target) const;
    bool BoardsEqual(const Position& a, const Position& b) const;
    bool PositionsEqual(const Position& a, const Position& b) const;
    int CountEmpty(const Position& p) const;
    // Empty when the position is sound under this geometry; otherwise what is wrong with it:
    // a key that differs from the computed one, a piece code the kind does not have, a
    // changed off-board cell, a negative captured count or a side other than 0 and 1.
    // Tests run it after taking moves back.
    std::string ConsistencyProblem(const Position& p) const;

    // Repetitions of the game being played.
    void ResetRepetitions(Position& p);
    void RecordRepetition(const Position& p);
    uint32_t RepetitionCount();

    // Rebuilds the evaluation tables from the current settings (after a style change, or when
    // random play is switched off).
    void BuildEvalTables();
    int Perturb(int a) { return rules::Perturb(a, Settings, Rng); }

    Geometry Geo;
    HashKeys Keys;
    EvalTables Eval;
    EvalSettings Settings;   // inputs owned by the engine options
    support::Random Rng{1};  // random play

    Board EmptyBoard{};      // the board of the kind with no piece (setup window's Clear)
    Position Start;          // start position of the game kind
    Position Current;        // the position the generators and make/unmake work on
    StepRow CurrentSteps{};  // step row of Current's side to move
    RepetitionTable Repetitions;

    // Called at the end of SetupGame when the game is standard chess: loads the opening book.
    std::function<void(Rules&)> LoadBook;

  private:
    void PlaceStartPieces(Board& board);
    void PlaceShuffledRank(Board& board, int number);
    void MakePieceMove(const PieceMove& m);
    void UnmakePieceMove(const PieceMove& m);
    void MakeDraughtsMove(const DraughtsMove& m);
    void UnmakeDraughtsMove(const DraughtsMove& m);
    void MovePiece(int from, int to, int8_t piece);
    void PutPiece(int square, int8_t piece);
    void RemovePiece(int square);
    void ClearCastlingFlag(int index);
};

// Demoted code of a captured Shogi piece: promoted pieces go back to their base piece.
int8_t Demote(int8_t code);

}  // namespace tvx::rules
