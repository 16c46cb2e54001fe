/*
 * Checks the lookups that describe a game kind: its name, side tags, piece letters and presets.
 * Names and letters are looked up in both directions, and the tests pin down where one direction
 * is stricter than the other. Unknown input is expected to give a fallback value such as None, 0,
 * "?" or an empty name. The tests share no state.
 */
#include <gtest/gtest.h>

#include "rules/gamekind.h"

namespace tvx::rules {
namespace {

TEST(GameKind, NamesReadBackCaseBlind) {
    for (int k = 1; k < GameKindCount; ++k) {
        const auto kind = static_cast<GameKind>(k);
        // A kind must come back from its own name, so two kinds cannot share one, not even in
        // different case.
        EXPECT_EQ(KindFromName(KindName(kind)), kind);
    }
    EXPECT_EQ(KindFromName("chess"), GameKind::Chess);
    EXPECT_EQ(KindFromName("DRAUGHTS"), GameKind::Draughts);
    // The whole name has to match, not just its start.
    EXPECT_EQ(KindFromName("Chesss"), GameKind::None);
    EXPECT_EQ(KindFromName(""), GameKind::None);
    EXPECT_EQ(KindName(GameKind::None), "");
}

TEST(GameKind, SideTagsAreLowerCasedFirstLetters) {
    struct Case {
        GameKind kind;
        char side0, side1;
    };
    // The tag follows the colour's name, not the side number: side 0 is 'w' in chess but 'b' in
    // draughts.
    for (const Case& c : {Case{GameKind::Chess, 'w', 'b'}, Case{GameKind::Draughts, 'b', 'w'},
                          Case{GameKind::Jungle, 'b', 'w'}, Case{GameKind::Shogi, 'r', 'b'},
                          Case{GameKind::Gomoku, 'b', 'r'}, Case{GameKind::Explosion, 'w', 'b'}}) {
        EXPECT_EQ(SideTag(c.kind, 0), c.side0) << KindName(c.kind);
        EXPECT_EQ(SideTag(c.kind, 1), c.side1) << KindName(c.kind);
    }
    EXPECT_EQ(SideName(GameKind::Draughts, 0), "Black");
}

TEST(GameKind, PieceLetters) {
    struct Case {
        GameKind kind;
        int code;
        const char* letter;
    };
    // Codes without a letter give "?", also inside the range: shogi has none for 1 and 5, though
    // 12 and 17 are valid. 0 and 127 get marks of their own.
    for (const Case& c : {
             Case{GameKind::Chess, 5, "Q"},
             Case{GameKind::Chess, 6, "K"},
             Case{GameKind::Chess, 7, "?"},
             Case{GameKind::Chess, -1, "?"},
             Case{GameKind::Chess, 0, "0"},
             Case{GameKind::Chess, 127, "_"},
             Case{GameKind::Shogi, 1, "?"},
             Case{GameKind::Shogi, 5, "?"},
             Case{GameKind::Shogi, 12, "+P"},
             Case{GameKind::Shogi, 17, "+R"},
             Case{GameKind::Draughts, 2, "K"},
             Case{GameKind::Jungle, 8, "E"},
             Case{GameKind::Explosion, 4, "D"},
             Case{GameKind::Gomoku, 1, "A"},
             Case{GameKind::Gomoku, 2, "?"},
         }) {
        EXPECT_EQ(PieceLetter(c.kind, c.code), c.letter) << KindName(c.kind) << " " << c.code;
    }
}

// The lookup takes a single character, so it cannot find shogi's "+P", and '+' alone gives 0.
// Unlike KindFromName it minds case: 'Q' is 5, 'q' is 0.
TEST(GameKind, PieceFromLetterIsExactAndOneCharacter) {
    EXPECT_EQ(PieceFromLetter(GameKind::Chess, 'Q'), 5);
    EXPECT_EQ(PieceFromLetter(GameKind::Chess, 'q'), 0);
    EXPECT_EQ(PieceFromLetter(GameKind::Shogi, 'P'), 7);
    EXPECT_EQ(PieceFromLetter(GameKind::Shogi, '+'), 0);
    EXPECT_EQ(PieceFromLetter(GameKind::Jungle, 'P'), 6);
    EXPECT_EQ(PieceFromLetter(GameKind::Explosion, 'E'), 0);
    EXPECT_EQ(PieceFromLetter(GameKind::None, 'P'), 0);
}

TEST(GameKind, PresetTable) {
    EXPECT_EQ(PresetCount(GameKind::Draughts), 4);
    EXPECT_EQ(PresetCount(GameKind::Chess), 4);
    EXPECT_EQ(PresetCount(GameKind::Shogi), 1);
    EXPECT_EQ(PresetCount(GameKind::Gomoku), 3);
    EXPECT_EQ(PresetCount(GameKind::None), 0);
    // Slots count from 0, so with four chess presets slot 4 is the first past the end. Callers can
    // tell a missing preset by its empty name.
    EXPECT_TRUE(Preset(GameKind::Chess, 4).Name.empty());
    EXPECT_TRUE(Preset(GameKind::Chess, -1).Name.empty());

    const TGameOpt& international = Preset(GameKind::Draughts, 0);
    EXPECT_EQ(international.Name, "International");
    EXPECT_EQ(international.SquareX, 10u);
    EXPECT_TRUE(international.MustCapture && international.Promote && international.LongestJump &&
                international.BackwardJump);
    EXPECT_FALSE(international.Suicide || international.FastKing);
    EXPECT_EQ(international.LineSize, 4);

    const TGameOpt& giveAway = Preset(GameKind::Chess, 1);
    EXPECT_TRUE(giveAway.Suicide && giveAway.MustCapture && giveAway.Illegal && giveAway.Promote);
    EXPECT_EQ(Preset(GameKind::Chess, 2).Shuffle, 960);
    EXPECT_TRUE(Preset(GameKind::Chess, 3).ReuseCaptured);
    EXPECT_TRUE(Preset(GameKind::Shogi, 0).ReuseCaptured);
    EXPECT_EQ(Preset(GameKind::Gomoku, 1).Name, "Fall Down");
    EXPECT_TRUE(Preset(GameKind::Gomoku, 1).Fall);
    EXPECT_EQ(Preset(GameKind::Gomoku, 1).SquareX, 7u);
    EXPECT_EQ(Preset(GameKind::Gomoku, 1).SquareY, 6u);
    EXPECT_EQ(Preset(GameKind::Gomoku, 2).LineSize, 3);
    EXPECT_EQ(Preset(GameKind::Jungle, 0).SquareY, 9u);
    EXPECT_EQ(Preset(GameKind::Explosion, 0).SquareX, 6u);
}

}  // namespace
}  // namespace tvx::rules
