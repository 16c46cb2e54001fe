/*
 * Measures the move in progress and keeps what each side has used, from which limits, flag falls
 * and label texts follow. RecomputeClockTotals replays the displayed line to set levels, used
 * times and side to move; UpdateLimits then derives the limits from these. ClockTick adds the
 * current move to the used time, and ChargeMove makes that sum permanent before the next recompute
 * changes the side to move. The rest formats times and splits, joins and clamps typed ones.
 */
#include "game/clock.h"

#include <algorithm>
#include <cstdlib>

namespace tvx::game {

namespace {

// Saturates instead of wrapping, so a huge sum stays a large positive time and does not turn
// negative.
int32_t ClampToI32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

constexpr int64_t HourMs = 3600000;
constexpr int64_t MinuteMs = 60000;
constexpr int64_t TwelveHoursMs = 12 * HourMs;

int HeldPrecision(int precision) {
    return std::clamp(precision, 0, 3);
}

// Holds for 0 to 99 only; the callers pass remainders of 60.
void AppendTwoDigits(std::string& text, int64_t value) {
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
}

// The decimals of a non-negative millisecond value, cut off to `precision` digits.
void AppendDecimals(std::string& text, int64_t ms, int precision, char decimalSeparator) {
    if (precision == 0) return;
    text += decimalSeparator;
    // Adding 1000 keeps the leading zeros: 45 ms becomes "1045", then "045", and precision 2
    // appends "04".
    const std::string digits = std::to_string(1000 + ms % 1000).substr(1);
    text.append(digits, 0, static_cast<size_t>(precision));
}

}  // namespace

// ---- FlagFall ----

int FlagFall::Result() const {
    if (Draw) return rules::ResultDraw;
    return Side == 0 ? rules::ResultBlackWins : rules::ResultWhiteWins;
}

// A draw returns the default verdict. Otherwise, with side 0 flagged and side 1 to move after the
// charged move, SideToMoveWins is true.
rules::GameVerdict FlagFall::VerdictFor(int sideToMove) const {
    if (Draw) return {};
    return {.Decisive = true, .SideToMoveWins = sideToMove != Side};
}

// ---- GameClock ----

void GameClock::SetClockState(uint8_t state) {
    // Only the way out of Stopped sets a new move start. The used times are left alone, and a call
    // with the current state does nothing, not even notify the host.
    if (state_ == ClockState::Stopped && state != ClockState::Stopped) {
        moveStart_ = time_.EngineNow();
        lastSecond_[Index(sideToMove_)] = 0;
        elapsed_[Index(sideToMove_)] = 0;
    }
    if (state != state_) {
        state_ = state;
        host_.ClockStateChanged(state_);
    }
}

// The detour through Stopped is what resets the move time; going from Paused straight to Running
// would keep it counting.
void GameClock::Restart() {
    SetClockState(ClockState::Stopped);
    SetClockState(ClockState::Running);
}

void GameClock::ClockTick() {
    const uint64_t now = time_.EngineNow();
    if (state_ == ClockState::Stopped) return;
    const int side = Index(sideToMove_);
    const int32_t before = elapsed_[side];
    // Both times are unsigned, so a start later than now would wrap to a huge value without this
    // test.
    const int32_t elapsed =
        ClampToI32(now >= moveStart_ ? static_cast<int64_t>(now - moveStart_) : int64_t{0});
    elapsed_[side] = elapsed;
    // Compares whole seconds, so a late tick still counts once: from 1990 to 3010 ms gives one
    // sound and one engine check.
    if (elapsed / 1000 != lastSecond_[side] / 1000) {
        host_.PlaySound("Tick");
        host_.EngineCheckTime();
        lastSecond_[side] = elapsed;
    }
    if (elapsed / Step() != before / Step()) host_.RedrawMoveTime(side);
    const int32_t free =
        IsTimeControl(side)
            ? static_cast<int32_t>(std::min<uint32_t>(levels_[side].FreeTime, INT32_MAX))
            : 0;
    // Only time beyond the level's free time is added: with 60000 used and 5000 free, 7000 elapsed
    // gives 62000, while 3000 elapsed leaves 60000.
    runningTotal_ = ClampToI32(int64_t{used_[side]} + std::max(0, elapsed - free));
    if (state_ == ClockState::Running) CheckFlag(side, false);
}

void GameClock::CheckFlag(int side, bool forceRedraw) {
    side = Index(side);
    const int32_t total = Total(side);
    // A total equal to the limit has not yet fallen. UpdateLimits must have run before a "Time
    // Controls" side plays, because the initial limit of -1 lies below a total of 0. No fallen
    // flag is remembered, so further checks report it again while these conditions hold.
    if (state_ == ClockState::Running && IsTimeControl(side) && limit_[side] < total) {
        host_.Status("Time is up");
        if (Settings.AutoFlag) {
            FlagFall flag;
            flag.Side = side;
            // The opponent's material decides: if side 0 runs out and side 1 has a sum of 700, the
            // game is a draw; at 751 side 1 wins.
            flag.Draw = drawOnMaterial_ && materialSums_[1 - side] <= DrawMaterial;
            host_.TimeUp(flag);
            host_.StopSearch(1);
        }
    }
    // Read after TimeUp, so whatever the host changed there is already in the shown value.
    const int64_t shown = DisplayedTotal(side);
    if (forceRedraw || shown / Step() != shown_[side] / Step()) {
        shown_[side] = shown;
        host_.RedrawTotal(side);
    }
}

// Must run before RecomputeClockTotals, which moves sideToMove_ on and rebuilds used_ from the
// times stored with the moves. An engine time of 0 counts as measured; only a negative one selects
// the elapsed time. The move start stays as it is.
int32_t GameClock::ChargeMove(int32_t engineTimeMs) {
    if (state_ != ClockState::Running) return 0;
    const int mover = Index(sideToMove_);
    used_[mover] = runningTotal_;
    CheckFlag(mover, true);
    return engineTimeMs >= 0 ? engineTimeMs : elapsed_[mover];
}

void GameClock::RecomputeClockTotals(const TGame& game, int currentPly) {
    firstMover_ = Index(game.StartPosition.SideToMove);
    for (int side = 0; side < 2; ++side)
        levels_[side] = engine::LevelInForce(game.Levels, game.PlayerLevels, side);
    drawOnMaterial_ = game.Kind == rules::GameKind::Chess || game.Kind == rules::GameKind::Shogi;
    used_ = game.ClockStart;

    // The charges of the displayed line's moves, the sides alternating from the first mover.
    int mover = firstMover_;
    int32_t plies = 0;
    const MoveNode* last = nullptr;
    // Follows the current entry of each list, so only the displayed variation is charged. It ends
    // at currentPly or where the line ends, whichever comes first.
    for (const MoveList* list = game.FirstMoves.get(); list != nullptr && plies < currentPly;
         list = last->Next.get()) {
        last = &list->CurrentEntry();
        used_[mover] =
            ClampToI32(int64_t{used_[mover]} + engine::ChargeMoveTime(levels_[mover], last->Time));
        mover ^= 1;
        ++plies;
    }
    // After the loop, mover is the side to move: with first mover 1 and three plies, the movers
    // are 1, 0, 1 and side 0 is next.
    pliesPlayed_ = plies;
    sideToMove_ = mover;
    // The side that just moved shows the time of its last move.
    elapsed_[mover ^ 1] = last != nullptr ? last->Time : 0;
    // In the other states the next ClockTick derives the running total from the new used_.
    if (state_ == ClockState::Stopped) runningTotal_ = used_[mover];
}

const engine::LevelLimits& GameClock::UpdateLimits(int32_t maxGameLength,
                                                   int32_t averageGameLength) {
    // The allocation counts moves with the first mover at index 0; a game whose start position
    // has the second player to move is handed over with the sides exchanged.
    const bool swap = firstMover_ == 1;
    engine::LevelClockState state = LevelState();
    // A copy, so the exchange below leaves levels_ in player order.
    std::array<engine::Level, 2> levels = levels_;
    if (swap) {
        std::swap(levels[0], levels[1]);
        std::swap(state.Used[0], state.Used[1]);
        state.SideToMove ^= 1;
    }
    state.MaxGameLength = maxGameLength;
    state.AverageGameLength = averageGameLength;
    limits_ = engine::UpdateLevelLimits(levels, state);
    // The allowances come back in exchanged order; undoing that lets limit_ be indexed by player
    // again.
    if (swap) std::swap(limits_.Allowance[0], limits_.Allowance[1]);
    limit_ = limits_.Allowance;
    return limits_;
}

// The totals are rebuilt from the new starting clock before the check, so the flag test and redraw
// see the changed value. The limits are not recomputed.
void GameClock::SetPlayerClock(TGame& game, int currentPly, int side, int32_t value) {
    side = Index(side);
    game.ClockStart[side] = ClampTimeInput(value, 0, MaxTimeInput);
    RecomputeClockTotals(game, currentPly);
    CheckFlag(side, true);
}

bool GameClock::IsTimeControl(int side) const {
    return levels_[Index(side)].Type == engine::LevelType::TimeControl;
}

// Used holds charged time only; the move in progress is not in it.
engine::LevelClockState GameClock::LevelState() const {
    engine::LevelClockState state;
    state.PliesPlayed = pliesPlayed_;
    state.SideToMove = sideToMove_;
    state.Used = used_;
    return state;
}

int32_t GameClock::Total(int side) const {
    side = Index(side);
    return state_ == ClockState::Running && side == sideToMove_ ? runningTotal_ : used_[side];
}

bool GameClock::OverLimit(int side) const {
    return IsTimeControl(side) && Limit(side) < Total(side);
}

int64_t GameClock::DisplayedTotal(int side) const {
    if (Settings.DisplayRemainTime && IsTimeControl(side))
        return int64_t{Limit(side)} - Total(side);
    return Total(side);
}

// With 5 minutes left the dial shows 11:55, so the hands reach 12 as the time runs out and pass it
// when over.
int64_t GameClock::DialTime(int side) const {
    if (Settings.DisplayRemainTime && IsTimeControl(side))
        return TwelveHoursMs - (int64_t{Limit(side)} - Total(side));
    return Total(side);
}

std::string GameClock::TotalText(int side, char timeSeparator, char decimalSeparator) const {
    return FormatClockTotal(DisplayedTotal(side), Settings.Precision, timeSeparator,
                            decimalSeparator);
}

std::string GameClock::MoveTimeText(int side, char timeSeparator, char decimalSeparator) const {
    return FormatMoveTime(Elapsed(side), Settings.Precision, timeSeparator, decimalSeparator);
}

// Clamping the precision also keeps the index inside the four steps, since Settings can be changed
// freely from outside.
int32_t GameClock::Step() const {
    static constexpr std::array<int32_t, 4> steps = {1000, 100, 10, 1};
    return steps[static_cast<size_t>(HeldPrecision(Settings.Precision))];
}

// ---- Display formatting ----

std::string FormatClockTotal(int64_t ms, int precision, char timeSeparator, char decimalSeparator) {
    precision = HeldPrecision(precision);
    std::string text;
    if (ms < 0) text += '-';
    const int64_t value = ms < 0 ? -ms : ms;
    const int64_t hours = value / HourMs;
    // For 3723450 ms this is 62 % 60 = 2, after 1 hour; the seconds are 3723 % 60 = 3.
    const int64_t minutes = value / MinuteMs % 60;
    if (hours != 0) {
        text += std::to_string(hours);
        text += timeSeparator;
        AppendTwoDigits(text, minutes);
    } else {
        text += "   ";
        if (minutes < 10) {
            text += ' ';
            text += static_cast<char>('0' + minutes);
        } else {
            AppendTwoDigits(text, minutes);
        }
    }
    text += timeSeparator;
    AppendTwoDigits(text, value / 1000 % 60);
    AppendDecimals(text, value, precision, decimalSeparator);
    return text;
}

std::string FormatMoveTime(int64_t ms, int precision, char timeSeparator, char decimalSeparator) {
    if (ms >= MinuteMs || ms <= -MinuteMs)
        return FormatClockTotal(ms, precision, timeSeparator, decimalSeparator);
    precision = HeldPrecision(precision);
    // The sign is written separately because whole seconds lose it: -500 ms at precision 1 gives
    // "-0.5".
    std::string text = ms < 0 ? "-" : "";
    const int64_t value = std::abs(ms);
    text += std::to_string(value / 1000);
    AppendDecimals(text, value, precision, decimalSeparator);
    return text;
}

// ---- Time input ----

TimeParts SplitTime(int32_t ms) {
    TimeParts parts;
    const int64_t value = std::max<int64_t>(0, ms);
    parts.Hours = static_cast<int32_t>(value / HourMs);
    parts.Minutes = static_cast<int32_t>(value / MinuteMs % 60);
    parts.Seconds = static_cast<int32_t>(value / 1000 % 60);
    parts.Millis = static_cast<int32_t>(value % 1000);
    return parts;
}

// Summed in 64 bits, since 600 hours alone would exceed an int32_t.
int64_t JoinTime(const TimeParts& parts) {
    return int64_t{parts.Hours} * HourMs + int64_t{parts.Minutes} * MinuteMs +
           int64_t{parts.Seconds} * 1000 + parts.Millis;
}

int32_t ClampTimeInput(int64_t value, int32_t minimum, int32_t maximum) {
    // std::clamp needs ordered bounds; if maximum is below minimum, the result is minimum.
    return static_cast<int32_t>(std::clamp<int64_t>(value, minimum, std::max(minimum, maximum)));
}

// A maximum of 90000 gives minutes 0..1 and seconds 0..59, so the parts together can reach 1:59.
// The joined value therefore still needs ClampTimeInput.
TimeInputRanges TimeInputRangesFor(int32_t minimum, int32_t maximum) {
    TimeInputRanges r;
    r.Hours = {0, static_cast<int32_t>(maximum / HourMs)};
    r.Minutes = {0, maximum < HourMs ? static_cast<int32_t>(maximum / MinuteMs) : 59};
    r.Seconds = {0, maximum < MinuteMs ? maximum / 1000 : 59};
    r.Millis = maximum < 1000 ? TimeRange{minimum, maximum} : TimeRange{0, 1000};
    return r;
}

std::string PlayerClockCaption(std::string_view sideName) {
    return std::string(sideName) + " Clock";
}

}  // namespace tvx::game
