/*
 * Checks the reader of game files against text written here and against files made by other
 * programs. Text goes through the reader into a game collection, and the tests look at the
 * resulting tree of moves, at the messages with their positions, or at what the writer makes of
 * the collection. Many tests close the circle: what was written is read again and must give the
 * same text. For files from elsewhere, two small scanners that share no code with the reader
 * gather tags, comments and moves from the raw text, and an external program judges the written
 * moves. Those tests need a folder of reference files and adapt to its absence.
 */
#include "game/pgnreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/replay.h"
#include "game/writer.h"
#include "rules/notation.h"

namespace tvx::game {
namespace {

// Bundles what one reading needs. The order of the members counts: G is built from *R and Host,
// and P from G, so each must stay below what it refers to.
struct Reader {
    std::unique_ptr<rules::Rules> R = std::make_unique<rules::Rules>();
    GameHost Host;
    CurrentGame G{*R, Host};
    PgnReader P{G};

    // The result tells whether a game was found, not whether the text was free of problems: a text
    // full of errors can still return true, so tests look at the messages separately.
    bool Read(std::string_view text, bool pdn = false) { return P.ReadGames(text, pdn); }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& m : P.Messages().Messages())
            out.push_back(support::MessageList::Format(m));
        return out;
    }
    // The moves of game `index` along Main (or Current) in notation, "--" for passes.
    std::vector<std::string> Line(int index, bool main = true) {
        // The game is replayed on a separate rules object, so looking at a line leaves the
        // reader's own state alone.
        const TGame& g = G.Games.Game(index);
        auto r = std::make_unique<rules::Rules>();
        r->SetupGame(g.Kind, g.Rules);
        // SetupGame prepares the board for the kind and its rules; the copy then puts the game's
        // own start in its place, which matters for games that begin from a FEN tag.
        r->CopyPosition(g.StartPosition, r->Current);
        std::vector<std::string> texts;
        for (const MoveList* list = g.FirstMoves.get(); list != nullptr;) {
            // Main follows the principal line of the tree and Current the line last selected; the
            // two can differ once a list holds alternatives.
            const MoveNode& node = main ? list->MainEntry() : list->CurrentEntry();
            // A node stores its move as an index into the list generated for the position before
            // it, so the list has to be made afresh at each step or the index would name another
            // move.
            r->GenerateMoves();
            r->LegalMoves(false);
            // An index beyond the list stands for a pass and is turned into a null move, which
            // prints as "--". The text must be taken before the move is replayed, while the list
            // still belongs to this position.
            texts.push_back(rules::MoveToText(
                *r, node.Move < r->MoveCount() ? r->MoveAt(node.Move) : nullptr, false, {}));
            ReplayMove(*r, node.Move);
            list = node.Next.get();
        }
        return texts;
    }
};

const std::string Tags = "[Event \"e\"]\n[Site \"s\"]\n";

// The games of a collection written one after another, as a file holds them.
std::string WriteAll(CurrentGame& game) {
    GameWriter writer;
    std::string text;
    for (int i = 0; i < game.Games.Count(); ++i)
        text += writer.WriteGame(game.Games.Game(i), false);
    return text;
}

TEST(PgnReader, GamesWithoutTagsBeginAtTheirFirstMoveNumber) {
    // Comments between games: after a result on its line, the ended game's; otherwise the next
    // game's, as is a note beside the tags.
    Reader r;
    // Four games, each begun in another way: by a comment before the first number, by a number
    // after a result, by a tag, and by a number set apart from its dot ("1 . f4").
    ASSERT_TRUE(
        r.Read("{first} 1. e4 e5 2. Nf3 1-0 {won}\n\n{second} ; and more\n"
               "1. d4 d5 0-1 resigns\n[Event \"third\"] ; a note\n[Site \"x\"]\n\n1. c4 *\n"
               "\n  1 . f4 *\n"));
    ASSERT_EQ(r.G.Games.Count(), 4);
    EXPECT_EQ(r.Line(0), (std::vector<std::string>{"e4", "e5", "Nf3"}));
    // Outcome is 1 when the first player wins, 2 for a draw, 3 when the second player wins and 0
    // for an open result.
    EXPECT_EQ(r.G.Games.Game(0).Outcome, 1);
    EXPECT_EQ(r.G.Games.Game(0).GameComment, "first");
    // The comment behind the result is hung on the last move, Nf3, which is three lists down the
    // tree.
    EXPECT_EQ(r.G.Games.Game(0).FirstMoves->Entries[0].Next->Entries[0].Next->Entries[0].Comment(),
              "won");
    EXPECT_EQ(r.Line(1), (std::vector<std::string>{"d4", "d5"}));
    EXPECT_EQ(r.G.Games.Game(1).Outcome, 3);
    // Comments that meet at the same place are joined by a line break. A comment begun by a
    // semicolon keeps the blank after the sign, hence " and more".
    EXPECT_EQ(r.G.Games.Game(1).GameComment, "second\r\n and more");
    EXPECT_EQ(r.G.Games.Game(2).Tags[TagEvent], "third");
    EXPECT_EQ(r.G.Games.Game(2).Tags[TagSite], "x");
    EXPECT_EQ(r.G.Games.Game(2).GameComment, " a note");
    EXPECT_EQ(r.Line(3), (std::vector<std::string>{"f4"}));
    // A word after a game's end begins no game.
    EXPECT_EQ(r.Messages(),
              (std::vector<std::string>{"[Error] (4, 14..20): '[' expected but 'resigns' found"}));
    Reader words;
    // Neither a tag nor a move number occurs, so no game is begun and the reading reports that it
    // found nothing.
    EXPECT_FALSE(words.Read("no game here\n"));
    EXPECT_EQ(words.G.Games.Count(), 0);
}

