#include "support/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvx::support {
namespace {

using Kind = TDParser::TokenKind;

std::vector<std::string> Tokens(std::string_view text, MessageList& messages) {
    TDParser p(text, messages);
    std::vector<std::string> out;
    for (auto t = p.Next(); t.Kind != Kind::End; t = p.Next()) {
        const char tag = t.Kind == Kind::Word     ? 'w'
                         : t.Kind == Kind::Number ? 'n'
                         : t.Kind == Kind::String ? 's'
                                                  : 'c';
        out.push_back(std::string(1, tag) + ":" + t.Text);
    }
    return out;
}

TEST(TDParser, TokensOfGameText) {
    MessageList m;
    EXPECT_EQ(Tokens("12. Nf3+ exd8=Q# P@e4 0-0 1/2-1/2 32-28 x23 $14 {c}", m),
              (std::vector<std::string>{"n:12", "c:.", "w:Nf3+", "w:exd8=Q#", "w:P@e4", "n:0",
                                        "w:-0", "n:1", "w:/2-1/2", "n:32", "w:-28", "w:x23", "c:$",
                                        "n:14", "c:{", "w:c", "c:}"}));
    EXPECT_EQ(Tokens("[White \"a \"\"b\"\" c\"]", m),
              (std::vector<std::string>{"c:[", "w:White", "s:a \"b\" c", "c:]"}));
    EXPECT_TRUE(m.Empty()) << m.Text();
}

TEST(TDParser, ProblemsWithLinesAndColumns) {
    MessageList m;
    // CR LF, CR and LF each end one line; '&' is no token; a string stops at its line's end.
    EXPECT_EQ(Tokens("e4\r\ne5&\rNf3\n\"open\nNc6", m),
              (std::vector<std::string>{"w:e4", "w:e5", "w:Nf3", "s:open", "w:Nc6"}));
    ASSERT_EQ(m.Count(), 2u);
    EXPECT_EQ(MessageList::Format(m.Messages()[0]),
              "[Error] (2, 3..3): Illegal character in input file: '&' ($26)");
    EXPECT_EQ(MessageList::Format(m.Messages()[1]), "[Error] (4, 1..5): Unterminated string");

    // The list stops at a hundred messages, the last one saying so.
    MessageList many;
    Tokens(std::string(150, '&'), many);
    ASSERT_EQ(many.Count(), MessageList::MaxMessages);
    EXPECT_EQ(many.Messages().back().Text, "Compilation terminated; too many errors");
    EXPECT_EQ(many.Messages()[98].Text, "Illegal character in input file: '&' ($26)");

    // Raw text for comments and tag values, counting the lines inside.
    MessageList raw;
    TDParser p("{a\nb} x", raw);
    EXPECT_TRUE(p.Next().Is('{'));
    bool found = false;
    EXPECT_EQ(p.RawUntil('}', found), "a\nb");
    EXPECT_TRUE(found);
    const auto x = p.Next();
    EXPECT_EQ(x.Line, 2);
    EXPECT_EQ(x.Column, 4);
    EXPECT_EQ(p.RawUntil('}', found), "");
    EXPECT_FALSE(found);

    // The rest of a line stops before its line break (CR or LF); a skip counts the lines it
    // steps over.
    TDParser q("; note {x\rNf3 ; y\r\n  e.p. e5", raw);
    EXPECT_TRUE(q.Next().Is(';'));
    EXPECT_EQ(q.RestOfLine(), " note {x");
    EXPECT_EQ(q.Next().Text, "Nf3");
    EXPECT_TRUE(q.Next().Is(';'));
    EXPECT_EQ(q.RestOfLine(), " y");
    EXPECT_TRUE(q.Rest().starts_with("\r\n  e.p."));
    q.Skip(8);
    const auto e5 = q.Next();
    EXPECT_EQ(e5.Text, "e5");
    EXPECT_EQ(e5.Line, 3);
    EXPECT_EQ(e5.Column, 8);
    EXPECT_EQ(q.RestOfLine(), "");
    EXPECT_TRUE(raw.Empty()) << raw.Text();
}

}  // namespace
}  // namespace tvx::support
