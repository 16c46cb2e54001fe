#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/search.h"
#include "engine/ttable.h"
#include "rules/rules.h"

namespace tvx::engine {

// Moves a line record holds: the root move and up to 55 replies.
inline constexpr int LineMoves = 56;

// The bound of a reported score.
inline constexpr uint8_t BoundExact = 0;
inline constexpr uint8_t BoundLower = 1;  // at least
inline constexpr uint8_t BoundUpper = 2;  // at most

// One line the search reported for a root move: when and after how many nodes it was found,
// its score from the root side's view with the bound, the depths, why it ended, and its moves.
// Moves[0] is the root move's index in the game's legal move list; the others are move numbers
// in the lists generated for the positions along the line. The record is 128 bytes; Write and
// Read give its stored form (little-endian, in field order), for game records and analysis files.
struct LineRecord {
    static constexpr size_t Size = 128;

    uint32_t ElapsedMs = 0;
    uint32_t Nodes = 0;  // low 32 bits of the node counter
    int16_t Score = NoScore;
    uint8_t Bound = BoundExact;
    uint8_t Length = 0;  // moves in the line
    uint8_t Reason = LeafNone;
    uint8_t Depth = 0;  // iteration depth
    uint8_t SelectiveDepth = 0;
    uint8_t SelectedMove = 0;  // move the user pointed at, for stepping through the line
    std::array<uint16_t, LineMoves> Moves{};

    void Write(uint8_t* bytes) const;
    static LineRecord Read(const uint8_t* bytes);
};

// How a score is written: a plain number (files), the engine protocol's "cp"/"mate" form, or
// the display form with pawns and mate distances.
enum class ScoreMode : uint8_t { Plain = 0, Protocol = 1, Display = 2 };

// The en dash the display form writes for minus signs.
inline constexpr std::string_view EnDash = "\u2013";

// The text of a score. flip: the score belongs to the second player; it is then shown from the
// first player's side (bounds swapped) in plain mode, and in display mode when
// viewForFirstPlayer ("View Score For First Player") is on.
std::string ScoreText(int score, bool flip, ScoreMode mode, uint8_t bound,
                      bool viewForFirstPlayer = false);
// The text shown after a line for its leaf reason; "Hash " and the depth for table values.
std::string ReasonText(int code);
// A sentence about a score from the engine's point of view.
std::string EvaluationText(int score);
// The short count form: the number itself below a million, then thousands " k", millions
// " M", billions " G", trillions " T"; a count that overflowed to negative reads "> 9E18".
std::string ShortCount(int64_t count);
// A table's fill per mille with one decimal and "%" ("12.3%"); "-%" without a table.
std::string FillText(uint32_t fillCount, uint32_t size);

// The per-second figures of the search statistics. Update runs whenever the clock of the side
// to move passes a whole second while the engine works.
struct SpeedStats {
    uint64_t AverageNps = 0;       // nodes per second since the start, rounded half up
    uint64_t LastSecondNodes = 0;  // nodes since the previous update
    uint64_t PreviousNodes = 0;    // node counter at the previous update
    uint32_t FillCount = 0;
    uint32_t HashSize = 0;

    // At every search start.
    void Reset() { *this = {}; }
    void Update(uint64_t nodes, uint64_t elapsedMs, uint32_t fillCount, uint32_t hashSize);
};

// What AddLine records about the root move just searched.
struct LineSource {
    const rules::Position* RootPosition = nullptr;  // the root position saved at search start
    int RootMove = 0;                               // its index in the root (legal) move list
    const uint8_t* RootMoveRecord = nullptr;        // that move's record
    // PV row 2: the line's moves from ply 2 on (Stack.Pv[2]), used without a table.
    std::span<const uint16_t> Pv;
    LeafRecord Leaf;  // the root child's line: end ply and reason (Stack.Leaf[2])
    int Score = NoScore;
    uint8_t Bound = BoundExact;
    int Depth = 0;
    int SelectiveDepth = 0;
    uint64_t ElapsedMs = 0;
    uint64_t Nodes = 0;
};

// Writes one move of the rules object's current list.
using MoveWriter = std::function<std::string(const rules::Rules&, const uint8_t* move)>;

// The moves of a reported line as texts, replayed from the root position it was found for: the
// root list holds the legal moves, deeper lists the generated ones, as in the search. A move
// number outside its list or an illegal move ends the line. The rules object's position and list
// are restored.
std::vector<std::string> LineMoveTexts(rules::Rules& r, const rules::Position& root,
                                       const LineRecord& line, const MoveWriter& write);

// What the engine knows about root move `move` just searched, as AddLine takes it.
LineSource RootLineSource(const Engine& engine, int move, int score, int bound);

// The lines of the current search, entry 0 an empty placeholder; the analysis window lists
// them newest first. The list keeps its storage from search to search, so reporting a line
// does not allocate until a search has reported more lines than any before.
class LineList {
  public:
    LineList();

    // At every search start: only the placeholder (score -32768) remains and is selected.
    void Reset();

    // Records the line of the root move just searched and returns its index. With the table on,
    // the line after the root move is rebuilt from the table, following the best moves the
    // nodes stored under their positions; otherwise it is copied from the principal variation.
    // The rules object's current position, list and generator outputs are as before on return.
    // The caller handles a mate-class score (MateMode, MaxDepthNow).
    int AddLine(rules::Rules& rules, const TranspositionTable* table, const LineSource& source);

    // Records a line made elsewhere (an engine of another program) and returns its index; the
    // selection and the autosave behave as for AddLine.
    int Add(const LineRecord& line, uint64_t elapsedMs);

    // Replaces the lines (an analysis loaded from a file); no lines leave the placeholder.
    void Assign(std::vector<LineRecord> lines);

    int Count() const { return static_cast<int>(lines_.size()); }
    const LineRecord& operator[](int index) const { return lines_[index]; }
    LineRecord& operator[](int index) { return lines_[index]; }

    // The line the analysis window shows selected. It follows the newest line unless the user
    // selected an older one.
    int Selected() const { return selected_; }
    void Select(int index) { selected_ = index; }

    // Run after every added line: the analysis window's line list and the main window's
    // analysis state.
    std::function<void()> LineAdded;
    // The analysis autosave: runs after a line found at AutosaveMs or later when enabled.
    bool AutosaveEnabled = false;
    uint64_t AutosaveMs = 60000;
    std::function<void()> Autosave;

  private:
    // Rebuilds moves 1.. of line from the table; returns the number of moves in the line.
    int RebuildFromTable(rules::Rules& rules, const TranspositionTable& table,
                         const LineSource& source, LineRecord& line);

    std::vector<LineRecord> lines_;
    int selected_ = 0;
    // The lists generated while following the table: the rules object's own list may be the
    // search's move stack.
    alignas(8) std::array<uint8_t, rules::MaxMoves * rules::MaxMoveBytes> scratch_{};
};

}  // namespace tvx::engine
