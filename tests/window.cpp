// Test helpers: frames read back from a real window
#include "window.h"

#include <rlgl.h>

#include <cstdlib>

bool samergb(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

int frame::countif(const std::function<bool(Color)>& pred) const {
    int n = 0;
    for (const Color& p : pixels) n += pred(p) ? 1 : 0;
    return n;
}

Rectangle frame::boundsif(const std::function<bool(Color)>& pred) const {
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (!pred(at(x, y))) continue;
            left = x < left ? x : left;
            right = x > right ? x : right;
            top = y < top ? y : top;
            bottom = y > bottom ? y : bottom;
        }
    }
    if (right < 0) return {0, 0, 0, 0};
    return {float(left), float(top), float(right - left + 1), float(bottom - top + 1)};
}

namespace {

// Reads the frame under construction back, before the scene's EndDrawing()
struct probe : orrery::nodes::node {
    frame* into = nullptr;
    void boot() override {}
    void tick() override {}
    void exit() override {}
    void draw() override { *into = grab(); }
};
}  // namespace

frame grab() {
    rlDrawRenderBatchActive();
    Image im = LoadImageFromScreen();
    Color* colors = LoadImageColors(im);
    frame f;
    f.width = im.width;
    f.height = im.height;
    f.pixels.assign(colors, colors + static_cast<size_t>(im.width) * im.height);
    UnloadImageColors(colors);
    UnloadImage(im);
    return f;
}

int frame::count(Color rgb) const {
    return countif([rgb](Color c) { return samergb(c, rgb); });
}

Rectangle frame::bounds(Color rgb) const {
    return boundsif([rgb](Color c) { return samergb(c, rgb); });
}

frame render(orrery::scene& s) {
    frame f;
    probe p;
    p.into = &f;
    s.nodes.push_back(&p);
    s.draw();
    s.nodes.pop_back();
    return f;
}

// Polls the window's events until DONE holds, up to two seconds
template <typename F>
static bool pollfor(F done) {
    for (int i = 0; i < 400; i++) {
        PollInputEvents();
        if (done()) return true;
        WaitTime(0.005);
    }
    return false;
}

void movepointer(int x, int y) {
    const auto at = [](int px, int py) {
        const Vector2 p = GetMousePosition();
        return p.x == float(px) && p.y == float(py);
    };
    const auto fail = [x, y](const char* what) {
        ADD_FAILURE() << "moving the pointer to (" << x << ", " << y << "): " << what << " within 2 s";
    };
    if (x < 0 || y < 0 || x >= GetScreenWidth() || y >= GetScreenHeight()) {
        warppointer(x, y);
        if (!pollfor([] { return !IsCursorOnScreen(); })) fail("the window was not told the pointer left");
        // X tells a window nothing of a pointer outside it: raylib is told directly. GLFW's own
        // move to where the pointer already is makes no motion, and GLFW then drops only
        // motions to this place, which never reach the window
        SetMousePosition(x, y);
        return;
    }
    if (IsCursorOnScreen() && at(x, y)) return;
    if (!IsCursorOnScreen()) {
        // A pointer coming in is reported as entering, not where: it comes in beside the
        // place, and the last step is a motion
        warppointer(x > 0 ? x - 1 : x + 1, y);
        if (!pollfor([] { return IsCursorOnScreen(); })) fail("the window was not told the pointer entered");
    }
    warppointer(x, y);
    if (!pollfor([&at, x, y] { return at(x, y); })) fail("the window was not told of the motion");
}

// Xlib's round trip on the window's connection, in pointer.cpp with the other Xlib calls
void syncwindow();

bool xdotool(const std::string& args) {
    // xdotool's requests are all answered before it exits, as it closes its display
    const bool ran = std::system(("xdotool " + args).c_str()) == 0;
    syncwindow();
    return ran;
}

void windowed::SetUpTestSuite() {
    if (IsWindowReady()) return;
    SetTraceLogLevel(LOG_WARNING);
    InitWindow(400, 300, "orrery tests");
    ASSERT_TRUE(IsWindowReady()) << "drawing tests need a display: run them under scripts/xvfb";
}

plaintexture::plaintexture(int w, int h, Color colour) : Texture2D() {
    Image im = GenImageColor(w, h, colour);
    static_cast<Texture2D&>(*this) = LoadTextureFromImage(im);
    UnloadImage(im);
}

plaintexture::~plaintexture() { UnloadTexture(*this); }

craftedfont::craftedfont(int basesize, std::initializer_list<std::pair<int, int>> advances) {
    font.texture = texel;
    for (auto [codepoint, advance] : advances) {
        GlyphInfo g{};
        g.value = codepoint;
        g.advanceX = advance;
        glyphs.push_back(g);
        recs.push_back({0, 0, 1, 1});
    }
    font.baseSize = basesize;
    font.glyphCount = int(glyphs.size());
    font.glyphs = glyphs.data();
    font.recs = recs.data();
}
