// Move-generator counts against published perft figures (reference data written by others).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rules/perft.h"
#include "rules/positiontext.h"
#include "rules_fixture.h"

namespace tvx::rules {
namespace {

// Largest count a test runs; deeper figures are checked with tavlix-cli perft.
constexpr uint64_t NodeBudget = 120000;

std::string RefFile(const std::string& name) {
    return std::string(TVX_REFDATA_DIR) + "/perft/" + name;
}

// Cuts a line at the separator and trims blanks, tabs and the CR of CRLF files from each part.
// Inner empty parts stay as "", so later parts keep their index: "x ; 20;\r" gives "x", "20", "".
// An empty line gives no parts.
std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, separator)) {
        const size_t a = part.find_first_not_of(" \t\r");
        const size_t b = part.find_last_not_of(" \t\r");
        // An all-blank part has a == npos, and substr(npos) would throw, so it becomes "" here.
        parts.push_back(a == std::string::npos ? "" : part.substr(a, b - a + 1));
    }
    return parts;
}

struct Case {
    std::string fen;
    std::vector<uint64_t> counts;  // counts[d - 1] for depth d; 0 = not given
    int slot = 0;                  // chess preset
};

// Counts every depth of every case whose figure fits the budget.
void CheckCounts(const std::vector<Case>& cases, uint64_t budget = NodeBudget) {
    // A reference file that opens but yields no cases must fail, not pass with nothing compared.
    ASSERT_FALSE(cases.empty());
    auto r = std::make_unique<Rules>();
    int checked = 0;
    for (const Case& c : cases) {
        // Taken anew for each case, because reading a text writes its board size into opt.
        TGameOpt opt = Preset(GameKind::Chess, c.slot);
        size_t pos = 0;
        std::string messages;
        TextToPosition(*r, GameKind::Chess, opt, c.fen, pos, messages);
        ASSERT_EQ(messages, "") << c.fen;
        // The read has made the text's position current; this copy shows later whether counting
        // put it back.
        const Position start = r->Current;
        Perft perft(*r);
        for (size_t d = 1; d <= c.counts.size(); ++d) {
            // Uses continue, not break, because unknown depths may come before a known one, as in
            // {0, 0, 0, n}. With a budget of 20000, figures 20, 400, 8902 and 197281 run depths 1
            // to 3.
            if (c.counts[d - 1] == 0 || c.counts[d - 1] > budget) continue;
            EXPECT_EQ(perft.Count(static_cast<int>(d)), c.counts[d - 1]) << c.fen << " depth " << d;
            // The next depth counts from r->Current again, so a move not taken back would spoil
            // every later figure.
            EXPECT_TRUE(r->PositionsEqual(r->Current, start));
            ++checked;
        }
    }
    // Fails when the budget or missing figures filtered out every depth.
    EXPECT_GT(checked, 0);
}

// Returns the stream even when opening failed. The test itself has to check it, since GTEST_SKIP
// only returns from the function it stands in.
std::ifstream OpenOrSkip(const std::string& name) {
    std::ifstream in(RefFile(name));
    return in;
}

TEST(Perft, ChessPositions) {
    std::ifstream in = OpenOrSkip("perft_chess.txt");
    if (!in) GTEST_SKIP() << "reference data absent";
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        const auto parts = Split(line, ';');
        // Data lines are "fen;count;count...", where parts[i] is the figure for depth i. Lines
        // starting with # and lines without a figure are passed over.
        if (parts.size() < 2 || parts[0].empty() || parts[0][0] == '#') continue;
        Case c{parts[0], {}};
        for (size_t i = 1; i < parts.size(); ++i)
            c.counts.push_back(std::stoull(parts[i]));
        cases.push_back(c);
    }
    CheckCounts(cases);
}

TEST(Perft, ClassicSuite) {
    std::ifstream in = OpenOrSkip("perftsuite.epd");
    if (!in) GTEST_SKIP() << "reference data absent";
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        const auto parts = Split(line, ';');
        if (parts.size() < 2) continue;
        Case c{parts[0], {}};
        for (size_t i = 1; i < parts.size(); ++i) {
            // "D3 8902"
            const auto words = Split(parts[i], ' ');
            if (words.size() == 2 && words[0].size() == 2 && words[0][0] == 'D') {
                const size_t depth = static_cast<size_t>(words[0][1] - '0');
                // Grows the list only as far as needed: "D3 8902" alone gives {0, 0, 8902}, and
                // the zeros are skipped when counting. The length test above admits one-digit
                // depths only.
                if (c.counts.size() < depth) c.counts.resize(depth, 0);
                c.counts[depth - 1] = std::stoull(words[1]);
            }
        }
        cases.push_back(c);
    }
    CheckCounts(cases, 20000);
}

TEST(Perft, SpecialPositions) {
    std::ifstream in = OpenOrSkip("perft_chess_special.txt");
    if (!in) GTEST_SKIP() << "reference data absent";
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        const auto parts = Split(line, ';');
        if (parts.size() != 3 || parts[0].empty() || parts[0][0] == '#') continue;
        Case c{parts[0], {}};
        const size_t depth = std::stoul(parts[1]);
        // Each line is "fen;depth;count" with a single figure, so the shallower depths stay 0. The
        // depth must be at least 1 to index its own entry.
        c.counts.assign(depth, 0);
        c.counts[depth - 1] = std::stoull(parts[2]);
        cases.push_back(c);
    }
    CheckCounts(cases);
}

TEST(Perft, Variants) {
    std::ifstream in = OpenOrSkip("perft_chess_variants.txt");
    if (!in) GTEST_SKIP() << "reference data absent";
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        const auto parts = Split(line, ';');
        if (parts.size() < 3 || parts[0].empty() || parts[0][0] == '#') continue;
        std::string fen = parts[1];
        const size_t pocket = fen.find('[');
        // Pockets are not part of our position text: take only positions with empty ones.
        if (pocket != std::string::npos) {
            const size_t close = fen.find(']', pocket);
            // Only "[]" has its closing bracket right after the opening one; "[Qn]" or an unclosed
            // bracket drops the line. The erase below then removes just those two characters.
            if (close != pocket + 1) continue;
            fen.erase(pocket, 2);
        }
        // Any variant name other than crazyhouse selects preset 1.
        Case c{fen, {}, parts[0] == "crazyhouse" ? 3 : 1};
        // Our give-away rules treat en passant as a quiet move and our drop rules allow pawns
        // on every row, so only the depths before either can matter are compared.
        constexpr size_t Depths = 4;
        // parts[0] is the variant and parts[1] the position, so parts[i] belongs to depth i - 1
        // and the loop ends at parts[5], depth 4.
        for (size_t i = 2; i < parts.size() && i - 1 <= Depths; ++i) {
            c.counts.push_back(std::stoull(parts[i]));
        }
        cases.push_back(c);
    }
    CheckCounts(cases);
}

}  // namespace
}  // namespace tvx::rules
