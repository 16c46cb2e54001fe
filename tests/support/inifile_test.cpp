/*
 * Checks how a TDIniFile turns text into ordered sections and keys, reads and writes typed values,
 * numbers and paths on top of them, and brings the result back to disk; the last tests cover the
 * whole-file helpers. Text enters through LoadText or, for a store with a file name, through a
 * load that the first access triggers. It leaves through Text, Save or the destructor. Tests that
 * touch the disk share a fixture with a fresh folder, while the others pass an empty file name and
 * stay in memory. Sample is the common input, so a change to it shifts the section indexes, key
 * counts and saved text expected below.
 */
#include "support/inifile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/file.h"

#include <unistd.h>

namespace tvx::support {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs as they are, so comparisons see the exact bytes. A file that
// cannot be opened gives an empty string, which is why tests that expect no file ask fs::exists
// instead.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole content and writes the bytes unchanged, including NUL bytes and mixed line
// ends. The stream closes on return, so a TDIniFile created afterwards sees the complete text.
void WriteFile(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A settings file in the format other tools and older versions leave behind: LF and CR LF line
// ends, blank lines, a header without its "]", a key without "=", a value holding "=", keys
// that differ only in case, a second section of the same name and unknown entries.
constexpr std::string_view Sample =
    "[Game]\r\n"
    "AutomaticNewGame=1\r\n"
    "automaticnewgame=0\r\n"
    "Formula=a=b=c\n"
    "\n"
    "\r\n"
    "[game]\n"
    "AutomaticNewGame=7\n"
    "[Engine\n"
    "Hash=1,048,576\n"
    "Book File=ECO\\Book.dat\n"
    "Flag\n"
    " Spaced = x \n"
    "[Game]\n"
    "BeforeNewGame=5\n"
    "[Unknown]]\n"
    "Z=26\n"
    "A=1\n";

// The settings file of a test in a folder of its own, removed afterwards.
class IniFileOnDisk : public ::testing::Test {
  protected:
    // The folder name joins the process id and the test name, so test processes running side by
    // side do not share a folder. The settings file itself is not created: a test starts with it
    // missing unless it writes one.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("tvx-ini-" + std::to_string(::getpid()) + "-" + info->name());
        // Clears what an earlier process with the same id may have left, since a stray settings
        // file would change what the test loads.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "tavlix.ini";
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the teardown.
        fs::remove_all(dir, ignored);
    }

    fs::path dir;
    fs::path file;
};

// ---- File format ----

TEST(TDIniFileFormat, ReadsLinesAsSectionsAndKeys) {
    // The empty file name keeps this store off the disk. The second argument is the directory that
    // relative paths are resolved against; it need not exist for these tests.
    TDIniFile ini({}, "/prog");
    ini.LoadText(Sample);

    const auto& sections = ini.Sections();
    // The five are Game, game, Engine, a second Game and Unknown]. Sections of the same name are
    // kept apart and in file order, not merged.
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].Name, "Game");
    EXPECT_EQ(sections[1].Name, "game");
    EXPECT_EQ(sections[2].Name, "Engine");    // no "]" to drop
    EXPECT_EQ(sections[4].Name, "Unknown]");  // only the last "]" goes
    ASSERT_EQ(sections[2].Keys.size(), 4u);
    // A line without "=" becomes a key with an empty value rather than being dropped.
    EXPECT_EQ(sections[2].Keys[2], (std::pair<std::string, std::string>{"Flag", ""}));
    // Lines are not trimmed: blanks belong to the key and the value.
    EXPECT_EQ(sections[2].Keys[3], (std::pair<std::string, std::string>{" Spaced ", " x "}));

    // The first "=" ends the key, so the later ones stay in the value.
    EXPECT_EQ(ini.ReadText("Game", "Formula", "?"), "a=b=c");
    EXPECT_EQ(ini.ReadText("Engine", " Spaced ", "?"), " x ");
    // The lookup does not trim either: "Spaced" misses the key " Spaced " and gives the default.
    EXPECT_EQ(ini.ReadText("Engine", "Spaced", "?"), "?");
    EXPECT_EQ(ini.ReadText("Engine", "Book File", "?"), "ECO\\Book.dat");
}

