#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "rules/evaltables.h"
#include "rules/gameend.h"
#include "rules/gamekind.h"
#include "rules/generator.h"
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
    Rules() { List = OwnList.data(); }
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

    // Move generation. GenerateMoves writes the moves of the side to move into List (records of
    // the kind's MoveSize) and fills Gen; the side to move is the same afterwards. With
    // WriteMoves off only the flags, attack maps and score are produced.
    void GenerateMoves();
    // Keeps only the legal moves of the list (Chess and Shogi), in their order. withInfo also
    // fills the search's root bookkeeping and the book information (when a book is loaded).
    void LegalMoves(bool withInfo);
    // The list GenerateMoves and LegalMoves(false) leave, made faster for replaying, reading
    // and writing games: Chess and Shogi skip the enemy's pass, the attack maps, the
    // evaluation and the ordering keys (MovePriority is 0; Gen keeps the list's count, the
    // check and forced-move flags and the side to move's kings; its sums are 0 and its attack
    // maps are left from an earlier generation).
    void ListLegalMoves();
    // Whether a generated move of the side to move is legal (always true for kinds without a
    // king to protect, and with Illegal on).
    bool IsLegalMove(const uint8_t* move);
    // For a move just made (and the side switched): its Mark byte becomes 0 (no check),
    // 1 (check) or 2 (mate; only looked for when full is set).
    void CheckMark(uint8_t* move, bool full);
    uint8_t* MoveAt(int index) { return List + (index << Geo.MoveSizeLog); }
    const uint8_t* MoveAt(int index) const { return List + (index << Geo.MoveSizeLog); }
    PieceMove& PieceMoveAt(int index) { return *reinterpret_cast<PieceMove*>(MoveAt(index)); }
    int MoveCount() const { return Gen.GenMoveCount; }

    // Game end: examines the game's current position (copied into Current), returns the state,
    // the legal moves left and the root score, and hands the verdict to endGame when the game
    // is over. start is the game's start position (for the length limit); drawScore the
    // engine's score for drawn positions.
    GameEndReport GameEnd(const Position& current, const Position& start, int drawScore,
                          const EndGameCall& endGame);
    // Chess: 0 = enough material, 1 = drawn material to be scored as a draw, 2 = drawn
    // material that ends the game. Other kinds: 0.
    int InsufficientMaterial(const Position& p, int ownSum, int oppSum) const;

    // Whether a piece of bySide attacks the square of Current: Chess, and Shogi (where the
    // square behind a king is not counted).
    bool ChessSquareAttacked(int square, int bySide) const;
    bool ShogiSquareAttacked(int square, int bySide) const;
    // Chess and Shogi: whether a generation of Current with the other side to move certainly
    // flags `side` in check, because a piece other than a king attacks one of its kings. It
    // answers false whenever it cannot tell cheaply: no such attack, an enemy king next to the
    // attacked king (a king only captures on squares the other side does not cover, which the
    // generation's map knows), four kings or more, or kings that are ordinary pieces.
    bool KingSurelyCapturable(int side) const;
    // Signature of a material count per code -6..6 (index code + 6); mirror: the signature of
    // the colour-swapped material.
    uint32_t MaterialSignature(const std::array<int, 13>& counts, bool mirror) const;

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

    GeneratorState Gen;
    // The ply of the search the position is at (0 outside the search): the falling-stone
    // evaluation reads it.
    int SearchPly = 0;
    // Signatures of the drawn chess materials, at slot (signature AND 31).
    std::array<int32_t, 32> MaterialTable{};
    bool WriteMoves = true;
    // Where GenerateMoves writes: the rules object's own list unless a caller (the search)
    // points it at a list of its own with room for MaxMoves records.
    uint8_t* List = nullptr;

    // Called at the end of SetupGame when the game is standard chess: loads the opening book.
    std::function<void(Rules&)> LoadBook;
    // Called by LegalMoves(true) with the filtered list: the search's root bookkeeping and the
    // book lookup (with check marks) of every legal move.
    std::function<void(Rules&)> RootInfo;

  private:
    // The kind and options the keys and the material table were made for.
    bool keysDrawn_ = false;
    GameKind keysKind_ = GameKind::None;
    TGameOpt keysOpt_;
    // The geometry and empty board a set-up derived last, and the kind and options they were
    // derived for (geoKind_ None: none yet): a file of many games of one kind derives them once.
    GameKind geoKind_ = GameKind::None;
    TGameOpt geoOpt_;
    Geometry madeGeo_;
    Board madeBoard_{};
    // The kind, options and settings a set-up last built the evaluation tables for without
    // random play (evalKind_ None: the next set-up builds them).
    GameKind evalKind_ = GameKind::None;
    TGameOpt evalOpt_;
    EvalSettings evalSettings_;

    void BuildMaterialTable();
    void GenerateChess();
    void ListChessMoves();
    // Whether the side's move generation (writing off) finds its king attacked.
    bool MoverInCheckAfterMove(const uint8_t* move, int mover);
    bool ChessKingAttacked(int side) const;
    // The square of the side's king when it has exactly one, else NoKing or SeveralKings.
    static constexpr int NoKing = -1;
    static constexpr int SeveralKings = -2;
    int SingleKingSquare(int side) const;
    // The squares of up to four kings of the side, in square order; returns how many.
    int FindKings(int side, std::array<int, 4>& kings) const;
    void FilterLegal();
    void LegalChessMoves();
    void LegalShogiMoves();
    void FilterByGeneration();

    alignas(8) std::array<uint8_t, MaxMoves * MaxMoveBytes> OwnList{};
    alignas(8) std::array<uint8_t, MaxMoves * MaxMoveBytes> ReplyList{};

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

// Whether two move records of a kind are the same move: the same squares, pieces and kind of
// move, whatever the ordering and search bytes hold.
bool SameMove(GameKind kind, const uint8_t* a, const uint8_t* b);

}  // namespace tvx::rules
