// orrery: the run loop
#include <raylib.h>  // Required for: WindowShouldClose(), CloseWindow()

#include <orrery/input>
#include <orrery/loop>
#include <orrery/scenes/scene>

void orrery::frame(program& app) {
    app.tick();
    app.draw();
    for (scene* s : app.retired) delete s;
    app.retired.clear();
}

int orrery::run(program& app) {
    app.boot();
    input::attach();
    while (!app.quit && !WindowShouldClose()) frame(app);
    app.exit();
    CloseWindow();
    return 0;
}