TEST(TDIniFileFormat, NamesCompareExactlyAndTheFirstMatchWins) {
    TDIniFile ini({}, "/prog");
    ini.LoadText(Sample);
    EXPECT_EQ(ini.ReadInteger("Game", "AutomaticNewGame", -1), 1);
    EXPECT_EQ(ini.ReadInteger("Game", "automaticnewgame", -1), 0);
    EXPECT_EQ(ini.ReadInteger("game", "AutomaticNewGame", -1), 7);
    // The default -1 comes back because "GAME" matches neither "Game" nor "game".
    EXPECT_EQ(ini.ReadInteger("GAME", "AutomaticNewGame", -1), -1);
    // The key lies in the second section named "Game", which lookups never reach.
    EXPECT_EQ(ini.ReadInteger("Game", "BeforeNewGame", -1), -1);

    // A write changes the first match and appends a missing key to the first section.
    ini.WriteInteger("Game", "AutomaticNewGame", 3);
    // The later section named "Game" already holds BeforeNewGame=5, but the write stops at the
    // first section, finds no such key there and appends one.
    ini.WriteInteger("Game", "BeforeNewGame", 1);
    const auto& game = ini.Sections()[0];
    // Three keys came from the text and one was appended; the changed AutomaticNewGame kept its
    // place at index 0.
    ASSERT_EQ(game.Keys.size(), 4u);
    EXPECT_EQ(game.Keys[0].second, "3");
    EXPECT_EQ(game.Keys[1].second, "0");
    EXPECT_EQ(game.Keys[3], (std::pair<std::string, std::string>{"BeforeNewGame", "1"}));
    // Index 3 is the second "Game" section, whose own BeforeNewGame must stay untouched.
    EXPECT_EQ(ini.Sections()[3].Keys[0].second, "5");
}

TEST(TDIniFileFormat, WritesSectionsWithCrLfAndOneBlankLineBetween) {
    TDIniFile ini({}, "/prog");
    ini.LoadText("[B]\nk=v\n");
    // Writing to a section that does not exist appends it, so A follows B: the order is that of
    // creation, not of the alphabet.
    ini.WriteText("A", "x", "1=2");
    ini.WriteText("B", "new", "");
    // A line break inside a value would split it into two lines on the next load. CR and LF each
    // turn into one blank, hence the two blanks in "line  break".
    ini.WriteText("Empty", "y", "line\r\nbreak");
    EXPECT_EQ(ini.Text(),
              "[B]\r\nk=v\r\nnew=\r\n\r\n[A]\r\nx=1=2\r\n\r\n[Empty]\r\ny=line  break\r\n");
}

TEST(TDIniFileFormat, KeysBeforeTheFirstHeaderAreKeptButBelongToNoSection) {
    TDIniFile ini({}, "/prog");
    ini.LoadText("Loose=1\n[]\nLoose=2\n");
    // The loose key comes first in the text, yet a lookup with an empty section name finds the 2
    // under "[]" and not the 1 above it.
    EXPECT_EQ(ini.ReadText("", "Loose", "?"), "2");  // "[]" is a section named ""
    // Loose keys are written before the first header, with the same blank line after them as after
    // a section.
    EXPECT_EQ(ini.Text(), "Loose=1\r\n\r\n[]\r\nLoose=2\r\n");

    TDIniFile reread({}, "/prog");
    reread.LoadText(ini.Text());
    // Had the loose keys been written under a header, or after one, the second pass would put them
    // in a section and the texts would differ.
    EXPECT_EQ(reread.Text(), ini.Text());
}

TEST_F(IniFileOnDisk, UnknownSectionsAndKeysSurviveALoadAndASave) {
    WriteFile(file, Sample);
    {
        TDIniFile ini(file, dir);
        EXPECT_EQ(ini.ReadInteger("Engine", "Hash", 0), 1048576);
        // Changing one value and adding one key makes the save below cover an edited entry, an
        // appended entry and untouched ones at once.
        ini.WriteInteger("Engine", "Hash", 32);
        ini.WriteInteger("Engine", "MultiPV", 2);
        ASSERT_TRUE(ini.Save());
    }
    // Saving also normalises the text: "[Engine" gains its "]", "Flag" becomes "Flag=", line ends
    // become CR LF and sections are parted by one blank line. "Unknown]" gets one "]" back and so
    // reads as before.
    EXPECT_EQ(ReadFile(file),
              "[Game]\r\nAutomaticNewGame=1\r\nautomaticnewgame=0\r\nFormula=a=b=c\r\n\r\n"
              "[game]\r\nAutomaticNewGame=7\r\n\r\n"
              "[Engine]\r\nHash=32\r\nBook File=ECO\\Book.dat\r\nFlag=\r\n Spaced = x \r\n"
              "MultiPV=2\r\n\r\n"
              "[Game]\r\nBeforeNewGame=5\r\n\r\n"
              "[Unknown]]\r\nZ=26\r\nA=1\r\n");

    // A file in the written format reads back to the same text.
    TDIniFile again(file, dir);
    // No load is called first, so Text has to read the file by itself.
    EXPECT_EQ(again.Text(), ReadFile(file));
}

