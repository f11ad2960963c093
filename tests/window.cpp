// Test helpers: frames read back from a real window
#include "window.h"

#include <GLFW/glfw3.h>  // Required for: glfwGetCursorPos(), glfwGetCurrentContext()
#include <rlgl.h>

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
    void draw() override {
        rlDrawRenderBatchActive();
        Image im = LoadImageFromScreen();
        Color* colors = LoadImageColors(im);
        into->width = im.width;
        into->height = im.height;
        into->pixels.assign(colors, colors + static_cast<size_t>(im.width) * im.height);
        UnloadImageColors(colors);
        UnloadImage(im);
    }
};
}  // namespace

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

void movepointer(int x, int y) {
    SetMousePosition(x, y);
    double px = 0, py = 0;
    glfwGetCursorPos(glfwGetCurrentContext(), &px, &py);  // Asks the server: a round trip
    PollInputEvents();
    SetMousePosition(x, y);
}

void settlepointer(int x, int y) {
    movepointer(x, y);
    for (int i = 0; i < 400 && !IsCursorOnScreen(); i++) {
        PollInputEvents();
        WaitTime(0.005);
    }
    movepointer(x, y);
}

void windowed::SetUpTestSuite() {
    if (IsWindowReady()) return;
    SetTraceLogLevel(LOG_WARNING);
    InitWindow(400, 300, "orrery tests");
    ASSERT_TRUE(IsWindowReady()) << "drawing tests need a display: run them under scripts/xvfb";
}

craftedfont::craftedfont(int basesize, std::initializer_list<std::pair<int, int>> advances) {
    Image im = GenImageColor(1, 1, BLANK);
    font.texture = LoadTextureFromImage(im);
    UnloadImage(im);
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

craftedfont::~craftedfont() { UnloadTexture(font.texture); }
