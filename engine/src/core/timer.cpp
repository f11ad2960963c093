// orrery: the timer list, its starts and cancels and the tick that fires what is due
#include <orrery/timer>

#include <algorithm>   // Required for: std::sort()
#include <cmath>       // Required for: std::llround()
#include <crier/term>  // Required for: crier::error()
#include <cstdint>     // Required for: UINT32_MAX
#include <limits>      // Required for: std::numeric_limits
#include <utility>     // Required for: std::move()

namespace orrery {

timers::timers(size_t capacity) : slots(capacity) { due.reserve(capacity); }

int32_t inticks(double seconds, double tickseconds) {
    const double n = tickseconds > 0 && seconds > 0 ? seconds / tickseconds : 0;
    if (!(n >= 1)) return 1;
    if (!(n < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::llround(n));
}

timer timers::start(int32_t wait, int32_t period, std::function<void()> call) {
    for (size_t i = 0; i < slots.size(); i++) {
        entry& e = slots[i];
        if (e.serial != 0) continue;
        serials = serials == UINT32_MAX ? 1 : serials + 1;  // 0 names none
        e.call = std::move(call);
        e.due = ticks + (wait > 1 ? wait : 1);
        e.period = period;
        e.order = starts++;
        e.serial = serials;
        count++;
        return {static_cast<uint32_t>(i), e.serial};
    }
    crier::error("timers: all %zu are running; a timer was not started", slots.size());
    return {};
}

timer timers::after(int32_t n, std::function<void()> call) { return start(n, 0, std::move(call)); }

timer timers::every(int32_t n, std::function<void()> call) {
    return start(n, n > 1 ? n : 1, std::move(call));
}

timer timers::afterseconds(double seconds, std::function<void()> call) {
    return after(inticks(seconds, tickseconds), std::move(call));
}

timer timers::everyseconds(double seconds, std::function<void()> call) {
    return every(inticks(seconds, tickseconds), std::move(call));
}

bool timers::active(timer t) const {
    return t.serial != 0 && t.slot < slots.size() && slots[t.slot].serial == t.serial;
}

bool timers::cancel(timer t) {
    if (!active(t)) return false;
    entry& e = slots[t.slot];
    e.serial = 0;
    e.call = nullptr;  // Canceled inside its own callback, it holds none: the tick does meanwhile
    count--;
    return true;
}

int64_t timers::left(timer t) const { return active(t) ? slots[t.slot].due - ticks : 0; }

void timers::clear() {
    for (size_t i = 0; i < slots.size(); i++) {
        if (slots[i].serial != 0) cancel({static_cast<uint32_t>(i), slots[i].serial});
    }
}

void timers::tick() {
    ticks++;
    due.clear();
    for (size_t i = 0; i < slots.size(); i++) {
        if (slots[i].serial != 0 && slots[i].due <= ticks)
            due.push_back({static_cast<uint32_t>(i), slots[i].serial});
    }
    std::sort(due.begin(), due.end(),
              [this](timer a, timer b) { return slots[a.slot].order < slots[b.slot].order; });
    for (const timer t : due) {
        // Canceled by a callback fired before it: its slot may hold another timer by now
        if (!active(t)) continue;
        entry& e = slots[t.slot];
        // The callback runs from the tick's hands, so that its slot is free to take for a timer
        // it starts, and its function outlives a cancel from inside it
        std::function<void()> call = std::move(e.call);
        if (e.period == 0) {
            e.serial = 0;  // Fired: inside its own callback it is no longer active
            count--;
        } else {
            e.due = ticks + e.period;
        }
        if (call) call();
        if (active(t)) slots[t.slot].call = std::move(call);  // A repeating timer, still running
    }
}

}  // namespace orrery