TEST_F(IniFileOnDisk, FlagsFollowLoadsWritesAndSaves) {
    TDIniFile ini(file, dir);
    // Constructing the object reads nothing; the read that follows triggers the load.
    EXPECT_FALSE(ini.Loaded());
    // A missing file is empty, loaded settings that agree with the disk.
    EXPECT_EQ(ini.ReadInteger("Clock", "Precision", 1), 1);
    EXPECT_TRUE(ini.Loaded());
    EXPECT_TRUE(ini.Saved());
    EXPECT_TRUE(ini.Sections().empty());
    // Loading must not create the missing file.
    EXPECT_FALSE(fs::exists(file));

    ini.WriteBool("Clock", "Analog", true);
    // A write changes only the settings in memory, so they differ from the disk until Save.
    EXPECT_FALSE(ini.Saved());
    ASSERT_TRUE(ini.Save());
    EXPECT_TRUE(ini.Saved());
    EXPECT_EQ(ReadFile(file), "[Clock]\r\nAnalog=1\r\n");
    // Saving goes through a file with ".tmp" added to the name, which must not remain after a
    // successful save.
    EXPECT_FALSE(fs::exists(dir / "tavlix.ini.tmp"));
}

TEST_F(IniFileOnDisk, DestructionSavesOnlyWhatWasWrittenSinceTheLastSave) {
    {
        TDIniFile ini(file, dir);
        // Falling back to the default stores no key and does not count as a write, so the
        // destructor has nothing to save.
        EXPECT_EQ(ini.ReadText("A", "b", "d"), "d");
    }
    EXPECT_FALSE(fs::exists(file));  // nothing written: no file made
    {
        TDIniFile ini(file, dir);
        ini.WriteText("A", "b", "c");
    }
    // No Save was called; leaving the block destroyed the object, and that wrote the file.
    EXPECT_EQ(ReadFile(file), "[A]\r\nb=c\r\n");
}

TEST_F(IniFileOnDisk, SettingsWithoutAFileNameStayInMemory) {
    const fs::path previous = fs::current_path();
    // A file made by mistake under an empty or relative name would land in the current directory.
    // Pointing that at the empty test folder lets the last check catch it.
    fs::current_path(dir);
    {
        TDIniFile ini({}, dir);
        // Without a file name, loading succeeds with nothing to read, whereas Save below fails and
        // the settings stay marked as unsaved.
        EXPECT_TRUE(ini.Load());
        ini.WriteText("A", "b", "c");
        EXPECT_EQ(ini.ReadText("A", "b", ""), "c");
        EXPECT_FALSE(ini.Save());
        EXPECT_FALSE(ini.Saved());
    }
    // The inner block has ended by now, so the destructor also ran while the test folder was
    // current. The directory is restored before the fixture removes that folder.
    fs::current_path(previous);
    EXPECT_TRUE(fs::is_empty(dir));
}

// ---- Numbers ----

TEST(EvaluateInteger, ReadsGroupedNumbersAndSimpleArithmetic) {
    // The bounds matter twice below: as values that must be read exactly, and as the limits that
    // larger results are clamped to.
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    constexpr int64_t Min = std::numeric_limits<int64_t>::min();
    const struct {
        const char* Text;
        std::optional<int64_t> Value;
    } cases[] = {
        {"0", 0},
        {"1,048,576", 1048576},
        {"-900", -900},
        {" 42\t", 42},
        {"1,2", 12},  // grouping is not checked, as the in-memory store does
        {"2*3+1", 7},
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"10-2-3", 5},
        {"- -5", 5},
        {"-(1,000)", -1000},
        {"12/4", 3},
        {"7/2", 4},  // 3.5 rounds away from zero
        {"-7/2", -4},
        {"1.5", 2},
        {"1.4", 1},
        {".5", 1},
        {"2.5*2", 5},
        {"9,223,372,036,854,775,807", Max},
        {"-9223372036854775808", Min},
        {"99999999999999999999", Max},  // clamped
        {"-99999999999999999999", Min},
        {"9223372036854775807+1", Max},
        {"-9223372036854775807-1", Min},
        {"-9223372036854775808/-1", Max},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1e3", std::nullopt},
        {"$FF", std::nullopt},
        {",1", std::nullopt},
        {"1,", std::nullopt},
        {"1 2", std::nullopt},
        {"1/0", std::nullopt},
        {"1/(2-2)", std::nullopt},
        {"(1", std::nullopt},
        {"1)", std::nullopt},
        {"2*", std::nullopt},
        {"-", std::nullopt},
    };
    // The cases fix the usual precedence (2+3*4 is 14), left-to-right subtraction (10-2-3 is 5)
    // and rounding of halves away from zero (7/2 is 3.5 and gives 4, -7/2 gives -4). Too large a
    // result is clamped, but text that is not a full expression, or a division by zero, gives no
    // value.
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateInteger(c.Text), c.Value) << '"' << c.Text << '"';

    // Deep nesting gives no value instead of exhausting the stack.
    EXPECT_EQ(EvaluateInteger(std::string(100000, '(') + "1" + std::string(100000, ')')),
              std::nullopt);
    // Repeated signs nest just as brackets do, so the depth limit has to cover them as well.
    EXPECT_EQ(EvaluateInteger(std::string(100000, '-') + "1"), std::nullopt);
    // Twenty levels still evaluate, so the limit must lie above that.
    EXPECT_EQ(EvaluateInteger(std::string(20, '(') + "1" + std::string(20, ')')), 1);
}

