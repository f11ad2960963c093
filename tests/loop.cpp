// The frame loop the desktop and the browser share: steps while the step says so and the
// window stays open, then one finish; and the run loop, whose input is there from the first frame
#include <orrery/input>
#include <orrery/loop>
#include <orrery/scenes/scene>
#include <string>
#include <vector>

#include "window.h"

#include <gtest/gtest.h>

namespace {

// Records each call; the step asks to stop on its `last` call
struct looped {
    int last;
    std::vector<std::string> calls;
};

bool step(void* p) {
    auto& l = *static_cast<looped*>(p);
    l.calls.push_back("step");
    return static_cast<int>(l.calls.size()) < l.last;
}

void finish(void* p) { static_cast<looped*>(p)->calls.push_back("finish"); }

class loop : public windowed {};

}  // namespace

// No window: raylib says it should close, so not one step runs, and finish still does
TEST(repeat, withoutawindowonlyfinishes) {
    ASSERT_FALSE(IsWindowReady());
    looped l{5, {}};
    orrery::repeat(step, finish, &l);
    EXPECT_EQ(l.calls, std::vector<std::string>{"finish"});
}

TEST_F(loop, stepsuntilthestepsaysstopthenfinishesonce) {
    for (int last : {1, 2, 5}) {
        looped l{last, {}};
        orrery::repeat(step, finish, &l);
        std::vector<std::string> want(static_cast<size_t>(last), "step");
        want.emplace_back("finish");
        EXPECT_EQ(l.calls, want) << "stopping on step " << last;
    }
}

namespace {

// Where each press of the left button was, as the ticks were handed them
struct presses : orrery::nodes::node {
    std::vector<Vector2> at;
    void boot() override {}
    void tick() override {
        const orrery::input::events& e = orrery::input::current();
        for (int32_t i = 0; i < e.buttoncount; i++)
            if (e.buttons[i].button == MOUSE_BUTTON_LEFT && e.buttons[i].down) at.push_back(e.buttons[i].at);
    }
    void draw() override {}
    void exit() override {}
};

// A click made while the program boots, which the first frame's poll hands the window:
// a game's Start button clicked while its first frame is slow to come
struct clickedatboot : orrery::program {
    orrery::scene s;
    presses seen;
    double deadline = 0;
    const char* CONF() override { return "loop.tdf"; }
    void boot() override {
        SetTraceLogLevel(LOG_WARNING);
        InitWindow(400, 300, "orrery: first frame");
        SetTargetFPS(60);
        movepointer(200, 150);
        EXPECT_TRUE(xdotool("click 1"));
        deadline = GetTime() + 10;
        s.nodes = {&seen};
        s.boot();
    }
    void tick() override {
        s.tick();
        quit = !seen.at.empty() || GetTime() > deadline;
    }
    void draw() override { s.draw(); }
    void exit() override { s.exit(); }
};

}  // namespace

TEST(run, inputthatcomesduringthefirstframereachesatick) {
    orrery::input::reset();
    clickedatboot app;
    EXPECT_EQ(orrery::run(app), 0);
    ASSERT_EQ(app.seen.at.size(), 1u) << "the click while booting";
    EXPECT_EQ(app.seen.at[0].x, 200);
    EXPECT_EQ(app.seen.at[0].y, 150);
}

namespace {

// Its calls as orrery::run makes them; quits on its third tick
struct leaving : orrery::program {
    std::vector<std::string> calls;
    int ticks = 0;
    const char* CONF() override { return "loop.tdf"; }
    void boot() override {
        SetTraceLogLevel(LOG_WARNING);
        InitWindow(200, 150, "orrery: leaving");
        calls.emplace_back("boot");
    }
    void tick() override { quit = ++ticks == 3; }
    void draw() override {
        BeginDrawing();
        EndDrawing();
    }
    void suspend() override { calls.emplace_back("suspend"); }
    void exit() override { calls.emplace_back("exit"); }
};

}  // namespace

// What the player changed is saved in suspend() as the loop ends, while everything exit()
// frees is still there
TEST(run, suspendsonceastheloopendsjustbeforeexit) {
    leaving app;
    EXPECT_EQ(orrery::run(app), 0);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"boot", "suspend", "exit"}));
    EXPECT_EQ(app.ticks, 3);
}

namespace {

// Frame cap 1 (a frame a second) from boot: when each of its three frames ended
struct capped : orrery::program {
    std::vector<double> ended;
    std::vector<size_t> shownafter;  // Frames ended as each shown() came
    double booted = 0;
    const char* CONF() override { return "loop.tdf"; }
    void boot() override {
        SetTraceLogLevel(LOG_WARNING);
        InitWindow(200, 150, "orrery: capped");
        framecap = 1;
        booted = GetTime();
    }
    void tick() override { quit = ended.size() == 2; }  // Ends the run after this frame
    void draw() override {
        BeginDrawing();
        EndDrawing();
        ended.push_back(GetTime());
    }
    void shown() override { shownafter.push_back(ended.size()); }
};

}  // namespace

// The first frame has none before it to keep pace with: it shows as soon as boot is done,
// shown() comes once, just after it, and the cap holds from there. A frame may come late on
// a busy machine, never early
TEST(run, theframecapholdsfromthefirstframeonandshownfollowsit) {
    capped app;
    EXPECT_EQ(orrery::run(app), 0);
    ASSERT_EQ(app.ended.size(), 3u);
    EXPECT_LT(app.ended[0] - app.booted, 0.5) << "the first frame waited out the cap";
    EXPECT_GT(app.ended[1] - app.ended[0], 0.95);
    EXPECT_GT(app.ended[2] - app.ended[1], 0.95);
    EXPECT_EQ(app.shownafter, std::vector<size_t>{1});
}
