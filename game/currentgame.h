#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/book.h"
#include "engine/reports.h"
#include "game/collection.h"
#include "game/gamehost.h"
#include "game/record.h"
#include "rules/rules.h"
#include "support/file.h"
#include "support/keyvalue.h"

namespace tvx::game {

// The legal moves of the current position as the board and the move commands address them
// (display order), with the two-way mapping to the generator's order in which the record stores
// moves, and each move's tree flags. The display order is the generator's own, so that the
// moves of one piece stand together (the candidate-move window sorts its rows by itself).
struct CandidateList {
    // Tree flags: the move is an alternative of the record here (1), the one the displayed
    // line follows (3); 4 is added for the main line's alternative.
    static constexpr uint8_t InTree = 1;
    static constexpr uint8_t Followed = 3;
    static constexpr uint8_t MainLine = 4;

    std::vector<uint16_t> ToGenerator;  // display index -> generator index
    std::vector<uint16_t> ToDisplay;    // generator index -> display index
    std::vector<uint8_t> TreeFlags;     // by display index
    std::vector<uint8_t> Records;       // the move records in generator order
    int MoveSize = 0;

    int Count() const { return static_cast<int>(ToGenerator.size()); }
    const uint8_t* Record(int generatorIndex) const {
        return Records.data() + static_cast<size_t>(generatorIndex) * MoveSize;
    }
};

// What the engine leaves with a move it chose: its line and statistics. Searched is false for
// a book move (nothing is stored then); a search that reported no line stores no score.
struct EngineMoveInfo {
    bool Searched = true;
    std::optional<engine::LineRecord> Line;
    SearchStats Stats;
};

// The current game: the working copy of a game collection and the state around it (the node
// of the last move on the displayed line, the candidate moves and the game state), with every
// operation that walks or changes the record. The rules object is the program's current one:
// the game's position lives in it while the game is shown.
class CurrentGame {
  public:
    CurrentGame(rules::Rules& rules, GameHost& host);

    GameCollection Games;
    TGame& Game() { return Games.Working(); }
    const TGame& Game() const { return Games.Working(); }
    // The rules object the game is shown with, and the program around it.
    rules::Rules& GameRules() { return rules_; }
    GameHost& Host() { return host_; }

    // The opening list used to classify the main line (none: no classification).
    const engine::OpeningBook* Book = nullptr;
    // Where the game files read and written are counted (none: not counted).
    support::FileStatistics* FileStats = nullptr;
    // Board input settings: the piece a pawn promotes to (0 Queen, 1 Rook, 2 Bishop, 3 Knight)
    // and whether one click on a move's origin plays a move that is the only one from there.
    int PromoteTo = 0;
    bool OneClickMove = false;

    // ---- Records ----

    // Appends a new empty game of a kind and rules and selects it: rules set up, start
    // position, no moves.
    void NewGameRecord(rules::GameKind kind, const rules::TGameOpt& opt);
    // Starts the new game: "Date" and "Time" from now, "Result" "*"; levels and players from
    // the game that was current before, or else the levels from the settings.
    void StartNewGame(const TGame* previous, const support::KeyValueStore* settings,
                      const std::tm& now);
    // Selects game `index` of the collection and shows it at its displayed position.
    void SelectGame(int index);
    // Frees every game of the collection.
    void CloseCollection();

    // ---- The displayed line ----

    // The node of the last move played on the displayed line (null at the start) and the
    // alternatives from the current position (null at the end of a line).
    MoveNode* CurrentNode();
    MoveList* CurrentList();
    // Plies from the start position to the current position.
    int CurrentPly() const;

    // Records a move already made on the current position (see the class comment of the
    // record): follows an existing alternative silently, else asks (ask) or adds a variation.
    // False only when the user cancelled.
    bool AddMoveToTree(uint16_t move, bool ask);
    // Plays candidate `candidate` (display index; NullMove passes) into the game: records it
    // (asking when it differs from the record), with its time and, for the engine's move, its
    // analysis; then classifies the opening, refreshes the position and ends the game when no
    // move is left. False when the user cancelled or the candidate does not exist.
    bool PlayMove(uint16_t candidate, bool byEngine, int32_t timeMs = 0,
                  const EngineMoveInfo* engine = nullptr);
    // Goes to the position after `ply` moves of the displayed line; false when nothing changed.
    bool GoToPly(int ply);
    // GoToPly with the refresh of the position and the views.
    void ShowPly(int ply);
    // GoToPly replaying from the start position even for a forward step.
    void ReplayToPly(int ply);
    // Moves to the start position of the record (after it was set anew).
    void ResetToStart();
    // For file readers: makes stored move `move` (generator order; NullMove or an index the
    // position does not have passes) on the current position and records it without asking.
    // Nothing else is refreshed. listReady: the rules object holds the current position and its
    // legal moves in its list (as after reading a move text), so they are not generated again.
    void RecordMove(uint16_t move, bool listReady = false);
    // The same when the caller found the move's record itself (without listing every move):
    // the rules object holds the current position, and `record` (null: a pass) is the legal
    // move at index `move` of its listing.
    void RecordMove(uint16_t move, const uint8_t* record);
    // Recomputes the candidate moves, the game state and the tree flags of the current
    // position.
    void RefreshPosition();
    // Ends the game with a verdict and the way it ended (rules::EndCheckmate, ...): the outcome
    // with the "Result" and "Termination" tags, unless it already has a result.
    void EndGame(const rules::GameVerdict& verdict, uint8_t endState);
    // The analysis stored with the move leading on from here (the Current entry of the current
    // list), or none.
    const MoveNode* StoredAnalysis();

