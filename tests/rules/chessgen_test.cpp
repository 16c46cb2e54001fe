#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "rules/chessquery.h"
#include "rules/positiontext.h"
#include "rules_fixture.h"

namespace tvx::rules {
namespace {

using testing::MakeRules;
using testing::PlacePieces;
using testing::Sq;

std::string Name(const Rules& r, int square) {
    const Coord c = r.SquareXY(square);
    return std::string(1, static_cast<char>('a' + c.X)) + std::to_string(c.Y + 1);
}

// The generated list as "e2e4"-style texts, with "=L" for promotions and "@" for drops.
std::vector<std::string> MoveTexts(Rules& r) {
    std::vector<std::string> texts;
    for (int i = 0; i < r.MoveCount(); ++i) {
        const PieceMove& m = r.PieceMoveAt(i);
        std::string t = m.Special == SpecialDrop
                            ? std::string(r.PieceLetter(std::abs(m.Piece))) + "@" + Name(r, m.To)
                            : Name(r, m.From) + Name(r, m.To);
        if (m.Special >= 2 && m.Special <= MaxPieceCode)
            t += "=" + std::string(r.PieceLetter(m.Special));
        texts.push_back(t);
    }
    return texts;
}

bool Has(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

std::array<uint8_t, 4> Castle(bool k, bool q, bool bk, bool bq) {
    return {static_cast<uint8_t>(k), static_cast<uint8_t>(q), static_cast<uint8_t>(bk),
            static_cast<uint8_t>(bq)};
}

TEST(ChessGen, StartPosition) {
    auto r = MakeRules(GameKind::Chess);
    r->GenerateMoves();
    EXPECT_EQ(r->MoveCount(), 20);
    EXPECT_EQ(r->Gen.Sum[0], r->Gen.Sum[1]);
    EXPECT_EQ(r->Gen.StaticEval, 10);  // equal sums plus the bonus for 20 moves
    EXPECT_EQ(r->Gen.InCheck, (std::array<uint8_t, 2>{0, 0}));
    EXPECT_EQ(r->Gen.CaptureFlag, 0);
    // The enemy's map: f6 is covered by the e7 and g7 pawns and the g8 knight.
    EXPECT_EQ(r->Gen.Attacks[1][Sq(*r, "f6")], 3);
    // Both maps when no moves are written: f3 by the e2 and g2 pawns and the g1 knight.
    r->WriteMoves = false;
    r->GenerateMoves();
    r->WriteMoves = true;
    EXPECT_EQ(r->Gen.Attacks[0][Sq(*r, "f3")], 3);
    EXPECT_EQ(r->Gen.Attacks[1][Sq(*r, "f6")], 3);
    EXPECT_TRUE(r->PositionsEqual(r->Current, r->Start));
    EXPECT_EQ(r->CurrentSteps, r->Geo.Steps[0]);
}

TEST(ChessGen, MustCaptureKeepsOnlyCapturesFoundAfterQuietMoves) {
    // The bishop on c1 is walked last, after the pawns wrote their quiet moves.
    auto board = [](Rules& r) {
        PlacePieces(r, {{"a1", 4},
                        {"b1", 2},
                        {"c1", 3},
                        {"e1", 6},
                        {"a2", 1},
                        {"c2", 1},
                        {"d2", 1},
                        {"b2", -2},
                        {"e8", -6}});
    };
    auto suicide = MakeRules(GameKind::Chess, 1);
    board(*suicide);
    suicide->GenerateMoves();
    EXPECT_EQ(MoveTexts(*suicide), (std::vector<std::string>{"c1b2"}));
    EXPECT_EQ(suicide->Gen.CaptureFlag, 2);

    auto standard = MakeRules(GameKind::Chess);
    board(*standard);
    standard->GenerateMoves();
    EXPECT_GT(standard->MoveCount(), 10);
    EXPECT_TRUE(Has(MoveTexts(*standard), "c1b2"));
    EXPECT_EQ(standard->Gen.CaptureFlag, 1);

    // No capture at all: every move stays.
    PlacePieces(*suicide, {{"e1", 6}, {"a2", 1}, {"e8", -6}});
    suicide->GenerateMoves();
    EXPECT_EQ(suicide->MoveCount(), 2 + 5);  // a3, a4 and the king's five steps
}

TEST(ChessGen, PromotionCapturesInOrderAndKingFirstWhenIllegal) {
    auto r = MakeRules(GameKind::Chess);
    PlacePieces(*r, {{"e1", 6}, {"h8", -6}, {"a7", 1}, {"a8", -4}, {"b8", -2}});
    r->GenerateMoves();
    std::vector<std::string> pawn;
    for (const std::string& t : MoveTexts(*r)) {
        if (t.rfind("a7", 0) == 0) pawn.push_back(t);
    }
    EXPECT_EQ(pawn, (std::vector<std::string>{"a7b8=Q", "a7b8=R", "a7b8=B", "a7b8=N"}));
    EXPECT_EQ(r->Gen.PromotionFlag, 2);

    auto suicide = MakeRules(GameKind::Chess, 1);
    PlacePieces(*suicide, {{"e1", 6}, {"h8", -6}, {"a7", 1}, {"a8", -4}, {"b8", -2}});
    suicide->GenerateMoves();
    EXPECT_EQ(MoveTexts(*suicide),
              (std::vector<std::string>{"a7b8=K", "a7b8=Q", "a7b8=R", "a7b8=B", "a7b8=N"}));

    // Without promotion the pawn just reaches the last row.
    TGameOpt o = Preset(GameKind::Chess, 0);
    o.Promote = false;
    auto plain = MakeRules(GameKind::Chess, o);
    PlacePieces(*plain, {{"e1", 6}, {"h8", -6}, {"a7", 1}});
    plain->GenerateMoves();
    EXPECT_TRUE(Has(MoveTexts(*plain), "a7a8"));
}

TEST(ChessGen, EnPassantOnlyWithTheSquareSet) {
    auto r = MakeRules(GameKind::Chess);
    PlacePieces(*r, {{"e1", 6}, {"e8", -6}, {"e5", 1}, {"d5", -1}});
    r->GenerateMoves();
    EXPECT_FALSE(Has(MoveTexts(*r), "e5d6"));
    r->Current.EpSquare = static_cast<uint8_t>(Sq(*r, "d6"));
    r->ComputeKey(r->Current);
    r->GenerateMoves();
    EXPECT_TRUE(Has(MoveTexts(*r), "e5d6"));
}

TEST(ChessGen, Castling) {
    auto r = MakeRules(GameKind::Chess);
    struct Case {
        std::vector<std::pair<const char*, int>> extra;
        bool kingSide, queenSide;
    };
    const std::vector<Case> cases = {
        {{}, true, true},
        {{{"g8", -4}}, false, true},  // g1 attacked
        {{{"f8", -4}}, false, true},  // f1 attacked: the step is refused
        {{{"d8", -4}}, true, false},  // d1 attacked
        {{{"c8", -4}}, true, false},  // c1 attacked
        {{{"b8", -4}}, true, true},   // b1 may be attacked
        {{{"b1", 2}}, true, false},   // but must be empty
        {{{"g1", 2}}, false, true},
        {{{"e8", -4}, {"a8", -6}}, false, false},  // in check
    };
    for (const Case& c : cases) {
        std::vector<std::pair<const char*, int>> pieces = {{"e1", 6}, {"a1", 4}, {"h1", 4}};
        bool blackKing = false;
        for (const auto& p : c.extra)
            blackKing |= p.second == -6;
        if (!blackKing) pieces.push_back({"h5", -6});
        pieces.insert(pieces.end(), c.extra.begin(), c.extra.end());
        Position p;
        p.Board = r->EmptyBoard;
        for (const auto& [name, code] : pieces)
            p.Board[Sq(*r, name)] = static_cast<int8_t>(code);
        p.Castling = Castle(true, true, false, false);
        r->ComputeKey(p);
        r->CopyPosition(p, r->Current);
        r->GenerateMoves();
        const auto texts = MoveTexts(*r);
        const std::string where = c.extra.empty() ? "none" : c.extra[0].first;
        EXPECT_EQ(Has(texts, "e1g1"), c.kingSide) << where;
        EXPECT_EQ(Has(texts, "e1c1"), c.queenSide) << where;
    }

    // Black castles through f8 toward h8 only when f8 is free of attack too.
    PlacePieces(*r, {{"e8", -6}, {"h8", -4}, {"a8", -4}, {"e1", 6}, {"f1", 4}}, 1,
                Castle(false, false, true, true));
    r->GenerateMoves();
    EXPECT_FALSE(Has(MoveTexts(*r), "e8g8"));
    EXPECT_TRUE(Has(MoveTexts(*r), "e8c8"));
}

TEST(ChessGen, IllegalMakesTheKingAnOrdinaryPiece) {
    auto r = MakeRules(GameKind::Chess, 1);
    TGameOpt o = Preset(GameKind::Chess, 1);
    o.MustCapture = false;  // so that quiet king steps stay listed next to captures
    r->SetupGame(GameKind::Chess, o);
    PlacePieces(*r, {{"e1", 6}, {"a1", 4}, {"h1", 4}, {"e8", -4}, {"h5", -6}}, 0,
                Castle(true, true, false, false));
    r->GenerateMoves();
    const auto texts = MoveTexts(*r);
    EXPECT_TRUE(Has(texts, "e1e2"));  // onto an attacked square
    EXPECT_TRUE(Has(texts, "e1g1"));  // castling out of check
    EXPECT_EQ(r->Gen.InCheck, (std::array<uint8_t, 2>{0, 0}));
    r->LegalMoves(false);
    EXPECT_EQ(r->MoveCount(), static_cast<int>(texts.size()));  // nothing is filtered
}

TEST(ChessGen, CrazyhouseDropsFollowTheSquareListPerSide) {
    auto r = MakeRules(GameKind::Chess, 3);
    PlacePieces(*r, {{"e1", 6}, {"e8", -6}});
    r->Current.CapturedOf(-2) = 1;  // side 0 holds a knight
    r->Current.CapturedOf(2) = 1;   // side 1 holds a knight
    r->GenerateMoves();
    std::vector<int> drops;
    for (int i = 0; i < r->MoveCount(); ++i) {
        if (r->PieceMoveAt(i).Special == SpecialDrop) drops.push_back(r->PieceMoveAt(i).To);
    }
    std::vector<int> expected;
    for (int k = 0; k < r->Geo.SquareCount; ++k) {
        const int s = r->Geo.SquareList[k];
        if (r->Current.Board[s] == 0) expected.push_back(s);
    }
    EXPECT_EQ(drops, expected);
    // Material in hand counts twice for a single piece: 237 * 2 + 100 beyond the board.
    const int withHand = r->Gen.Sum[0];
    r->Current.CapturedOf(-2) = 0;
    r->GenerateMoves();
    EXPECT_EQ(withHand - r->Gen.Sum[0], 2 * 237 + 100);

    r->Current.CapturedOf(-2) = 1;
    r->SwitchSide();
    r->GenerateMoves();
    drops.clear();
    for (int i = 0; i < r->MoveCount(); ++i) {
        if (r->PieceMoveAt(i).Special == SpecialDrop) drops.push_back(r->PieceMoveAt(i).To);
    }
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(drops, expected);
    EXPECT_LT(r->PieceMoveAt(r->MoveCount() - 1).Piece, 0);
}

TEST(ChessGen, LegalMovesAndCheckMarks) {
    auto r = MakeRules(GameKind::Chess);
    // Back-rank mate: the black king on g8 behind its pawns, a white rook on a8.
    PlacePieces(*r, {{"g8", -6}, {"f7", -1}, {"g7", -1}, {"h7", -1}, {"a8", 4}, {"g1", 6}}, 1);
    r->GenerateMoves();
    r->LegalMoves(false);
    EXPECT_EQ(r->MoveCount(), 0);
    EXPECT_EQ(r->Gen.InCheck[1], 1);

    // The mating move, a checking move and a quiet move.
    PlacePieces(*r,
                {{"g8", -6}, {"f7", -1}, {"g7", -1}, {"h7", -1}, {"a1", 4}, {"g1", 6}, {"c1", 3}});
    r->GenerateMoves();
    r->LegalMoves(false);
    struct Case {
        const char *from, *to;
        int mark;
    };
    for (const Case& c :
         {Case{"a1", "a8", 2}, Case{"c1", "h6", 0}, Case{"a1", "a2", 0}, Case{"c1", "b2", 0}}) {
        int index = -1;
        for (int i = 0; i < r->MoveCount(); ++i) {
            if (r->PieceMoveAt(i).From == Sq(*r, c.from) && r->PieceMoveAt(i).To == Sq(*r, c.to))
                index = i;
        }
        ASSERT_GE(index, 0) << c.from << c.to;
        const Position saved = r->Current;
        uint8_t* move = r->MoveAt(index);
        r->MakeMove(move);
        r->SwitchSide();
        r->CheckMark(move, true);
        EXPECT_EQ(r->PieceMoveAt(index).Mark, c.mark) << c.from << c.to;
        r->CheckMark(move, false);
        EXPECT_EQ(r->PieceMoveAt(index).Mark, c.mark == 2 ? 1 : c.mark) << c.from << c.to;
        r->CopyPosition(saved, r->Current);
    }

    // The root hook sees the filtered list.
    int hookSaw = -1;
    r->RootInfo = [&hookSaw](Rules& rules) { hookSaw = rules.MoveCount(); };
    r->GenerateMoves();
    r->LegalMoves(false);
    EXPECT_EQ(hookSaw, -1);
    const int legal = r->MoveCount();
    r->GenerateMoves();
    r->LegalMoves(true);
    EXPECT_EQ(hookSaw, legal);
    r->RootInfo = nullptr;

    // The bishop is pinned by the rook; d2 is covered by the knight.
    PlacePieces(*r, {{"e1", 6}, {"e2", 3}, {"e8", -4}, {"a8", -6}, {"b3", -2}});
    r->GenerateMoves();
    r->LegalMoves(false);
    std::vector<std::string> texts = MoveTexts(*r);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"e1d1", "e1f1", "e1f2"}));
}

