// orrery: the run loop
#include <raylib.h>  // Required for: WindowShouldClose(), CloseWindow(), GetFrameTime(), SetTargetFPS(), ...
#if defined(__EMSCRIPTEN__)
#include <GLFW/glfw3.h>  // Required for: glfwGetCurrentContext(), glfwGetWindowSize(), glfwSetWindowSize()
#include <emscripten/em_js.h>       // Required for: EM_JS()
#include <emscripten/emscripten.h>  // Required for: emscripten_set_main_loop_arg(), emscripten_get_now(), ...

#include <cstdio>  // Required for: std::snprintf()
#endif

#include "base/held.h"  // Required for: orrery::held::releaseall()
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

void orrery::endframe() {
    if (program* app = program::running())
        for (const auto& hook : app->frameend) hook();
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

// raylib keeps a frame target by waiting inside the frame, which in a page is a busy wait:
// with the browser's animation frames driving the loop, each frame then waits out the rest of
// its display frame, and the page's thread never rests. So in a page raylib is told no target
// (every program linking orrery has its SetTargetFPS() calls come here, orrery's CMake target
// wraps them), and the loop keeps the target by skipping animation frames
double frameinterval = 0;  // Seconds from one frame to the next; 0: every animation frame

}  // namespace

extern "C" void __real_SetTargetFPS(int fps);
extern "C" void __wrap_SetTargetFPS(int fps) {
    frameinterval = fps > 0 ? 1.0 / fps : 0;
    __real_SetTargetFPS(0);
}

namespace {

// raylib takes the canvas for the framebuffer and, with FLAG_WINDOW_HIGHDPI, divides it by
// the device pixel ratio to get the window, which a canvas of the window's size leaves too
// small. Once the window is open the page is told the ratio, so it shows the canvas at the
// window's size and sizes the canvas at the ratio times each size raylib sets (window.js, for
// the fit to a resizable page too); the window is set to its own size again, which grows the
// canvas, and the pointer (which the page reports in canvas pixels) is scaled back to window
// pixels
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
    glfwSetWindowSize(w, width, height);
    SetMouseScale(1 / ratio, 1 / ratio);
}

// raylib's WindowShouldClose() on the web waits through emscripten_sleep(), which
// needs ASYNCIFY: the browser's frames are the wait here, and nothing asks to close.
// A program that has finished ends its runtime, so the page can tell it has ended
void onframe(void* loop) {
    // A frame is due once nine tenths of its interval have gone: a target at the display's rate
    // or above skips none, one at half of it every other
    static double last = 0;
    const double now = emscripten_get_now() / 1000;
    if (frameinterval > 0 && last > 0 && now - last < 0.9 * frameinterval) return;
    last = now;
    sharpen();
    const frameloop& l = *static_cast<frameloop*>(loop);
    if (l.step(l.arg)) return;
    emscripten_cancel_main_loop();
    l.finish(l.arg);
    emscripten_force_exit(0);
}

}  // namespace

// A page hidden or closed may never run another frame: its program is told at once, once for
// each time the page goes (a reload hides it and then closes it), and never once it has ended
extern "C" EMSCRIPTEN_KEEPALIVE void orreryleave() {
    if (orrery::program* app = orrery::program::running()) app->suspend();
}

// clang-format off
EM_JS(void, orreryonleave, (), {
    var gone = false;
    var leave = function() {
        if (gone || ABORT) return;
        gone = true;
        _orreryleave();
    };
    document.addEventListener("visibilitychange", function() {
        if (document.hidden) leave();
        else gone = false;
    });
    window.addEventListener("pagehide", leave);
    window.addEventListener("pageshow", function() { gone = false; });
});
// clang-format on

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

namespace {
// Whether the program's first frame is still to show: its frame cap and shown() wait for it
bool first = false;
}  // namespace

int orrery::run(program& app) {
    program::current = &app;
    app.boot();
    // Fast-forward draws as fast as it ticks: no frame waits for the frame rate's time. The
    // first frame has no frame before it to keep pace with (raylib would count from the
    // window's opening), so a cap is set once it has shown
    first = true;
    if (app.fastforward > 0 || app.framecap >= 0) SetTargetFPS(0);
    input::attach();
#if defined(__EMSCRIPTEN__)
    orreryonleave();
#endif
    repeat(
        [](void* p) {
            auto& a = *static_cast<program*>(p);
            if (a.quit) return false;
            frame(a);
            if (first) {
                first = false;
                if (a.fastforward <= 0 && a.framecap >= 0) SetTargetFPS(a.framecap);
                a.shown();
            }
            return true;
        },
        [](void* p) {
            static_cast<program*>(p)->suspend();
            static_cast<program*>(p)->exit();
            replay::stop();
            // While the window and the device are open: what the program's members hold on
            // the GPU (and the sounds its stores loaded) cannot be freed once they have gone
            held::releaseall();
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
