// The launcher's entry point: banner, boot, loop until the window closes, exit
#include <crier/term>   // Required for: crier::startup(), crier::level
#include <orrery/loop>  // Required for: orrery::repeat()

#include "launcher.h"

crier::ErrorLevel crier::level(6);

int main() {
    crier::startup("orrery test", "1.0");
    launcher app;
    app.boot();
    orrery::repeat(
        [](void* p) {
            auto& a = *static_cast<launcher*>(p);
            a.tick();
            a.draw();
            return true;
        },
        [](void* p) { static_cast<launcher*>(p)->exit(); }, &app);
    return 0;
}
