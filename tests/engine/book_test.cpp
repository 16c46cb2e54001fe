/*
 * Tests an opening book that is built from a text list of move lines, looked up by position, and
 * kept on disk as a binary table plus a names file. Short hand-written lists pin down exact
 * entries, error reports and the full table; one fixture then checks when a load reads the stored
 * files and when it rebuilds them, and another runs over the generated opening list. Lookups
 * depend on the hash key and lock held in a position, so most tests first replay move texts into
 * r.Current with Play and then ask the book about it. That Rules object is changed in place by
 * playing moves and by listing them, so the order of these calls matters.
 */
#include "engine/book.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rules/notation.h"

namespace tvx::engine {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<rules::Rules> StandardChess() {
    auto r = std::make_unique<rules::Rules>();
    r->SetupGame(rules::GameKind::Chess, rules::Preset(rules::GameKind::Chess, 0));
    return r;
}

// Plays move texts from the start position ("1." and the like are skipped); the position
// after them is r.Current with the side to move switched as in a game.
void Play(rules::Rules& r, const std::vector<std::string>& moves) {
    // Starting from a copy of Start makes each call independent of the moves played before it; an
    // empty move list simply resets Current.
    r.CopyPosition(r.Start, r.Current);
    for (const std::string& text : moves) {
        // The index from TranslateMove refers to the move list of the current position, so the
        // list is generated and reduced to legal moves again before every text.
        r.GenerateMoves();
        r.LegalMoves(false);
        std::string messages;
        size_t pos = 0;
        const int index = rules::TranslateMove(r, text, pos, messages);
        // A failed ASSERT returns from Play alone. The calling test goes on with Current at the
        // position before the unreadable move.
        ASSERT_GE(index, 0) << text << ": " << messages;
        r.MakeMove(r.MoveAt(index));
        r.SwitchSide();
    }
}

// Binary mode keeps line ends and sizes exact for byte comparisons. A file that can not be opened
// gives an empty string, which RealListTest uses to detect a missing list.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is closed on return, so a load that follows sees the whole content.
void WriteFile(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Three lines: the first two reach the same position after four moves by different orders.
constexpr std::string_view SmallList =
    "1. e4 e5 2. Nf3 Nc6\tC44\tKing's pawn game\t\n"
    "1. Nf3 Nc6 2. e4 e5\tA04\tReti opening\ttransposition\n"
    "1. d4 d5\tD00\tQueen's pawn game\t\n";

TEST(BookRecordLayout, TenLittleEndianBytesInFieldOrder) {
    // The ten bytes all differ, so a swapped field or a reversed byte order changes the result:
    // 0x04030201 must come out as 1, 2, 3, 4.
    const BookRecord e{0x04030201, 0x0605, 0x0807, 0x0A09};
    std::array<uint8_t, BookRecord::Size> bytes{};
    e.Write(bytes.data());
    EXPECT_EQ(bytes, (std::array<uint8_t, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const BookRecord back = BookRecord::Read(bytes.data());
    EXPECT_EQ(back.Lock, e.Lock);
    EXPECT_EQ(back.First, e.First);
    EXPECT_EQ(back.Last, e.Last);
    EXPECT_EQ(back.Weight, e.Weight);
}

TEST(BookBuild, TranspositionsShareOneEntryWithTheirLineRangeAndCount) {
    auto r = StandardChess();
    OpeningBook book;
    EXPECT_EQ(book.BuildFromText(*r, SmallList), "");

    const struct {
        std::vector<std::string> Moves;
        uint16_t First, Last, Weight;
    } cases[] = {
        {{"e4"}, 1, 1, 1},
        {{"Nf3", "Nc6"}, 2, 2, 1},
        {{"e4", "e5", "Nf3", "Nc6"}, 1, 2, 2},  // reached by lines 1 and 2
        {{"d4", "d5"}, 3, 3, 1},
    };
    for (const auto& c : cases) {
        Play(*r, c.Moves);
        // Entered with either side-to-move flag.
        for (int flip = 0; flip < 2; ++flip) {
            const auto e = book.BookEntry(r->Current);
            ASSERT_TRUE(e) << c.Moves.size() << " moves, flip " << flip;
            // The lock is compared with that of the position as it stands after the switch, so
            // both side flags must have an entry of their own.
            EXPECT_EQ(e->Lock, r->Current.HashLock);
            EXPECT_EQ(e->First, c.First);
            EXPECT_EQ(e->Last, c.Last);
            EXPECT_EQ(e->Weight, c.Weight);
            r->SwitchSide();
        }
    }
    // Both moves occur in the list, but not in one line, so the position has no entry.
    Play(*r, {"e4", "d5"});
    EXPECT_FALSE(book.BookEntry(r->Current));
    EXPECT_FALSE(book.BookEntry(r->Start));  // only positions after a move are entered

    // 4 + 3 + 2 distinct positions, each with both side flags.
    EXPECT_EQ(book.PositionCount(), 18u);
    EXPECT_EQ(book.EcoPositionsText(), "Book contains 18 positions with transpositions");
    // The parentheses hold the third text column and stay in place when that column is empty.
    EXPECT_EQ(book.BookLineText(1), "C44 - King's pawn game ()");
    EXPECT_EQ(book.BookLineText(2), "A04 - Reti opening (transposition)");
    // Valid line numbers are 1 to 3; the numbers just outside give an empty text.
    EXPECT_EQ(book.BookLineText(0), "");
    EXPECT_EQ(book.BookLineText(4), "");
}

TEST(BookBuild, UnreadableMoveIsReportedWithItsLineAndTheRestOfTheLineIsRead) {
    std::string list;
    for (int n = 1; n <= 16; ++n)
        list += "1. d4\tD00\tQueen's pawn\t\n";
    // "Ke5" is no move: White's next text piece is read as if Black had passed.
    list += "1. e4 Ke5 2. Nf3\tC20\tKing's pawn\t\n";
    auto r = StandardChess();
    OpeningBook book;
    EXPECT_EQ(book.BuildFromText(*r, list), "Line 17: Can not translate move Ke5\n");

    // After 1. e4 (Black passes) 2. Nf3 Black is to move again.
    Play(*r, {"e4"});
    // This switch plays the part of Black's pass: White is to move again, and Nf3 can be
    // translated as a white move.
    r->SwitchSide();
    r->GenerateMoves();
    r->LegalMoves(false);
    std::string messages;
    size_t pos = 0;
    const int nf3 = rules::TranslateMove(*r, "Nf3", pos, messages);
    ASSERT_GE(nf3, 0);
    r->MakeMove(r->MoveAt(nf3));
    r->SwitchSide();
    const auto e = book.BookEntry(r->Current);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->First, 17);
    EXPECT_EQ(e->Weight, 1);
}

TEST(BookBuild, ErrorReportStopsGrowingAtItsLimit) {
    std::string list;
    for (int n = 1; n <= 200; ++n)
        list += "1. Ke2\tA00\tbad\t\n";
    auto r = StandardChess();
    OpeningBook book;
    const std::string report = book.BuildFromText(*r, list);
    EXPECT_EQ(report.rfind("Line 1: Can not translate move Ke2\n", 0), 0u);
    EXPECT_GE(report.size(), OpeningBook::ReportLimit);
    EXPECT_LT(report.size(), OpeningBook::ReportLimit + 64);
    // The king can not reach e2 from the start position, so no line yields a position, yet all of
    // them still count as lines.
    EXPECT_EQ(book.PositionCount(), 0u);
    EXPECT_EQ(book.LineCount(), 200);
}

TEST(BookBuild, MirroredLookupFindsTheColourReversedPosition) {
    auto r = StandardChess();
    OpeningBook book;
    book.BuildFromText(*r, SmallList);
    Play(*r, {"e4", "e5", "Nf3", "Nc6"});
    const auto original = book.BookEntry(r->Current);
    ASSERT_TRUE(original);

    // The colour-reversed position: every piece changes colour and moves to the mirror
    // square of the playable-square list; castling rights change sides.
    rules::Position reversed = r->Current;
    // Pieces are read from r->Current and written to the copy; doing both in one board would
    // overwrite squares still to be read. The sign of a board value is its colour, so negation
    // changes sides.
    for (int k = 0; k < r->Geo.SquareCount; ++k)
        reversed.Board[r->Geo.SquareList[r->Geo.Mirror(k)]] =
            static_cast<int8_t>(-r->Current.Board[r->Geo.SquareList[k]]);
    // i ^ 2 exchanges entries 0 and 2, and entries 1 and 3.
    for (int i = 0; i < 4; ++i)
        reversed.Castling[i] = r->Current.Castling[i ^ 2];
    // The copy still carries the key of the original position, so it is computed again once board
    // and castling rights are final.
    r->ComputeKey(reversed);
    // The plain lookup has to fail here; otherwise the mirrored one below would prove nothing.
    EXPECT_FALSE(book.BookEntry(reversed));
    const auto mirrored = book.MirroredBookEntry(*r, reversed);
    ASSERT_TRUE(mirrored);
    EXPECT_EQ(mirrored->Lock, original->Lock);
    EXPECT_EQ(mirrored->Weight, 2);
}

// Texts of the legal moves of r.Current, in list order.
std::vector<std::string> MoveTexts(rules::Rules& r) {
    // Replaces the move list in r. The texts are returned as copies, so a caller can play other
    // moves while it loops over them.
    r.GenerateMoves();
    r.LegalMoves(false);
    std::vector<std::string> texts;
    for (int i = 0; i < r.MoveCount(); ++i)
        texts.push_back(rules::MoveToText(r, r.MoveAt(i), false, {}));
    return texts;
}

TEST(BookBuild, FullTableKeepsOneFreeEntryAndLookupsStillEnd) {
    // Four-move lines from the start position, with more distinct positions than entries
    // (Black's two moves often commute, so about half the lines end in a new position).
    constexpr int Limit = 26000;
    auto r = StandardChess();
    std::string list;
    int lines = 0;
    // MoveTexts lists the moves of r.Current, which the deeper loops change. Each level therefore
    // replays its whole prefix with Play before asking for the next moves.
    for (const std::string& a : MoveTexts(*r)) {
        Play(*r, {a});
        for (const std::string& b : MoveTexts(*r)) {
            Play(*r, {a, b});
            for (const std::string& c : MoveTexts(*r)) {
                Play(*r, {a, b, c});
                for (const std::string& d : MoveTexts(*r)) {
                    // The increment happens even when the comparison ends the loop, so lines
                    // becomes Limit + 1 and the outer checks for lines > Limit stop as well.
                    // Exactly Limit lines are written.
                    if (lines++ == Limit) break;
                    list += "1. " + a + " " + b + " 2. " + c + " " + d + "\tA00\tx\t\n";
                }
                if (lines > Limit) break;
            }
            if (lines > Limit) break;
        }
        if (lines > Limit) break;
    }
    OpeningBook book;
    EXPECT_EQ(book.BuildFromText(*r, list),
              "The book table is full: some positions of the list are left out\n");
    // One entry stays empty because an empty entry is what ends the search for a position that is
    // not in the table.
    EXPECT_EQ(book.PositionCount(), OpeningBook::TableEntries - 1);
    Play(*r, {"e4", "e5", "Nf3", "Nc6", "Bb5"});  // five moves: not in the list
    EXPECT_FALSE(book.BookEntry(r->Current));
    // Back to the start position, so that the next MoveTexts lists White's first moves in the same
    // order as when the list was made.
    Play(*r, {});
    Play(*r, {MoveTexts(*r)[0]});  // the first line's first position was entered
    const auto first = book.BookEntry(r->Current);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->First, 1);
}

// Book files in a folder of their own, removed afterwards.
class BookFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tvx_book_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of an earlier run that was cut short would otherwise be loaded in place of a
        // fresh build.
        fs::remove_all(dir);
        fs::create_directories(dir / "ECO");
        files = BookFiles::InProgramDir(dir);
        // Only the text list exists at this point, so the first load of a test has to build the
        // book.
        WriteFile(files.EcoText, SmallList);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A fresh book loaded from the files.
    BookLoadResult Load(OpeningBook& book) const { return book.LoadBook(*rules, files); }

    static void ExpectSameTable(const OpeningBook& a, const OpeningBook& b) {
        for (uint32_t slot = 0; slot < OpeningBook::TableEntries; ++slot) {
            const BookRecord x = a.EntryAt(slot), y = b.EntryAt(slot);
            // ASSERT ends the helper at the first differing slot instead of printing thousands of
            // failures. It does not end the calling test.
            ASSERT_TRUE(x.Lock == y.Lock && x.First == y.First && x.Last == y.Last &&
                        x.Weight == y.Weight)
                << "slot " << slot;
        }
        EXPECT_EQ(a.PositionCount(), b.PositionCount());
        ASSERT_EQ(a.LineCount(), b.LineCount());
        for (int i = 1; i <= a.LineCount(); ++i)
            EXPECT_EQ(a.BookLineText(i), b.BookLineText(i));
    }

    fs::path dir;
    BookFiles files;
    std::unique_ptr<rules::Rules> rules = StandardChess();
};

TEST(BookFilesPaths, OptionTextIsRelativeToTheProgramDirectory) {
    // The backslash in the option text has to act as a directory separator, whatever the platform
    // uses.
    const BookFiles f = BookFiles::InProgramDir("/prog", "ECO\\Other.dat");
    EXPECT_EQ(f.BookFile.generic_string(), "/prog/ECO/Other.dat");
    EXPECT_EQ(f.EcoText.generic_string(), "/prog/ECO/ECO.txt");
    EXPECT_EQ(f.EcoNames.generic_string(), "/prog/ECO/ECONames.txt");
    // An absolute option path replaces the program directory instead of being appended to it.
    EXPECT_EQ(BookFiles::InProgramDir("/prog", "/abs/b.dat").BookFile.generic_string(),
              "/abs/b.dat");
}

TEST_F(BookFilesTest, FirstLoadBuildsAndWritesBothFilesLaterLoadsReadThem) {
    OpeningBook built;
    const BookLoadResult first = Load(built);
    EXPECT_EQ(first.Source, BookSource::EcoText);
    EXPECT_EQ(first.Report, "");
    EXPECT_EQ(fs::file_size(files.BookFile), OpeningBook::FileBytes);
    EXPECT_EQ(ReadFile(files.EcoNames),
              "C44\tKing's pawn game\t\nA04\tReti opening\ttransposition\nD00\tQueen's pawn "
              "game\t\n");

    // The loaded flag keeps the book until it is cleared.
    WriteFile(files.EcoText, "");
    // The text list is empty by now, so a book that was read again would lose its lines.
    EXPECT_EQ(Load(built).Source, BookSource::AlreadyLoaded);

    // With the list emptied, the content of this second book can only come from the two files the
    // first load wrote.
    OpeningBook read;
    const BookLoadResult second = Load(read);
    EXPECT_EQ(second.Source, BookSource::BookFile);
    EXPECT_EQ(second.Report, "");
    ExpectSameTable(built, read);

    // The file holds the table in slot order: the entry of a position sits at its slot or
    // after it.
    Play(*rules, {"d4", "d5"});
    const std::string bytes = ReadFile(files.BookFile);
    // The search starts at the key masked to the table size and steps on one slot at a time,
    // wrapping from the last slot to 0. It ends because the position is known to be in the table.
    uint32_t slot = rules->Current.HashKey & OpeningBook::TableMask;
    while (BookRecord::Read(reinterpret_cast<const uint8_t*>(bytes.data()) + slot * 10).Lock !=
           rules->Current.HashLock)
        slot = (slot + 1) & OpeningBook::TableMask;
    const BookRecord e =
        BookRecord::Read(reinterpret_cast<const uint8_t*>(bytes.data()) + slot * 10);
    EXPECT_EQ(e.First, 3);
    EXPECT_EQ(e.Weight, 1);

    // With the flag cleared the same object goes back to the files instead of answering
    // AlreadyLoaded.
    read.ClearLoaded();
    EXPECT_EQ(Load(read).Source, BookSource::BookFile);
}

TEST_F(BookFilesTest, DamagedBookFilesAreRefusedAndTheBookIsBuiltAgain) {
    OpeningBook reference;
    ASSERT_EQ(Load(reference).Source, BookSource::EcoText);
    const std::string good = ReadFile(files.BookFile);
    const std::string names = ReadFile(files.EcoNames);
    // An entry in use somewhere, to damage.
    size_t used = 0;
    // Line numbers start at 1, so First is 0 only in an empty entry. The result is a byte offset,
    // not a slot number.
    while (BookRecord::Read(reinterpret_cast<const uint8_t*>(good.data()) + used).First == 0)
        used += BookRecord::Size;

    std::string badRange = good;
    // The lock takes bytes 0 to 3 and First bytes 4 and 5, so Last sits at 6 and 7; zero is below
    // any valid First.
    badRange[used + 6] = 0;  // last line below the first
    badRange[used + 7] = 0;
    std::string junkInEmpty = good;
    // The entry found above is the first one in use, so the entry at offset 0 is empty unless that
    // is the one found; then the next record is taken.
    junkInEmpty[used == 0 ? 10 : 0] = 1;  // a lock in an empty entry
    std::string allUsed(OpeningBook::FileBytes, '\0');
    // Each record is valid by itself, with its own lock and the range 1..1, so the missing empty
    // entry is the only reason to refuse the table.
    for (size_t at = 0; at < allUsed.size(); at += BookRecord::Size)
        BookRecord{static_cast<uint32_t>(at), 1, 1, 1}.Write(
            reinterpret_cast<uint8_t*>(allUsed.data() + at));

    const struct {
        const char* What;
        std::string Book, Names, Says;
    } cases[] = {
        {"truncated", good.substr(0, 1000), names, "has 1000 bytes instead of 327680"},
        {"empty", "", names, "has 0 bytes"},
        {"too long", good + "x", names, "has 327681 bytes"},
        {"impossible line range", badRange, names, "impossible line range"},
        {"junk in an empty entry", junkInEmpty, names, "neither empty nor in use"},
        {"no empty entry", allUsed, names, "no empty entry"},
        {"names file short", good, "C44\tKing's pawn game\t\n", "names 1 lines"},
    };
    for (const auto& c : cases) {
        WriteFile(files.BookFile, c.Book);
        WriteFile(files.EcoNames, c.Names);
        // Needs a new object each time: one that is already loaded would not look at the damaged
        // files.
        OpeningBook book;
        const BookLoadResult result = Load(book);
        EXPECT_EQ(result.Source, BookSource::EcoText) << c.What;
        EXPECT_NE(result.Report.find(c.Says), std::string::npos) << c.What << ": " << result.Report;
        ExpectSameTable(reference, book);
        // The rebuilt book rewrote both files.
        EXPECT_EQ(ReadFile(files.BookFile), good) << c.What;
        EXPECT_EQ(ReadFile(files.EcoNames), names) << c.What;
    }

    // The book file alone is not enough, since the line texts come from the names file.
    fs::remove(files.EcoNames);
    OpeningBook withoutNames;
    EXPECT_EQ(Load(withoutNames).Source, BookSource::EcoText);

    fs::remove(files.BookFile);
    fs::remove(files.EcoText);
    OpeningBook nothing;
    const BookLoadResult none = Load(nothing);
    EXPECT_EQ(none.Source, BookSource::Nothing);
    EXPECT_NE(none.Report.find("Can not read"), std::string::npos);
    EXPECT_EQ(nothing.PositionCount(), 0u);
    EXPECT_FALSE(nothing.BookEntry(rules->Current));
}

// The opening list the build generates from the ECO classification file.
class RealListTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        text = new std::string(ReadFile(TVX_ECO_TEXT));
        // release() hands the object over to the raw pointer, which TearDownTestSuite deletes. The
        // book is built once for all tests here; they share rules and must set up Current
        // themselves.
        rules = StandardChess().release();
        book = new OpeningBook;
        report = new std::string(book->BuildFromText(*rules, *text));
    }
    static void TearDownTestSuite() {
        delete text;
        delete rules;
        delete book;
        delete report;
    }
    void SetUp() override {
        if (text->empty()) GTEST_SKIP() << "no generated opening list at " << TVX_ECO_TEXT;
    }

    static inline std::string* text = nullptr;
    static inline rules::Rules* rules = nullptr;
    static inline OpeningBook* book = nullptr;
    static inline std::string* report = nullptr;
};

