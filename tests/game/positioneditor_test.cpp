#include "game/positioneditor.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/positiontext.h"

namespace tvx::game {
namespace {

using rules::GameKind;

// A rules object of a kind and a position to edit, read from position text.
struct Fixture {
    rules::Rules Rules;
    rules::Position Position;
    PositionEditor Editor{Rules, Position};

    Fixture(GameKind kind, int preset, std::string_view text = {}) {
        Rules.SetupGame(kind, rules::Preset(kind, preset));
        Position = Rules.Start;
        if (!text.empty()) {
            rules::TGameOpt opt = Rules.Opt();
            size_t pos = 0;
            std::string messages;
            Position = rules::TextToPosition(Rules, kind, opt, text, pos, messages);
            EXPECT_EQ(messages, "");
        }
    }
    int At(std::string_view name) const { return Rules.SquareFromName(name); }
    int Cell(std::string_view name) const { return Position.Board[At(name)]; }
};

TEST(PositionEditor, ClicksCyclePiecesOfTheirSide) {
    Fixture f(GameKind::Chess, 0);
    struct Case {
        const char* Square;
        int Before, After;
    } cases[] = {
        {"b1", 2, 3},    // knight -> bishop
        {"d1", 5, 6},    // queen -> king
        {"e1", 6, 0},    // king -> empty
        {"g8", -2, -3},  // the second player's knight -> bishop
        {"e4", 0, 1},    // empty -> the set-up piece (a first-player pawn)
    };
    EXPECT_FALSE(f.Editor.Active());
    for (const Case& c : cases) {
        ASSERT_EQ(f.Cell(c.Square), c.Before) << c.Square;
        f.Editor.Click(f.At(c.Square));
        EXPECT_EQ(f.Cell(c.Square), c.After) << c.Square;
    }
    EXPECT_TRUE(f.Editor.Active());
    // The king left e1: no castling for the first player any more; the key follows the board.
    EXPECT_EQ(f.Position.Castling[0], 0);
    EXPECT_EQ(f.Position.Castling[1], 0);
    EXPECT_EQ(f.Position.Castling[2], 1);
    rules::Position copy = f.Position;
    f.Rules.ComputeKey(copy);
    EXPECT_EQ(copy.Key(), f.Position.Key());
    // Default brings the restore point back and ends set-up mode.
    EXPECT_TRUE(f.Editor.DefaultChanges());
    f.Editor.Default();
    EXPECT_FALSE(f.Editor.Active());
    EXPECT_EQ(f.Editor.Text(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST(PositionEditor, SideMoveNumberAndSetupColour) {
    Fixture f(GameKind::Chess, 0);
    f.Editor.SetSideToMove(1);
    f.Editor.SetMoveNumber(10);
    EXPECT_EQ(f.Position.Ply, 19);
    // The right button turns the set-up piece black; the side to move already is.
    f.Editor.RightClick();
    EXPECT_EQ(f.Editor.SetupPiece, -1);
    EXPECT_EQ(f.Position.SideToMove, 1);
    f.Editor.RightClick();  // white again: White to move, still move 10
    EXPECT_EQ(f.Position.SideToMove, 0);
    EXPECT_EQ(f.Position.Ply, 18);
    // Shift with a letter: that piece in the set-up colour, then the other colour.
    f.Editor.SelectPieceByLetter('n');
    EXPECT_EQ(f.Editor.SetupPiece, 2);
    f.Editor.SelectPieceByLetter('N');
    EXPECT_EQ(f.Editor.SetupPiece, -2);
}

TEST(PositionEditor, PositionTextReplacesOrExplains) {
    Fixture f(GameKind::Chess, 0);
    const std::string before = f.Editor.Text();
    const std::string problem = f.Editor.ReadText("rnbqkbnr/pppppppp/8/8/8 w KQkq - 0 1 x");
    EXPECT_NE(problem, "");
    EXPECT_EQ(f.Editor.Text(), before);
    EXPECT_FALSE(f.Editor.Active());
    EXPECT_EQ(f.Editor.ReadText("4k3/8/8/8/8/8/4P3/4K3 b - - 3 40"), "");
    EXPECT_EQ(f.Editor.Text(), "4k3/8/8/8/8/8/4P3/4K3 b - - 3 40");
    EXPECT_EQ(f.Position.Ply, 79);
    EXPECT_TRUE(f.Editor.StartPositionChanges());
    f.Editor.StartPosition();
    EXPECT_FALSE(f.Editor.StartPositionChanges());
}

TEST(PositionEditor, CastlingAndEnPassantFollowThePieces) {
    Fixture f(GameKind::Chess, 0, "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq - 0 1");
    // A pawn of the second player beside e5 that may just have come from d7.
    const std::vector<int> ep = f.Editor.EnPassantSquares();
    ASSERT_EQ(ep.size(), 1u);
    EXPECT_EQ(ep[0], f.At("d6"));
    f.Editor.SetEnPassant(ep[0]);
    EXPECT_EQ(f.Editor.Text(), "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
    // Mirroring the columns takes the en-passant square along.
    f.Editor.MirrorColumns();
    EXPECT_EQ(f.Editor.Text(), "r2k3r/8/8/3Pp3/8/8/8/R2K3R w - e6 0 1");
    f.Editor.MirrorColumns();
    // The rook of h1 becomes a queen: that right goes, and cannot be set again.
    f.Editor.SetCastling(0, true);
    f.Editor.SetCastling(2, true);
    EXPECT_EQ(f.Position.Castling[0], 1);
    f.Editor.Click(f.At("h1"));
    EXPECT_EQ(f.Position.Castling[0], 0);
    EXPECT_FALSE(f.Editor.CastlingPossible(0));
    f.Editor.SetCastling(0, true);
    EXPECT_EQ(f.Position.Castling[0], 0);
}

TEST(PositionEditor, ShiftsWrapAroundTheBoard) {
    Fixture chess(GameKind::Chess, 0, "7k/8/8/8/8/8/8/K6R w - - 0 1");
    chess.Editor.Shift(1, 0);
    EXPECT_EQ(chess.Editor.Text(), "k7/8/8/8/8/8/8/RK6 w - - 0 1");
    chess.Editor.Shift(0, -1);  // one row down: the first row wraps to the top
    EXPECT_EQ(chess.Editor.Text(), "RK6/k7/8/8/8/8/8/8 w - - 0 1");
    // Draughts moves two cells, so every piece stays on a dark square.
    Fixture draughts(GameKind::Draughts, 0);
    const int pieces = [&] {
        int n = 0;
        for (int i = 0; i < draughts.Rules.Geo.SquareCount; ++i)
            n += draughts.Position.Board[draughts.Rules.Geo.SquareList[i]] != 0;
        return n;
    }();
    draughts.Editor.Shift(1, 0);
    draughts.Editor.Shift(0, 1);
    int after = 0;
    for (int i = 0; i < draughts.Rules.Geo.SquareCount; ++i)
        after += draughts.Position.Board[draughts.Rules.Geo.SquareList[i]] != 0;
    EXPECT_EQ(after, pieces);
}

TEST(PositionEditor, HandsAndColoursOfADropGame) {
    Fixture f(GameKind::Chess, 0);
    rules::TGameOpt crazyhouse = f.Rules.Opt();
    crazyhouse.ReuseCaptured = true;
    f.Rules.SetupGame(GameKind::Chess, crazyhouse);
    f.Position = f.Rules.Start;
    // Two knights for the first player's hand (held under the opponent's code), one taken back.
    f.Editor.ChangeHand(-2, 1);
    f.Editor.ChangeHand(-2, 1);
    f.Editor.ChangeHand(-2, -1);
    f.Editor.ChangeHand(-2, -5);  // never below none
    f.Editor.ChangeHand(-3, 1);
    EXPECT_EQ(f.Position.CapturedOf(-2), 0);
    EXPECT_EQ(f.Position.CapturedOf(-3), 1);
    // Swapping colours hands the bishop to the second player; text keeps the hands.
    f.Editor.SwapColours();
    EXPECT_EQ(f.Position.CapturedOf(3), 1);
    EXPECT_EQ(f.Position.CapturedOf(-3), 0);
    EXPECT_EQ(f.Cell("e1"), -6);
    EXPECT_EQ(f.Editor.ReadText("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), "");
    EXPECT_EQ(f.Position.CapturedOf(3), 1);
    // Clear empties board and hands.
    EXPECT_TRUE(f.Editor.ClearChanges());
    f.Editor.Clear();
    EXPECT_FALSE(f.Editor.ClearChanges());
}

}  // namespace
}  // namespace tvx::game
