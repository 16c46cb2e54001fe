#include "game/currentgame.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/writer.h"
#include "rules/notation.h"

namespace tvx::game {
namespace {

using rules::GameKind;

// Answers "Input New Move" from a script and records what was asked and shown.
struct ScriptHost : GameHost {
    std::deque<NewMoveAnswer> Answers;
    int Questions = 0;
    std::vector<std::string> Messages;
    int MarkRedraws = 0;

    NewMoveAnswer AskNewMove() override {
        ++Questions;
        if (Answers.empty()) return NewMoveAnswer::Cancel;
        const NewMoveAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
    void ShowMessage(std::string_view text) override { Messages.emplace_back(text); }
    void BoardMarksChanged() override { ++MarkRedraws; }
};

struct Fixture {
    std::unique_ptr<rules::Rules> R = std::make_unique<rules::Rules>();
    ScriptHost Host;
    CurrentGame G{*R, Host};

    explicit Fixture(GameKind kind = GameKind::Chess, int slot = 0) {
        G.NewGameRecord(kind, rules::Preset(kind, slot));
    }

    // Puts pieces ({square name, code}) on an empty board as the game's start position.
    void SetUp(const std::vector<std::pair<const char*, int>>& pieces, int side = 0) {
        rules::Position p;
        p.Board = R->EmptyBoard;
        for (const auto& [name, code] : pieces)
            p.Board[R->SquareFromName(name)] = static_cast<int8_t>(code);
        p.SideToMove = side;
        p.Ply = side;
        R->ComputeKey(p);
        TGame& g = G.Game();
        FreeMoveList(g.FirstMoves);
        g.StartPosition = g.CurrentPosition = p;
        rules::Position start = p;
        R->ResetRepetitions(start);
        G.GoToPly(0);
        G.RefreshPosition();
    }

    // The display index of a candidate by its move text.
    int Candidate(const std::string& text) {
        const CandidateList& c = G.Candidates();
        R->CopyPosition(G.Game().CurrentPosition, R->Current);
        R->GenerateMoves();
        R->LegalMoves(false);
        for (int d = 0; d < c.Count(); ++d) {
            const uint8_t* move = c.Record(c.ToGenerator[static_cast<size_t>(d)]);
            if (rules::MoveToText(*R, move, false, rules::NotationSettings{}) == text) return d;
        }
        ADD_FAILURE() << "no move " << text;
        return -1;
    }
    bool Play(const std::string& text) {
        const int d = Candidate(text);
        return d >= 0 && G.PlayMove(static_cast<uint16_t>(d), false);
    }
    void PlayAll(const std::vector<std::string>& moves) {
        for (const std::string& m : moves)
            ASSERT_TRUE(Play(m)) << m;
    }
    // The displayed line written out, "--" for passes.
    std::vector<std::string> Line() {
        std::vector<std::string> texts;
        const int ply = G.CurrentPly();
        G.ShowPly(0);
        while (G.CurrentList() != nullptr) {
            const uint16_t move = G.CurrentList()->CurrentEntry().Move;
            R->CopyPosition(G.Game().CurrentPosition, R->Current);
            R->GenerateMoves();
            R->LegalMoves(false);
            texts.push_back(rules::MoveToText(*R, move < R->MoveCount() ? R->MoveAt(move) : nullptr,
                                              false, {}));
            G.ShowPly(G.CurrentPly() + 1);
        }
        G.ShowPly(ply);
        return texts;
    }
    int Ply() const { return G.CurrentPly(); }
};

TEST(CurrentGame, NewMovesExistingMovesAndTheQuestion) {
    Fixture f;
    // Moves at the end of a line never ask.
    f.PlayAll({"e4", "e5", "Nf3"});
    EXPECT_EQ(f.Host.Questions, 0);
    EXPECT_EQ(MainLineLength(f.G.Game(), true), 3);

    // Back two plies; a different move asks: a new variation keeps the main line.
    f.G.ShowPly(1);
    f.Host.Answers = {NewMoveAnswer::NewVariation};
    ASSERT_TRUE(f.Play("c5"));
    EXPECT_EQ(f.Host.Questions, 1);
    const MoveList& second = *f.G.Game().FirstMoves->Entries[0].Next;
    EXPECT_EQ(second.Count(), 2);
    EXPECT_EQ(second.Main, 0);
    EXPECT_EQ(second.Current, 1);
    EXPECT_EQ(MainLineLength(f.G.Game(), true), 3);
    EXPECT_EQ(MainLineLength(f.G.Game(), false), 2);

    // Back and forward follow the displayed line, not the main line.
    f.G.ShowPly(0);
    f.G.ShowPly(2);
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"e4", "c5"}));
    // The tree flags of the position after e4: c5 followed, e5 on the main line.
    f.G.ShowPly(1);
    const CandidateList& c = f.G.Candidates();
    EXPECT_EQ(c.TreeFlags[static_cast<size_t>(f.Candidate("c5"))], CandidateList::Followed);
    EXPECT_EQ(c.TreeFlags[static_cast<size_t>(f.Candidate("e5"))],
              CandidateList::InTree + CandidateList::MainLine);
    EXPECT_EQ(c.TreeFlags[static_cast<size_t>(f.Candidate("d5"))], 0);

