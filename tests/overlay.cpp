// The debug overlay: its figures against scenes whose counts the test knows, the key that shows
// it under real X input (on an X server of its own, where no other window takes the keys or covers
// it), and its box on the window's pixels as the X server shows them, in screen space over a view
#include <raylib.h>
#include <rlgl.h>

#include <cstdint>
#include <memory>
#include <orrery/assets>
#include <orrery/clock>
#include <orrery/loop>
#include <orrery/overlay>
#include <orrery/program>
#include <orrery/scenes/camera>
#include <orrery/scenes/scene>
#include <orrery/view>
#include <vector>

#include "allocations.h"
#include "window.h"

namespace {

namespace nodes = orrery::nodes;

constexpr Color GROUND{20, 40, 60, 255};

// A rectangle, flushed at once: one draw call each time it is drawn
struct flushing : nodes::node {
    Rectangle at;
    explicit flushing(Rectangle r) : at(r) {}
    void boot() override {}
    void tick() override {}
    void draw() override {
        DrawRectangleRec(at, RED);
        rlDrawRenderBatchActive();
    }
    void exit() override {}
    std::optional<Rectangle> extent() const override { return at; }
};

// Allocates once at each tick
struct allocating : nodes::node {
    std::unique_ptr<int> held;
    void boot() override {}
    void tick() override { held = std::make_unique<int>(1); }
    void draw() override {}
    void exit() override {}
};

// One tick a frame, unpaced, its scene drawn as scenes draw
struct game : orrery::program {
    orrery::scene s;
    game() {
        s.clear = GROUND;
        debugoverlay.enabled = true;
    }
    const char* CONF() override { return "overlay"; }
    void boot() override {}
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) s.tick();
    }
    void draw() override { s.draw(); }
    void exit() override {}
};

// What the window shows once a frame has ended, as the X server has it
frame shown() {
    frame f;
    for (const unsigned long p : xpixels(400, 300))
        f.pixels.push_back({static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                            static_cast<unsigned char>(p), 255});
    if (!f.pixels.empty()) {
        f.width = 400;
        f.height = 300;
    }
    return f;
}

// The backdrop's black at 170 of 255 over the ground, as the GL blends it
Color overground() {
    const auto blend = [](unsigned char c) { return static_cast<unsigned char>(c * 85 / 255); };
    return {blend(GROUND.r), blend(GROUND.g), blend(GROUND.b), 255};
}

