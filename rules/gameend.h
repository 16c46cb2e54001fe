#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "rules/gamekind.h"

namespace tvx::rules {

// Why a game ended. The value is stored with the game, so these are plain byte constants.
inline constexpr uint8_t GameGoesOn = 0;
inline constexpr uint8_t EndNoPiece = 1;
inline constexpr uint8_t EndStalemate = 2;
inline constexpr uint8_t EndMovesRepetition = 3;  // no-progress or length limit
inline constexpr uint8_t EndPositionRepetition = 4;
inline constexpr uint8_t EndDrawByPlayer = 5;
inline constexpr uint8_t EndResign = 6;
inline constexpr uint8_t EndTimeUp = 7;
inline constexpr uint8_t EndCheckmate = 8;
inline constexpr uint8_t EndLowMaterial = 9;
inline constexpr uint8_t EndUnknown = 10;

// The names shown to the user, indexed by the state ("" for a game that goes on).
std::string_view GameEndName(int state);

// Why a game ended, in the game's words ("checkmate", "five in a row", "draw by repetition",
// "time forfeit", ...), for an end state of a game of a kind (a line game's line size names its
// lines); "" for a game that goes on.
std::string EndReasonText(GameKind kind, int lineSize, uint8_t state);

// Game results as game files write them, indexed by the result number.
inline constexpr int ResultNone = 0;
inline constexpr int ResultWhiteWins = 1;  // "1-0": side 0 won
inline constexpr int ResultDraw = 2;
inline constexpr int ResultBlackWins = 3;  // "0-1": side 1 won
inline constexpr std::array<std::string_view, 4> ResultTexts = {"*", "1-0", "1/2-1/2", "0-1"};

// What the game-end test found in the game's current position.
struct GameEndReport {
    uint8_t State = GameGoesOn;
    int MovesLeft = 0;  // legal moves; 0 when the game is over
    int RootScore = 0;  // the score shown for the position
};

// How a game ended: a draw, or decisive. A decisive end is a loss for the side to move, except
// in a game with the Suicide switch, where the aim is reversed: a side that runs out of pieces
// or moves, or faces the opponent's line, has reached its goal and wins.
struct GameVerdict {
    bool Decisive = false;
    bool SideToMoveWins = false;
};

// The turn flow ends the game with the verdict.
using EndGameCall = std::function<void(const GameVerdict& verdict)>;

// Whether an end state is decisive for the kind (false: a draw). Only meaningful for states
// that end the game.
bool IsDecisive(uint8_t state, bool gomoku, bool draughtsOrJungle);

// The result an ending gives: a game that already has a result keeps it; a decisive end is a
// loss for the side to move (a win when the verdict says so), otherwise a draw.
int ResultAfterEnd(int currentResult, const GameVerdict& verdict, int sideToMove);

}  // namespace tvx::rules
