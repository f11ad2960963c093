// The virtual screen: where it lands in windows of every shape, what it draws there, and the
// latch reading its pixels
#include <orrery/input>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <orrery/view>

#include "window.h"

namespace {

namespace input = orrery::input;

struct boxcase {
    const char* name;
    float ww, wh, ratio;
    int32_t vw, vh;
    bool integer;
    Rectangle want;
};

TEST(letterbox, fitscentredinwholepixels) {
    const boxcase cases[] = {
        {"the same size", 320, 180, 1, 320, 180, false, {0, 0, 320, 180}},
        {"six times over", 1920, 1080, 1, 320, 180, false, {0, 0, 1920, 1080}},
        {"wider: bars left and right", 1000, 360, 1, 320, 180, false, {180, 0, 640, 360}},
        {"taller: bars above and below", 640, 500, 1, 320, 180, false, {0, 70, 640, 360}},
        {"an odd size, scaled by 1.25", 401, 301, 1, 320, 180, false, {0, 38, 401, 225}},
        {"integer: three times, centred", 1000, 600, 1, 320, 180, true, {20, 30, 960, 540}},
        {"integer: just under twice is once", 639, 359, 1, 320, 180, true, {159, 89, 320, 180}},
        {"integer: smaller than the view shrinks anyway", 160, 120, 1, 320, 180, true, {0, 15, 160, 90}},
        {"ratio 2: the framebuffer's pixels", 500, 300, 2, 320, 180, false, {0, 9.5f, 500, 281}},
        {"ratio 2, integer: three framebuffer pixels a texel",
         500,
         300,
         2,
         320,
         180,
         true,
         {10, 15, 480, 270}},
        {"ratio 2, integer: 1.5 window units a texel", 480, 270, 2, 320, 180, true, {0, 0, 480, 270}},
        {"a window without area", 0, 300, 1, 320, 180, false, {0, 0, 0, 0}},
        {"a view without area", 400, 300, 1, 0, 180, false, {0, 0, 0, 0}},
    };
    for (const boxcase& c : cases)
        EXPECT_EQ(orrery::letterbox(c.ww, c.wh, c.ratio, c.vw, c.vh, c.integer), c.want) << c.name;
}

class view : public windowed {
protected:
    void TearDown() override { input::reset(); }
};

// The virtual screen blitted into the 400 x 300 window: 320 x 180 at 1.25 is 400 x 225,
// 37 rows of bars above it
TEST_F(view, drawsscaledandletterboxed) {
    orrery::view v(320, 180);
    v.bars = Color{0, 0, 255, 255};
    orrery::nodes::colored red(RED, 32, 36, 64, 36);
    frame f;
    // Twice: the texture made at the first begin() is drawn into as well as the next one
    for (int i = 0; i < 2; i++) {
        BeginDrawing();
        v.begin(Color{0, 255, 0, 255});
        red.draw();
        v.end();
        f = grab();
        EndDrawing();
    }
    EXPECT_EQ(v.area(), (Rectangle{0, 37, 400, 225}));
    EXPECT_EQ(f.bounds(RED), (Rectangle{40, 37 + 45, 80, 45})) << "upright, scaled 1.25 from (32, 36)";
    EXPECT_EQ(f.bounds(Color{0, 255, 0, 255}), (Rectangle{0, 37, 400, 225}));
    EXPECT_EQ(f.count(Color{0, 0, 255, 255}), 400 * 300 - 400 * 225) << "bars all round, nothing else";
}

// Scaled 1.25 times, a red and blue edge stays sharp through the point filter and blends
// through the bilinear one
TEST_F(view, scalesthroughthechosenfilter) {
    const struct {
        int32_t filter;
        bool blends;
    } cases[] = {{TEXTURE_FILTER_POINT, false}, {TEXTURE_FILTER_BILINEAR, true}};
    for (const auto& c : cases) {
        orrery::view v(320, 180);
        v.filter = c.filter;
        orrery::nodes::colored red(Color{255, 0, 0, 255}, 0, 0, 161, 180),
            blue(Color{0, 0, 255, 255}, 161, 0, 159, 180);
        BeginDrawing();
        v.begin(BLANK);
        red.draw();
        blue.draw();
        v.end();
        const frame f = grab();
        EndDrawing();
        const int mixed = f.countif([](Color p) { return p.r > 0 && p.b > 0; });
        EXPECT_EQ(mixed > 0, c.blends) << "filter " << c.filter << ": " << mixed << " pixels of both";
    }
}

TEST_F(view, mapsbothwaysexactly) {
    orrery::view v(320, 180);
    BeginDrawing();
    v.begin(BLANK);
    v.end();
    EndDrawing();
    const Vector2 points[] = {{0, 0}, {319, 179}, {160.5f, 90.25f}, {-3, 200}};
    for (Vector2 p : points) {
        const Vector2 back = v.tovirtual(v.towindow(p));
        EXPECT_FLOAT_EQ(back.x, p.x);
        EXPECT_FLOAT_EQ(back.y, p.y);
    }
    const Vector2 corner = v.towindow({0, 0});
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 37);
}

// A scene with a view draws its nodes on the virtual screen, and the latch reads
// positions there from then on; a scene without one hands them back to the window
TEST_F(view, asceneletsitslatchreadvirtualpixels) {
    orrery::view v(320, 180);
    orrery::nodes::colored red(RED, 10, 20, 30, 40);
    orrery::scene s;
    s.view = &v;
    s.nodes = {&red};
    s.draw();
    Image shown = LoadImageFromTexture(v.target.texture);
    ImageFlipVertical(&shown);
    EXPECT_TRUE(samergb(GetImageColor(shown, 10, 20), RED));
    EXPECT_TRUE(samergb(GetImageColor(shown, 39, 59), RED));
    EXPECT_EQ(GetImageColor(shown, 40, 60).a, 0) << "cleared to the scene's clear";
    UnloadImage(shown);

    const Vector2 mapped = input::toscreen({100, 37 + 50});
    EXPECT_FLOAT_EQ(mapped.x, 80);
    EXPECT_FLOAT_EQ(mapped.y, 40);
    orrery::scene plain;
    plain.draw();
    EXPECT_EQ(input::toscreen({100, 87}).x, 100);
}

TEST_F(view, releasingendsthemapandthetexture) {
    orrery::view v(64, 36);
    BeginDrawing();
    v.begin(BLANK);
    v.end();
    EndDrawing();
    EXPECT_NE(v.target.id, 0u);
    EXPECT_NE(input::toscreen({200, 150}).x, 200);
    v.release();
    EXPECT_EQ(v.target.id, 0u);
    EXPECT_EQ(input::toscreen({200, 150}).x, 200);
}

}  // namespace
