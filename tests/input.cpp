// The input latch: what is fed between ticks reaches the next tick, exactly once, in order
#include <cmath>
#include <cstring>
#include <orrery/input>
#include <orrery/scenes/scene>
#include <string>
#include <vector>

#include <raymath.h>

#include <gtest/gtest.h>

namespace {

namespace input = orrery::input;

// The latch has no object of its own: tests feed and read it through free functions, so what one
// test left in it would show up in the next. Resetting it on both sides keeps each test
// independent of the order they run in.
class latch : public ::testing::Test {
protected:
    void SetUp() override { input::reset(); }
    void TearDown() override { input::reset(); }
};

// Feeding only collects; nothing can be read until advance() hands the collected events to a tick.
// The same events are then checked in two ways: as counts and flags per key or button, and as the
// arrays behind current().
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
    // presses() counts events, not changes seen at the tick: press, release, press within one tick
    // gives 2, and the REPEAT is counted apart.
    EXPECT_EQ(input::presses(KEY_A), 2);
    EXPECT_EQ(input::repeats(KEY_A), 1);
    // Both can hold in the same tick. They say that at least one such event came, not whether the
    // key is down at the end.
    EXPECT_TRUE(input::pressed(KEY_A));
    EXPECT_TRUE(input::released(KEY_A));
    EXPECT_FALSE(input::pressed(KEY_B));
    EXPECT_EQ(input::buttonpresses(MOUSE_BUTTON_LEFT), 1);
    EXPECT_TRUE(input::buttonreleased(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(input::buttonpressed(MOUSE_BUTTON_RIGHT));
    const input::events& e = input::current();
    // The counts are asserted before their arrays are read, because a wrong count would make the
    // entries below meaningless.
    ASSERT_EQ(e.charcount, 1);
    EXPECT_EQ(e.chars[0], 'a');
    ASSERT_EQ(e.buttoncount, 2);
    EXPECT_TRUE(e.buttons[0].down);
    EXPECT_EQ(e.buttons[0].at.x, 3);
    EXPECT_FALSE(e.buttons[1].down);
    EXPECT_EQ(e.buttons[1].at.y, 6);
    ASSERT_EQ(e.keycount, 4);
    EXPECT_EQ(e.keys[1].action, input::RELEASE);
    // Each kind of event has its own array, so this list alone keeps how the kinds were
    // interleaved: 4 keys, 1 character and 2 button events make 7 entries. The second KEY here
    // belongs to keys[1], the RELEASE.
    const input::eventkind order[] = {input::KEY,    input::KEY, input::CHAR, input::BUTTON,
                                      input::BUTTON, input::KEY, input::KEY};
    ASSERT_EQ(e.ordercount, 7);
    for (int32_t i = 0; i < e.ordercount; i++) EXPECT_EQ(e.order[i], order[i]) << i;
    // The second and third ticks of the frame see nothing
    for (int tick = 0; tick < 2; tick++) {
        input::advance();
        // current() is called afresh rather than going through e, since a reference taken before
        // advance() no longer stands for the current tick.
        EXPECT_EQ(input::current().keycount + input::current().charcount + input::current().buttoncount, 0);
        EXPECT_FALSE(input::pressed(KEY_A));
    }
}

TEST_F(latch, arepeatisneitherapressnorarelease) {
    // No PRESS comes first, so nothing but the repeat itself could set the flags checked below.
    input::onkey(KEY_A, input::REPEAT);
    input::advance();
    EXPECT_EQ(input::repeats(KEY_A), 1);
    EXPECT_FALSE(input::pressed(KEY_A));
    EXPECT_FALSE(input::released(KEY_A));
}

// The test never calls advance() itself: the scene's tick does. Calling it as well just before
// ticking a scene would use up the events, and the scene's nodes would find an empty tick.
TEST_F(latch, ascenetickadvancesthelatch) {
    orrery::scene s;
    input::onkey(KEY_SPACE, input::PRESS);
    s.tick();
    EXPECT_TRUE(input::pressed(KEY_SPACE));
    s.tick();
    EXPECT_FALSE(input::pressed(KEY_SPACE));
}

TEST_F(latch, beyondcapacityeventsarecountednotkept) {
    // Each character differs from the others, so the last one kept shows by its value whether the
    // first or the latest events survive a full buffer.
    for (uint32_t i = 0; i < uint32_t(input::CAPACITY) + 10; i++) input::onchar(0x4e00 + i);
    input::advance();
    const input::events& e = input::current();
    EXPECT_EQ(e.charcount, input::CAPACITY);
    EXPECT_EQ(e.chars[input::CAPACITY - 1], int32_t(0x4e00 + input::CAPACITY - 1))
        << "in order, the first ones kept";
    EXPECT_EQ(e.overflow, 10u);
    input::advance();
    // The count of lost events belongs to its tick and is no running total.
    EXPECT_EQ(input::current().overflow, 0u);
}

// A space entered maps what the latch gives, a nested one maps after it, and leaving gives
// back the positions as they were, exactly
TEST_F(latch, spacesmaplatchedpositionsandleavingrestoresthem) {
    input::onbutton(MOUSE_BUTTON_LEFT, true, {10, 20});
    input::advance();
    // An affine holds the images of the two axes and then an offset: a point maps to ex * x + ey *
    // y + at. Here (10, 20) becomes (2 * 10 + 1, 2 * 20 + 1) = (21, 41).
    const input::affine doubled{{2, 0}, {0, 2}, {1, 1}};
    const input::affine turned{{0, 1}, {-1, 0}, {0, 0}};  // A quarter turn
    input::enter(doubled);
    EXPECT_EQ(input::current().buttons[0].at.x, 21);
    EXPECT_EQ(input::current().buttons[0].at.y, 41);
    input::enter(turned);
    // The nested map takes the outer one's result, not the latched position: a quarter turn sends
    // (x, y) to (-y, x), so (21, 41) becomes (-41, 21).
    EXPECT_EQ(input::current().buttons[0].at.x, -41);
    EXPECT_EQ(input::current().buttons[0].at.y, 21);
    input::leave();
    EXPECT_EQ(input::current().buttons[0].at.x, 21);
    input::leave();
    EXPECT_EQ(input::current().buttons[0].at.x, 10);
    EXPECT_EQ(input::current().buttons[0].at.y, 20);
    input::leave();  // One too many changes nothing
    EXPECT_EQ(input::current().buttons[0].at.x, 10);
    // then() applies its first argument first: (3, 4) doubles to (7, 9), which turns to (-9, 7).
    // The other way round would give (-7, 7).
    const Vector2 p = input::apply(input::then(doubled, turned), {3, 4});
    EXPECT_EQ(p.x, -9);
    EXPECT_EQ(p.y, 7);
}

// A map and its inverse undo each other; the plane's part of raylib's matrix moves points as
// raylib's own Vector2Transform() does
TEST_F(latch, amapitsinverseandamatrixsplanepart) {
    // The third map has skewed axes of unequal length and determinant 0.5 * 3 - 0.25 * -2 = 2, so
    // an inverse that only handles turns or plain scaling fails on it.
    const input::affine maps[] = {
        {{2, 0}, {0, 2}, {1, 1}}, {{0, 1}, {-1, 0}, {5, -3}}, {{0.5f, 0.25f}, {-2, 3}, {7, 9}}};
    for (const input::affine& m : maps) {
        const Vector2 there = input::apply(m, {3, 4});
        const Vector2 back = input::apply(input::inverse(m), there);
        EXPECT_NEAR(back.x, 3, 1e-5);
        EXPECT_NEAR(back.y, 4, 1e-5);
        // A map followed by its inverse is the identity: unit axes and no offset, up to float
        // rounding.
        const input::affine both = input::then(m, input::inverse(m));
        EXPECT_NEAR(both.ex.x, 1, 1e-6);
        EXPECT_NEAR(both.ey.y, 1, 1e-6);
        EXPECT_NEAR(both.at.x, 0, 1e-5);
    }
    Matrix turned = MatrixRotateZ(0.5f);
    // A rotation alone has no offset, so one is set by hand in the fields where raylib keeps the x
    // and y translation. Without it, a planepart() that dropped the offset would still pass.
    turned.m12 = 10, turned.m13 = -4;
    const Vector2 ours = input::apply(input::planepart(turned), {3, 4}),
                  raylibs = Vector2Transform({3, 4}, turned);
    EXPECT_EQ(ours.x, raylibs.x);
    EXPECT_EQ(ours.y, raylibs.y);
}

// A pad reading: connected, named, holding `held`, its left stick at x
input::padstate pad(std::initializer_list<int32_t> held, float x = 0, const char* name = "Test pad") {
    // Buttons not in held and axes not set below keep whatever padstate starts out with.
    input::padstate p;
    p.connected = true;
    std::strncpy(p.name, name, input::PADNAME - 1);
    for (int32_t b : held) p.buttons[b] = true;
    p.axes[GAMEPAD_AXIS_LEFT_X] = x;
    // A trigger at rest reads -1, not 0, which would be halfway down.
    p.axes[GAMEPAD_AXIS_LEFT_TRIGGER] = p.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] = -1;
    return p;
}

constexpr int32_t SOUTH = GAMEPAD_BUTTON_RIGHT_FACE_DOWN;

// Readings between two ticks, one per frame, against what the tick after them is told
TEST_F(latch, padreadingsbecomepressesandreleasespertick) {
    struct {
        const char* what;
        // Presses and releases come from comparing each reading with the one before, starting from
        // nothing held. Two taps are up, down, up, down, up: 2 presses, 2 releases and not down at
        // the end.
        std::vector<input::padstate> readings;
        int32_t presses, releases;
        bool down;
    } const cases[] = {
        {"held across the readings", {pad({SOUTH}), pad({SOUTH}), pad({SOUTH})}, 1, 0, true},
        {"a tap", {pad({}), pad({SOUTH}), pad({})}, 1, 1, false},
        {"two taps in one tick", {pad({}), pad({SOUTH}), pad({}), pad({SOUTH}), pad({})}, 2, 2, false},
        {"pressed, tapped again and held", {pad({SOUTH}), pad({}), pad({SOUTH})}, 2, 1, true},
        {"another button only", {pad({GAMEPAD_BUTTON_LEFT_FACE_UP})}, 0, 0, false},
        {"disconnected while held", {pad({SOUTH}), input::padstate{}}, 1, 1, false},
        {"a reading that is not connected holds nothing",
         {input::padstate{},
          [] {
              // The pad is left unconnected although a button is set: connection decides, so this
              // must count as no press.
              input::padstate p{};
              p.buttons[SOUTH] = true;
              return p;
          }()},
         0,
         0,
         false},
    };
    for (const auto& c : cases) {
        // The cases share pad 1. A button still held from the case before would hide the first
        // press of the next.
        input::reset();
        for (const input::padstate& r : c.readings) input::onpad(1, r);
        input::advance();
        EXPECT_EQ(input::gamepadpresses(1, SOUTH), c.presses) << c.what;
        EXPECT_EQ(input::gamepadpresses(input::ANYPAD, SOUTH), c.presses) << c.what;
        EXPECT_EQ(input::gamepadpresses(0, SOUTH), 0) << c.what << ": another pad";
        EXPECT_EQ(input::gamepadreleases(1, SOUTH), c.releases) << c.what;
        EXPECT_EQ(input::gamepadpressed(1, SOUTH), c.presses > 0) << c.what;
        EXPECT_EQ(input::gamepadreleased(1, SOUTH), c.releases > 0) << c.what;
        EXPECT_EQ(input::gamepaddown(1, SOUTH), c.down) << c.what;
        EXPECT_EQ(input::gamepaddown(input::ANYPAD, SOUTH), c.down) << c.what;
        input::advance();
        EXPECT_EQ(input::gamepadpresses(1, SOUTH) + input::gamepadreleases(1, SOUTH), 0)
            << c.what << ": once";
    }
}

TEST_F(latch, connectsanddisconnectsareeventswiththepadsname) {
    input::onpad(2, pad({SOUTH}, 0, "Pad of two"));
    input::advance();
    const input::events& e = input::current();
    ASSERT_EQ(e.connectcount, 1);
    EXPECT_EQ(e.connects[0].pad, 2);
    EXPECT_TRUE(e.connects[0].connected);
    EXPECT_STREQ(e.connects[0].name, "Pad of two");
    EXPECT_TRUE(input::gamepadconnected(2));
    EXPECT_TRUE(input::gamepadconnected(input::ANYPAD));
    EXPECT_FALSE(input::gamepadconnected(0));
    EXPECT_STREQ(input::gamepadname(2), "Pad of two");
    ASSERT_EQ(e.ordercount, 2);
    EXPECT_EQ(e.order[0], input::CONNECT) << "a pad connected is told before what it holds";
    EXPECT_EQ(e.order[1], input::PAD);

    input::onpad(2, input::padstate{});
    input::advance();
    // e still refers to the first tick's buffer, which is no longer the one being read. A
    // reference from current() is good only until the next advance().
    ASSERT_EQ(e.connectcount, 0) << "the buffer was swapped: read it again";
    const input::events& f = input::current();
    ASSERT_EQ(f.connectcount, 1);
    EXPECT_FALSE(f.connects[0].connected);
    // The reading that disconnects the pad carries no name, so the event takes it from what the
    // latch remembered.
    EXPECT_STREQ(f.connects[0].name, "Pad of two");
    ASSERT_EQ(f.padcount, 1);
    EXPECT_FALSE(f.pads[0].down) << "what it held is released first";
    // The reverse of connecting: the release comes before the CONNECT event, so a listener sees
    // the button let go while it still knows the pad.
    EXPECT_EQ(f.order[0], input::PAD);
    EXPECT_FALSE(input::gamepadconnected(2));
    EXPECT_STREQ(input::gamepadname(2), "");
}

TEST_F(latch, anamecuttofitsplitsnocodepoint) {
    // The whole array taken, no terminating zero, the last character two bytes
    std::string name(input::PADNAME - 2, 'x');
    name += "\u00e9";
    input::padstate p = pad({});
    std::memcpy(p.name, name.data(), input::PADNAME);
    input::onpad(0, p);
    input::advance();
    // PADNAME - 2 letters and a two-byte character fill the array exactly. Room for the
    // terminating zero costs one byte, which would cut the character in half, so both its bytes
    // go.
    EXPECT_EQ(std::string(input::gamepadname(0)), std::string(input::PADNAME - 2, 'x'));
    EXPECT_EQ(std::string(input::current().connects[0].name), std::string(input::PADNAME - 2, 'x'));
}

TEST_F(latch, sticksarereadatthetickwithadeadzone) {
    // The cases fit a dead zone of 0.2 with the rest stretched over the full range: 0.6 gives (0.6
    // - 0.2) / 0.8 = 0.5, and the sign is kept. Past the end it clamps to 1, and NaN reads as 0.
    struct {
        float x, tick;
    } const cases[] = {
        {0, 0}, {0.1f, 0}, {-0.2f, 0}, {0.6f, 0.5f}, {-0.6f, -0.5f}, {1, 1}, {-1, -1}, {1.5f, 1}, {NAN, 0},
    };
    for (const auto& c : cases) {
        input::reset();
        input::onpad(0, pad({}, c.x));
        input::advance();
        EXPECT_FLOAT_EQ(input::gamepadaxis(0, GAMEPAD_AXIS_LEFT_X), c.tick) << c.x;
        EXPECT_FLOAT_EQ(input::gamepadaxislive(0, GAMEPAD_AXIS_LEFT_X), c.tick) << c.x;
    }
    input::reset();
    EXPECT_EQ(input::gamepadaxis(0, GAMEPAD_AXIS_LEFT_TRIGGER), -1) << "a pad that is not there is at rest";
    input::onpad(0, pad({}, 0.6f));
    input::onpad(3, pad({}, -1));
    input::advance();
    input::onpad(0, pad({}, 1));  // After the tick began: live, not the tick's
    EXPECT_FLOAT_EQ(input::gamepadaxis(0, GAMEPAD_AXIS_LEFT_X), 0.5f);
    EXPECT_FLOAT_EQ(input::gamepadaxislive(0, GAMEPAD_AXIS_LEFT_X), 1);
    // Pad 0 has 0.5 at this tick and pad 3 has -1: magnitudes are compared, but the value comes
    // back with its sign.
    EXPECT_FLOAT_EQ(input::gamepadaxis(input::ANYPAD, GAMEPAD_AXIS_LEFT_X), -1) << "the largest magnitude";
    EXPECT_FLOAT_EQ(input::gamepadaxisbefore(0, GAMEPAD_AXIS_LEFT_X), 0);
    input::advance();
    // The value before is the previous tick's, 0.5, with the dead zone already applied.
    EXPECT_FLOAT_EQ(input::gamepadaxisbefore(0, GAMEPAD_AXIS_LEFT_X), 0.5f);
    EXPECT_FLOAT_EQ(input::gamepadaxis(0, GAMEPAD_AXIS_LEFT_X), 1);
}

// The dead zone is the sticks': a trigger reads what the pad says, however little
TEST_F(latch, triggersreadwithoutadeadzone) {
    // On a stick, 0.1 and 0.15 would fall in the dead zone and read 0.
    for (const float v : {0.1f, -0.9f, 0.15f}) {
        input::reset();
        input::padstate p = pad({});
        p.axes[GAMEPAD_AXIS_LEFT_TRIGGER] = v;
        p.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] = -v;
        input::onpad(0, p);
        input::advance();
        EXPECT_FLOAT_EQ(input::gamepadaxis(0, GAMEPAD_AXIS_LEFT_TRIGGER), v);
        EXPECT_FLOAT_EQ(input::gamepadaxis(0, GAMEPAD_AXIS_RIGHT_TRIGGER), -v);
        EXPECT_FLOAT_EQ(input::gamepadaxislive(0, GAMEPAD_AXIS_LEFT_TRIGGER), v);
    }
}

