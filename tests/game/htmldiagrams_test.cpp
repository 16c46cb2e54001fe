/*
 * Checks how games are turned into HTML diagram pages: page lists, templates, the navigation row,
 * captions, board markup and the files written to disk. Games are parsed from text built here and
 * handed as pointers to the page builder together with a set of template texts, and the pages are
 * then compared in memory by exact fragments. Those fragments are bounded by the punctuation of
 * the test templates, so changing a template here also changes what the assertions must cut out
 * and expect. The two markup tests go past the templates and feed positions directly, and the last
 * test runs the whole path in a temporary directory.
 */
#include "game/htmldiagrams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/pgnreader.h"
#include "game/writer.h"

namespace tvx::game {
namespace {

// Games read from game-file text.
struct Games {
    // G is constructed from *R and Host, so both must stay declared above it; destruction then
    // runs the other way round and G goes first.
    std::unique_ptr<rules::Rules> R = std::make_unique<rules::Rules>();
    GameHost Host;
    CurrentGame G{*R, Host};

    // The reader is needed just during this call, since what it reads stays in G. EXPECT is used
    // because the ASSERT macros return a void expression, which a constructor may not do.
    explicit Games(std::string_view text) {
        PgnReader reader(G);
        EXPECT_TRUE(reader.ReadGames(text, false));
    }
    // The pointers lead into G's own collection, so this object must outlive them and the
    // collection must not change while they are in use.
    std::vector<const TGame*> All() const {
        std::vector<const TGame*> out;
        for (int i = 0; i < G.Games.Count(); ++i)
            out.push_back(&G.Games.Game(i));
        return out;
    }
};

// The number goes into nearly every tag, so a page shows which game it took: Game(3, "1. d4") has
// the date 2024.01.03 and the description "Problem 3". It has to be a single digit, because the
// date supplies the leading zero itself. extraTags must end with a line break, as the "\n" after
// it makes the blank line before the moves.
std::string Game(int n, std::string_view moves, std::string_view extraTags = "") {
    const std::string k = std::to_string(n);
    return "[Event \"Event " + k + "\"]\n[Site \"Site " + k + "\"]\n[Date \"2024.01.0" + k +
           "\"]\n[Round \"1\"]\n[White \"White " + k + "\"]\n[Black \"Black " + k +
           "\"]\n[Result \"*\"]\n[Comment \"Problem " + k + "\"]\n" + std::string(extraTags) +
           "\n" + std::string(moves) + " *\n\n";
}

// Five games; the second starts from a position of its own.
std::string FiveGames() {
    // The rook's check on h8 needs the position given in the FEN tag, so game 2 also proves that a
    // page shows a game's own start position and not the usual one.
    return Game(1, "1. e4 e5") +
           Game(2, "1. Rh8+", "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n") +
           Game(3, "1. d4") + Game(4, "1. c4") + Game(5, "1. Nf3");
}

// Templates that show every placeholder plainly.
HtmlDiagramTexts PlainTexts(std::string pageList) {
    // The brackets, braces and angle brackets belong to the template and let a test cut a page
    // apart: a page reads "[1|First]{diagrams}<solutions>" and then its navigation. %Solution
    // stands for two things: the solution texts in the page template and the link to one of them
    // in the diagram template.
    HtmlDiagramTexts t;
    t.BaseName = "Set";
    t.PageTemplate = "[%Id|%Description]{%Diagrams}<%Solution>%Content";
    t.DiagramTemplate = "(%DiagramId:%DiagramDescription:%DiagramFEN:%Solution)";
    t.PageList = std::move(pageList);
    return t;
}

// The order of the files is kept, so comparing the names also checks that the pages come in
// sequence with index.html last.
std::vector<std::string> Names(const std::vector<HtmlFile>& files) {
    std::vector<std::string> names;
    for (const HtmlFile& f : files)
        names.push_back(f.Name);
    return names;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The literal is split because a hex escape takes in as many hex digits as follow it: written in
// one piece, "\x98e" would be read as a single, too large escape.
const std::string Solution =
    "\xC5\x98"
    "e\xC5\xA1"
    "en\xC3\xAD";  // UTF-8
const std::string StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Follows five games through a list asking for 2, 2 and 1 diagrams, so the games run out exactly
// with the last line. The middle page shows links in both directions, and the last page shows what
// is left out there.
TEST(HtmlDiagrams, FiveGamesOnThreePages) {
    Games games(FiveGames());
    ASSERT_EQ(games.G.Games.Count(), 5);
    // The second line has no tab: it keeps two diagrams.
    const auto files =
        MakeHtmlDiagramPages(games.All(), PlainTexts("First\t2\r\nSecond\nThird\t1\n"));
    // This has to be an ASSERT, since files[0] to files[3] are indexed below.
    ASSERT_EQ(Names(files), (std::vector<std::string>{"Set001.html", "Set002.html", "Set003.html",
                                                      "index.html"}));
    const std::string& p1 = files[0].Content;
    const std::string& p2 = files[1].Content;
    const std::string& p3 = files[2].Content;

    // Page 1: games 1 and 2, each with its description, position and link to its solution.
    EXPECT_EQ(p1.substr(0, p1.find('{')), "[1|First]");
    // The braces are part of the expected text, which proves that exactly two diagrams stand on
    // the page with nothing between them.
    EXPECT_TRUE(Has(p1, "{(1:Problem 1:" + StartFen + ":<a href=\"Set001.html#Solution1\">" +
                            Solution +
                            "</a>)(2:Problem 2:4k3/8/8/8/8/8/8/4K2R w K - 0 1:<a "
                            "href=\"Set001.html#Solution2\">" +
                            Solution + "</a>)}"))
        << p1;
    // Its solutions: anchor, heading, the game text in its HTML form and the caption.
    EXPECT_TRUE(Has(p1,
                    "<<a name=\"Solution1\"></a><h4>Diagram 1</h4>1. e4 e5 <b>\r\n\r\n</b> "
                    "White 1 - Black 1, Event 1, Site 1, 2024.01.01"))
        << p1;
    // The game text says Rh8+ and the page says Vh8+: pages print their own piece letters, so a
    // solution can't be compared with the move as it was typed.
    EXPECT_TRUE(Has(p1, "<a name=\"Solution2\"></a><h4>Diagram 2</h4>1. Vh8+ <b>"));

    // Page 2: games 3 and 4 with their solutions.
    EXPECT_EQ(p2.substr(0, p2.find('{')), "[2|Second]");
    // Diagram numbers start again at 1 on a new page, so game 3 is diagram 1 here. The anchors
    // stay distinct because a link also names its page file.
    EXPECT_TRUE(Has(p2, "(1:Problem 3:") && Has(p2, "(2:Problem 4:")) << p2;
    EXPECT_FALSE(Has(p2, "Problem 5"));
    EXPECT_TRUE(Has(p2, "<h4>Diagram 2</h4>1. c4 "));
    EXPECT_TRUE(Has(p2, "<a href=\"Set002.html#Solution2\">"));

    // Page 3, the last line: game 5, no link to a solution and no solutions.
    EXPECT_TRUE(Has(p3, "{(1:Problem 5:" + StartFen + ":)}<>")) << p3;

    // The navigation row of the middle page, counted from the last page down.
    auto link = [](int page, const std::string& text) {
        // The two zeros are fixed text, so this helper is right for page numbers below 10.
        return "<a href=\"Set00" + std::to_string(page) + ".html\">" + text + "</a>";
    };
    auto td = [](const std::string& content) {
        return "<td width=\"24\">" + content + "&nbsp;</td>";
    };
    // Page 2 of 3 shows three arrows up, a spacer, the numbers 3 to 1, a spacer and three arrows
    // down. The double arrows would go ten pages on, but stop at the ends here, at 3 and 1. The
    // spacers take the place of the dots that a longer row shows where numbers are missing.
    const std::string nav = "<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr>" +
                            td(link(3, "|&lt;")) + td(link(3, "&lt;&lt;")) + td(link(3, "&lt;")) +
                            td("&nbsp;") + td(link(3, "3")) + td("<b>2</b>") + td(link(1, "1")) +
                            td("&nbsp;") + td(link(1, "&gt;")) + td(link(1, "&gt;&gt;")) +
                            td(link(1, "&gt;|")) + "</tr></table>";
    // The comparison runs to the end of the page, so it also proves that nothing follows the
    // navigation.
    EXPECT_EQ(p2.substr(p2.find("<br/>")), "<br/>" + nav);

    // index.html forwards to the last page.
    const std::string& index = files[3].Content;
    EXPECT_TRUE(Has(index, "<meta http-equiv=\"refresh\" content=\"0; url=Set003.html\" />"));
    EXPECT_TRUE(Has(index, "charset=UTF-8"));
    EXPECT_TRUE(Has(index, "xml:lang=\"cs\" lang=\"cs\""));
    EXPECT_TRUE(Has(index, "<title>Redirection</title>"));
    EXPECT_TRUE(Has(index, "If it fails, you can follow this <a href=\"Set003.html\">link</a>"));
}

// The page is passed as an index from zero while the row and the file names count from one, so
// index 11 is page 12 and P012.html.
TEST(HtmlDiagrams, NavigationOfManyPagesShowsElevenNumbersAroundTheCurrentPage) {
    // 30 pages, page 12 (index 11): numbers 17 down to 7, both ends elided.
    const std::string nav = PageNavigation("P", 11, 30);
    auto count = [&nav](const std::string& part) {
        int n = 0;
        for (size_t at = nav.find(part); at != std::string::npos; at = nav.find(part, at + 1))
            ++n;
        return n;
    };
    // Nineteen cells: three arrows, the dots, the numbers 17 to 7, the dots and three arrows.
    EXPECT_EQ(count("<td"), 3 + 1 + 11 + 1 + 3);
    // From page 12 the arrows lead to the last page 30, ten pages on to 22 and one page on to 13.
    // The first number is 12 + 5 = 17.
    EXPECT_TRUE(Has(nav,
                    "<td width=\"24\"><a href=\"P030.html\">|&lt;</a>&nbsp;</td>"
                    "<td width=\"24\"><a href=\"P022.html\">&lt;&lt;</a>&nbsp;</td>"
                    "<td width=\"24\"><a href=\"P013.html\">&lt;</a>&nbsp;</td>"
                    "<td width=\"24\">...&nbsp;</td>"
                    "<td width=\"24\"><a href=\"P017.html\">17</a>&nbsp;</td>"))
        << nav;
    EXPECT_TRUE(Has(nav, "<td width=\"24\"><b>12</b>&nbsp;</td>"));
    // The lower end mirrors the upper one: 12 - 5 = 7 is the last number, and the arrows lead to
    // 11, to 12 - 10 = 2 and to 1.
    EXPECT_TRUE(Has(nav,
                    "<td width=\"24\"><a href=\"P007.html\">7</a>&nbsp;</td>"
                    "<td width=\"24\">...&nbsp;</td>"
                    "<td width=\"24\"><a href=\"P011.html\">&gt;</a>&nbsp;</td>"
                    "<td width=\"24\"><a href=\"P002.html\">&gt;&gt;</a>&nbsp;</td>"
                    "<td width=\"24\"><a href=\"P001.html\">&gt;|</a>&nbsp;</td>"))
        << nav;
    // On the first page the arrows that point to it are no links.
    const std::string first = PageNavigation("P", 0, 30);
    // Number 1 is in view, so no pages are left out at this end and a blank cell stands where the
    // dots would be.
    EXPECT_TRUE(Has(first,
                    "<td width=\"24\"><b>1</b>&nbsp;</td><td width=\"24\">&nbsp;&nbsp;</td>"
                    "<td width=\"24\">&gt;&nbsp;</td><td width=\"24\">&gt;&gt;&nbsp;</td>"
                    "<td width=\"24\">&gt;|&nbsp;</td>"))
        << first;
    // At the edge the window is moved and not cut: page 1 shows 11 down to 1, still eleven
    // numbers. The link text is part of the pattern because the double arrow leads to P011.html as
    // well (1 + 10).
    EXPECT_TRUE(Has(first, "<a href=\"P011.html\">11</a>"));
    EXPECT_FALSE(Has(first, "P012.html\">12"));
}

TEST(HtmlDiagrams, WhatAGameHoldsIsEscaped) {
    // Markup is placed in the tags, in the description and in the comments between moves, since
    // each of these reaches the page at a different spot. The doubled escapes in the White tag
    // give \" in the game text, which the reader turns into a plain quote. The percent signs in
    // the description matter because placeholders are replaced one after another, and a later
    // replacement also searches text that was inserted before it.
    const std::string text =
        "[Event \"<script>alert('e')</script>\"]\n[Site \"?\"]\n[Date \"?\"]\n[Round \"?\"]\n"
        "[White \"O'Neil & \\\"Sons\\\"\"]\n[Black \"<b>x</b>\"]\n[Result \"*\"]\n"
        "[Comment \"<img src=x onerror=alert(1)> %Content %Solution\"]\n\n"
        "{<script>alert(\"game\")</script>} 1. e4 {</i><a href=\"javascript:x\">} e5 *\n\n" +
        Game(2, "1. d4");
    Games games(text);
    // The second page is needed although it isn't looked at: the last page of a list carries no
    // solutions, so with one line the game text and the caption would be missing from files[0].
    auto texts = PlainTexts("One\t1\nTwo\t1\n");
    texts.DiagramTemplate = "(%DiagramDescription)";
    const auto files = MakeHtmlDiagramPages(games.All(), texts);
    ASSERT_EQ(files.size(), 3u);
    const std::string& page = files[0].Content;
    EXPECT_FALSE(Has(page, "<script")) << page;
    EXPECT_FALSE(Has(page, "<img")) << page;
    EXPECT_FALSE(Has(page, "<b>x")) << page;
    // The raw quote is part of the pattern: the comment's own link still appears as text, but with
    // its quote written as &quot;.
    EXPECT_FALSE(Has(page, "href=\"javascript")) << page;
    // The tag is shown as text, and its placeholders stay text too.
    EXPECT_TRUE(Has(page, "(&lt;img src=x onerror=alert(1)&gt; &#37;Content &#37;Solution)"))
        << page;
    EXPECT_TRUE(Has(page,
                    "<i>&lt;script&gt;alert(&quot;game&quot;)&lt;/script&gt;</i> 1. e4 "
                    "<i>&lt;/i&gt;&lt;a href=&quot;javascript:x&quot;&gt;</i> e5"))
        << page;
    // Site and Date are "?" and drop out of the caption. The closing ">" comes from the page
    // template, so the caption is the last thing among the solutions.
    EXPECT_TRUE(Has(page,
                    " O&#39;Neil &amp; &quot;Sons&quot; - &lt;b&gt;x&lt;/b&gt;, "
                    "&lt;script&gt;alert(&#39;e&#39;)&lt;/script&gt;><br/>"))
        << page;
}

TEST(HtmlDiagrams, FewerGamesThanPagesStopAfterTheLastGame) {
    // Three games for a list that asks for six: page A is full, page B gets one game and page C is
    // not written at all.
    Games games(Game(1, "1. e4") + Game(2, "1. d4") + Game(3, "1. c4"));
    const auto files = MakeHtmlDiagramPages(games.All(), PlainTexts("A\t2\nB\t2\nC\t2\n"));
    ASSERT_EQ(Names(files), (std::vector<std::string>{"Set001.html", "Set002.html", "index.html"}));
    // The page where the games ran out gets no solutions; it is not the last line, so its
    // diagram still links to where a solution would be.
    EXPECT_TRUE(Has(files[1].Content, "{(1:Problem 3:" + StartFen +
                                          ":<a href=\"Set002.html#Solution1\">" + Solution +
                                          "</a>)}<><br/><table"))
        << files[1].Content;
    EXPECT_TRUE(Has(files[0].Content, "<h4>Diagram 2</h4>"));
    // The navigation counts the page list's lines, written or not.
    EXPECT_TRUE(Has(files[1].Content, "<a href=\"Set003.html\">3</a>"));
    // The redirection goes to the last page that was written, which is 2, and not to the third
    // line of the list.
    EXPECT_TRUE(Has(files[2].Content, "url=Set002.html"));
}

TEST(HtmlDiagrams, OneLinePageListHasNoNavigation) {
    Games games(Game(1, "1. e4") + Game(2, "1. d4"));
    auto texts = PlainTexts("Only page");  // no tab, no line end: two diagrams
    const auto files = MakeHtmlDiagramPages(games.All(), texts);
    ASSERT_EQ(Names(files), (std::vector<std::string>{"Set001.html", "index.html"}));
    const std::string& page = files[0].Content;
    EXPECT_TRUE(Has(page, "[1|Only page]{(1:Problem 1:"));
    EXPECT_TRUE(Has(page, "(2:Problem 2:"));
    // The tail "<><br/>" is seven characters long: the template's empty solutions, then a bare
    // line break where a navigation row would follow.
    EXPECT_EQ(page.substr(page.size() - 7), "<><br/>");
}

TEST(HtmlDiagrams, MissingPageListWritesOnlyTheIndex) {
    Games games(Game(1, "1. e4"));
    auto texts = PlainTexts("");
    texts.PageListFound = false;
    const auto files = MakeHtmlDiagramPages(games.All(), texts);
    ASSERT_EQ(Names(files), (std::vector<std::string>{"index.html"}));
    // With no list there is no page to forward to, so the index names the text file in which the
    // list is expected: the base name with .txt.
    EXPECT_TRUE(Has(files[0].Content, "url=Set.txt"));
}

// The expected text shows the order of replacement. %Id goes first and gives "%Description|1|1";
// then the description goes in, and its own %Id stays because that step is over; last, %Content
// inside the description becomes "<br/>". Moving %Id behind %Description would change the result.
TEST(HtmlDiagrams, PlaceholdersAreReplacedInOrderAndInsertedTextIsNotSearchedAgain) {
    Games games(Game(1, "1. e4"));
    HtmlDiagramTexts texts;
    texts.BaseName = "B";
    // The description holds placeholders: its own is not searched again, the later ones are
    // (the author's text goes in as it is).
    texts.PageTemplate = "%Description|%Id|%Id";
    texts.PageList = "x %Description %Id %Content\t1";
    const auto files = MakeHtmlDiagramPages(games.All(), texts);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Content, "x %Description %Id <br/>|1|1");
}

TEST(HtmlDiagrams, PageListLines) {
    // The number after the tab carries over to lines that give none: "Two" has no tab and "Three"
    // has nothing behind it, so both keep 3. In " 5 diagrams" the blank and the words are passed
    // over, "\tx" has no number and keeps 5, and -1 is raised to 0. The mark at the start must not
    // become part of "One".
    const auto pages =
        ReadPageList("\xEF\xBB\xBFOne\t3\r\nTwo\nThree\t\nFour\t 5 diagrams\n\tx\nSix\t-1");
    ASSERT_EQ(pages.size(), 6u);
    const std::vector<std::pair<std::string, int>> expected = {
        {"One", 3}, {"Two", 3}, {"Three", 3}, {"Four", 5}, {"", 5}, {"Six", 0}};
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].Description, expected[i].first) << i;
        EXPECT_EQ(pages[i].Diagrams, expected[i].second) << i;
    }
    // With no earlier line to take a number from, the count starts at 2.
    EXPECT_EQ(ReadPageList("First").front().Diagrams, 2);
    EXPECT_TRUE(ReadPageList("").empty());
}

