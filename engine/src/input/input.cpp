// orrery: the input latch, fed by the window's callbacks chained in front of raylib's
#if defined(ORRERY_GLFW)
#include <GLFW/glfw3.h>  // Required for: glfwGetCurrentContext(), glfwSet*Callback(), glfwGetGamepadState(), ...
#endif
#include <raylib.h>  // Required for: IsWindowReady(), GetMousePosition(), GetMouseDelta(), ...
#if defined(__EMSCRIPTEN__)
#include <emscripten/em_asm.h>  // Required for: EM_ASM_INT()
#include <emscripten/html5.h>  // Required for: emscripten_set_wheel_callback(), emscripten_sample_gamepad_data(), ...
#endif

#include <algorithm>  // Required for: std::any_of(), std::copy(), std::fill()
#include <cmath>      // Required for: std::fabs(), NAN
#include <iterator>   // Required for: std::begin(), std::end()
#include <orrery/input>

#include "core/framestate.h"  // Required for: orrery::FRAMESTATE
#include "input/pads.h"       // Required for: orrery::input::atrest(), copyname(), validpad(), platformpad()
#include "input/replay.h"     // Required for: orrery::replay::begintick(), write(), replayed(), item

namespace orrery::input {

namespace {

// Two buffers: callbacks fill the pending one, ticks read the latched one
events buffers[2];
events* pending = &buffers[0];
events* latched = &buffers[1];

bool hasfocus = true;  // The window's focus; in a browser, the page's
bool shown = true;     // In a browser, whether the page is in view

// Each pad's last reading, and the sticks and triggers the tick before this one saw
padstate pads[MAXPADS];
float before[MAXPADS][PADAXES];
bool capturingnow = false, lifting = false;
bool heldkeys[KEYS], heldbuttons[MOUSEBUTTONS];

// Nested spaces entered, and the window's map to screen pixels: the frame's state
constexpr int32_t DEPTH = framestate::DEPTH;
affine (&spaces)[DEPTH] = FRAMESTATE.latch.maps;
int32_t& depth = FRAMESTATE.latch.depth;
Vector2 (&screenat)[CAPACITY] = FRAMESTATE.latch.screenat;
Vector2& screenmovement = FRAMESTATE.latch.screenmovement;
screenmap& windowmap = FRAMESTATE.latch.windowmap;
const void*& windowcontext = FRAMESTATE.latch.windowcontext;

// While a replay runs the latch hears only the replay: what the window and the program tell
// it meanwhile is dropped, and the held keys and buttons, the focus and the pointer are the
// replay's
bool feeding = false;
Vector2 replayedpointer{0, 0};
bool live() { return feeding || !replay::replaying(); }

// What a recording last wrote of the state it writes when it changes
Vector2 recordedpointer;
bool recordedfocus;
float recordedaxes[MAXPADS][PADAXES];

// The map of the innermost space entered, or null outside them all
const affine* innermost() { return depth == 0 ? nullptr : &spaces[(depth < DEPTH ? depth : DEPTH) - 1]; }

// The latched positions again from screen pixels, through the innermost space
void remap() {
    const affine* m = innermost();
    for (int32_t i = 0; i < latched->buttoncount; i++)
        latched->buttons[i].at = m != nullptr ? apply(*m, screenat[i]) : screenat[i];
    const Vector2 d = screenmovement;
    latched->movement =
        m != nullptr ? Vector2{m->ex.x * d.x + m->ey.x * d.y, m->ex.y * d.x + m->ey.y * d.y} : d;
}

void clear(events& e) {
    e.keycount = e.charcount = e.buttoncount = e.padcount = e.connectcount = e.ordercount = 0;
    e.movement = e.wheel = Vector2{0, 0};
    e.unfocused = false;
    e.overflow = 0;
}

#if defined(ORRERY_GLFW)
GLFWkeyfun raylibkey = nullptr;
GLFWcharfun raylibchar = nullptr;
GLFWmousebuttonfun raylibbutton = nullptr;
GLFWcursorposfun raylibcursor = nullptr;
GLFWwindowfocusfun raylibfocus = nullptr;
#if !defined(__EMSCRIPTEN__)
GLFWscrollfun raylibscroll = nullptr;
#endif

// raylib keeps its own state from the same events, so it is told first
void keycallback(GLFWwindow* w, int key, int scancode, int action, int mods) {
    if (raylibkey != nullptr) raylibkey(w, key, scancode, action, mods);
    onkey(key, action == GLFW_PRESS ? PRESS : action == GLFW_RELEASE ? RELEASE : REPEAT);
}

void charcallback(GLFWwindow* w, unsigned int codepoint) {
    if (raylibchar != nullptr) raylibchar(w, codepoint);
    onchar(codepoint);
}

void buttoncallback(GLFWwindow* w, int button, int action, int mods) {
    if (raylibbutton != nullptr) raylibbutton(w, button, action, mods);
    onbutton(button, action == GLFW_PRESS, toscreen(GetMousePosition()));
}

// Travel as raylib sees the pointer, scaled and offset as GetMousePosition() is; a pointer
// raylib moved itself (SetMousePosition) travels from where it was put
void cursorcallback(GLFWwindow* w, double x, double y) {
    const Vector2 from = toscreen(GetMousePosition());
    if (raylibcursor != nullptr) raylibcursor(w, x, y);
    const Vector2 to = toscreen(GetMousePosition());
    onmove(Vector2{to.x - from.x, to.y - from.y});
}

void focuscallback(GLFWwindow* w, int focused) {
    if (raylibfocus != nullptr) raylibfocus(w, focused);
    onfocus(focused == GLFW_TRUE);
}

#if defined(__EMSCRIPTEN__)
// The browser's wheel, in steps: a step is 100 pixels, 3 lines or a page, and down is
// positive there. Not consumed: the page's own handler keeps the page from scrolling
EM_BOOL wheelcallback(int, const EmscriptenWheelEvent* e, void*) {
    const double per = e->deltaMode == DOM_DELTA_PIXEL ? 100 : e->deltaMode == DOM_DELTA_LINE ? 3 : 1;
    onwheel(Vector2{static_cast<float>(-e->deltaX / per), static_cast<float>(-e->deltaY / per)});
    return EM_FALSE;
}

// A page's focus and its visibility both decide whether its program is in front of the player
EM_BOOL pagefocuscallback(int type, const EmscriptenFocusEvent*, void*) {
    onfocus(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

EM_BOOL visibilitycallback(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    shown = e->hidden == EM_FALSE;
    if (!shown && live()) pending->unfocused = true;
    return EM_FALSE;
}

// The page's own events: listened to once, for the page lives as long as the program
void listen() {
    static bool listening = false;
    if (listening) return;
    listening = true;
    emscripten_set_wheel_callback("#canvas", nullptr, EM_FALSE, wheelcallback);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, pagefocuscallback);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, pagefocuscallback);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilitycallback);
    EmscriptenVisibilityChangeEvent v{};
    shown = emscripten_get_visibility_status(&v) != EMSCRIPTEN_RESULT_SUCCESS || v.hidden == EM_FALSE;
    hasfocus = EM_ASM_INT({ return document.hasFocus() ? 1 : 0; }, 0) != 0;
}
#else
// raylib keeps only the last wheel event of a frame: three steps in one frame were one
void scrollcallback(GLFWwindow* w, double x, double y) {
    if (raylibscroll != nullptr) raylibscroll(w, x, y);
    onwheel(Vector2{static_cast<float>(x), static_cast<float>(y)});
}
#endif
#endif

template <typename T>
int32_t countkeys(const events& e, int32_t key, T match) {
    int32_t n = 0;
    for (int32_t i = 0; i < e.keycount; i++) n += e.keys[i].key == key && match(e.keys[i]) ? 1 : 0;
    return n;
}

int32_t countbuttons(const events& e, int32_t button, bool down) {
    int32_t n = 0;
    for (int32_t i = 0; i < e.buttoncount; i++)
        n += e.buttons[i].button == button && e.buttons[i].down == down;
    return n;
}

bool validbutton(int32_t button) { return button >= 0 && button < PADBUTTONS; }
bool validaxis(int32_t axis) { return axis >= 0 && axis < PADAXES; }

// A stick inside the dead zone reads 0, and the rest of its travel is stretched over 0 to 1,
// so a value just past the zone is small, not a jump to 0.2; triggers are left as read
float deadzoned(int32_t axis, float v) {
    if (axis >= GAMEPAD_AXIS_LEFT_TRIGGER) return v;
    const float m = std::fabs(v);
    if (!(m > DEADZONE)) return 0;  // NaN too
    const float out = m >= 1 ? 1 : (m - DEADZONE) / (1 - DEADZONE);
    return v < 0 ? -out : out;
}

int32_t countpads(const events& e, int32_t pad, int32_t button, bool down) {
    int32_t n = 0;
    for (int32_t i = 0; i < e.padcount; i++) {
        const padevent& p = e.pads[i];
        n += p.button == button && p.down == down && (pad == ANYPAD || p.pad == pad);
    }
    return n;
}

// An axis of the pad asked for, read(pad, axis), or of any pad the one of largest magnitude
template <typename F>
float largest(int32_t pad, int32_t axis, F read) {
    if (!validaxis(axis)) return 0;
    if (pad != ANYPAD) return validpad(pad) ? read(pad, axis) : 0;
    float best = read(0, axis);
    for (int32_t p = 1; p < MAXPADS; p++) {
        const float v = read(p, axis);
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

// Appends to a pending list, or counts what does not fit: a fixed size, so a frame
// never allocates
template <typename T>
void keep(T* items, int32_t& count, const T& item, eventkind kind) {
    if (count == CAPACITY) {
        pending->overflow++;
        return;
    }
    items[count++] = item;
    pending->order[pending->ordercount++] = kind;
}

// A replayed tick's events into the pending buffer, as the window's callbacks would have put them
void feed() {
    clear(*pending);
    // A recording begins in the focus, its pads at rest, the pointer at the origin until it says
    if (replay::ticks() == 1) {
        hasfocus = true;
        std::fill(std::begin(pads), std::end(pads), atrest());
        replayedpointer = Vector2{0, 0};
    }
    int32_t count = 0;
    const replay::item* items = replay::replayed(count);
    feeding = true;
    for (int32_t n = 0; n < count; n++) {
        const replay::item& i = items[n];
        switch (i.kind) {
            case replay::KEY:
                onkey(i.a, i.b);
                break;
            case replay::CHAR:
                onchar(static_cast<uint32_t>(i.a));
                break;
            case replay::BUTTON:
                onbutton(i.a, i.b != 0, Vector2{i.x, i.y});
                break;
            case replay::PAD:
                pads[i.a].buttons[i.b] = i.c != 0;
                keep(pending->pads, pending->padcount, padevent{i.a, i.b, i.c != 0}, PAD);
                break;
            case replay::CONNECT:
            case replay::DISCONNECT: {
                connectevent c{i.a, i.kind == replay::CONNECT, {}};
                copyname(c.name, i.name);
                pads[i.a].connected = c.connected;
                copyname(pads[i.a].name, c.connected ? i.name : "");
                keep(pending->connects, pending->connectcount, c, CONNECT);
                break;
            }
            case replay::MOVE:
                onmove(Vector2{i.x, i.y});
                break;
            case replay::WHEEL:
                onwheel(Vector2{i.x, i.y});
                break;
            case replay::FOCUS:
                onfocus(i.a != 0);
                break;
            case replay::UNFOCUSED:
                pending->unfocused = true;
                break;
            case replay::POINTER:
                replayedpointer = Vector2{i.x, i.y};
                break;
            case replay::AXIS:
                pads[i.a].axes[i.b] = i.x;
                break;
            case replay::OVERFLOW:
                pending->overflow += i.count;
                break;
        }
    }
    feeding = false;
}

// The tick just latched, as a recording's lines: its events in the order they came, then the
// state that changed since the last tick written
void record() {
    // Every event a tick can hold; its travel, wheel, focus twice, overflow and pointer; the axes
    static replay::item taken[5 * CAPACITY + 6 + MAXPADS * PADAXES];
    // Its first tick writes the state that is not as a replay begins with it
    if (replay::ticks() == 1) {
        recordedpointer = Vector2{NAN, NAN};
        recordedfocus = true;
        const padstate rest = atrest();
        for (auto& axes : recordedaxes) std::copy(std::begin(rest.axes), std::end(rest.axes), axes);
    }
    int32_t n = 0;
    const events& e = *latched;
    int32_t at[5] = {};
    for (int32_t o = 0; o < e.ordercount; o++) {
        replay::item& i = taken[n++] = replay::item{};
        const int32_t k = at[e.order[o]]++;
        switch (e.order[o]) {
            case KEY:
                i = {replay::KEY, e.keys[k].key, e.keys[k].action};
                break;
            case CHAR:
                i = {replay::CHAR, e.chars[k]};
                break;
            case BUTTON:
                i = {replay::BUTTON,    e.buttons[k].button, e.buttons[k].down, 0,
                     e.buttons[k].at.x, e.buttons[k].at.y};
                break;
            case PAD:
                i = {replay::PAD, e.pads[k].pad, e.pads[k].button, e.pads[k].down};
                break;
            case CONNECT:
                i = {e.connects[k].connected ? replay::CONNECT : replay::DISCONNECT, e.connects[k].pad};
                copyname(i.name, e.connects[k].name);
                break;
        }
    }
    if (e.movement.x != 0 || e.movement.y != 0)
        taken[n++] = {replay::MOVE, 0, 0, 0, e.movement.x, e.movement.y};
    if (e.wheel.x != 0 || e.wheel.y != 0) taken[n++] = {replay::WHEEL, 0, 0, 0, e.wheel.x, e.wheel.y};
    if (e.unfocused) taken[n++] = {replay::UNFOCUSED};
    if (e.overflow > 0) taken[n++] = {replay::OVERFLOW, 0, 0, 0, 0, 0, e.overflow};
    const bool f = focused();
    if (f != recordedfocus) taken[n++] = {replay::FOCUS, f ? 1 : 0};
    recordedfocus = f;
    const Vector2 p = screenpointer();
    // A NaN never equals itself: the first tick writes the pointer
    if (!(p.x == recordedpointer.x && p.y == recordedpointer.y))
        taken[n++] = {replay::POINTER, 0, 0, 0, p.x, p.y};
    recordedpointer = p;
    for (int32_t pad = 0; pad < MAXPADS; pad++) {
        for (int32_t a = 0; a < PADAXES; a++) {
            const float v = pads[pad].axes[a];
            if (v != recordedaxes[pad][a]) taken[n++] = {replay::AXIS, pad, a, 0, v};
            recordedaxes[pad][a] = v;
        }
    }
    replay::write(taken, n);
}

}  // namespace

// Setting a callback hands back the one before it: ours again means already chained,
// so this is cheap to repeat every frame and follows a window opened anew. raylib's
// platforms without GLFW (DRM on a bare Raspberry Pi, the windowless Memory one) have no
// callbacks to chain into: there the latch holds what onkey(), onchar() and onbutton()
// are told, and the travel and wheel sample() reads from raylib
void attach() {
#if defined(ORRERY_GLFW)
    if (!IsWindowReady()) return;
    GLFWwindow* w = glfwGetCurrentContext();
    if (w == nullptr) return;
    const GLFWkeyfun key = glfwSetKeyCallback(w, keycallback);
    if (key != keycallback) raylibkey = key;
    const GLFWcharfun chr = glfwSetCharCallback(w, charcallback);
    if (chr != charcallback) raylibchar = chr;
    const GLFWmousebuttonfun button = glfwSetMouseButtonCallback(w, buttoncallback);
    if (button != buttoncallback) raylibbutton = button;
    const GLFWcursorposfun cursor = glfwSetCursorPosCallback(w, cursorcallback);
    if (cursor != cursorcallback) raylibcursor = cursor;
    const GLFWwindowfocusfun focus = glfwSetWindowFocusCallback(w, focuscallback);
    if (focus != focuscallback) {
        raylibfocus = focus;
        hasfocus = glfwGetWindowAttrib(w, GLFW_FOCUSED) == GLFW_TRUE;
    }
#if defined(__EMSCRIPTEN__)
    listen();
#else
    const GLFWscrollfun scroll = glfwSetScrollCallback(w, scrollcallback);
    if (scroll != scrollcallback) raylibscroll = scroll;
#endif
#endif
}

Vector2 apply(const affine& m, Vector2 p) {
    return {m.ex.x * p.x + m.ey.x * p.y + m.at.x, m.ex.y * p.x + m.ey.y * p.y + m.at.y};
}

// The axes through second's linear part alone, the origin through all of it
affine then(const affine& first, const affine& second) {
    const auto linear = [&second](Vector2 v) {
        return Vector2{second.ex.x * v.x + second.ey.x * v.y, second.ex.y * v.x + second.ey.y * v.y};
    };
    return {linear(first.ex), linear(first.ey), apply(second, first.at)};
}

affine inverse(const affine& m) {
    const float det = m.ex.x * m.ey.y - m.ey.x * m.ex.y;
    const Vector2 ex{m.ey.y / det, -m.ex.y / det}, ey{-m.ey.x / det, m.ex.x / det};
    return {ex, ey, {-(ex.x * m.at.x + ey.x * m.at.y), -(ex.y * m.at.x + ey.y * m.at.y)}};
}

affine planepart(const Matrix& m) { return {{m.m0, m.m1}, {m.m4, m.m5}, {m.m12, m.m13}}; }

void mapscreen(screenmap map, const void* context) {
    windowmap = map;
    windowcontext = context;
}

void unmapscreen(const void* context) {
    if (windowcontext == context) mapscreen(nullptr, nullptr);
}

Vector2 toscreen(Vector2 window) { return windowmap != nullptr ? windowmap(window, windowcontext) : window; }

void enter(const affine& inward) {
    if (depth == 0) {
        for (int32_t i = 0; i < latched->buttoncount; i++) screenat[i] = latched->buttons[i].at;
        screenmovement = latched->movement;
    }
    if (depth < DEPTH) spaces[depth] = depth > 0 ? then(spaces[depth - 1], inward) : inward;
    depth++;
    remap();
}

void leave() {
    if (depth == 0) return;
    depth--;
    remap();
}

void sample() {
    attach();
    for (int32_t pad = 0; pad < MAXPADS; pad++) onpad(pad, readpad(pad));
#if !defined(ORRERY_GLFW)
    // No callbacks: travel in screen pixels, where the pointer is less where it was, both mapped
    const Vector2 now = GetMousePosition(), moved = GetMouseDelta();
    const Vector2 to = toscreen(now), from = toscreen({now.x - moved.x, now.y - moved.y});
    onmove(Vector2{to.x - from.x, to.y - from.y});
    onwheel(GetMouseWheelMoveV());
#endif
}

void advance() {
    replay::begintick();
    if (replay::replaying()) feed();
    events* was = latched;
    latched = pending;
    pending = was;
    for (int32_t p = 0; p < MAXPADS; p++) {
        for (int32_t a = 0; a < PADAXES; a++) {
            before[p][a] = was->axes[p][a];
            latched->axes[p][a] = deadzoned(a, pads[p].axes[a]);
        }
    }
    latched->tick = was->tick + 1;
    clear(*pending);
    if (lifting) capturingnow = lifting = false;
    if (replay::recording()) record();
}

void reset() {
    clear(*pending);
    clear(*latched);
    for (int32_t p = 0; p < MAXPADS; p++) {
        pads[p] = atrest();
        for (int32_t a = 0; a < PADAXES; a++)
            before[p][a] = latched->axes[p][a] = pending->axes[p][a] = pads[p].axes[a];
    }
    capturingnow = lifting = false;
    for (bool& k : heldkeys) k = false;
    for (bool& b : heldbuttons) b = false;
    depth = 0;
}

const events& current() { return *latched; }

int32_t presses(int32_t key) {
    return countkeys(*latched, key, [](const keyevent& k) { return k.action == PRESS; });
}
int32_t repeats(int32_t key) {
    return countkeys(*latched, key, [](const keyevent& k) { return k.action == REPEAT; });
}
bool pressed(int32_t key) { return presses(key) > 0; }
bool released(int32_t key) {
    return countkeys(*latched, key, [](const keyevent& k) { return k.action == RELEASE; }) > 0;
}
int32_t buttonpresses(int32_t button) { return countbuttons(*latched, button, true); }
bool buttonpressed(int32_t button) { return countbuttons(*latched, button, true) > 0; }
bool buttonreleased(int32_t button) { return countbuttons(*latched, button, false) > 0; }
int32_t gamepadpresses(int32_t pad, int32_t button) { return countpads(*latched, pad, button, true); }
int32_t gamepadreleases(int32_t pad, int32_t button) { return countpads(*latched, pad, button, false); }
bool gamepadpressed(int32_t pad, int32_t button) { return gamepadpresses(pad, button) > 0; }
bool gamepadreleased(int32_t pad, int32_t button) { return gamepadreleases(pad, button) > 0; }
float gamepadaxis(int32_t pad, int32_t axis) {
    return largest(pad, axis, [](int32_t p, int32_t a) { return latched->axes[p][a]; });
}
float gamepadaxisbefore(int32_t pad, int32_t axis) {
    return largest(pad, axis, [](int32_t p, int32_t a) { return before[p][a]; });
}

bool down(int32_t key) { return live() ? IsKeyDown(key) : keyheld(key); }
bool buttondown(int32_t button) { return live() ? IsMouseButtonDown(button) : buttonheld(button); }
Vector2 screenpointer() { return live() ? toscreen(GetMousePosition()) : replayedpointer; }
Vector2 pointer() {
    const affine* m = innermost();
    return m != nullptr ? apply(*m, screenpointer()) : screenpointer();
}
bool focused() { return hasfocus && (shown || !live()); }

bool gamepaddown(int32_t pad, int32_t button) {
    if (!validbutton(button)) return false;
    if (pad != ANYPAD) return validpad(pad) && pads[pad].buttons[button];
    return std::any_of(std::begin(pads), std::end(pads),
                       [button](const padstate& p) { return p.buttons[button]; });
}

bool gamepadconnected(int32_t pad) {
    if (pad != ANYPAD) return validpad(pad) && pads[pad].connected;
    return std::any_of(std::begin(pads), std::end(pads), [](const padstate& p) { return p.connected; });
}

bool keyheld(int32_t key) { return key >= 0 && key < KEYS && heldkeys[key]; }
bool buttonheld(int32_t button) { return button >= 0 && button < MOUSEBUTTONS && heldbuttons[button]; }

const char* gamepadname(int32_t pad) { return validpad(pad) ? pads[pad].name : ""; }

float gamepadaxislive(int32_t pad, int32_t axis) {
    return largest(pad, axis, [](int32_t p, int32_t a) { return deadzoned(a, pads[p].axes[a]); });
}

void capture(bool on) {
    if (on) {
        capturingnow = true;
        lifting = false;
    } else if (capturingnow) {
        lifting = true;
    }
}

bool capturing() { return capturingnow; }

void onkey(int32_t key, int32_t action) {
    if (!live()) return;
    if (key >= 0 && key < KEYS) heldkeys[key] = action != RELEASE;
    keep(pending->keys, pending->keycount, keyevent{key, action}, KEY);
}
void onchar(uint32_t codepoint) {
    if (!live()) return;
    keep(pending->chars, pending->charcount, static_cast<int32_t>(codepoint), CHAR);
}
void onbutton(int32_t button, bool down, Vector2 at) {
    if (!live()) return;
    if (button >= 0 && button < MOUSEBUTTONS) heldbuttons[button] = down;
    keep(pending->buttons, pending->buttoncount, buttonevent{button, down, at}, BUTTON);
}
void onmove(Vector2 travel) {
    if (!live()) return;
    pending->movement.x += travel.x;
    pending->movement.y += travel.y;
}
void onwheel(Vector2 steps) {
    if (!live()) return;
    pending->wheel.x += steps.x;
    pending->wheel.y += steps.y;
}
void onfocus(bool focused) {
    if (!live()) return;
    hasfocus = focused;
    if (!focused) pending->unfocused = true;
}

// A pad connected is told before what it holds; one disconnected releases what it held
// first, so nothing bound to it stays down
void onpad(int32_t pad, const padstate& state) {
    if (!validpad(pad) || !live()) return;
    padstate& was = pads[pad];
    const padstate now = state.connected ? state : atrest();
    if (now.connected && !was.connected) {
        connectevent c{pad, true, {}};
        copyname(c.name, now.name);
        keep(pending->connects, pending->connectcount, c, CONNECT);
    }
    for (int32_t b = 0; b < PADBUTTONS; b++)
        if (now.buttons[b] != was.buttons[b])
            keep(pending->pads, pending->padcount, padevent{pad, b, now.buttons[b]}, PAD);
    if (was.connected && !now.connected) {
        connectevent c{pad, false, {}};
        copyname(c.name, was.name);
        keep(pending->connects, pending->connectcount, c, CONNECT);
    }
    was = now;
    copyname(was.name, now.name);
}

padstate (*readpad)(int32_t pad) = platformpad;

}  // namespace orrery::input
