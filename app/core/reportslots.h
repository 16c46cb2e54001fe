#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace tvx::app {

// The numbered refresh slots of the windows. A window registers how it redraws its slot; the
// turn flow and the engine's reports ask for a redraw by number. With Delay Screen on, a slot is
// redrawn at most once per Delay Screen Time: a request that comes sooner stays pending until the
// fast timer flushes it, so a search that reports thousands of lines costs a few redraws.
//
// Slots: 0-9 and 15 the analysis window, 10 the move list, 11 the board, 12 the analysis board,
// 13 the game moves, 14 the move list's header, 16 position setup, 17 the comment, 18-21 the
// clock displays, 22 the clock's time-strategy line.
class ReportSlots {
  public:
    static constexpr int Count = 23;
    static constexpr int Board = 11;
    static constexpr int AnalysisBoard = 12;
    static constexpr int GameMoves = 13;
    static constexpr int Comment = 17;

    explicit ReportSlots(std::function<uint64_t()> now) : now_(std::move(now)) {}

    bool DelayScreen = true;
    uint32_t DelayScreenTime = 400;  // ms

    // The redraw of a slot (none: nothing to redraw, the request is only recorded).
    void SetHandler(int slot, std::function<void()> redraw);

    // Redraws now, or marks the slot pending when it was redrawn less than Delay Screen Time ago.
    void RequestRefresh(int slot);
    // The fast timer's flush: every pending slot whose time has come is redrawn.
    void Flush();
    // Redraws every slot at once (the whole program changed: another game or document).
    void RefreshAll();

    int Pending(int slot) const { return slots_[Index(slot)].Pending; }
    uint64_t Redraws(int slot) const { return slots_[Index(slot)].Redraws; }

  private:
    struct Slot {
        std::function<void()> Redraw;
        int Pending = 0;
        uint64_t LastRefresh = 0;
        bool EverRefreshed = false;
        uint64_t Redraws = 0;
    };
    static int Index(int slot) { return slot < 0 ? 0 : slot >= Count ? Count - 1 : slot; }
    void RedrawNow(Slot& slot, uint64_t now);

    std::function<uint64_t()> now_;
    std::array<Slot, Count> slots_{};
};

}  // namespace tvx::app