    // ---- Board input ----

    // Narrows the candidates by a clicked square (a negative value offers a piece code for a
    // drop) and plays the move once it is identified (play), or only identifies it (for file
    // readers, in generator order; SelectedMove tells which). True when a move is complete.
    bool SelectBySquare(int square, bool play);
    // The move the last complete selection identified (display index when playing, generator
    // index otherwise).
    int SelectedMove() const { return first_; }
    // The candidates the selection still allows (display indexes when playing).
    std::pair<int, int> SelectionRange() const { return {first_, last_}; }
    // How far the selection has come: 0 nothing selected.
    int SelectionStep() const { return step_; }
    // Plays the move a board selection completed; unset, the move is played here with PlayMove.
    // The program's turn flow takes it, so that the move gets its sound, clock and answer.
    std::function<void(uint16_t move)> PlaySelected;

    // The board's marks for the current position and selection, by square number: 0 none,
    // 1 the origin of a legal move (for stone games: the square of a legal move), 2 the origin
    // of the selected moves (and the squares a draughts capture already passed), 3 the
    // destination of a legal move, 4 the next square of the selected moves. hand[t]: the same
    // for the drops of piece type t from the hand of the side to move.
    static constexpr int MarkNone = 0, MarkOrigin = 1, MarkSelected = 2, MarkTarget = 3,
                         MarkNext = 4;
    void SelectionMarks(std::vector<uint8_t>& squares,
                        std::array<uint8_t, rules::MaxPieceCode + 1>& hand) const;

    // ---- Marks and edits ----

    static bool SetMark(MoveNode& node, int mark);
    // Sets a mark on the current node (the "Mark" menu); false without a current node.
    bool SetMarkOnCurrentMove(int mark);
    void SetVariationAsMain();
    void DeleteRemainingMoves();
    void DeletePreviousMoves();
    void DeleteVariation();
    void DeleteAllComments();
    void DeleteAllMarks();
    void DeleteAllMoveTime();
    void DeleteAllAnalysis();
    void InsertNullMove();
    // Adds a line the engine searched from the current position to the record: each move
    // follows the record where it has that move, else opens a variation; the position shown
    // stays. Returns the number of moves the line gave (it stops at a move that is not legal).
    int AddLine(const engine::LineRecord& line);
    // Goes to the position after the first move of the displayed line whose text contains
    // `text`; "Move not found" otherwise.
    bool FindMove(std::string_view text);
    // Reads moves from the text and plays them one after another from the current position;
    // the reader's messages are shown together at the end.
    void EnterMoves(std::string_view text);
    void RecomputeOpening();

    // ---- State ----

    uint8_t State() const { return state_; }
    const CandidateList& Candidates() const { return candidates_; }
    // The verdict of the position when its game is over.
    const rules::GameVerdict& Verdict() const { return verdict_; }
    // The record of the last move made on the board (empty when none).
    const std::vector<uint8_t>& LastMove() const { return lastMove_; }

  private:
    // Walks the displayed line from the start position: calls visit(list, ply) for every list
    // on it, ply counted from 0.
    template <typename Visit>
    void ForEachDisplayedList(Visit visit);
    void AfterEdit();
    void ResetSelection();
    // Moves the rules' current position to the record's current position.
    void LoadCurrentPosition();

    rules::Rules& rules_;
    GameHost& host_;
    MoveList* nodeList_ = nullptr;  // the list holding CurrentNode; null at the start
    int nodeIndex_ = 0;
    CandidateList candidates_;
    uint8_t state_ = rules::GameGoesOn;
    rules::GameVerdict verdict_;
    std::vector<uint8_t> lastMove_;
    int step_ = 0, first_ = 0, last_ = -1;
};

}  // namespace tvx::game
