// The particles node on real raylib: its motion, a pool that never grows, a seed's same pixels
// and the camera's culling
#include <raylib.h>
#include <rlgl.h>

#include <cmath>
#include <orrery/scenes/camera>
#include <orrery/scenes/particles>
#include <orrery/scenes/scene>
#include <vector>

#include "allocations.h"
#include "window.h"

namespace {

using orrery::nodes::particles;

constexpr Color FIELD{0, 0, 0, 255};

frame show(orrery::nodes::node& n) {
    orrery::scene s;
    s.clear = FIELD;
    s.nodes = {&n};
    return render(s);
}

// One particle, moved by its velocity after gravity and drag each tick, ended by its life
TEST(motion, gravityanddrageachtickuntilitslifeends) {
    particles p(4, 1);
    p.speed = {60, 60};
    p.spread = 0;
    p.size = {0, 0};
    p.gravity = {0, 120};
    p.drag = 0.5f;
    p.life = {0.5f, 0.5f};  // 30 ticks at 60 a second
    p.burst(1);
    const float dt = 1.0f / 60, keep = 1 - 0.5f * dt;
    Vector2 at{0, 0}, v{60, 0};
    for (int tick = 1; tick < 30; tick++) {
        p.tick();
        v = {v.x * keep, (v.y + 120 * dt) * keep};
        const Vector2 last = at;
        at = {at.x + v.x * dt, at.y + v.y * dt};
        const Rectangle box = *p.extent();
        EXPECT_NEAR(box.x, last.x, 1e-4) << tick;
        EXPECT_NEAR(box.x + box.width, at.x, 1e-4) << tick;
        EXPECT_NEAR(box.y + box.height, at.y, 1e-4) << tick;
    }
    EXPECT_EQ(p.alive(), 1u);
    p.tick();
    EXPECT_EQ(p.alive(), 0u) << "its thirtieth tick ends it";
}

// A rate under one birth a tick still gives its births: what each tick owes adds up
TEST(motion, arateunderonebirthatickgivesitsbirths) {
    for (const float rate : {30.0f, 15.0f, 6.0f}) {
        particles p(100, 1);
        p.rate = rate;
        p.life = {5, 5};
        for (int tick = 0; tick < 60; tick++) p.tick();
        EXPECT_NEAR(double(p.alive()), double(rate), 1) << rate << " a second, after a second";
        for (int tick = 0; tick < 60; tick++) p.tick();
        EXPECT_NEAR(double(p.alive()), double(2 * rate), 1) << rate << " a second, after two";
    }
}

class emitters : public windowed {
protected:
    void SetUp() override {
        Image im = GenImageGradientRadial(8, 8, 0, WHITE, {255, 255, 255, 0});
        dot = LoadTextureFromImage(im);
        UnloadImage(im);
    }
    void TearDown() override { UnloadTexture(dot); }
    Texture2D dot{};

    // A fountain of fire in a form
    void fountain(particles& p, int form) const {
        p.pos = {200, 150};
        p.area = {20, 10};
        p.rate = 240;
        p.life = {0.4f, 1.2f};
        p.speed = {20, 140};
        p.angle = -90;
        p.spread = 120;
        p.gravity = {0, 90};
        p.drag = 0.4f;
        p.size = {3, 9};
        p.endsize = {0, 2};
        p.colour = {255, 220, 60, 255};
        p.endcolour = {200, 30, 0, 40};
        p.form = form == 2 ? particles::SQUARE : static_cast<particles::shape>(form);
        p.texture = form == 2 ? &dot : nullptr;
    }
};

const char* const FORMS[] = {"squares", "circles", "a texture"};

// Far more born than it holds: the rest are dropped and counted, and no tick or draw allocates
TEST_F(emitters, thepoolnevergrows) {
    for (int form = 0; form < 3; form++) {
        particles p(150, 9);
        fountain(p, form);
        p.burst(400);
        EXPECT_EQ(p.alive(), 150u) << FORMS[form];
        EXPECT_EQ(p.dropped, 250u) << FORMS[form];
        // The driver builds each way of drawing at its first use, and the engine its shaders
        (void)show(p);
        size_t grown = 0;
        for (int i = 0; i < 240; i++) {
            BeginDrawing();
            ClearBackground(FIELD);
            const size_t before = allocations();
            p.tick();
            if (i % 60 == 0) p.burst(100);
            p.draw();
            rlDrawRenderBatchActive();
            grown += allocations() - before;
            EndDrawing();
        }
        EXPECT_EQ(grown, 0u) << FORMS[form];
        EXPECT_LE(p.alive(), 150u) << FORMS[form];
        EXPECT_EQ(p.capacity(), 150u) << FORMS[form];
    }
}

// The same seed and calls give the same pixels; another seed others
TEST_F(emitters, aseedgivesthesamepixels) {
    for (int form = 0; form < 3; form++) {
        const auto play = [&](uint64_t seed) {
            particles p(400, seed);
            fountain(p, form);
            p.burst(40);
            for (int i = 0; i < 45; i++) p.tick();
            return show(p);
        };
        const frame a = play(21), b = play(21), c = play(22);
        const int lit = a.countif([](Color px) { return !samergb(px, FIELD); });
        EXPECT_GT(lit, 500) << FORMS[form];
        EXPECT_TRUE(a.pixels == b.pixels) << FORMS[form];
        EXPECT_FALSE(a.pixels == c.pixels) << FORMS[form];
    }
}

// Under a camera the particles out of its view are not drawn, and the whole node is skipped
// when all of them are
TEST_F(emitters, aretheculledbythecamera) {
    orrery::nodes::camera view;
    view.screen = {400, 300};
    particles p(400, 5);
    p.pos = {400, 150};
    p.area = {800, 300};  // Across two screens side by side
    p.speed = {0, 0};
    p.size = {4, 4};
    p.endsize = {4, 4};
    p.endcolour = WHITE;
    p.burst(400);
    view.add(&p);
    const frame left = show(view);
    EXPECT_GT(p.drawn, 150u);
    EXPECT_LT(p.drawn, 250u);
    const size_t shown = p.drawn;
    view.target = {400, 0};
    const frame right = show(view);
    EXPECT_NEAR(double(p.drawn + shown), 400, 6)
        << "each particle in one view or the other, a few on the seam";
    EXPECT_GT(left.count(WHITE), 1000);
    EXPECT_GT(right.count(WHITE), 1000);
    view.target = {5000, 5000};
    (void)show(view);
    EXPECT_EQ(view.culled, 1);
}

}  // namespace
