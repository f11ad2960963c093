// orrery: the widgets' input, focus and drawing
#include <raylib.h>   // Required for: DrawRectangleRec(), DrawRectangleLinesEx(), DrawTexturePro(), ...
#include <raymath.h>  // Required for: MatrixInvert(), Vector2Transform()
#include <rlgl.h>     // Required for: rlGetMatrixModelview()

#include <algorithm>  // Required for: std::find(), std::swap(), std::any_of(), std::remove_if(), std::find_if(), std::equal()
#include <cmath>     // Required for: std::isfinite(), std::round(), std::floor(), std::fmod()
#include <iterator>  // Required for: std::begin(), std::end()
#include <orrery/glyphs>
#include <orrery/input>
#include <orrery/scenes/group>
#include <orrery/scenes/widgets>

#include "scenes/widgetdraw.h"  // Required for: editing(), fill(), outline(), identity()

namespace orrery::nodes {

namespace {

using widgetdraw::editing;
using widgetdraw::fill;
using widgetdraw::identity;
using widgetdraw::outline;

// Space, Enter or the pad's south face button; none while a controls menu captures input
bool activated() {
    if (input::capturing()) return false;
    return input::pressed(KEY_SPACE) || input::pressed(KEY_ENTER) || input::pressed(KEY_KP_ENTER) ||
           input::gamepadpressed(input::ANYPAD, GAMEPAD_BUTTON_RIGHT_FACE_DOWN);
}

// Steps the pad asks the focus to move this tick: the D-pad's presses, down and right
// forward, and the left stick pushed past half its travel, each way once per push
int32_t padsteps() {
    int32_t n = input::gamepadpresses(input::ANYPAD, GAMEPAD_BUTTON_LEFT_FACE_DOWN) +
                input::gamepadpresses(input::ANYPAD, GAMEPAD_BUTTON_LEFT_FACE_RIGHT) -
                input::gamepadpresses(input::ANYPAD, GAMEPAD_BUTTON_LEFT_FACE_UP) -
                input::gamepadpresses(input::ANYPAD, GAMEPAD_BUTTON_LEFT_FACE_LEFT);
    for (int32_t axis : {GAMEPAD_AXIS_LEFT_X, GAMEPAD_AXIS_LEFT_Y}) {
        const float now = input::gamepadaxis(input::ANYPAD, axis),
                    was = input::gamepadaxisbefore(input::ANYPAD, axis);
        n += (now >= 0.5f && was < 0.5f) - (now <= -0.5f && was > -0.5f);
    }
    return n;
}

// A texture stretched over r
void stretch(const Texture2D& t, Rectangle r, Color tint) {
    DrawTexturePro(t, {0, 0, float(t.width), float(t.height)}, r, {0, 0}, 0, tint);
}

// The widgets that take presses, enabled, in the order a frame drew them: a press belongs
// to the last of them drawn over it, as the one on top, and to no widget the frame did not
// show. A tick seals the record, so the next frame's draws start it afresh.
// Each keeps raylib's modelview matrix at its draw (a camera's BeginMode2D), so widgets drawn
// in different spaces compare in the one the frame was drawn in.
struct drawnwidget {
    const widget* w;
    Rectangle area;    // In the coordinates it drew in
    bool moved;        // Drawn through a matrix other than the identity
    Matrix toframe;    // From its coordinates to the frame's
    Matrix fromframe;  // Back
};
std::vector<drawnwidget> drawnwidgets;
uint64_t drawnframe = 0;  // The FRAME.frame they were drawn in
bool sealed = false;      // A tick has come since they were drawn

// The widget a press at p, in the coordinates w drew in, belongs to: the last drawn over
// it, or null when none is, or when w was not drawn
const widget* top(const widget* w, Vector2 p) {
    const auto own = std::find_if(drawnwidgets.rbegin(), drawnwidgets.rend(),
                                  [w](const drawnwidget& d) { return d.w == w; });
    if (own == drawnwidgets.rend()) return nullptr;
    const Vector2 at = own->moved ? Vector2Transform(p, own->toframe) : p;
    for (auto d = drawnwidgets.rbegin(); d != drawnwidgets.rend(); ++d)
        if (CheckCollisionPointRec(d->moved ? Vector2Transform(at, d->fromframe) : at, d->area)) return d->w;
    return nullptr;
}

bool drawnlast(const widget* w) {
    return drawnwidgets.empty() || std::any_of(drawnwidgets.begin(), drawnwidgets.end(),
                                               [w](const drawnwidget& d) { return d.w == w; });
}

// The next enabled, focusable member after (or before) the focused one, wrapping round
void move(focus& f, int32_t direction) {
    const auto n = static_cast<int32_t>(f.members.size());
    const auto it = std::find(f.members.begin(), f.members.end(), f.current);
    const int32_t from = it != f.members.end() ? int32_t(it - f.members.begin()) : direction > 0 ? -1 : n;
    for (int32_t k = 1; k <= n; k++) {
        widget* w = f.members[size_t(((from + direction * k) % n + n) % n)];
        if (w->enabled && w->focusable() && drawnlast(w)) {
            f.current = w;
            return;
        }
    }
}

}  // namespace

void texturepair::upload(const Image& a, const Image& b) {
    // Booted again without an exit: the textures already loaded stay
    if (first.id == 0 && a.data != nullptr) first = LoadTextureFromImage(a);
    if (second.id == 0 && b.data != nullptr) second = LoadTextureFromImage(b);
}

void texturepair::unload() {
    if (first.id != 0) UnloadTexture(first);
    if (second.id != 0) UnloadTexture(second);
    first = second = Texture2D{};
}

void focus::join(widget* w) {
    if (std::find(members.begin(), members.end(), w) == members.end()) members.push_back(w);
}

void focus::leave(widget* w) {
    members.erase(std::remove(members.begin(), members.end(), w), members.end());
    if (current == w) current = nullptr;
}

void focus::step() {
    const input::events& e = input::current();
    for (int32_t i = 0; i < e.buttoncount; i++) {
        const input::buttonevent& b = e.buttons[i];
        if (b.button != MOUSE_BUTTON_LEFT || !b.down) continue;
        // The last one drawn is the one on top
        widget* hit = nullptr;
        for (widget* w : members)
            if (w->focusable() && w->takes(b.at)) hit = w;
        current = hit;
    }
    for (int32_t i = 0; i < e.keycount; i++) {
        const input::keyevent& k = e.keys[i];
        if (k.key == KEY_LEFT_SHIFT || k.key == KEY_RIGHT_SHIFT) {
            if (k.action != input::REPEAT) shifts[k.key == KEY_RIGHT_SHIFT] = k.action == input::PRESS;
        } else if (k.key == KEY_TAB && editing(k) && !members.empty() && !input::capturing()) {
            move(*this, shifts[0] || shifts[1] ? -1 : 1);
        }
    }
    const int32_t steps = input::capturing() || members.empty() ? 0 : padsteps();
    for (int32_t i = 0; i < (steps < 0 ? -steps : steps); i++) move(*this, steps < 0 ? -1 : 1);
    if (current != nullptr && !current->enabled) current = nullptr;
}

void widget::boot() { ring().join(this); }

void widget::tick() {
    sealed = true;
    focus& f = ring();
    if (!f.members.empty() && f.members.front() == this) f.step();
    if (!shown() && f.current == this) f.current = nullptr;
}

void widget::exit() {
    ring().leave(this);
    drawnwidgets.erase(std::remove_if(drawnwidgets.begin(), drawnwidgets.end(),
                                      [this](const drawnwidget& d) { return d.w == this; }),
                       drawnwidgets.end());
}

bool widget::takes(Vector2 p) const {
    return enabled && CheckCollisionPointRec(p, area()) && (drawnwidgets.empty() || top(this, p) == this);
}

bool widget::showing() {
    if (sealed || drawnframe != FRAME.frame) {
        drawnwidgets.clear();
        drawnframe = FRAME.frame;
        sealed = false;
    }
    if (enabled && drawable()) {
        const Matrix m = rlGetMatrixModelview();
        const bool moved = !identity(m);
        drawnwidgets.push_back({this, area(), moved, m, moved ? MatrixInvert(m) : m});
    }
    return drawable();
}

bool widget::focused() const { return enabled && ring().current == this; }

bool widget::hovered() const { return enabled && CheckCollisionPointRec(input::pointer(), area()); }

Font widget::font() const {
    const Font& given = look().font;
    return given.texture.id != 0 ? given : GetFontDefault();
}

bool widget::drawable() const { return finite(pos.x, pos.y, size.x, size.y) && size.x > 0 && size.y > 0; }

Color widget::dim(Color c) const {
    if (!enabled) c.a = static_cast<unsigned char>(c.a / 2);
    return c;
}

void label::drawcontent(Rectangle r, Color c) const {
    if (content.empty()) return;
    const Font f = font();
    const Vector2 m = measuretext(f, content.c_str(), fs, spacing());
    float x = r.x;
    if (align == alignment::CENTER) x += (r.width - m.x) / 2;
    if (align == alignment::RIGHT) x += r.width - m.x;
    drawtext(f, content.c_str(), {std::floor(x), std::floor(r.y + (r.height - m.y) / 2)}, fs, spacing(), c);
}

void label::draw() {
    if (drawable()) drawcontent(bounds(), dim(txc.has_value() ? *txc : look().text));
}

void button::tick() {
    widget::tick();
    clicked = false;
    if (!enabled || !shown()) {
        armed = false;
        return;
    }
    const input::events& e = input::current();
    const Rectangle r = area();
    for (int32_t i = 0; i < e.buttoncount; i++) {
        const input::buttonevent& b = e.buttons[i];
        if (b.button != MOUSE_BUTTON_LEFT) continue;
        const bool inside = CheckCollisionPointRec(b.at, r);
        if (b.down) {
            armed = takes(b.at);
        } else {
            if (armed && inside) click();
            armed = false;
        }
    }
    if (focused() && activated()) click();
}

int32_t button::state() const {
    if (!enabled) return 0;
    if (armed) return 2;
    return hovered() || focused() ? 1 : 0;
}

void button::click() {
    clicked = true;
    if (onclick) onclick();
}

void button::draw() {
    if (!showing()) return;
    const orrery::theme& t = look();
    const int32_t s = state();
    fill(bounds(), dim(t.button[s]));
    outline(bounds(), dim(t.buttonborder[s]));
    drawcontent(bounds(), dim(t.buttontext[s]));
}

void booleanbutton::click() {
    on = !on;
    this->button::click();
    if (ontoggle) ontoggle(on);
}

void booleanbutton::draw() {
    if (!showing()) return;
    const orrery::theme& t = look();
    const int32_t s = state(), i = s + (on ? 0 : 3);
    fill(bounds(), dim(t.booleanbutton[i]));
    outline(bounds(), dim(t.booleanborder[i]));
    drawcontent(bounds(), dim(t.booleantext[i].a != 0 ? t.booleantext[i] : t.buttontext[s]));
}

Rectangle checkbox::area() const {
    Rectangle r = widget::area();
    if (r.width > 0 && !content.empty())
        r.width += fs / 2 + measuretext(font(), content.c_str(), fs, spacing()).x;
    return r;
}

void checkbox::boot() {
    button::boot();
    images.upload(look().checkbox, look().checkboxchecked);
}

void checkbox::exit() {
    images.unload();
    button::exit();
}

void checkbox::click() {
    checked = !checked;
    this->button::click();
    if (oncheck) oncheck(checked);
}

void checkbox::draw() {
    if (!showing()) return;
    const orrery::theme& t = look();
    const int32_t s = state(), i = s + (checked ? 0 : 3);
    const Rectangle r = bounds();
    const Texture2D& image = checked ? images.second : images.first;
    if (image.id != 0) {
        stretch(image, r, dim(t.tint));
    } else {
        fill(r, dim(t.booleanbutton[i]));
        outline(r, dim(t.booleanborder[i]));
        if (checked)
            fill({r.x + r.width / 4, r.y + r.height / 4, r.width / 2, r.height / 2}, dim(t.buttontext[s]));
    }
    const float gap = fs / 2;
    drawcontent({r.x + r.width + gap, r.y, area().width - r.width - gap, r.height}, dim(t.text));
}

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