    // An existing move, also one off the main line, is followed silently with its subtree.
    ASSERT_TRUE(f.Play("e5"));
    EXPECT_EQ(f.Host.Questions, 1);
    f.G.ShowPly(99);
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"e4", "e5", "Nf3"}));
    f.G.ShowPly(1);
    ASSERT_TRUE(f.Play("c5"));
    EXPECT_EQ(f.Host.Questions, 1);

    // A new main line becomes Main and keeps the other alternatives.
    f.G.ShowPly(1);
    f.Host.Answers = {NewMoveAnswer::NewMainLine};
    ASSERT_TRUE(f.Play("d5"));
    EXPECT_EQ(second.Count(), 3);
    EXPECT_EQ(second.Main, 2);
    EXPECT_EQ(MainLineLength(f.G.Game(), true), 2);

    // Cancel leaves everything as it was, position included.
    f.G.ShowPly(1);
    const rules::Position before = f.G.Game().CurrentPosition;
    f.Host.Answers = {NewMoveAnswer::Cancel};
    EXPECT_FALSE(f.Play("Nf6"));
    EXPECT_EQ(second.Count(), 3);
    EXPECT_TRUE(f.R->PositionsEqual(f.G.Game().CurrentPosition, before));
    EXPECT_EQ(f.Ply(), 1);

    // Overwrite drops every alternative here and all that follows them.
    f.Host.Answers = {NewMoveAnswer::Overwrite};
    ASSERT_TRUE(f.Play("Nf6"));
    const MoveList& replaced = *f.G.Game().FirstMoves->Entries[0].Next;
    EXPECT_EQ(replaced.Count(), 1);
    EXPECT_EQ(MainLineLength(f.G.Game(), true), 2);
}

