// Breakout's autoplay for a minute at unlimited frames, game after game: a frame that
// changes no scene allocates nothing, and resident memory stays put
#include <crier/term>
#include <orrery/input>
#include <orrery/loop>

#include <chrono>

#include "allocations.h"
#include "game.h"

#include <gtest/gtest.h>

namespace {

TEST(breakoutsoak, aminuteofautoplayallocatesnothingbetweenscenes) {
    using clock = std::chrono::steady_clock;
    SetTraceLogLevel(LOG_WARNING);
    crier::level.setvalue(2);  // Not every scene's boot lines
    breakout::game app;
    app.options.autoplay = true;
    app.options.seed = 8;  // Ends its first game in seconds, so Play again is soaked too
    app.options.fps = 0;
    app.boot();
    ASSERT_TRUE(IsWindowReady());
    orrery::input::attach();

    // A click on Play again every second, as a player waiting at the game-over scene would
    // give; the autoplay does not listen to the mouse while it plays
    auto frames = [](clock::duration length, auto&& each) {
        const clock::time_point end = clock::now() + length;
        clock::time_point click = clock::now();
        while (clock::now() < end) {
            if (clock::now() >= click) {
                orrery::input::onbutton(MOUSE_BUTTON_LEFT, true, {300, 282});
                orrery::input::onbutton(MOUSE_BUTTON_LEFT, false, {300, 282});
                click += std::chrono::seconds(1);
            }
            each();
        }
    };
    frames(std::chrono::seconds(3), [&app] { orrery::frame(app); });  // Let raylib and the driver settle

    const long resident = residentbytes();
    long steady = 0, allocating = 0, changes = 0;
    frames(std::chrono::seconds(60), [&] {
        const orrery::scene* before = app.currentscene;
        const size_t allocated = allocations();
        orrery::frame(app);
        if (app.currentscene != before) {
            changes++;
            return;
        }
        steady++;
        if (allocations() != allocated) allocating++;
    });
    EXPECT_EQ(allocating, 0) << "of " << steady << " steady frames";
    EXPECT_GT(changes, 3) << "games played, each a play and a game-over scene";
    EXPECT_LT(residentbytes() - resident, 1L << 20) << "resident memory grew";
    app.exit();
    CloseWindow();
}

}  // namespace
