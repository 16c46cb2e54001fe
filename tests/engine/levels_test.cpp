/*
 * Tests the playing levels: their 64-byte record, their long and short texts, the templates, the
 * stored settings, and the limits computed from a level and the state of the clocks. Times are
 * held in milliseconds, while the short forms are written in seconds. Most tests make a level with
 * PerMove or by parsing a short form with TimeControl, and both start from DefaultLevel, so fields
 * that are not mentioned keep default values. The limit tests pass two levels and a clock state
 * from Clock to UpdateLevelLimits and compare the soft budget, the hard limit and the moves to go.
 * Extreme values run through the parser and the limit computation to show that results are held to
 * their range instead of wrapping.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/levels.h"
#include "support/keyvalue.h"

namespace tvx::engine {
namespace {

Level PerMove(uint8_t type, uint32_t time, bool byNodes = false, int64_t nodes = 0) {
    // Fields not passed in come from the default level, an Average of 5 s per move.
    Level level = DefaultLevel();
    level.Type = type;
    level.Time = time;
    level.ByNodes = byNodes ? 1 : 0;
    level.Nodes = nodes;
    return level;
}

Level TimeControl(std::string_view shortForm) {
    Level level = DefaultLevel();
    // ASSERT can not be used in a function that returns a value, so a failed parse is reported and
    // the level returned all the same. Any short form is accepted here, not just time controls.
    EXPECT_TRUE(ParseLevelText(shortForm, level)) << shortForm;
    return level;
}

TEST(LevelRecord, SixtyFourLittleEndianBytesInFieldOrder) {
    Level level;
    level.Type = 10;
    level.ByNodes = 1;
    level.Depth = 7;
    level.WinIn = 3;
    level.Time = 0x04030201;
    // A negative number checks all eight bytes: -2 is FE followed by seven FF, at offsets 8 to 15.
    level.Nodes = -2;
    level.IncTime = 0x14131211;
    level.FreeTime = 2000;
    level.ControlCount = 4;
    level.ControlTime = {0x24232221, 2, 3, 4};
    level.ControlMoveCount = {40, 20, 0x34333231};

    std::array<uint8_t, Level::Size> bytes;
    // The filler makes bytes that Write leaves untouched visible; the spare bytes at the end must
    // be written as zeros, not skipped.
    bytes.fill(0xEE);
    level.Write(bytes);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], 7);
    EXPECT_EQ(bytes[3], 3);
    EXPECT_EQ((std::array<uint8_t, 4>{bytes[4], bytes[5], bytes[6], bytes[7]}),
              (std::array<uint8_t, 4>{1, 2, 3, 4}));
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(bytes[i], i == 8 ? 0xFE : 0xFF) << i;
    EXPECT_EQ(bytes[16], 0x11);
    EXPECT_EQ(bytes[19], 0x14);
    // 2000 is 0x7D0, so its lowest byte is 0xD0.
    EXPECT_EQ(bytes[20], 2000 & 0xFF);
    EXPECT_EQ(bytes[24], 4);
    EXPECT_EQ(bytes[28], 0x21);
    // The four period times start at offset 28 with four bytes each, so the fourth is at 28 + 3 x
    // 4 = 40.
    EXPECT_EQ(bytes[40], 4);
    EXPECT_EQ(bytes[44], 40);
    // The move counts follow at 44, and the third is at 44 + 2 x 4 = 52. There are only three of
    // them, since the last period has no move count.
    EXPECT_EQ(bytes[52], 0x31);
    EXPECT_EQ(bytes[55], 0x34);
    for (int i = 56; i < 64; ++i)
        EXPECT_EQ(bytes[i], 0) << "spare byte " << i;

    EXPECT_EQ(Level::Read(bytes), level);
}

TEST(LevelTexts, DurationsInLongForms) {
    // Units that are zero are left out, and seconds carry up to three decimals without trailing
    // zeros. 3,661,001 ms is one hour, one minute and 1001 ms, hence "1 h 1 min 1.001 s"; only a
    // duration of nothing at all is written as "0 s".
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, "0 s"},
        {1500, "1.5 s"},
        {10, "0.01 s"},
        {90'000, "1 min 30 s"},
        {3'600'000, "1 h"},
        {5'400'000, "1 h 30 min"},
        {3'661'001, "1 h 1 min 1.001 s"},
        {-2000, "-2 s"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(FormatLevelTime(ms), text) << ms;
}

TEST(LevelTexts, LongAndShortFormOfEveryType) {
    Level depth = PerMove(LevelType::FixedDepth, 0);
    depth.Depth = 6;
    Level winIn = PerMove(LevelType::WinIn, 0);
    winIn.WinIn = 5;
    // Periods are separated by ":" and written as moves/seconds; the last has seconds only, and
    // "+" adds the increment. 4800 s is 1 h 20 min.
    Level threePeriods = TimeControl("40/4800:20/2400:4800+60");
    // Free time appears in the long form only, so the short form of this level is the same as
    // without it.
    threePeriods.FreeTime = 3000;

    struct Case {
        Level level;
        std::string longForm, shortForm;
    };
    // "?" stands for every type that has no short form, as well as for unknown type numbers. A
    // level that counts nodes shows its node number, and its time of 2000 ms does not appear.
    const std::vector<Case> cases = {
        {PerMove(LevelType::None, 0), "Unknown", "?"},
        {PerMove(77, 0), "Unknown", "?"},
        {PerMove(LevelType::Infinite, 0), "Infinite", "-"},
        {depth, "Fixed depth 6", "depth 6"},
        {PerMove(LevelType::ShortestWin, 0), "Shortest win", "?"},
        {winIn, "Win in 5 moves", "?"},
        {PerMove(LevelType::Hourglass, 60'000), "Hourglass 1 min", "*60"},
        {PerMove(LevelType::Hourglass, 2'500), "Hourglass 2.5 s", "*2.5"},
        {PerMove(LevelType::Minimal, 2000, true, 10000), "Minimal 10000 nodes / move", "?"},
        {PerMove(LevelType::Equal, 10'000), "Equal 10 s / move", "?"},
        {DefaultLevel(), "Average 5 s / move", "?"},
        {PerMove(LevelType::Maximal, 90'000), "Maximal 1 min 30 s / move", "?"},
        {TimeControl("300+2"), "5 min / game, 2 s increment", "300+2"},
        {TimeControl("40/7200:3600"), "2 h / 40, 1 h", "40/7200:3600"},
        {threePeriods, "1 h 20 min / 40, 40 min / 20, 1 h 20 min, 1 min increment, 3 s free",
         "40/4800:20/2400:4800+60"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelText(c.level, true), c.longForm);
        EXPECT_EQ(LevelText(c.level, false), c.shortForm);
    }
}

TEST(LevelTexts, PeriodCountOutsideItsRangeIsHeldToOneToFour) {
    Level level = TimeControl("300");
    level.ControlCount = 0;
    EXPECT_EQ(LevelText(level, false), "300");
    // Only the first period was given by "300". The other three come out with values the text
    // never mentioned, which shows that the count alone decides how many periods are written.
    level.ControlCount = 1000;
    EXPECT_EQ(LevelText(level, false), "40/300:40/3600:40/1800:1800");
}

TEST(ParseLevelText, TimeControlsReadIntoPeriods) {
    Level level = TimeControl("40/7200:3600");
    EXPECT_EQ(level.Type, LevelType::TimeControl);
    EXPECT_EQ(level.ControlCount, 2);
    EXPECT_EQ(level.ControlMoveCount[0], 40u);
    // The text gives seconds and the record holds milliseconds, so 7200 becomes 7,200,000.
    EXPECT_EQ(level.ControlTime[0], 7'200'000u);
    EXPECT_EQ(level.ControlTime[1], 3'600'000u);
    EXPECT_EQ(level.IncTime, 0u);

    Level fischer = DefaultLevel();
    // Set beforehand so that the last check can tell a cleared field from one that was zero all
    // along.
    fischer.FreeTime = 3000;
    ASSERT_TRUE(ParseLevelText("300+2", fischer));
    EXPECT_EQ(fischer.ControlCount, 1);
    EXPECT_EQ(fischer.ControlTime[0], 300'000u);
    EXPECT_EQ(fischer.IncTime, 2000u);
    EXPECT_EQ(fischer.FreeTime, 0u) << "the free time has no short form and is cleared";
}

// Canonical short forms read back to the same text, and the other spellings the reader
// accepts come out in their canonical form.
TEST(ParseLevelText, ShortFormsRoundTrip) {
    // Case and outer spaces do not matter, and words between the numbers are skipped. A depth of
    // 999 is held to 255, the most its single byte can take.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"40/7200:3600", "40/7200:3600"},
        {"300+2", "300+2"},
        {"40/5400:1800+20", "40/5400:1800+20"},
        {"40/4800:20/2400:4800+60", "40/4800:20/2400:4800+60"},
        {"1/1:2/2:3/3:4+1", "1/1:2/2:3/3:4+1"},
        {"1.5+0.25", "1.5+0.25"},
        {"-", "-"},
        {"INFINITE", "-"},
        {"correspondence", "-"},
        {"depth 12", "depth 12"},
        {" DePtH7 ", "depth 7"},
        {"depth 999", "depth 255"},
        {"*60", "*60"},
        {"*2.5", "*2.5"},
        {"300 + 2", "300+2"},
        // Without a ":" there is one period; its move count is not written.
        {"40 moves/7200 s", "7200"},
    };
    for (const auto& [text, expected] : cases) {
        Level level = DefaultLevel();
        ASSERT_TRUE(ParseLevelText(text, level)) << text;
        EXPECT_EQ(LevelText(level, false), expected) << text;
    }
}

TEST(ParseLevelText, UnsetAndUnrecognisedTexts) {
    for (const char* unset : {"?", "", "  "}) {
        Level level = DefaultLevel();
        // These texts are accepted and mean that no level is set, unlike the unrecognised ones
        // below, which return false.
        EXPECT_TRUE(ParseLevelText(unset, level));
        EXPECT_EQ(level.Type, LevelType::None) << '"' << unset << '"';
    }
    // Texts of none of the forms leave the level as it was.
    for (const char* text : {"abc", "*", "*x", "depth", "depthless", "+5", ":", "/40", "D"}) {
        Level level = DefaultLevel();
        EXPECT_FALSE(ParseLevelText(text, level)) << text;
        // The whole record is compared, so a reader that stores part of a text before rejecting it
        // would be caught.
        EXPECT_EQ(level, DefaultLevel()) << text;
    }
}

// The state machine's corner cases: a trailing "/" or ":" and more periods than the record has.
TEST(ParseLevelText, OddTimeControlsStayInsideTheRecord) {
    Level level = TimeControl("1/1:2/2:3/3:4/4:5/5:6");
    // The text has six periods but the record has room for four. The count stays at 4 and the last
    // number read, 6, ends up as the time of the fourth.
    EXPECT_EQ(level.ControlCount, 4);
    EXPECT_EQ(level.ControlMoveCount[2], 3u);
    EXPECT_EQ(level.ControlTime[3], 6000u) << "later periods overwrite the fourth";

    level = TimeControl("1/1:2/2:3/3:4:");
    EXPECT_EQ(level.ControlCount, 4) << "a trailing ':' after the fourth period is ignored";

    level = TimeControl("40/7200:");
    EXPECT_EQ(level.ControlCount, 2);
    EXPECT_EQ(level.ControlMoveCount[1], 7200u) << "the number after ':' becomes a move count";

    // Both numbers exceed what 32 bits of milliseconds can hold, and each is held at the largest
    // value instead of wrapping to a small one.
    level = TimeControl("99999999999999999999+99999999999999");
    EXPECT_EQ(level.ControlTime[0], UINT32_MAX);
    EXPECT_EQ(level.IncTime, UINT32_MAX);
}

// Truncations and single-character mutations of valid texts: the reader never fails, and what
// it accepts it writes back in a form that reads to the same text again.
TEST(ParseLevelText, MalformedTextsNeverBreakTheReader) {
    const std::vector<std::string> seeds = {
        "40/7200:3600", "300+2", "depth 12", "*2.5", "40/4800:20/2400:4800+60", "-", "INFINITE"};
    // Digits, the separators, some letters, a tab, and the byte 0xFF, which is negative where char
    // is signed and so tests the handling of characters.
    const std::string alphabet = "0123456789/:+*.-? dDx\t\xff";
    // Runs the checks on one text. The ASSERT inside leaves the lambda alone, so the remaining
    // texts are still tried.
    auto check = [](const std::string& text) {
        Level level = DefaultLevel();
        if (!ParseLevelText(text, level)) {
            EXPECT_EQ(level, DefaultLevel()) << text;
            return;
        }
        EXPECT_GE(level.ControlCount, 1) << text;
        EXPECT_LE(level.ControlCount, 4) << text;
        const std::string written = LevelText(level, false);
        Level again = DefaultLevel();
        ASSERT_TRUE(ParseLevelText(written, again)) << text << " -> " << written;
        // The texts are compared, not the levels, because writing may drop a field: the move count
        // of a single period is read but not written.
        EXPECT_EQ(LevelText(again, false), written) << text;
        EXPECT_FALSE(LevelText(level, true).empty());
    };
    for (const std::string& seed : seeds) {
        // n runs up to and including the full length, so both the empty text and the unchanged
        // seed are tried.
        for (size_t n = 0; n <= seed.size(); ++n)
            check(seed.substr(0, n));
        for (size_t i = 0; i < seed.size(); ++i) {
            // Each character replaces the one at i and is then inserted before it. For "300+2"
            // that makes 6 prefixes and 5 x 23 x 2 = 230 mutations, 236 texts in all.
            for (const char c : alphabet) {
                std::string mutated = seed;
                mutated[i] = c;
                check(mutated);
                check(seed.substr(0, i) + c + seed.substr(i));
            }
        }
    }
}

TEST(LevelTemplates, NamesAndLongForms) {
    // The position in this list is part of the expectation: a template that moves to another place
    // fails. The text in parentheses is the long form of the level.
    const std::array<std::string, LevelTemplateCount> expected = {
        "Blitz (5 min / game)",
        "Rapid (25 min / game)",
        "Long (2 h / 40, 1 h)",
        "Long (2 h / 40, 1 h / 20, 30 min)",
        "FIDE rapid (3 min / game, 2 s increment)",
        "FIDE rapid (20 min / game, 5 s increment)",
        "FIDE rapid (1 h / game, 10 s increment)",
        "FIDE rapid (2 h / game, 20 s increment)",
        "FIDE tournament (1 h 30 min / 40, 30 min, 20 s increment)",
        "FIDE tournament (2 h / 40, 1 h, 20 s increment)",
        "Bronstein (5 min / game, 3 s free)",
        "Bronstein (20 min / game, 10 s free)",
        "Fisher rapid (3 min / game, 2 s increment)",
        "Fisher rapid (20 min / game, 10 s increment)",
        "Fisher tournament (1 h 20 min / 40, 40 min / 20, 1 h 20 min, 1 min increment)",
        "Hour-glass (Hourglass 1 min)",
        "Gong (Equal 10 s / move)",
        "Internet (2 min / game, 12 s increment)",
    };
    for (int i = 0; i < LevelTemplateCount; ++i)
        EXPECT_EQ(LevelTemplateText(LevelTemplates()[i]), expected[i]);
}

// Every template with a short form reads back from it to the same level: its type and the
// fields the form carries. "Gong" (an Equal level) has no short form.
TEST(LevelTemplates, ShortFormsReadBackToTheSameLevel) {
    for (const LevelTemplate& entry : LevelTemplates()) {
        const Level& level = entry.Value;
        const std::string shortForm = LevelText(level, false);
        if (level.Type == LevelType::Equal) {
            EXPECT_EQ(shortForm, "?");
            continue;
        }
        Level read = DefaultLevel();
        ASSERT_TRUE(ParseLevelText(shortForm, read)) << shortForm;
        EXPECT_EQ(read.Type, level.Type) << shortForm;
        EXPECT_EQ(LevelText(read, false), shortForm);
        // The short form of an hourglass carries its time and nothing else, so the period fields
        // are not compared.
        if (level.Type == LevelType::Hourglass) {
            EXPECT_EQ(read.Time, level.Time);
            continue;
        }
        EXPECT_EQ(read.ControlCount, level.ControlCount) << shortForm;
        EXPECT_EQ(read.IncTime, level.IncTime) << shortForm;
        for (int p = 0; p < level.ControlCount; ++p) {
            EXPECT_EQ(read.ControlTime[p], level.ControlTime[p]) << shortForm;
            // The move count of the last period is not written in the short form and can not be
            // expected back.
            if (p + 1 < level.ControlCount) {
                EXPECT_EQ(read.ControlMoveCount[p], level.ControlMoveCount[p]) << shortForm;
            }
        }
        // The Bronstein templates lose their free time in the short form, so their long texts
        // would differ after reading.
        if (level.FreeTime == 0) {
            EXPECT_EQ(LevelText(read, true), LevelText(level, true));
        }
    }
}

TEST(LevelSettings, WrittenLevelReadsBack) {
    support::MemoryKeyValueStore store;
    Level level = TimeControl("40/4800:20/2400:4800+60");
    // The fields that a time control does not need are set as well, to show that they are stored
    // whatever the type is.
    level.ByNodes = 1;
    level.Depth = 9;
    level.WinIn = 2;
    level.Nodes = 123'456'789'012;
    level.FreeTime = 3000;
    // Only three periods are in use; the fourth time must be stored all the same.
    level.ControlTime[3] = 1000;
    level.Time = 777;  // the per-move time has no key: reading gives the default's 5000
    WriteLevel(store, LevelSection(1), level);

    // Key names count from 1 while the arrays count from 0, so ControlTime4 holds ControlTime[3].
    EXPECT_TRUE(store.Contains("Levels1", "ControlMoveCount3"));
    EXPECT_TRUE(store.Contains("Levels1", "ControlTime4"));
    EXPECT_FALSE(store.Contains("LEVELS1", "controltime4"));  // names keep their case
    EXPECT_EQ(store.ReadInteger("Levels1", "Type", 0), 10);

    Level read = ReadLevel(store, LevelSection(1));
    EXPECT_EQ(read.Time, 5000u);
    // The per-move time is patched in after its own check, so that the comparison of the whole
    // record covers the remaining fields.
    read.Time = level.Time;
    EXPECT_EQ(read, level);
    EXPECT_EQ(ReadLevel(store, LevelSection(2)), DefaultLevel()) << "an empty section";
}

TEST(LevelSettings, PresentKeysOverTheDefaultHeldToTheirRange) {
    support::MemoryKeyValueStore store;
    store.WriteText("Levels0", "Type", "10");
    store.WriteText("Levels0", "MaxD", "300");
    store.WriteText("Levels0", "ControlCount", "9");
    store.WriteText("Levels0", "ControlTime1", "-5");
    store.WriteText("Levels0", "Nodes", "1,000,000");
    store.WriteText("Levels0", "WinIn", "many");
    // Out-of-range numbers move to the nearest end of their range: 300 to 255, 9 periods to 4, and
    // -5 to 0. Commas within a number are accepted, and keys that are missing keep the default.
    const Level read = ReadLevel(store, "Levels0");

    Level expected = DefaultLevel();
    expected.Type = 10;
    expected.Depth = 255;
    expected.ControlCount = 4;
    expected.ControlTime[0] = 0;
    expected.Nodes = 1'000'000;
    EXPECT_EQ(read, expected) << "an unreadable value keeps the default";
}

// ---- Time allocation ----

LevelClockState Clock(int plies, int side, int32_t used0, int32_t used1, int average = 80) {
    LevelClockState clock;
    clock.PliesPlayed = plies;
    clock.SideToMove = side;
    clock.Used = {used0, used1};
    // Both game lengths are counted in plies. Without a further control, the moves to go are half
    // of the smaller of the average and the plies left to the maximum: at ply 0 with an average of
    // 40, min(511, 40) / 2 = 20.
    clock.MaxGameLength = 511;
    clock.AverageGameLength = average;
    return clock;
}

TEST(UpdateLevelLimits, TimeControlSpreadsTheRemainingTimeOverTheMovesToGo) {
    // Five minutes for the game, 20 moves to go (an average game of 40 plies), 60 s used.
    const Level fiveMinutes = TimeControl("300");
    LevelLimits limits = UpdateLevelLimits({fiveMinutes, fiveMinutes}, Clock(0, 0, 60'000, 0, 40));
    EXPECT_EQ(limits.MovesToGo, 20);
    EXPECT_EQ(limits.Allowance, (std::array<int32_t, 2>{300'000, 300'000}));
    // 300 s less 60 s used leaves 240 s. Spread over 20 moves that is a soft budget of 12 s, and
    // the hard limit is three times as much.
    EXPECT_EQ(limits.HardLimit, 36'000);
    EXPECT_EQ(limits.SoftBudget, 12'000);
    EXPECT_FALSE(limits.ByNodes);
    EXPECT_TRUE(limits.TimeControl);

    // 3 x 1002 / 4 = 751.5 rounds away from zero; the hard limit stays under the time left.
    const Level short1002 = TimeControl("1.002");
    limits = UpdateLevelLimits({short1002, short1002}, Clock(0, 0, 0, 0, 8));
    EXPECT_EQ(limits.MovesToGo, 4);
    EXPECT_EQ(limits.HardLimit, 752);
    // 1002 / 4 is 250.5, which comes out as 250 here.
    EXPECT_EQ(limits.SoftBudget, 250);

    // Two moves to go, 10 s left and 2 s increment: 3 x 12 s / 2 = 18 s, capped at the 10 s
    // left less the 50 ms margin; with 100 ms left the margin is a quarter of it.
    const Level withIncrement = TimeControl("10+2");
    limits = UpdateLevelLimits({withIncrement, withIncrement}, Clock(0, 0, 0, 0, 4));
    EXPECT_EQ(limits.HardLimit, 9'950);
    // The soft budget counts the increment: 12 s over two moves is 6 s. The cap on the hard limit
    // looks only at the 10 s really on the clock.
    EXPECT_EQ(limits.SoftBudget, 6'000);
    limits = UpdateLevelLimits({withIncrement, withIncrement}, Clock(0, 0, 9'900, 0, 4));
    EXPECT_EQ(limits.HardLimit, 75);

    // Past the allowance with no increment: no time at all, never a negative budget.
    limits = UpdateLevelLimits({fiveMinutes, fiveMinutes}, Clock(0, 0, 400'000, 0));
    // The time left would be -100 s; both limits stop at zero.
    EXPECT_EQ(limits.HardLimit, 0);
    EXPECT_EQ(limits.SoftBudget, 0);
}

TEST(UpdateLevelLimits, PeriodsGiveAllowanceAndMovesToTheNextControl) {
    const Level twoPeriods = TimeControl("40/7200:3600");
    const Level threePeriods = TimeControl("40/4800:20/2400:4800");
    const Level perMove = DefaultLevel();
    struct Case {
        Level first, second;
        int plies, side;
        int32_t movesToGo, allowance0, allowance1;
    };
    // The moves made by the side to move decide the period: at ply 121 player 2 has made 60. The
    // allowance is the sum of all periods begun so far, here 4800 + 2400 + 4800 = 12,000 s, and -1
    // marks a level that is not a time control.
    const std::vector<Case> cases = {
        // Player 1 has made 10 moves of the first 40.
        {twoPeriods, twoPeriods, 20, 0, 30, 7'200'000, 7'200'000},
        // Player 2 to move after 39 moves each: one move to the control.
        {twoPeriods, twoPeriods, 78, 1, 1, 7'200'000, 7'200'000},
        // Player 1 has made 40 moves: the last period, moves to go is the game-length estimate
        // min(511 - 80, 80) / 2.
        {twoPeriods, twoPeriods, 80, 0, 40, 10'800'000, 10'800'000},
        // 50 moves made of 40 + 20: ten to go in the second period.
        {threePeriods, perMove, 100, 0, 10, 7'200'000, -1},
        {perMove, threePeriods, 121, 1, 40, -1, 12'000'000},
        // The estimate never goes below two moves.
        {perMove, perMove, 510, 0, 2, -1, -1},
    };
    for (const Case& c : cases) {
        const LevelLimits limits =
            UpdateLevelLimits({c.first, c.second}, Clock(c.plies, c.side, 0, 0));
        EXPECT_EQ(limits.MovesToGo, c.movesToGo) << c.plies;
        EXPECT_EQ(limits.Allowance[0], c.allowance0) << c.plies;
        EXPECT_EQ(limits.Allowance[1], c.allowance1) << c.plies;
    }
}

TEST(UpdateLevelLimits, PerMoveLevels) {
    constexpr int64_t U = Unlimited;
    // A time is set on purpose to show that a fixed depth ignores it and stays without limits.
    Level depth = PerMove(LevelType::FixedDepth, 5000);
    struct Case {
        Level level;
        int32_t used, opponentUsed;
        int64_t soft, hard;
        bool byNodes, timeManaged;
    };
    // An hourglass has its level time plus the opponent's used time less its own: 5000 + 10,000 -
    // 4000 = 11,000 as the hard limit and a third of it, 3666, as the soft one. Minimal has only a
    // soft budget of three times its time, Equal only a hard limit. Average allows three times its
    // value at most, and Maximal aims at a third of it. Three times INT64_MAX nodes can not be
    // represented, so that hard limit becomes Unlimited.
    const std::vector<Case> cases = {
        {PerMove(LevelType::Hourglass, 5000), 4000, 10'000, 3666, 11'000, false, true},
        // More used than the opponent plus the level time: nothing left.
        {PerMove(LevelType::Hourglass, 5000), 20'000, 10'000, 0, 0, false, true},
        // The hourglass runs on time even when the node switch is set.
        {PerMove(LevelType::Hourglass, 5000, true, 10), 0, 0, 1666, 5000, false, true},
        {PerMove(LevelType::Minimal, 2000), 0, 0, 6000, U, false, true},
        {PerMove(LevelType::Equal, 2000, true, 5000), 0, 0, U, 5000, true, false},
        {PerMove(LevelType::Average, 5000), 0, 0, 5000, 15'000, false, true},
        {PerMove(LevelType::Maximal, 9000), 0, 0, 3000, 9000, false, true},
        {PerMove(LevelType::Average, 0, true, INT64_MAX), 0, 0, INT64_MAX, U, true, true},
        {PerMove(LevelType::Infinite, 5000), 0, 0, U, U, false, false},
        {depth, 0, 0, U, U, false, false},
    };
    for (const Case& c : cases) {
        // Player 2 to move, so that the side's and the opponent's used times are told apart.
        const LevelLimits limits =
            UpdateLevelLimits({DefaultLevel(), c.level}, Clock(11, 1, c.opponentUsed, c.used));
        const std::string name = LevelText(c.level, true);
        EXPECT_EQ(limits.SoftBudget, c.soft) << name;
        EXPECT_EQ(limits.HardLimit, c.hard) << name;
        EXPECT_EQ(limits.ByNodes, c.byNodes) << name;
        EXPECT_FALSE(limits.TimeControl) << name;
        EXPECT_EQ(IsTimeManaged(c.level), c.timeManaged) << name;
    }
}

TEST(UpdateLevelLimits, AbsurdLevelsGiveFiniteLimitsWithoutOverflow) {
    // Four billion moves in a second, then a second a move with an increment of 50 days: the
    // allowance is one second, and the hard limit that second less the margin; nothing wraps
    // (the sanitizers stop the test on an overflow).
    const Level absurd = TimeControl("4294967295/1:1+4294967");
    LevelLimits limits = UpdateLevelLimits({absurd, absurd}, Clock(0, 0, 0, 0));
    EXPECT_EQ(limits.Allowance[0], 1000);
    EXPECT_EQ(limits.HardLimit, 950);
    // An increment of about 50 days over billions of moves still has to give a finite, positive
    // budget.
    EXPECT_GT(limits.SoftBudget, 0);
    EXPECT_LT(limits.SoftBudget, Unlimited);

    // Every level the readers can produce: the texts, and each field at the ends of its range
    // (settings hold any value a field can take), for clocks at the ends of theirs.
    std::vector<Level> levels;
    for (const char* text :
         {"4294967295/1:1+4294967",
          "4294967295/4294967295:4294967295/4294967295:4294967295/"
          "4294967295:4294967295+4294967295",
          "99999999999999999999/0.001:99999999999999.999+99999999999.999", "1/0:0/0:0/0:0+0", "0",
          "0+4294967", "*4294967295", "depth 99999", "40/7200:3600"}) {
        levels.push_back(TimeControl(text));
    }
    // Adds 90 levels for a base: three values for the times and move counts, five period counts,
    // three node numbers, and the node switch off or on. Counts such as INT32_MIN lie outside 1 to
    // 4 and must be held to that range by the code that reads them.
    auto variants = [&levels](const Level& base) {
        for (const uint32_t u : {0u, 1u, UINT32_MAX}) {
            Level l = base;
            l.Time = u;
            l.IncTime = u;
            l.FreeTime = u;
            l.ControlTime.fill(u);
            l.ControlMoveCount.fill(u);
            for (const int32_t count : {INT32_MIN, 0, 1, 4, INT32_MAX}) {
                l.ControlCount = count;
                for (const int64_t nodes : {INT64_MIN, int64_t{0}, INT64_MAX}) {
                    l.Nodes = nodes;
                    l.ByNodes = 0;
                    levels.push_back(l);
                    // 255 stands for a switch that is on without being exactly 1.
                    l.ByNodes = 255;
                    levels.push_back(l);
                }
            }
        }
    };
    for (int type = 0; type <= 11; ++type)
        variants(PerMove(static_cast<uint8_t>(type), 0));
    // The largest value the type byte can hold.
    variants(PerMove(255, 0));

    std::vector<LevelClockState> clocks;
    // The pairs serve twice, as used times and as game lengths. Having both orders of the smallest
    // and the largest value covers either side being the one to move.
    const std::vector<std::pair<int32_t, int32_t>> extremes = {
        {INT32_MIN, INT32_MAX}, {0, 0}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    for (const int32_t plies : {INT32_MIN, -1, 0, 1, 80, INT32_MAX}) {
        for (const auto& [used, opponentUsed] : extremes) {
            for (const auto& [maxLength, averageLength] : extremes) {
                for (const int side : {0, 1}) {
                    LevelClockState c = Clock(plies, side, used, opponentUsed);
                    c.MaxGameLength = maxLength;
                    c.AverageGameLength = averageLength;
                    clocks.push_back(c);
                }
            }
        }
    }
    // 13 bases with 90 variants each and the nine texts make 1179 levels, which meet 192 clock
    // states. With that many combinations ASSERT is used, so the test ends at the first failure.
    for (const Level& level : levels) {
        for (const LevelClockState& clock : clocks) {
            limits = UpdateLevelLimits({level, level}, clock);
            const std::string what = LevelText(level, false) + " at ply " +
                                     std::to_string(clock.PliesPlayed) + ", used " +
                                     std::to_string(clock.Used[0]);
            // The remaining time is divided by the moves to go, so zero must not occur even for
            // absurd game lengths.
            ASSERT_GE(limits.MovesToGo, 1) << what;
            ASSERT_GE(limits.HardLimit, 0) << what;
            ASSERT_GE(limits.SoftBudget, 0) << what;
            // Other types may leave a limit at Unlimited, so the two checks below hold for time
            // controls only.
            if (level.Type != LevelType::TimeControl) continue;
            // A time control always sets both limits, never beyond the time remaining.
            const int64_t remaining =
                int64_t{limits.Allowance[clock.SideToMove]} - clock.Used[clock.SideToMove];
            // The remainder is taken in 64 bits because subtracting a used time of INT32_MIN would
            // not fit in 32. When more was used than allowed, the limit has to be exactly 0.
            ASSERT_LE(limits.HardLimit, std::max<int64_t>(0, remaining)) << what;
            ASSERT_LT(limits.SoftBudget, Unlimited) << what;
        }
    }
}

TEST(LevelClock, ChargedMoveTime) {
    Level free = TimeControl("300");
    free.FreeTime = 2000;
    // The free time is taken off the move's time, but never more than was used: 1500 - 2000 gives
    // 0 and 5000 - 2000 gives 3000.
    EXPECT_EQ(ChargeMoveTime(free, 1500), 0);
    EXPECT_EQ(ChargeMoveTime(free, 5000), 3000);
    const Level increment = TimeControl("300+2");
    // The increment has no such floor. A move of 1.5 s with an increment of 2 s is charged -500
    // ms, so the clock gains time.
    EXPECT_EQ(ChargeMoveTime(increment, 1500), -500);
    EXPECT_EQ(ChargeMoveTime(DefaultLevel(), 1500), 1500) << "no time control, charged whole";
    // The minimum equals the free time, since a move played faster than that gains nothing on the
    // clock.
    EXPECT_EQ(MinimumThinkingTime(free), 2000u);
    EXPECT_EQ(MinimumThinkingTime(PerMove(LevelType::Average, 0)), 0u);
}

TEST(LevelClock, ChoosesThePlayersOwnOrTheCommonLevel) {
    // Entries 0 and 1 are the players' own levels and entry 2 is the common one. The different
    // types show which entry was chosen.
    const std::array<Level, 3> levels = {PerMove(1, 0), PerMove(2, 0), PerMove(3, 0)};
    EXPECT_EQ(LevelInForce(levels, true, 1).Type, 2);
    EXPECT_EQ(LevelInForce(levels, false, 0).Type, 3);
}

TEST(LevelClock, WindowStatusAndMenuTexts) {
    const Level fiveMinutes = TimeControl("300");
    // 240 s left over 20 moves, as in the first limit test, gives the 12 s and 36 s in the text.
    const LevelClockState clock = Clock(0, 0, 60'000, 0, 40);
    EXPECT_EQ(ClockLevelText(UpdateLevelLimits({fiveMinutes, fiveMinutes}, clock)),
              "Time / move -  | Avg: 12 s | Max: 36 s | Remain 20 moves");
    // An Equal level has no soft budget, so the average part is missing. The remaining moves are
    // shown for a time control only, and the unit changes to nodes.
    EXPECT_EQ(ClockLevelText(UpdateLevelLimits(
                  {PerMove(LevelType::Equal, 0, true, 5000), fiveMinutes}, clock)),
              "Time / move -  | Max: 5000 nodes");
    EXPECT_EQ(
        ClockLevelText(UpdateLevelLimits({PerMove(LevelType::Infinite, 0), fiveMinutes}, clock)),
        "Time / move - ");
    EXPECT_EQ(ClockLevelHint(clock), "Game moves - Avg: 40, Max: 511");

    const Level blitz = TimeControl("180+2");
    EXPECT_EQ(LevelStatusText(blitz), "Time Control: 3 min / game, 2 s increment");
    EXPECT_EQ(IncrementMenuText(blitz), "Set Incremental Time (2 s)...");
    EXPECT_EQ(FreeTimeMenuText(blitz), "Set Free Time (0 s)...");
    EXPECT_EQ(LevelTypeCaption(LevelType::TimeControl), "Time Controls");
    EXPECT_EQ(LevelTypeCaption(200), "Unknown");
}

}  // namespace
}  // namespace tvx::engine
