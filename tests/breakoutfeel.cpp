// Breakout's effects on real pixels: a brick that breaks bursts into sparks of its colour
#include <crier/term>
#include <orrery/loop>
#include <orrery/scenes/scene>

#include <chrono>
#include <cmath>

#include "game.h"
#include "gamesoak.h"
#include "simulation.h"
#include "window.h"

#include <gtest/gtest.h>

namespace {

// Reads each frame of the scene it is put in back, just before the frame ends
struct probe : orrery::nodes::node {
    frame* into = nullptr;
    bool seen = false;
    void boot() override {}
    void tick() override {}
    void exit() override {}
    void draw() override {
        *into = grab();
        seen = true;
    }
};

// A pixel between the backdrop and white, as a white spark fading out over the backdrop is;
// the ball's gold is none
bool spark(Color c) {
    const float r = (c.r - 20) / 235.0f, g = (c.g - 24) / 231.0f, b = (c.b - 36) / 219.0f;
    return r > 0.2f && std::fabs(r - g) < 0.08f && std::fabs(r - b) < 0.08f;
}

// The seed's first event is the bottom row's fifth brick breaking, a white one: sparks fly from
// it into the empty field below the wall, where before it broke nothing white ever was
TEST(breakoutfeel, abreakburstsintosparksofthebrickscolour) {
    using clock = std::chrono::steady_clock;
    SetTraceLogLevel(LOG_WARNING);
    crier::level.setvalue(2);
    breakout::game app;
    app.options.autoplay = true;
    app.options.seed = 8;
    ASSERT_TRUE(unpaced(app));

    const breakout::simulation rules(8);
    const Rectangle brick = rules.brick(4, 4);
    // Below the wall, clear of it as the field jolts, above the paddle
    const int top = int(brick.y + brick.height) + 10, bottom = int(rules.f.paddley) - 10;
    frame f;
    probe p;
    p.into = &f;
    const orrery::scene* title = app.currentscene;
    bool probing = false;
    int most = 0, frames = 0;
    float middle = 0;
    const clock::time_point end = clock::now() + std::chrono::seconds(30);
    while (most < 40 && clock::now() < end) {
        orrery::frame(app);
        if (!probing && app.currentscene != title) {
            app.currentscene->add(&p);  // Play has begun
            probing = true;
        }
        if (!p.seen) continue;
        p.seen = false;
        frames++;
        int count = 0;
        float sum = 0;
        for (int y = top; y < bottom; y++)
            for (int x = 0; x < f.width; x++)
                if (spark(f.at(x, y))) {
                    count++;
                    sum += float(x);
                }
        if (count > most) {
            most = count;
            middle = sum / float(count);
        }
    }
    EXPECT_GE(most, 40) << "no burst in " << frames << " frames of play";
    EXPECT_NEAR(middle, brick.x + brick.width / 2, 60) << "the sparks fly from the brick that broke";
    app.exit();
    CloseWindow();
}

}  // namespace