namespace {

// The boards of the random-game comparisons: presets on the standard board and a smaller one.
struct RandomBoard {
    int slot;
    uint32_t width, height;
    std::unique_ptr<Rules> Make() const {
        return MakeRules(GameKind::Chess, testing::Sized(GameKind::Chess, slot, width, height));
    }
};
constexpr RandomBoard RandomBoards[] = {{0, 8, 8}, {2, 8, 8}, {3, 8, 8}, {0, 6, 7}};

}  // namespace

// The legality filter (pins found from the king, the king's own moves as generated) keeps
// exactly the moves that making each move and generating again allows, in the same order: in
// random games of the presets, on a smaller board, and with two kings of a side.
TEST(ChessGen, LegalMovesMatchGeneratingAfterEveryMove) {
    for (const RandomBoard c : RandomBoards) {
        auto r = c.Make();
        EXPECT_GT(testing::CompareLegalityOverRandomGames(*r, 11 + c.slot, 6, 100), 300)
            << "preset " << c.slot;
    }
    auto r = MakeRules(GameKind::Chess);
    // The front king steps off the file and uncovers the rear one; the knight blocks or not.
    const std::vector<std::pair<std::vector<std::pair<const char*, int>>, int>> positions = {
        {{{"e1", 6}, {"e3", 6}, {"e8", -4}, {"a8", -6}, {"d5", 2}, {"c6", -3}}, 0},
        {{{"e1", 6}, {"e3", 6}, {"e8", -4}, {"a8", -6}, {"d5", 2}}, 1},
        // Kings on the edge files beside pieces on the far edge, which an attack test through
        // square numbers must not wrap around to; a rook's ray along the king's rank.
        {{{"h4", 6}, {"a5", -1}, {"a3", -2}, {"a6", -3}, {"c8", -6}}, 0},
        {{{"a5", 6}, {"h4", -1}, {"h6", -2}, {"b1", -4}, {"g8", -6}, {"h5", 1}}, 0},
    };
    for (const auto& [pieces, side] : positions) {
        PlacePieces(*r, pieces, side);
        const std::vector<std::string> legal = testing::LegalByGeneration(*r);
        EXPECT_EQ(testing::LegalByFilter(*r), legal);
        EXPECT_EQ(testing::LegalByListing(*r).first, testing::WithoutPriority(legal));
    }
}

