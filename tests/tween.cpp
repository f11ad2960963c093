// Tweens: the easings against their formulas, values tick by tick, chains, cancels, pauses and
// the draw between ticks
#include <cmath>
#include <orrery/clock>
#include <orrery/program>
#include <orrery/scenes/group>
#include <orrery/scenes/node2d>
#include <orrery/tween>
#include <vector>

#include <gtest/gtest.h>

#include "allocations.h"

// For gtest to compare raylib's records, found beside them
inline bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

namespace {

using namespace orrery;

double bounceout(double x) {
    const double n1 = 7.5625, d1 = 2.75;
    if (x < 1 / d1) return n1 * x * x;
    if (x < 2 / d1) return n1 * (x - 1.5 / d1) * (x - 1.5 / d1) + 0.75;
    if (x < 2.5 / d1) return n1 * (x - 2.25 / d1) * (x - 2.25 / d1) + 0.9375;
    return n1 * (x - 2.625 / d1) * (x - 2.625 / d1) + 0.984375;
}

// The curves as they are usually written down, each in its own terms
double formula(easing e, double x) {
    const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1, c4 = 2 * M_PI / 3, c5 = 2 * M_PI / 4.5;
    if (x == 0 || x == 1) return x;  // ELASTIC's formulas leave the ends to be said
    switch (e) {
        case LINEAR:
            return x;
        case QUADIN:
            return x * x;
        case QUADOUT:
            return 1 - (1 - x) * (1 - x);
        case QUADINOUT:
            return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2;
        case CUBICIN:
            return x * x * x;
        case CUBICOUT:
            return 1 - std::pow(1 - x, 3);
        case CUBICINOUT:
            return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
        case BACKIN:
            return c3 * x * x * x - c1 * x * x;
        case BACKOUT:
            return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2);
        case BACKINOUT:
            return x < 0.5 ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                           : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
        case ELASTICIN:
            return -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * c4);
        case ELASTICOUT:
            return std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * c4) + 1;
        case ELASTICINOUT:
            return x < 0.5 ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                           : (std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * c5)) / 2 + 1;
        case BOUNCEIN:
            return 1 - bounceout(1 - x);
        case BOUNCEOUT:
            return bounceout(x);
        case BOUNCEINOUT:
            return x < 0.5 ? (1 - bounceout(1 - 2 * x)) / 2 : (1 + bounceout(2 * x - 1)) / 2;
    }
    return -1;
}

// Every easing at 0, 1/2 and 1, and at points in each half and near each end; outside [0, 1] held
TEST(easings, matchtheirformulas) {
    for (int e = LINEAR; e <= BOUNCEINOUT; e++) {
        const auto how = static_cast<easing>(e);
        EXPECT_EQ(ease(how, 0), 0.0f) << e;
        EXPECT_EQ(ease(how, 1), 1.0f) << e;
        for (const double x : {0.5, 0.1, 0.25, 0.3, 0.7, 0.8, 0.95})
            EXPECT_NEAR(ease(how, float(x)), formula(how, x), 2e-6) << "easing " << e << " at " << x;
        EXPECT_EQ(ease(how, -0.5f), 0.0f) << e;
        EXPECT_EQ(ease(how, 7), 1.0f) << e;
        EXPECT_EQ(ease(how, NAN), 0.0f) << e;
    }
}

// A program to pace the draw between ticks; it is never run
struct paced : program {
    const char* CONF() override { return "tween.tdf"; }
    void boot() override {}
    void tick() override {}
    void draw() override {}
    void exit() override {}
};

class tweening : public ::testing::Test {
protected:
    tweens list;
    void SetUp() override { list.tickseconds = 0.25; }  // Four ticks a second
    // The value after each of `length` ticks
    template <typename T>
    std::vector<T> run(const T& value, int length) {
        std::vector<T> seen;
        for (int i = 0; i < length; i++) {
            list.tick();
            seen.push_back(value);
        }
        return seen;
    }
};

// A float, a node's position and a colour: eased each tick, exactly at the end, the end called once
TEST_F(tweening, valuesmovetickbytick) {
    float x = 2;
    int ends = 0;
    list.to(x, 10, 1.0).onend([&] { ends++; });
    EXPECT_EQ(run(x, 5), (std::vector<float>{4, 6, 8, 10, 10}));
    EXPECT_EQ(ends, 1);

    nodes::colored box{{10, 20, 30, 255}, 0, 0, 8, 8};
    list.fromto(box.pos, {0, 0}, {8, -4}, 0.5, QUADIN);
    EXPECT_EQ(box.pos, (Vector2{0, 0})) << "fromto() puts the value at its start at once";
    EXPECT_EQ(run(box.pos, 2), (std::vector<Vector2>{{2, -1}, {8, -4}}));

    // BACKIN goes below the start: a channel stops at 0
    list.to(box.c, Color{210, 20, 0, 0}, 1.0, BACKIN);
    const std::vector<Color> c = run(box.c, 4);
    EXPECT_EQ(c[0], (Color{0, 20, 32, 255})) << "back: a little the other way first, held to each range";
    EXPECT_EQ(c[3], (Color{210, 20, 0, 0}));
    EXPECT_EQ(list.running(), 0u);
}

