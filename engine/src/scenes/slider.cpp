// orrery: the slider widget, its value held to its range and steps, dragged, clicked and stepped
#include <raylib.h>  // Required for: CheckCollisionPointRec(), GetMousePosition(), KEY_LEFT, KEY_RIGHT, ...

#include <cmath>  // Required for: std::isfinite(), std::round(), std::floor()
#include <orrery/input>
#include <orrery/scenes/group>  // Required for: orrery::nodes::shown()
#include <orrery/scenes/widgets>
#include <utility>  // Required for: std::swap()

#include "scenes/widgets.h"  // Required for: fill(), outline(), stretch(), editing()

namespace orrery::nodes {

void slider::settle() {
    if (!std::isfinite(min)) min = 0;
    if (!std::isfinite(max)) max = 1;
    if (min > max) std::swap(min, max);
    if (!std::isfinite(step) || step <= 0) step = 0;
    if (!std::isfinite(value)) value = min;
    double v = value < min ? min : value > max ? max : value;
    if (step > 0) {
        // In double, so a wide range does not overflow. The nearest step past max is max:
        // a range that is no whole number of steps keeps its end, and a float step such
        // as 0.1 that rounds past max on its last step still reaches it
        const double lo = min, hi = max, st = step;
        v = lo + std::round((v - lo) / st) * st;
        if (v > hi) v = hi;
    }
    value = static_cast<float>(v);
    if (value > max) value = max;
}

// The range in double: max - min overflows a float on the widest ranges
double slider::range() const { return double(max) - double(min); }

void slider::moveto(float x) {
    value = size.x > 0 ? static_cast<float>(min + double(x - pos.x) / size.x * range()) : min;
    settle();
}

void slider::boot() {
    widget::boot();
    images.upload(look().slider, look().handle);
}

void slider::exit() {
    images.unload();
    widget::exit();
}

void slider::tick() {
    widget::tick();
    changed = false;
    settle();
    const float before = value;
    if (!enabled || !shown()) {
        dragging = false;
        return;
    }
    const input::events& e = input::current();
    for (int32_t i = 0; i < e.buttoncount; i++) {
        const input::buttonevent& b = e.buttons[i];
        if (b.button != MOUSE_BUTTON_LEFT) continue;
        if (b.down && takes(b.at)) {
            dragging = true;
            moveto(b.at.x);
        } else if (!b.down && dragging) {
            moveto(b.at.x);
            dragging = false;
        }
    }
    if (dragging) moveto(input::pointer().x);
    if (focused() && !input::capturing()) {
        const double inc = step > 0 ? step : range() / 100;
        for (int32_t i = 0; i < e.keycount; i++) {
            const input::keyevent& k = e.keys[i];
            if (!editing(k)) continue;
            if (k.key == KEY_LEFT || k.key == KEY_DOWN) value = static_cast<float>(value - inc);
            if (k.key == KEY_RIGHT || k.key == KEY_UP) value = static_cast<float>(value + inc);
            if (k.key == KEY_HOME) value = min;
            if (k.key == KEY_END) value = max;
            settle();
        }
    }
    if (value != before) {
        changed = true;
        if (onchange) onchange(value);
    }
}

void slider::draw() {
    if (!showing()) return;
    const orrery::theme& t = look();
    const int32_t s = !enabled ? 0 : dragging ? 2 : hovered() || focused() ? 1 : 0;
    const Rectangle r = bounds();
    const auto fraction = static_cast<float>(max > min ? (double(value) - min) / range() : 0);
    const float x = r.x + fraction * r.width;
    const Texture2D &track = images.first, &knob = images.second;
    if (track.id != 0) {
        stretch(track, r, dim(t.tint));
    } else {
        fill(r, dim(t.textfieldbg));
        fill({r.x, r.y, x - r.x, r.height}, dim(t.booleanbutton[s]));
        outline(r, dim(t.border));
    }
    if (knob.id != 0) {
        DrawTexture(knob, toint(x - float(knob.width) / 2), toint(r.y + (r.height - float(knob.height)) / 2),
                    dim(t.tint));
    } else {
        const float w = r.height / 2 > 4 ? r.height / 2 : 4;
        fill({x - w / 2, r.y, w, r.height}, dim(t.buttontext[s]));
    }
}

}  // namespace orrery::nodes
