// orrery: the input latch, fed by the window's callbacks chained in front of raylib's
#if defined(ORRERY_GLFW)
#include <GLFW/glfw3.h>  // Required for: glfwGetCurrentContext(), glfwSet*Callback(), glfwGetGamepadState(), ...
#endif
#include <raylib.h>  // Required for: IsWindowReady(), GetMouseDelta(), GetMouseWheelMoveV(), ...
#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>  // Required for: emscripten_sample_gamepad_data(), emscripten_get_gamepad_status()
#endif

#include <algorithm>  // Required for: std::any_of()
#include <cmath>      // Required for: std::fabs()
#include <cstring>    // Required for: std::memcpy()
#include <iterator>   // Required for: std::begin(), std::end()
#include <orrery/input>

namespace orrery::input {

namespace {

// Two buffers: callbacks fill the pending one, ticks read the latched one
events buffers[2];
events* pending = &buffers[0];
events* latched = &buffers[1];

// Each pad's last reading, and the sticks and triggers the tick before this one saw
padstate pads[MAXPADS];
float before[MAXPADS][PADAXES];
bool capturingnow = false, lifting = false;
constexpr int32_t KEYS = 512, MOUSEBUTTONS = 8;  // raylib's ranges of key and mouse button codes
bool heldkeys[KEYS], heldbuttons[MOUSEBUTTONS];

// Nested spaces entered: each level's map from screen pixels, the positions latched in
// screen pixels kept aside while any is entered
constexpr int32_t DEPTH = 16;
affine spaces[DEPTH];
int32_t depth = 0;  // Levels entered, counted past DEPTH too, which map as their parent
Vector2 screenat[CAPACITY];
Vector2 screenmovement{0, 0};

screenmap windowmap = nullptr;
const void* windowcontext = nullptr;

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
    e.overflow = 0;
}

#if defined(ORRERY_GLFW)
GLFWkeyfun raylibkey = nullptr;
GLFWcharfun raylibchar = nullptr;
GLFWmousebuttonfun raylibbutton = nullptr;
GLFWscrollfun raylibscroll = nullptr;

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

// raylib keeps only the last wheel event of a frame: three steps in one frame were one
void scrollcallback(GLFWwindow* w, double x, double y) {
    if (raylibscroll != nullptr) raylibscroll(w, x, y);
    pending->wheel.x += static_cast<float>(x);
    pending->wheel.y += static_cast<float>(y);
}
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

// A pad that is not there reads at rest: sticks centred, triggers let go
padstate atrest() {
    padstate s;
    s.axes[GAMEPAD_AXIS_LEFT_TRIGGER] = s.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] = -1;
    return s;
}

// A name cut to fit, at a code point's start so no UTF-8 sequence is split
void copyname(char (&to)[PADNAME], const char* from) {
    size_t n = 0;
    while (n < PADNAME - 1 && from[n] != 0) n++;
    if (from[n] != 0)
        while (n > 0 && (static_cast<unsigned char>(from[n]) & 0xC0) == 0x80) n--;
    std::memcpy(to, from, n);
    to[n] = 0;
}

bool validpad(int32_t pad) { return pad >= 0 && pad < MAXPADS; }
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

}  // namespace

// Setting a callback hands back the one before it: ours again means already chained,
// so this is cheap to repeat every frame and follows a window opened anew. raylib's
// platforms without GLFW (DRM on a bare Raspberry Pi, the windowless Memory one) have no
// callbacks to chain into: there the latch holds what onkey(), onchar() and onbutton()
// are told, and nothing else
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
    const GLFWscrollfun scroll = glfwSetScrollCallback(w, scrollcallback);
    if (scroll != scrollcallback) raylibscroll = scroll;
#endif
}

Vector2 apply(const affine& m, Vector2 p) {
    return {m.ex.x * p.x + m.ey.x * p.y + m.at.x, m.ex.y * p.x + m.ey.y * p.y + m.at.y};
}