// The search's early test for a move that left the mover's king attacked: never a king the
// generation of the position reached would not flag, in random games of the presets and on a
// smaller board; a king next to the enemy king is left to the generation, which lets the
// enemy king take it only when nothing defends it.
TEST(ChessGen, KingSurelyCapturableOnlyWhereTheGenerationFlagsCheck) {
    for (const RandomBoard c : RandomBoards) {
        auto r = c.Make();
        EXPECT_GT(testing::CompareKingCaptureOverRandomGames(*r, 5 + c.slot, 4, 80), 150)
            << "preset " << c.slot;
    }
    auto r = MakeRules(GameKind::Chess);
    struct Built {
        std::vector<std::pair<const char*, int>> pieces;
        bool capturable, flagged;
    };
    const Built positions[] = {
        // A rook on the king's file; a knight's jump; a pawn's capture.
        {{{"e4", 6}, {"e8", -4}, {"a8", -6}}, true, true},
        {{{"e4", 6}, {"f6", -2}, {"a8", -6}}, true, true},
        {{{"e4", 6}, {"d5", -1}, {"a8", -6}}, true, true},
        // A black pawn attacks toward rank 1, not back toward e4 from d3.
        {{{"e4", 6}, {"d3", -1}, {"a8", -6}}, false, false},
        // The kings side by side: the white king stands defended by its pawn, so the black king
        // may not take it; undefended, it may. Either way the early test leaves it open.
        {{{"e4", 6}, {"d3", 1}, {"e5", -6}}, false, false},
        {{{"e4", 6}, {"e5", -6}}, false, true},
        // A rook attacks the king beside the enemy king: left to the generation too.
        {{{"e4", 6}, {"d3", 1}, {"e5", -6}, {"a4", -4}}, false, true},
    };
    for (const Built& b : positions) {
        PlacePieces(*r, b.pieces, 0);
        EXPECT_EQ(r->KingSurelyCapturable(0), b.capturable) << b.pieces[1].first;
        EXPECT_EQ(testing::GenerationFlagsCheck(*r, 0), b.flagged) << b.pieces[1].first;
    }
}

