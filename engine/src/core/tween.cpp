// orrery: the easings, and the tween list's starts, chains, steps and draws between ticks
#include <orrery/tween>

#include <algorithm>       // Required for: std::sort(), std::clamp()
#include <cmath>           // Required for: std::pow(), std::sin(), std::lround()
#include <crier/term>      // Required for: crier::error()
#include <cstdint>         // Required for: UINT32_MAX
#include <orrery/program>  // Required for: orrery::program, orrery::CPUCLOCK, orrery::counter()
#include <utility>         // Required for: std::move()

namespace orrery {

namespace {

// The constants of the usual back and elastic curves: how far back goes past an end, and the
// elastic swing's period
constexpr float BACK = 1.70158f;
constexpr float BACKWIDE = BACK * 1.525f;  // In-out goes back further
constexpr float SWING = 2 * 3.14159265f / 3;
constexpr float SWINGINOUT = 2 * 3.14159265f / 4.5f;

// Four arcs of falling height, the last landing at 1
float bounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float cube(float x) { return x * x * x; }

}  // namespace

float ease(easing how, float t) {
    if (!(t > 0)) return 0;  // NaN among them
    if (t >= 1) return 1;
    const float u = 1 - t;
    const bool first = t < 0.5f;  // In the first half of an in-out
    switch (how) {
        case LINEAR:
            return t;
        case QUADIN:
            return t * t;
        case QUADOUT:
            return 1 - u * u;
        case QUADINOUT:
            return first ? 2 * t * t : 1 - 2 * u * u;
        case CUBICIN:
            return cube(t);
        case CUBICOUT:
            return 1 - cube(u);
        case CUBICINOUT:
            return first ? 4 * cube(t) : 1 - 4 * cube(u);
        case BACKIN:
            return (BACK + 1) * cube(t) - BACK * t * t;
        case BACKOUT:
            return 1 - ((BACK + 1) * cube(u) - BACK * u * u);
        case BACKINOUT:
            return first ? 2 * t * t * ((BACKWIDE + 1) * 2 * t - BACKWIDE)
                         : 1 - 2 * u * u * ((BACKWIDE + 1) * 2 * u - BACKWIDE);
        case ELASTICIN:
            return -std::pow(2.0f, 10 * t - 10) * std::sin((10 * t - 10.75f) * SWING);
        case ELASTICOUT:
            return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * SWING) + 1;
        case ELASTICINOUT:
            return first ? -std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * SWINGINOUT) / 2
                         : std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * SWINGINOUT) / 2 + 1;
        case BOUNCEIN:
            return 1 - bounce(u);
        case BOUNCEOUT:
            return bounce(t);
        case BOUNCEINOUT:
            return first ? (1 - bounce(1 - 2 * t)) / 2 : (1 + bounce(2 * t - 1)) / 2;
    }
    return t;  // A value outside the enumeration moves evenly
}

void tickblend::ticked() {
    fresh = true;
    tickedat = counter();
}

float tickblend::alpha() {
    const program* by = app != nullptr ? app : program::running();
    if (by == nullptr || by->tickrate <= 0) return 1;  // Unpaced, a tick a frame: nothing between
    const auto a = static_cast<float>(by->tickalpha());
    const auto interval = static_cast<uint64_t>(CPUCLOCK / by->tickrate);
    // A node that ticks is drawn less than an interval after its tick, and its alpha only grows
    // until the next: either broken, a tick went by without it, and it is paused where its last
    // tick left it
    if (!fresh && (held || a < last || counter() - tickedat >= interval)) {
        held = true;
        return 1;
    }
    fresh = false;
    held = false;
    last = a;
    return a;
}

tweens::tweens(size_t capacity) : slots(capacity) { stepping.reserve(capacity); }

tween tween::wait(double seconds) {
    if (list == nullptr) return {};
    return list->start(tweens::NOTHING, nullptr, nullptr, nullptr, seconds, LINEAR, tweens::AFTER, *this);
}

tween tween::onend(std::function<void()> call) {
    tweens::entry* e = list != nullptr ? list->find(*this) : nullptr;
    if (e != nullptr) e->onend = std::move(call);
    return *this;
}

bool tween::cancel() { return list != nullptr && list->cancel(*this); }

bool tween::running() const { return list != nullptr && list->find(*this) != nullptr; }

tween tweens::wait(double seconds) {
    return start(NOTHING, nullptr, nullptr, nullptr, seconds, LINEAR, NOW, {});
}

tweens::entry* tweens::find(tween t) {
    if (t.list != this || t.serial == 0 || t.slot >= slots.size()) return nullptr;
    entry& e = slots[t.slot];
    return e.serial == t.serial && (e.is == WAITING || e.is == RUNNING) ? &e : nullptr;
}

const tweens::entry* tweens::find(tween t) const { return const_cast<tweens*>(this)->find(t); }

tween tweens::start(kind what, void* value, const float* from, const float* to, double seconds, easing how,
                    startwhen when, tween on) {
    const entry* before = nullptr;
    if (when != NOW) {
        before = find(on);
        if (before == nullptr) return {};  // Ended or canceled: nothing to chain to
    }
    for (size_t i = 0; i < slots.size(); i++) {
        entry& e = slots[i];
        if (e.is != FREE) continue;
        serials = serials == UINT32_MAX ? 1 : serials + 1;  // 0 names none
        e.value = value;
        e.what = what;
        e.how = how;
        e.fromnow = from == nullptr;
        for (int k = 0; k < 4; k++) {
            e.from[k] = from != nullptr ? from[k] : 0;
            e.to[k] = to != nullptr ? to[k] : 0;
        }
        e.ticks = inticks(seconds, tickseconds);
        e.done = 0;
        e.when = when;
        e.after = on.slot;
        e.afterserial = on.serial;
        e.order = starts++;
        e.serial = serials;
        e.is = WAITING;
        count++;
        // One to start with another that has begun begins now
        if (when == NOW || (when == WITH && before->is == RUNNING)) begin(e);
        return {this, static_cast<uint32_t>(i), e.serial};
    }
    crier::error("tweens: all %zu are running; a tween was not started", slots.size());
    return {};
}

