// orrery: the run loop
#include <raylib.h>  // Required for: WindowShouldClose(), CloseWindow(), GetFrameTime()
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>  // Required for: emscripten_set_main_loop_arg(), emscripten_cancel_main_loop()
#endif

#include <orrery/audio>
#include <orrery/input>
#include <orrery/loop>
#include <orrery/scenes/scene>

void orrery::frame(program& app) {
    app.tick();
    app.draw();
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

// raylib's WindowShouldClose() on the web waits through emscripten_sleep(), which
// needs ASYNCIFY: the browser's frames are the wait here, and nothing asks to close
void onframe(void* loop) {
    const frameloop& l = *static_cast<frameloop*>(loop);
    if (l.step(l.arg)) return;
    emscripten_cancel_main_loop();
    l.finish(l.arg);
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
    app.boot();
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
            audio::close();
            CloseWindow();
        },
        &app);
    return 0;
}
