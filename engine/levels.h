#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "support/keyvalue.h"

namespace tvx::engine {

// The level types. The value is stored (level record, settings, game files), so the numbers
// are fixed; 0 means "not set".
namespace LevelType {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Infinite = 1;
inline constexpr uint8_t FixedDepth = 2;
inline constexpr uint8_t ShortestWin = 3;
inline constexpr uint8_t WinIn = 4;
inline constexpr uint8_t Hourglass = 5;
inline constexpr uint8_t Minimal = 6;
inline constexpr uint8_t Equal = 7;
inline constexpr uint8_t Average = 8;
inline constexpr uint8_t Maximal = 9;
inline constexpr uint8_t TimeControl = 10;
}  // namespace LevelType

// How long, how deep or how far the engine may think for one side. A game holds three: one
// per player and a common one. The record is 64 bytes when stored; `Write` and `Read` give
// that layout field by field, little-endian, with the last 8 bytes zero.
//
// Periods of a time control are numbered from 1 in texts and settings; here `ControlTime[0]`
// is period 1. Only periods 1..3 have a move count: the last period is the rest of the game.
struct Level {
    static constexpr size_t Size = 64;
    static constexpr int MaxPeriods = 4;

    uint8_t Type = LevelType::None;
    uint8_t ByNodes = 0;    // 1: the per-move limit of types 6..9 is a node count
    uint8_t Depth = 0;      // plies of "Fixed depth"
    uint8_t WinIn = 0;      // moves of "Win in"
    uint32_t Time = 0;      // ms: the per-move time, or the hourglass time
    int64_t Nodes = 0;      // the per-move node count
    uint32_t IncTime = 0;   // ms added per move (time controls)
    uint32_t FreeTime = 0;  // ms per move not charged to the clock (time controls)
    int32_t ControlCount = 1;
    std::array<uint32_t, 4> ControlTime{};       // ms of each period
    std::array<uint32_t, 3> ControlMoveCount{};  // moves of periods 1..3

    // The number of periods actually used: `ControlCount` held to 1..4, so that a record read
    // from outside can never index past the arrays.
    int Periods() const;

    void Write(std::span<uint8_t, Size> bytes) const;
    static Level Read(std::span<const uint8_t, Size> bytes);

    friend bool operator==(const Level&, const Level&) = default;
};

// Type 8 (Average) by time: 5 s per move, depth 4, win in 5, 10000 nodes, and three periods of
// 40 moves in 2 h, 40 in 1 h, 40 in 30 min, then 30 min for the rest.
Level DefaultLevel();

// A duration in the long level texts: hours, minutes and seconds with their units, zero parts
// left out ("2 h", "1 h 30 min", "5 min", "2 s", "1.5 s", "0 s"). Negative values get a "-".
std::string FormatLevelTime(int64_t milliseconds);

// The long form (menus, dialog, status line: "Average 5 s / move", "5 min / game, 2 s
// increment") or the short form (game files' "TimeControl" tag: "300+2", "40/7200:3600",
// "depth 6", "*60", "-", "?").
std::string LevelText(const Level& level, bool longForm);

// Reads a short form (tag value or the dialog's level text) into `level`. Returns false, with
// the level unchanged, when the text is none of the recognised forms; otherwise only the
// fields the form speaks of are changed. Never fails on malformed input: unknown characters
// inside a time control are skipped and numbers saturate.
bool ParseLevelText(std::string_view text, Level& level);

// The templates of the level dialog, each shown as `Name` + " (" + long form + ")".
struct LevelTemplate {
    std::string_view Name;
    Level Value;
};
inline constexpr int LevelTemplateCount = 18;
const std::array<LevelTemplate, LevelTemplateCount>& LevelTemplates();
std::string LevelTemplateText(const LevelTemplate& entry);

// The caption of each type's radio button in the level dialog ("Fixed Depth", "Time
// Controls"); "Unknown" for other values.
std::string_view LevelTypeCaption(uint8_t type);

// ---- Settings ----

// Section "Levels" + index: 0 player 1, 1 player 2, 2 the common level.
std::string LevelSection(int index);
// Starts from the default level and takes every key present. Values are held to the range of
// their field; the period count to 1..4. The per-move time has no key.
Level ReadLevel(const support::KeyValueStore& store, std::string_view section);
void WriteLevel(support::KeyValueStore& store, std::string_view section, const Level& level);

// ---- Time allocation ----

inline constexpr int64_t Unlimited = std::numeric_limits<int64_t>::max();

// The part of a time control's remaining time that the hard limit leaves unused: what the
// search cannot see (its end after the limit, handing the move over, the scheduler) must not
// make the flag fall. A quarter of the time left when that is less.
inline constexpr int64_t ClockMarginMs = 50;

// What the allocation needs to know about the game and its clock, passed in by the caller.
// Player 1 (index 0) is the side that moved first.
struct LevelClockState {
    int32_t PliesPlayed = 0;
    int SideToMove = 0;  // 0 player 1, 1 player 2
    // Time used in the game per player (ms): the starting value plus every move charged with
    // `ChargeMoveTime`. Can be negative when increments exceed the time spent.
    std::array<int32_t, 2> Used{};
    // Expected game length in plies for the game kind (the rules' geometry gives them).
    int32_t MaxGameLength = 511;
    int32_t AverageGameLength = 0;
};

// The outcome of `UpdateLevelLimits` for the side to move.
struct LevelLimits {
    int32_t MovesToGo = 2;
    // Total time allowed up to the end of the current period per player (ms); -1 when that
    // player's level is not a time control.
    std::array<int32_t, 2> Allowance{-1, -1};
    // The budget the iteration decision aims at and the limit tested before every move of the
    // search; `Unlimited` when the level sets none. Milliseconds, or nodes when `ByNodes`.
    int64_t SoftBudget = Unlimited;
    int64_t HardLimit = Unlimited;
    bool ByNodes = false;
    // True when the side to move plays a time control: `MovesToGo` then counts real moves to the
    // next control or the estimate for the rest of the game.
    bool TimeControl = false;
};

// Recomputes moves to go, the allowances and the limits. `levels` are the levels in force for
// player 1 and player 2 (see `LevelInForce`).
LevelLimits UpdateLevelLimits(const std::array<Level, 2>& levels, const LevelClockState& clock);

// The level that applies to a player: its own one when the game uses per-player levels, else
// the common one (index 2).
const Level& LevelInForce(const std::array<Level, 3>& gameLevels, bool playerLevels, int player);

// The time a move of `moveTime` ms adds to its player's used time under `level`: for a time
// control the free time is not charged (never below 0) and the increment is given back.
int32_t ChargeMoveTime(const Level& level, int32_t moveTime);

// Levels whose searches are managed by time when the engine thinks for a move.
bool IsTimeManaged(const Level& level);
// The time a time-control search thinks at least before an iteration boundary may stop it.
uint32_t MinimumThinkingTime(const Level& level);

// ---- Texts of the clock window, status line and menus ----

// "Time / move - " + " | Avg: " soft + " | Max: " hard + " | Remain " n " moves".
std::string ClockLevelText(const LevelLimits& limits);
// "Game moves - Avg: " average ", Max: " maximum.
std::string ClockLevelHint(const LevelClockState& clock);
// "Time Control: " + the long form.
std::string LevelStatusText(const Level& level);
std::string IncrementMenuText(const Level& level);  // "Set Incremental Time (2 s)..."
std::string FreeTimeMenuText(const Level& level);   // "Set Free Time (3 s)..."

}  // namespace tvx::engine