affine then(const affine& first, const affine& second) {
    const Vector2 o{0, 0};
    const Vector2 at = apply(second, first.at);
    const Vector2 zero = apply(second, o);
    const Vector2 ex = apply(second, first.ex), ey = apply(second, first.ey);
    return {{ex.x - zero.x, ex.y - zero.y}, {ey.x - zero.x, ey.y - zero.y}, at};
}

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
    // Travel in screen pixels: where the pointer is less where it was, both mapped
    const Vector2 now = GetMousePosition(), moved = GetMouseDelta();
    const Vector2 to = toscreen(now), from = toscreen({now.x - moved.x, now.y - moved.y});
    const Vector2 delta{to.x - from.x, to.y - from.y};
    pending->movement.x += delta.x;
    pending->movement.y += delta.y;
#if !defined(ORRERY_GLFW)
    // No callback to sum it in: raylib's wheel, a frame at a time
    const Vector2 wheel = GetMouseWheelMoveV();
    pending->wheel.x += wheel.x;
    pending->wheel.y += wheel.y;
#endif
}

void advance() {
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

bool down(int32_t key) { return IsKeyDown(key); }
bool buttondown(int32_t button) { return IsMouseButtonDown(button); }
Vector2 screenpointer() { return toscreen(GetMousePosition()); }
Vector2 pointer() {
    const affine* m = innermost();
    return m != nullptr ? apply(*m, screenpointer()) : screenpointer();
}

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
    if (key >= 0 && key < KEYS) heldkeys[key] = action != RELEASE;
    keep(pending->keys, pending->keycount, keyevent{key, action}, KEY);
}
void onchar(uint32_t codepoint) {
    keep(pending->chars, pending->charcount, static_cast<int32_t>(codepoint), CHAR);
}
void onbutton(int32_t button, bool down, Vector2 at) {
    if (button >= 0 && button < MOUSEBUTTONS) heldbuttons[button] = down;
    keep(pending->buttons, pending->buttoncount, buttonevent{button, down, at}, BUTTON);
}