TEST_F(RealListTest, EveryLineLoadsWithoutAReaderMessage) {
    EXPECT_EQ(*report, "");
    const auto lines = static_cast<int>(std::count(text->begin(), text->end(), '\n'));
    EXPECT_EQ(book->LineCount(), lines);
    EXPECT_GT(book->PositionCount(), 1000u);
    // A table that ran full would hold TableEntries - 1 positions, so staying below that shows no
    // position was left out.
    EXPECT_LT(book->PositionCount(), OpeningBook::TableEntries - 1);
}

TEST_F(RealListTest, KnownOpeningsAreFoundWithTheirCodeAndName) {
    const struct {
        std::vector<std::string> Moves;
        std::string Line;
    } cases[] = {
        {{"e4", "e5", "Nf3", "Nc6", "Bb5"}, "C60 - Ruy Lopez (Spanish opening) ()"},
        {{"e4", "c5"}, "B20 - Sicilian defence ()"},
        {{"d4", "Nf6", "c4", "g6"}, "E60 - King's Indian defence ()"},
    };
    for (const auto& c : cases) {
        Play(*rules, c.Moves);
        const auto e = book->BookEntry(rules->Current);
        ASSERT_TRUE(e) << c.Line;
        bool named = false;
        // The range First..Last may also contain lines that do not pass through the position, so
        // it is enough that one of them bears the expected name.
        for (int i = e->First; i <= e->Last; ++i)
            named = named || book->BookLineText(i) == c.Line;
        EXPECT_TRUE(named) << c.Line << " not in lines " << e->First << ".." << e->Last;
    }
}

