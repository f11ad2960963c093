// orrery: the run loop
#include <raylib.h>  // Required for: WindowShouldClose(), CloseWindow(), GetFrameTime(), SetTargetFPS(), ...
#if defined(__EMSCRIPTEN__)
#include <GLFW/glfw3.h>  // Required for: glfwGetCurrentContext(), glfwGetWindowSize(), glfwSetWindowSize()
#include <emscripten/emscripten.h>  // Required for: emscripten_set_main_loop_arg(), emscripten_run_script(), ...

#include <cstdio>  // Required for: std::snprintf()
#endif

#include "gfx/overlay.h"

#include <orrery/assets>
#include <orrery/audio>
#include <orrery/input>
#include <orrery/loop>
#include <orrery/replay>
#include <orrery/scenes/scene>

void orrery::frame(program& app) {
    program::current = &app;
    assets::reloadchanged();  // Between frames: a file the game is drawing from never changes mid-frame
    overlaying::ticking(app);
    app.tick();
    overlaying::drawing(app);
    app.draw();
    overlaying::drawn(app);
    audio::update(GetFrameTime());
    app.freeretired();
}

#if defined(__EMSCRIPTEN__)
namespace {

// The loop the page's animation frames drive: one at a time, as the browser has one
// main loop per page
struct frameloop {
    bool (*step)(void*);
    void (*finish)(void*);
    void* arg;
};
frameloop current;

// raylib takes the canvas for the framebuffer and, with FLAG_WINDOW_HIGHDPI, divides it by
// the device pixel ratio to get the window, which a canvas of the window's size leaves too
// small. Once the window is open the canvas grows to the window times the ratio, the pointer
// (which the page reports in canvas pixels) is scaled back to window pixels, and the page is
// told the ratio so it shows the canvas at the window's size
void sharpen() {
    static bool done = false;
    if (done || !IsWindowReady()) return;
    done = true;
    const float ratio = GetWindowScaleDPI().x;
    if (!IsWindowState(FLAG_WINDOW_HIGHDPI) || ratio == 1.0f) return;
    GLFWwindow* w = glfwGetCurrentContext();
    int width = 0, height = 0;
    glfwGetWindowSize(w, &width, &height);
    char told[64];
    (void)std::snprintf(told, sizeof told, "Module.pixelratio = %g", static_cast<double>(ratio));
    emscripten_run_script(told);
    glfwSetWindowSize(w, static_cast<int>(static_cast<float>(width) * ratio),
                      static_cast<int>(static_cast<float>(height) * ratio));
    SetMouseScale(1 / ratio, 1 / ratio);
}

// raylib's WindowShouldClose() on the web waits through emscripten_sleep(), which
// needs ASYNCIFY: the browser's frames are the wait here, and nothing asks to close.
// A program that has finished ends its runtime, so the page can tell it has ended
void onframe(void* loop) {
    sharpen();
    const frameloop& l = *static_cast<frameloop*>(loop);
    if (l.step(l.arg)) return;
    emscripten_cancel_main_loop();
    l.finish(l.arg);
    emscripten_force_exit(0);
}

}  // namespace

void orrery::repeat(bool (*step)(void*), void (*finish)(void*), void* arg) {
    current = {step, finish, arg};
    // Frame rate 0: the browser's own animation frames. Simulating an infinite loop
    // unwinds the caller without freeing its stack, so main's locals stay valid
    emscripten_set_main_loop_arg(onframe, &current, 0, 1);
}
#else
void orrery::repeat(bool (*step)(void*), void (*finish)(void*), void* arg) {
    while (!WindowShouldClose() && step(arg)) {
    }
    finish(arg);
}
#endif

int orrery::run(program& app) {
    program::current = &app;
    app.boot();
    // Fast-forward draws as fast as it ticks: no frame waits for the frame rate's time
    if (app.fastforward > 0)
        SetTargetFPS(0);
    else if (app.framecap >= 0)
        SetTargetFPS(app.framecap);
    if (app.withaudio) audio::open();
    input::attach();
    repeat(
        [](void* p) {
            auto& a = *static_cast<program*>(p);
            if (a.quit) return false;
            frame(a);
            return true;
        },
        [](void* p) {
            static_cast<program*>(p)->exit();
            replay::stop();
            audio::close();
            program::current = nullptr;
#if !defined(__EMSCRIPTEN__)
            // A page keeps its canvas and the last frame on it: closing would clear both,
            // and the browser frees the context with the page
            CloseWindow();
#endif
        },
        &app);
    return 0;
}
