/*
 * Pins the numbering of tags and annotations and the strings built from them. The first test looks
 * tags up in both directions and probes annotation numbers at the ends of their ranges. The second
 * renders marks, results and a tag pair and compares whole strings, spaces included.
 */
#include "game/tables.h"

#include <gtest/gtest.h>

namespace tvx::game {
namespace {

TEST(GameTables, TagAndAnnotationNumbering) {
    EXPECT_EQ(TagName(TagResult), "Result");
    EXPECT_EQ(TagName(TagTimeControl), "TimeControl");
    EXPECT_EQ(TagName(TagFEN), "FEN");
    EXPECT_EQ(TagName(TagPlyCount), "PlyCount");
    EXPECT_EQ(TagName(TagGameType), "GameType");
    EXPECT_EQ(TagName(TagSuicide), "Suicide");
    EXPECT_EQ(TagName(64), "");
    // Two tags sharing a name would fail here, because the name can lead back to just one number.
    for (int i = 0; i < TagCount; ++i)
        EXPECT_EQ(TagNumber(TagName(i)), i) << i;
    EXPECT_FALSE(TagNumber("result"));

    EXPECT_EQ(AnnotationText(0), "null annotation");
    EXPECT_EQ(AnnotationText(1), "good move (traditional \"!\")");
    EXPECT_EQ(AnnotationText(18), "White has a decisive advantage +-");
    EXPECT_EQ(AnnotationText(139), "Black has severe time control pressure");
    EXPECT_EQ(AnnotationText(164), "Black has adv. in no. pawns");
    EXPECT_EQ(AnnotationText(165), "");
    // 6 and 7 lie on either side of the border between the first two slots.
    EXPECT_EQ(MarkSlot(6), 0);
    EXPECT_EQ(MarkSlot(7), 1);
    EXPECT_EQ(MarkSlot(140), 2);
    EXPECT_FALSE(MarkSlot(-1));
    EXPECT_FALSE(MarkSlot(165));
}

TEST(GameTables, MarksInTheirThreeStylesAndResults) {
    // 145 has no short sign in the move list and falls back to its number; 14 in HTML falls back
    // to its full text. Slots holding 0 write nothing, and three of them leave out the italics
    // too.
    const struct {
        std::array<uint8_t, 3> Marks;
        MarkStyle Style;
        const char* Text;
    } cases[] = {
        {{1, 18, 145}, MarkStyle::MoveList, "! +- $145 "},
        {{1, 18, 145}, MarkStyle::Pgn, "$1 $18 $145 "},
        {{1, 19, 145}, MarkStyle::Html, "<i>! -+ RR </i>"},
        {{0, 14, 0}, MarkStyle::Html, "<i>White has a slight advantage </i>"},
        {{6, 0, 0}, MarkStyle::MoveList, "?! "},
        {{0, 0, 0}, MarkStyle::Html, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarksText(c.Marks, c.Style), c.Text);
    EXPECT_EQ(ResultText(2), "1/2-1/2");
    EXPECT_EQ(ResultText(2, true), "&frac12;-&frac12;");
    EXPECT_EQ(ResultText(0, true), "");
    EXPECT_EQ(ResultText(9), "*");
    std::string out;
    // Quotes and backslashes escaped as the file standard writes strings.
    WriteTagPair(out, "White", "A \"B\" C:\\x");
    EXPECT_EQ(out, "[White \"A \\\"B\\\" C:\\\\x\"]\r\n");
}

}  // namespace
}  // namespace tvx::game