TEST(HtmlDiagrams, Captions) {
    struct Case {
        const char *White, *Black, *Event, *Site, *Date, *Caption;
    };
    const Case cases[] = {
        {"?", "?", "Open", "Prague", "2001.05.06", "Open, Prague, 2001.05.06"},
        {"Novak", "?", "?", "?", "?", "Novak - ?"},
        {"", "Svoboda", "", "Brno", "", " - Svoboda, Brno"},
        {"?", "?", "?", "?", "?", ""},
        {"?", "?", "", "", "1999.??.??", "1999.??.??"},
    };
    for (const Case& c : cases) {
        // A fresh game for each case, so that no tag is left over from the row before.
        TGame g;
        g.Tags.Set(TagWhite, c.White);
        g.Tags.Set(TagBlack, c.Black);
        g.Tags.Set(TagEvent, c.Event);
        g.Tags.Set(TagSite, c.Site);
        g.Tags.Set(TagDate, c.Date);
        EXPECT_EQ(GameCaption(g), c.Caption);
    }
}

std::string Img(const std::string& alt, const std::string& name, int w, int h) {
    return "<img alt=\"" + alt + "\" src=\"/F/" + name + ".png\" width=\"" + std::to_string(w) +
           "\" height=\"" + std::to_string(h) + "\" />";
}

