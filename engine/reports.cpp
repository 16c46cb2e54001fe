/*
 * Turns the search's results into stored records and display text. RootLineSource gathers what the
 * engine knows about a root move, LineList::AddLine packs it into a LineRecord, and Add appends
 * that and runs the callbacks. A record holds move numbers rather than moves, so a line means
 * something only next to the position it started from: RebuildFromTable and LineMoveTexts both
 * replay it by generating the list at each step. Both borrow the caller's rules object and put its
 * position and list pointer back before returning.
 */
#include "engine/reports.h"
#include "support/bytes.h"

#include <algorithm>
#include <cstdlib>

namespace tvx::engine {
namespace {

using support::ReadU16;
using support::ReadU32;
using support::WriteU16;
using support::WriteU32;

// Field offsets of the stored line record.
constexpr size_t ElapsedAt = 0, NodesAt = 4, ScoreAt = 8, BoundAt = 10, LengthAt = 11,
                 ReasonAt = 12, DepthAt = 13, SelectiveAt = 14, SelectedAt = 15, MovesAt = 16;

// Saturates instead of wrapping: a depth of 300 is stored as 255, where a bare cast would give 44.
uint8_t ToByte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

// The caller provides room for 16 + 2 * 56 = 128 bytes. Read uses the same offsets, so a change to
// the layout must be made in both.
void LineRecord::Write(uint8_t* bytes) const {
    WriteU32(bytes + ElapsedAt, ElapsedMs);
    WriteU32(bytes + NodesAt, Nodes);
    WriteU16(bytes + ScoreAt, static_cast<uint16_t>(Score));
    bytes[BoundAt] = Bound;
    bytes[LengthAt] = Length;
    bytes[ReasonAt] = Reason;
    bytes[DepthAt] = Depth;
    bytes[SelectiveAt] = SelectiveDepth;
    bytes[SelectedAt] = SelectedMove;
    for (int i = 0; i < LineMoves; ++i)
        WriteU16(bytes + MovesAt + 2 * i, Moves[i]);
}

LineRecord LineRecord::Read(const uint8_t* bytes) {
    LineRecord r;
    r.ElapsedMs = ReadU32(bytes + ElapsedAt);
    r.Nodes = ReadU32(bytes + NodesAt);
    // The cast through int16_t brings the sign back: stored 0xFFFF reads as -1, not 65535.
    r.Score = static_cast<int16_t>(ReadU16(bytes + ScoreAt));
    r.Bound = bytes[BoundAt];
    r.Length = bytes[LengthAt];
    r.Reason = bytes[ReasonAt];
    r.Depth = bytes[DepthAt];
    r.SelectiveDepth = bytes[SelectiveAt];
    r.SelectedMove = bytes[SelectedAt];
    for (int i = 0; i < LineMoves; ++i)
        r.Moves[i] = ReadU16(bytes + MovesAt + 2 * i);
    return r;
}

std::string ScoreText(int score, bool flip, ScoreMode mode, uint8_t bound,
                      bool viewForFirstPlayer) {
    // 1. A second player's score shown from the first player's side: the bound turns round.
    if (flip && score != NoScore &&
        (mode == ScoreMode::Plain || (mode == ScoreMode::Display && viewForFirstPlayer))) {
        // NoScore is kept out of this because its negation would no longer equal NoScore and would
        // print as a mate. The bound turns with the sign: at least 50 for one side is at most -50
        // for the other. This comes first, since the prefixes and suffixes below use the turned
        // bound.
        score = -score;
        if (bound == BoundLower) {
            bound = BoundUpper;
        } else if (bound == BoundUpper) {
            bound = BoundLower;
        }
    }
    std::string text;
    // 2.
    if (mode == ScoreMode::Display && bound == BoundLower) text = ">= ";
    if (mode == ScoreMode::Display && bound == BoundUpper) text = "<= ";
    // 3.
    if (mode == ScoreMode::Plain) return std::to_string(score);

    const bool protocol = mode == ScoreMode::Protocol;
    if (std::abs(score) > 32733) {
        // 4. No value, infinity, or a mate in so many plies from the root.
        if (score == NoScore) {
            // The absolute value of NoScore also exceeds the limit, so it must be caught before
            // the sign tests, which would show it as a lost game.
            text += "None";
        } else if (score == Infinite || score == -Infinite) {
            text += score > 0 ? "+" : EnDash;
            text += "inf";
        } else if (score > 0) {
            // The distance is what separates the score from Infinite: Infinite - 3 gives "+#3" or
            // "mate 3". The search halves the ply when it sets a mate score, so the number counts
            // moves.
            text += (protocol ? "mate " : "+#") + std::to_string(Infinite - score);
        } else {
            text += protocol ? "mate -" : std::string(EnDash) + "#";
            text += std::to_string(score + Infinite);
        }
    } else if (protocol) {
        // 5.
        text += "cp " + std::to_string(score);
    } else {
        // The sign is written separately because -5 / 100 is 0 and would lose it. For -205 the
        // parts are the dash, "2", ".0" and "5", which read as –2.05.
        const int magnitude = std::abs(score);
        if (score > 0) text += "+";
        if (score < 0) text += EnDash;
        const int cents = magnitude % 100;
        text += std::to_string(magnitude / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
    }
    // 6.
    if (protocol && bound == BoundLower) text += " lowerbound";
    if (protocol && bound == BoundUpper) text += " upperbound";
    return text;
}

// The table is indexed by the leaf reason code, so its order must match those codes. Codes from 17
// to 127, and those outside a byte, give an empty text.
std::string ReasonText(int code) {
    static constexpr std::array<std::string_view, 17> Texts = {
        "",
        "Can",
        "Alpha",
        "Beta",
        "Limit",
        "Calm",
        "Depth",
        "Selectivity",
        // A repetition of a game position and one on the search path read the same.
        "Position Rep.",
        "Position Rep.",
        "MaxDepth",
        "Checkmate",
        "No piece - win",
        "No piece - draw",
        "Low Material",
        "Stalemate",
        "Rep. Moves",
    };
    // ClassifyChild stores LeafHashBase minus the entry's depth as the reason; the same
    // subtraction gives the depth back, so a value from depth 5 reads "Hash 5".
    if (code >= 128 && code <= 255) return "Hash " + std::to_string(LeafHashBase - code);
    if (code >= 0 && code < static_cast<int>(Texts.size())) return std::string(Texts[code]);
    return {};
}

// The tests run upward and each relies on the ones before it: 25 is still equal, 26 is an edge.
// NoScore goes first, as it would otherwise pass for a mate against the engine.
std::string EvaluationText(int score) {
    if (score == NoScore) return {};
    if (score <= -MateClass) return "I see how you win";
    if (score <= -141) return "You are winning";
    if (score <= -71) return "You have a clear adventage";
    if (score <= -26) return "You have an edge";
    if (score <= 25) return "The position is equal";
    if (score <= 70) return "I have an edge";
    if (score <= 140) return "I have a clear adventage";
    if (score < MateClass) return "I'm winning";
    return "I see how I win";
}

// Divisions truncate, and a unit starts at 1000 of itself: 999999 is printed in full, 1000000 is
// "1000 k" and 1999999 is "1999 k".
std::string ShortCount(int64_t count) {
    if (count < 0) return "> 9E18";
    if (count < 1000000) return std::to_string(count);
    if (count < 1000000000) return std::to_string(count / 1000) + " k";
    if (count < 1000000000000) return std::to_string(count / 1000000) + " M";
    if (count < 1000000000000000) return std::to_string(count / 1000000000) + " G";
    return std::to_string(count / 1000000000000) + " T";
}

std::string FillText(uint32_t fillCount, uint32_t size) {
    if (size == 0) return "-%";
    // Rounded half up; 2 of 3 gives (2000 + 1) / 3 = 667, shown as "66.7%". The product needs 64
    // bits, since 32 would overflow from about 4.3 million entries.
    const uint64_t perMille = (uint64_t{fillCount} * 1000 + size / 2) / size;
    return std::to_string(perMille / 10) + "." + std::to_string(perMille % 10) + "%";
}

void SpeedStats::Update(uint64_t nodes, uint64_t elapsedMs, uint32_t fillCount, uint32_t hashSize) {
    AverageNps = elapsedMs == 0 ? 0 : (nodes * 1000 + elapsedMs / 2) / elapsedMs;
    // Must be taken before PreviousNodes is overwritten. The counters are unsigned, so a new
    // search needs Reset first, or a smaller node count would wrap to a huge difference.
    LastSecondNodes = nodes - PreviousNodes;
    PreviousNodes = nodes;
    FillCount = fillCount;
    HashSize = hashSize;
}

LineList::LineList() {
    lines_.reserve(256);
    Reset();
}

void LineList::Reset() {
    lines_.clear();  // keeps the storage
    // The placeholder keeps the list from being empty, so selection 0 is valid and the first
    // reported line gets index 1.
    lines_.emplace_back();
    selected_ = 0;
}

void LineList::Assign(std::vector<LineRecord> lines) {
    lines_ = std::move(lines);
    if (lines_.empty()) lines_.emplace_back();
    // Selecting the last entry lets the selection go on following lines added later.
    selected_ = Count() - 1;
}

int LineList::AddLine(rules::Rules& rules, const TranspositionTable* table,
                      const LineSource& source) {
    // 1. The record's figures and its first move.
    LineRecord line;
    line.ElapsedMs = static_cast<uint32_t>(source.ElapsedMs);
    line.Nodes = static_cast<uint32_t>(source.Nodes);
    line.Score = static_cast<int16_t>(source.Score);
    line.Bound = source.Bound;
    line.Reason = source.Leaf.Reason;
    line.Depth = ToByte(source.Depth);
    line.SelectiveDepth = ToByte(source.SelectiveDepth);
    line.Moves[0] = static_cast<uint16_t>(source.RootMove);

    // 2. The following moves, from the table or from the principal variation; 3. the stored
    //    length is the number of moves.
    int length = 1;
    if (table != nullptr && table->Enabled() && source.RootPosition != nullptr &&
        source.RootMoveRecord != nullptr) {
        length = RebuildFromTable(rules, *table, source, line);
    } else {
        // Pv[0] is the reply at ply 2 and goes to Moves[1]. With EndPly 5 and enough moves in Pv,
        // plies 2 to 5 fill Moves[1] to Moves[4] and the length is 5; with an empty Pv the root
        // move stands alone.
        const int end = std::min<int>(source.Leaf.EndPly, LineMoves);
        for (int ply = 2; ply <= end && ply - 2 < static_cast<int>(source.Pv.size()); ++ply) {
            line.Moves[ply - 1] = source.Pv[ply - 2];
            length = ply;
        }
    }
    line.Length = static_cast<uint8_t>(length);
    // The full 64-bit time is passed along because the record keeps only its low 32 bits.
    return Add(line, source.ElapsedMs);
}

int LineList::Add(const LineRecord& line, uint64_t elapsedMs) {
    // The selection follows the newest line unless the user chose an older one.
    const int index = static_cast<int>(lines_.size());
    // Compared before the append, when index - 1 is still the newest line: with three entries and
    // 2 selected, the selection moves to 3; with 1 selected it stays.
    if (selected_ == index - 1) selected_ = index;
    lines_.push_back(line);
    // Runs after the append, so the callback already finds the new line in the list. The append
    // may move the storage, so references to earlier lines must not be kept across Add.
    if (LineAdded) LineAdded();
    if (AutosaveEnabled && elapsedMs >= AutosaveMs && Autosave) Autosave();
    return index;
}

int LineList::RebuildFromTable(rules::Rules& rules, const TranspositionTable& table,
                               const LineSource& source, LineRecord& line) {
    // The search's position, list and generator outputs come back unchanged.
    const rules::Position savedPosition = rules.Current;
    const rules::GeneratorState savedGen = rules.Gen;
    uint8_t* const savedList = rules.List;
    const bool savedWrite = rules.WriteMoves;
    const int savedPly = rules.SearchPly;
    rules.List = scratch_.data();
    rules.WriteMoves = true;
    rules.SearchPly = 0;

    // A node stores its best move under its position's key taken while its side flag names
    // the side that moved into the position. So the position is followed with the flag of the
    // side that made the last move, and switched only to generate the reply.
    rules.CopyPosition(*source.RootPosition, rules.Current);
    rules.MakeMove(source.RootMoveRecord);
    int length = 1;
    // Stored best moves can lead back to an earlier position; the limit on the length is what ends
    // such a loop.
    while (length < LineMoves) {
        const HashEntry e = table.ReadSlot(rules.Current.HashKey);
        if (e.Bound != HashEntry::Exact || e.Lock != rules.Current.HashLock ||
            e.Move == NullMoveNumber)
            break;
        // Leaving the loop after this switch needs no switch back, because the whole position is
        // restored below.
        rules.SwitchSide();
        rules.GenerateMoves();
        // A slot shared with another position may name a move this list does not have, or
        // one that is not legal here: the line ends before it.
        if (e.Move >= rules.MoveCount() || !rules.IsLegalMove(rules.MoveAt(e.Move))) break;
        line.Moves[length++] = e.Move;
        if (length == LineMoves) break;
        rules.MakeMove(rules.MoveAt(e.Move));
    }

    rules.CopyPosition(savedPosition, rules.Current);
    rules.Gen = savedGen;
    rules.List = savedList;
    rules.WriteMoves = savedWrite;
    rules.SearchPly = savedPly;
    return length;
}

LineSource RootLineSource(const Engine& engine, int move, int score, int bound) {
    LineSource source;
    source.RootPosition = &engine.RootPosition;
    source.RootMove = move;
    source.RootMoveRecord = engine.RootMoveRecord(move);
    // Row 2 holds the line below the root move, which is made at ply 1. Pv and the pointers refer
    // to the engine's own data, so the source must be used before the search goes on and
    // overwrites the row.
    source.Pv = engine.Stack.Pv[2];
    source.Leaf = engine.Stack.Leaf[2];
    source.Score = score;
    source.Bound = static_cast<uint8_t>(bound);
    source.Depth = engine.IterationDepth;
    source.SelectiveDepth = engine.SelectiveDepth;
    source.ElapsedMs = engine.ElapsedMs;
    source.Nodes = engine.Nodes;
    return source;
}

std::vector<std::string> LineMoveTexts(rules::Rules& r, const rules::Position& root,
                                       const engine::LineRecord& line, const MoveWriter& write) {
    const rules::Position saved = r.Current;
    uint8_t* const list = r.List;
    std::vector<uint8_t> buffer(rules::MaxMoves * rules::MaxMoveBytes);
    r.CopyPosition(root, r.Current);
    std::vector<std::string> texts;
    for (int i = 0; i < line.Length; ++i) {
        r.List = buffer.data();
        r.GenerateMoves();
        // The first number indexes the root's legal list, the later ones the unfiltered lists.
        // Filtering deeper lists too would shift the numbers and name other moves.
        if (i == 0) r.LegalMoves(false);
        const int number = line.Moves[i];
        if (number >= r.MoveCount()) break;
        // A line rebuilt from the table may go on past a mate with a refuted move.
        if (i > 0 && !r.IsLegalMove(r.MoveAt(number))) break;
        // Written before the move is made, as the writer gets the rules object with the position
        // and list the move belongs to.
        texts.push_back(write(r, r.MoveAt(number)));
        r.MakeMove(r.MoveAt(number));
        // MakeMove leaves the side flag on the mover; the next list must be generated for the
        // opponent.
        r.SwitchSide();
    }
    r.CopyPosition(saved, r.Current);
    r.List = list;
    return texts;
}

}  // namespace tvx::engine
