#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/engineclock.h"
#include "engine/levels.h"
#include "game/record.h"
#include "rules/gameend.h"

namespace tvx::game {

// The clock states. 1 (the engine analyses) and 2 (paused) behave alike for the clock: the move
// time keeps counting, but nothing is charged and no flag falls.
namespace ClockState {
inline constexpr uint8_t Stopped = 0;
inline constexpr uint8_t Analysing = 1;
inline constexpr uint8_t Paused = 2;
inline constexpr uint8_t Running = 3;
}  // namespace ClockState

// A fallen flag as the game end needs it: the side whose time ran out and whether the game is a
// draw (the opponent cannot possibly win on material) or a win for the opponent.
struct FlagFall {
    int Side = 0;
    bool Draw = false;

    // The result number of the game files (rules::ResultWhiteWins, ResultDraw, ResultBlackWins).
    int Result() const;
    // The verdict for the game end seen from `sideToMove`, the side to move of the position the
    // game is ended in (after a charged move that is no longer the flagged side).
    rules::GameVerdict VerdictFor(int sideToMove) const;
};

// What the clock needs from the program around it. The desktop program plays sounds, redraws the
// clock window and ends the game; tests record the calls. Every method has a harmless default.
class ClockHost {
  public:
    virtual ~ClockHost() = default;

    // A named sound: "Tick" at every whole second of the move in progress.
    virtual void PlaySound(std::string_view name) { (void)name; }
    // One line for the main window's status line ("Time is up").
    virtual void Status(std::string_view text) { (void)text; }
    // The clock menu items must show the new state.
    virtual void ClockStateChanged(uint8_t state) { (void)state; }
    // A searching engine checks its time now (once a second).
    virtual void EngineCheckTime() {}
    // A searching engine is asked to stop, with the stop reason.
    virtual void StopSearch(int reason) { (void)reason; }
    // The shown move time or total of a side changed at the display precision.
    virtual void RedrawMoveTime(int side) { (void)side; }
    virtual void RedrawTotal(int side) { (void)side; }
    // The flag fell with "Auto Flag" on: the game state becomes "Time Up" (rules::EndTimeUp)
    // and the game ends with the flag's verdict.
    virtual void TimeUp(const FlagFall& flag) { (void)flag; }
};

// The clock's display settings (section "Clock" of the settings).
struct ClockDisplay {
    bool AutoFlag = true;
    bool DisplayRemainTime = true;
    bool Analog = false;
    int Precision = 1;  // decimal digits of the seconds, 0..3
    bool TimeStrategy = true;
};

// The game clock of both players: the time of the move in progress, each side's used time and,
// for a "Time Controls" level, its limit and the fall of its flag. The clock keeps no timer of
// its own: every ClockTick reads the engine clock (which already drops jumps of more than two
// seconds) and derives the values from the move start. Side 0 is the first player.
class GameClock {
  public:
    static constexpr int32_t NoLimit = -1;
    // Material sum up to which a side cannot win on time in Chess and Shogi.
    static constexpr int DrawMaterial = 750;

    GameClock(engine::EngineClock& time, ClockHost& host) : time_(time), host_(host) {}

    ClockDisplay Settings;

    // ---- Operations ----

    // Changes the state. Leaving the stopped state restarts the move time of the side to move
    // at 0; switching between the other states keeps counting it.
    void SetClockState(uint8_t state);
    // "Restart Clock": stopped, then running.
    void Restart();
    // Called by the main window's fast timer: advances the move time and the running total,
    // ticks once a second and, when running, checks the flag of the side to move.
    void ClockTick();
    // The flag test of one side, then the redraw of its total when forced or when the shown value
    // changed at the display precision.
    void CheckFlag(int side, bool forceRedraw);
    // Charges the move the side to move has just made, when the clock runs: the mover's used
    // time becomes the running total of the last tick and its flag is checked. Returns the time
    // to store with the move (the measured time of the engine when given, else the elapsed move
    // time); 0 when the clock does not run, so nothing is charged.
    int32_t ChargeMove(int32_t engineTimeMs = -1);

    // Rebuilds the used times from the game's starting clocks and the move times of the
    // displayed line up to `currentPly`, and takes the levels in force, the side to move and the
    // last move's time. Called whenever the position changes (moves, going back and forth).
    void RecomputeClockTotals(const TGame& game, int currentPly);
    // Recomputes the limits of both sides from their levels and the moves they made (after
    // RecomputeClockTotals). The game lengths feed only the engine's estimate of moves to go.
    const engine::LevelLimits& UpdateLimits(int32_t maxGameLength = 511,
                                            int32_t averageGameLength = 0);
    // The material sums of both sides as the position's refresh last computed them (the
    // generator's sums). Until set, both count as enough to win.
    void SetMaterialSums(const std::array<int, 2>& sums) { materialSums_ = sums; }

    // "Player 1 Clock..." / "Player 2 Clock...": stores a side's starting clock (clamped to the
    // time input's range), recomputes the totals and redraws that side.
    void SetPlayerClock(TGame& game, int currentPly, int side, int32_t value);

