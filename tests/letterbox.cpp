// Real X clicks through a letterbox: a resizable window at every shape, each click landing on
// the widget under it in virtual pixels. Runs at whatever device pixel ratio the X server
// gives (scripts/xvfb --ratio2 gives 2), the window asking for it with FLAG_WINDOW_HIGHDPI.
#include <orrery/input>
#include <orrery/scenes/scene>
#include <orrery/scenes/widgets>
#include <orrery/view>

#include <cmath>
#include <cstdio>
#include <string>

#include "window.h"

namespace {

namespace input = orrery::input;
namespace nodes = orrery::nodes;

class letterboxed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetTraceLogLevel(LOG_WARNING);
        SetConfigFlags(FLAG_WINDOW_RESIZABLE | FLAG_WINDOW_HIGHDPI);
        InitWindow(320, 180, "orrery letterbox");
        ASSERT_TRUE(IsWindowReady());
    }
    static void TearDownTestSuite() { CloseWindow(); }
};

// Frames of s, each with its tick, until done() holds or five seconds have gone by
template <typename F>
bool framesuntil(orrery::scene& s, F done) {
    const double deadline = GetTime() + 5;
    while (GetTime() < deadline) {
        s.draw();
        s.tick();
        if (done()) return true;
    }
    return false;
}

struct shape {
    int w, h;  // Window units
    bool integer;
};

TEST_F(letterboxed, arealclicklandsonthewidgetunderit) {
    orrery::view v(320, 180);
    nodes::button a(nullptr, 100, 80, 60, 20, "A"), b(nullptr, 160, 80, 60, 20, "B");
    int clicksa = 0, clicksb = 0;
    a.onclick = [&clicksa] { clicksa++; };
    b.onclick = [&clicksb] { clicksb++; };
    orrery::scene s;
    s.view = &v;
    s.nodes = {&a, &b};
    s.boot();
    const float ratio = GetWindowScaleDPI().x;
    std::printf("device pixel ratio %g\n", double(ratio));
    // No shape twice in a row: raylib takes a size X does not change as its window units
    const shape shapes[] = {{320, 180, false}, {321, 181, false},   {480, 270, true},  {641, 359, false},
                            {800, 600, false}, {641, 359, true},    {1000, 563, true}, {1280, 720, false},
                            {1366, 768, true}, {1920, 1080, false}, {333, 999, false}};
    for (const shape& sh : shapes) {
        v.integer = sh.integer;
        // X sizes windows in its own pixels, which raylib's window units are not at ratio 2
        SetWindowSize(int(float(sh.w) * ratio), int(float(sh.h) * ratio));
        ASSERT_TRUE(framesuntil(s, [&sh] { return GetScreenWidth() == sh.w && GetScreenHeight() == sh.h; }))
            << sh.w << " x " << sh.h << ": the window is " << GetScreenWidth() << " x " << GetScreenHeight();
        // Just inside each side of the edge between the two, and A's centre
        const struct {
            Vector2 at;
            nodes::button* on;
        } clicks[] = {{{158.5f, 90}, &a}, {{161.5f, 81.5f}, &b}, {{130, 90}, &a}};
        for (const auto& c : clicks) {
            const Vector2 w = v.towindow(c.at);
            const int x = int(std::floor(w.x * ratio)), y = int(std::floor(w.y * ratio));
            const std::string command = "mousemove --window " + std::to_string(x11window()) + " " +
                                        std::to_string(x) + " " + std::to_string(y) + " click 1";
            clicksa = clicksb = 0;
            ASSERT_TRUE(xdotool(command)) << command;
            const bool clicked = framesuntil(s, [&] { return clicksa + clicksb > 0; });
            const char* on = c.on == &a ? "A" : "B";
            ASSERT_TRUE(clicked) << sh.w << " x " << sh.h << ": no click on " << on;
            EXPECT_EQ(c.on == &a ? clicksa : clicksb, 1)
                << sh.w << " x " << sh.h << (sh.integer ? " integer" : "") << ": the click missed " << on;
            // The pointer in virtual pixels, exactly where that framebuffer pixel shows
            const Rectangle area = v.area();
            const Vector2 p = input::screenpointer();
            EXPECT_NEAR(p.x, (float(x) / ratio - area.x) * 320 / area.width, 1e-3) << sh.w << " x " << sh.h;
            EXPECT_NEAR(p.y, (float(y) / ratio - area.y) * 180 / area.height, 1e-3) << sh.w << " x " << sh.h;
        }
    }
    s.exit();
}

}  // namespace
