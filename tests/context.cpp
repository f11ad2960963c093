// The running program as a frame's context: the tick length timed nodes take from it, the
// hooks it runs at a frame's end, and what orrery::run frees before the window closes
#include <raylib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <orrery/assets>
#include <orrery/loop>
#include <orrery/options>
#include <orrery/scenes/camera>
#include <orrery/scenes/particles>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <orrery/scenes/tiled>
#include <orrery/timer>
#include <orrery/tween>
#include <orrery/view>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every timed node and list, none of them told a tick length
struct timed {
    orrery::nodes::sprite sprite;
    orrery::nodes::tiled tiled;
    orrery::nodes::camera camera;
    orrery::timers timers;
    orrery::tweens tweens;
    orrery::nodes::particles particles{8, 1};

    std::vector<double> lengths() const {
        return {sprite.tickseconds, tiled.tickseconds,  camera.tickseconds,
                timers.tickseconds, tweens.tickseconds, particles.tickseconds};
    }
};

// A window and a scene of its own, stopped after `frames` frames
struct windowed : orrery::program {
    orrery::scene s;
    int32_t frames = 3;
    int32_t drawn = 0;
    const char* CONF() override { return "context.tdf"; }
    void boot() override {
        SetTraceLogLevel(LOG_WARNING);
        InitWindow(160, 120, "orrery: context");
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) s.tick();
    }
    void draw() override {
        s.draw();
        if (++drawn >= frames) quit = true;
    }
    void exit() override { s.exit(); }
};

// Runs its own frames at 120 ticks a second, as a test drives a program
struct paced : orrery::program {
    const char* CONF() override { return "context.tdf"; }
    void boot() override { tickrate = 120; }
};

}  // namespace

TEST(ticklength, timednodestaketherunningprogramsunlessoneisset) {
    timed none;
    for (const double l : none.lengths()) EXPECT_EQ(l, orrery::DEFAULTTICKSECONDS) << "no program runs";
    {
        struct : paced {
            timed t;
            std::vector<double> seen;
            double played = 0;
            void tick() override {
                seen = t.lengths();
                // An animation a game forgot to tell runs at the program's rate, not twice as fast
                t.sprite.columns = t.sprite.rows = t.sprite.frames = 2;
                t.sprite.fps = 1;
                for (int i = 0; i < 12; i++) t.sprite.tick();
                played = t.sprite.played;
            }
            void draw() override {}
            void exit() override {}
        } app;
        app.boot();
        orrery::frame(app);
        ASSERT_EQ(app.seen.size(), 6u);
        for (const double l : app.seen) EXPECT_EQ(l, 1.0 / 120) << "inside the program's frame";
        EXPECT_DOUBLE_EQ(app.played, 12.0 / 120);
        // One a game sets stands, even 0 and even while a program runs
        app.t.timers.tickseconds = 0.25;
        app.t.sprite.tickseconds = 0;
        EXPECT_EQ(double(app.t.timers.tickseconds), 0.25);
        EXPECT_EQ(double(app.t.sprite.tickseconds), 0);
        EXPECT_TRUE(app.t.sprite.tickseconds.set());
        EXPECT_FALSE(app.t.tiled.tickseconds.set());
        // Unpaced, a tick stands for the default
        app.tickrate = 0;
        EXPECT_EQ(double(app.t.tiled.tickseconds), orrery::DEFAULTTICKSECONDS);
    }
    // The program gone, nothing is read from it
    EXPECT_EQ(orrery::program::running(), nullptr);
    for (const double l : none.lengths()) EXPECT_EQ(l, orrery::DEFAULTTICKSECONDS) << "its program destroyed";
}

TEST(ticklength, secondsbecometicksattherunningprogramsrate) {
    struct : paced {
        orrery::timers timers;
        orrery::timer t;
        void tick() override {
            t = timers.afterseconds(0.5, [] {});
        }
        void draw() override {}
        void exit() override {}
    } app;
    app.boot();
    orrery::frame(app);
    EXPECT_EQ(app.timers.left(app.t), 60) << "half a second at 120 ticks a second";
}