TEST_F(latch, padsandbuttonsoutofrangeareignored) {
    for (int32_t p : {-2, input::MAXPADS, 99}) input::onpad(p, pad({SOUTH}));
    input::advance();
    EXPECT_EQ(input::current().padcount + input::current().connectcount, 0);
    for (int32_t p : {-2, input::MAXPADS}) {
        // Queries check the range as well as feeding does, and answer with plain defaults: false,
        // an empty name rather than null, and 0.
        EXPECT_FALSE(input::gamepaddown(p, SOUTH));
        EXPECT_FALSE(input::gamepadconnected(p));
        EXPECT_STREQ(input::gamepadname(p), "");
        EXPECT_EQ(input::gamepadaxis(p, GAMEPAD_AXIS_LEFT_X), 0);
    }
    for (int32_t b : {-1, input::PADBUTTONS}) EXPECT_FALSE(input::gamepaddown(0, b));
    for (int32_t a : {-1, input::PADAXES}) EXPECT_EQ(input::gamepadaxis(0, a), 0);
}

// What each frame's sample() reads, through the reader a test puts in place of the platform's
input::padstate held;
// Only pad 3 is ever there. What it reads comes from a variable outside the test, since a plain
// function can capture nothing.
input::padstate fromtest(int32_t p) { return p == 3 ? held : input::padstate{}; }

