/*
 * Opens and saves game files on disk through OpenGameFile and SaveGameFile, covering position
 * lists, game text and binary draughts records. Each test owns a Files fixture: a temporary
 * directory plus a CurrentGame whose Host records messages and answers the overwrite question from
 * a queue. Opening a file adds its games to the collection already there, so counts and messages
 * build up within a test unless it clears them. Binary files are composed in memory by Legacy, and
 * Put writes them to disk before they are opened.
 */
#include "game/gamefiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "rules/notation.h"
#include "rules/positiontext.h"

namespace tvx::game {
namespace {

namespace fs = std::filesystem;

struct Host : GameHost {
    std::vector<std::string> Messages;
    std::deque<bool> Overwrite;
    void ShowMessage(std::string_view text) override { Messages.emplace_back(text); }
    // An empty queue answers true, which means replace, so a test has to queue false to get the
    // new text appended.
    bool AskOverwrite(std::string_view) override {
        const bool answer = Overwrite.empty() || Overwrite.front();
        if (!Overwrite.empty()) Overwrite.pop_front();
        return answer;
    }
};

// G holds references to *R and H, so both must stay declared before it: members are built in this
// order and destroyed in reverse.
struct Files {
    // The process id keeps test processes running at the same time out of each other's directory.
    // The constructor still clears it, since an earlier run may have left one under the same id.
    fs::path Dir = fs::temp_directory_path() / ("tvx-files-" + std::to_string(::getpid()));
    std::unique_ptr<rules::Rules> R = std::make_unique<rules::Rules>();
    Host H;
    CurrentGame G{*R, H};
    Files() {
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    ~Files() { fs::remove_all(Dir); }
    fs::path Put(const std::string& name, const std::string& content) {
        // Binary mode keeps "\r\n" and zero bytes exactly as given. The temporary stream closes at
        // the end of this statement, so the file is complete before its path is returned.
        std::ofstream(Dir / name, std::ios::binary) << content;
        return Dir / name;
    }
    std::string Get(const std::string& name) {
        std::ifstream in(Dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

const std::string Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::string Kiwi = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST(GameFiles, PositionFilesAndTheirSaving) {
    Files f;
    // An empty second line ends the file; what follows a position on its line is dropped.
    ASSERT_TRUE(OpenGameFile(f.Put("a.EPD", Kiwi + " bm e2a6;\r\n\r\n" + Start + "\r\n"), f.G));
    ASSERT_EQ(f.G.Games.Count(), 1);
    EXPECT_EQ(f.G.Game().Tags[TagFEN], Kiwi);
    EXPECT_EQ(f.G.Game().Tags[TagSetUp], "1");

    ASSERT_TRUE(OpenGameFile(f.Put("b.fen", Kiwi + "\n" + Start + "\n"), f.G));
    // One game from the first file and two from the second: opening adds to the collection instead
    // of replacing it.
    EXPECT_EQ(f.G.Games.Count(), 3);
    // Moves played since are not written: only the start positions.
    f.G.EnterMoves("e4");
    ASSERT_TRUE(SaveGameFile(f.Dir / "c.FEN", f.G));
    EXPECT_EQ(f.Get("c.FEN"), Kiwi + "\r\n" + Kiwi + "\r\n" + Start + "\r\n");
}

TEST(GameFiles, SavingOverAFileReplacesOrAppends) {
    Files f;
    ASSERT_TRUE(OpenGameFile(f.Put("g.pgn", "[Event \"one\"]\n1. e4 *\n"), f.G));
    ASSERT_TRUE(SaveGameFile(f.Dir / "out.pgn", f.G));
    const std::string once = f.Get("out.pgn");
    f.H.Overwrite = {false};  // "No": add to the end
    ASSERT_TRUE(SaveGameFile(f.Dir / "out.pgn", f.G));
    EXPECT_EQ(f.Get("out.pgn"), once + once);
    f.H.Overwrite = {true};
    ASSERT_TRUE(SaveGameFile(f.Dir / "out.pgn", f.G));
    EXPECT_EQ(f.Get("out.pgn"), once);
    // The queue is empty again, so the host would answer "replace"; the doubled content shows that
    // the third argument appends regardless of that answer.
    ASSERT_TRUE(SaveGameFile(f.Dir / "out.pgn", f.G, true));  // saving before a new game
    EXPECT_EQ(f.Get("out.pgn"), once + once);

    // The .DAT type can be opened but not saved, and it gets its own message, unlike an extension
    // that is not known at all.
    EXPECT_FALSE(SaveGameFile(f.Dir / "x.DAT", f.G));
    EXPECT_FALSE(SaveGameFile(f.Dir / "x.txt", f.G));
    EXPECT_FALSE(OpenGameFile(f.Put("x.doc", "x"), f.G));
    EXPECT_EQ(f.H.Messages, (std::vector<std::string>{"Save format not supported",
                                                      "Unknown Game Type", "Unknown Game Type"}));
}

// Legacy draughts files built byte by byte.
struct Legacy {
    // The header takes 256 bytes and each move appends a 64-byte record after it.
    std::string Bytes = std::string(256, '\0');
    explicit Legacy(bool version2 = true) {
        const std::string magic =
            version2 ? "Zelvanorak Version 2.0" : "Zelvanorak Version 1.1 Game     ";
        Bytes.replace(0, magic.size(), magic);
        Name(120, "Club");
        Name(140, "Anna");
        Name(160, "Ben");
        PutU32(102, 500);  // 5 s already used by the first player
    }
    // Stores a length byte followed by the characters, without a terminator. The name fields used
    // here start 20 bytes apart, so a name of more than 19 characters would run into the next one.
    void Name(size_t at, const std::string& name) {
        Bytes[at] = static_cast<char>(name.size());
        Bytes.replace(at + 1, name.size(), name);
    }
    // The low byte comes first: 500 is stored as F4 01 00 00.
    void PutU32(size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i)
            Bytes[at + i] = static_cast<char>(v >> (8 * i));
    }
    // A move record over squares given as (x, y); time in hundredths or "----"; a mark byte.
    void Move(const std::vector<std::pair<int, int>>& squares, std::optional<uint32_t> time,
              uint8_t mark) {
        std::string record(64, '\0');
        // The count byte is one less than the number of squares: 1 for a plain move, 4 for the
        // five-square double capture.
        record[0] = static_cast<char>(squares.size() - 1);
        // A square is packed as 11 + 10y + x, so (0, 0) becomes 11 and (7, 7) becomes 88.
        for (size_t k = 0; k < squares.size(); ++k)
            record[1 + k] = static_cast<char>(11 + squares[k].second * 10 + squares[k].first);
        if (time) {
            for (size_t i = 0; i < 4; ++i)
                record[32 + i] = static_cast<char>(*time >> (8 * i));
        } else {
            record.replace(32, 4, "----");
        }
        record[36] = static_cast<char>(mark);
        Bytes += record;
        // The record count in the header is renewed after each move. Changing Bytes directly
        // afterwards leaves it stale, which the truncated and over-long cases below rely on.
        const size_t count = (Bytes.size() - 256) / 64;
        Bytes[100] = static_cast<char>(count);
        Bytes[101] = static_cast<char>(count >> 8);
    }
};

TEST(GameFiles, LegacyDraughtsGames) {
    Files f;
    auto r = std::make_unique<rules::Rules>();
    r->SetupGame(rules::GameKind::Draughts, rules::Preset(rules::GameKind::Draughts, 1));
    // The first legal moves of both sides from the start, as (x, y) pairs.
    auto xy = [&r](int square) {
        const auto c = r->SquareXY(square);
        return std::pair{c.X, c.Y};
    };
    r->GenerateMoves();
    r->LegalMoves(false);
    rules::DraughtsMove first;
    // The move is copied out because the list is generated again for the reply.
    std::memcpy(&first, r->MoveAt(0), sizeof first);
    r->MakeMove(r->MoveAt(0));
    // The side has to change after the move is made, or the next generation would not yield the
    // opponent's reply.
    r->SwitchSide();
    r->GenerateMoves();
    r->LegalMoves(false);
    rules::DraughtsMove reply;
    std::memcpy(&reply, r->MoveAt(0), sizeof reply);

    Legacy v1(false);
    // The board bytes of the standard start, in reverse list order.
    for (int k = 0; k < r->Geo.SquareCount; ++k)
        v1.Bytes[64 + static_cast<size_t>(k)] = static_cast<char>(
            r->Start.Board[r->Geo.SquareList[static_cast<size_t>(r->Geo.SquareCount - 1 - k)]]);
    v1.Move({xy(first.Path[0]), xy(first.Path[1])}, std::nullopt, 2);
    v1.Move({xy(reply.Path[0]), xy(reply.Path[1])}, 300, 1);  // 3 s on the second player's clock
    v1.Move({{0, 0}, {7, 7}}, 100, 7);  // no such move, an earlier time, a bad mark
    v1.Bytes[98] = 5;                   // show the end
    ASSERT_TRUE(OpenGameFile(f.Put("a.DAT", v1.Bytes), f.G));
    const TGame& g = f.G.Game();
    EXPECT_EQ(g.Rules.Name, "English Draughts");
    EXPECT_EQ(g.Tags[TagEvent], "Club");
    EXPECT_EQ(g.Tags[TagWhite], "Anna");
    // Hundredths in the file become milliseconds in the record: 500 turns into 5000.
    EXPECT_EQ(g.ClockStart[0], 5000);
    const MoveNode& m1 = g.FirstMoves->Entries[0];
    EXPECT_EQ(m1.Time, 0);      // "----"
    EXPECT_EQ(m1.Marks[0], 1);  // 2 is a good move
    const MoveNode& m2 = m1.Next->Entries[0];
    EXPECT_EQ(m2.Time, 3000);
    EXPECT_EQ(m2.Marks[0], 2);
    // A record that matches no legal move is kept as a null move, so the line still has three
    // plies.
    EXPECT_EQ(m2.Next->Entries[0].Move, NullMove);
    EXPECT_EQ(f.G.CurrentPly(), 3);
    ASSERT_EQ(f.H.Messages.size(), 1u);
    // All complaints about one file arrive in a single message, one per line.
    EXPECT_EQ(f.H.Messages[0], "Can not make move\nInvalid move time\nInvalid mark\n");

    // A capture record with n = 4: origin, captured, landing, captured, landing.
    Legacy v2;
    auto sq = [&r](const char* name) { return r->SquareFromName(name); };
    const std::vector<std::pair<int, int>> board = {xy(sq("c3")), xy(sq("d4")), xy(sq("d6"))};
    for (int k = 0; k < r->Geo.SquareCount; ++k) {
        const int square = r->Geo.SquareList[static_cast<size_t>(r->Geo.SquareCount - 1 - k)];
        const int code = square == sq("c3")                           ? 1
                         : (square == sq("d4") || square == sq("d6")) ? -1
                                                                      : 0;
        v2.Bytes[64 + static_cast<size_t>(k)] = static_cast<char>(code);
    }
    v2.Move({xy(sq("c3")), xy(sq("d4")), xy(sq("e5")), xy(sq("d6")), xy(sq("c7"))}, 550, 45);
    f.H.Messages.clear();
    ASSERT_TRUE(OpenGameFile(f.Put("b.dgm", v2.Bytes), f.G));
    EXPECT_TRUE(f.H.Messages.empty()) << f.H.Messages.front();
    ASSERT_NE(f.G.Game().FirstMoves, nullptr);
    // A real move index shows that the whole double capture was matched to a generated move.
    EXPECT_NE(f.G.Game().FirstMoves->Entries[0].Move, NullMove);
    // Stored times are running clock totals: 550 less the 500 already used leaves 50 hundredths,
    // or 500 ms.
    EXPECT_EQ(f.G.Game().FirstMoves->Entries[0].Time, 500);

    // Truncated, over-long, too short and foreign files.
    Legacy cut = v1;
    // Keeps the header, one whole record and ten bytes of the second, while the header still
    // announces three moves. The file opens all the same, with a message.
    cut.Bytes.resize(256 + 64 + 10);
    f.H.Messages.clear();
    ASSERT_TRUE(OpenGameFile(f.Put("c.dat", cut.Bytes), f.G));
    EXPECT_EQ(f.H.Messages.back().substr(0, 14), "File truncate\n");
    Legacy longer = v1;
    longer.Bytes += std::string(64, '\0');
    // Four records now follow a header that counts three.
    longer.Bytes[100] = 3;
    ASSERT_TRUE(OpenGameFile(f.Put("d.dat", longer.Bytes), f.G));
    EXPECT_EQ(f.H.Messages.back().substr(0, 14), "File too long\n");
    // One byte short of the header.
    EXPECT_FALSE(OpenGameFile(f.Put("e.dat", v1.Bytes.substr(0, 255)), f.G));
    EXPECT_NE(f.H.Messages.back().find("\nIs too short"), std::string::npos);
    // At 322 bytes this is longer than a header, so the refusal comes from the version text and
    // not from the size.
    EXPECT_FALSE(
        OpenGameFile(f.Put("f.dat", "Zelvanorak Version 1.0" + std::string(300, ' ')), f.G));
    EXPECT_NE(f.H.Messages.back().find("\nIs not game file"), std::string::npos);

    // Damaged files never crash or read out of bounds.
    uint32_t seed = 99;
    // The fixed seed makes each run damage the same bytes. Offsets start at 22, leaving the text
    // up to the version number intact so that the damage reaches the later parsing. The final size
    // lies between 256 and the full 448 bytes, never below a header. Whether a file opens is not
    // checked, as either outcome is acceptable.
    for (int round = 0; round < 200; ++round) {
        std::string bad = v1.Bytes;
        for (int k = 0; k < 6; ++k) {
            seed = seed * 1103515245 + 12345;
            bad[22 + (seed >> 8) % (bad.size() - 22)] = static_cast<char>(seed >> 24);
        }
        bad.resize(256 + (seed >> 5) % (bad.size() - 255));
        OpenGameFile(f.Put("g.dat", bad), f.G);
    }
}

}  // namespace
}  // namespace tvx::game
