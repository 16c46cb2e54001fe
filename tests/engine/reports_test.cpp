/*
 * Checks how search results are turned into text and into stored lines: scores, verdicts, leaf
 * reasons, node counts and speed figures, the byte layout of a line record, and the list of found
 * lines. The line tests cover two sources of moves. With a filled transposition table, AddLine
 * starts with the root move and follows the stored best move from position to position; with no
 * table or an unallocated one it copies the moves from the principal variation. For the table
 * route a second rules object plays the moves and supplies the numbers and keys, so both objects
 * must start from the same game setup.
 */
#include "engine/reports.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "rules/notation.h"

namespace tvx::engine {
namespace {

using rules::GameKind;
using rules::Position;
using rules::Rules;

// Display text marks negative scores with this dash, while protocol and plain numbers use the
// ASCII hyphen. It is a std::string so that the table below can join it to literals.
const std::string Dash(EnDash);

TEST(ScoreText, EveryModeAndBound) {
    // Mate distances count down from 32767: 32762 gives 32767 - 32762 = 5, and -32764 gives -3.
    // 32767 itself reads as infinite and -32768 as no value, except in plain mode, which prints
    // the number. Other scores are hundredths, so 150 displays as +1.50. Turning a score round on
    // display also turns its bound, since "at least 1.50" for one side is "at most -1.50" for the
    // other.
    const struct {
        int Score;
        bool Flip;
        ScoreMode Mode;
        uint8_t Bound;
        bool FirstPlayer;
        std::string Text;
    } cases[] = {
        {32762, false, ScoreMode::Display, 0, false, "+#5"},
        {32762, false, ScoreMode::Protocol, 0, false, "mate 5"},
        {32762, false, ScoreMode::Plain, 0, false, "32762"},
        {-32764, false, ScoreMode::Protocol, 0, false, "mate -3"},
        {-32764, false, ScoreMode::Display, 0, false, Dash + "#3"},
        {-32764, false, ScoreMode::Plain, 0, false, "-32764"},
        {-32768, false, ScoreMode::Protocol, 0, false, "None"},
        {-32768, false, ScoreMode::Display, 0, false, "None"},
        {-32768, false, ScoreMode::Plain, 0, false, "-32768"},
        {150, false, ScoreMode::Display, 0, false, "+1.50"},
        {150, false, ScoreMode::Protocol, 0, false, "cp 150"},
        {150, false, ScoreMode::Plain, 0, false, "150"},
        {0, false, ScoreMode::Protocol, 0, false, "cp 0"},
        {0, false, ScoreMode::Display, 0, false, "0.00"},
        {0, false, ScoreMode::Plain, 0, false, "0"},
        {-5, false, ScoreMode::Display, 0, false, Dash + "0.05"},
        {-1234, false, ScoreMode::Display, 0, false, Dash + "12.34"},
        {32733, false, ScoreMode::Display, 0, false, "+327.33"},
        {32767, false, ScoreMode::Display, 0, false, "+inf"},
        {-32767, false, ScoreMode::Protocol, 0, false, Dash + "inf"},
        // Bounds: a prefix on display, a suffix in the protocol, nothing in plain text.
        {150, false, ScoreMode::Display, 1, false, ">= +1.50"},
        {150, false, ScoreMode::Display, 2, false, "<= +1.50"},
        {150, false, ScoreMode::Protocol, 1, false, "cp 150 lowerbound"},
        {-32764, false, ScoreMode::Protocol, 2, false, "mate -3 upperbound"},
        {150, false, ScoreMode::Plain, 1, false, "150"},
        // The second player's score: turned round in plain text always, on display only when
        // viewed for the first player, never in the protocol; "no value" stays.
        {150, true, ScoreMode::Plain, 1, false, "-150"},
        {150, true, ScoreMode::Display, 1, false, ">= +1.50"},
        {150, true, ScoreMode::Display, 1, true, "<= " + Dash + "1.50"},
        {32762, true, ScoreMode::Display, 0, true, Dash + "#5"},
        {150, true, ScoreMode::Protocol, 2, true, "cp 150 upperbound"},
        {-32768, true, ScoreMode::Plain, 0, false, "-32768"},
        {-32768, true, ScoreMode::Display, 0, true, "None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ScoreText(c.Score, c.Flip, c.Mode, c.Bound, c.FirstPlayer), c.Text);
    }
}

TEST(EvaluationText, BandsAndTheirEdges) {
    // The score is seen from the speaker's side, so positive values give the "I" texts. The bands
    // mirror each other around zero: up to 25 is equal, up to 70 an edge, up to 140 a clear
    // advantage, up to 32733 winning, and beyond that a seen win. The value -32768 has no text.
    const struct {
        int Score;
        const char* Text;
    } cases[] = {
        {-32768, ""},
        {-32767, "I see how you win"},
        {-32734, "I see how you win"},
        {-32733, "You are winning"},
        {-141, "You are winning"},
        {-140, "You have a clear adventage"},
        {-71, "You have a clear adventage"},
        {-70, "You have an edge"},
        {-26, "You have an edge"},
        {-25, "The position is equal"},
        {25, "The position is equal"},
        {26, "I have an edge"},
        {70, "I have an edge"},
        {71, "I have a clear adventage"},
        {141, "I'm winning"},
        {32733, "I'm winning"},
        {32734, "I see how I win"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluationText(c.Score), c.Text) << c.Score;
}

TEST(ReasonText, EveryLeafReason) {
    // The place in the list is the reason code, so the order matters. Codes 8 and 9 deliberately
    // share one text.
    const std::vector<std::string> texts = {
        "",
        "Can",
        "Alpha",
        "Beta",
        "Limit",
        "Calm",
        "Depth",
        "Selectivity",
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
    for (int code = 0; code < static_cast<int>(texts.size()); ++code)
        EXPECT_EQ(ReasonText(code), texts[code]) << code;
    // High codes count down from 255, and the number shown is the distance from it: 255 - 136 =
    // 119 and 255 - 128 = 127.
    EXPECT_EQ(ReasonText(136), "Hash 119");
    EXPECT_EQ(ReasonText(128), "Hash 127");
    EXPECT_EQ(ReasonText(255), "Hash 0");
    EXPECT_EQ(ReasonText(LeafHashBase - 3), "Hash 3");
    // The first code after the named reasons has no text and must give an empty string.
    EXPECT_EQ(ReasonText(17), "");
}

TEST(ShortCount, UnitsTruncateAndOverflowReads) {
    // A unit comes in only when the count reaches a thousand of it: 999999 is printed in full and
    // 1000000 becomes "1000 k". The division cuts off, so 999999999 stays at "999999 k" instead of
    // rounding up to the next unit. A negative count is taken as one that overflowed.
    const struct {
        int64_t Count;
        const char* Text;
    } cases[] = {
        {0, "0"},
        {999999, "999999"},
        {1000000, "1000 k"},
        {1234567, "1234 k"},
        {999999999, "999999 k"},
        {1000000000, "1000 M"},
        {999999999999, "999999 M"},
        {1000000000000, "1000 G"},
        {1000000000000000, "1000 T"},
        {std::numeric_limits<int64_t>::max(), "9223372 T"},
        {-1, "> 9E18"},
        {std::numeric_limits<int64_t>::min(), "> 9E18"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortCount(c.Count), c.Text) << c.Count;
}

TEST(SpeedStats, AverageRoundsHalfUpAndLastSecondIsTheDifference) {
    SpeedStats s;
    // With no time elapsed the average must be 0 and not a division by zero. The node difference
    // is still taken, from a previous count of 0.
    s.Update(1000, 0, 0, 0);  // nothing timed yet
    EXPECT_EQ(s.AverageNps, 0u);
    EXPECT_EQ(s.LastSecondNodes, 1000u);

    // The first two arguments are the total nodes and the elapsed milliseconds. The last-second
    // figure is the total minus the total of the previous call, 1501 - 1000 = 501, whatever time
    // lies between the calls.
    s.Update(1501, 2000, 12, 4096);  // 750.5 per second rounds up
    EXPECT_EQ(s.AverageNps, 751u);
    EXPECT_EQ(s.LastSecondNodes, 501u);
    s.Update(4001, 3000, 12, 4096);  // 1333.67
    EXPECT_EQ(s.AverageNps, 1334u);
    EXPECT_EQ(s.LastSecondNodes, 2500u);

    // Reset also forgets the previous total. Otherwise the smaller count that follows would be
    // subtracted from 4001 nodes of the old search.
    s.Reset();
    s.Update(10, 1000, 0, 0);
    EXPECT_EQ(s.LastSecondNodes, 10u);

    // A table of size zero has no fill level, so a dash stands in for the number.
    EXPECT_EQ(FillText(0, 0), "-%");
    EXPECT_EQ(FillText(0, 1024), "0.0%");
    EXPECT_EQ(FillText(1, 2000), "0.1%");  // half a per mille rounds up
    EXPECT_EQ(FillText(123, 1000), "12.3%");
    EXPECT_EQ(FillText(4096, 4096), "100.0%");
}

TEST(LineRecordLayout, FieldsLittleEndianInOrder) {
    // The structure must have no padding, so that its size in memory equals the size of the
    // written record.
    static_assert(sizeof(LineRecord) == LineRecord::Size);
    LineRecord r;
    // Each byte of the two counters has its own value, so a swapped byte order or a shifted field
    // shows up in the comparison.
    r.ElapsedMs = 0x04030201;
    r.Nodes = 0x08070605;
    r.Score = -2;
    r.Bound = 1;
    r.Length = 3;
    r.Reason = 136;
    r.Depth = 7;
    r.SelectiveDepth = 19;
    r.SelectedMove = 2;
    r.Moves[0] = 0x0201;
    r.Moves[55] = 0xBEEF;
    std::array<uint8_t, LineRecord::Size> bytes{};
    r.Write(bytes.data());
    const std::array<uint8_t, 18> head = {1,    2, 3, 4,   5, 6,  7, 8,    0xFE,
                                          0xFF, 1, 3, 136, 7, 19, 2, 0x01, 0x02};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // The moves start at offset 16 with two bytes each, so the last one, number 55, lies at 16 + 2
    // * 55 = 126 and ends the 128-byte record.
    EXPECT_EQ(bytes[126], 0xEF);
    EXPECT_EQ(bytes[127], 0xBE);

    const LineRecord back = LineRecord::Read(bytes.data());
    // Writing the record that was read back compares all fields at once, including those that have
    // no check of their own.
    std::array<uint8_t, LineRecord::Size> again{};
    back.Write(again.data());
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(back.Score, -2);
}

// A chess game on which lines are played by their move texts, and a table the test fills the
// way the search does: every node stores its best move under its position, keyed with the side
// flag of the side that moved into the position.
class LineFromTable : public ::testing::Test {
  protected:
    // Both rules objects get the same setup, so a move number found with play means the same move
    // to engine. The start position is kept in root because play moves on.
    LineFromTable() {
        engine->SetupGame(GameKind::Chess, rules::Preset(GameKind::Chess, 0));
        play->SetupGame(GameKind::Chess, rules::Preset(GameKind::Chess, 0));
        table.UpdateHashMemoryLimit();
        table.AllocateHash(1 << 16);
        root = play->Current;
    }

    // The number of a move in the list generated for play's current position.
    int Number(const char* text) {
        // A move number is an index into the generated list, so the list must belong to the
        // current position before the text is looked up.
        play->GenerateMoves();
        size_t pos = 0;
        std::string messages;
        const int n = rules::TranslateMove(*play, text, pos, messages);
        EXPECT_GE(n, 0) << text << ": " << messages;
        return n;
    }
    // Plays a move as the game does; returns its number.
    int Play(const char* text) {
        const int n = Number(text);
        play->GenerateMoves();
        // The move's bytes are copied out before the move is made, because the list they stand in
        // is filled again for the next position.
        std::copy_n(play->MoveAt(n), rules::MaxMoveBytes, lastRecord.begin());
        play->MakeMove(play->MoveAt(n));
        // MakeMove leaves the side to move as it is; the turn passes only here.
        play->SwitchSide();
        return n;
    }
    // The table key of play's position as the node searching it sees it.
    uint64_t NodeKey() const {
        // Works on a copy, so play keeps its side to move. After 1.e4 it is Black's turn in play,
        // but the key carries White's flag, because the table is keyed with the side that moved
        // into the position.
        Position p = play->Current;
        p.SideToMove ^= 1;
        return play->ComputeKeyValue(p);
    }
    // The low half of the key and the high half go in separately, the high half as the lock. A
    // nonzero lockDelta changes only the lock, which imitates an entry left by another position
    // with the same low half.
    void Store(uint64_t key, int move, uint8_t bound = HashEntry::Exact, uint32_t lockDelta = 0) {
        table.StoreHash(
            {static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32) + lockDelta, 2, 1}, 0,
            bound, 5 * 256, static_cast<uint16_t>(move), 0);
    }

    // Plays the root move and then the replies, storing each reply under the position it is
    // played from; returns the expected line.
    std::vector<uint16_t> StoreLine(const std::vector<const char*>& moves) {
        std::vector<uint16_t> line = {static_cast<uint16_t>(Play(moves[0]))};
        // The root move goes into the line and into rootRecord but not into the table, since
        // AddLine receives it through the LineSource.
        std::copy(lastRecord.begin(), lastRecord.end(), rootRecord.begin());
        for (size_t i = 1; i < moves.size(); ++i) {
            // The key must be taken before the reply is played, because the entry belongs to the
            // position the reply is chosen in.
            const uint64_t key = NodeKey();
            const int n = Play(moves[i]);
            Store(key, n);
            line.push_back(static_cast<uint16_t>(n));
        }
        return line;
    }

    // The result points to root and rootRecord of this fixture, and rootRecord is filled by
    // StoreLine, which therefore has to run first.
    LineSource Source(int rootMove) const {
        LineSource s;
        s.RootPosition = &root;
        s.RootMove = rootMove;
        s.RootMoveRecord = rootRecord.data();
        s.Leaf = {3, LeafDepth};
        s.Score = 35;
        return s;
    }
    // Only the first Length entries belong to the line; the rest of the array is left out of
    // comparisons.
    static std::vector<uint16_t> Moves(const LineRecord& r) {
        return {r.Moves.begin(), r.Moves.begin() + r.Length};
    }

    std::unique_ptr<Rules> engine = std::make_unique<Rules>();  // the searching rules object
    std::unique_ptr<Rules> play = std::make_unique<Rules>();    // plays the lines for the test
    TranspositionTable table{nullptr, [] { return uint64_t{1} << 30; }};
    Position root;
    std::array<uint8_t, rules::MaxMoveBytes> lastRecord{};
    std::array<uint8_t, rules::MaxMoveBytes> rootRecord{};
    LineList lines;
};

TEST_F(LineFromTable, FollowsTheStoredMovesAndRestoresTheRulesState) {
    const std::vector<uint16_t> expected = StoreLine({"e4", "e5", "Nf3", "Nc6", "Bb5"});

    // The searching object stands somewhere else, with its own list and generator outputs.
    engine->GenerateMoves();
    engine->MakeMove(engine->MoveAt(3));
    engine->SwitchSide();
    std::array<uint8_t, rules::MaxMoves * rules::MaxMoveBytes> searchList{};
    // The engine generates into a buffer owned by the test, so that both the pointer and the
    // contents of the list can be compared after AddLine has generated moves for other positions.
    engine->List = searchList.data();
    engine->GenerateMoves();
    const Position before = engine->Current;
    const auto listBefore = searchList;
    const int countBefore = engine->MoveCount();

    // Index 1 is the first added line, because the list starts out with an entry at 0.
    const int index = lines.AddLine(*engine, &table, Source(expected[0]));
    ASSERT_EQ(index, 1);
    EXPECT_EQ(Moves(lines[1]), expected);
    EXPECT_EQ(lines[1].Length, 5);

    EXPECT_TRUE(engine->PositionsEqual(engine->Current, before));
    EXPECT_EQ(engine->Current.SideToMove, before.SideToMove);
    EXPECT_EQ(engine->List, searchList.data());
    EXPECT_EQ(searchList, listBefore);
    EXPECT_EQ(engine->MoveCount(), countBefore);
    EXPECT_EQ(engine->ConsistencyProblem(engine->Current), "");
}

TEST_F(LineFromTable, ARepeatingLineStopsAtFiftySixMoves) {
    // The knights go out and back: the fourth entry leads to the first position again.
    const std::vector<uint16_t> cycle = StoreLine({"Nf3", "Nf6", "Ng1", "Ng8"});
    const int again = Number("Nf3");  // play now stands at the start position, black just moved
    // This entry closes the circle by naming Nf3 for the start position, which StoreLine leaves
    // without one. Without it the line would end after four moves; with it only the length limit
    // ends the walk.
    Store(NodeKey(), again);

    lines.AddLine(*engine, &table, Source(cycle[0]));
    const LineRecord& r = lines[1];
    ASSERT_EQ(r.Length, LineMoves);
    // The four moves repeat to the end, so the last one, at index 55, is cycle[3].
    for (int i = 0; i < LineMoves; ++i)
        ASSERT_EQ(r.Moves[i], cycle[i % 4]) << i;
}

TEST_F(LineFromTable, AnUnusableSlotEndsTheLine) {
    enum Fault { NotExact, OtherLock, MoveNotInList, NullMove };
    const struct {
        const char* What;
        Fault Kind;
    } cases[] = {
        {"bound other than exact", NotExact},
        {"lock of another position", OtherLock},
        {"move number beyond the list", MoveNotInList},
        {"null move", NullMove},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Empties the table and puts play back at the start, so that no entry of the previous case
        // can continue this line.
        table.ClearHash();
        play->CopyPosition(root, play->Current);
        const std::vector<uint16_t> line = StoreLine({"d4", "d5", "c4"});
        // Spoil the entry after "d5" that names "c4".
        play->CopyPosition(root, play->Current);
        // Replaying the two moves gives the same key that StoreLine used for c4, so the spoiled
        // entry takes the place of the good one.
        Play("d4");
        Play("d5");
        const uint64_t key = NodeKey();
        switch (c.Kind) {
            case NotExact:
                Store(key, line[2], 1);
                break;
            case OtherLock:
                Store(key, line[2], HashEntry::Exact, 1);
                break;
            case MoveNotInList:
                Store(key, 999);
                break;
            case NullMove:
                Store(key, NullMoveNumber);
                break;
        }
        // After the reset the next line is number 1 again in each case.
        lines.Reset();
        lines.AddLine(*engine, &table, Source(line[0]));
        // The line keeps the root move and d5, whose entry is still good, and stops before the
        // entry that was spoiled.
        EXPECT_EQ(Moves(lines[1]), (std::vector<uint16_t>{line[0], line[1]}));
    }
}

TEST_F(LineFromTable, AMoveThatIsNotLegalEndsTheLine) {
    // After 1.e4 f5 2.Qh5+ every Black move but g6 leaves the king attacked; an entry naming
    // such a move (a slot shared with another position) must not reach the line.
    const std::vector<uint16_t> line = StoreLine({"e4", "f5", "Qh5"});
    const uint64_t key = NodeKey();
    play->GenerateMoves();
    int illegal = -1;
    // The generated list also holds moves that leave the king attacked, and IsLegalMove sorts them
    // out. The first such move has a valid number, so a range check on the list alone would accept
    // it.
    for (int i = 0; i < play->MoveCount() && illegal < 0; ++i) {
        if (!play->IsLegalMove(play->MoveAt(i))) illegal = i;
    }
    ASSERT_GE(illegal, 0);
    Store(key, illegal);
    lines.AddLine(*engine, &table, Source(line[0]));
    EXPECT_EQ(Moves(lines[1]), line);
}

TEST(LineFromPv, CopiesThePvUpToTheEndPlyAndFiftySixMoves) {
    auto r = std::make_unique<Rules>();
    r->SetupGame(GameKind::Chess, rules::Preset(GameKind::Chess, 0));
    // Each entry has a distinct value, so a move copied from the wrong place is noticed.
    std::array<uint16_t, MaxPly + 1> pv{};
    for (size_t i = 0; i < pv.size(); ++i)
        pv[i] = static_cast<uint16_t>(100 + i);
    TranspositionTable off{nullptr, [] { return uint64_t{1} << 30; }};  // nothing allocated

    // The expected length is the end ply held between 1 and 56: ply 0 still gives the root move,
    // and ply 65 is cut to 56.
    const struct {
        int EndPly;
        int Length;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {5, 5}, {56, 56}, {65, 56}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.EndPly);
        LineList lines;
        LineSource s;
        s.RootMove = 7;
        s.Pv = pv;
        s.Leaf = {static_cast<uint8_t>(c.EndPly), LeafMaxDepth};
        // A missing table and one without allocated memory must both lead to the copied variation.
        for (const TranspositionTable* t : {static_cast<const TranspositionTable*>(nullptr),
                                            static_cast<const TranspositionTable*>(&off)}) {
            const LineRecord& line = lines[lines.AddLine(*r, t, s)];
            ASSERT_EQ(line.Length, c.Length);
            EXPECT_EQ(line.Moves[0], 7);
            for (int i = 1; i < c.Length; ++i)
                EXPECT_EQ(line.Moves[i], 100 + i - 1);
            // The place after the last move must be zero. A line of 56 moves fills the array and
            // has no such place, hence the condition.
            if (c.Length < LineMoves) {
                EXPECT_EQ(line.Moves[c.Length], 0);
            }
        }
    }
}

TEST(LineList, RecordsFiguresSelectionAndAutosave) {
    auto r = std::make_unique<Rules>();
    r->SetupGame(GameKind::Chess, rules::Preset(GameKind::Chess, 0));
    LineList lines;
    int added = 0, saved = 0;
    lines.LineAdded = [&] { ++added; };
    lines.Autosave = [&] { ++saved; };
    lines.AutosaveEnabled = true;
    // A new list is not empty: entry 0 carries no score, and found lines start at 1.
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines[0].Score, NoScore);

    LineSource s;
    s.RootMove = 4;
    s.Score = -120;
    s.Bound = BoundUpper;
    s.Depth = 6;
    // Values too large for the record are treated in two ways. The selective depth stops at 255,
    // while the node count keeps its low 32 bits, so 2^32 + 5 is stored as 5.
    s.SelectiveDepth = 300;
    // The line ends at ply 1, so the root move is enough and no variation has to be supplied.
    s.Leaf = {1, LeafHashBase - 2};
    s.ElapsedMs = 59999;
    s.Nodes = (uint64_t{1} << 32) + 5;
    EXPECT_EQ(lines.AddLine(*r, nullptr, s), 1);
    const LineRecord& first = lines[1];
    EXPECT_EQ(first.Score, -120);
    EXPECT_EQ(first.Bound, BoundUpper);
    EXPECT_EQ(first.Depth, 6);
    EXPECT_EQ(first.SelectiveDepth, 255);
    EXPECT_EQ(first.Reason, LeafHashBase - 2);
    EXPECT_EQ(first.ElapsedMs, 59999u);
    EXPECT_EQ(first.Nodes, 5u);
    EXPECT_EQ(lines.Selected(), 1);  // followed the newest line
    EXPECT_EQ(saved, 0);             // found before the autosave time

    // Autosave starts at exactly 60000 ms of elapsed time; the line at 59999 ms above did not
    // trigger it.
    s.ElapsedMs = 60000;
    lines.AddLine(*r, nullptr, s);
    EXPECT_EQ(lines.Selected(), 2);
    EXPECT_EQ(saved, 1);

    lines.Select(1);  // the user looks at an older line: it stays selected
    lines.AutosaveEnabled = false;
    lines.AddLine(*r, nullptr, s);
    EXPECT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines.Selected(), 1);
    // LineAdded fires for all three lines, whatever is selected. Autosave stays at one call,
    // because it was switched off before the third line although the time had been reached.
    EXPECT_EQ(added, 3);
    EXPECT_EQ(saved, 1);

    lines.Reset();
    // Reset leaves the list as it was when new, with the entry at 0 selected and without a score.
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.Selected(), 0);
    EXPECT_EQ(lines[0].Score, NoScore);
}

}  // namespace
}  // namespace tvx::engine
