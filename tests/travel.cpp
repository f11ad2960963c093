// The wheel and the pointer's travel from real X input, latched per tick: every step of the
// wheel and every pixel of travel reaches one tick, however many come in one frame
#include <orrery/input>
#include <string>

#include "window.h"

namespace {

namespace input = orrery::input;

class travel : public windowed {
protected:
    void SetUp() override {
        input::attach();  // As orrery::run does after boot
        movepointer(100, 100);
        input::reset();
    }
    void TearDown() override { input::reset(); }
};

// One frame: the window's events polled, then sampled, as after EndDrawing()
void frame() {
    PollInputEvents();
    input::sample();
}

// X's buttons 4 and 5 are the wheel's steps up and down, 6 and 7 left and right; each
// frame's xdotool arguments are all in the window's queue when that frame polls
TEST_F(travel, everywheelstepreachesthetick) {
    const struct {
        const char* name;
        std::vector<std::string> frames;
        Vector2 wheel;
    } cases[] = {
        {"three steps up in three frames", {"click 4", "click 4", "click 4"}, {0, 3}},
        {"three steps up in one frame", {"click --repeat 3 --delay 1 4"}, {0, 3}},
        {"down, in one frame and then another", {"click --repeat 2 --delay 1 5", "click 5"}, {0, -3}},
        {"up and down in one frame", {"click 4 click 4 click 5"}, {0, 1}},
        {"sideways", {"click 6 click 6", "click 7"}, {1, 0}},
    };
    for (const auto& c : cases) {
        for (const std::string& args : c.frames) {
            ASSERT_TRUE(xdotool(args)) << c.name;
            frame();
        }
        input::advance();
        EXPECT_EQ(input::current().wheel.x, c.wheel.x) << c.name;
        EXPECT_EQ(input::current().wheel.y, c.wheel.y) << c.name;
        frame();
        input::advance();
        EXPECT_EQ(input::current().wheel.y, 0) << c.name << ": seen by one tick only";
    }
}

TEST_F(travel, thepointerstravelreachesthetick) {
    const struct {
        const char* name;
        std::vector<std::string> frames;
        Vector2 movement;
    } cases[] = {
        {"one move", {"mousemove_relative -- 30 -20"}, {30, -20}},
        {"two moves in one frame", {"mousemove_relative -- 30 -20 mousemove_relative -- -5 7"}, {25, -13}},
        {"moves in three frames",
         {"mousemove_relative 10 0", "mousemove_relative 0 10", "mousemove_relative -- -4 -4"},
         {6, 6}},
    };
    for (const auto& c : cases) {
        movepointer(100, 100);
        input::reset();
        for (const std::string& args : c.frames) {
            ASSERT_TRUE(xdotool(args)) << c.name;
            frame();
        }
        input::advance();
        EXPECT_EQ(input::current().movement.x, c.movement.x) << c.name;
        EXPECT_EQ(input::current().movement.y, c.movement.y) << c.name;
        EXPECT_EQ(input::current().wheel.x, 0) << c.name;
        EXPECT_EQ(input::current().wheel.y, 0) << c.name;
        frame();
        input::advance();
        EXPECT_EQ(input::current().movement.x, 0) << c.name << ": seen by one tick only";
    }
}

}  // namespace
