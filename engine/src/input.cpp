// orrery: the input latch, fed by the window's callbacks chained in front of raylib's
#if defined(ORRERY_GLFW)
#include <GLFW/glfw3.h>  // Required for: glfwGetCurrentContext(), glfwSet*Callback(), glfwGetWindowAttrib()
#endif
#include <raylib.h>  // Required for: IsWindowReady(), GetMousePosition(), GetMouseDelta(), ...
#if defined(__EMSCRIPTEN__)
#include <emscripten/em_asm.h>  // Required for: EM_ASM_INT()
#include <emscripten/html5.h>  // Required for: emscripten_set_wheel_callback(), emscripten_set_blur_callback(), ...
#endif

#include <orrery/input>

namespace orrery::input {

namespace {

// Two buffers: callbacks fill the pending one, ticks read the latched one
events buffers[2];
events* pending = &buffers[0];
events* latched = &buffers[1];

bool hasfocus = true;  // The window's focus; in a browser, the page's
bool shown = true;     // In a browser, whether the page is in view

void clear(events& e) {
    e.keycount = e.charcount = e.buttoncount = e.ordercount = 0;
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
    onbutton(button, action == GLFW_PRESS, GetMousePosition());
}

// Travel as raylib sees the pointer, scaled and offset as GetMousePosition() is; a pointer
// raylib moved itself (SetMousePosition) travels from where it was put
void cursorcallback(GLFWwindow* w, double x, double y) {
    const Vector2 before = GetMousePosition();
    if (raylibcursor != nullptr) raylibcursor(w, x, y);
    const Vector2 after = GetMousePosition();
    onmove(Vector2{after.x - before.x, after.y - before.y});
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
    if (!shown) pending->unfocused = true;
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

void sample() {
    attach();
#if !defined(ORRERY_GLFW)
    onmove(GetMouseDelta());
    onwheel(GetMouseWheelMoveV());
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
bool focused() { return hasfocus && shown; }

void onkey(int32_t key, int32_t action) {
    keep(pending->keys, pending->keycount, keyevent{key, action}, KEY);
}
void onchar(uint32_t codepoint) {
    keep(pending->chars, pending->charcount, static_cast<int32_t>(codepoint), CHAR);
}
void onbutton(int32_t button, bool down, Vector2 at) {
    keep(pending->buttons, pending->buttoncount, buttonevent{button, down, at}, BUTTON);
}
void onmove(Vector2 travel) {
    pending->movement.x += travel.x;
    pending->movement.y += travel.y;
}
void onwheel(Vector2 steps) {
    pending->wheel.x += steps.x;
    pending->wheel.y += steps.y;
}
void onfocus(bool focused) {
    hasfocus = focused;
    if (!focused) pending->unfocused = true;
}

}  // namespace orrery::input