// then() waits for the end, with() runs alongside, wait() is a pause; a chain's next starts from
// where the one before left the value
TEST_F(tweening, chainsandparallels) {
    float x = 0, y = 0;
    std::vector<int> order;
    tween a = list.to(x, 8, 0.5);
    a.with(y, 4, 1.0).onend([&] { order.push_back(2); });
    a.onend([&] { order.push_back(1); }).wait(0.25).then(x, 0, 0.5).onend([&] { order.push_back(3); });
    std::vector<std::pair<float, float>> seen;
    for (int i = 0; i < 6; i++) {
        list.tick();
        seen.push_back({x, y});
    }
    const std::vector<std::pair<float, float>> want{{4, 1}, {8, 2}, {8, 3}, {4, 4}, {0, 4}, {0, 4}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(a.running());
    EXPECT_FALSE(a.then(x, 1, 1.0)) << "nothing chains to a tween that has ended";
}

// A cancel stops its chain where it stands; an end's call cancels another and starts one
TEST_F(tweening, cancelsandstartsfromcallbacks) {
    float x = 0, y = 0, z = 0;
    bool called = false;
    tween b = list.to(y, 100, 2.0);
    list.to(x, 1, 0.25).onend([&] {
        EXPECT_TRUE(b.cancel());
        list.to(z, 3, 0.75);
    });
    const tween c = b.then(x, 50, 1.0).onend([&] { called = true; });
    EXPECT_EQ(run(z, 4), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(y, 12.5f) << "a canceled value stays where it stood";
    EXPECT_EQ(x, 1.0f);
    EXPECT_FALSE(c.running()) << "what was chained after a canceled tween is canceled too";
    EXPECT_FALSE(called);
    EXPECT_FALSE(b.cancel());
    EXPECT_EQ(list.running(), 0u);
}

// A paused group holds its tweens where they are; a full list refuses a start
TEST_F(tweening, stopwithapausedgroupandkeepsitsroom) {
    tweens small(1);
    small.tickseconds = 0.25;
    nodes::group world;
    world.add(&small);
    float x = 0;
    small.to(x, 4, 1.0);
    EXPECT_FALSE(small.to(x, 9, 1.0)) << "a list of one is full";
    std::vector<float> seen;
    for (int i = 0; i < 7; i++) {
        world.paused = i >= 1 && i < 4;
        world.tick();
        world.draw();
        seen.push_back(x);
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 1, 1, 1, 2, 3, 4}));
}

// Drawn between ticks by the program's alpha, the value read in a tick is the tick's own; once a
// whole interval goes by without a tick the draw holds the last tick's value
TEST_F(tweening, drawsbetweenticksandholdswhenpaused) {
    paced app;
    app.tickrate = 2;  // A half second a tick: this test's steps take far less
    list.blend.app = &app;
    float x = 0;
    list.to(x, 100, 1.0);
    (void)app.dueticks();  // The schedule begins: the next tick is a half second away
    list.tick();
    EXPECT_EQ(x, 25);
    list.draw();
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 25) << "just after a tick the draw is near the tick before";
    list.tick();
    EXPECT_EQ(x, 50) << "the tick writes its own value back first";
    const uint64_t from = counter(), interval = uint64_t(CPUCLOCK / app.tickrate);
    list.draw();
    const float between = x;
    EXPECT_LT(between, 50);
    while (counter() - from <= interval) {
    }  // A tick interval goes by with no tick: a paused group
    list.draw();
    EXPECT_EQ(x, 50);
    list.draw();
    EXPECT_EQ(x, 50) << "held until the next tick";
}

// A node that ticks before the list starts a tween on a value the last draw left between two
// ticks: it starts from the tick's value, as one started after the list's tick does; a cancel
// there leaves the tick's value too
TEST_F(tweening, atweenstartedinatickstartsfromthetickvalue) {
    paced app;
    app.tickrate = 2;  // A half second a tick: this test's steps take far less
    list.blend.app = &app;
    (void)app.dueticks();
    for (const bool before : {true, false}) {
        float x = 0;
        tween t = list.to(x, 100, 1.0);
        list.tick();
        list.draw();
        ASSERT_LT(x, 25) << "the draw leaves it between the ticks";
        if (!before) list.tick();  // The list first: the tick's values are back
        const float tickvalue = before ? 25 : 50;
        EXPECT_TRUE(t.cancel());
        EXPECT_EQ(x, tickvalue) << (before ? "before the list" : "after it");
        list.to(x, 0, 0.5);
        list.tick();
        EXPECT_EQ(x, tickvalue / 2) << "halfway from the tick's value, "
                                    << (before ? "before the list" : "after it");
        list.clear();
    }
}

// Starting, chaining, stepping and ending allocate nothing once the list is made
TEST_F(tweening, asteadytickallocatesnothing) {
    float x = 0;
    Vector2 v{0, 0};
    int ends = 0;
    int* counter = &ends;
    list.to(x, 1, 0.25);
    list.tick();
    const size_t before = allocations();
    for (int i = 0; i < 500; i++) {
        list.to(x, float(i), 0.5, ELASTICOUT).then(v, {float(i), 1}, 0.25).onend([counter] { ++*counter; });
        list.tick();
        list.draw();
    }
    EXPECT_EQ(allocations(), before);
    EXPECT_GT(ends, 0);
}

}  // namespace