TEST(FormatGroupedInteger, PutsCommasBetweenGroupsOfThree) {
    const struct {
        int64_t Value;
        const char* Text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-900, "-900"},
        {-1000, "-1,000"},
        {16384, "16,384"},
        {100000, "100,000"},
        {1048576, "1,048,576"},
        {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    // Each text is also evaluated again, so formatting and reading must be inverses over the whole
    // range. The smallest value is the delicate one, as its magnitude, 9,223,372,036,854,775,808,
    // does not fit in an int64_t.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGroupedInteger(c.Value), c.Text);
        EXPECT_EQ(EvaluateInteger(c.Text), c.Value) << c.Text;
    }
}

TEST(TDIniFileValues, TypedReadsTakeTheDefaultOrTheNearestBound) {
    TDIniFile ini({}, "/prog");
    ini.LoadText(
        "[V]\nBig=5,000,000,000\nNeg=-5,000,000,000\nSeven=7\nZero=0\nWord=yes\n"
        "Byte=300\nShort=70,000\nColour=-16,777,211\nColourU=4,278,190,085\n");

    // 5,000,000,000 is a valid number outside the 32-bit range, so the nearest bound is returned;
    // the default 1 is kept for text that is no number, such as "yes".
    EXPECT_EQ(ini.ReadInt32("V", "Big", 1), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ini.ReadInt32("V", "Neg", 1), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(ini.ReadInt32("V", "Word", 1), 1);
    EXPECT_EQ(ini.ReadUInt32("V", "Big", 1), std::numeric_limits<uint32_t>::max());
    // An unsigned read has 0 as its lower bound, so a negative number gives 0 and does not wrap to
    // a large one.
    EXPECT_EQ(ini.ReadUInt32("V", "Neg", 1), 0u);

    // Any number other than 0 counts as true. "yes" is not a number, so the two reads of Word
    // below simply return their defaults.
    EXPECT_TRUE(ini.ReadBool("V", "Seven", false));
    EXPECT_FALSE(ini.ReadBool("V", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("V", "Word", true));
    EXPECT_FALSE(ini.ReadBool("V", "Word", false));
    EXPECT_FALSE(ini.ReadBool("V", "Missing", false));

    // Narrow variables go through the 32-bit range and are then cut to their width.
    uint8_t byte = 0;
    ini.Exchange(TDIniFile::Direction::Read, "V", "Byte", byte, 9);
    // 300 fits the 32-bit range and is cut to 8 bits afterwards: 300 - 256 = 44. It is not clamped
    // to 255.
    EXPECT_EQ(byte, 44);
    int16_t shortValue = 0;
    ini.Exchange(TDIniFile::Direction::Read, "V", "Short", shortValue, 9);
    // 70,000 - 65,536 = 4,464, the low 16 bits.
    EXPECT_EQ(shortValue, 4464);

    // A system colour (high byte set) reads the same from its signed and unsigned forms.
    EXPECT_EQ(ini.ReadColour("V", "Colour", 0), 0xFF000005u);
    // -16,777,211 + 4,294,967,296 = 4,278,190,085, which is 0xFF000005, so both stored forms name
    // the same 32 bits.
    EXPECT_EQ(ini.ReadColour("V", "ColourU", 0), 0xFF000005u);
    EXPECT_EQ(ini.ReadColour("V", "Word", 0x4E523C), 0x4E523Cu);
    ini.WriteColour("V", "Out", 0xFF000005u);
    ini.WriteColour("V", "Plain", 0xA1A379u);
    // Colours are written in the signed form: with the top bit set the number turns negative,
    // while 0xA1A379 stays the positive 10,593,145.
    EXPECT_EQ(ini.ReadText("V", "Out", ""), "-16,777,211");
    EXPECT_EQ(ini.ReadText("V", "Plain", ""), "10,593,145");
}

TEST(TDIniFileValues, ExchangeReadsOrWritesEachKindOfVariable) {
    TDIniFile ini({}, "/prog");
    ini.LoadText("");
    using D = TDIniFile::Direction;
    bool b = true;
    uint8_t u8 = 200;
    int16_t i16 = -300;
    int32_t i32 = -1000000;
    uint32_t u32 = 4000000000u;
    int64_t i64 = 5000000000LL;
    std::string text = "Graphics\\Chess";
    // When writing, the variable's value is stored and the last argument plays no part; the
    // defaults here differ from the variables so that a mix-up would show.
    ini.Exchange(D::Write, "S", "b", b, false);
    ini.Exchange(D::Write, "S", "u8", u8, 0);
    ini.Exchange(D::Write, "S", "i16", i16, 0);
    ini.Exchange(D::Write, "S", "i32", i32, 0);
    ini.Exchange(D::Write, "S", "u32", u32, 0);
    ini.Exchange(D::Write, "S", "i64", i64, 0);
    ini.Exchange(D::Write, "S", "text", text, "");
    // Booleans become 1 or 0, integers get commas from four digits on, and text is stored as it
    // is. The keys appear in the order of the calls.
    EXPECT_EQ(ini.Text(),
              "[S]\r\nb=1\r\nu8=200\r\ni16=-300\r\ni32=-1,000,000\r\nu32=4,000,000,000\r\n"
              "i64=5,000,000,000\r\ntext=Graphics\\Chess\r\n");

    bool b2 = false;
    uint8_t u82 = 0;
    int16_t i162 = 0;
    int32_t i322 = 0;
    uint32_t u322 = 0;
    int64_t i642 = 0;
    std::string text2;
    // The targets start with values unlike the stored ones, so a read that left its variable alone
    // would fail the comparisons.
    ini.Exchange(D::Read, "S", "b", b2, false);
    ini.Exchange(D::Read, "S", "u8", u82, 0);
    ini.Exchange(D::Read, "S", "i16", i162, 0);
    ini.Exchange(D::Read, "S", "i32", i322, 0);
    ini.Exchange(D::Read, "S", "u32", u322, 0);
    ini.Exchange(D::Read, "S", "i64", i642, 0);
    ini.Exchange(D::Read, "S", "text", text2, "");
    EXPECT_EQ(b2, b);
    EXPECT_EQ(u82, u8);
    EXPECT_EQ(i162, i16);
    EXPECT_EQ(i322, i32);
    EXPECT_EQ(u322, u32);
    EXPECT_EQ(i642, i64);
    EXPECT_EQ(text2, text);

    // Missing keys give the defaults.
    ini.Exchange(D::Read, "S", "none", i322, 17);
    ini.Exchange(D::Read, "S", "none", text2, "dflt");
    // The variable held -1,000,000 from the read above; a missing key overwrites it with the
    // default.
    EXPECT_EQ(i322, 17);
    EXPECT_EQ(text2, "dflt");
}

TEST(TDIniFileValues, WorksThroughTheKeyValueInterface) {
    TDIniFile ini({}, "/prog");
    ini.LoadText("[Levels0]\nNodes=1,048,576\nMaxD=deep\n");
    // Calls through the base reference must reach the same settings: what is written here is read
    // back through ini further down.
    KeyValueStore& store = ini;
    EXPECT_EQ(store.ReadInteger("Levels0", "Nodes", 0), 1048576);
    EXPECT_EQ(store.ReadInteger("Levels0", "MaxD", 4), 4);
    EXPECT_EQ(store.ReadInteger("Levels0", "WinIn", 5), 5);
    store.WriteInteger("Levels0", "Nodes", 10000);
    store.WriteText("Levels0", "Note", "x=y");
    // The integer written through the interface is grouped with commas, as with direct writes.
    EXPECT_EQ(ini.ReadText("Levels0", "Nodes", ""), "10,000");
    EXPECT_EQ(store.ReadText("Levels0", "Note", ""), "x=y");
}

// ---- Paths ----

TEST(TDIniFilePaths, StoredRelativeToTheProgramDirectoryWhenBeneathIt) {
    TDIniFile ini({}, "/opt/Tavlix/");
    const struct {
        const char* Path;
        const char* Stored;
    } cases[] = {
        {"/opt/Tavlix/Sounds/Move.wav", "Sounds/Move.wav"},
        {"/opt/Tavlix/./Data/../Analysis/Analysis.dat", "Analysis/Analysis.dat"},
        {"/opt/TavlixOld/Move.wav", "/opt/TavlixOld/Move.wav"},  // a neighbour, not beneath
        {"/opt/tavlix/Move.wav", "/opt/tavlix/Move.wav"},        // names depend on case here
        {"/home/games/x.pgn", "/home/games/x.pgn"},
        {"/opt/Tavlix", "/opt/Tavlix"},
    };
    // Paths are normalised before they are compared, so "Data/.." drops out. The comparison is by
    // whole path components: "/opt/TavlixOld" shares the leading characters but is not beneath.
    // The program directory itself is stored in full, and the trailing slash given to the
    // constructor makes no difference.
    for (const auto& c : cases)
        EXPECT_EQ(ini.StoredPath(c.Path), c.Stored) << c.Path;
}

TEST(TDIniFilePaths, StoredPathsExpandOnReading) {
    TDIniFile ini({}, "/opt/Tavlix");
    const struct {
        const char* Stored;
        const char* Path;
    } cases[] = {
        {"Sounds\\Move.wav", "/opt/Tavlix/Sounds/Move.wav"},
        {"Graphics/Chess/Ftoz.png", "/opt/Tavlix/Graphics/Chess/Ftoz.png"},
        {"\\data\\x.pgn", "/data/x.pgn"},
        {"/data/x.pgn", "/data/x.pgn"},
        {"C:\\Games\\x.pgn", "C:/Games/x.pgn"},
        {"", ""},
    };
    // Backslashes act as separators, and only relative paths are joined to the program directory.
    // "C:/Games/x.pgn" counts as absolute although it has no leading slash, and an empty entry
    // stays empty instead of turning into the program directory.
    for (const auto& c : cases)
        EXPECT_EQ(ini.ExpandedPath(c.Stored).generic_string(), c.Path) << c.Stored;

    ::setenv("SystemRoot", "/win/", 1);
    // The variable's value ends in a slash and the rest starts with a separator; the result must
    // have just one between them.
    EXPECT_EQ(ini.ExpandedPath("%SystemRoot%\\Media\\ding.wav").generic_string(),
              "/win/Media/ding.wav");
    ::unsetenv("SystemRoot");
}

TEST(TDIniFilePaths, APathBeneathTheProgramDirectoryRoundTrips) {
    TDIniFile ini({}, "/opt/Tavlix");
    ini.LoadText("");
    ini.WritePath("Reopen", "Reopen0", "/opt/Tavlix/Games/Open.pgn");
    ini.WritePath("Reopen", "Reopen1", "/home/me/Other.pgn");
    EXPECT_EQ(ini.ReadText("Reopen", "Reopen0", ""), "Games/Open.pgn");
    EXPECT_EQ(ini.ReadPath("Reopen", "Reopen0", ""), fs::path("/opt/Tavlix/Games/Open.pgn"));
    EXPECT_EQ(ini.ReadPath("Reopen", "Reopen1", ""), fs::path("/home/me/Other.pgn"));
    // There is no such key, so the default is used, and it is expanded in the same way as a stored
    // path.
    EXPECT_EQ(ini.ReadPath("Sounds", "Move", "Sounds\\Move.wav"),
              fs::path("/opt/Tavlix/Sounds/Move.wav"));
}

// ---- Component names ----

TEST(KeyFromComponentName, DropsAControlPrefixOrTrailingDigits) {
    const struct {
        const char* Name;
        const char* Key;
    } cases[] = {
        {"AutomaticNewGame1", "AutomaticNewGame"},
        {"_TimeStrategy1", "_TimeStrategy"},
        {"ButtonGIn", "GIn"},
        {"buttonOvr2", "Ovr2"},  // a prefix wins over the digits
        {"DButtonX", "X"},       // before "BUTTON" would not match anyway
        {"ComboBoxNotation", "Notation"},
        {"EditFileName", "FileName"},
        {"MemoText", "Text"},
        {"Short_12", "Short"},
        {"Width__3", "Width_"},  // only one "_"
        {"Plain", "Plain"},
        {"42", ""},
    };
    // A control prefix is matched without regard to case and, once removed, ends the work:
    // "buttonOvr2" keeps its 2. Otherwise trailing digits go, followed by at most one "_", so
    // "Width__3" gives "Width_". A name made of digits alone gives an empty key.
    for (const auto& c : cases)
        EXPECT_EQ(KeyFromComponentName(c.Name), c.Key) << c.Name;
}

// ---- Failures ----

TEST_F(IniFileOnDisk, AFailedSaveIsReportedAndLeavesTheOldFile) {
    WriteFile(file, "[Old]\r\nKeep=1\r\n");
    TDIniFile ini(file, dir);
    // The write loads the file first, so the old text is in memory before saving is made to fail.
    ini.WriteInteger("Old", "Keep", 2);
    // A folder where the temporary file belongs makes every write fail.
    fs::create_directories(dir / "tavlix.ini.tmp" / "busy");

    int asked = 0;
    std::string problem;
    ini.SetRetryPrompt([&](const std::string& text) {
        problem = text;
        return ++asked < 3;  // two retries, then give up
    });
    EXPECT_FALSE(ini.Save());
    // The prompt follows each failed attempt: it answers true after the first and second and false
    // after the third, which ends the save.
    EXPECT_EQ(asked, 3);
    EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
    EXPECT_EQ(ini.LastError(), problem);
    EXPECT_FALSE(ini.Saved());
    // The failing step concerns the temporary file, so the settings file still has its old bytes,
    // and the new value waits in memory for the next Save.
    EXPECT_EQ(ReadFile(file), "[Old]\r\nKeep=1\r\n");

    // Retrying after the cause is gone repeats the whole write, which then succeeds.
    ini.SetRetryPrompt([&](const std::string&) {
        // The prompt itself removes the obstacle, so the attempt after it must start again from
        // creating the temporary file.
        fs::remove_all(dir / "tavlix.ini.tmp");
        return true;
    });
    EXPECT_TRUE(ini.Save());
    EXPECT_TRUE(ini.Saved());
    EXPECT_EQ(ReadFile(file), "[Old]\r\nKeep=2\r\n");
}

TEST_F(IniFileOnDisk, WithoutAPromptAFailedSaveGivesUpAtOnce) {
    // The folder of the settings file is a regular file: nothing can be made in it.
    WriteFile(dir / "notafolder", "x");
    TDIniFile ini(dir / "notafolder" / "tavlix.ini", dir);
    // No load error arises: a path below a regular file is treated like a missing file, which
    // leaves the settings loaded and writable in memory.
    EXPECT_EQ(ini.ReadInteger("A", "b", 3), 3);  // reading it is just an empty file
    ini.WriteInteger("A", "b", 4);
    EXPECT_FALSE(ini.Save());
    EXPECT_FALSE(ini.Saved());
    EXPECT_FALSE(ini.LastError().empty());
    EXPECT_EQ(ReadFile(dir / "notafolder"), "x");
}

TEST_F(IniFileOnDisk, AFileThatCannotBeReadIsNeverReplaced) {
    fs::create_directories(file / "inside");  // the settings file's name is a folder
    TDIniFile ini(file, dir);
    int asked = 0;
    ini.SetRetryPrompt([&](const std::string&) { return ++asked < 2; });
    EXPECT_FALSE(ini.Load());
    // One failed attempt, one retry, then the prompt declines. The counter goes on from here, so
    // any later prompt in this test is declined at once.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(ini.Loaded());
    // Reads still work after a failed load and give the default.
    EXPECT_EQ(ini.ReadInteger("A", "b", 3), 3);
    ini.WriteInteger("A", "b", 4);
    // Saving is refused because the existing content was never read; writing now would replace
    // settings nobody has seen.
    EXPECT_FALSE(ini.Save());
    EXPECT_TRUE(fs::is_directory(file / "inside"));
}

TEST_F(IniFileOnDisk, DeniedAccessNamesTheFile) {
    WriteFile(file, "[A]\r\nb=1\r\n");
    {
        TDIniFile readOnly(file, dir, TDIniFile::Access::Read);
        EXPECT_EQ(readOnly.ReadInteger("A", "b", 0), 1);
        // The refused write leaves the stored value alone and sets LastError; the read after it
        // still gives 1.
        readOnly.WriteInteger("A", "b", 2);
        EXPECT_EQ(readOnly.LastError(), file.string() + "\nAccess Denied");
        EXPECT_EQ(readOnly.ReadInteger("A", "b", 0), 1);
        EXPECT_FALSE(readOnly.Save());
    }
    EXPECT_EQ(ReadFile(file), "[A]\r\nb=1\r\n");

    TDIniFile writeOnly(file, dir, TDIniFile::Access::Write);
    // The file holds b=1, so getting 0 shows that the default is returned and not the stored
    // value.
    EXPECT_EQ(writeOnly.ReadInteger("A", "b", 0), 0);
    EXPECT_EQ(writeOnly.LastError(), file.string() + "\nAccess Denied");
    writeOnly.WriteInteger("A", "c", 3);
    ASSERT_TRUE(writeOnly.Save());
    // The write-only object must still load the file internally, or saving the new key would lose
    // b=1.
    EXPECT_EQ(ReadFile(file), "[A]\r\nb=1\r\nc=3\r\n");  // what was there is kept
}

// ---- Robustness ----

// A load of damaged text must not crash, and whatever it reads must write out as text that
// reads back to the same settings.
void ExpectStableRoundTrip(std::string_view text) {
    TDIniFile ini({}, "/prog");
    ini.LoadText(text);
    const std::string written = ini.Text();
    // The values are read as numbers only to run the evaluator over damaged text; the results do
    // not matter.
    for (const auto& section : ini.Sections())
        for (const auto& [key, value] : section.Keys)
            (void)ini.ReadInteger(section.Name, key, 0);
    TDIniFile again({}, "/prog");
    again.LoadText(written);
    // The comparison is with the first written text, not with the input, because writing
    // normalises line ends and adds missing "]" and "=". From then on the text must no longer
    // change.
    ASSERT_EQ(again.Text(), written) << "from: " << ::testing::PrintToString(std::string(text));
}

TEST(TDIniFileRobustness, EveryTruncationLoads) {
    // The upper bound is included, so both the empty text and the complete sample are tried.
    for (size_t length = 0; length <= Sample.size(); ++length)
        ExpectStableRoundTrip(Sample.substr(0, length));
}

TEST(TDIniFileRobustness, ByteMutationsLoad) {
    // The characters are those with a meaning to the parser or evaluator, plus NUL and bytes
    // outside ASCII.
    const char replacements[] = {'[', ']', '=', '\r', '\n', '\0', '\x80', '\xff', ',', '('};
    for (size_t at = 0; at < Sample.size(); ++at) {
        for (const char c : replacements) {
            std::string mutated(Sample);
            mutated[at] = c;
            ExpectStableRoundTrip(mutated);
        }
        std::string removed(Sample);
        // Removing a byte shifts what follows, which replacing one cannot do: a lost line end, for
        // example, joins two lines.
        removed.erase(at, 1);
        ExpectStableRoundTrip(removed);
    }
}

TEST_F(IniFileOnDisk, DamagedFilesLoadFromDisk) {
    for (size_t length = 0; length <= Sample.size(); length += 7) {
        WriteFile(file, Sample.substr(0, length));
        TDIniFile ini(file, dir);
        EXPECT_TRUE(ini.Load());
        ASSERT_TRUE(ini.Save());
        // Nothing was written to the settings, yet the file must hold the normalised text, so an
        // explicit Save writes even without changes, unlike the destructor.
        EXPECT_EQ(ReadFile(file), ini.Text());
    }
}

}  // namespace
}  // namespace tvx::support