// Ranks read with one load (runs of neighbouring cells) generate exactly as the squares read
// one by one: random games on boards whose ranks are runs (8 and 16 files) and on one whose
// are not (6 files).
TEST(ChessGen, RanksReadAtOnceGenerateAsSquaresReadOneByOne) {
    struct Case {
        uint32_t width, height;
        bool runs;
    };
    for (const Case c : {Case{8, 8, true}, Case{16, 8, true}, Case{6, 7, false}}) {
        const TGameOpt opt = testing::Sized(GameKind::Chess, 0, c.width, c.height);
        auto fast = MakeRules(GameKind::Chess, opt);
        auto slow = MakeRules(GameKind::Chess, opt);
        const auto& runs = fast->Geo.RunCell;
        EXPECT_EQ(std::any_of(runs.begin(), runs.end(), [](int cell) { return cell >= 0; }), c.runs)
            << c.width;
        slow->Geo.RunCell.fill(-1);
        support::Random rng(c.width);
        for (int ply = 0; ply < 120; ++ply) {
            fast->GenerateMoves();
            slow->CopyPosition(fast->Current, slow->Current);
            slow->GenerateMoves();
            const int count = fast->MoveCount();
            ASSERT_EQ(count, slow->MoveCount()) << c.width << " ply " << ply;
            EXPECT_TRUE(std::equal(fast->MoveAt(0), fast->MoveAt(count), slow->MoveAt(0)))
                << c.width << " ply " << ply;
            EXPECT_EQ(fast->Gen.StaticEval, slow->Gen.StaticEval) << c.width << " ply " << ply;
            EXPECT_EQ(fast->Gen.InCheck, slow->Gen.InCheck) << c.width << " ply " << ply;
            if (count == 0) break;
            fast->MakeMove(fast->MoveAt(static_cast<int>(rng.Next(static_cast<uint32_t>(count)))));
            fast->SwitchSide();
        }
    }
}