    // ---- Values ----

    uint8_t State() const { return state_; }
    int SideToMove() const { return sideToMove_; }
    uint64_t MoveStart() const { return moveStart_; }
    int32_t RunningTotal() const { return runningTotal_; }
    int32_t Used(int side) const { return used_[Index(side)]; }
    int32_t Elapsed(int side) const { return elapsed_[Index(side)]; }
    int32_t Limit(int side) const { return limit_[Index(side)]; }
    const engine::Level& LevelOf(int side) const { return levels_[Index(side)]; }
    bool IsTimeControl(int side) const;
    const engine::LevelLimits& Limits() const { return limits_; }
    // What the engine's time allocation reads: plies, side to move and used times.
    engine::LevelClockState LevelState() const;

    // The total of a side: the running total for the side to move while the clock runs, else
    // its used time.
    int32_t Total(int side) const;
    // Whether a "Time Controls" side is over its limit (its label turns red).
    bool OverLimit(int side) const;
    // The value the total label shows: the remaining time (negative when over) with "Display
    // Remain Time" on and a "Time Controls" level, else the total.
    int64_t DisplayedTotal(int side) const;
    // The time an analog dial shows: 12 hours minus the remaining time in the remaining-time
    // mode of a "Time Controls" side, else the total.
    int64_t DialTime(int side) const;
    // The texts of the total and move-time labels.
    std::string TotalText(int side, char timeSeparator = ':', char decimalSeparator = '.') const;
    std::string MoveTimeText(int side, char timeSeparator = ':', char decimalSeparator = '.') const;

  private:
    static int Index(int side) { return side == 1 ? 1 : 0; }
    // The display step of the precision: 1000, 100, 10 or 1 ms.
    int32_t Step() const;

    engine::EngineClock& time_;
    ClockHost& host_;
    uint8_t state_ = ClockState::Stopped;
    int sideToMove_ = 0;
    int firstMover_ = 0;
    int32_t pliesPlayed_ = 0;
    bool drawOnMaterial_ = false;  // Chess and Shogi: a flag against bare material is a draw
    uint64_t moveStart_ = 0;
    int32_t runningTotal_ = 0;
    std::array<engine::Level, 2> levels_{};
    std::array<int32_t, 2> used_{};
    std::array<int32_t, 2> elapsed_{};
    std::array<int32_t, 2> lastSecond_{};
    std::array<int32_t, 2> limit_{NoLimit, NoLimit};
    std::array<int64_t, 2> shown_{};
    std::array<int, 2> materialSums_{std::numeric_limits<int>::max(),
                                     std::numeric_limits<int>::max()};
    engine::LevelLimits limits_;
};

// ---- Display formatting ----

// A clock total: hours and the time separator only when there are hours (else three blanks keep
// the alignment), minutes (a blank instead of a leading zero without hours), two-digit seconds,
// and `precision` (0..3) decimals after the decimal separator, cut off, not rounded. A negative
// value has a leading "-": "   12:05.3", "1:02:03.45", "-    0:04".
std::string FormatClockTotal(int64_t ms, int precision, char timeSeparator = ':',
                             char decimalSeparator = '.');
// A move time: under one minute whole seconds with the decimals ("7.25"), from one minute on
// like a total.
std::string FormatMoveTime(int64_t ms, int precision, char timeSeparator = ':',
                           char decimalSeparator = '.');

// ---- Time input ----

// The largest value of every time input: 99:59:59.999.
inline constexpr int32_t MaxTimeInput = 359999999;

// A time as the input shows it: hours, minutes, seconds and milliseconds.
struct TimeParts {
    int32_t Hours = 0;
    int32_t Minutes = 0;
    int32_t Seconds = 0;
    int32_t Millis = 0;
    friend bool operator==(const TimeParts&, const TimeParts&) = default;
};
TimeParts SplitTime(int32_t ms);
// The value of the parts (parts outside their usual range still add up).
int64_t JoinTime(const TimeParts& parts);
// A value held to minimum..maximum.
int32_t ClampTimeInput(int64_t value, int32_t minimum, int32_t maximum);

struct TimeRange {
    int32_t Min = 0;
    int32_t Max = 0;
    friend bool operator==(const TimeRange&, const TimeRange&) = default;
};
// The track bar ranges of the four parts for a value range: hours up to maximum div 3600000;
// minutes and seconds 0..59, or up to maximum div 60000 / div 1000 below an hour / a minute;
// milliseconds 0..1000, or minimum..maximum below one second.
struct TimeInputRanges {
    TimeRange Hours, Minutes, Seconds, Millis;
};
TimeInputRanges TimeInputRangesFor(int32_t minimum, int32_t maximum);

// The caption of the "Player 1 Clock..." / "Player 2 Clock..." input: the side name + " Clock".
std::string PlayerClockCaption(std::string_view sideName);

}  // namespace tvx::game
