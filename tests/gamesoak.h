// A whole game's soak, as Breakout's and Delve's run theirs: frames at the game's own pace,
// with a click each second where a player waiting at the game-over scene would give one
#ifndef ORRERY_TESTS_GAMESOAK_H
#define ORRERY_TESTS_GAMESOAK_H

#include <raylib.h>  // Required for: Vector2, MOUSE_BUTTON_LEFT, IsWindowReady(), SetTargetFPS()

#include <chrono>          // Required for: std::chrono::steady_clock
#include <orrery/input>    // Required for: orrery::input::onbutton(), attach()
#include <orrery/loop>     // Required for: orrery::frame()
#include <orrery/program>  // Required for: orrery::program

#include "allocations.h"

struct soaked {
    long steady = 0;      // Frames that changed no scene
    long allocating = 0;  // Of those, the ones that allocated
    long changes = 0;     // Frames that changed the scene
    long grown = 0;       // Bytes resident memory grew by
};

// Boots a game as its main would, then lets it draw unpaced, as many frames as the machine
// draws, with input attached; false when no window opened
inline bool unpaced(orrery::program& app) {
    app.boot();
    if (!IsWindowReady()) return false;
    SetTargetFPS(0);
    orrery::input::attach();
    return true;
}

// Frames for `settle` (raylib and the driver settle), then for `length` and until `least`
// steady ones are counted, however slowly a loaded machine draws them (within a minute more);
// a click at `again`, window pixels, every second of both: an autoplay does not listen to the
// mouse while it plays, so only a game-over scene's button takes it
inline soaked soak(orrery::program& app, Vector2 again, std::chrono::steady_clock::duration settle,
                   std::chrono::steady_clock::duration length, long least = 0) {
    using clock = std::chrono::steady_clock;
    soaked s;
    auto frames = [&](clock::duration span, long steady, auto&& each) {
        const clock::time_point end = clock::now() + span, latest = end + std::chrono::minutes(1);
        clock::time_point click = clock::now();
        while ((clock::now() < end || s.steady < steady) && clock::now() < latest) {
            if (clock::now() >= click) {
                orrery::input::onbutton(MOUSE_BUTTON_LEFT, true, again);
                orrery::input::onbutton(MOUSE_BUTTON_LEFT, false, again);
                click += std::chrono::seconds(1);
            }
            each();
        }
    };
    frames(settle, 0, [&app] { orrery::frame(app); });
    const long resident = residentbytes();
    frames(length, least, [&] {
        const orrery::scene* before = app.currentscene;
        const size_t allocated = allocations();
        orrery::frame(app);
        if (app.currentscene != before) {
            s.changes++;
            return;
        }
        s.steady++;
        if (allocations() != allocated) s.allocating++;
    });
    s.grown = residentbytes() - resident;
    return s;
}

#endif  // ORRERY_TESTS_GAMESOAK_H