TEST(ChessGen, MovePriorityKeys) {
    auto r = MakeRules(GameKind::Chess);
    PlacePieces(*r,
                {{"e1", 6}, {"h8", -6}, {"d4", 1}, {"c5", -5}, {"a1", 5}, {"a7", -1}, {"a8", -4}});
    r->GenerateMoves();
    auto priority = [&r](const char* from, const char* to) {
        for (int i = 0; i < r->MoveCount(); ++i) {
            const PieceMove& m = r->PieceMoveAt(i);
            if (m.From == Sq(*r, from) && m.To == Sq(*r, to))
                return static_cast<int>(m.MovePriority);
        }
        return -1;
    };
    EXPECT_EQ(priority("d4", "c5"), 128 + 876 / 32);  // capture, square not attacked
    EXPECT_EQ(priority("a1", "a7"), 128 - 24);  // capture of a defended pawn: (100 - 876) / 32
    EXPECT_EQ(priority("d4", "d5"), 127 - 2 * 1 - 100 / 32);  // quiet onto an attacked square
    EXPECT_EQ(priority("e1", "f2"), 2 + 127 - 1);  // quiet: centrality(f2) + 127 - centrality(e1)
    EXPECT_EQ(r->Gen.MaxPriority, 128 + 876 / 32);
}

}  // namespace
}  // namespace tvx::rules

