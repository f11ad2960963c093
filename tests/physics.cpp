// The physics against Box2D's own behaviour and the closed forms: falls, bounces, a pyramid at
// rest, sensors, every joint's constraint; contacts and destruction, maps' shapes, bad shapes,
// queries, determinism and a steady tick's allocations; no window needed
#include <box2d/box2d.h>
#include <raylib.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <orrery/loop>
#include <orrery/physics>
#include <orrery/program>
#include <orrery/random>
#include <orrery/scenes/group>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <orrery/tilemap>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "allocations.h"
#include "capture.h"

namespace physics = orrery::physics;

namespace {

// Seconds in one step. Dividing a time in seconds by it gives a count of ticks.
constexpr double TICK = 1.0 / 60;
// Pixels to one Box2D length unit. Values read from raw Box2D objects are multiplied by it before
// they are compared with pixels.
constexpr float S = physics::SCALE;
const float SLOP = b2_linearSlop * S;  // Box2D's tolerance, in pixels

// A world at 60 ticks a second with a wide floor whose top is at y = 0
struct fixture : testing::Test {
    // gtest builds a new fixture for each test, so no body, joint or callback carries over from
    // one to the next.
    physics::world w;
    physics::body* floor = nullptr;
    void SetUp() override {
        // No program runs in most of these tests, so the world is given its step length here.
        w.tickseconds = TICK;
        // The box is 100 high and centred on y = 50, which puts its top at y = 0. Since y grows
        // downwards, things above the floor have negative y. It is the first body added, and the
        // contact tests rely on it coming before the others in a contact.
        floor = w.add(physics::bodydef{physics::STATIC, {0, 50}}, "floor");
        floor->add(physics::shape::box(4000, 100));
    }
    // A square box placed by its centre, so one of side 16 stands on the floor at y = -8. The
    // world owns the body; callers hold a plain pointer that is good until the body is destroyed.
    physics::body* box(Vector2 at, float size, const char* name = "box", float density = 1) {
        physics::body* b = w.add(physics::bodydef{physics::DYNAMIC, at}, name);
        physics::material m;
        m.density = density;
        m.friction = 0.6f;
        b->add(physics::shape::box(size, size), m);
        return b;
    }
    // Placed by its centre like box(), with the material's defaults for all but restitution.
    physics::body* ball(Vector2 at, float radius, float restitution = 0) {
        physics::body* b = w.add(physics::bodydef{physics::DYNAMIC, at}, "ball");
        physics::material m;
        m.restitution = restitution;
        b->add(physics::shape::circle(radius), m);
        return b;
    }
    // Rows of boxes of side 16, each row half a box in from the one below
    std::vector<physics::body*> pyramid(int rows) {
        // Filled from the bottom row up, so back() is the top box. The rest test reads it from
        // there.
        std::vector<physics::body*> all;
        // Row r has rows - r boxes centred on x = 0. With ten rows the bottom centres run from (0
        // - 5) * 16 + 8 = -72 to 72, and the next row's from -64 to 64, half a box in.
        for (int r = 0; r < rows; r++)
            for (int i = 0; i < rows - r; i++)
                all.push_back(box({float(i - (rows - r) / 2.0) * 16 + 8, -8 - float(r) * 16}, 16));
        return all;
    }
};

using physicsfalls = fixture;
using physicsjoints = fixture;
using physicscontacts = fixture;

// From rest, h = g t² / 2, so the fall lasts sqrt(2h / g) seconds. The test counts steps until the
// first contact and compares that count with the formula's time in ticks.
TEST_F(physicsfalls, abodydroppedfromresttouchesdownatthetickthatsquarerootoftwohovergsays) {
    const float h = 320;  // Pixels from the box's bottom to the floor
    physics::body* b = box({0, -h - 8}, 16);
    // tick is declared outside the loop because the callback reads it by reference to note which
    // step the contact came from.
    int touched = -1, tick = 0;
    // Keeps the first touch and ignores later ones. The box may be either side of the contact.
    w.onbegin = [&](const physics::contact& c) {
        if (touched < 0 && (c.a == b || c.b == b)) touched = tick;
    };
    // Stops at the first touch. The limit of 600 steps, ten seconds, ends a fall that never lands,
    // and touched then stays -1 and fails the comparison.
    for (tick = 1; tick <= 600 && touched < 0; tick++) w.step();
    const double expected = std::sqrt(2 * h / w.gravity.y) / TICK;
    // One tick of leeway, as a touch can be seen at whole steps and no finer.
    EXPECT_NEAR(touched, expected, 1.0);
}

// A bounce returns e times the landing speed, and height goes with the square of speed, so the
// ball should rise to e² h. With e = 0.5 and h = 320 that is 80 pixels.
TEST_F(physicsfalls, aballwithrestitutionebouncestoesquaredtimesh) {
    for (const float e : {0.3f, 0.5f, 0.8f}) {
        physics::world world;
        // Four times finer than the other tests' step, which brings the stepped motion closer to
        // the formula's smooth curve.
        world.tickseconds = 1.0 / 240;
        physics::body* ground = world.add(physics::bodydef{physics::STATIC, {0, 50}}, "ground");
        ground->add(physics::shape::box(4000, 100));
        // The ball's centre starts at -h - r, so that its lowest point is h above the ground.
        const float h = 320, r = 8;
        physics::body* b = world.add(physics::bodydef{physics::DYNAMIC, {0, -h - r}}, "ball");
        physics::material m;
        m.restitution = e;
        b->add(physics::shape::circle(r), m);
        bool bounced = false;
        // Larger than any height here, so the first sample after the bounce replaces it. If there
        // is no bounce it stays and fails the check.
        float peak = 1e9f;
        // At 240 steps a second this allows ten seconds.
        for (int i = 0; i < 2400; i++) {
            world.step();
            // A negative y velocity is upward, which in this drop first happens when the ball
            // leaves the ground.
            if (!bounced && b->velocity().y < 0) bounced = true;
            if (bounced) {
                // Follows the ball's lowest point. Higher is a smaller y, so the minimum is the
                // peak.
                peak = std::min(peak, b->pos().y + r);
                // Moving down again after the bounce means the peak has passed. The test sits
                // inside the bounced branch because the first fall also has a positive velocity.
                if (b->velocity().y > 0) break;
            }
        }
        // Two percent either way: for e = 0.5, 80 pixels give or take 1.6.
        EXPECT_NEAR(-peak, e * e * h, 0.02 * e * e * h) << "e " << e;
    }
}

// Two stages: step until the world first reports rest, within 20 seconds, then step ten seconds
// more and check that the top box has hardly moved.
TEST_F(physicsfalls, atenrowpyramidcomestorestandstaysupfortenseconds) {
    const std::vector<physics::body*> boxes = pyramid(10);
    int rest = -1;
    for (int i = 1; i <= 1200 && rest < 0; i++) {
        w.step();
        if (w.resting()) rest = i;
    }
    ASSERT_GT(rest, 0) << "never slept";
    // The position at first rest is what the later steps are compared with, not the ideal one: the
    // stack may settle a little before it sleeps.
    const Vector2 top = boxes.back()->pos();
    EXPECT_NEAR(top.y, -8 - 9 * 16, 4.0f) << "Box2D's skins hold the boxes a little apart";
    // 600 steps of 1/60 second are the ten seconds.
    for (int i = 0; i < 600; i++) w.step();
    EXPECT_TRUE(w.resting());
    EXPECT_NEAR(boxes.back()->pos().x, top.x, 0.01f);
    EXPECT_NEAR(boxes.back()->pos().y, top.y, 0.01f);
}

// Two equal balls fall side by side, one through the gate. Any push from the sensor would make
// their heights or speeds differ.
TEST_F(physicsfalls, asensorreportsbeginandendandpushesnothing) {
    // The gate's box spans x from -100 to 100 and y from -210 to -190, across the first ball's
    // path and well clear of the ball at x = 500.
    physics::body* gate = w.add(physics::bodydef{physics::STATIC, {0, -200}}, "gate");
    physics::material sensing;
    sensing.sensor = true;
    gate->add(physics::shape::box(200, 20), sensing);
    physics::body* through = ball({0, -400}, 8);
    physics::body* free = ball({500, -400}, 8);  // Beside it, the same fall with no sensor
    int began = 0, ended = 0;
    // A true comparison adds 1. Naming both bodies leaves out the balls' contacts with the floor,
    // and the gate comes first because it was added before the ball.
    w.onbegin = [&](const physics::contact& c) { began += c.a == gate && c.b == through; };
    w.onend = [&](const physics::contact& c) { ended += c.a == gate && c.b == through; };
    for (int i = 0; i < 150; i++) {
        w.step();
        // Exact equality is meant: both balls go through the same vertical arithmetic. ASSERT
        // stops at the first tick that differs, so the message gives that tick.
        ASSERT_EQ(through->pos().y, free->pos().y) << "tick " << i;
        ASSERT_EQ(through->velocity().y, free->velocity().y);
    }
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
}

// The distance between two points of two bodies over a swing, and its worst drift
template <typename F>
float worst(physics::world& w, int ticks, F drift) {
    float most = 0;
    for (int i = 0; i < ticks; i++) {
        w.step();
        most = std::max(most, drift());
    }
    return most;
}

// What f prints on standard output; gtest's own lines print after it, uncaptured
template <typename F>
std::string printed(F f) {
    // Captures while f runs and reads the text before out goes out of scope. Tests compare the
    // result or count its newlines to see how many messages were printed.
    capturedstdout out;
    f();
    return out.text();
}

// Distance in pixels between two positions, used as the error of a joint whose anchors should
// coincide.
float apart(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The joints are laid out along x in one world and stepped together. Each tick updates the worst
// error seen for each kind, so a brief breach counts as much as a lasting one; the limits are
// checked after the loop.
TEST_F(physicsjoints, eachkindkeepsitsconstraintwithinboxtwodstolerance) {
    physics::body* pin = w.add(physics::bodydef{physics::STATIC, {0, -400}}, "pin");
    // Revolute: the two anchors stay one point while the bob swings
    physics::body* bob = box({60, -400}, 16, "bob");
    // The anchor is at the pin's centre and the bob starts 60 pixels to its side, level with it,
    // so gravity sets it swinging.
    physics::joint* hinge = w.add(physics::revolute(pin, bob, {0, -400}), "hinge");
    // A refused joint comes back as null, so the pointer is checked before the loop reads through
    // it.
    ASSERT_NE(hinge, nullptr);
    // Distance: the anchors stay length apart
    physics::body* swing = box({300, -400}, 16, "swing");
    physics::body* post = w.add(physics::bodydef{physics::STATIC, {200, -400}}, "post");
    // The anchors start 100 pixels apart, the length that gap holds below.
    physics::joint* rod = w.add(physics::distance(post, swing, {200, -400}, {300, -400}), "rod");
    // Prismatic: the slider keeps to its axis and its angle
    physics::body* rail = w.add(physics::bodydef{physics::STATIC, {600, -400}}, "rail");
    physics::body* slider = box({600, -400}, 16, "slider");
    // The axis {1, 1} is a diagonal, down and to the right, so a slider that keeps to it moves
    // equally in x and y.
    physics::jointdef rails = physics::prismatic(rail, slider, {600, -400}, {1, 1});
    // Stops the slider after 60 either way; without a limit it would slide on down its axis for
    // the whole run.
    rails.limit = true, rails.lower = -60, rails.upper = 60;
    physics::joint* slide = w.add(rails, "slide");
    // Weld: the two stay as they were
    physics::body* arm = box({900, -400}, 16, "arm");
    physics::body* hand = box({916, -400}, 16, "hand");
    // Pins the arm's left edge, 900 - 8 = 892, to a fixed shoulder so that the welded pair swings
    // and loads the weld. The inner call makes the shoulder first, since the joint needs a body to
    // hold.
    w.add(physics::revolute(w.add(physics::bodydef{physics::STATIC, {892, -400}}, "shoulder"), arm,
                            {892, -400}));
    // Welded at x = 908, where the arm's right edge meets the hand's left edge.
    physics::joint* glue = w.add(physics::weld(arm, hand, {908, -400}), "glue");
    // Wheel: the wheel keeps to its axis, springing along it
    physics::body* axle = w.add(physics::bodydef{physics::STATIC, {1200, -400}}, "axle");
    physics::body* tyre = ball({1200, -400}, 8);
    // A vertical axis: the tyre may spring up and down, so its error is any change in x.
    physics::joint* spring = w.add(physics::wheel(axle, tyre, {1200, -400}, {0, 1}), "spring");
    // Rope: never longer than its length, slack below it
    physics::body* hook = w.add(physics::bodydef{physics::STATIC, {1500, -400}}, "hook");
    physics::body* weight = box({1540, -400}, 16, "weight");
    // The anchors start 40 apart on a rope of 100, so the weight falls freely before the rope goes
    // taut.
    physics::joint* line = w.add(physics::rope(hook, weight, {1500, -400}, {1540, -400}, 100), "line");
    // Mouse: the body is pulled to the target and held there
    physics::body* dragged = box({1800, -300}, 16, "dragged");
    // Uses the body's mass, so this must come after box() has added the shape that gives it one.
    physics::jointdef pull = physics::mouse(dragged, {1800, -300}, 1000 * dragged->mass() * S);
    physics::joint* hand2 = w.add(pull, "drag");
    ASSERT_TRUE(rod && slide && glue && spring && line && hand2);
    // Moves the target 50 pixels right and 50 up from where the body was taken hold of, so it has
    // to travel there.
    hand2->target({1850, -350});
    const float gap = std::hypot(100.0f, 0.0f);
    float ropemost = 0, ropeleast = 1e9f, hinge2 = 0, rod2 = 0, slide2 = 0, weld2 = 0, wheel2 = 0;
    // The starting difference in angle; the weld's error is any departure from it.
    const float weldangle = hand->angle() - arm->angle();
    for (int i = 0; i < 300; i++) {
        w.step();
        hinge2 = std::max(hinge2, apart(hinge->anchora(), hinge->anchorb()));
        rod2 = std::max(rod2, std::fabs(apart(rod->anchora(), rod->anchorb()) - gap));
        // The slider's offset from its start at {600, -400}.
        const Vector2 d{slider->pos().x - 600, slider->pos().y + 400};
        // Distance from the line x = y through the start is |x - y| / sqrt(2): an offset of {30,
        // 28} is about 1.41 pixels off it.
        slide2 = std::max(slide2, std::fabs(d.x - d.y) / std::sqrt(2.0f));
        // The angle is in degrees. Turned into radians and multiplied by S it becomes the arc, in
        // pixels, one Box2D unit from the centre, so it can share a limit with the distances.
        slide2 = std::max(slide2, std::fabs(slider->angle()) * S * DEG2RAD);
        weld2 = std::max(weld2, apart(glue->anchora(), glue->anchorb()));
        // The same conversion from degrees to an arc in pixels, for the turn between the two
        // welded bodies.
        weld2 = std::max(weld2, std::fabs(hand->angle() - arm->angle() - weldangle) * S * DEG2RAD);
        wheel2 = std::max(wheel2, std::fabs(tyre->pos().x - 1200));
        // Keeps both extremes: the longest shows that the rope holds, the shortest that it does
        // not act as a rigid rod.
        const float l = apart(line->anchora(), line->anchorb());
        ropemost = std::max(ropemost, l);
        ropeleast = std::min(ropeleast, l);
    }
    // A joint may be out by up to the solver's tolerance, so the constraint errors are allowed
    // twice that.
    EXPECT_LT(hinge2, 2 * SLOP);
    EXPECT_LT(rod2, 2 * SLOP);
    EXPECT_LT(slide2, 2 * SLOP);
    EXPECT_LT(weld2, 2 * SLOP);
    EXPECT_LT(wheel2, 2 * SLOP);
    EXPECT_LT(ropemost, 100 + 2 * SLOP);
    EXPECT_LT(ropeleast, 90) << "a rope is slack below its length";
    // After 300 steps, five seconds, the body must have arrived at the moved target.
    EXPECT_LT(apart(dragged->pos(), {1850, -350}), 1.0f);
    EXPECT_GT(std::fabs(hinge->angle()), 10.0f) << "the bob swung";
}

// Each box lands on the floor and gives one contact. The callback must come once Box2D has
// finished its step, with the lower id first in each pair and the pairs in ascending order.
TEST_F(physicscontacts, comeafterthestepsortedbythebodiesids) {
    std::vector<physics::body*> row;
    // Each bottom starts half a pixel above the floor, so the boxes land within the ten steps. At
    // 40 pixels apart, boxes 16 wide do not touch each other.
    for (int i = 0; i < 6; i++) row.push_back(box({float(i) * 40, -8.5f}, 16));
    std::vector<std::pair<int, int>> seen;
    w.onbegin = [&](const physics::contact& c) {
        // Box2D locks its world while it steps, and bodies cannot be made or destroyed then. An
        // unlocked world shows that the callback runs afterwards.
        EXPECT_FALSE(w.raw()->IsLocked()) << "handed on inside Box2D's step";
        EXPECT_LT(c.a->id, c.b->id);
        seen.push_back({c.a->id, c.b->id});
    };
    for (int i = 0; i < 10; i++) w.step();
    // Checked first because the loop below uses the same index into row.
    ASSERT_EQ(seen.size(), 6u);
    // The box is second because the floor has the lower id, and the boxes come in the order they
    // were added.
    for (size_t i = 0; i < seen.size(); i++) EXPECT_EQ(seen[i].second, row[i]->id);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// c stands at the floor, a drops on it, and b is tied to a. When a lands, the callback destroys
// both bodies of the contact it was handed, and b must be left alone.
TEST_F(physicscontacts, destroyingbothbodiesinabeginisdeferredandsafe) {
    physics::body* c = box({0, -8.5f}, 16, "c");
    physics::body* a = box({0, -100}, 16, "a");
    physics::body* b = box({40, -100}, 16, "b");
    physics::joint* tie = w.add(physics::distance(a, b, {0, -100}, {40, -100}), "tie");
    ASSERT_NE(tie, nullptr);
    int calls = 0, landed = 0;
    w.onbegin = [&](const physics::contact& k) {
        calls++;
        // c was added before a and has the lower id, so it is the contact's a side.
        if (k.a == c && k.b == a) {
            landed++;
            w.destroy(k.a);
            w.destroy(k.b);
            w.destroy(k.a);                                 // Twice does nothing more
            w.destroy(tie);                                 // Goes with a as well
            EXPECT_TRUE(a->destroyed() && c->destroyed());  // Still readable until the step's end
        }
    };
    for (int i = 0; i < 120; i++) w.step();
    // At least c meeting the floor, then a meeting c.
    EXPECT_GE(calls, 2);
    // Exactly one landing: once marked destroyed, the pair is not reported as beginning again.
    EXPECT_EQ(landed, 1);
    for (const physics::body& left : w.bodies())
        EXPECT_TRUE(left.name == "floor" || left.name == "b") << left.name;
    // The joint is gone even though b, at its other end, is still there.
    EXPECT_TRUE(w.jointlist().empty());
    // The world's stored contacts must be cleared of destroyed bodies too, since a caller may walk
    // them after the step.
    for (const physics::contact& k : w.contacts()) EXPECT_FALSE(k.a->destroyed() || k.b->destroyed());
}

// Outside a step a body goes at once, and the last step's contacts keep nothing of it
TEST_F(physicscontacts, destroyingbetweenstepsleavesnocontactnamingthebody) {
    // Half a pixel above the floor, near enough for the single step below to report a contact.
    physics::body* b = box({0, -8.5f}, 16, "b");
    w.step();
    // Without a contact at this point, the empty list after the destroy would prove nothing.
    ASSERT_FALSE(w.contacts().empty());
    w.destroy(b);
    EXPECT_TRUE(w.contacts().empty());
    // The floor is what remains.
    EXPECT_EQ(w.bodies().size(), 1u);
}

// bob settles on the floor, then is thrown upwards. The end of that contact destroys it, and the
// weld to tag and the rope to pin must go with it while tag and pin stay.
TEST_F(physicscontacts, destroyinginanendandabodywithjoints) {
    physics::body* pin = w.add(physics::bodydef{physics::STATIC, {0, -300}}, "pin");
    physics::body* bob = box({0, -8.5f}, 16, "bob");
    physics::body* tag = box({30, -40}, 8, "tag");
    w.add(physics::weld(bob, tag, {30, -40}), "glue");
    // Longer than the 292 pixels between its anchors, so it hangs slack and leaves bob free to
    // land.
    w.add(physics::rope(pin, bob, {0, -300}, {0, -8}, 400), "rope");
    int ends = 0;
    w.onend = [&](const physics::contact& k) {
        ends++;
        // The floor has the lowest id, so b is the body that left it.
        w.destroy(k.b);
    };
    // Lets bob touch the floor first: a contact that never began cannot end.
    for (int i = 0; i < 5; i++) w.step();
    // A negative y impulse is upward and lifts bob off the floor.
    bob->impulse({0, -100});
    for (int i = 0; i < 60; i++) w.step();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(w.jointlist().empty()) << "a body takes its joints with it";
    // The floor, pin and tag, which was added last and is therefore at the back.
    EXPECT_EQ(w.bodies().size(), 3u);
    EXPECT_EQ(w.bodies().back().name, "tag");
}

// A follower keeps its body alive by being ticked. The test stops ticking it, as happens to a node
// taken out of its scene, and then covers the other way out, the follower's own destruction.
TEST_F(physicscontacts, abodysnoderemovedfromitsscenedestroysthebody) {
    orrery::nodes::sprite picture;
    physics::body* b = box({0, -100}, 16);
    {
        // The inner scope ends the follower before the second half, while picture outlives both
        // followers that refer to it.
        physics::follower shown{b, picture};
        // A tick before each step, the order in which a scene would drive them.
        for (int i = 0; i < 10; i++) {
            shown.tick();
            w.step();
        }
        // While it is ticked, the floor and the followed body are both there.
        EXPECT_EQ(w.bodies().size(), 2u);
        // Out of its scene it is not ticked: gone after two steps
        w.step();
        // One step without a tick is still tolerated; the second one removes the body.
        EXPECT_EQ(w.bodies().size(), 2u);
        w.step();
        EXPECT_EQ(w.bodies().size(), 1u);
        // The follower lets go of its pointer, so it can outlive the body and still be drawn.
        EXPECT_EQ(shown.followed(), nullptr);
        shown.draw();  // With no body it does nothing
    }
    physics::body* c = box({0, -100}, 16);
    { physics::follower gone{c, picture}; }  // Destroyed: its body with it
    // No step is needed here: the body has gone as soon as the follower's scope closes.
    EXPECT_EQ(w.bodies().size(), 1u);
}

// A body's position is its centre and a sprite's its top-left corner. Drawing the follower must
// convert one to the other and copy the angle.
TEST_F(physicscontacts, afollowerplacesasprite) {
    orrery::nodes::sprite picture;
    picture.size = {16, 16};
    physics::body* b = box({100, -100}, 16);
    b->moveto({100, -100}, 30);
    physics::follower shown{b, picture};
    shown.draw();  // No program running: where the body is now
    // Half the sprite's size is taken off the centre: 100 - 16 / 2 = 92, and -100 - 8 = -108. The
    // turn of 30 degrees does not change this position.
    EXPECT_FLOAT_EQ(picture.pos.x, 92);
    EXPECT_FLOAT_EQ(picture.pos.y, -108);
    EXPECT_FLOAT_EQ(picture.rotation, 30);
    orrery::nodes::colored plain;
    physics::body* c = box({50, -50}, 16);
    // With a third argument, that offset is taken off the centre: 50 - 4 = 46 and -50 - 4 = -54.
    physics::follower other{c, plain, {4, 4}};
    other.draw();
    EXPECT_FLOAT_EQ(plain.pos.x, 46);
    EXPECT_FLOAT_EQ(plain.pos.y, -54);
}

// No step is run first: rays and queries must find bodies that have just been added.
TEST_F(physicscontacts, raycastsandqueriesfindthebodiesthere) {
    physics::body* a = box({0, -8}, 16, "a");
    physics::body* b = box({100, -8}, 16, "b");
    // The ray passes through both boxes; the nearer one must be returned.
    const auto hit = w.raycast({-100, -8}, {200, -8});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->b, a);
    // The left face of a box 16 wide centred on x = 0. The normal points back towards the ray's
    // start.
    EXPECT_NEAR(hit->point.x, -8, 0.5f);
    EXPECT_NEAR(hit->normal.x, -1, 1e-4f);
    // A ray at y = -100 passes well above both boxes.
    EXPECT_FALSE(w.raycast({-100, -100}, {200, -100}).has_value());
    // A ray of no length has no direction, so it finds nothing.
    EXPECT_FALSE(w.raycast({5, 5}, {5, 5}).has_value());
    std::vector<physics::body*> found;
    // Covers x from -20 to 120 and y from -12 to -8, so it overlaps both boxes and stays above the
    // floor at y = 0.
    w.query({-20, -12, 140, 4}, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], b);
    // The same vector is passed again, so a query must replace the earlier results and not add to
    // them. The rectangle, x from 30 to 50, lies between box edges at 8 and 92.
    w.query({30, -12, 20, 4}, found);
    EXPECT_TRUE(found.empty()) << "a box between two fat boxes meets neither";
    // Values that are not finite are reported and find nothing, instead of reaching Box2D.
    const std::string said = printed([&] {
        w.query({NAN, 0, 1, 1}, found);
        EXPECT_FALSE(w.raycast({INFINITY, 0}, {0, 0}).has_value());
    });
    EXPECT_NE(said.find("NaN"), std::string::npos);
}

// Every shape Box2D would assert on: one error line naming the body, and no fixture
TEST_F(physicscontacts, badshapesmakeoneerrorlinenamingtheobjectandnofixture) {
    // name is also given to the body, so finding it in the output shows that the error says which
    // object was at fault. says is a fragment of the reason expected.
    struct bad {
        const char* name;
        physics::shape s;
        const char* says;
    };
    const std::vector<bad> cases = {
        {"two points", physics::shape::polygon({{0, 0}, {10, 0}}), "fewer than 3 points"},
        {"nine points", physics::shape::polygon(std::vector<Vector2>(9, Vector2{0, 0})),
         "more than 8 points"},
        {"repeated", physics::shape::polygon({{0, 0}, {10, 0}, {10, 0}, {0, 0}}), "fewer than 3 distinct"},
        {"collinear", physics::shape::polygon({{0, 0}, {10, 10}, {20, 20}}), "collinear"},
        {"zero radius", physics::shape::circle(0), "zero or negative radius"},
        {"negative radius", physics::shape::circle(-3), "zero or negative radius"},
        {"nan radius", physics::shape::circle(NAN), "NaN"},
        {"nan point", physics::shape::polygon({{0, 0}, {NAN, 0}, {0, 10}}), "NaN"},
        {"infinite point", physics::shape::edge({0, 0}, {INFINITY, 0}), "infinite"},
        {"zero edge", physics::shape::edge({3, 3}, {3, 3}), "zero length"},
        {"chain repeats", physics::shape::chain({{0, 0}, {10, 0}, {10, 0}, {20, 5}}), "repeated points"},
        {"loop repeats", physics::shape::chain({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true), "repeated points"},
        {"short chain", physics::shape::chain({{0, 0}}), "fewer than 2 points"},
        {"zero box", physics::shape::box(0, 10), "zero or negative size"},
        {"nan box", physics::shape::box(NAN, 10), "NaN"},
    };
    for (const bad& c : cases) {
        // A new body for each case, so an empty fixture list at the end speaks for this shape
        // alone. It is made outside printed(), so the capture holds just what adding the shape
        // says.
        physics::body* b = w.add(physics::bodydef{physics::DYNAMIC, {0, -100}}, c.name);
        physics::fixture* f = nullptr;
        const std::string said = printed([&] { f = b->add(c.s); });
        EXPECT_EQ(f, nullptr) << c.name;
        EXPECT_NE(said.find(c.name), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
        // One newline means one message: a shape with several faults is still reported once.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(b->fixtures.empty());
    }
    // Bad bodies, materials and joints alike
    std::vector<bool> made;
    // A sound body for the joints below, so that each refusal comes from the joint's own fault.
    physics::body* one = box({0, -100}, 16, "one");
    const std::string said = printed([&] {
        // Each result is kept as whether something was made, and all seven are compared with false
        // at once below.
        made.push_back(w.add(physics::bodydef{physics::DYNAMIC, {NAN, 0}}, "nan body") != nullptr);
        physics::material heavy;
        heavy.density = -1;
        // The body itself is fine here; adding the shape with negative density is what must be
        // refused.
        made.push_back(w.add(physics::bodydef{}, "negative")->add(physics::shape::box(4, 4), heavy) !=
                       nullptr);
        made.push_back(w.add(physics::revolute(one, one, {0, 0}), "self") != nullptr);
        made.push_back(w.add(physics::prismatic(floor, one, {0, 0}, {0, 0}), "axisless") != nullptr);
        // Its limits are the wrong way round, lower above upper.
        physics::jointdef limits = physics::revolute(floor, one, {0, 0});
        limits.limit = true, limits.lower = 10, limits.upper = -10;
        made.push_back(w.add(limits, "backwards") != nullptr);
        made.push_back(w.add(physics::rope(floor, one, {0, 0}, {0, -100}, 0), "ropeless") != nullptr);
        made.push_back(w.add(physics::distance(floor, nullptr, {0, 0}, {0, 0}), "missing") != nullptr);
        // These two return nothing to check, so the number of lines and the velocity at the end
        // stand in for a result.
        one->velocity({NAN, 0});
        one->impulse({INFINITY, 0});
    });
    EXPECT_EQ(made, std::vector<bool>(7, false));
    for (const char* name : {"nan body", "negative", "self", "axisless", "backwards", "ropeless", "missing"})
        EXPECT_NE(said.find(name), std::string::npos) << name << ": " << said;
    // Seven refused additions plus the velocity and the impulse, one line each.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 9) << said;
    // A NaN accepted once would spread through later steps, so the old velocity must still be
    // there.
    EXPECT_TRUE(std::isfinite(one->velocity().x));
}

// Box2D polygons must be convex, so a dented outline is replaced by its hull and a warning is
// printed, in place of a refusal.
TEST_F(physicscontacts, anonconvexpolygonbecomesitshullwithawarning) {
    physics::body* b = w.add(physics::bodydef{physics::DYNAMIC, {0, -100}}, "arrow");
    physics::fixture* f = nullptr;
    const std::string said = printed([&] {
        f = b->add(physics::shape::polygon({{0, 0}, {20, 0}, {10, 5}, {20, 20}, {0, 20}}));
    });
    ASSERT_NE(f, nullptr);
    EXPECT_NE(said.find("arrow"), std::string::npos);
    EXPECT_NE(said.find("convex hull"), std::string::npos);
    // The notch at {10, 5} lies inside the hull and is dropped, which leaves four of the five
    // points.
    EXPECT_EQ(static_cast<const b2PolygonShape*>(f->raw->GetShape())->m_count, 4);
    // A point on a straight side is no concavity
    EXPECT_EQ(printed([&] {
                  // {10, 0} lies on the side from {0, 0} to {20, 0}. The outline is still convex,
                  // so nothing should be printed.
                  f = b->add(physics::shape::polygon({{0, 0}, {10, 0}, {20, 0}, {20, 20}, {0, 20}}));
              }),
              "");
    EXPECT_NE(f, nullptr);
}

// The same seed and the same pushes give the same positions, bit for bit
TEST_F(physicscontacts, thesameseedandinputgivethesamebits) {
    // Builds a whole world from the seed, runs it for four seconds and returns where the bodies
    // ended. Sharing nothing between calls is what makes two runs comparable.
    const auto run = [](uint64_t seed) {
        physics::world world;
        world.tickseconds = TICK;
        world.add(physics::bodydef{physics::STATIC, {0, 50}}, "floor")->add(physics::shape::box(4000, 100));
        std::vector<physics::body*> all;
        orrery::random rng(seed);
        for (int i = 0; i < 60; i++) {
            // Braces evaluate their values from left to right, so x is drawn before y in each run.
            // Changing the order of the draws changes the scene a seed gives.
            physics::body* b = world.add(
                physics::bodydef{physics::DYNAMIC, {rng.uniform(-200, 200), -rng.uniform(10, 600)}});
            // Odd bodies are circles and even ones boxes, so both kinds of collision take part.
            b->add(i % 2 ? physics::shape::circle(rng.uniform(4, 12))
                         : physics::shape::box(rng.uniform(6, 20), 10));
            all.push_back(b);
        }
        std::vector<float> out;
        for (int t = 0; t < 240; t++) {
            // Every half second a body picked by the seed is kicked upwards: eight kicks in the
            // 240 ticks.
            if (t % 30 == 0)
                all[size_t(rng.between(0, int32_t(all.size()) - 1))]->impulse({rng.uniform(-500, 500), -400});
            world.step();
        }
        // Three floats for each of the 60 bodies.
        for (physics::body* b : all) out.insert(out.end(), {b->pos().x, b->pos().y, b->angle()});
        return out;
    };
    const std::vector<float> one = run(7), two = run(7), other = run(8);
    // Checked before memcmp reads both buffers by the first one's length.
    ASSERT_EQ(one.size(), two.size());
    // Compares bits rather than values, so a difference in the last place fails.
    EXPECT_EQ(std::memcmp(one.data(), two.data(), one.size() * sizeof(float)), 0);
    // Another seed must end differently; otherwise the match above would show nothing.
    EXPECT_NE(std::memcmp(one.data(), other.data(), one.size() * sizeof(float)), 0);
}

// Runs the world until its buffers have grown to their working size, then counts allocations over
// 120 more ticks and expects none.
TEST_F(physicscontacts, asteadytickallocatesnothing) {
    pyramid(12);
    // Well to the right of the pyramid, whose bottom row ends at x = 96, so pushing it does not
    // disturb the stack.
    physics::body* mover = box({300, -8}, 16);
    int heard = 0;
    // Setting a callback puts the handing on of contacts under the count as well.
    w.onbegin = [&heard](const physics::contact&) { heard++; };
    // Two seconds of warming up; growth during this time is allowed.
    for (int i = 0; i < 120; i++) w.step();
    const size_t before = allocations();
    for (int i = 0; i < 120; i++) {
        // Odd ticks push right and even ticks left, so the box is kept busy without travelling
        // away.
        mover->impulse({i % 2 ? 50.0f : -50.0f, 0});
        w.step();
    }
    EXPECT_EQ(allocations() - before, 0u);
}

// A program of one scene whose group holds a world, run frame by frame without a window,
// unpaced: one tick a frame
struct stepper : orrery::program {
    // The test links these up: the scene ticks the group and the group ticks the world, which is
    // how a pause of the group reaches the physics.
    orrery::scene s;
    orrery::nodes::group g;
    physics::world w;
    const char* CONF() override { return "physics.tdf"; }
    void boot() override {}
    // Runs as many scene ticks as the program says are due, so the world steps at the program's
    // pace and not once a frame by itself.
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) s.tick();
    }
    void draw() override {}
    void exit() override {}
};

TEST_F(physicsfalls, oneboxtwodstepatickoftheprogramstickandnonewhilepaused) {
    {
        // Destroyed, a program driven frame by frame is no longer the one running
        stepper gone;
        // Turned off because these frames run without a window to draw it in.
        gone.debugoverlay.enabled = false;
        orrery::frame(gone);
        EXPECT_EQ(orrery::program::running(), &gone);
    }
    EXPECT_EQ(orrery::program::running(), nullptr);
    // The values below give 60 pixels a second at 30 ticks a second, which is 2 pixels a step. The
    // checks on position follow from that.
    stepper app;
    app.tickrate = 30;
    app.fastforward = 1;
    app.debugoverlay.enabled = false;
    // Without gravity the body's velocity is the sole cause of its motion.
    app.w.gravity = {0, 0};
    app.g.nodes = {&app.w};
    app.s.nodes = {&app.g};
    physics::body* b = app.w.add({physics::DYNAMIC, {0, 0}, 0, {60, 0}}, "mover");
    b->add(physics::shape::box(8, 8));
    for (int i = 0; i < 3; i++) orrery::frame(app);
    EXPECT_EQ(app.w.steps(), 3u);
    // Three steps of 2 pixels make 6. The world was given no tickseconds, so the length comes from
    // the program's tick rate.
    EXPECT_NEAR(b->pos().x, 3 * 60.0f / 30, 1e-4f) << "each step is the program's 1/30 s";
    // Drawn one step behind while it steps: from the last step's start to its end by the alpha,
    // which fast-forward keeps at 0; and where it stands once a pause holds it
    EXPECT_EQ(app.w.alpha(), 0);
    // At alpha 0 a body is drawn where the last step began, 4, while pos() is already 6. Halfway
    // through, the next line, gives 5.
    EXPECT_NEAR(b->drawnpos(app.w.alpha()).x, 4, 1e-4f);
    EXPECT_NEAR(b->drawnpos(0.5).x, 5, 1e-4f);
    // A paused group does not tick its nodes, so five frames add no step and the body stays at 6.
    app.g.paused = true;
    for (int i = 0; i < 5; i++) orrery::frame(app);
    EXPECT_EQ(app.w.steps(), 3u);
    EXPECT_NEAR(b->pos().x, 6, 1e-4f);
    // Full alpha draws the body at the end of its last step, so it does not hang 2 pixels behind
    // while paused.
    EXPECT_EQ(app.w.alpha(), 1);
    app.g.paused = false;
    app.w.tickseconds = 1.0 / 60;  // The game's own, over the program's
    orrery::frame(app);
    // One step of 1/60 second at 60 pixels a second adds 1 to the 6.
    EXPECT_NEAR(b->pos().x, 7, 1e-4f);
}

// A map of the test's own, written to a real file
struct physicsmaps : testing::Test {
    // A directory of each test's own, made in SetUp, removed with its contents in TearDown.
    std::string dir;
    void SetUp() override {
        // An unset or empty TMPDIR falls back to /tmp. The test's name and the process id keep
        // runs at the same time out of each other's files.
        const char* tmp = std::getenv("TMPDIR");
        dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/physics-" +
              testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + std::to_string(getpid());
        // The quotes let the path hold spaces. With no directory the test's body is not run.
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    }
    void TearDown() override { (void)std::system(("rm -rf '" + dir + "'").c_str()); }
    // Returns the full path, ready for tilemap's load. Opening with "wb" empties an existing file,
    // so a loop can write the same name for each case.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return path;
    }
};

