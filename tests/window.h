// Test helpers: frames read back from a real window
#ifndef ORRERY_TESTS_WINDOW_H
#define ORRERY_TESTS_WINDOW_H

#include <raylib.h>

#include <functional>
#include <initializer_list>
#include <orrery/program>
#include <orrery/scenes/scene>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// A frame as it stood just before EndDrawing(), top-left origin
struct frame {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;

    Color at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels whose colour matches rgb (alpha is not read back), and their bounding box
    int count(Color rgb) const;
    Rectangle bounds(Color rgb) const;  // {0, 0, 0, 0} when no pixel matches
    int countif(const std::function<bool(Color)>& pred) const;
    Rectangle boundsif(const std::function<bool(Color)>& pred) const;
};

bool samergb(Color a, Color b);

// So gtest can compare and print raylib's records
inline bool operator==(Rectangle a, Rectangle b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
inline std::ostream& operator<<(std::ostream& o, Rectangle r) {
    return o << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}
inline std::ostream& operator<<(std::ostream& o, Color c) {
    return o << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// The frame drawn so far, read back from the window: call it before EndDrawing()
frame grab();

// Draws one frame of `s` through its own draw(), with a probe node last that reads
// the frame back
frame render(orrery::scene& s);

// A texture of one colour, w by h texels, freed when it goes. It is raylib's record itself,
// so a node takes its address as any texture's. Needs the window
struct plaintexture : Texture2D {
    plaintexture(int w, int h, Color colour);
    ~plaintexture();
    plaintexture(const plaintexture&) = delete;
    plaintexture& operator=(const plaintexture&) = delete;
};

// A program that boots nothing: the test gives it its rates and its scenes, and runs its frames
struct bareprogram : orrery::program {
    const char* CONF() override { return "tests.tdf"; }
    void boot() override {}
};

// A font whose glyphs have chosen advances, drawn from one transparent texel, so
// MeasureTextEx gives exact sizes and the glyphs leave whatever is under them untouched.
// Needs the window: it loads a texture.
class craftedfont {
public:
    craftedfont(int basesize, std::initializer_list<std::pair<int, int>> advances);
    craftedfont(const craftedfont&) = delete;
    craftedfont& operator=(const craftedfont&) = delete;
    Font font{};

private:
    plaintexture texel{1, 1, BLANK};
    std::vector<GlyphInfo> glyphs;
    std::vector<Rectangle> recs;
};

// Puts the X pointer at (x, y) in the test window, and returns once the window has been
// told so (up to two seconds a step): then raylib's pointer is there, and no older motion
// is still on its way to move it back. The server sends a move's motion in its own time,
// after later requests have been answered. raylib's SetMousePosition will not do inside the
// window: GLFW drops the motion of its own last move, so it cannot be waited for, and the
// motion of an earlier move arriving late passes for the user's and puts raylib's pointer
// back there. Inside the window it moves through Xlib alone, so no place there is GLFW's
// own last move but (0, 0), where GLFW starts: a move to it is never told, and fails.
void movepointer(int x, int y);

// Xlib's move of the X pointer to (x, y) in the current window, unknown to GLFW
void warppointer(int x, int y);

// Runs xdotool with ARGS (real X input, through the XTest extension), then waits until the
// X server has answered the window's connection: whatever input that made for the window
// is then in its queue, all of it for the next poll. False when xdotool failed
bool xdotool(const std::string& args);

// The X window of the current one, as xdotool names it
unsigned long x11window();

// The current window's pixels as the X server shows them, row by row from the top-left, each
// 0xRRGGBB; empty when they cannot be read
std::vector<unsigned long> xpixels(int width, int height);

// Opens the test window once per process (hidden behind nothing: Xvfb), 400x300
class windowed : public ::testing::Test {
protected:
    static void SetUpTestSuite();
};

#endif  // ORRERY_TESTS_WINDOW_H
