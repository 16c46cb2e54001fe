/*
 * Checks the text GameWriter makes from game records, and which parts of the record it fills in or
 * leaves alone. Builder plays moves given as text on its own Rules object and stores them as
 * move-list indexes in the record's tree; a test then writes the record and compares the tag
 * section, the move section or the whole. Some tests read the text back with PgnReader to show
 * that nothing was lost. OpeningTest adds a two-line opening list, loaded from temporary files,
 * for the tests of FindOpening and the opening tags. Builder's helpers share one working position,
 * R->Current, and reload it before they play.
 */
#include "game/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search.h"
#include "game/opening.h"
#include "game/pgnreader.h"
#include "game/replay.h"
#include "rules/notation.h"
#include "support/version.h"

namespace tvx::game {
namespace {

namespace fs = std::filesystem;
using rules::GameKind;

// The index of the legal move of r.Current whose game-file text is `text`; NullMove for "--".
uint16_t MoveIndex(rules::Rules& r, std::string_view text) {
    // A pass has no entry among the generated moves, so it is answered before the search.
    if (text == "--") return NullMove;
    // The index counts in the list as these two calls leave it, so it fits only the position it
    // was taken from. Playing it in another position would give another move or none.
    r.GenerateMoves();
    r.LegalMoves(false);
    for (int i = 0; i < r.MoveCount(); ++i)
        if (rules::MoveToText(r, r.MoveAt(i), false, rules::NotationSettings{}) == text)
            return static_cast<uint16_t>(i);
    // FAIL() cannot be used in a function that returns a value. The failure is recorded and the
    // test goes on with a pass in place of the unknown move.
    ADD_FAILURE() << "no legal move " << text;
    return NullMove;
}

// Builds records by hand: a game of a kind and rules at its start position, and moves played
// from there into its tree.
class Builder {
  public:
    // Preset 0 is the kind's default rule set, for which the writer adds no tags about changed
    // chess rules.
    explicit Builder(GameKind kind = GameKind::Chess) : Builder(kind, rules::Preset(kind, 0)) {}
    Builder(GameKind kind, const rules::TGameOpt& opt) : R(std::make_unique<rules::Rules>()) {
        // SetupGame has to come first, as the record's two positions are copied from the R->Start
        // it prepares. The record starts with an empty tree.
        R->SetupGame(kind, opt);
        Game.Kind = kind;
        Game.Rules = opt;
        Game.StartPosition = R->Start;
        Game.CurrentPosition = R->Start;
    }

    // The position after playing `moves` from the game's start position.
    rules::Position After(const std::vector<std::string>& moves) {
        // Plays on the working position only; the record's tree and positions stay as they are.
        // The result is a copy, so later helper calls do not change it.
        R->CopyPosition(Game.StartPosition, R->Current);
        for (const std::string& m : moves)
            ReplayMove(*R, MoveIndex(*R, m));
        return R->Current;
    }

    // Plays `moves` from `from` into `slot`: the first move becomes the only entry of a new
    // list when the slot is empty, else an alternative added to its list; each further move
    // continues that move's line.
    void AddLine(const rules::Position& from, std::unique_ptr<MoveList>& slot,
                 const std::vector<std::string>& moves) {
        R->CopyPosition(from, R->Current);
        // Points at the slot that receives the next move. For c5, Nf3, d6 added beside e5, c5
        // becomes the second entry of e5's list; its Next slot is empty, so Nf3 and then d6 each
        // open a new list.
        std::unique_ptr<MoveList>* at = &slot;
        for (const std::string& m : moves) {
            if (*at) {
                (*at)->Entries.emplace_back();
            } else {
                *at = std::make_unique<MoveList>();
            }
            // Adding an entry may move the list's other nodes in memory, so take references to
            // them only after the last alternative has been added.
            MoveNode& node = (*at)->Entries.back();
            // The index must be looked up before the move is played, while R->Current is still the
            // position in front of it.
            node.Move = MoveIndex(*R, m);
            ReplayMove(*R, node.Move);
            at = &node.Next;
        }
    }

    // Appends moves to the end of the main line.
    void Main(const std::vector<std::string>& moves) {
        R->CopyPosition(Game.StartPosition, R->Current);
        std::unique_ptr<MoveList>* at = &Game.FirstMoves;
        // Follows the main entries and replays them, so that the loop ends with the empty slot
        // after the last move and with the position the new moves start from. An empty tree ends
        // it at once, at FirstMoves.
        while (*at) {
            MoveNode& node = (*at)->MainEntry();
            ReplayMove(*R, node.Move);
            at = &node.Next;
        }
        // AddLine takes its start by reference and plays on R->Current, so it is given a copy that
        // cannot change under it.
        const rules::Position end = R->Current;
        AddLine(end, *at, moves);
    }

    // The list of the main line's move `ply` (0-based).
    MoveList& MainList(int ply) {
        // Needs ply to be smaller than the number of main-line moves, because the walk does not
        // look for the end of the line.
        MoveList* list = Game.FirstMoves.get();
        for (int i = 0; i < ply; ++i)
            list = list->MainEntry().Next.get();
        return *list;
    }
    MoveNode& MainNode(int ply) { return MainList(ply).MainEntry(); }

