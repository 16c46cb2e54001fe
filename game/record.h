#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/levels.h"
#include "engine/reports.h"
#include "engine/search.h"
#include "game/tables.h"
#include "rules/gamekind.h"
#include "rules/position.h"

namespace tvx::game {

// A move in the record is its index in the ordered list of legal moves of the position before
// it. This index is a null move: the side to move passes. Replaying an index the list does not
// have passes too, so a tree that no longer fits its start position degrades to passes.
inline constexpr uint16_t NullMove = 0xFFFF;

// The engine's statistics of the search that chose or analysed a move.
struct SearchStats {
    engine::SearchInfo Info;
    uint64_t ElapsedMs = 0;
    uint64_t Nodes = 0;
};

struct MoveList;

// The form a file gave a move's evaluation in, so that it is written back the same way: the
// program's own "score,depth" in points, or as the chess sites write it, pawns ("0.24") or a
// mate distance ("#-3", kept as the score 32767 - n of the side that mates, whatever n), each
// with EvalWithDepth added when ",depth" followed.
inline constexpr uint8_t EvalPoints = 0;
inline constexpr uint8_t EvalPawns = 1;
inline constexpr uint8_t EvalMate = 2;
inline constexpr uint8_t EvalWithDepth = 4;

// One move of the record and everything attached to it: the engine's line (no score when it
// carries no analysis), the search statistics, the user's and the file's comments, the time
// spent, the marks (move mark 1..6, position mark 7..139, further mark 140..164; 0 none) and
// the alternatives for the next move.
struct MoveNode {
    engine::LineRecord Result;  // Score NoScore: none; Reason 0: no analysis
    SearchStats Stats;
    std::string CommentBefore;  // the user's comment, written before time and evaluation
    std::string Comment;        // comments read from files, joined with CR LF
    int32_t Time = 0;           // ms spent on the move; 0 unknown
    std::unique_ptr<MoveList> Next;
    uint16_t Move = 0;
    std::array<uint8_t, 3> Marks{};
    uint8_t EvalForm = EvalPoints;  // how Result's score was read from a file
};

// The alternatives played from one position, in the order they were entered. Current is the
// one the displayed line follows, Main the main line's. Every list in a record has at least one
// entry. A list owns its nodes and, through them, every list below; it frees them without
// recursion, so lines of any length can be freed.
struct MoveList {
    int32_t Current = 0;
    int32_t Main = 0;
    std::vector<MoveNode> Entries;

    MoveList() : Entries(1) {}
    ~MoveList();
    MoveList(const MoveList&) = delete;
    MoveList& operator=(const MoveList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
    MoveNode& CurrentEntry() { return Entries[static_cast<size_t>(Current)]; }
    const MoveNode& CurrentEntry() const { return Entries[static_cast<size_t>(Current)]; }
    MoveNode& MainEntry() { return Entries[static_cast<size_t>(Main)]; }
    const MoveNode& MainEntry() const { return Entries[static_cast<size_t>(Main)]; }
};

// Frees a list with everything below it and clears the reference.
void FreeMoveList(std::unique_ptr<MoveList>& list);

// The board's keyboard cursor: square number, column, row.
struct BoardCursor {
    uint32_t Square = 0;
    int32_t X = 0;
    int32_t Y = 0;
};

// Who plays a side.
inline constexpr uint8_t PlayerExternal = 0;  // a person or an outside party
inline constexpr uint8_t PlayerProgram = 1;

// One game: its kind and rules, tags, result, levels, players, clocks, comment, start and
// current position, and the move tree. A record owns its strings and tree; it can be moved
// (the collection and the working copy hand records back and forth) but never copied, so a
// tree is never shared or freed twice.
struct TGame {
    BoardCursor Cursor;
    rules::GameKind Kind = rules::GameKind::None;
    rules::TGameOpt Rules;
    std::array<std::string, TagCount> Tags;
    // Tags the table does not know, by name and value in the order the file gave them.
    std::vector<std::pair<std::string, std::string>> OtherTags;
    uint8_t Outcome = 0;        // 0 undecided, 1 first player won, 2 draw, 3 second player won
    uint16_t OpeningIndex = 0;  // 1-based line of the opening list; 0 none
    bool PlayerLevels = false;  // each player uses its own level, else the common one
    std::array<engine::Level, 3> Levels{};  // player 1, player 2, common
    std::array<uint8_t, 2> PlayerType{};
    std::array<int32_t, 2> ClockStart{};  // ms used when the game started
    std::string GameComment;
    rules::Position StartPosition;
    rules::Position CurrentPosition;
    bool NoMoreDrawOffers = false;
    std::unique_ptr<MoveList> FirstMoves;

    TGame() = default;
    TGame(TGame&&) = default;
    TGame& operator=(TGame&&) = default;
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;
};

// Frees the record's strings and tree and zeroes it.
void ClearGameRecord(TGame& game);

// Moves from the first list on, following Main (main) or Current.
int32_t MainLineLength(const TGame& game, bool main);

}  // namespace tvx::game