TEST(PgnReader, MovesResultsAndTheirMessages) {
    // The moves are expected in the program's own notation, not as typed: castling with zeros
    // comes back as O-O, and both "--" and "Z0" as a pass. A move that can't be translated also
    // leaves a pass, so the moves after it keep their side to move: after "1. e4 Qh4" the next
    // move Nc3 is still the first player's.
    const struct {
        const char* Movetext;
        std::vector<std::string> Moves;
        int Outcome;
        std::vector<std::string> Messages;
    } cases[] = {
        {"1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. 0-0 d5 1-0",
         {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6", "O-O", "d5"},
         1,
         {}},
        {"1.d4 d5 2.c4 e6 3.Nc3 Nf6 4.Bg5 Be7 5.e3 O-O 6.Nf3 Nbd7 7.Qc2 c5 8.0-0-0 0-1",
         {"d4", "d5", "c4", "e6", "Nc3", "Nf6", "Bg5", "Be7", "e3", "O-O", "Nf3", "Nbd7", "Qc2",
          "c5", "O-O-O"},
         3,
         {}},
        {"1. e4 1/2-1/2", {"e4"}, 2, {}},
        // Passes as this program and as others write them.
        {"1. e4 -- 2. Z0 e5 *", {"e4", "--", "--", "e5"}, 0, {}},
        {"1. e4 *", {"e4"}, 0, {}},
        // Traditional suffixes are move marks (see below); other signs are not.
        {"1. e4!! e5 !!! *",
         {"e4", "e5"},
         0,
         {"[Error] (3, 12..14): Move required but '!!!' found"}},
        // A move that fits nothing is a pass; one that fits two is played as the last.
        {"1. e4 Qh4 2. Nc3 *",
         {"e4", "--", "Nc3"},
         0,
         {"[Error] (3, 7..9): Can not translate move Qh4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Movetext);
        Reader r;
        ASSERT_TRUE(r.Read(Tags + c.Movetext));
        EXPECT_EQ(r.Line(0), c.Moves);
        EXPECT_EQ(r.G.Games.Game(0).Outcome, c.Outcome);
        EXPECT_EQ(r.Messages(), c.Messages);
    }
}

// The movetext of a written game (what follows the tags), blanks and line breaks collapsed.
std::string WrittenMoves(TGame& g) {
    GameWriter writer;
    const std::string text = writer.WriteGame(g, false);
    // The tags end at the first blank line. Without one the whole text counts as movetext.
    const size_t start = text.find("\r\n\r\n");
    std::string moves;
    for (const char c : text.substr(start == std::string::npos ? 0 : start + 4)) {
        const bool blank = c == ' ' || c == '\r' || c == '\n';
        // A blank is dropped at the beginning and after another blank, so the writer's line width
        // has no influence on the comparison.
        if (blank && (moves.empty() || moves.back() == ' ')) continue;
        moves += blank ? ' ' : c;
    }
    while (!moves.empty() && moves.back() == ' ')
        moves.pop_back();
    return moves;
}

// Problems the independent reader reports in a text ("" for none).
std::string IndependentReaderProblems(const std::string& text) {
    // The folder carries the process number, so that test programs running at the same time don't
    // share their input and log.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tvx-import-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "in.pgn", std::ios::binary) << text;
    const std::string command = std::string(TVX_PGN_EXTRACT) + " -s -r -l" +
                                (dir / "log").string() + " " + (dir / "in.pgn").string();
    // The call waits for the program to end. The input was written through a temporary stream,
    // which is already closed here, so the program sees all of it.
    const int status = std::system(command.c_str());
    std::ifstream log(dir / "log", std::ios::binary);
    std::string problems{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(dir);
    // A program that could not start or broke off may leave no log, which reads as an empty one;
    // the exit status keeps that from passing as "no problems".
    if (status != 0) problems += "exit status " + std::to_string(status);
    return problems;
}

// Forms of the file standard's import format that other programs and hand-edited files use:
// each reads without a problem, is written in the standard's own form, and the independent
// reader takes what is written without a complaint.
TEST(PgnReader, ImportFormsOfTheStandard) {
    // Text is what is read and Written the movetext that must come out. A semicolon comment
    // becomes one in braces, where a further "{" is plain text, and an empty one disappears. Lines
    // beginning with "%" are skipped whole. The suffixes "e.p." and "ep" go, even when joined to
    // the move as in "axb3e.p.". Results inside variations go too, so the outcome is that of the
    // main line. Qxf7 gains the "#" that its file left out.
    const struct {
        const char* Name;
        std::string Text;
        std::string Written;
        int Outcome;
    } cases[] = {
        {"comment to the end of the line",
         Tags + "1. e4 e5 ; a note {with a brace\r\n2. Nf3 {a; b} Nc6 ;\n3. Bb5 *",
         "1. e4 e5 { a note {with a brace} 2. Nf3 {a; b} Nc6 3. Bb5 *", 0},
        {"escape lines", "% first line\n" + Tags + "%x\n\n1. e4 e5\n% 2. d4\n2. Nf3 *",
         "1. e4 e5 2. Nf3 *", 0},
        {"en-passant suffix",
         Tags + "1. e4 Nf6 2. e5 d5 3. exd6 e.p. cxd6 4. d4 Nc6 5. d5 e5 6. dxe6 ep Bxe6 "
                "7. Nc3 b5 8. Nxb5 a5 9. Nc3 a4 10. b4 axb3e.p. 11. cxb3 *",
         "1. e4 Nf6 2. e5 d5 3. exd6 cxd6 4. d4 Nc6 5. d5 e5 6. dxe6 Bxe6 7. Nc3 b5 8. Nxb5 a5 "
         "9. Nc3 a4 10. b4 axb3 11. cxb3 *",
         0},
        {"castling with zeros and a check mark",
         "[SetUp \"1\"]\n[FEN \"5k2/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. 0-0+ Ke8 2. Rf8+ Kxf8 *",
         "1. O-O+ Ke8 2. Rf8+ Kxf8 *", 0},
        {"results that end variations",
         Tags + "1. e4 (1. f3 e5 2. g4 Qh4# 0-1) (1. d4 *) e5 2. Nf3 1-0",
         "1. e4 (1. f3 e5 2. g4 Qh4# ) (1. d4 ) e5 2. Nf3 1-0", 1},
        {"comment before the first move number, no tags", "{intro} 1. e4 e5 1/2-1/2",
         "{intro} 1. e4 e5 1/2-1/2", 2},
        {"checks and mates the file leaves out",
         Tags + "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7 1-0",
         "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Reader r;
        ASSERT_TRUE(r.Read(c.Text));
        // The forms are allowed ones, so not even a warning may appear; the list's text is printed
        // to show which message did.
        EXPECT_TRUE(r.P.Messages().Empty()) << r.P.Messages().Text();
        ASSERT_EQ(r.G.Games.Count(), 1);
        TGame& g = r.G.Games.Game(0);
        EXPECT_EQ(g.Outcome, c.Outcome);
        EXPECT_EQ(WrittenMoves(g), c.Written);
        const std::string written = WriteAll(r.G);
        // The whole written file is judged here, tags included, while the comparison above covers
        // the moves alone.
        EXPECT_EQ(IndependentReaderProblems(written), "") << written;
        // And what is written reads back to the same text.
        Reader again;
        ASSERT_TRUE(again.Read(written));
        EXPECT_TRUE(again.P.Messages().Empty()) << again.P.Messages().Text();
        EXPECT_EQ(WriteAll(again.G), written);
    }
}

TEST(PgnReader, TagValuesAsTheStandardWritesStrings) {
    // Escaped quotes and backslashes, a "]" inside a value, and the unescaped quotes of files
    // that wrote values as they are.
    Reader r;
    // The source doubles its escapes: \\\" is \" in the file. The value of Black holds a doubled
    // backslash, read as one, and a single one before "d", which stands for itself. In the Event
    // tag the inner quotes are bare, so the value has to run to the last quote before the bracket
    // and not to the next one.
    ASSERT_TRUE(
        r.Read("[White \"a \\\"quoted\\\" name\"]\n[Black \"back\\\\slash C:\\dir\"]\n"
               "[Site \"x ] y\" ]\n[Event \"old \"quoted\" form\"]\n\n1. e4 *\n"));
    EXPECT_TRUE(r.P.Messages().Empty()) << r.P.Messages().Text();
    const TGame& g = r.G.Games.Game(0);
    EXPECT_EQ(g.Tags[TagWhite], "a \"quoted\" name");
    EXPECT_EQ(g.Tags[TagBlack], "back\\slash C:\\dir");
    EXPECT_EQ(g.Tags[TagSite], "x ] y");
    EXPECT_EQ(g.Tags[TagEvent], "old \"quoted\" form");
    const std::string written = WriteAll(r.G);
    // Whatever form a value was read in, it is written in the strict one: quotes get a backslash
    // and backslashes are doubled, also the one in "C:\dir" that came in single.
    for (const char* pair :
         {"[White \"a \\\"quoted\\\" name\"]", "[Black \"back\\\\slash C:\\\\dir\"]",
          "[Site \"x ] y\"]", "[Event \"old \\\"quoted\\\" form\"]"})
        EXPECT_NE(written.find(pair), std::string::npos) << pair << "\n" << written;
    EXPECT_EQ(IndependentReaderProblems(written), "");
    Reader again;
    ASSERT_TRUE(again.Read(written));
    EXPECT_EQ(WriteAll(again.G), written);
}

TEST(PgnReader, TagsAndTheirEffects) {
    Reader r;
    const std::string text =
        "[Event \"One\"]\n[event \"Two\"]\n[Opening \"Ruy\"]\n[Nonsense \"x\"]\n"
        "[Result \"1-0\"]\n[TimeControl \"40/7200:3600\"]\n[Variant \"Atomic\"]\n"
        "[White \"a \"quoted\" name\"]\n\n1. e4 0-1\n"
        "[GameType \"Gomoku\"]\n[Variant \"crazyhouse\"]\n[Black \"only\n";
    ASSERT_TRUE(r.Read(text));
    ASSERT_EQ(r.G.Games.Count(), 2);
    const TGame& g = r.G.Games.Game(0);
    // Tag names are compared without regard to case. A repeated tag is warned about, and its value
    // is added to the first one.
    EXPECT_EQ(g.Tags[TagEvent], "OneTwo");
    // Opening is a known tag and has its own place; a name the table doesn't hold is kept here
    // with its value, so that it isn't lost on writing.
    EXPECT_EQ(g.OtherTags, (std::vector<std::pair<std::string, std::string>>{{"Nonsense", "x"}}));
    EXPECT_EQ(g.Tags[TagWhite], "a \"quoted\" name");
    // The tag says 1-0 and the moves end in 0-1: the tag wins, and the contradiction is reported
    // as a warning.
    EXPECT_EQ(g.Outcome, 1);
    EXPECT_EQ(engine::LevelText(g.Levels[2], false), "40/7200:3600");
    const TGame& h = r.G.Games.Game(1);
    EXPECT_EQ(h.Kind, rules::GameKind::Gomoku);
    // The same tag name acts on a game of another kind: here "crazyhouse" switches on the reuse of
    // captured pieces for Gomoku. Its spelling in small letters is accepted.
    EXPECT_TRUE(h.Rules.ReuseCaptured);
    EXPECT_EQ(r.Messages(), (std::vector<std::string>{
                                "[Warning] (2, 2..6): Tag 'event' redeclared",
                                "[Warning] (7, 2..8): Unknown variant value",
                                "[Warning] (10, 7..7): Game termination and Result tag not equal",
                                "[Error] (14, 1..1): ']' expected but '' found"}));
}

TEST(PgnReader, MoveNumbersAgainstTheStartPosition) {
    const std::string fen =
        "[FEN \"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 5 12\"]\n";
    Reader good;
    ASSERT_TRUE(good.Read("[SetUp \"1\"]\n" + fen + "12... Bc5 13. O-O *"));
    // The message in the stream is evaluated just when the check fails, so [0] isn't applied to an
    // empty list.
    EXPECT_TRUE(good.Messages().empty()) << good.Messages()[0];
    EXPECT_EQ(good.Line(0), (std::vector<std::string>{"Bc5", "O-O"}));
    Reader bad;
    // A wrong number is worth no more than a warning: the game is still read.
    ASSERT_TRUE(bad.Read("[SetUp \"1\"]\n" + fen + "1. Bc5 *"));
    EXPECT_EQ(bad.Messages(),
              (std::vector<std::string>{
                  "[Warning] (3, 1..1): Bad number of move \"1.\" may be \"12..."}));
}

TEST(PgnReader, CommentsTimesEvaluationsAndMarks) {
    Reader r;
    ASSERT_TRUE(r.Read(Tags + "{before} {again} 1. e4 $1 $14 {[%emt 0:01:05.5] good} {second} e5 "
                              "{[%eval -35,12][%emt 5:00:00:00]} $200 *"));
    const TGame& g = r.G.Games.Game(0);
    EXPECT_EQ(g.GameComment, "before\r\nagain");
    const MoveNode& e4 = g.FirstMoves->Entries[0];
    // 0:01:05.5 is 65.5 seconds, kept in milliseconds as 65500.
    EXPECT_EQ(e4.Time, 65500);
    // The time command is cut out of the comment and the rest stays as it was, with its leading
    // blank; the second comment follows on a new line.
    EXPECT_EQ(e4.Comment(), " good\r\nsecond");
    // There is room for three marks; places that are not used hold 0.
    EXPECT_EQ(e4.Marks, (std::array<uint8_t, 3>{1, 14, 0}));
    const MoveNode& e5 = e4.Next->Entries[0];
    // The second player's move: the file's first-player view turned to the mover's.
    EXPECT_EQ(e5.Result().Score, 35);
    EXPECT_EQ(e5.Result().Depth, 12);
    EXPECT_EQ(e5.Result().Reason, engine::LeafDepth);
    // Four fields begin with days: five days are 5 * 86400000 = 432000000 milliseconds. That is
    // over the limit of 99:59:59.999, so the limit itself is stored and a warning gives the range.
    EXPECT_EQ(e5.Time, 359999999);
    EXPECT_EQ(e5.Comment(), "");
    EXPECT_EQ(r.Messages(), (std::vector<std::string>{
                                "[Warning] (3, 67..67): Value 432000000 out of range 0..359999999",
                                "[Error] (3, 102..104): Bad mark number 200"}));
}

// A variation replaces the move before it, so its first move becomes another entry in the same
// list as that move. This holds for nested ones as well: "(1. c4 (1. b3))" puts both c4 and b3
// beside e4.
TEST(PgnReader, VariationsEnterTheTreeAsAlternatives) {
    Reader r;
    ASSERT_TRUE(r.Read(Tags +
                       "1. e4 (1. d4 d5 (1... Nf6 2. c4) (1... f5) 2. c4) (1. c4 (1. b3)) e5 $1 "
                       "2. Nf3 (2. f4 exf4) Nc6 *"));
    EXPECT_TRUE(r.Messages().empty()) << r.Messages()[0];
    EXPECT_EQ(r.Line(0), (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6"}));
    const TGame& g = r.G.Games.Game(0);
    const MoveList& first = *g.FirstMoves;
    ASSERT_EQ(first.Count(), 4);  // e4 d4 c4 b3
    // Reading the variations must not move the selection: after them both marks are back on e4,
    // which came first.
    EXPECT_EQ(first.Main, 0);
    EXPECT_EQ(first.Current, 0);
    // After d4: d5 (main of that list), Nf6, f5; the line d4 d5 c4 goes on after its own
    // inner variations.
    const MoveList& afterD4 = *first.Entries[1].Next;
    ASSERT_EQ(afterD4.Count(), 3);
    // d5 is followed by c4 alone. The other c4 belongs to Nf6, so a reader that went on from the
    // wrong alternative after the brackets would show here.
    EXPECT_EQ(afterD4.MainEntry().Next->Count(), 1);
    // The mark after e5 belongs to e5, the main move before the next variation.
    EXPECT_EQ(first.Entries[0].Next->Entries[0].Marks[0], 1);
    EXPECT_EQ(first.Entries[0].Next->Entries[0].Next->Count(), 2);  // Nf3, f4
}

TEST(PgnReader, DropsSwitchReuseCapturedOn) {
    Reader r;
    // No tag announces the variant; the drop itself changes the rules. The first player took the
    // pawn on d5 with the one from e4, so a pawn is in hand and e4 is free. It is written "@e4",
    // without the letter of the pawn.
    ASSERT_TRUE(r.Read(Tags + "1. e4 d5 2. exd5 Qxd5 3. P@e4 *"));
    EXPECT_TRUE(r.Messages().empty()) << r.Messages()[0];
    EXPECT_TRUE(r.G.Games.Game(0).Rules.ReuseCaptured);
    EXPECT_EQ(r.Line(0), (std::vector<std::string>{"e4", "d5", "exd5", "Qxd5", "@e4"}));
}

TEST(PgnReader, TheMessageListStopsAtAHundred) {
    Reader r;
    std::string text = Tags;
    // A lone "!" is a suffix with no move before it, and each one gives a message: 150 of them are
    // enough to pass the limit.
    for (int i = 0; i < 150; ++i)
        text += "! ";
    ASSERT_TRUE(r.Read(text));
    // The closing notice counts as one of the hundred. This is an ASSERT because back() on an
    // empty list is undefined.
    ASSERT_EQ(r.P.Messages().Count(), 100u);
    EXPECT_EQ(r.P.Messages().Messages().back().Text, "Compilation terminated; too many errors");
}

TEST(PgnReader, SurvivesDeepNestingLongTokensAndDamage) {
    // Thousands of nested variations: reported, never a stack overflow.
    Reader deep;
    std::string nested = Tags + "1. e4 ";
    // The 5000 openings and the 5000 closings balance, so "e5" stands outside the variations again
    // and must come out as the second move of the main line, however much of the nesting was given
    // up.
    for (int i = 0; i < 5000; ++i)
        nested += "( 1. d4 ";
    for (int i = 0; i < 5000; ++i)
        nested += ") ";
    nested += "e5 *";
    ASSERT_TRUE(deep.Read(nested));
    EXPECT_EQ(deep.Line(0), (std::vector<std::string>{"e4", "e5"}));
    EXPECT_FALSE(deep.Messages().empty());

    Reader longToken;
    // A token, a comment and a string of great length; the string has no closing quote, so it runs
    // to the end of the text.
    ASSERT_TRUE(longToken.Read(Tags + "1. " + std::string(200000, 'e') + " {" +
                               std::string(100000, 'x') + "} \"" + std::string(100000, 'y')));

    // Truncations and byte changes of a game with everything in it.
    const std::string game =
        "% x\r\n[Event \"x \\\" ] \\\\\"]\r\n"
        "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\r\n"
        "{c} 1. e4 $1 (1. d4 {v} d5 (1... Nf6 *)) e5 {[%emt 0:00:05][%eval 20,3]} 2. Nf3 ; c\r\n"
        "Nc6 3. 0-0+ Nd4 4. exd5 e.p. 1-0\r\n1. e4 *";
    // Cuts after each byte in turn, including before the first. The result is ignored, because a
    // short piece may hold no game; what counts is that the reading comes to an end. A new reader
    // is taken each time, so no state passes from one piece to the next.
    for (size_t cut = 0; cut < game.size(); ++cut) {
        Reader r;
        r.Read(game.substr(0, cut));
    }
    // The seed is fixed, so a round that fails can be repeated exactly. The arithmetic is unsigned
    // and wraps around by definition.
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::string damaged = game;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245 + 12345;
            // The place comes from the bits above the lowest eight and the new byte from the top
            // eight, since the low bits of such a generator repeat after few steps. The byte may
            // have any value, zero included.
            damaged[(seed >> 8) % damaged.size()] = static_cast<char>(seed >> 24);
        }
        Reader r;
        r.Read(damaged);
    }
}

}  // namespace
}  // namespace tvx::game

// ---- Files written by others ----

namespace tvx::game {
namespace {

namespace fs = std::filesystem;

const fs::path RefData = TVX_REFDATA_DIR;

// The bytes are taken as they are, line ends included. A file that can't be opened gives an empty
// string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsPdn(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".pdn";
}

// The positions are left out on purpose, since lines and columns shift when a file is written
// anew, and a set also ignores how often a text occurs.
std::set<std::string> MessageTexts(const support::MessageList& list) {
    std::set<std::string> texts;
    for (const auto& m : list.Messages())
        texts.insert(m.Text);
    return texts;
}

std::vector<fs::path> GameFiles() {
    std::vector<fs::path> files;
    // The folders are listed one by one because the search below doesn't go into subfolders.
    for (const char* folder : {"pgn", "pgn/edge-cases", "pdn", "pdn/accept", "pdn/reject"}) {
        const fs::path dir = RefData / folder;
        // Without the reference data the list simply stays empty, and no tests are made from it.
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // A directory is listed in no particular order; sorting gives the tests the same order on
    // every machine.
    std::sort(files.begin(), files.end());
    return files;
}

class RoundTrip : public ::testing::TestWithParam<fs::path> {};

// Reading, writing, reading again and writing again gives the same text, and the second
// reading finds no problem the first one did not.
TEST_P(RoundTrip, WriteReadWriteIsStable) {
    const fs::path& file = GetParam();
    Reader first;
    // The result is not checked, because a folder of files meant to be rejected is among the
    // sources and may hold no game. Such a file still has to come through both rounds unchanged.
    first.Read(ReadFile(file), IsPdn(file));
    // The first writing may differ from the original in layout and spelling. From then on nothing
    // may change, so the comparison is between the two written texts.
    const std::string once = WriteAll(first.G);
    Reader second;
    second.Read(once, IsPdn(file));
    EXPECT_EQ(second.G.Games.Count(), first.G.Games.Count());
    const std::string twice = WriteAll(second.G);
    EXPECT_EQ(once, twice);
    const std::set<std::string> before = MessageTexts(first.P.Messages());
    // The check goes one way: problems may vanish through the writing, since passes and corrected
    // forms replace what was wrong, but none may be added.
    for (const std::string& text : MessageTexts(second.P.Messages()))
        EXPECT_TRUE(before.count(text)) << "new on the second reading: " << text;
}

// Google Test accepts letters, digits and underscores in these names and needs them to be unique.
// The folder is included because the same file name may occur in two of them:
// "pdn/accept/OCA_2.0.pdn" becomes "accept_OCA_2_0".
std::string FileTestName(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name =
        info.param.parent_path().filename().string() + "_" + info.param.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(RefData, RoundTrip, ::testing::ValuesIn(GameFiles()), FileTestName);
// An empty list of files would otherwise be reported as a failure, so this lets the tests be built
// and run without the reference data.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RoundTrip);

// What a game file says, gathered from its text without the program's reader: per game the
// tags, the evaluations (as numbers: pawns, or a mate distance given 1000 + moves), the move
// marks (from "$n" and from the traditional suffixes) and the comments' words.
struct FileContents {
    struct Game {
        std::vector<std::pair<std::string, std::string>> Tags;
        std::vector<double> Evals;
        std::vector<int> Marks;
        std::string Words;  // the comments' text, blanks collapsed
    };
    std::vector<Game> Games;
};

// Brings the written forms to one scale: "#3" gives 1003 and "#-2" gives -1002, "-1.3" in pawns
// stays -1.3, and "15" in hundredths becomes 0.15. A mate thus lies far from ordinary scores and
// can't be mistaken for one.
double EvalNumber(const std::string& text, bool pawnsForm) {
    if (text.starts_with('#')) {
        const int n = std::stoi(text.substr(1));
        return n < 0 ? -1000 + n : 1000 + n;
    }
    return std::stod(text) / (pawnsForm ? 1.0 : 100.0);
}

FileContents Gather(const std::string& text) {
    // The place in the table is the number of the mark, so "!" and "$1" both give 1 and "?!" and
    // "$6" both give 6. That makes an original with suffixes comparable to a written file with
    // numbers. The empty entry fills place 0.
    static const std::vector<std::string> Suffixes = {"", "!", "?", "!!", "??", "!?", "?!"};
    FileContents file;
    bool inTags = false;
    size_t i = 0;
    // Movetext before any tag still needs a game to belong to, so one is made on demand. The
    // reference is used at once, because adding another game may move the vector's contents.
    auto game = [&]() -> FileContents::Game& {
        if (file.Games.empty()) file.Games.emplace_back();
        return file.Games.back();
    };
    while (i < text.size()) {
        const char c = text[i];
        const bool lineStart = i == 0 || text[i - 1] == '\n' || text[i - 1] == '\r';
        // A bracket starts a tag at the beginning of a line or directly after another tag;
        // elsewhere it is ordinary text.
        if (c == '[' && (lineStart || inTags)) {
            const size_t end = text.find(']', i);
            const std::string pair = text.substr(i + 1, end - i - 1);
            const size_t blank = pair.find_first_of(" \t");
            std::string value = pair.substr(pair.find('"') + 1);
            value = value.substr(0, value.rfind('"'));
            // The first tag after movetext opens a new game; those that follow it join the same
            // one.
            if (!inTags) file.Games.emplace_back();
            inTags = true;
            game().Tags.emplace_back(pair.substr(0, blank), value);
            i = end + 1;
        } else if (c == '{') {
            const size_t end = text.find('}', i);
            std::string comment = text.substr(i + 1, end - i - 1);
            // Both commands are cut out of the comment, but just the evaluation is collected.
            // Others, such as "[%clk", stay and are compared as words.
            for (const char* command : {"[%eval", "[%emt"}) {
                const size_t at = comment.find(command);
                if (at == std::string::npos) continue;
                const size_t close = comment.find(']', at);
                // Both names have "e" at this place; the letter after it tells eval from emt.
                if (command[2] == 'e' && command[3] == 'v') {
                    // Six is the length of "[%eval". From "[%eval -35,12]" this leaves " -35,12",
                    // then "-35" before the comma; having no point, it is read as hundredths and
                    // gives -0.35.
                    std::string value = comment.substr(at + 6, close - at - 6);
                    value = value.substr(value.find_first_not_of(' '));
                    const std::string number = value.substr(0, value.find(','));
                    const bool pawns = number.find('.') != std::string::npos;
                    game().Evals.push_back(EvalNumber(number, pawns || number.starts_with('#')));
                }
                comment.erase(at, close + 1 - at);
            }
            std::istringstream words(comment);
            // Splitting at blanks and joining with one makes the text independent of line breaks,
            // which the writer may set elsewhere.
            for (std::string w; words >> w;)
                game().Words += w + " ";
            i = end + 1;
        } else if (c == '$') {
            size_t j = i + 1;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            game().Marks.push_back(std::stoi(text.substr(i + 1, j - i - 1)));
            i = j;
        } else if (c == '!' || c == '?') {
            size_t j = i;
            while (j < text.size() && (text[j] == '!' || text[j] == '?'))
                ++j;
            // The run of signs is looked up as a whole, so "!!!" is no mark at all and not three
            // of them.
            const auto sign = std::find(Suffixes.begin(), Suffixes.end(), text.substr(i, j - i));
            if (sign != Suffixes.end()) game().Marks.push_back(int(sign - Suffixes.begin()));
            i = j;
        } else {
            // Blank space between tags doesn't end the tag section, but the first sign of movetext
            // does; the next tag line then opens another game.
            if (!std::isspace(static_cast<unsigned char>(c))) inTags = false;
            ++i;
        }
    }
    return file;
}

std::vector<fs::path> ChessFiles() {
    std::vector<fs::path> files;
    for (const fs::path& file : GameFiles())
        if (!IsPdn(file)) files.push_back(file);
    return files;
}

// The main-line moves of each game of a file as they are written, check and mate marks
// included: tags, comments, variations, marks, move numbers and suffixes left out. A game
// ends at its result.
std::vector<std::vector<std::string>> MainLineMoves(const std::string& text) {
    // There is an open game from the start, so moves can be added without a check; the one left
    // empty after the last result is removed at the end.
    std::vector<std::vector<std::string>> games(1);
    int depth = 0;
    // The byte-order mark is stepped over and also counts as the beginning of a line, so that a
    // tag directly behind it is recognised.
    const size_t first = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a byte-order mark
    for (size_t i = first; i < text.size();) {
        const char c = text[i];
        const bool lineStart = i == first || text[i - 1] == '\n' || text[i - 1] == '\r';
        if (c == ';' || (lineStart && (c == '[' || c == '%'))) {
            i = std::min(text.find_first_of("\r\n", i), text.size());
        } else if (c == '{') {
            // If no brace follows, the minimum takes the last index, and adding one ends the loop.
            i = std::min(text.find('}', i), text.size() - 1) + 1;
        } else if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else {
            const size_t end = std::min(text.find_first_of(" \t\r\n{}();", i), text.size());
            std::string token = text.substr(i, end - i);
            i = end;
            // This has to come before the test for results: a result inside a variation must not
            // close the game.
            if (depth > 0) continue;
            if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") {
                games.emplace_back();
                continue;
            }
            // Takes the number off a move written against it: "12...Bc5" leaves "Bc5", and "1."
            // leaves nothing. The test for the dot protects castling with zeros, where "0-0" also
            // begins with a digit.
            const size_t digits = token.find_first_not_of("0123456789");
            if (digits != 0 && digits != std::string::npos && token[digits] == '.')
                token.erase(0, std::min(token.find_first_not_of('.', digits), token.size()));
            // Suffix signs go, but a check mark before them stays: "Bxc6+!" becomes "Bxc6+".
            while (!token.empty() && (token.back() == '!' || token.back() == '?'))
                token.pop_back();
            if (!token.empty() && token[0] != '$') games.back().push_back(token);
        }
    }
    if (games.back().empty()) games.pop_back();
    return games;
}

class ChessFileRoundTrip : public ::testing::TestWithParam<fs::path> {};

// Every check and mate the original marks on its main lines is marked at the same move of the
// written file. Files that mark a mate only as a check ("+") get a mate ("#"), which can only
// stand at the end of a game. A game is compared up to a move the reader could not translate
// (written as a pass), and not at all where kings may be taken (no move is a check there).
// (That nothing else is marked, the independent reader's notation shows below.)
void ExpectChecksKept(const std::string& original, const std::string& written, CurrentGame& games) {
    const auto before = MainLineMoves(original), after = MainLineMoves(written);
    // An ASSERT ends just this function and not the test that called it. The sizes have to agree
    // before the two lists are walked by the same index.
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(after.size(), static_cast<size_t>(games.Games.Count()));
    for (size_t g = 0; g < before.size(); ++g) {
        if (games.Games.Game(static_cast<int>(g)).Rules.Illegal) continue;
        ASSERT_EQ(after[g].size(), before[g].size()) << "game " << g + 1;
        for (size_t m = 0; m < before[g].size(); ++m) {
            const std::string& was = before[g][m];
            const std::string& is = after[g][m];
            // From here on the written game has a pass where the original had a move, so the
            // positions differ and later checks can't be compared.
            if (is == "--" && was != "--") break;
            const char mark = was.back();
            if (mark != '+' && mark != '#') continue;
            SCOPED_TRACE("game " + std::to_string(g + 1) + " move " + std::to_string(m + 1));
            // A "+" may turn into "#" if the move is the last of its game, since nothing can be
            // played after a mate; m is counted from zero, hence m + 1.
            if (mark == '+' && is.back() == '#') {
                EXPECT_EQ(m + 1, before[g].size()) << "a mate before the end";
            } else {
                EXPECT_EQ(is.back(), mark) << was << " written " << is;
            }
        }
    }
}

// Read and written back, a file keeps every tag, evaluation, mark, comment and check.
TEST_P(ChessFileRoundTrip, KeepsTagsEvaluationsMarksCommentsAndChecks) {
    const fs::path& file = GetParam();
    const std::string original = ReadFile(file);
    Reader r;
    r.Read(original);
    const std::string written = WriteAll(r.G);
    const FileContents before = Gather(original), after = Gather(written);
    // The games are paired by their place in the file, so the counts must be equal first.
    ASSERT_EQ(after.Games.size(), before.Games.size());
    for (size_t g = 0; g < before.Games.size(); ++g) {
        SCOPED_TRACE("game " + std::to_string(g + 1));
        const auto& was = before.Games[g];
        const auto& is = after.Games[g];
        // Looks for the original's tags in the written file and not the other way round, since the
        // writer may add some of its own.
        for (const auto& tag : was.Tags)
            EXPECT_NE(std::find(is.Tags.begin(), is.Tags.end(), tag), is.Tags.end())
                << tag.first << " " << tag.second;
        ASSERT_EQ(is.Evals.size(), was.Evals.size());
        // The numbers are the result of a division and of another way of writing; half a hundredth
        // of a pawn is allowed for rounding, less than the smallest step of a score.
        for (size_t k = 0; k < was.Evals.size(); ++k)
            EXPECT_NEAR(is.Evals[k], was.Evals[k], 0.005) << k;
        // Marks and words are compared in order over the whole game, so one that moved past
        // another would be noticed.
        EXPECT_EQ(is.Marks, was.Marks);
        EXPECT_EQ(is.Words, was.Words);
    }
    ExpectChecksKept(original, written, r.G);
}

// The independent reader finds the same games and moves in the written file as in the
// original, for the files of standard chess that it reads.
TEST_P(ChessFileRoundTrip, AnIndependentReaderFindsTheSameMoves) {
    const fs::path& file = GetParam();
    const std::string original = ReadFile(file);
    // The external program is used here for standard chess. A file with a Variant tag is taken if
    // one of its games says "Standard".
    if (original.find("[Variant \"") != std::string::npos &&
        original.find("[Variant \"Standard\"]") == std::string::npos)
        GTEST_SKIP() << "a variant the independent reader does not play";
    Reader r;
    r.Read(original);
    const fs::path dir =
        fs::temp_directory_path() / ("tvx-roundtrip-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream is closed with this statement, so the file is complete before the
    // external program opens it.
    std::ofstream(dir / "ours.pgn", std::ios::binary) << WriteAll(r.G);
    // The moves it reads (by their squares, or in its own standard notation with its own
    // check marks), and its report of problems (each names the file and line).
    auto moves = [&dir](const fs::path& in, const std::string& name, const char* form) {
        // The options leave out comments, marks, variations and tags, so the output holds little
        // but moves. The form chooses between squares, which don't depend on anyone's notation,
        // and the program's own standard notation. The input path is in quotes because names of
        // reference files contain blanks.
        const fs::path out = dir / (name + ".txt"), log = dir / (name + ".log");
        const std::string command = std::string(TVX_PGN_EXTRACT) + " -s -C -N -V --notags -W" +
                                    form + " -o" + out.string() + " -l" + log.string() + " \"" +
                                    in.string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        // A report names the file it speaks of, so the word "File " in the log is taken as the
        // sign of a problem.
        return std::pair{ReadFile(out), ReadFile(log).find("File ") != std::string::npos};
    };
    const std::string written = ReadFile(dir / "ours.pgn");
    const auto [theirs, theirProblems] = moves(file, "theirs", "uci");
    const auto [ours, ourProblems] = moves(dir / "ours.pgn", "ours", "uci");
    const auto [oursInTheirNotation, ignored] = moves(dir / "ours.pgn", "san", "san");
    // The outputs are already in memory. Cleaning up before the checks matters because skipping
    // the test returns from it at once.
    fs::remove_all(dir);
    // A complaint about the original excuses a difference, but it doesn't skip the test when both
    // outputs agree.
    if (theirProblems && (theirs.empty() || ours != theirs)) {
        GTEST_SKIP() << "the independent reader rejects part of the original";
    }
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(ours, theirs);
    // Problems in the written file are accepted if the original had some too; the writing must not
    // bring in the first one.
    EXPECT_TRUE(theirProblems || !ourProblems);
    // Its notation of the main lines is ours, checks and mates marked at the same moves.
    if (!ourProblems) {
        // Both sides go through the same scanner, so layout and move numbers drop out and the
        // moves with their check marks remain.
        EXPECT_EQ(MainLineMoves(written), MainLineMoves(oursInTheirNotation));
    }
}

INSTANTIATE_TEST_SUITE_P(RefData, ChessFileRoundTrip, ::testing::ValuesIn(ChessFiles()),
                         FileTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ChessFileRoundTrip);

TEST(PgnReaderRealFiles, MasterGamesAndEnglishCheckersReadWithoutTranslationProblems) {
    // The number is the count of games expected in the file; 0 means that the count isn't checked.
    const std::vector<std::pair<const char*, int>> files = {
        {"pgn/carlsen_pgnmentor.pgn", 1575},
        {"pdn/accept/OCA_2.0.pdn", 0},
        {"pdn/accept/inferno.pdn", 0},
        {"pdn/accept/Principles of Strategy.pdn", 0},
        {"pdn/accept/Tricks traps and shots.pdn", 0}};
    for (const auto& [name, games] : files) {
        const fs::path path = RefData / name;
        // One missing file skips the whole test, including the files after it.
        if (!fs::exists(path)) GTEST_SKIP() << "reference data not found: " << path;
        Reader r;
        ASSERT_TRUE(r.Read(ReadFile(path), IsPdn(path))) << name;
        if (games > 0) {
            EXPECT_EQ(r.G.Games.Count(), games);
        }
        for (const auto& m : r.P.Messages().Messages()) {
            // Other messages are allowed, since such files have oddities of their own; what must
            // not occur is a move that wasn't understood. "translat" is cut short to catch
            // different endings of the word.
            const bool translation = m.Text.find("translat") != std::string::npos ||
                                     m.Text.find("Illegal move format") != std::string::npos;
            EXPECT_FALSE(translation) << name << ": " << support::MessageList::Format(m);
        }
        if (IsPdn(path)) {
            EXPECT_EQ(r.G.Games.Game(0).Rules.Name, "English Draughts") << name;
        }
    }
}

TEST(PgnReader, OwnFilesWithTimesAndEvaluationsRoundTrip) {
    // A game the program wrote itself, with move times, evaluations, marks and variations.
    Reader r;
    // Times, evaluations and marks are already in the writer's own form, so they can be looked for
    // in the output as they stand.
    ASSERT_TRUE(r.Read(Tags +
                       "{start} 1. e4 $1 {[%emt 0:00:05][%eval 20,3]} e5 "
                       "{[%emt 0:01:05.5][%eval -15,4]} (1... c5 {[%emt 1:02:03.004]} 2. Nf3) "
                       "2. Nf3 $14 {plan} Nc6 1-0"));
    const std::string once = WriteAll(r.G);
    // The evaluation belongs to the second player's move. Its sign is turned on reading and turned
    // back on writing, so -15 must reappear as -15, with the time before it.
    EXPECT_NE(once.find("[%emt 0:01:05.5][%eval -15,4]"), std::string::npos) << once;
    Reader again;
    ASSERT_TRUE(again.Read(once));
    EXPECT_TRUE(again.P.Messages().Empty()) << again.P.Messages().Text();
    EXPECT_EQ(WriteAll(again.G), once);
}

TEST(PgnReader, SiteExportsComeBackAsTheyWere) {
    // Evaluations in pawns and mate distances, with and without a depth, beside the program's
    // own form; the traditional suffixes; tags the table does not know, an empty one, the
    // sites' names of standard chess and their time controls.
    const std::string text =
        "[Event \"e\"]\r\n[Site \"s\"]\r\n[Date \"?\"]\r\n[Round \"?\"]\r\n[White \"a\"]\r\n"
        "[Black \"b\"]\r\n[Result \"*\"]\r\n[WhiteElo \"\"]\r\n[Variant \"Standard\"]\r\n"
        "[TimeControl \"60+0\"]\r\n[ECO \"C20\"]\r\n[Opening \"King's Pawn Game\"]\r\n"
        "[WhiteRatingDiff \"+5\"]\r\n[UTCDate \"2021.10.01\"]\r\n\r\n"
        "1. e4! { [%eval 0.24] [%clk 0:01:00] } 1... e5? { [%eval -1.3] } 2. Nf3!! { [%eval #3] } "
        "2... Nc6?? { [%eval #-2,18] } 3. Bb5!? { [%eval 0.5,20] } 3... a6?! { [%eval 15,4] } "
        "4. Bxc6+! *\r\n";
    Reader r;
    ASSERT_TRUE(r.Read(text));
    EXPECT_TRUE(r.P.Messages().Empty()) << r.P.Messages().Text();
    const TGame& g = r.G.Games.Game(0);
    // An empty value is no reason to drop a tag. ECO, Opening and UTCDate are absent here because
    // they have places of their own.
    EXPECT_EQ(g.OtherTags, (std::vector<std::pair<std::string, std::string>>{
                               {"WhiteElo", ""}, {"WhiteRatingDiff", "+5"}}));
    // The name "Standard" selects the first chess preset and leaves its rules as they are.
    EXPECT_EQ(g.Rules, rules::Preset(rules::GameKind::Chess, 0));
    // Scores in the record are the mover's; files give the first player's.
    struct Expected {
        int Score, Depth, Mark;
    };
    // Pawns become hundredths, so 0.24 is 24, and -1.3 after the second player's move is 130 for
    // the mover. A mate in n is 32767 - n: "#3" gives 32764, and "#-2", good for the second player
    // who moved, gives 32765. "15" has no point and is already in hundredths. The depth is 0 where
    // the file names none.
    const std::vector<Expected> expected = {{24, 0, 1},     {130, 0, 2}, {32764, 0, 3},
                                            {32765, 18, 4}, {50, 20, 5}, {-15, 4, 6}};
    const MoveList* list = g.FirstMoves.get();
    for (const Expected& e : expected) {
        ASSERT_NE(list, nullptr);
        const MoveNode& node = list->MainEntry();
        EXPECT_EQ(node.Result().Score, e.Score);
        EXPECT_EQ(node.Result().Depth, e.Depth);
        EXPECT_EQ(node.Marks[0], e.Mark);
        list = node.Next.get();
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->MainEntry().Marks[0], 1);  // after a check sign

    const std::string once = WriteAll(r.G);
    // An evaluation goes back in the form it came in: "0.5,20" stays in pawns and "15,4" in
    // hundredths. The clock command isn't interpreted and remains comment text, hence the two
    // blanks where the evaluation was cut out. Suffix signs come back as numbered marks.
    for (const char* written : {"[%eval 0.24]  [%clk 0:01:00] }",
                                "[%eval -1.3]",
                                "[%eval #3]",
                                "[%eval #-2,18]",
                                "[%eval 0.5,20]",
                                "[%eval 15,4]",
                                "e4 $1",
                                "e5 $2",
                                "Nf3 $3",
                                "Nc6 $4",
                                "Bb5 $5",
                                "a6 $6",
                                "Bxc6 $1",
                                "[TimeControl \"60+0\"]",
                                "[ECO \"C20\"]",
                                "[Opening \"King's Pawn Game\"]",
                                "[Variant \"Standard\"]",
                                "[UTCDate \"2021.10.01\"]",
                                "[WhiteElo \"\"]",
                                "[WhiteRatingDiff \"+5\"]"})
        EXPECT_NE(once.find(written), std::string::npos) << written << "\n" << once;
    Reader again;
    ASSERT_TRUE(again.Read(once));
    EXPECT_TRUE(again.P.Messages().Empty()) << again.P.Messages().Text();
    EXPECT_EQ(WriteAll(again.G), once);
}

TEST(PgnReader, AByteOrderMarkBeforeTheTextIsSkipped) {
    // Also where files joined one after another each bring theirs.
    Reader r;
    // The second mark stands in the middle of the text, directly before a tag; taken as a
    // character of its own, it would give a message or keep the bracket from opening a game.
    ASSERT_TRUE(
        r.Read("\xEF\xBB\xBF[Event \"e\"]\n\n1. e4 *\n\xEF\xBB\xBF[Event \"f\"]\n\n1. d4 *\n"));
    EXPECT_TRUE(r.P.Messages().Empty()) << r.P.Messages().Text();
    ASSERT_EQ(r.G.Games.Count(), 2);
    EXPECT_EQ(r.G.Games.Game(0).Tags[TagEvent], "e");
    EXPECT_EQ(r.G.Games.Game(1).Tags[TagEvent], "f");
}

TEST(PgnReader, SiteVariantNamesSelectThePresets) {
    struct Case {
        const char* Variant;
        int Preset;
    };
    // Several names lead to one preset, as sites differ in what they call it, and "suicide" shows
    // that capitals don't matter. The text has no moves, so the rules come from the tag alone.
    for (const Case& c : {Case{"Chess", 0}, Case{"From Position", 0}, Case{"Giveaway", 1},
                          Case{"Antichess", 1}, Case{"suicide", 1}, Case{"Crazyhouse", 3}}) {
        Reader r;
        ASSERT_TRUE(r.Read("[Variant \"" + std::string(c.Variant) + "\"]\n\n*\n"));
        EXPECT_TRUE(r.P.Messages().Empty()) << c.Variant << r.P.Messages().Text();
        EXPECT_EQ(r.G.Games.Game(0).Rules, rules::Preset(rules::GameKind::Chess, c.Preset))
            << c.Variant;
    }
    Reader other;
    ASSERT_TRUE(other.Read("[Variant \"Atomic\"]\n\n*\n"));
    EXPECT_EQ(other.Messages(),
              (std::vector<std::string>{"[Warning] (1, 2..8): Unknown variant value"}));
}

TEST(PgnReader, DraughtsFilesOfTheFileStandard) {
    // The standard's position form with kings and a run of squares, and its game type numbers.
    Reader r;
    // The position gives the side to move and then the squares of both players: W21-23,K30 is
    // three men and a king, BK1,5 a king and a man. The last argument chooses the draughts form of
    // the file. The third and fourth games have a result and no moves.
    ASSERT_TRUE(
        r.Read("[GameType \"21\"]\n[FEN \"B:W21-23,K30:BK1,5.\"]\n1. 5-9 *\n"
               "[GameType \"20\"]\n1. 32-28 *\n[GameType \"29\"]\n*\n"
               "[GameType \"25\"]\n*\n",
               true));
    ASSERT_EQ(r.G.Games.Count(), 4);
    const TGame& english = r.G.Games.Game(0);
    EXPECT_EQ(english.Rules.Name, "English Draughts");
    auto pieces = [&r](const TGame& g) {
        int men = 0, kings = 0;
        for (const int8_t cell : g.StartPosition.Board) {
            // The amount tells the kind of piece, 1 for a man and 2 for a king, and the sign its
            // owner.
            if (cell == 1 || cell == -1) ++men;
            if (cell == 2 || cell == -2) ++kings;
        }
        return std::pair{men, kings};
    };
    // The men are 21, 22, 23 and 5, the kings 30 and 1; a run read as its two ends would give
    // three men.
    EXPECT_EQ(pieces(english), (std::pair{4, 2}));
    // The move 5-9 prints as its target alone, while 32-28 in the next game keeps both squares:
    // the form depends on the game's rules.
    EXPECT_EQ(r.Line(0), (std::vector<std::string>{"9"}));  // written in the short form
    EXPECT_EQ(r.G.Games.Game(1).Rules.Name, "International");
    EXPECT_EQ(r.Line(1), (std::vector<std::string>{"32-28"}));
    EXPECT_EQ(r.G.Games.Game(2).Rules.Name, "Czech Dama");
    EXPECT_EQ(r.Messages(),
              (std::vector<std::string>{"[Warning] (8, 2..9): Game type 25 not supported"}));

    // The standard's results, in tags and at the end; a move to square 1 that names no legal
    // move ("32-1") is no result and the game goes on.
    Reader results;
    // The same outcomes are given in the tag and at the end, so no warning about a contradiction
    // arises. In the last game "32-1" is taken apart into "32" and "-1", and the message names the
    // second piece, at columns 21 to 22.
    ASSERT_TRUE(
        results.Read("[Result \"2-0\"]\n1. 11-15 2-0\n[Result \"0-2\"]\n1. 11-15 0-2\n"
                     "[Result \"1-1\"]\n1. 11-15 1-1\n[Event \"e\"]\n"
                     "1. 11-15 22-18 2. 32-1 18x11 *\n",
                     true));
    ASSERT_EQ(results.G.Games.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(results.G.Games.Game(i).Outcome,
                  (std::array{1, 3, 2, 0})[static_cast<size_t>(i)]);
    // The pass in place of "32-1" keeps the turn in order, so 18x11 is again the other player's
    // move and can be translated.
    EXPECT_EQ(results.Line(3), (std::vector<std::string>{"11-15", "22-18", "--", "18x11"}));
    EXPECT_EQ(results.Messages(),
              (std::vector<std::string>{"[Error] (8, 21..22): Can not translate move -1"}));
}

}  // namespace
}  // namespace tvx::game