// A 16 pixel tileset: tile 0 solid whole, tile 1 with a rectangle in its top-left quarter,
// tile 2 a bouncy sensor, tile 3 with a triangle at its top-left corner, tile 4 with a
// rectangle over its top half
const char* TILESET =
    R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="5" columns="5">
  <image source="t.png" width="80" height="16"/>
  <tile id="0"><properties><property name="solid" type="bool" value="true"/></properties></tile>
  <tile id="1"><objectgroup><object id="1" x="0" y="0" width="8" height="4"/></objectgroup></tile>
  <tile id="2"><properties><property name="solid" type="bool" value="true"/><property name="sensor" type="bool" value="true"/></properties></tile>
  <tile id="3"><objectgroup><object id="1" x="0" y="0"><polygon points="0,0 6,0 0,6"/></object></objectgroup></tile>
  <tile id="4"><objectgroup><object id="1" x="0" y="0" width="16" height="8"/></objectgroup></tile>
 </tileset>)";

// Wraps a CSV of tile numbers and a string of objects in a complete map. The tileset starts at
// number 1, so 0 in the CSV is an empty cell and n is tile n - 1. The CSV must hold w times h
// numbers.
std::string tmx(int w, int h, const std::string& csv, const std::string& objects) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width=")") +
           std::to_string(w) + "\" height=\"" + std::to_string(h) +
           R"(" tilewidth="16" tileheight="16" infinite="0">)" + TILESET +
           "<layer id=\"1\" name=\"ground\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\"><data encoding=\"csv\">" + csv +
           "</data></layer><objectgroup id=\"2\" name=\"shapes\">" + objects + "</objectgroup></map>";
}

