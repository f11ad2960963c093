// orrery: the input latch, fed by the window's callbacks chained in front of raylib's
#if defined(ORRERY_GLFW)
#include <GLFW/glfw3.h>  // Required for: glfwGetCurrentContext(), glfwSet*Callback()
#endif
#include <raylib.h>  // Required for: IsWindowReady(), GetMouseDelta(), GetMouseWheelMoveV(), ...

#include <orrery/input>

namespace orrery::input {

namespace {

// Two buffers: callbacks fill the pending one, ticks read the latched one
events buffers[2];
events* pending = &buffers[0];
events* latched = &buffers[1];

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
    e.keycount = e.charcount = e.buttoncount = e.ordercount = 0;
    e.movement = e.wheel = Vector2{0, 0};
    e.overflow = 0;
}

#if defined(ORRERY_GLFW)
GLFWkeyfun raylibkey = nullptr;
GLFWcharfun raylibchar = nullptr;
GLFWmousebuttonfun raylibbutton = nullptr;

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
    const Vector2 wheel = GetMouseWheelMoveV();
    // Travel in screen pixels: where the pointer is less where it was, both mapped
    const Vector2 now = GetMousePosition(), moved = GetMouseDelta();
    const Vector2 to = toscreen(now), from = toscreen({now.x - moved.x, now.y - moved.y});
    const Vector2 delta{to.x - from.x, to.y - from.y};
    pending->movement.x += delta.x;
    pending->movement.y += delta.y;
    pending->wheel.x += wheel.x;
    pending->wheel.y += wheel.y;
}

void advance() {
    events* was = latched;
    latched = pending;
    pending = was;
    clear(*pending);
}

void reset() {
    clear(*pending);
    clear(*latched);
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

bool down(int32_t key) { return IsKeyDown(key); }
bool buttondown(int32_t button) { return IsMouseButtonDown(button); }
Vector2 screenpointer() { return toscreen(GetMousePosition()); }
Vector2 pointer() {
    const affine* m = innermost();
    return m != nullptr ? apply(*m, screenpointer()) : screenpointer();
}

void onkey(int32_t key, int32_t action) {
    keep(pending->keys, pending->keycount, keyevent{key, action}, KEY);
}
void onchar(uint32_t codepoint) {
    keep(pending->chars, pending->charcount, static_cast<int32_t>(codepoint), CHAR);
}
void onbutton(int32_t button, bool down, Vector2 at) {
    keep(pending->buttons, pending->buttoncount, buttonevent{button, down, at}, BUTTON);
}

}  // namespace orrery::input