// A pad connected is told before what it holds; one disconnected releases what it held
// first, so nothing bound to it stays down
void onpad(int32_t pad, const padstate& state) {
    if (!validpad(pad)) return;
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

#if defined(__EMSCRIPTEN__)
// The browser's standard layout, by the Gamepad API's button numbers: its triggers are
// buttons with a value, read as raylib's desktop reads them, axes from -1 at rest
padstate platformpad(int32_t pad) {
    constexpr int32_t RAYLIB[] = {GAMEPAD_BUTTON_RIGHT_FACE_DOWN, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT,
                                  GAMEPAD_BUTTON_RIGHT_FACE_LEFT, GAMEPAD_BUTTON_RIGHT_FACE_UP,
                                  GAMEPAD_BUTTON_LEFT_TRIGGER_1,  GAMEPAD_BUTTON_RIGHT_TRIGGER_1,
                                  GAMEPAD_BUTTON_LEFT_TRIGGER_2,  GAMEPAD_BUTTON_RIGHT_TRIGGER_2,
                                  GAMEPAD_BUTTON_MIDDLE_LEFT,     GAMEPAD_BUTTON_MIDDLE_RIGHT,
                                  GAMEPAD_BUTTON_LEFT_THUMB,      GAMEPAD_BUTTON_RIGHT_THUMB,
                                  GAMEPAD_BUTTON_LEFT_FACE_UP,    GAMEPAD_BUTTON_LEFT_FACE_DOWN,
                                  GAMEPAD_BUTTON_LEFT_FACE_LEFT,  GAMEPAD_BUTTON_LEFT_FACE_RIGHT,
                                  GAMEPAD_BUTTON_MIDDLE};
    padstate s = atrest();
    EmscriptenGamepadEvent g;
    if (!validpad(pad) || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS ||
        emscripten_get_gamepad_status(pad, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected)
        return s;
    s.connected = true;
    copyname(s.name, g.id);
    for (int32_t b = 0; b < g.numButtons && b < int32_t(sizeof RAYLIB / sizeof RAYLIB[0]); b++)
        s.buttons[RAYLIB[b]] = g.digitalButton[b] != 0;
    for (int32_t a = 0; a < g.numAxes && a < GAMEPAD_AXIS_LEFT_TRIGGER; a++) s.axes[a] = float(g.axis[a]);
    if (g.numButtons > 7) {
        s.axes[GAMEPAD_AXIS_LEFT_TRIGGER] = float(g.analogButton[6] * 2 - 1);
        s.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] = float(g.analogButton[7] * 2 - 1);
    }
    return s;
}
#elif defined(ORRERY_GLFW)
// GLFW's gamepad layout, renumbered as raylib numbers buttons; a trigger past a tenth of
// its travel holds its button, as raylib has it
padstate platformpad(int32_t pad) {
    constexpr int32_t RAYLIB[GLFW_GAMEPAD_BUTTON_LAST + 1] = {
        GAMEPAD_BUTTON_RIGHT_FACE_DOWN, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT, GAMEPAD_BUTTON_RIGHT_FACE_LEFT,
        GAMEPAD_BUTTON_RIGHT_FACE_UP,   GAMEPAD_BUTTON_LEFT_TRIGGER_1,   GAMEPAD_BUTTON_RIGHT_TRIGGER_1,
        GAMEPAD_BUTTON_MIDDLE_LEFT,     GAMEPAD_BUTTON_MIDDLE_RIGHT,     GAMEPAD_BUTTON_MIDDLE,
        GAMEPAD_BUTTON_LEFT_THUMB,      GAMEPAD_BUTTON_RIGHT_THUMB,      GAMEPAD_BUTTON_LEFT_FACE_UP,
        GAMEPAD_BUTTON_LEFT_FACE_RIGHT, GAMEPAD_BUTTON_LEFT_FACE_DOWN,   GAMEPAD_BUTTON_LEFT_FACE_LEFT};
    padstate s = atrest();
    if (!validpad(pad) || !IsWindowReady() || glfwJoystickPresent(pad) != GLFW_TRUE) return s;
    s.connected = true;
    const char* name = glfwGetJoystickName(pad);
    if (name != nullptr) copyname(s.name, name);
    GLFWgamepadstate g;
    // A joystick GLFW has no gamepad mapping for is there, with nothing read from it
    if (glfwGetGamepadState(pad, &g) != GLFW_TRUE) return s;
    for (int32_t b = 0; b <= GLFW_GAMEPAD_BUTTON_LAST; b++) s.buttons[RAYLIB[b]] = g.buttons[b] == GLFW_PRESS;
    for (int32_t a = 0; a < PADAXES; a++) s.axes[a] = g.axes[a];
    s.buttons[GAMEPAD_BUTTON_LEFT_TRIGGER_2] = s.axes[GAMEPAD_AXIS_LEFT_TRIGGER] > 0.1f;
    s.buttons[GAMEPAD_BUTTON_RIGHT_TRIGGER_2] = s.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] > 0.1f;
    return s;
}
#else
// Without GLFW or a browser (DRM on a bare Raspberry Pi, say), raylib's own reading of the frame
padstate platformpad(int32_t pad) {
    padstate s = atrest();
    if (!validpad(pad) || !IsWindowReady() || !IsGamepadAvailable(pad)) return s;
    s.connected = true;
    const char* name = GetGamepadName(pad);
    if (name != nullptr) copyname(s.name, name);
    for (int32_t b = 0; b < PADBUTTONS; b++) s.buttons[b] = IsGamepadButtonDown(pad, b);
    for (int32_t a = 0; a < PADAXES; a++) s.axes[a] = GetGamepadAxisMovement(pad, a);
    return s;
}
#endif

padstate (*readpad)(int32_t pad) = platformpad;

}  // namespace orrery::input