TEST(tickblend, blendsbytherunningprogramunlessgivenone) {
    orrery::tickblend none;
    none.ticked();
    EXPECT_EQ(none.alpha(), 1.0f) << "no program runs: the last tick";
    struct : paced {
        orrery::tickblend blend;
        float alpha = 1;
        void tick() override {
            if (dueticks() > 0) blend.ticked();
        }
        void draw() override { alpha = blend.alpha(); }
        void exit() override {}
    } app;
    app.boot();
    (void)int64_t(orrery::CPUCLOCK);  // Its first read may wait out its measurement: not inside the frame
    orrery::frame(app);
    EXPECT_LT(app.alpha, 1.0f) << "drawn just after its tick, between it and the next";
    EXPECT_GE(app.alpha, 0.0f);
}

// The shared options take their screenshot at the frame's end, the game's scenes listing nothing
TEST(frameend, theoptionsscreenshotistakenwithnonodeforit) {
    const char* dir = std::getenv("TMPDIR");
    const std::string file = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/orrery-context-" +
                             std::to_string(::getpid()) + ".png";
    std::string frames = "--frames", three = "3", screenshot = "--screenshot", path = file;
    char name[] = "context";
    char* argv[] = {name, frames.data(), three.data(), screenshot.data(), path.data()};
    const orrery::options o = orrery::options::parse(5, argv);
    windowed app;
    app.frames = 100;  // The options stop it first
    app.s.clear = RED;
    EXPECT_EQ(o.run(app), 0);
    EXPECT_EQ(app.drawn, 3) << "stopped after --frames";
    Image shot = LoadImage(file.c_str());
    ASSERT_NE(shot.data, nullptr) << "the screenshot was saved";
    EXPECT_EQ(shot.width, 160);
    const Color c = GetImageColor(shot, 80, 60);
    EXPECT_EQ(c.r, 230);
    EXPECT_EQ(c.g, 41);
    UnloadImage(shot);
    std::remove(file.c_str());
    EXPECT_TRUE(app.frameend.empty()) << "the options' hook goes with the run";
}

// A game written before the hooks lists its capture in each scene and hands it to run: each
// frame is still counted once
TEST(frameend, acapturestilllistedinascenecountseachframeonce) {
    std::string frames = "--frames", four = "4";
    char name[] = "context";
    char* argv[] = {name, frames.data(), four.data()};
    const orrery::options o = orrery::options::parse(3, argv);
    struct : windowed {
        orrery::capture shot;
    } app;
    app.frames = 100;
    app.s.nodes = {&app.shot};
    EXPECT_EQ(o.run(app, app.shot), 0);
    EXPECT_EQ(app.shot.drawn, 4);
    EXPECT_EQ(app.drawn, 4);
}

// Members that hold GPU memory are freed by run while the window is open, the program's
// exit freeing nothing, and then destroyed after the window has gone
TEST(release, runfreesthestoresandviewsbeforethewindowcloses) {
    static std::vector<bool> openatunload;
    openatunload.clear();
    struct : windowed {
        orrery::assets store;
        orrery::view screen{40, 30};
        void boot() override {
            store.unloadtexture = [](Texture2D t) {
                openatunload.push_back(IsWindowReady());
                UnloadTexture(t);
            };
            windowed::boot();
            s.view = &screen;
            (void)store.placeholder();
        }
    } app;
    EXPECT_EQ(orrery::run(app), 0);
    EXPECT_FALSE(IsWindowReady());
    EXPECT_EQ(openatunload, std::vector<bool>{true})
        << "the store's texture, freed once, while the window was open";
    EXPECT_EQ(app.screen.target.id, 0u) << "the view's texture, freed before the window closed";
}

// A game's own node overrides only what it does; a ticker runs its function at each tick
TEST(ownnodes, abasedoesnothinguntoldandatickerrunseachtick) {
    struct counted : orrery::nodes::base {
        int ticks = 0;
        void tick() override { ticks++; }
    } mine;
    int ran = 0;
    orrery::nodes::ticker rule{[&ran] { ran++; }};
    orrery::nodes::ticker none;
    orrery::scene s;
    s.nodes = {&mine, &rule, &none};
    s.boot();
    for (int i = 0; i < 3; i++) s.tick();
    s.exit();
    EXPECT_EQ(mine.ticks, 3);
    EXPECT_EQ(ran, 3);
}