    // Adds a variation for the main line's move `ply` (0-based).
    void Variation(int ply, const std::vector<std::string>& moves) {
        R->CopyPosition(Game.StartPosition, R->Current);
        std::unique_ptr<MoveList>* slot = &Game.FirstMoves;
        // Stops in front of move `ply`, because an alternative starts from the same position as
        // the move it replaces. For ply 0 nothing is replayed and the slot is FirstMoves itself.
        for (int i = 0; i < ply; ++i) {
            MoveNode& node = (*slot)->MainEntry();
            ReplayMove(*R, node.Move);
            slot = &node.Next;
        }
        const rules::Position before = R->Current;
        AddLine(before, *slot, moves);
    }

    // The rules used to find and play moves. R->Current holds whatever the last helper left there.
    std::unique_ptr<rules::Rules> R;
    TGame Game;
};

// The tag section of a game text (up to the empty line) and the rest.
std::string TagSection(const std::string& text) {
    // Adding 2 keeps the line break of the last tag, so a search for a tag pair followed by a line
    // break finds the last tag as well. The text must hold an empty line, which HTML output does
    // not put after any tags.
    return text.substr(0, text.find("\r\n\r\n") + 2);
}
std::string MoveSection(const std::string& text) {
    // The move text ends in an empty line of its own; find returns the first one, which closes the
    // tags.
    return text.substr(text.find("\r\n\r\n") + 4);
}

// What an untouched chess record yields. Tests append the tags they expect after these, such as
// PlyCount.
const std::string DefaultTags =
    "[Event \"?\"]\r\n[Site \"?\"]\r\n[Date \"?\"]\r\n[Round \"?\"]\r\n[White \"?\"]\r\n"
    "[Black \"?\"]\r\n[Result \"?\"]\r\n[WhiteType \"human\"]\r\n[BlackType \"human\"]\r\n"
    "[TimeControl \"?\"]\r\n";

// The move text with its line breaks taken out.
std::string OneLine(std::string text) {
    // Broken lines keep the space after their last move, so removing the breaks does not run two
    // moves together. The breaks after the result go too, which is why expected texts end in the
    // star.
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 2);
    return text;
}

TEST(GameWriter, WritesTagsAndAnAlternativeFirstMoveAsAVariation) {
    Builder b;
    b.Main({"e4", "e5"});
    // Ply 0 puts d4 beside e4 in the first list. It is written right after the move it replaces
    // and before the main line goes on.
    b.Variation(0, {"d4"});
    b.Game.Tags.Set(TagEvent, "Club match");
    // A standard start clears a set-up position the record still names.
    b.Game.Tags.Set(TagSetUp, "1");
    b.Game.Tags.Set(TagFEN, "8/8/8/8/8/8/8/8 w - - 0 1");

    GameWriter writer;
    // The two spaces before the star are the one that ends each move and the one that precedes the
    // result.
    EXPECT_EQ(writer.WriteGame(b.Game, false),
              "[Event \"Club match\"]\r\n[Site \"?\"]\r\n[Date \"?\"]\r\n[Round \"?\"]\r\n"
              "[White \"?\"]\r\n[Black \"?\"]\r\n[Result \"?\"]\r\n[WhiteType \"human\"]\r\n"
              "[BlackType \"human\"]\r\n[TimeControl \"?\"]\r\n[PlyCount \"2\"]\r\n"
              "\r\n"
              "1. e4 (1. d4 ) e5  *\r\n\r\n");
    // The filled tags are kept in the record.
    EXPECT_EQ(b.Game.Tags[TagPlyCount], "2");
    EXPECT_EQ(b.Game.Tags[TagRound], "?");
    EXPECT_EQ(b.Game.Tags[TagSetUp], "");
    EXPECT_EQ(b.Game.Tags[TagFEN], "");
}

TEST(GameWriter, NumbersMovesWhereLinesStartInNestedVariations) {
    Builder b;
    b.Main({"e4", "e5", "Nf3"});
    b.Variation(0, {"d4"});
    b.Variation(1, {"c5", "Nf3", "d6"});
    // Entry 1 is c5, since the main move e5 holds entry 0. The c3 added below it becomes an
    // alternative to that variation's own Nf3, which gives the second level of brackets.
    MoveNode& c5 = b.MainList(1).Entries[1];
    b.AddLine(b.After({"e4", "c5"}), c5.Next, {"c3"});
    b.Game.Outcome = 1;

    GameWriter writer;
    // A second player's move gets a number with three dots only where it opens a line, as in "1...
    // c5". The moves e5 and d6 follow a closed variation and still go without one.
    EXPECT_EQ(MoveSection(writer.WriteGame(b.Game, false)),
              "1. e4 (1. d4 ) e5 (1... c5 2. Nf3 (2. c3 ) d6 ) 2. Nf3  1-0\r\n\r\n");
    EXPECT_EQ(b.Game.Tags[TagPlyCount], "3");  // the main line only
}

TEST(GameWriter, SetUpStartCarriesItsPositionAndMoveNumbers) {
    Builder b;
    rules::Position start = b.After({"e4", "e5", "Nf3"});
    // Ply counts from 0, so 7 gives move 7 / 2 + 1 = 4, and being odd it leaves the second player
    // to move. The FEN below ends in that 4 and the text starts with "4...".
    start.Ply = 7;  // the second player to move at move 4
    b.Game.StartPosition = start;
    // The start has to be replaced before this call, because Main looks its moves up from the
    // record's start position.
    b.Main({"Nc6", "Bb5", "a6"});

    GameWriter writer;
    const std::string text = writer.WriteGame(b.Game, false);
    const std::string fen = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 4";
    // PlyCount is 3, the moves in the tree; the 7 plies in front of the start are not counted.
    EXPECT_EQ(TagSection(text),
              DefaultTags + "[SetUp \"1\"]\r\n[FEN \"" + fen + "\"]\r\n[PlyCount \"3\"]\r\n");
    EXPECT_EQ(MoveSection(text), "4... Nc6 5. Bb5 a6  *\r\n\r\n");
    EXPECT_EQ(b.Game.Tags[TagFEN], fen);

    // The start position with a move counter other than 0 is a set-up position too.
    Builder moved;
    // The board is the usual one, but 2 plies make the first move number 2 / 2 + 1 = 2. Without
    // the set-up tags that number would be lost in the file.
    moved.Game.StartPosition.Ply = 2;
    moved.Main({"e4"});
    const std::string movedText = writer.WriteGame(moved.Game, false);
    EXPECT_NE(TagSection(movedText).find("[SetUp \"1\"]"), std::string::npos);
    EXPECT_EQ(MoveSection(movedText), "2. e4  *\r\n\r\n");
}

TEST(GameWriter, CommentBlockHoldsCommentsTimeAndEvaluation) {
    Builder b;
    b.Main({"e4", "e5", "Nf3", "Nc6"});
    // The block's order is fixed: the comment before, the time, the evaluation, then the comment
    // after. 65500 ms is 1 minute and 5.5 seconds, and the evaluation pairs score 35 with depth
    // 12.
    MoveNode& e4 = b.MainNode(0);
    e4.Edit().CommentBefore = "x";
    e4.Time = 65500;
    e4.Edit().Result.Reason = 1;
    e4.Edit().Result.Score = 35;
    e4.Edit().Result.Depth = 12;
    e4.Edit().Comment = "y";
    MoveNode& e5 = b.MainNode(1);  // the second player's score is written from the first's side
    // 5000 ms gives "0:00:05", and the score 20 is written as -20.
    e5.Time = 5000;
    e5.Edit().Result.Reason = 1;
    e5.Edit().Result.Score = 20;
    e5.Edit().Result.Depth = 9;
    MoveNode& nf3 = b.MainNode(2);  // a score without analysis is not written
    nf3.Edit().Result.Score = 50;
    MoveNode& nc6 = b.MainNode(3);  // a missing score is not negated
    nc6.Edit().Result.Reason = 1;
    // The value is -32768, the lowest a 16-bit score can hold; its negative, 32768, would not fit
    // the field. It appears in the text unchanged.
    nc6.Edit().Result.Score = static_cast<int16_t>(engine::NoScore);
    nc6.Edit().Result.Depth = 3;

    GameWriter writer;
    // The first three entries fill the line to exactly 80 characters.
    EXPECT_EQ(MoveSection(writer.WriteGame(b.Game, false)),
              "1. e4 {x[%emt 0:01:05.5][%eval 35,12]y} e5 {[%emt 0:00:05][%eval -20,9]} 2. Nf3 "
              "\r\nNc6 {[%eval -32768,3]}  *\r\n\r\n");
    // HTML pages leave the time out and write the pieces' figurine letters.
    EXPECT_EQ(writer.WriteGame(b.Game, true),
              "1. e4 <i>x[%eval 35,12]y</i> e5 <i>[%eval -20,9]</i> 2. Jf3 "
              "\r\nJc6 <i>[%eval -32768,3]</i> <b>\r\n\r\n</b>");
}

TEST(GameWriter, MarksChecksAndMatesWhereKingsMustBeKeptSafe) {
    GameWriter writer;
    // In the main line and in variations.
    Builder chess;
    // Moves are named here without + or #, because the text MoveIndex compares has no such signs.
    // They are the writer's own addition, so it has to look at the position after each move.
    chess.Main({"f3", "e5", "g4", "Qh4"});
    chess.Variation(1, {"e6", "d4", "Bb4"});
    EXPECT_EQ(OneLine(MoveSection(writer.WriteGame(chess.Game, false))),
              "1. f3 e5 (1... e6 2. d4 Bb4+ ) 2. g4 Qh4#  *");
    // A drop gives check like any move.
    Builder crazyhouse(GameKind::Chess, rules::Preset(GameKind::Chess, 3));
    // The pawn taken on f5 goes into the first player's hand and is dropped on f7, the square the
    // other pawn left. From there it attacks the king on e8.
    crazyhouse.Main({"e4", "f5", "exf5", "Nf6", "@f7"});
    EXPECT_EQ(OneLine(MoveSection(writer.WriteGame(crazyhouse.Game, false))),
              "1. e4 f5 2. exf5 Nf6 3. @f7+  *");
    // Where kings may be taken, an attacked king is no check.
    Builder suicide(GameKind::Chess, rules::Preset(GameKind::Chess, 1));
    // With d7 empty the bishop on b5 attacks the king on e8; standard chess would write "Bb5+".
    suicide.Main({"e3", "d6", "Bb5"});
    EXPECT_EQ(OneLine(MoveSection(writer.WriteGame(suicide.Game, false))), "1. e3 d6 2. Bb5  *");
}

TEST(GameWriter, CommentsHoldingAClosingBraceGoToTheEndOfTheLine) {
    Builder b;
    b.Main({"e4", "e5", "Nf3"});
    // A comment in braces ends at the first closing brace, so this text would be cut off there.
    // The semicolon form runs to the end of the line instead, and a comment of two lines needs a
    // semicolon on each.
    b.Game.GameComment = "a } b";
    b.MainNode(0).Edit().Comment = "see {this}\r\nand that";
    b.MainNode(1).Edit().Comment = "plain";
    GameWriter writer;
    // The move after such a comment must start a new line, or it would be read as part of the
    // comment. The plain comment on e5 keeps its braces.
    const std::string text = writer.WriteGame(b.Game, false);
    EXPECT_EQ(MoveSection(text),
              ";a } b\r\n1. e4 ;see {this}\r\n;and that\r\ne5 {plain} 2. Nf3  *\r\n\r\n");
    // Read back, the comments are what they were.
    auto r = std::make_unique<rules::Rules>();
    // The reader adds the games it reads to game.Games, so the first one is number 0.
    GameHost host;
    CurrentGame game(*r, host);
    PgnReader reader(game);
    ASSERT_TRUE(reader.ReadGames(text, false));
    // Reading can succeed and still leave messages, so their absence is checked separately.
    EXPECT_TRUE(reader.Messages().Empty()) << reader.Messages().Text();
    const TGame& back = game.Games.Game(0);
    EXPECT_EQ(back.GameComment, "a } b");
    EXPECT_EQ(back.FirstMoves->MainEntry().Comment(), "see {this}\r\nand that");
    EXPECT_EQ(back.FirstMoves->MainEntry().Next->MainEntry().Comment(), "plain");
}

TEST(MoveTimeText, HoursMinutesSecondsAndDecimals) {
    // Hours are not padded, minutes and seconds take two digits, and zeros at the end of the
    // decimals are dropped. 3723004 ms is 1 hour, 2 minutes, 3 seconds and 4 ms, so the zeros in
    // ".004" must stay; 1230 ms shortens to "1.23".
    const struct {
        int32_t Ms;
        const char* Text;
    } cases[] = {
        {65500, "0:01:05.5"}, {5000, "0:00:05"},     {3723004, "1:02:03.004"},
        {1230, "0:00:01.23"}, {60000, "0:01:00"},    {36000000, "10:00:00"},
        {999, "0:00:00.999"}, {-1500, "-0:00:01.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveTimeText(c.Ms), c.Text) << c.Ms;
}

TEST(GameWriter, VariantTagsDescribeRulesOtherThanTheKindsDefault) {
    using Opt = rules::TGameOpt;
    // Each case takes a preset, changes it if Change is set, and lists pairs that must appear and
    // names that must not. Which options matter depends on the kind: Jungle writes Promote as 0 or
    // 1, while chess with promotion off writes no such tag. Board width and height are judged
    // separately, so a chess board 6 wide gets SquareX alone. MustCapture is not a plain 0 or 1:
    // draughts with the option off writes -1.
    const struct {
        const char* Name;
        GameKind Kind;
        int Preset;
        std::function<void(Opt&)> Change;
        std::vector<std::string> Present;
        std::vector<std::string> Absent;
    } cases[] = {
        {"standard chess",
         GameKind::Chess,
         0,
         nullptr,
         {},
         {"GameType", "Promote", "MustCapture", "ReuseCaptured", "SquareX", "Captured"}},
        {"chess without promotion",
         GameKind::Chess,
         0,
         [](Opt& o) { o.Promote = false; },
         {},
         {"Promote"}},
        {"give-away chess",
         GameKind::Chess,
         1,
         nullptr,
         {"[Suicide \"1\"]", "[MustCapture \"0\"]"},
         {"GameType", "Promote"}},
        {"shuffle chess", GameKind::Chess, 2, nullptr, {"[Shuffle \"960\"]"}, {"Suicide"}},
        {"crazyhouse without pieces in hand",
         GameKind::Chess,
         3,
         nullptr,
         {"[ReuseCaptured \"1\"]"},
         {"Captured"}},
        {"small chess board",
         GameKind::Chess,
         0,
         [](Opt& o) { o.SquareX = 6; },
         {"[SquareX \"6\"]"},
         {"SquareY"}},
        {"jungle",
         GameKind::Jungle,
         0,
         nullptr,
         {"[GameType \"Jungle\"]", "[Promote \"0\"]"},
         {"MustCapture", "LineSize"}},
        {"jungle with promotion",
         GameKind::Jungle,
         0,
         [](Opt& o) { o.Promote = true; },
         {"[Promote \"1\"]"},
         {}},
        {"jungle ignores the line size",
         GameKind::Jungle,
         0,
         [](Opt& o) { o.LineSize = 4; },
         {},
         {"LineSize"}},
        {"draughts without compulsory captures",
         GameKind::Draughts,
         0,
         [](Opt& o) { o.MustCapture = false; },
         {"[GameType \"Draughts\"]", "[MustCapture \"-1\"]"},
         {"Promote", "LongestJump", "BackwardJump", "FastKing", "LineSize", "SquareX"}},
        {"english draughts",
         GameKind::Draughts,
         1,
         nullptr,
         {"[SquareX \"8\"]", "[SquareY \"8\"]", "[LineSize \"3\"]", "[LongestJump \"0\"]",
          "[BackwardJump \"0\"]"},
         {"FastKing", "MustCapture", "Promote"}},
        {"czech dama",
         GameKind::Draughts,
         3,
         nullptr,
         {"[FastKing \"1\"]", "[LineSize \"2\"]", "[BackwardJump \"0\"]"},
         {"LongestJump"}},
        {"gomoku falling stones",
         GameKind::Gomoku,
         1,
         nullptr,
         {"[GameType \"Gomoku\"]", "[SquareX \"7\"]", "[SquareY \"6\"]", "[FallDown \"1\"]",
          "[LineSize \"4\"]"},
         {"MustCapture", "Promote"}},
        {"gomoku has no capture switch",
         GameKind::Gomoku,
         0,
         [](Opt& o) { o.MustCapture = true; },
         {},
         {"MustCapture", "FallDown"}},
        {"explosion falling",
         GameKind::Explosion,
         0,
         [](Opt& o) { o.Fall = true; },
         {"[GameType \"Explosion\"]", "[FallDown \"1\"]"},
         {"Promote", "LineSize"}},
        {"shogi without drops",
         GameKind::Shogi,
         0,
         [](Opt& o) { o.ReuseCaptured = false; },
         {"[GameType \"Shogi\"]", "[ReuseCaptured \"0\"]"},
         {"Promote", "Captured"}},
    };
    // One writer serves all the cases, so rules carried over from one kind to the next would show
    // as wrong tags.
    GameWriter writer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        rules::TGameOpt opt = rules::Preset(c.Kind, c.Preset);
        // An empty std::function throws when called, so cases without a change are skipped. The
        // change has to come before Builder, which sets up its start position from the final
        // rules.
        if (c.Change) c.Change(opt);
        Builder b(c.Kind, opt);
        const std::string tags = TagSection(writer.WriteGame(b.Game, false));
        for (const std::string& pair : c.Present)
            EXPECT_NE(tags.find(pair + "\r\n"), std::string::npos) << pair << " in\n" << tags;
        // The opening bracket and the space make this a search for the whole name: "[Captured "
        // does not match a ReuseCaptured tag.
        for (const std::string& name : c.Absent)
            EXPECT_EQ(tags.find("[" + name + " "), std::string::npos) << name << " in\n" << tags;
    }
}

TEST(GameWriter, PiecesInHandAtTheStartAreWrittenAfterTheRules) {
    Builder b(GameKind::Chess, rules::Preset(GameKind::Chess, 3));
    // The tag lists twelve counts, six for the positive piece numbers and then six for the
    // negative ones. Piece 1 is entry 0, and piece -5 is entry 6 + 4 = 10, counted from 0.
    b.Game.StartPosition.CapturedOf(1) = 2;
    b.Game.StartPosition.CapturedOf(-5) = 1;
    GameWriter writer;
    const std::string tags = TagSection(writer.WriteGame(b.Game, false));
    const std::string tail = "[ReuseCaptured \"1\"]\r\n[Captured \"2;0;0;0;0;0;0;0;0;0;1;0\"]\r\n";
    // The sizes are unsigned: with shorter tags the subtraction below would wrap to a huge offset
    // and substr would throw.
    ASSERT_GE(tags.size(), tail.size());
    EXPECT_EQ(tags.substr(tags.size() - tail.size()), tail);
}

TEST(GameWriter, PlayersTypesNamesAndTimeControl) {
    // Built from the current version and cut to 15 characters, so the expected name follows the
    // version without edits here.
    const std::string programName = ("TVX " + std::string(support::ProgramVersion)).substr(0, 15);
    Builder b;
    // Entry 0 is White and entry 1 is Black. A program side gets the program's name in place of
    // "Someone", while an external side keeps its own and is written as human.
    b.Game.PlayerType = {PlayerProgram, PlayerExternal};
    b.Game.Tags.Set(TagWhite, "Someone");
    b.Game.Tags.Set(TagBlack, "Alice");
    b.Game.Levels[0].Type = engine::LevelType::Infinite;
    b.Game.Levels[2].Type = engine::LevelType::FixedDepth;
    // The time control is described from this level, not from the infinite one in entry 0.
    b.Game.Levels[2].Depth = 5;

    GameWriter writer;
    std::string tags = TagSection(writer.WriteGame(b.Game, false));
    EXPECT_NE(tags.find("[White \"" + programName + "\"]"), std::string::npos) << tags;
    EXPECT_NE(tags.find("[Black \"Alice\"]"), std::string::npos) << tags;
    EXPECT_NE(tags.find("[WhiteType \"program\"]\r\n[BlackType \"human\"]"), std::string::npos);
    EXPECT_NE(tags.find("[TimeControl \"depth 5\"]"), std::string::npos) << tags;
    EXPECT_EQ(b.Game.Tags[TagWhite], programName);
    EXPECT_LE(programName.size(), 15u);

    b.Game.PlayerType = {PlayerExternal, PlayerProgram};
    // The first write stored the program's name in the record. White is external now and would
    // keep that name, so it is cleared to get the "?".
    b.Game.Tags.Set(TagWhite, "");
    tags = TagSection(writer.WriteGame(b.Game, false));
    EXPECT_NE(tags.find("[White \"?\"]"), std::string::npos) << tags;
    EXPECT_NE(tags.find("[Black \"" + programName + "\"]"), std::string::npos) << tags;
    EXPECT_NE(tags.find("[WhiteType \"human\"]\r\n[BlackType \"program\"]"), std::string::npos);

    // Read back, each side is played as it was; a type written in capitals reads the same.
    auto r = std::make_unique<rules::Rules>();
    GameHost host;
    CurrentGame game(*r, host);
    PgnReader reader(game);
    std::string text = writer.WriteGame(b.Game, false);
    // The second game is typed by hand, with bare line feeds and a capital P; the star ends it.
    ASSERT_TRUE(
        reader.ReadGames(text + "[WhiteType \"Program\"]\n[BlackType \"human\"]\n*\n", false));
    ASSERT_EQ(game.Games.Count(), 2);
    EXPECT_EQ(game.Games.Game(0).PlayerType,
              (std::array<uint8_t, 2>{PlayerExternal, PlayerProgram}));
    EXPECT_EQ(game.Games.Game(1).PlayerType,
              (std::array<uint8_t, 2>{PlayerProgram, PlayerExternal}));
}

TEST(GameWriter, HtmlStyleWritesMarksCommentsAndResultWithoutTags) {
    Builder b;
    b.Main({"Nf3", "Nc6", "e4", "e5", "Bb5", "Qe7", "Rg1"});
    b.Game.GameComment = "Game";
    b.Game.Outcome = 2;
    // The first slot holds 1, the good-move sign; the fifth move below has 18 in its second slot
    // and none in the first.
    b.MainNode(0).Marks = {1, 0, 0};
    b.MainNode(0).Edit().Comment = "good";
    b.MainNode(4).Marks = {0, 18, 0};
    b.Variation(1, {"Nf6"});

    GameWriter writer;
    // HTML must be written first, as the checks for empty tags after it rely on no game-file write
    // having filled them. Pieces get figurine letters: J for knight, S for bishop, D for queen, V
    // for rook.
    EXPECT_EQ(writer.WriteGame(b.Game, true),
              "<i>Game</i> 1. Jf3 <i>! </i><i>good</i> Jc6 (1... Jf6 ) 2. e4 e5 3. Sb5 "
              "<i>+- </i>De7 4. Vg1 <b>&frac12;-&frac12;\r\n\r\n</b>");
    EXPECT_EQ(b.Game.Tags[TagPlyCount], "");
    EXPECT_EQ(b.Game.Tags[TagEvent], "");

    // The game-file style writes the same marks as numbers.
    EXPECT_EQ(MoveSection(writer.WriteGame(b.Game, false)),
              "{Game} 1. Nf3 $1 {good} Nc6 (1... Nf6 ) 2. e4 e5 3. Bb5 $18 Qe7 4. Rg1  "
              "1/2-1/2\r\n\r\n");
}

TEST(GameWriter, PassesAndUnknownMovesAreWrittenAsNullMoves) {
    Builder b;
    b.Main({"e4", "--", "d4", "--", "e5"});
    // Takes the place of a pass, so the position stays the same and the index stored for e5 after
    // it still fits.
    b.MainNode(3).Move = 200;  // an index the list does not have passes too
    GameWriter writer;
    EXPECT_EQ(MoveSection(writer.WriteGame(b.Game, false)), "1. e4 -- 2. d4 -- 3. e5  *\r\n\r\n");
}

TEST(GameWriter, WritingTwiceGivesTheSameTextAndLeavesTheGameAsItWas) {
    Builder b;
    b.Main({"e4", "e5", "Nf3", "Nc6"});
    b.Variation(2, {"Bc4", "Nf6"});
    // Only the displayed line changes. The writer still has to put Nf3 first, since it follows
    // Main and not Current.
    b.MainList(2).Current = 1;  // the displayed line follows the variation
    const rules::Position shown = b.After({"e4", "e5", "Bc4"});
    b.Game.CurrentPosition = shown;

    GameWriter writer;
    // This call fills tags in the record, so the repeat below starts from a record that already
    // has them. The HTML call in between checks that neither style disturbs the other.
    const std::string first = writer.WriteGame(b.Game, false);
    const std::string html = writer.WriteGame(b.Game, true);
    EXPECT_EQ(writer.WriteGame(b.Game, false), first);
    EXPECT_EQ(writer.WriteGame(b.Game, true), html);
    EXPECT_EQ(MoveSection(first), "1. e4 e5 2. Nf3 (2. Bc4 Nf6 ) Nc6  *\r\n\r\n");

    EXPECT_TRUE(b.R->PositionsEqual(b.Game.CurrentPosition, shown));
    EXPECT_EQ(b.MainList(2).Current, 1);
    EXPECT_EQ(b.MainList(2).Main, 0);
    EXPECT_EQ(b.MainList(2).Count(), 2);
    // Both lines are four moves long, e4 e5 Nf3 Nc6 and e4 e5 Bc4 Nf6, so either way of counting
    // gives 4.
    EXPECT_EQ(MainLineLength(b.Game, true), 4);
    EXPECT_EQ(MainLineLength(b.Game, false), 4);
}

TEST(GameWriter, EachGameOfAMixedCollectionIsReadUnderItsOwnRules) {
    Builder chess;
    chess.Main({"e4", "e5", "Nf3"});
    Builder draughts(GameKind::Draughts);
    draughts.Main({"32-28", "19-23"});
    draughts.Variation(0, {"33-28"});

    GameWriter writer;
    const std::string chessText = writer.WriteGame(chess.Game, false);
    const std::string draughtsText = writer.WriteGame(draughts.Game, false);
    // Chess again after draughts: the writer has to set its rules up anew for each record, or the
    // stored indexes would name other moves.
    EXPECT_EQ(writer.WriteGame(chess.Game, false), chessText);
    EXPECT_EQ(MoveSection(chessText), "1. e4 e5 2. Nf3  *\r\n\r\n");
    EXPECT_EQ(draughtsText, DefaultTags +
                                "[PlyCount \"2\"]\r\n[GameType \"Draughts\"]\r\n"
                                "\r\n"
                                "1. 32-28 (1. 33-28 ) 19-23  *\r\n\r\n");
    // A writer that has never seen chess gives the same draughts text, so nothing was left over
    // from the earlier games.
    GameWriter fresh;
    EXPECT_EQ(fresh.WriteGame(draughts.Game, false), draughtsText);
}

// Knights going out and back: every first player's entry is "n. Nf3 " or "n. Ng1 ".
std::vector<std::string> KnightShuffle(int plies) {
    // Four plies bring both knights home, so the cycle stays playable for any length.
    static const std::array<const char*, 4> cycle = {"Nf3", "Nf6", "Ng1", "Ng8"};
    std::vector<std::string> moves;
    for (int i = 0; i < plies; ++i)
        moves.emplace_back(cycle[static_cast<size_t>(i % 4)]);
    return moves;
}

TEST(GameWriter, BreaksMoveTextLinesBeforeTheyPassEightyCharacters) {
    Builder b;
    b.Main(KnightShuffle(80));
    GameWriter writer;
    const std::string moves = MoveSection(writer.WriteGame(b.Game, false));
    std::vector<std::string> lines;
    // The text ends in two line breaks, so the last piece is an empty line; it passes the length
    // check below.
    for (size_t from = 0, at; (at = moves.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(moves.substr(from, at - from));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Ng1 Ng8 7. Nf3 Nf6 ");
    // A line may end between a move and its reply.
    EXPECT_EQ(lines[1],
              "8. Ng1 Ng8 9. Nf3 Nf6 10. Ng1 Ng8 11. Nf3 Nf6 12. Ng1 Ng8 13. Nf3 Nf6 14. Ng1 ");
    EXPECT_EQ(lines[2].substr(0, 12), "Ng8 15. Nf3 ");
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_TRUE(OneLine(moves).ends_with("39. Nf3 Nf6 40. Ng1 Ng8  *")) << moves;
}

TEST(GameWriter, WritesVeryLongLinesAndDeeplyNestedVariations) {
    Builder b;
    b.Main(KnightShuffle(20000));
    // Ply 19999 is the last move, the second player's at move 10000, so the replacement opens with
    // "10000...". A writer that called itself once per move would be 20000 calls deep here.
    b.Variation(19999, {"Nh5"});
    GameWriter writer;
    std::string text = writer.WriteGame(b.Game, false);
    EXPECT_EQ(b.Game.Tags[TagPlyCount], "20000");
    text = OneLine(MoveSection(text));
    EXPECT_TRUE(text.ends_with("9999. Nf3 Nf6 10000. Ng1 Ng8 (10000... Nh5 )  *"))
        << text.substr(text.size() - 100);

    // Each variation holds the next one: 5000 variations deep.
    constexpr int Depth = 5000;
    Builder nested;
    // The tree is linked by hand, because Builder's Variation attaches only to the main line.
    // Passes need no lookup, so no position has to be played along.
    std::unique_ptr<MoveList>* slot = &nested.Game.FirstMoves;
    for (int i = 0; i < Depth; ++i) {
        *slot = std::make_unique<MoveList>();
        (*slot)->Entries.resize(2);
        (*slot)->Entries[0].Move = NullMove;
        (*slot)->Entries[1].Move = NullMove;
        // Entry 0 has no continuation, so the main line is a single pass; the next list hangs on
        // the alternative. The slot is taken after the resize, which could have moved the nodes.
        slot = &(*slot)->Entries[1].Next;
    }
    text = OneLine(MoveSection(writer.WriteGame(nested.Game, false)));
    EXPECT_EQ(std::count(text.begin(), text.end(), '('), Depth);
    EXPECT_EQ(std::count(text.begin(), text.end(), ')'), Depth);
    // Each variation opens with a pass and goes on with the next list's main pass, so the side to
    // move changes at every level. That is why "(1." is followed by "(1..." and then "(2.".
    EXPECT_TRUE(text.starts_with("1. -- (1. -- -- (1... -- 2. -- (2. -- -- (2... -- 3. -- "))
        << text.substr(0, 100);
    // The innermost variation ends in a pass, after which all the brackets close in a row.
    std::string closing = "-- ";
    for (int i = 0; i < Depth; ++i)
        closing += ") ";
    EXPECT_TRUE(text.ends_with(closing + " *")) << text.substr(text.size() - 100);
}

// An opening list of two lines, loaded as the program loads it: from its files.
class OpeningTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder, so tests of this fixture running at the same time
        // do not share files. A folder left by a broken run is removed first.
        dir = fs::temp_directory_path() /
              ("tvx_opening_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        // An ofstream creates no folders, so this one has to exist before the list is written.
        fs::create_directories(dir / "ECO");
        const engine::BookFiles files = engine::BookFiles::InProgramDir(dir);
        // The fields are separated by tabs: moves, code, name and variation, with the variation
        // empty in the first line. The unnamed stream closes at the end of the statement, so the
        // text is on disk before LoadBook reads it.
        std::ofstream(files.EcoText, std::ios::binary)
            << "1. e4 e5 2. Nf3\tC40\tKing's knight opening\t\n"
               "1. d4 d5\tD00\tQueen's pawn game\tclosed\n";
        const Builder chess;
        const engine::BookLoadResult result = book.LoadBook(*chess.R, files);
        // A fatal failure in SetUp keeps the test body from running, so no test works with a list
        // that did not load.
        ASSERT_EQ(result.Source, engine::BookSource::EcoText) << result.Report;
        ASSERT_EQ(book.LineCount(), 2);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    engine::OpeningBook book;
};

TEST_F(OpeningTest, TheLastPositionOfTheMainLineInTheListNamesTheOpening) {
    const struct {
        std::vector<std::string> Start;  // moves to the start position
        std::vector<std::string> Moves;
        uint16_t Opening;
    } cases[] = {
        {{}, {"e4", "e5", "Nf3"}, 1},
        {{}, {"e4", "e5", "Nf3", "Nc6", "Bc4"}, 1},
        // Leaving the list and coming back.
        {{}, {"e4", "e5", "Nf3", "Nc6", "Ng1", "Nb8", "Nf3"}, 1},
        {{}, {"d4", "d5", "c4"}, 2},
        {{}, {"c4", "e5"}, 0},
        {{}, {}, 0},
        // The start position counts.
        {{"d4", "d5"}, {"Nf3"}, 2},
        {{"d4", "d5"}, {}, 2},
    };
    for (const auto& c : cases) {
        Builder b;
        if (!c.Start.empty()) {
            // Set before Main, which plays from the record's start position. Ply is the number of
            // moves already made, 2 for d4 d5.
            b.Game.StartPosition = b.After(c.Start);
            b.Game.StartPosition.Ply = static_cast<int32_t>(c.Start.size());
        }
        if (!c.Moves.empty()) b.Main(c.Moves);
        const rules::Position shown = b.After({"e4"});
        // FindOpening works on the caller's Rules, so a known position is put there to show that
        // it is handed back unchanged.
        b.R->CopyPosition(shown, b.R->Current);
        EXPECT_EQ(FindOpening(b.Game, *b.R, &book), c.Opening)
            << c.Start.size() << " + " << c.Moves.size() << " moves";
        EXPECT_TRUE(b.R->PositionsEqual(b.R->Current, shown));
    }
}

TEST_F(OpeningTest, NoOpeningWithoutALoadedListOrOutsideStandardChess) {
    Builder b;
    b.Main({"e4", "e5", "Nf3"});
    EXPECT_EQ(FindOpening(b.Game, *b.R, nullptr), 0);
    engine::OpeningBook unloaded;
    EXPECT_EQ(FindOpening(b.Game, *b.R, &unloaded), 0);
    // The same game with the loaded list gives 1, so the zeros above come from the missing list
    // and not from the moves.
    EXPECT_EQ(FindOpening(b.Game, *b.R, &book), 1);

    // The moves and the list are the same as above; only the rules differ.
    Builder giveAway(GameKind::Chess, rules::Preset(GameKind::Chess, 1));
    giveAway.Main({"e4", "e5", "Nf3"});
    EXPECT_EQ(FindOpening(giveAway.Game, *giveAway.R, &book), 0);
}

TEST_F(OpeningTest, WriterNamesTheOpeningInTheTags) {
    GameWriter writer({&book});
    Builder king;
    king.Main({"e4", "e5", "Nf3", "Nc6"});
    // Nc6 is outside the list, so the name comes from the position before it. That line's
    // variation field is empty, and no Variation tag is written.
    EXPECT_EQ(TagSection(writer.WriteGame(king.Game, false)),
              "[Event \"?\"]\r\n[Site \"?\"]\r\n[Date \"?\"]\r\n[Round \"?\"]\r\n[White \"?\"]\r\n"
              "[Black \"?\"]\r\n[Result \"?\"]\r\n[WhiteType \"human\"]\r\n"
              "[BlackType \"human\"]\r\n[Opening \"King's knight opening\"]\r\n"
              "[ECO \"C40\"]\r\n[TimeControl \"?\"]\r\n[PlyCount \"4\"]\r\n");
    EXPECT_EQ(king.Game.OpeningIndex, 1);

    Builder queen;
    queen.Main({"d4", "d5"});
    std::string tags = TagSection(writer.WriteGame(queen.Game, false));
    EXPECT_NE(tags.find("[Opening \"Queen's pawn game\"]\r\n[Variation \"closed\"]\r\n"
                        "[ECO \"D00\"]\r\n"),
              std::string::npos)
        << tags;

    // A game the list does not know loses the names it had.
    Builder english;
    english.Main({"c4"});
    english.Game.OpeningIndex = 1;
    english.Game.Tags.Set(TagOpening, "Old");
    english.Game.Tags.Set(TagVariation, "Old");
    english.Game.Tags.Set(TagECO, "A00");
    tags = TagSection(writer.WriteGame(english.Game, false));
    EXPECT_EQ(english.Game.OpeningIndex, 0);
    for (const char* name : {"[Opening ", "[Variation ", "[ECO "})
        EXPECT_EQ(tags.find(name), std::string::npos) << name;

    // With the game's own opening shown, the record's line names the opening.
    writer.Settings.ViewGameEco = true;
    // The index is now taken from the record instead of being searched for: 2 gives D00 although
    // c4 is not in the list.
    english.Game.OpeningIndex = 2;
    tags = TagSection(writer.WriteGame(english.Game, false));
    EXPECT_EQ(english.Game.OpeningIndex, 2);
    EXPECT_NE(tags.find("[ECO \"D00\"]"), std::string::npos) << tags;
    english.Game.OpeningIndex = 3;  // beyond the list
    tags = TagSection(writer.WriteGame(english.Game, false));
    EXPECT_EQ(tags.find("[ECO "), std::string::npos) << tags;
}

}  // namespace
}  // namespace tvx::game