TEST(CurrentGame, VariationEdits) {
    Fixture f;
    f.PlayAll({"e4", "e5", "Nf3", "Nc6"});
    f.G.ShowPly(2);
    f.Host.Answers = {NewMoveAnswer::NewVariation, NewMoveAnswer::NewVariation};
    f.PlayAll({"Bc4", "Bc5"});  // second alternative for the third move
    f.G.ShowPly(0);
    f.Host.Answers = {NewMoveAnswer::NewVariation};
    f.PlayAll({"d4"});  // second alternative for the first move
    f.G.ShowPly(0);
    ASSERT_TRUE(f.Play("e4"));  // back on the main line's first move
    f.G.ShowPly(2);
    f.G.ShowPly(4);  // follows Bc4 Bc5, the variation entered last
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"e4", "e5", "Bc4", "Bc5"}));

    // Set as main on the displayed line, and again (nothing changes the second time).
    f.G.SetVariationAsMain();
    EXPECT_EQ(MainLineLength(f.G.Game(), true), 4);
    const MoveList& third = *f.G.Game().FirstMoves->Entries[0].Next->Entries[0].Next;
    EXPECT_EQ(third.Main, 1);
    f.G.SetVariationAsMain();
    EXPECT_EQ(third.Main, 1);
    EXPECT_EQ(f.G.Game().FirstMoves->Main, 0);

    // Deleting the variation removes the deepest branching list's current entry (Bc4, now the
    // main one): both indexes go back to 0 and the position goes to that list.
    f.G.DeleteVariation();
    EXPECT_EQ(f.Ply(), 2);
    EXPECT_EQ(third.Count(), 1);
    EXPECT_EQ(third.Main, 0);
    EXPECT_EQ(third.Current, 0);
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6"}));

    // With the only branch at the first move: d4 is removed, Current returns to Main.
    f.G.ShowPly(0);
    f.Host.Answers = {};
    ASSERT_TRUE(f.Play("d4"));  // exists: followed
    f.G.DeleteVariation();
    EXPECT_EQ(f.Ply(), 0);
    EXPECT_EQ(f.G.Game().FirstMoves->Count(), 1);
    EXPECT_EQ(f.G.Game().FirstMoves->Current, 0);
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6"}));

    // Removing an entry before Main moves Main down by one.
    f.G.ShowPly(0);
    f.Host.Answers = {NewMoveAnswer::NewMainLine};
    ASSERT_TRUE(f.Play("c4"));  // entries e4, c4 (main)
    f.G.ShowPly(0);
    ASSERT_TRUE(f.Play("e4"));  // current e4 (0), main c4 (1)
    f.G.DeleteVariation();
    EXPECT_EQ(f.G.Game().FirstMoves->Count(), 1);
    EXPECT_EQ(f.G.Game().FirstMoves->Main, 0);
    EXPECT_EQ(f.G.Game().FirstMoves->Current, 0);
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"c4"}));
}

TEST(CurrentGame, DeletingMovesCommentsMarksTimesAndAnalysis) {
    Fixture f;
    f.PlayAll({"e4", "e5", "Nf3", "Nc6", "Bb5"});
    // Remaining moves after the third.
    f.G.ShowPly(3);
    f.G.DeleteRemainingMoves();
    EXPECT_EQ(MainLineLength(f.G.Game(), true), 3);
    f.PlayAll({"Nf6", "d3"});

    // Previous moves: the position after the third move becomes the start, black to move at
    // move 2; the fourth move becomes the first.
    f.G.ShowPly(3);
    f.G.DeletePreviousMoves();
    EXPECT_EQ(f.Ply(), 0);
    EXPECT_EQ(f.G.Game().StartPosition.Ply, 3);
    EXPECT_EQ(f.G.Game().StartPosition.SideToMove, 1);
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"Nf6", "d3"}));
    GameWriter writer;
    const std::string text = writer.WriteGame(f.G.Game(), false);
    EXPECT_NE(text.find("\r\n\r\n2... Nf6 3. d3  *"), std::string::npos) << text;

    // Marks, comments, times and analysis are cleared on the displayed line only.
    f.G.ShowPly(0);
    f.Host.Answers = {NewMoveAnswer::NewVariation};
    ASSERT_TRUE(f.Play("Nc6"));
    EXPECT_TRUE(f.G.SetMarkOnCurrentMove(1));
    f.G.ShowPly(0);
    ASSERT_TRUE(f.Play("Nf6"));
    EXPECT_TRUE(f.G.SetMarkOnCurrentMove(3));
    EXPECT_TRUE(f.G.SetMarkOnCurrentMove(14));
    EXPECT_TRUE(f.G.SetMarkOnCurrentMove(145));
    EXPECT_FALSE(f.G.SetMarkOnCurrentMove(165));
    EXPECT_FALSE(f.G.SetMarkOnCurrentMove(-1));
    MoveNode& nf6 = *f.G.CurrentNode();
    EXPECT_EQ(nf6.Marks, (std::array<uint8_t, 3>{3, 14, 145}));
    nf6.Edit().Comment = "file";
    nf6.Edit().CommentBefore = "mine";
    nf6.Time = 1500;
    nf6.Edit().Result.Reason = engine::LeafDepth;
    nf6.Edit().Result.Score = 30;
    f.G.DeleteAllMarks();
    f.G.DeleteAllComments();
    f.G.DeleteAllMoveTime();
    f.G.DeleteAllAnalysis();
    EXPECT_EQ(nf6.Marks, (std::array<uint8_t, 3>{}));
    EXPECT_EQ(nf6.Comment() + nf6.CommentBefore(), "");
    EXPECT_EQ(nf6.Time, 0);
    EXPECT_EQ(nf6.Result().Score, engine::NoScore);
    EXPECT_EQ(nf6.Result().Reason, engine::LeafNone);
    EXPECT_EQ(nf6.Details, nullptr);  // nothing left: the details are freed
    const MoveNode& other = f.G.Game().FirstMoves->Entries[1];
    EXPECT_EQ(other.Marks[0], 1);  // inside another variation: kept

    // No current node: the edits that need one do nothing.
    f.G.ShowPly(0);
    EXPECT_FALSE(f.G.SetMarkOnCurrentMove(1));
    f.G.DeletePreviousMoves();
    EXPECT_EQ(f.G.Game().StartPosition.Ply, 3);
}