TEST(HtmlDiagrams, MarkupOfASmallPosition) {
    // Tic Tac Toe: a first player's stone top left, a second player's in the middle, the
    // second player to move.
    auto r = std::make_unique<rules::Rules>();
    // Preset 2 of this kind is the 3 by 3 board that the expected markup below is laid out for.
    r->SetupGame(rules::GameKind::Gomoku, rules::Preset(rules::GameKind::Gomoku, 2));
    rules::Position p = r->Start;
    // SquareAt takes the column and then the row, both from zero with row 0 at the bottom, so (0,
    // 2) is the upper left square. The sign of a cell tells the player: 1 is the first, -1 the
    // second.
    p.Board[static_cast<size_t>(r->SquareAt(0, 2))] = 1;
    p.Board[static_cast<size_t>(r->SquareAt(1, 1))] = -1;
    p.SideToMove = 1;
    auto cell = [](const std::string& alt, const std::string& name) {
        return Img(alt, name, 40, 40);
    };
    auto rank = [](const std::string& name) { return Img("|", name, 20, 40); };
    auto file = [](const std::string& name) { return Img("-", name, 40, 20); };
    // The rows run from the top down inside a border of labels. A stone's image name joins the
    // player, the piece and the shade of the square: "waw" is the first player's on a light
    // square, "baw" the second player's. The alternative text gives the player by case, "A"
    // against "a". With the second player to move, the upper right corner is "rub" and not "ru".
    const std::string expected =
        Img("+", "lu", 20, 20) + file("au") + file("bu") + file("cu") + Img("+", "rub", 20, 20) +
        "<br />" + rank("3l") + cell("A", "waw") + cell("_", "b") + cell("_", "w") + rank("3r") +
        "<br />" + rank("2l") + cell("_", "b") + cell("a", "baw") + cell("_", "b") + rank("2r") +
        "<br />" + rank("1l") + cell("_", "w") + cell("_", "b") + cell("_", "w") + rank("1r") +
        "<br />" + Img("+", "ld", 20, 20) + file("ad") + file("bd") + file("cd") +
        Img("+", "rd", 20, 20) + "<br />";
    EXPECT_EQ(DiagramMarkup(*r, p), expected);

    // The first player to move marks the lower corner instead.
    p.SideToMove = 0;
    const std::string first = DiagramMarkup(*r, p);
    EXPECT_TRUE(Has(first, Img("+", "ru", 20, 20)) && Has(first, Img("+", "rdw", 20, 20)));
}

