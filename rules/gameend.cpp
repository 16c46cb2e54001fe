/*
 * Decides whether a game is over, for what reason and in whose favour. GameEnd loads the position
 * into the rules object, tests repetition, then generates moves and judges by the moves left and
 * the two side sums, and last applies the length limits. For chess it also asks
 * InsufficientMaterial, which looks up signatures stored by BuildMaterialTable, so that table must
 * be built with the same keys and geometry first. A finished game is passed on as a verdict, which
 * ResultAfterEnd can turn into a result; the text functions only word the state.
 */
#include "rules/gameend.h"

#include <cstdlib>

#include "rules/rules.h"

namespace tvx::rules {

std::string_view GameEndName(int state) {
    static constexpr std::array<std::string_view, 11> Names = {
        "",       "No Piece", "Stalemate", "Moves Rep.",   "Position Rep.", "Draw by player",
        "Resign", "Time Up",  "Checkmate", "Low Material", "Unknown"};
    return state >= 0 && state < static_cast<int>(Names.size()) ? Names[state] : "";
}

std::string EndReasonText(GameKind kind, int lineSize, uint8_t state) {
    const bool lineGame = kind == GameKind::Gomoku;
    switch (state) {
        case EndCheckmate:
            if (lineGame) {
                static constexpr std::array<std::string_view, 7> Counts = {
                    "", "one", "two", "three", "four", "five", "six"};
                // Sizes 1 to 6 are spelled out and others stay digits: 5 gives "five in a row", 7
                // gives "7 in a row".
                const std::string count = lineSize > 0 && lineSize < static_cast<int>(Counts.size())
                                              ? std::string(Counts[static_cast<size_t>(lineSize)])
                                              : std::to_string(lineSize);
                return count + " in a row";
            }
            return "checkmate";
        case EndStalemate:
            return kind == GameKind::Chess || kind == GameKind::Shogi ? "stalemate"
                                                                      : "no moves left";
        case EndNoPiece:
            return lineGame ? "no moves left" : "no pieces left";
        case EndMovesRepetition:
            return "draw by the move-count rule";
        case EndPositionRepetition:
            return "draw by repetition";
        case EndLowMaterial:
            return "draw by lack of material";
        case EndDrawByPlayer:
            return "draw agreed";
        case EndResign:
            return "resignation";
        case EndTimeUp:
            return "time forfeit";
        default:
            return "";
    }
}

bool IsDecisive(uint8_t state, bool gomoku, bool draughtsOrJungle) {
    switch (state) {
        case EndNoPiece:
            return !gomoku;  // a full Gomoku board is a draw
        case EndStalemate:
            // Having no move loses in these two kinds; in the others it is a draw.
            return draughtsOrJungle;
        case EndResign:
        case EndCheckmate:
        case EndTimeUp:
            return true;
        default:
            return false;
    }
}

int ResultAfterEnd(int currentResult, const GameVerdict& verdict, int sideToMove) {
    // A result that is already set stands, so a later verdict cannot replace it.
    if (currentResult != ResultNone) return currentResult;
    if (!verdict.Decisive) return ResultDraw;
    const int winner = verdict.SideToMoveWins ? sideToMove : sideToMove ^ 1;
    return winner == 0 ? ResultWhiteWins : ResultBlackWins;
}

// Hashes piece counts, not placement: every piece uses its key on the same fixed square, and
// counts[c + 6] holds the number of code c. The key is multiplied by the count, because XORing it
// in once per piece would make two equal pieces cancel out. With mirror set the colours swap, so
// one pattern covers either side having the extra piece.
uint32_t Rules::MaterialSignature(const std::array<int, 13>& counts, bool mirror) const {
    const int s1 = Geo.SquareList[1];
    uint32_t signature = 0;
    for (int c = -6; c <= 6; ++c) {
        if (c == 0) continue;
        const uint64_t z = Keys.Piece(mirror ? -c : c, s1);
        const uint32_t high = static_cast<uint32_t>(z >> 32) & 0x7FFFFFFFu;
        signature ^= high * static_cast<uint32_t>(counts[c + 6]);
    }
    return signature;
}

void Rules::BuildMaterialTable() {
    MaterialTable.fill(0);
    if (Geo.Kind != GameKind::Chess) return;
    // King against king, and a king with a knight, a bishop or two knights against a king.
    std::array<int, 13> pattern{};
    auto store = [this, &pattern] {
        for (bool mirror : {false, true}) {
            const uint32_t s = MaterialSignature(pattern, mirror);
            // The low five bits choose the slot, while the whole signature is kept so that a
            // lookup can tell a real match from another signature sharing the slot.
            MaterialTable[s & 31] = static_cast<int32_t>(s);
        }
    };
    pattern[6 + 6] = 1;
    pattern[-6 + 6] = 1;
    store();
    pattern[2 + 6] = 1;
    store();
    // The pattern is reused between stores, so the knight must go before the bishop is added.
    pattern[2 + 6] = 0;
    pattern[3 + 6] = 1;
    store();
    pattern[3 + 6] = 0;
    pattern[2 + 6] = 2;
    store();
}

// Returns 0 when the material is not a known draw, 1 when it only scores as a draw, and 2 when it
// ends the game. A pawn or a third piece of one code rules out every stored pattern, so the scan
// stops early. By PieceValue alone a king and two knights make 350 + 2 * 237 = 824, over the 750
// bound and so 1, while a king and one knight make 587.
int Rules::InsufficientMaterial(const Position& p, int ownSum, int oppSum) const {
    if (Geo.Kind != GameKind::Chess) return 0;
    std::array<int, 13> counts{};
    for (int s = Geo.FirstSquare; s <= Geo.LastSquare; ++s) {
        const int cell = p.Board[s];
        if (cell == 0 || cell == OffBoard || std::abs(cell) > 6) continue;
        if (std::abs(cell) == 1) return 0;
        if (++counts[cell + 6] > 2) return 0;
    }
    const uint32_t s = MaterialSignature(counts, false);
    if (static_cast<uint32_t>(MaterialTable[s & 31]) != s) return 0;
    return ownSum >= 750 || oppSum >= 750 ? 1 : 2;
}

GameEndReport Rules::GameEnd(const Position& current, const Position& start, int drawScore,
                             const EndGameCall& endGame) {
    GameEndReport report;
    const GameKind kind = Geo.Kind;
    // 1. Work on the game's current position.
    CopyPosition(current, Current);
    const int side = Current.SideToMove;

    // 2-7. Repetition, moves and material; a finished check ends the examination early.
    bool settled = false;
    bool otherHasNothing = false;
    if (static_cast<int>(RepetitionCount()) >= InfoOf(kind).RepetitionLimit) {
        report.State = EndPositionRepetition;
        settled = true;
    } else {
        // Moves go into the object's own buffer so that the list in use on entry is not
        // overwritten; the pointer is put back once the counts are read.
        uint8_t* const callerList = List;
        List = OwnList.data();
        GenerateMoves();
        report.RootScore = Gen.StaticEval;
        LegalMoves(true);
        report.MovesLeft = Gen.GenMoveCount;
        List = callerList;
        const int ownSum = Gen.Sum[side];
        const int otherSum = Gen.Sum[side ^ 1];

        // A first guess only: the branches below can turn it into checkmate or another end.
        if (report.MovesLeft == 0) report.State = ownSum != 0 ? EndStalemate : EndNoPiece;
        // Explosion and Gomoku are left out because a side with nothing on the board can still
        // place a piece.
        const bool pieceGame = kind == GameKind::Draughts || kind == GameKind::Chess ||
                               kind == GameKind::Shogi || kind == GameKind::Jungle;
        if (pieceGame && otherSum == 0) {
            // The side that is not to move has nothing left: it is the one the end is about.
            otherHasNothing = true;
            report.State = EndNoPiece;
            report.MovesLeft = 0;
            settled = true;
        } else if (kind == GameKind::Chess || kind == GameKind::Shogi) {
            if (report.MovesLeft == 0) {
                if (Gen.InCheck[side]) report.State = EndCheckmate;
            } else if (ownSum < 1150 && otherSum < 1150 && !Geo.Opt.Illegal) {
                const int r = InsufficientMaterial(Current, ownSum, otherSum);
                // Both drawn cases change the score, but only 2 stops play.
                if (r != 0) report.RootScore = drawScore;
                if (r == 2) {
                    report.MovesLeft = 0;
                    report.State = EndLowMaterial;
                }
            }
        } else if (kind == GameKind::Gomoku && report.RootScore == -32766) {
            // This score means the opponent has already completed a line, so the side to move has
            // lost even if empty squares remain.
            report.State = EndCheckmate;
            report.MovesLeft = 0;
            settled = true;
        }
    }

    // 8. The length and no-progress limits override what was found so far.
    if (!settled) {
        // The game may run 511 plies from the start position; the 512th ends it. Settled ends skip
        // this test and keep their own reason.
        if (Current.Ply - start.Ply > 511 ||
            static_cast<int>(Current.LongDraw) >= Geo.LongDrawLimit) {
            report.State = EndMovesRepetition;
            report.MovesLeft = 0;
        }
    }
    if (report.State != GameGoesOn) report.MovesLeft = 0;

    // 9. The verdict goes to the turn flow.
    if (report.State != GameGoesOn && endGame) {
        GameVerdict verdict;
        // For example, a mated side to move gives SideToMoveWins false, but an opponent without
        // pieces gives true, and Suicide reverses both.
        verdict.Decisive = IsDecisive(report.State, kind == GameKind::Gomoku,
                                      kind == GameKind::Draughts || kind == GameKind::Jungle);
        // A decisive end goes against the side to move, or for it in Suicide games; the reverse
        // when the side that has nothing left is the one not to move.
        verdict.SideToMoveWins = verdict.Decisive && (Geo.Opt.Suicide != otherHasNothing);
        endGame(verdict);
    }
    return report;
}

}  // namespace tvx::rules
