// The launcher in process: its window, its welcome scene and the frame it draws
#include <string>
#include <typeinfo>

#include "capture.h"
#include "escaped.h"
#include "launcher.h"
#include "window.h"

namespace {

bool dark(Color c) { return c.r < 100 && c.g < 100 && c.b < 100; }

TEST(launcher, bootopensthewindowandbuildsthewelcomescene) {
    SetTraceLogLevel(LOG_WARNING);
    launcher app;
    std::string log;
    {
        capturedstdout out;
        app.boot();
        log = out.text();
    }
    ASSERT_TRUE(IsWindowReady());
    EXPECT_EQ(GetScreenWidth(), 500);
    EXPECT_EQ(GetScreenHeight(), 500);
    EXPECT_EQ(app.tickrate, GetMonitorRefreshRate(GetCurrentMonitor()));
    EXPECT_STREQ(app.CONF(), "test.tdf");
    EXPECT_EQ(app.currentscene, nullptr);

    // The three boot lines, in order, whatever raylib wrote between them
    size_t at = 0;
    for (const char* line :
         {"initializing scene\n", "initializing object of ID: 0\n", "initializing object of ID: 1\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in " << log;
        at = found + 1;
    }

    ASSERT_EQ(app.s.nodes.size(), 2u);
    auto* backdrop = dynamic_cast<orrery::nodes::colored*>(app.s.nodes.front());
    auto* greeting = dynamic_cast<orrery::nodes::textfield*>(app.s.nodes.back());
    ASSERT_NE(backdrop, nullptr);
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(typeid(*backdrop), typeid(orrery::nodes::colored));
    EXPECT_EQ(backdrop->c, (Color{255, 255, 255, 255}));
    EXPECT_EQ(backdrop->pos.x, 0);
    EXPECT_EQ(backdrop->pos.y, 0);
    EXPECT_EQ(backdrop->size.x, 500);
    EXPECT_EQ(backdrop->size.y, 500);
    EXPECT_EQ(greeting->texture, nullptr);
    EXPECT_EQ(greeting->theme, &DEFAULTTHEMECODE);
    EXPECT_EQ(greeting->pos.x, 100);
    EXPECT_EQ(greeting->pos.y, 100);
    EXPECT_EQ(greeting->size.x, 220);
    EXPECT_EQ(greeting->size.y, 32);
    EXPECT_EQ(greeting->fs, 32);
    EXPECT_EQ(greeting->content, "welcome to orrery!\nhehe");
    EXPECT_EQ(escaped(*greeting), "welcome to orrery!\\nhehe");

    // Moving the default theme later leaves the greeting's theme where it was
    orrery::theme other = DEFAULTTHEMECODE;
    orrery::DEFAULT = &other;
    EXPECT_EQ(greeting->theme, &DEFAULTTHEMECODE);
    orrery::DEFAULT = &DEFAULTTHEMECODE;

    // A frame: white everywhere but the greeting, two lines of dark ink from (100, 100)
    app.tick();
    const frame f = render(app.s);
    EXPECT_EQ(f.count(WHITE) + f.countif(dark), 500 * 500);
    const Rectangle ink = f.boundsif(dark);
    EXPECT_GE(ink.x, 100);
    EXPECT_LT(ink.x, 110);
    EXPECT_GE(ink.y, 100);
    EXPECT_LT(ink.y, 110);
    EXPECT_GT(ink.y + ink.height, 134 + 10);  // the second line starts 34 below the first
    EXPECT_EQ(escaped(*greeting), "welcome to orrery!\\nhehe");

    app.exit();
    EXPECT_EQ(greeting->texture, nullptr);
    EXPECT_EQ(app.s.nodes.size(), 2u);
}

}  // namespace
