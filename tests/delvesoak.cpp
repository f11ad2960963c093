// Delve's autoplay at unlimited frames, 1,200 slimes stepped and drawn each frame: a frame
// that changes no scene allocates nothing, and resident memory stays put. Five seconds by
// default; DELVESOAK=SECONDS sets another length (tests/delvesoak.sh runs a minute)
#include <crier/term>

#include <chrono>
#include <cstdlib>

#include "game.h"
#include "gamesoak.h"

#include <gtest/gtest.h>

namespace {

TEST(delvesoak, autoplayallocatesnothingbetweenscenesandmemorystaysflat) {
    const char* asked = std::getenv("DELVESOAK");
    const long seconds = asked != nullptr && std::atol(asked) > 0 ? std::atol(asked) : 5;
    SetTraceLogLevel(LOG_WARNING);
    crier::level.setvalue(2);  // Not every scene's boot lines
    delve::game app;
    app.options.autoplay = true;
    app.options.seed = 1;
    ASSERT_TRUE(unpaced(app));

    // Play again's middle in window pixels, the screen shown twice its size
    // Thirty steady frames a second of the soak at least, so the check sees enough of play
    const soaked s =
        soak(app, {480, 366}, std::chrono::seconds(2), std::chrono::seconds(seconds), seconds * 30);
    EXPECT_EQ(s.allocating, 0) << "of " << s.steady << " steady frames";
    EXPECT_GE(s.steady, seconds * 30) << "frames drawn";
    EXPECT_LT(s.grown, 1L << 20) << "resident memory grew";
    app.exit();
    CloseWindow();
}

}  // namespace
