// The launcher's entry point: banner, boot, loop until the window closes, exit
#include <raylib.h>  // Required for: WindowShouldClose()

#include <crier/term>  // Required for: crier::startup(), crier::level

#include "launcher.h"

crier::ErrorLevel crier::level(6);

int main() {
    crier::startup("orrery test", "1.0");
    launcher app;
    app.boot();
    while (!WindowShouldClose()) {
        app.tick();
        app.draw();
    }
    app.exit();
    return 0;
}