TEST(CurrentGame, NullMovesAndIndexesOutsideTheListPass) {
    Fixture f;
    f.PlayAll({"e4"});
    f.G.InsertNullMove();
    EXPECT_EQ(f.G.CurrentNode()->Move, NullMove);
    EXPECT_EQ(f.G.Game().CurrentPosition.SideToMove, 0);
    EXPECT_EQ(f.G.Game().CurrentPosition.LongDraw, 1u);
    f.PlayAll({"d4"});
    // A stored index the position does not have replays as a pass too.
    f.G.Game().FirstMoves->Entries[0].Next->Entries[0].Next->Entries[0].Move = 500;
    f.G.ShowPly(0);
    f.G.ShowPly(3);
    EXPECT_EQ(f.Ply(), 3);
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"e4", "--", "--"}));
    EXPECT_EQ(f.G.Game().CurrentPosition.SideToMove, 1);
    EXPECT_TRUE(f.G.LastMove().empty());
}

TEST(CurrentGame, FindAndEnterMoves) {
    Fixture f;
    f.G.EnterMoves("1. e2e4 e7e5 2. Ng1f3 Nb8-c6");
    EXPECT_TRUE(f.Host.Messages.empty()) << f.Host.Messages[0];
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6"}));
    EXPECT_EQ(f.Ply(), 4);

    // An unreadable move ends the input and its message is shown.
    f.G.EnterMoves("Bb5 Nd7 a6");
    ASSERT_EQ(f.Host.Messages.size(), 1u);
    EXPECT_NE(f.Host.Messages[0].find("Nd7"), std::string::npos) << f.Host.Messages[0];
    EXPECT_EQ(f.Ply(), 5);

    EXPECT_TRUE(f.G.FindMove("Nf"));
    EXPECT_EQ(f.Ply(), 3);
    EXPECT_FALSE(f.G.FindMove("Qh5"));
    EXPECT_EQ(f.Host.Messages.back(), "Move not found");
    EXPECT_EQ(f.Ply(), 3);
}

TEST(CurrentGame, EndGameKeepsAnExistingResult) {
    Fixture f;
    f.PlayAll({"f3", "e5", "g4", "Qh4"});  // mate: the game ends with the move
    EXPECT_EQ(f.G.State(), rules::EndCheckmate);
    EXPECT_EQ(f.G.Game().Outcome, 3);
    EXPECT_EQ(f.G.Game().Tags[TagResult], "0-1");
    EXPECT_EQ(f.G.Candidates().Count(), 0);
    EXPECT_EQ(f.G.Game().Tags[TagTermination], "normal");
    f.G.EndGame({false, false}, rules::EndTimeUp);  // a later end changes nothing
    EXPECT_EQ(f.G.Game().Tags[TagResult], "0-1");
    EXPECT_EQ(f.G.Game().Tags[TagTermination], "normal");
}