TEST(HtmlDiagrams, MarkupOfEveryKind) {
    using rules::GameKind;
    for (int k = 1; k < rules::GameKindCount; ++k) {
        const GameKind kind = GameKind(k);
        auto r = std::make_unique<rules::Rules>();
        r->SetupGame(kind, rules::Preset(kind, 0));
        const std::string markup = DiagramMarkup(*r, r->Start);
        const int w = r->Geo.Width, h = r->Geo.Height;
        int images = 0, rows = 0, unknown = 0;
        for (size_t at = markup.find("<img"); at != std::string::npos;
             at = markup.find("<img", at + 1))
            ++images;
        for (size_t at = markup.find("<br />"); at != std::string::npos;
             at = markup.find("<br />", at + 1))
            ++rows;
        for (size_t at = markup.find(Img("?", "", 40, 40)); at != std::string::npos;
             at = markup.find(Img("?", "", 40, 40), at + 1))
            ++unknown;
        SCOPED_TRACE(rules::KindName(kind));
        // The border adds a column on either side and a row above and below: a 3 by 3 board has 5
        // * 5 = 25 images in 5 rows.
        EXPECT_EQ(images, (w + 2) * (h + 2));
        EXPECT_EQ(rows, h + 2);
        // Only the Jungle's river lies inside the board without being part of it.
        EXPECT_EQ(unknown, kind == GameKind::Jungle ? 12 : 0);
    }
    // Draughts: the men stand on the dark squares; the light ones are empty light squares.
    auto r = std::make_unique<rules::Rules>();
    r->SetupGame(GameKind::Draughts, rules::Preset(GameKind::Draughts, 0));
    const std::string draughts = DiagramMarkup(*r, r->Start);
    // The left square of the top row is light and stays empty; the first man stands beside it. The
    // label "10l" shows that this preset has ten rows.
    EXPECT_TRUE(
        Has(draughts, Img("|", "10l", 20, 40) + Img("_", "w", 40, 40) + Img("p", "bpb", 40, 40)))
        << draughts;
    // The last letter of a name is the square's shade, so "pw.png" would be a man on a light
    // square.
    EXPECT_FALSE(Has(draughts, "pw.png"));
    // A wide board's columns "l" and "r" keep apart from the corners.
    r->SetupGame(GameKind::Gomoku, rules::Preset(GameKind::Gomoku, 0));
    // Column "l" is the twelfth, so a narrower board would not reach the name that could clash
    // with the left upper corner "lu".
    ASSERT_GE(r->Geo.Width, 12);
    const std::string gomoku = DiagramMarkup(*r, r->Start);
    EXPECT_TRUE(
        Has(gomoku, Img("-", "ku", 40, 20) + Img("-", "flu", 40, 20) + Img("-", "mu", 40, 20)));
    // The first and the last place found are the same, so the corner's image is not used a second
    // time for a column.
    EXPECT_EQ(gomoku.find("/F/lu.png"), gomoku.rfind("/F/lu.png"));
    // Shogi names its columns by number and its rows by letter; promoted pieces keep the "+".
    r->SetupGame(GameKind::Shogi, rules::Preset(GameKind::Shogi, 0));
    rules::Position shogi = r->Start;
    shogi.Board[static_cast<size_t>(r->SquareAt(4, 4))] = 12;  // a promoted pawn
    const std::string s = DiagramMarkup(*r, shogi);
    EXPECT_TRUE(Has(s, Img("-", "1u", 40, 20)) && Has(s, Img("|", "il", 20, 40)));
    EXPECT_TRUE(Has(s, Img("+P", "w+pw", 40, 40))) << s;
}