TEST_F(latch, eachframereadsthepadsthroughreadpad) {
    const auto platform = input::readpad;
    input::readpad = fromtest;
    held = pad({SOUTH});
    // Each sample() is one frame's reading. The button is down in the first and up in the second,
    // both before the tick, and the tick must still be told of the press and the release.
    input::sample();
    held = pad({});
    input::sample();
    input::advance();
    // The reader is shared by the whole program, so it is put back before the checks.
    input::readpad = platform;
    EXPECT_EQ(input::gamepadpresses(3, SOUTH), 1);
    EXPECT_EQ(input::gamepadreleases(3, SOUTH), 1);
    EXPECT_TRUE(input::gamepadconnected(3));
    EXPECT_FALSE(input::gamepadconnected(0));
}

TEST_F(latch, captureturnedofflaststotheendofthetick) {
    EXPECT_FALSE(input::capturing());
    // Turning capture on takes effect at once; turning it off waits for the next advance().
    input::capture(true);
    EXPECT_TRUE(input::capturing());
    input::advance();
    EXPECT_TRUE(input::capturing());
    input::capture(false);
    EXPECT_TRUE(input::capturing()) << "the input that ended it is still this tick's";
    input::advance();
    EXPECT_FALSE(input::capturing());
    input::capture(true);
    input::capture(false);
    // The last call must cancel the pending end, or advance() would still switch capture off.
    input::capture(true);
    input::advance();
    EXPECT_TRUE(input::capturing()) << "on again before the tick ended";
}

}  // namespace