TEST(SelectBySquare, ChessClicksPromotionsAndDrops) {
    Fixture f;
    auto sq = [&f](const char* name) { return f.R->SquareFromName(name); };
    // Origin, then destination.
    EXPECT_FALSE(f.G.SelectBySquare(sq("g1"), true));
    EXPECT_FALSE(f.G.SelectBySquare(sq("d5"), true));  // neither origin nor destination
    EXPECT_EQ(f.Ply(), 0);
    EXPECT_TRUE(f.G.SelectBySquare(sq("f3"), true));
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"Nf3"}));
    // Another origin restarts the selection.
    EXPECT_FALSE(f.G.SelectBySquare(sq("b8"), true));
    EXPECT_FALSE(f.G.SelectBySquare(sq("g8"), true));
    EXPECT_TRUE(f.G.SelectBySquare(sq("f6"), true));
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"Nf3", "Nf6"}));
    // One click plays a piece's only move.
    f.G.OneClickMove = true;
    EXPECT_FALSE(f.G.SelectBySquare(sq("b1"), true));  // two moves: not yet
    EXPECT_TRUE(f.G.SelectBySquare(sq("a3"), true));
    EXPECT_EQ(f.Ply(), 3);

    // Promotions: the destination leaves four moves; the choice picks one.
    Fixture p;
    p.SetUp({{"a7", 1}, {"e1", 6}, {"e8", -6}});
    p.G.PromoteTo = 3;  // knight
    EXPECT_FALSE(p.G.SelectBySquare(p.R->SquareFromName("a7"), true));
    EXPECT_TRUE(p.G.SelectBySquare(p.R->SquareFromName("a8"), true));
    EXPECT_EQ(p.Line(), (std::vector<std::string>{"a8=N"}));

    // Drops: a negative value offers a piece from the hand, then the destination.
    Fixture c(GameKind::Chess, 3);
    c.SetUp({{"e1", 6}, {"e8", -6}});
    c.G.Game().StartPosition.CapturedOf(-2) = 1;  // white holds a knight
    c.G.Game().CurrentPosition = c.G.Game().StartPosition;
    c.G.RefreshPosition();
    EXPECT_FALSE(c.G.SelectBySquare(-2, true));
    EXPECT_TRUE(c.G.SelectBySquare(c.R->SquareFromName("d4"), true));
    EXPECT_EQ(c.Line(), (std::vector<std::string>{"N@d4"}));
}

TEST(SelectBySquare, DraughtsJumpsStoneGamesAndFileReaders) {
    // English draughts: a man with a double jump is played square by square.
    Fixture d(GameKind::Draughts, 1);
    d.SetUp({{"c3", 1}, {"d4", -1}, {"d6", -1}, {"h8", -1}});
    auto sq = [&d](const char* name) { return d.R->SquareFromName(name); };
    EXPECT_FALSE(d.G.SelectBySquare(sq("c3"), true));
    EXPECT_FALSE(d.G.SelectBySquare(sq("e5"), true));  // the first landing square
    EXPECT_EQ(d.Ply(), 0);
    EXPECT_TRUE(d.G.SelectBySquare(sq("c7"), true));
    EXPECT_EQ(d.Ply(), 1);
    EXPECT_EQ(d.G.Game().CurrentPosition.Board[sq("d6")], 0);
    EXPECT_EQ(d.G.Game().CurrentPosition.Board[sq("c7")], 1);

    // Gomoku: one click places a stone.
    Fixture g(GameKind::Gomoku);
    EXPECT_TRUE(g.G.SelectBySquare(g.R->SquareAt(7, 7), true));
    EXPECT_EQ(g.Ply(), 1);
    EXPECT_NE(g.G.Game().CurrentPosition.Board[g.R->SquareAt(7, 7)], 0);

    // A file reader only identifies the move, in generator order, and plays nothing.
    Fixture r;
    EXPECT_FALSE(r.G.SelectBySquare(r.R->SquareFromName("e2"), false));
    EXPECT_TRUE(r.G.SelectBySquare(r.R->SquareFromName("e4"), false));
    EXPECT_EQ(r.Ply(), 0);
    r.R->GenerateMoves();
    r.R->LegalMoves(false);
    EXPECT_EQ(rules::MoveToText(*r.R, r.R->MoveAt(r.G.SelectedMove()), false, {}), "e4");
}

