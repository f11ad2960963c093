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

void clear(events& e) {
    e.keycount = e.charcount = e.buttoncount = e.ordercount = 0;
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
    onbutton(button, action == GLFW_PRESS, GetMousePosition());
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

void sample() {
    attach();
    const Vector2 delta = GetMouseDelta();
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
    clear(*pending);
}

void reset() {
    clear(*pending);
    clear(*latched);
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
Vector2 pointer() { return GetMousePosition(); }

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