TEST_F(RealListTest, RootWeightsOfTheStartPositionCountTheLinesOfEachFirstMove) {
    rules->CopyPosition(rules->Start, rules->Current);
    rules->GenerateMoves();
    rules->LegalMoves(false);
    const int count = rules->MoveCount();
    ASSERT_EQ(count, 20);
    // The filler 0xFFFF shows up any weight that RootWeights fails to write, including the zeros
    // for moves that open no line.
    std::vector<uint16_t> weights(static_cast<size_t>(count), 0xFFFF);
    book->RootWeights(*rules, weights);

    // Every line that starts with a move passes through the position after it, and no other
    // line can reach that position: the weight is the number of lines starting with the move.
    std::istringstream lines(*text);
    std::string line;
    std::map<std::string, int> byFirstMove;
    while (std::getline(lines, line)) {
        // The moves end at the first tab. The first piece is the move number "1." and the second
        // is White's move.
        std::istringstream pieces(line.substr(0, line.find('\t')));
        std::string number, first;
        pieces >> number >> first;
        ++byFirstMove[first];
    }
    int total = 0;
    for (int i = 0; i < count; ++i) {
        const std::string move = rules::MoveToText(*rules, rules->MoveAt(i), false, {});
        // Indexing the map with a move that starts no line gives 0, which is then the expected
        // weight.
        EXPECT_EQ(weights[static_cast<size_t>(i)], byFirstMove[move]) << move;
        total += weights[static_cast<size_t>(i)];
    }
    EXPECT_GT(byFirstMove["e4"], byFirstMove["Nf3"]);
    // Equal totals also show that no line begins with a text outside the 20 legal moves, which the
    // loop above would not notice.
    EXPECT_EQ(total, book->LineCount());
    // The root position is left as it was.
    EXPECT_EQ(rules->Current.Key(), rules->Start.Key());
    EXPECT_EQ(rules->ConsistencyProblem(rules->Current), "");
}

}  // namespace
}  // namespace tvx::engine
