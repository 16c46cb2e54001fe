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

// The parts of a move that most moves do not have, kept apart so that a plain move stays
// small: the engine's line (no score when it carries no analysis), the search statistics, the
// user's and the file's comments, and the form an evaluation was read in.
struct MoveDetails {
    engine::LineRecord Result;  // Score NoScore: none; Reason 0: no analysis
    SearchStats Stats;
    std::string CommentBefore;      // the user's comment, written before time and evaluation
    std::string Comment;            // comments read from files, joined with CR LF
    uint8_t EvalForm = EvalPoints;  // how Result's score was read from a file

    // Whether it holds nothing a new move would not hold.
    bool Empty() const;
};

// One move of the record: the alternatives for the next move, the details when it has any, the
// time spent, the move and the marks (move mark 1..6, position mark 7..139, further mark
// 140..164; 0 none). A move without comments or analysis takes 32 bytes.
struct MoveNode {
    std::unique_ptr<MoveList> Next;
    std::unique_ptr<MoveDetails> Details;  // null while the move has none
    int32_t Time = 0;                      // ms spent on the move; 0 unknown
    uint16_t Move = 0;
    std::array<uint8_t, 3> Marks{};

    // The details to read: the move's own, or empty ones.
    const MoveDetails& Info() const;
    const engine::LineRecord& Result() const { return Info().Result; }
    const SearchStats& Stats() const { return Info().Stats; }
    const std::string& CommentBefore() const { return Info().CommentBefore; }
    const std::string& Comment() const { return Info().Comment; }
    uint8_t EvalForm() const { return Info().EvalForm; }
    // The details to change, made when the move has none yet.
    MoveDetails& Edit();
    // Frees the details once they hold nothing (after comments or analysis were deleted).
    void Tidy();
};
static_assert(sizeof(MoveNode) == 32);

// The alternatives of a list. The first entry is kept inside the list itself, so that a list
// of one move (nearly every list of a game) is a single small allocation; a second entry moves
// them all to an array of their own. Entries may move in memory when one is added.
class MoveEntries {
  public:
    MoveEntries() { new (&one_) MoveNode(); }
    ~MoveEntries();
    MoveEntries(const MoveEntries&) = delete;
    MoveEntries& operator=(const MoveEntries&) = delete;

    size_t size() const { return size_; }
    MoveNode* begin() { return Data(); }
    MoveNode* end() { return Data() + size_; }
    const MoveNode* begin() const { return Data(); }
    const MoveNode* end() const { return Data() + size_; }
    MoveNode& operator[](size_t i) { return Data()[i]; }
    const MoveNode& operator[](size_t i) const { return Data()[i]; }
    MoveNode& back() { return Data()[size_ - 1]; }
    MoveNode& emplace_back();
    // Removes an entry; the entries after it move up. Returns the entry now at its place.
    MoveNode* erase(MoveNode* at);
    void resize(size_t n);

  private:
    bool Inline() const { return capacity_ == 0; }
    MoveNode* Data() { return Inline() ? &one_ : many_; }
    const MoveNode* Data() const { return Inline() ? &one_ : many_; }

    union {
        MoveNode one_;    // while capacity_ is 0 (at most one entry)
        MoveNode* many_;  // an array of capacity_ entries
    };
    uint16_t size_ = 1;
    uint16_t capacity_ = 0;
};

// The alternatives played from one position, in the order they were entered. Current is the
// one the displayed line follows, Main the main line's. Every list in a record has at least one
// entry. A list owns its nodes and, through them, every list below; it frees them without
// recursion, so lines of any length can be freed. Current and Main fit 16 bits: a list never
// holds more alternatives than a position has legal moves.
struct MoveList final {
    [[no_unique_address]] MoveEntries Entries;  // its padding holds Current and Main
    int16_t Current = 0;
    int16_t Main = 0;

    MoveList() = default;
    ~MoveList();
    MoveList(const MoveList&) = delete;
    MoveList& operator=(const MoveList&) = delete;

    // Lists come from a pool of equal blocks: a game file of a million moves makes a million
    // lists, which the general allocator would each round up and tag.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
    MoveNode& CurrentEntry() { return Entries[static_cast<size_t>(Current)]; }
    const MoveNode& CurrentEntry() const { return Entries[static_cast<size_t>(Current)]; }
    MoveNode& MainEntry() { return Entries[static_cast<size_t>(Main)]; }
    const MoveNode& MainEntry() const { return Entries[static_cast<size_t>(Main)]; }
};
static_assert(sizeof(MoveList) == 40);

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
// An engine of another program (tavlix-cli match, the desktop program's installed engines): written
// as a program, under its own name (the player's tag names the engine).
inline constexpr uint8_t PlayerEngine = 2;
// Whether an engine (the program's own or another program's) plays a side of that type.
inline constexpr bool EnginePlays(uint8_t type) {
    return type == PlayerProgram || type == PlayerEngine;
}

// One game: its kind and rules, tags, result, levels, players, clocks, comment, start and
// current position, and the move tree. A record owns its strings and tree; it can be moved
// (the collection and the working copy hand records back and forth) but never copied, so a
// tree is never shared or freed twice.
struct TGame {
    BoardCursor Cursor;
    rules::GameKind Kind = rules::GameKind::None;
    rules::TGameOpt Rules;
    TagValues Tags;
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
    // Records come from a pool of equal blocks, as lists do: a file of many games keeps them
    // in a few large pages.
    static void* operator new(size_t size);
    static void operator delete(void* block);
    TGame& operator=(TGame&&) = default;
    TGame(const TGame&) = delete;
    TGame& operator=(const TGame&) = delete;
};

// Frees the record's strings and tree and zeroes it.
void ClearGameRecord(TGame& game);

// Moves from the first list on, following Main (main) or Current.
int32_t MainLineLength(const TGame& game, bool main);

}  // namespace tvx::game