void tweens::read(const entry& e, float* v) const {
    switch (e.what) {
        case FLOAT:
            parts(*static_cast<const float*>(e.value), v);
            break;
        case VECTOR:
            parts(*static_cast<const Vector2*>(e.value), v);
            break;
        case COLOUR:
            parts(*static_cast<const Color*>(e.value), v);
            break;
        case NOTHING:
            break;
    }
}

void tweens::write(entry& e, const float* v) const {
    switch (e.what) {
        case FLOAT:
            *static_cast<float*>(e.value) = v[0];
            break;
        case VECTOR:
            *static_cast<Vector2*>(e.value) = {v[0], v[1]};
            break;
        case COLOUR: {
            // BACK and ELASTIC go past the ends: a channel stops at its range
            unsigned char c[4];
            for (int k = 0; k < 4; k++)
                c[k] = static_cast<unsigned char>(std::clamp(std::lround(v[k]), 0L, 255L));
            *static_cast<Color*>(e.value) = {c[0], c[1], c[2], c[3]};
            break;
        }
        case NOTHING:
            break;
    }
}

void tweens::ticked(const entry& e, float* v) const {
    read(e, v);
    if (!drawnover) return;
    // Its draw left a value between two ticks: the tick's own is the latest tween's on it
    const entry* owner = nullptr;
    for (const entry& o : slots) {
        if (o.value != e.value || o.what != e.what || (o.is != RUNNING && o.is != SETTLING)) continue;
        if (owner == nullptr || o.order > owner->order) owner = &o;
    }
    if (owner != nullptr)
        for (int k = 0; k < 4; k++) v[k] = owner->now[k];
}

void tweens::begin(entry& e) {
    if (e.fromnow) ticked(e, e.from);  // While it waits, so that only those before it are read
    e.is = RUNNING;
    for (int k = 0; k < 4; k++) e.last[k] = e.now[k] = e.from[k];
    write(e, e.from);
    release({this, static_cast<uint32_t>(&e - slots.data()), e.serial}, WITH);
}

void tweens::release(tween on, startwhen when) {
    for (entry& e : slots) {
        if (e.is == WAITING && e.when == when && e.after == on.slot && e.afterserial == on.serial) begin(e);
    }
}

bool tweens::cancel(tween t) {
    entry* e = find(t);
    if (e == nullptr) return false;
    // Where the last tick left it, not where a draw between ticks did
    if (drawnover && e->is == RUNNING) {
        float v[4];
        ticked(*e, v);
        write(*e, v);
    }
    e->is = FREE;
    e->serial = 0;
    e->onend = nullptr;
    count--;
    for (size_t i = 0; i < slots.size(); i++) {
        const entry& w = slots[i];
        if (w.is == WAITING && w.after == t.slot && w.afterserial == t.serial)
            cancel({this, static_cast<uint32_t>(i), w.serial});
    }
    return true;
}

void tweens::clear() {
    for (size_t i = 0; i < slots.size(); i++) cancel({this, static_cast<uint32_t>(i), slots[i].serial});
}

void tweens::finish(uint32_t slot) {
    entry& e = slots[slot];
    const tween self{this, slot, e.serial};
    e.is = SETTLING;  // Drawn on its way to the end until the next tick
    count--;
    if (e.onend) e.onend();
    release(self, AFTER);
}

void tweens::tick() {
    blend.ticked();
    drawnover = false;
    // Those that ended last tick are at their end and go; a chain's next, on the same value
    // perhaps, is written after them
    for (entry& e : slots) {
        if (e.is != SETTLING) continue;
        write(e, e.to);
        e.is = FREE;
        e.serial = 0;
        e.onend = nullptr;
    }
    stepping.clear();
    for (size_t i = 0; i < slots.size(); i++) {
        entry& e = slots[i];
        if (e.is != RUNNING) continue;
        write(e, e.now);
        stepping.push_back({this, static_cast<uint32_t>(i), e.serial});
    }
    std::sort(stepping.begin(), stepping.end(),
              [this](tween a, tween b) { return slots[a.slot].order < slots[b.slot].order; });
    for (const tween t : stepping) {
        entry* e = find(t);
        if (e == nullptr) continue;  // Canceled by a callback before it
        e->done++;
        const bool last = e->done >= e->ticks;
        const float k = ease(e->how, float(e->done) / float(e->ticks));
        for (int c = 0; c < 4; c++) {
            e->last[c] = e->now[c];
            e->now[c] = last ? e->to[c] : e->from[c] + (e->to[c] - e->from[c]) * k;
        }
        write(*e, e->now);
        if (last) finish(t.slot);
    }
}

void tweens::draw() {
    const float a = blend.alpha();
    drawnover = true;
    float v[4];
    for (const state is : {SETTLING, RUNNING}) {
        for (entry& e : slots) {
            if (e.is != is) continue;
            for (int c = 0; c < 4; c++) v[c] = e.last[c] + (e.now[c] - e.last[c]) * a;
            write(e, v);
        }
    }
}

}  // namespace orrery