TEST(GameCollection, RecordsMoveBetweenSlotsAndTheWorkingCopy) {
    Fixture f;
    f.PlayAll({"e4", "e5"});
    f.G.Game().Tags.Set(TagWhite, "first");
    f.G.NewGameRecord(GameKind::Draughts, rules::Preset(GameKind::Draughts, 0));
    f.G.Game().Tags.Set(TagWhite, "second");
    f.G.NewGameRecord(GameKind::Chess, rules::Preset(GameKind::Chess, 0));
    f.PlayAll({"d4"});
    EXPECT_EQ(f.G.Games.Count(), 3);

    // Selecting hands each record back and forth; the first game comes back where it was.
    f.G.SelectGame(0);
    EXPECT_EQ(f.G.Game().Tags[TagWhite], "first");
    EXPECT_EQ(f.Ply(), 2);
    EXPECT_EQ(f.Line(), (std::vector<std::string>{"e4", "e5"}));
    EXPECT_EQ(f.G.Games.Game(1).Tags[TagWhite], "second");
    EXPECT_EQ(f.G.Games.Game(2).FirstMoves->Count(), 1);
    f.G.SelectGame(1);
    EXPECT_EQ(f.R->Kind(), GameKind::Draughts);
    EXPECT_GT(f.G.Candidates().Count(), 0);

    // Deleting games and closing the collection free every tree exactly once (the sanitizer
    // build reports leaks and double frees).
    f.G.Games.Delete(0);
    EXPECT_EQ(f.G.Games.Index(), 0);
    EXPECT_EQ(f.G.Game().Tags[TagWhite], "second");
    f.G.Games.Delete(0);
    EXPECT_EQ(f.G.Games.Index(), -1);
    f.G.SelectGame(0);
    EXPECT_EQ(f.G.Games.Game(0).FirstMoves->Count(), 1);
    f.G.CloseCollection();
    EXPECT_EQ(f.G.Games.Count(), 0);
    EXPECT_EQ(f.G.Game().FirstMoves, nullptr);
}

TEST(CurrentGame, StartingANewGameTakesLevelsAndPlayers) {
    Fixture f;
    f.G.Game().Levels[2].Type = engine::LevelType::FixedDepth;
    f.G.Game().PlayerType = {PlayerProgram, PlayerExternal};
    const int previous = f.G.Games.Index();
    f.G.NewGameRecord(GameKind::Chess, rules::Preset(GameKind::Chess, 0));
    std::tm now{};
    now.tm_year = 126;
    now.tm_mon = 11;
    now.tm_mday = 5;
    now.tm_hour = 9;
    now.tm_min = 7;
    now.tm_sec = 3;
    f.G.StartNewGame(&f.G.Games.Game(previous), nullptr, now);
    EXPECT_EQ(f.G.Game().Tags[TagDate], "2026.12.05");
    EXPECT_EQ(f.G.Game().Tags[TagTime], "09:07:03");
    EXPECT_EQ(f.G.Game().Tags[TagResult], "*");
    EXPECT_EQ(f.G.Game().Levels[2].Type, engine::LevelType::FixedDepth);
    EXPECT_EQ(f.G.Game().PlayerType[0], PlayerProgram);

    support::MemoryKeyValueStore settings;
    f.G.NewGameRecord(GameKind::Chess, rules::Preset(GameKind::Chess, 0));
    f.G.StartNewGame(nullptr, &settings, now);
    EXPECT_EQ(f.G.Game().Levels[0], engine::DefaultLevel());
}

}  // namespace
}  // namespace tvx::game
