// The input latch: what is fed between ticks reaches the next tick, exactly once, in order
#include <orrery/input>
#include <orrery/scenes/scene>

#include <gtest/gtest.h>

namespace {

namespace input = orrery::input;

class latch : public ::testing::Test {
protected:
    void SetUp() override { input::reset(); }
    void TearDown() override { input::reset(); }
};

TEST_F(latch, eacheventreachesexactlyonetick) {
    // Three frames without a tick, then a frame with three ticks
    input::onkey(KEY_A, input::PRESS);
    input::onkey(KEY_A, input::RELEASE);
    input::onchar('a');
    input::onbutton(MOUSE_BUTTON_LEFT, true, {3, 4});
    input::onbutton(MOUSE_BUTTON_LEFT, false, {5, 6});
    input::onkey(KEY_A, input::PRESS);
    input::onkey(KEY_A, input::REPEAT);
    input::advance();
    EXPECT_EQ(input::presses(KEY_A), 2);
    EXPECT_EQ(input::repeats(KEY_A), 1);
    EXPECT_TRUE(input::pressed(KEY_A));
    EXPECT_TRUE(input::released(KEY_A));
    EXPECT_FALSE(input::pressed(KEY_B));
    EXPECT_EQ(input::buttonpresses(MOUSE_BUTTON_LEFT), 1);
    EXPECT_TRUE(input::buttonreleased(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(input::buttonpressed(MOUSE_BUTTON_RIGHT));
    const input::events& e = input::current();
    ASSERT_EQ(e.charcount, 1);
    EXPECT_EQ(e.chars[0], 'a');
    ASSERT_EQ(e.buttoncount, 2);
    EXPECT_TRUE(e.buttons[0].down);
    EXPECT_EQ(e.buttons[0].at.x, 3);
    EXPECT_FALSE(e.buttons[1].down);
    EXPECT_EQ(e.buttons[1].at.y, 6);
    ASSERT_EQ(e.keycount, 4);
    EXPECT_EQ(e.keys[1].action, input::RELEASE);
    const input::eventkind order[] = {input::KEY,    input::KEY, input::CHAR, input::BUTTON,
                                      input::BUTTON, input::KEY, input::KEY};
    ASSERT_EQ(e.ordercount, 7);
    for (int32_t i = 0; i < e.ordercount; i++) EXPECT_EQ(e.order[i], order[i]) << i;
    // The second and third ticks of the frame see nothing
    for (int tick = 0; tick < 2; tick++) {
        input::advance();
        EXPECT_EQ(input::current().keycount + input::current().charcount + input::current().buttoncount, 0);
        EXPECT_FALSE(input::pressed(KEY_A));
    }
}

TEST_F(latch, arepeatisneitherapressnorarelease) {
    input::onkey(KEY_A, input::REPEAT);
    input::advance();
    EXPECT_EQ(input::repeats(KEY_A), 1);
    EXPECT_FALSE(input::pressed(KEY_A));
    EXPECT_FALSE(input::released(KEY_A));
}

TEST_F(latch, ascenetickadvancesthelatch) {
    orrery::scene s;
    input::onkey(KEY_SPACE, input::PRESS);
    s.tick();
    EXPECT_TRUE(input::pressed(KEY_SPACE));
    s.tick();
    EXPECT_FALSE(input::pressed(KEY_SPACE));
}

TEST_F(latch, beyondcapacityeventsarecountednotkept) {
    for (uint32_t i = 0; i < uint32_t(input::CAPACITY) + 10; i++) input::onchar(0x4e00 + i);
    input::advance();
    const input::events& e = input::current();
    EXPECT_EQ(e.charcount, input::CAPACITY);
    EXPECT_EQ(e.chars[input::CAPACITY - 1], int32_t(0x4e00 + input::CAPACITY - 1))
        << "in order, the first ones kept";
    EXPECT_EQ(e.overflow, 10u);
    input::advance();
    EXPECT_EQ(input::current().overflow, 0u);
}

}  // namespace
