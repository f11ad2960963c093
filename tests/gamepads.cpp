// The platform's gamepad reader in a real window: GLFW's joystick functions, with no pad to plug in
#include <orrery/input>
#include <orrery/scenes/scene>

#include "window.h"

#include <gtest/gtest.h>

namespace {

namespace input = orrery::input;

class platformpads : public windowed {};

// Xvfb has no joystick, and without /dev/uinput none can be made: every pad reads as not
// there, frame after frame, and a pad number out of range is not asked about at all
TEST_F(platformpads, readnothingwherenopadisplugged) {
    ASSERT_EQ(input::readpad, &input::platformpad) << "the platform's reader by default";
    input::reset();
    orrery::scene s;
    for (int frame = 0; frame < 3; frame++) {
        s.draw();  // Samples the frame's input, the pads' readings among it
        s.tick();
        EXPECT_EQ(input::current().padcount + input::current().connectcount, 0);
    }
    for (int32_t p : {0, 1, 2, 3, -1, input::MAXPADS, 15, 99}) {
        const input::padstate r = input::platformpad(p);
        EXPECT_FALSE(r.connected) << p;
        EXPECT_STREQ(r.name, "") << p;
        EXPECT_EQ(r.axes[GAMEPAD_AXIS_LEFT_TRIGGER], -1) << p << ": a trigger at rest";
        EXPECT_FALSE(input::gamepadconnected(p)) << p;
    }
    input::reset();
}

}  // namespace