TEST(HtmlDiagrams, WritesBesideTheDocumentWithTheDefaultPageTemplate) {
    namespace fs = std::filesystem;
    // The process number keeps test programs that run side by side out of each other's directory.
    // Removing the directory first clears what an earlier run with the same number may have left.
    const fs::path dir = fs::temp_directory_path() / ("tvx_html_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "doc");
    fs::create_directories(dir / "Data");
    auto write = [](const fs::path& file, const std::string& text) {
        // The stream is a temporary and is closed at the end of the statement, so the file is
        // complete before it is read.
        std::ofstream(file, std::ios::binary) << text;
    };
    write(dir / "Data" / "Template.html", "default %Id %Diagrams");
    write(dir / "Data" / "Diagram.html", "[%DiagramId]");
    write(dir / "doc" / "My set.txt", "A\t1\nB\t1\n");
    Games games(Game(1, "1. e4") + Game(2, "1. d4"));

    // "My set.pgn" is not created: the games come from memory, and the path gives just the folder
    // and the base name for the list and the pages.
    HtmlDiagramJob job{dir / "doc" / "My set.pgn", dir / "Data"};
    HtmlDiagramResult result = WriteHtmlDiagrams(games.All(), job);
    EXPECT_TRUE(result.DefaultTemplate);
    EXPECT_TRUE(result.PageListFound);
    EXPECT_TRUE(result.Failed.empty());
    ASSERT_EQ(result.Written,
              (std::vector<std::string>{"My set001.html", "My set002.html", "index.html"}));
    auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(read(dir / "doc" / "My set002.html"), "default 2 [1]");
    // The blank in the file name has to be written as %20 in the address, while the name on disk
    // keeps it.
    EXPECT_TRUE(Has(read(dir / "doc" / "index.html"), "url=My%20set002.html"));

    // A template beside the document is the author's and wins.
    write(dir / "doc" / "Template.html", "own %Id");
    result = WriteHtmlDiagrams(games.All(), job);
    EXPECT_FALSE(result.DefaultTemplate);
    EXPECT_EQ(read(dir / "doc" / "My set001.html"), "own 1");

    // A page that cannot be written is reported; the others are still written.
    fs::remove(dir / "doc" / "My set001.html");
    // A directory of the same name makes opening the page for writing fail whatever rights the
    // user has. The page written earlier has to go first, since a directory can't be created over
    // a file.
    fs::create_directories(dir / "doc" / "My set001.html");
    int prompts = 0;
    result = WriteHtmlDiagrams(games.All(), job, [&prompts](const std::string&) {
        ++prompts;
        return false;
    });
    EXPECT_EQ(result.Failed, (std::vector<std::string>{"My set001.html"}));
    EXPECT_EQ(result.Written, (std::vector<std::string>{"My set002.html", "index.html"}));
    // The callback ran once, for the page that failed; its answer false ended the attempts at that
    // page without stopping the others.
    EXPECT_EQ(prompts, 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tvx::game