namespace {

TEST(FileAccess, CountsWhatWasMovedAndOnlyWhatWasMoved) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tvx-file-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    tvx::support::FileStatistics stats;
    ASSERT_TRUE(tvx::support::WriteWholeFile(dir / "a.txt", "hello", {}, &stats));
    ASSERT_TRUE(tvx::support::ReadWholeFile(dir / "a.txt", {}, &stats));
    EXPECT_FALSE(tvx::support::ReadWholeFile(dir / "missing.txt", {}, &stats));
    // A folder that is not empty occupies the target name, so the write has to fail.
    fs::create_directories(dir / "taken" / "x");
    EXPECT_FALSE(tvx::support::WriteWholeFile(dir / "taken", "no", {}, &stats));
    // The missing file and the blocked write add nothing: one read and one write of the five bytes
    // of "hello" remain.
    EXPECT_EQ(stats.ReadCount, 1u);
    EXPECT_EQ(stats.ReadBytes, 5u);
    EXPECT_EQ(stats.WriteCount, 1u);
    EXPECT_EQ(stats.WriteBytes, 5u);
    fs::remove_all(dir);
}

// A file's text read for a reader that gives back what it has passed: the text ahead stays
// whole, the start reads as zeros, and missing, empty and folder paths behave as for files.
TEST(FileAccess, FileTextGivesBackWhatWasRead) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tvx-text-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string content;
    // More than 300,000 bytes leave room to release a large part and still compare a long
    // remainder.
    for (int i = 0; content.size() < 300000; ++i)
        content += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(tvx::support::WriteWholeFile(dir / "big.txt", content));
    tvx::support::FileStatistics stats;
    std::optional<tvx::support::FileText> text =
        tvx::support::ReadFileText(dir / "big.txt", {}, &stats);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->View(), content);
    EXPECT_EQ(stats.ReadBytes, content.size());
    text->Release(200000);
    text->Release(100000);  // going back releases nothing more
    const std::string_view view = text->View();
    // The 64 KiB before the release point must stay readable too: 200,000 - 65,536 = 134,464, and
    // from there on the text is unchanged. The view keeps its full length, so offsets stay valid.
    EXPECT_EQ(view.substr(200000 - 64 * 1024), content.substr(200000 - 64 * 1024));
    EXPECT_EQ(view[0], '\0');
    // Moved, the text keeps its memory; the moved-from one is empty.
    tvx::support::FileText moved = std::move(*text);
    EXPECT_EQ(moved.View().size(), content.size());
    EXPECT_TRUE(text->View().empty());

    ASSERT_TRUE(tvx::support::WriteWholeFile(dir / "empty.txt", ""));
    const auto empty = tvx::support::ReadFileText(dir / "empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->View().empty());
    int asked = 0;
    const tvx::support::RetryPrompt giveUp = [&asked](const std::string& problem) {
        ++asked;
        EXPECT_NE(problem.find("Cannot read"), std::string::npos) << problem;
        return false;
    };
    EXPECT_FALSE(tvx::support::ReadFileText(dir / "missing.txt", giveUp));
    EXPECT_FALSE(tvx::support::ReadFileText(dir, giveUp));
    // One prompt came from the missing file and one from the folder. A missing file is a failure
    // here, whereas TDIniFile takes it as empty settings.
    EXPECT_EQ(asked, 2);
    fs::remove_all(dir);
}

}  // namespace