bool near(Color a, Color b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

class overlay : public windowed {};

// Nodes in the scene, and in a camera those in view and those out of it: every drawn one makes
// one draw call, and the overlay's own drawing adds none to the figures
TEST_F(overlay, countsthenodesandthedrawcallsofascene) {
    struct counts {
        int plain, inview, outofview;
    };
    for (const counts c : {counts{0, 0, 0}, counts{1, 0, 0}, counts{5, 3, 4}, counts{12, 0, 7}}) {
        for (const bool show : {false, true}) {
            game g;
            g.debugoverlay.shown = show;
            std::vector<std::unique_ptr<flushing>> made;
            for (int i = 0; i < c.plain; i++) {
                made.push_back(std::make_unique<flushing>(Rectangle{float(10 * i), 200, 8, 8}));
                g.s.add(made.back().get());
            }
            nodes::camera cam;
            cam.screen = {400, 300};
            for (int i = 0; i < c.inview + c.outofview; i++) {
                const float x = i < c.inview ? float(20 * i) : 5000.0f + float(20 * i);
                made.push_back(std::make_unique<flushing>(Rectangle{x, 100, 10, 10}));
                cam.add(made.back().get());
            }
            g.s.add(&cam);
            for (int i = 0; i < 3; i++) orrery::frame(g);
            const orrery::overlay::figures& f = g.debugoverlay.seen;
            const std::string label = std::to_string(c.plain) + " " + std::to_string(c.inview) + " " +
                                      std::to_string(c.outofview) + (show ? " shown" : " hidden");
            EXPECT_EQ(f.drawn, c.plain + 1 + c.inview) << label;  // The camera is a node too
            EXPECT_EQ(f.culled, c.outofview) << label;
            EXPECT_EQ(f.drawcalls, c.plain + c.inview) << label;
            EXPECT_GT(f.draw.last, 0) << label;
            EXPECT_EQ(f.allocations, -1) << label;  // No counter given
            EXPECT_EQ(f.textures, -1) << label;     // No store given
        }
    }
}

// A frame whose tick allocates once counts one allocation; one that does not, none
TEST_F(overlay, countsaframesallocations) {
    for (const bool allocates : {false, true}) {
        game g;
        g.debugoverlay.allocations = allocations;
        allocating a;
        if (allocates) g.s.add(&a);
        orrery::frame(g);  // The window's first frame makes what every frame after it uses
        for (int i = 0; i < 3; i++) {
            orrery::frame(g);
            EXPECT_EQ(g.debugoverlay.seen.allocations, allocates ? 1 : 0) << "frame " << i;
        }
    }
}

// What a store holds, kind by kind; the placeholder a bad path gives is not counted
TEST_F(overlay, countsthestore) {
    game g;
    orrery::assets store;
    g.debugoverlay.store = &store;
    orrery::frame(g);
    EXPECT_EQ(g.debugoverlay.seen.textures, 0);
    const Image picture = GenImageColor(4, 4, RED);
    ASSERT_TRUE(ExportImage(picture, "overlay-picture.png"));
    UnloadImage(picture);
    store.texture("overlay-picture.png");
    store.image("overlay-picture.png");
    store.texture("overlay-missing.png");
    orrery::frame(g);
    const orrery::overlay::figures& f = g.debugoverlay.seen;
    EXPECT_EQ(f.textures, 1);
    EXPECT_EQ(f.images, 1);
    EXPECT_EQ(f.fonts, 0);
    EXPECT_EQ(f.sounds, 0);
    EXPECT_EQ(f.music, 0);
}

// Disabled, as a release build has it: nothing measured, and its key shows nothing
TEST_F(overlay, disableditmeasuresnothing) {
    game g;
    g.debugoverlay.enabled = false;
    flushing n({0, 0, 8, 8});
    g.s.add(&n);
    ASSERT_TRUE(xdotool("keydown F3"));
    for (int i = 0; i < 3; i++) orrery::frame(g);
    ASSERT_TRUE(xdotool("keyup F3"));
    orrery::frame(g);
    EXPECT_FALSE(g.debugoverlay.shown);
    EXPECT_EQ(g.debugoverlay.seen.drawcalls, -1);
    EXPECT_EQ(g.debugoverlay.seen.drawn, 0);
}

// The key shows it and shows it no more; its box and text are in screen pixels at its corner,
// over a view that doubles everything under it, and the frames per second come within a second
TEST_F(overlay, itskeyshowsitinscreenpixels) {
    for (const int32_t key : {KEY_F3, KEY_F7}) {
        game g;
        g.debugoverlay.key = key;
        orrery::view v(200, 150);
        g.s.view = &v;
        const char* name = key == KEY_F3 ? "F3" : "F7";
        orrery::frame(g);
        EXPECT_FALSE(g.debugoverlay.shown);
        ASSERT_TRUE(xdotool(std::string("keydown ") + name));
        orrery::frame(g);
        ASSERT_TRUE(xdotool(std::string("keyup ") + name));
        orrery::frame(g);
        EXPECT_TRUE(g.debugoverlay.shown) << name;
        const frame f = shown();
        ASSERT_EQ(f.width, 400);
        EXPECT_TRUE(near(f.at(8, 8), overground())) << f.at(8, 8);
        EXPECT_TRUE(near(f.at(7, 7), GROUND)) << f.at(7, 7);
        const Rectangle box = f.boundsif([](Color c) { return near(c, overground()); });
        EXPECT_EQ(box.x, 8);
        EXPECT_EQ(box.y, 8);
        // Seven lines of 10-pixel text with 5 between, unscaled by the view
        EXPECT_EQ(box.height, 7 * 15 + 5);
        const Rectangle ink = f.boundsif([](Color c) { return c.r > 200 && c.g > 200 && c.b > 200; });
        EXPECT_GE(ink.y, 13);
        EXPECT_LE(ink.y + ink.height, box.y + box.height);
        EXPECT_GT(ink.width, 100);

        ASSERT_TRUE(xdotool(std::string("keydown ") + name));
        orrery::frame(g);
        ASSERT_TRUE(xdotool(std::string("keyup ") + name));
        orrery::frame(g);
        EXPECT_FALSE(g.debugoverlay.shown) << name;
        EXPECT_TRUE(near(shown().at(8, 8), GROUND));
        v.release();
    }
}

// Over a second of frames, the rates and the timings are those of the frames run; a program
// made where the last one was (as each turn of the loop makes it) gathers a second of its own.
// The second is the engine's counter's, so the time is read on it too: the steady clock may
// differ from it by the counter's published rate's error
TEST_F(overlay, ratesandtimesoverasecond) {
    const auto seconds = [](uint64_t from) {
        return double(orrery::counter() - from) / double(int64_t(orrery::CPUCLOCK));
    };
    for (int turn = 0; turn < 2; turn++) {
        game g;
        const uint64_t start = orrery::counter();
        int64_t frames = 0;
        while (g.debugoverlay.seen.fps == 0 && seconds(start) < 10) {
            orrery::frame(g);
            frames++;
        }
        const orrery::overlay::figures& f = g.debugoverlay.seen;
        ASSERT_GT(f.fps, 0) << "no second was gathered in 10 s";
        const double took = seconds(start);
        EXPECT_GE(took, 1.0) << "turn " << turn;
        EXPECT_NEAR(f.fps, double(frames) / took, double(frames) / took * 0.2) << "turn " << turn;
        EXPECT_EQ(f.tps, f.fps);  // Unpaced: one tick a frame
        EXPECT_GT(f.draw.mean, 0);
        EXPECT_GE(f.draw.worst, f.draw.mean);
        EXPECT_GE(f.tick.worst, f.tick.mean);
        EXPECT_EQ(f.dropped, 0u);
        EXPECT_EQ(f.frames, uint64_t(frames));
    }
}

}  // namespace
