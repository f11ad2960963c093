// orrery: the widgets' input, focus and drawing
#include <raylib.h>  // Required for: DrawRectangleRec(), DrawRectangleLinesEx(), DrawTexturePro(), ...
#include <rlgl.h>    // Required for: rlGetMatrixModelview()

#include <algorithm>  // Required for: std::find(), swap(), any_of(), remove_if(), find_if(), copy_if()
#include <cmath>      // Required for: std::floor()
#include <iterator>   // Required for: std::back_inserter()
#include <orrery/glyphs>
#include <orrery/input>
#include <orrery/scenes/group>
#include <orrery/scenes/widgets>

#include "core/framestate.h"  // Required for: orrery::FRAMESTATE
#include "scenes/widgets.h"   // Required for: fill(), outline(), stretch(), editing(), identity()

namespace orrery::nodes {

namespace {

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

// The widgets' draw record, which the frame's state holds (core/framestate.h says how it is kept)
using drawnwidget = framestate::drawnwidget;
std::vector<drawnwidget>& drawnwidgets = FRAMESTATE.drawnwidgets;
uint64_t& drawnframe = FRAMESTATE.drawnframe;
bool& sealed = FRAMESTATE.sealed;

// The widgets booted and not yet exited, and what each was as a tick's presses went down:
// those not enabled as the tick began, and those ticking in a group hidden then (each says
// so at its own tick). A press is none of theirs, drawn frame or not, whatever a callback
// of the tick changes
std::vector<const widget*> booted;
std::vector<const widget*> disabledatpress, hiddenatpress;
uint64_t pressestick = UINT64_MAX;  // The input tick the two records are of

bool holds(const std::vector<const widget*>& v, const widget* w) {
    return std::find(v.begin(), v.end(), w) != v.end();
}
void drop(std::vector<const widget*>& v, const widget* w) {
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// Taken at the first widget's tick of each input tick, before any of them runs a callback
void notepresses() {
    noteinput();
    const uint64_t tick = input::current().tick;
    if (tick == pressestick) return;
    pressestick = tick;
    disabledatpress.clear();
    hiddenatpress.clear();
    std::copy_if(booted.begin(), booted.end(), std::back_inserter(disabledatpress),
                 [](const widget* w) { return !w->enabled; });
}

// The widget a press at p, in the coordinates w drew in, belongs to: the last drawn over
// it, or null when none is, or when w was not drawn
const widget* top(const widget* w, Vector2 p) {
    const auto own = std::find_if(drawnwidgets.rbegin(), drawnwidgets.rend(),
                                  [w](const drawnwidget& d) { return d.w == w; });
    if (own == drawnwidgets.rend()) return nullptr;
    const Vector2 at = own->moved ? input::apply(own->toframe, p) : p;
    for (auto d = drawnwidgets.rbegin(); d != drawnwidgets.rend(); ++d)
        if (CheckCollisionPointRec(d->moved ? input::apply(d->fromframe, at) : at, d->area)) return d->w;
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

// Rectangles in a clear colour cost a draw and show nothing: the default theme has many
void fill(Rectangle r, Color c) {
    if (c.a != 0) DrawRectangleRec(r, c);
}

void outline(Rectangle r, Color c) {
    if (c.a != 0) DrawRectangleLinesEx(r, 1, c);
}

// A texture stretched over r
void stretch(const Texture2D& t, Rectangle r, Color tint) {
    DrawTexturePro(t, {0, 0, float(t.width), float(t.height)}, r, {0, 0}, 0, tint);
}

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

void widget::boot() {
    if (group == nullptr) group = focus::booting;
    ring().join(this);
    if (!holds(booted, this)) booted.push_back(this);
}

void widget::tick() {
    sealed = true;
    notepresses();
    if (!shownatinput() && !holds(hiddenatpress, this)) hiddenatpress.push_back(this);
    focus& f = ring();
    if (!f.members.empty() && f.members.front() == this) f.step();
    if (!shown() && f.current == this) f.current = nullptr;
}

void widget::exit() {
    ring().leave(this);
    for (auto* v : {&booted, &disabledatpress, &hiddenatpress}) drop(*v, this);
    drawnwidgets.erase(std::remove_if(drawnwidgets.begin(), drawnwidgets.end(),
                                      [this](const drawnwidget& d) { return d.w == this; }),
                       drawnwidgets.end());
}

bool widget::takes(Vector2 p) const {
    return enabled && !holds(disabledatpress, this) && !holds(hiddenatpress, this) &&
           CheckCollisionPointRec(p, area()) && (drawnwidgets.empty() || top(this, p) == this);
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
        const input::affine plane = input::planepart(m);
        drawnwidgets.push_back({this, area(), moved, plane, moved ? input::inverse(plane) : plane});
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

}  // namespace orrery::nodes