// The outline of every chain fixture of the named body, as "x,y x,y ..."
std::string outlines(const physics::world& w, const std::string& suffix) {
    // Turns the merged tiles into text that a test can compare with one string. The points are
    // those stored in the shape, scaled to pixels, without the body's transform.
    std::string out;
    for (const physics::body& b : w.bodies()) {
        // The length is compared first: for a shorter name the subtraction would wrap round and
        // compare() would throw.
        if (b.name.size() < suffix.size() ||
            b.name.compare(b.name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        for (const physics::fixture& f : b.fixtures) {
            const b2Shape* s = f.raw->GetShape();
            // Tiles that are polygons are passed over, as they have no outline of this kind.
            if (s->GetType() != b2Shape::e_chain) continue;
            const auto* c = static_cast<const b2ChainShape*>(s);
            if (!out.empty()) out += " | ";
            for (int i = 0; i < c->m_count - 1; i++) {  // A loop repeats its first point
                char p[32];
                // %g prints 48 and not 48.000000, which keeps the expected strings short and hides
                // rounding from the scaling.
                std::snprintf(p, sizeof p, "%s%g,%g", i ? " " : "", double(c->m_vertices[i].x * S),
                              double(c->m_vertices[i].y * S));
                out += p;
            }
        }
    }
    return out;
}

TEST_F(physicsmaps, solidtilesmergeintooutlinesthatnothingsnagson) {
    struct table {
        const char* name;
        int w, h;
        const char* csv;
        const char* outline;
    };
    // Number 1 is the whole tile and 5 the top half. 1073741829 is 2 to the 30th, the format's
    // vertical flip bit, plus 5, so that half tile fills the bottom of its cell, from y = 8. A
    // hole is listed in the opposite direction to the outline round it, and cells that meet at a
    // corner stay two outlines.
    const std::vector<table> cases = {
        {"a row", 3, 1, "1,1,1", "0,0 48,0 48,16 0,16"},
        {"an L", 2, 2, "1,0,1,1", "0,0 16,0 16,16 32,16 32,32 0,32"},
        {"a ring round a hole", 3, 3, "1,1,1,1,0,1,1,1,1", "0,0 48,0 48,48 0,48 | 16,16 16,32 32,32 32,16"},
        {"two cells meeting at a corner", 2, 2, "1,0,0,1", "0,0 16,0 16,16 0,16 | 16,16 32,16 32,32 16,32"},
        {"half tiles in a row", 3, 1, "5,5,5", "0,0 48,0 48,8 0,8"},
        {"a half tile upside down on a whole one", 2, 2, "1,1073741829,1,1", "0,0 16,0 16,8 32,8 32,32 0,32"},
    };
    for (const table& c : cases) {
        orrery::tilemap map;
        ASSERT_TRUE(map.load(write("m.tmx", tmx(c.w, c.h, c.csv, ""))));
        physics::world w;
        const physics::mapbodies made = w.build(map);
        EXPECT_EQ(made.refused, 0u) << c.name;
        // Exact text, so the starting corner and the direction count too. Points inside a straight
        // side must be gone: three tiles in a row give four corners, not eight.
        EXPECT_EQ(outlines(w, "solid tiles 0"), c.outline) << c.name;
    }
}

// A box rolled along a floor of merged tiles never stops on a seam
TEST_F(physicsmaps, aboxslidesacrossmergedtileswithoutsnagging) {
    orrery::tilemap map;
    // Forty whole tiles in one row, 640 pixels long.
    std::string row = "1";
    for (int i = 1; i < 40; i++) row += ",1";
    ASSERT_TRUE(map.load(write("m.tmx", tmx(40, 1, row, ""))));
    physics::world w;
    w.tickseconds = TICK;
    w.build(map);
    // Starts with its bottom 0.2 pixels above the tiles, whose top is at y = 0.
    physics::body* b = w.add(physics::bodydef{physics::DYNAMIC, {24, -8.2f}}, "slider");
    physics::material ice;
    // With no friction, a catch on a seam is what could slow or tip the box.
    ice.friction = 0;
    b->add(physics::shape::box(16, 16), ice);
    b->velocity({200, 0});
    // Two seconds at 200 pixels a second take the centre from 24 to about 424, over 25 seams
    // between tiles and still short of the end.
    for (int i = 0; i < 120; i++) w.step();
    EXPECT_NEAR(b->velocity().x, 200, 0.5f);
    EXPECT_NEAR(b->angle(), 0, 0.01f);
}

TEST_F(physicsmaps, tileshapesturnwitheveryflip) {
    // The tile's 8 by 4 rectangle at its top-left, as each flip moves it, in its 16 pixel cell;
    // the rectangle is merged into an outline, the triangle is a polygon
    struct table {
        uint32_t flips;
        Rectangle expect;  // The fixture's box in the cell
    };
    // Flipped in x, the rectangle's left side goes from 0 to 16 - 8 = 8. The diagonal flip swaps
    // width and height and comes before the others: diagonal with x gives a 4 by 8 rectangle at 16
    // - 4 = 12.
    const std::vector<table> cases = {
        {0, {0, 0, 8, 4}},
        {orrery::FLIPPEDX, {8, 0, 8, 4}},
        {orrery::FLIPPEDY, {0, 12, 8, 4}},
        {orrery::FLIPPEDX | orrery::FLIPPEDY, {8, 12, 8, 4}},
        {orrery::FLIPPEDDIAGONAL, {0, 0, 4, 8}},
        {orrery::FLIPPEDDIAGONAL | orrery::FLIPPEDX, {12, 0, 4, 8}},
        {orrery::FLIPPEDDIAGONAL | orrery::FLIPPEDY, {0, 8, 4, 8}},
        {orrery::FLIPPEDDIAGONAL | orrery::FLIPPEDX | orrery::FLIPPEDY, {12, 8, 4, 8}},
    };
    for (const table& c : cases) {
        for (const uint32_t tile : {2u, 4u}) {  // The rectangle, and the 6 pixel triangle in the same corner
            orrery::tilemap map;
            // A map file keeps the flips in the high bits of the tile number, so they are combined
            // with it before it is written.
            const std::string gid = std::to_string(tile | c.flips);
            // The first cell is empty and the tile sits in the second, so 16 is added to the
            // expected x below. This also catches a flip made about the map instead of the cell.
            ASSERT_TRUE(map.load(write("m.tmx", tmx(2, 1, "0," + gid, ""))));
            physics::world w;
            const physics::mapbodies made = w.build(map);
            // Must hold before front() is used on the lists below.
            ASSERT_EQ(made.fixtures, 1u) << gid;
            const b2Fixture* f = w.bodies().front().fixtures.front().raw;
            // Round every child: a merged rectangle is a loop of edges
            b2AABB box;
            // Takes child 0 and then widens the box by the rest, as a box is computed for one
            // child at a time.
            f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
            for (int32 child = 1; child < f->GetShape()->GetChildCount(); child++) {
                b2AABB more;
                f->GetShape()->ComputeAABB(&more, f->GetBody()->GetTransform(), child);
                box.Combine(more);
            }
            const float r = f->GetShape()->m_radius * S;  // Box2D's skin round a polygon
            Rectangle e = c.expect;
            // The triangle fits a 6 by 6 square, so on a flipped side it starts at 16 - 6 = 10.
            // Where the rectangle moved away from 0, the triangle did too, so its place is worked
            // out from the same row.
            if (tile == 4) e = {e.x > 0 ? 10.0f : 0.0f, e.y > 0 ? 10.0f : 0.0f, 6, 6};
            // The skin pushes each side out by r, so r is added back to the lower corner and twice
            // r is taken off the size.
            EXPECT_NEAR(box.lowerBound.x * S + r, 16 + e.x, 0.01f) << gid;
            EXPECT_NEAR(box.lowerBound.y * S + r, e.y, 0.01f) << gid;
            EXPECT_NEAR((box.upperBound.x - box.lowerBound.x) * S - 2 * r, e.width, 0.01f) << gid;
            EXPECT_NEAR((box.upperBound.y - box.lowerBound.y) * S - 2 * r, e.height, 0.01f) << gid;
        }
    }
}

TEST_F(physicsmaps, objectsbecomethebodiesexpectedwiththeirproperties) {
    // Eleven objects, one for each way an object is treated: the first eight become bodies, the
    // point and the one with collides set to false are passed over in silence, and the one of zero
    // width is refused with a message.
    const std::string objects = R"(
  <object id="1" name="crate" x="10" y="20" width="30" height="10"><properties>
    <property name="friction" type="float" value="0.9"/><property name="restitution" type="float" value="0.4"/>
    <property name="category" type="int" value="4"/></properties></object>
  <object id="2" name="coin" x="100" y="100" width="20" height="20"><properties>
    <property name="sensor" type="bool" value="true"/></properties><ellipse/></object>
  <object id="3" name="egg" x="200" y="100" width="40" height="20"><ellipse/></object>
  <object id="4" name="ramp" x="300" y="100"><polygon points="0,0 40,0 40,-20"/></object>
  <object id="5" name="cave" x="400" y="100"><polygon points="0,0 40,0 40,40 20,10 0,40"/></object>
  <object id="6" name="rail" x="500" y="100"><polyline points="0,0 30,10 60,0"/></object>
  <object id="7" name="ledge" x="600" y="100"><properties><property name="oneway" type="bool" value="true"/></properties><polyline points="0,0 30,0"/></object>
  <object id="8" name="door" x="700" y="100" width="20" height="40" rotation="90"/>
  <object id="9" name="spawn" x="800" y="100"><point/></object>
  <object id="10" name="flat" x="900" y="100" width="0" height="10"/>
  <object id="11" name="ghost" x="900" y="100" width="10" height="10"><properties><property name="collides" type="bool" value="false"/></properties></object>)";
    orrery::tilemap map;
    ASSERT_TRUE(map.load(write("m.tmx", tmx(1, 1, "0", objects))));
    physics::world w;
    physics::mapbodies made;
    // build() is the part captured, so the single line expected below is its complaint about the
    // flat object.
    const std::string said = printed([&] { made = w.build(map); });
    EXPECT_EQ(made.bodies, 8u);
    EXPECT_EQ(made.refused, 1u);
    EXPECT_NE(said.find("object 10 flat"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Searches for part of a name and returns null when no body has it, which is the result wanted
    // for spawn and ghost.
    const auto find = [&w](const char* name) -> const physics::body* {
        for (const physics::body& b : w.bodies())
            if (b.name.find(name) != std::string::npos) return &b;
        return nullptr;
    };
    const auto kind = [](const physics::body* b, size_t i) { return b->fixtures[i].raw->GetType(); };
    const physics::body* crate = find("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->kind(), physics::STATIC);
    EXPECT_EQ(kind(crate, 0), b2Shape::e_polygon);
    EXPECT_FLOAT_EQ(crate->fixtures[0].raw->GetFriction(), 0.9f);
    EXPECT_FLOAT_EQ(crate->fixtures[0].raw->GetRestitution(), 0.4f);
    // The category property is taken as the filter's bits, not as an index: 4 stays 4.
    EXPECT_EQ(crate->fixtures[0].raw->GetFilterData().categoryBits, 4);
    // An ellipse 20 by 20 is a true circle. The 40 by 20 one has no such shape in Box2D and
    // becomes a polygon of eight points, the most a polygon may have by default.
    EXPECT_EQ(kind(find("coin"), 0), b2Shape::e_circle);
    EXPECT_TRUE(find("coin")->fixtures[0].raw->IsSensor());
    EXPECT_EQ(kind(find("egg"), 0), b2Shape::e_polygon);
    EXPECT_EQ(static_cast<const b2PolygonShape*>(find("egg")->fixtures[0].raw->GetShape())->m_count, 8);
    EXPECT_EQ(kind(find("ramp"), 0), b2Shape::e_polygon);
    EXPECT_EQ(kind(find("cave"), 0), b2Shape::e_chain) << "a concave outline is a loop";
    ASSERT_EQ(find("rail")->fixtures.size(), 2u) << "a polyline stops from both sides";
    EXPECT_EQ(kind(find("rail"), 0), b2Shape::e_chain);
    // One fixture in place of the rail's two, which leaves one side open.
    EXPECT_EQ(find("ledge")->fixtures.size(), 1u);
    EXPECT_NEAR(find("door")->angle(), 90, 1e-4f);
    EXPECT_EQ(find("spawn"), nullptr);
    EXPECT_EQ(find("ghost"), nullptr);
    // The ellipse's circle sits at its middle
    const physics::body* coin = find("coin");
    // The circle's centre is stored relative to its body, so it is turned into world coordinates
    // first. Half of 20 added to the corner at 100 gives 110.
    const b2Vec2 centre =
        coin->raw->GetWorldPoint(static_cast<const b2CircleShape*>(coin->fixtures[0].raw->GetShape())->m_p);
    EXPECT_NEAR(centre.x * S, 110, 1e-3f);
    EXPECT_NEAR(centre.y * S, 110, 1e-3f);
    // A ball dropped on the rail lands on it; one dropped through the ledge from below passes
    physics::body* ball = w.add(physics::bodydef{physics::DYNAMIC, {530, 60}}, "ball");
    ball->add(physics::shape::circle(4));
    // Starts 30 pixels below the middle of the ledge, which runs from x = 600 to 630 at y = 100,
    // and is sent upwards.
    physics::body* riser = w.add(physics::bodydef{physics::DYNAMIC, {615, 130}}, "riser");
    riser->add(physics::shape::circle(4));
    riser->velocity({0, -400});
    w.tickseconds = TICK;
    for (int i = 0; i < 30; i++) w.step();
    // Still above the bottom of the rail after half a second, so it was caught.
    EXPECT_LT(ball->pos().y, 110);
    EXPECT_LT(riser->pos().y, 100) << "a one-way ledge lets it up through";
}

}  // namespace