namespace tvx::rules {
namespace {

// Every question a ChessQuery answers, asked at r.Current and compared with the full listing
// the legality filter makes. Returns false after reporting the first difference.
bool QueryAnswersAsTheListing(Rules& r, const std::string& where) {
    const std::vector<std::string> listed = testing::WithoutPriority(testing::LegalByFilter(r));
    const bool inCheck = r.Gen.InCheck[r.Current.SideToMove] != 0;
    ChessQuery query(r);
    if (!query.Covered()) {
        ADD_FAILURE() << where << ": not covered";
        return false;
    }
    const auto bytes = [](const PieceMove& m) {
        return std::string(reinterpret_cast<const char*>(&m), sizeof m);
    };
    const int n = static_cast<int>(listed.size());
    bool same = query.InCheck() == inCheck && query.HasMove() == (n > 0);
    PieceMove m;
    for (int i = 0; i < n && same; ++i)
        same = query.MoveAt(i, m) && bytes(m) == listed[static_cast<size_t>(i)];
    same = same && !query.MoveAt(n, m);
    // Each listed move's piece kind onto its square, and the king anywhere.
    std::vector<std::pair<int, int>> asked;
    for (const std::string& text : listed) {
        PieceMove l;
        std::memcpy(&l, text.data(), sizeof l);
        asked.emplace_back(std::abs(l.Piece), l.To);
    }
    asked.emplace_back(6, -1);
    for (const auto& [code, to] : asked) {
        if (!same) break;
        std::array<IndexedMove, ChessQuery::MaxFound> found;
        const int count = query.MovesTo(code, to, found);
        std::vector<std::pair<int, std::string>> expected, actual;
        for (int i = 0; i < n; ++i) {
            PieceMove l;
            std::memcpy(&l, listed[static_cast<size_t>(i)].data(), sizeof l);
            if (std::abs(l.Piece) == code && (to < 0 || l.To == to))
                expected.emplace_back(i, bytes(l));
        }
        for (int i = 0; i < count; ++i)
            actual.emplace_back(found[static_cast<size_t>(i)].Index,
                                bytes(found[static_cast<size_t>(i)].Move));
        same = expected == actual;
    }
    if (!same) ADD_FAILURE() << where << ": the query differs from the listing";
    return same;
}

// Asks every question at every position of the move tree below r.Current to `depth`.
int CompareQueriesOverTree(Rules& r, int depth, const std::string& where) {
    if (!QueryAnswersAsTheListing(r, where)) return -1000000;
    if (depth == 0) return 1;
    r.GenerateMoves();
    r.LegalMoves(false);
    std::vector<PieceMove> moves;
    for (int i = 0; i < r.MoveCount(); ++i)
        moves.push_back(r.PieceMoveAt(i));
    int positions = 1;
    const Position saved = r.Current;
    for (const PieceMove& m : moves) {
        r.MakeMove(MoveBytes(m));
        r.SwitchSide();
        positions += CompareQueriesOverTree(r, depth - 1, where);
        r.CopyPosition(saved, r.Current);
    }
    return positions;
}

// The board's cells compared sixteen at a time give the sets the comparison eight at a time
// gives: random boards of chess and Shogi codes laid out with room between the ranks.
TEST(ChessGen, RanksReadInWordsAndInPairsAgree) {
    support::Random rng(7);
    std::array<int8_t, 8 * 10> cells{};
    for (int round = 0; round < 200; ++round) {
        for (int8_t& cell : cells)
            cell = static_cast<int8_t>(static_cast<int>(rng.Next(35)) - 17);
        const board8::Ranks pairs(cells.data(), 10);
        const board8::WordRanks words(cells.data(), 10);
        ASSERT_EQ(pairs.Side0(), words.Side0()) << round;
        ASSERT_EQ(pairs.Side1(), words.Side1()) << round;
        for (int code = -17; code <= 17; ++code)
            ASSERT_EQ(pairs.Equal(static_cast<int8_t>(code)),
                      words.Equal(static_cast<int8_t>(code)))
                << round << " code " << code;
    }
}

// The questions a game file's reader and writer ask of chess positions (the move at an index,
// the moves of a piece kind onto a square, check, whether a move exists) get the answers the
// full listing gives: along random games, and through the move trees of positions rich in
// pins, checks, en passant, castling and promotions.
TEST(ChessGen, QueriesAnswerAsTheListing) {
    {
        auto r = MakeRules(GameKind::Chess);
        int compared = 0;
        testing::PlayRandomGames(*r, 29, 6, 120, [&](int g, int ply) {
            ++compared;
            return QueryAnswersAsTheListing(
                *r, "game " + std::to_string(g) + " ply " + std::to_string(ply));
        });
        EXPECT_GT(compared, 300);
    }
    std::vector<std::pair<std::string, int>> positions = {
        // En passant would uncover the king along its rank; a pinned pawn may take the pinner.
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 3},
        {"4k3/8/8/8/1b6/2P5/8/4K3 w - - 0 1", 3},
        // Promotions, with captures, and a king in check by a pawn that promotes.
        {"r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq - 0 1", 2},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
    };
    std::ifstream reference(std::string(TVX_REFDATA_DIR) + "/perft/perft_chess.txt");
    for (std::string line; std::getline(reference, line);) {
        if (!line.empty() && line[0] != '#')
            positions.emplace_back(line.substr(0, line.find(';')), 2);
    }
    for (const auto& [fen, depth] : positions) {
        auto r = std::make_unique<Rules>();
        TGameOpt opt = Preset(GameKind::Chess, 0);
        size_t pos = 0;
        std::string messages;
        TextToPosition(*r, GameKind::Chess, opt, fen, pos, messages);
        ASSERT_EQ(messages, "") << fen;
        EXPECT_GT(CompareQueriesOverTree(*r, depth, fen), 10) << fen;
    }
}

}  // namespace
}  // namespace tvx::rules
