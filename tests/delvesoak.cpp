// Delve's autoplay at unlimited frames, 1,200 slimes stepped and drawn each frame: a frame
// that changes no scene allocates nothing, and resident memory stays put. Five seconds by
// default; DELVESOAK=SECONDS sets another length (tests/delvesoak.sh runs a minute)
#include <crier/term>
#include <orrery/input>
#include <orrery/loop>

#include <chrono>
#include <cstdlib>

#include "allocations.h"
#include "game.h"

#include <gtest/gtest.h>

namespace {

TEST(delvesoak, autoplayallocatesnothingbetweenscenesandmemorystaysflat) {
    using clock = std::chrono::steady_clock;
    const char* asked = std::getenv("DELVESOAK");
    const long seconds = asked != nullptr && std::atol(asked) > 0 ? std::atol(asked) : 5;
    SetTraceLogLevel(LOG_WARNING);
    crier::level.setvalue(2);  // Not every scene's boot lines
    delve::game app;
    app.options.autoplay = true;
    app.options.seed = 1;
    app.options.fps = 0;
    app.boot();
    ASSERT_TRUE(IsWindowReady());
    orrery::input::attach();

    // A click on Play again (in window pixels, the screen shown twice its size) every second,
    // as a player waiting at the game-over scene would give; the autoplay does not listen
    // to the mouse while it plays
    auto frames = [](clock::duration length, auto&& each) {
        const clock::time_point end = clock::now() + length;
        clock::time_point click = clock::now();
        while (clock::now() < end) {
            if (clock::now() >= click) {
                orrery::input::onbutton(MOUSE_BUTTON_LEFT, true, {480, 366});
                orrery::input::onbutton(MOUSE_BUTTON_LEFT, false, {480, 366});
                click += std::chrono::seconds(1);
            }
            each();
        }
    };
    frames(std::chrono::seconds(2), [&app] { orrery::frame(app); });  // Let raylib and the driver settle

    const long resident = residentbytes();
    long steady = 0, allocating = 0;
    frames(std::chrono::seconds(seconds), [&] {
        const orrery::scene* before = app.currentscene;
        const size_t allocated = allocations();
        orrery::frame(app);
        if (app.currentscene != before) return;
        steady++;
        if (allocations() != allocated) allocating++;
    });
    EXPECT_EQ(allocating, 0) << "of " << steady << " steady frames";
    EXPECT_GT(steady, seconds * 30) << "frames drawn";
    EXPECT_LT(residentbytes() - resident, 1L << 20) << "resident memory grew";
    app.exit();
    CloseWindow();
}

}  // namespace
