// Breakout's autoplay for a minute at unlimited frames, game after game: a frame that
// changes no scene allocates nothing, and resident memory stays put
#include <crier/term>

#include <chrono>

#include "game.h"
#include "gamesoak.h"

#include <gtest/gtest.h>

namespace {

TEST(breakoutsoak, aminuteofautoplayallocatesnothingbetweenscenes) {
    SetTraceLogLevel(LOG_WARNING);
    crier::level.setvalue(2);  // Not every scene's boot lines
    breakout::game app;
    app.options.autoplay = true;
    app.options.seed = 8;  // Ends its first game in seconds, so Play again is soaked too
    ASSERT_TRUE(unpaced(app));

    // Play again's middle: each game that ends is followed by the next
    const soaked s = soak(app, {300, 282}, std::chrono::seconds(3), std::chrono::seconds(60));
    EXPECT_EQ(s.allocating, 0) << "of " << s.steady << " steady frames";
    EXPECT_GT(s.changes, 3) << "games played, each a play and a game-over scene";
    EXPECT_LT(s.grown, 1L << 20) << "resident memory grew";
    app.exit();
    CloseWindow();
}

}  // namespace
