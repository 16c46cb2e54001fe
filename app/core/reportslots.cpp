/*
 * Limits how often each slot redraws: a request coming too soon is only counted, and a later Flush
 * redraws it.
 */
#include "app/core/reportslots.h"

namespace tvx::app {

void ReportSlots::SetHandler(int slot, std::function<void()> redraw) {
    slots_[Index(slot)].Redraw = std::move(redraw);
}

void ReportSlots::RedrawNow(Slot& slot, uint64_t now) {
    slot.Pending = 0;
    slot.LastRefresh = now;
    slot.EverRefreshed = true;
    ++slot.Redraws;
    if (slot.Redraw) slot.Redraw();
}

void ReportSlots::RequestRefresh(int slot) {
    Slot& s = slots_[Index(slot)];
    const uint64_t now = now_();
    if (!DelayScreen || !s.EverRefreshed || now - s.LastRefresh >= DelayScreenTime) {
        RedrawNow(s, now);
    } else {
        ++s.Pending;
    }
}

void ReportSlots::Flush() {
    const uint64_t now = now_();
    for (Slot& s : slots_) {
        // However many requests were held back, one redraw answers them and sets the count to
        // zero.
        if (s.Pending == 0) continue;
        if (!DelayScreen || now - s.LastRefresh >= DelayScreenTime) RedrawNow(s, now);
    }
}

void ReportSlots::RefreshAll() {
    const uint64_t now = now_();
    for (Slot& s : slots_)
        RedrawNow(s, now);
}

}  // namespace tvx::app
