// The window's depth buffer: none unless the program asks, as a 2D frame never reads one
#include <raylib.h>
#include <rlgl.h>

#include <orrery/render>

#include <gtest/gtest.h>

namespace {

// Whether the window's own framebuffer has a depth buffer, as its GL reports it
bool hasdepth() {
    using query = void (*)(unsigned int, unsigned int, unsigned int, int*);
    const auto get = reinterpret_cast<query>(rlGetProcAddress("glGetFramebufferAttachmentParameteriv"));
    if (get == nullptr) return true;
    constexpr unsigned int FRAMEBUFFER = 0x8D40, DEPTH = 0x1801, OBJECTTYPE = 0x8CD0, NONE = 0;
    int type = -1;
    get(FRAMEBUFFER, DEPTH, OBJECTTYPE, &type);
    return type != int(NONE);
}

bool windowhasdepth() {
    SetTraceLogLevel(LOG_WARNING);
    InitWindow(64, 64, "depth");
    const bool depth = hasdepth();
    CloseWindow();
    return depth;
}

TEST(windowdepth, noneunlesstheprogramasks) {
    if (orrery::windowdepth()) {
        GTEST_SKIP() << "raylib's window creation cannot be told here: GLFW is inside a static raylib";
    }
    EXPECT_FALSE(windowhasdepth()) << "a 2D program's window";
    orrery::windowdepth(true);
    EXPECT_TRUE(windowhasdepth()) << "asked for, as a 3D program does";
    orrery::windowdepth(false);
    EXPECT_FALSE(windowhasdepth());
}

}  // namespace
