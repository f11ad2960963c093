// Test helpers: frames read back from a real window
#ifndef ORRERY_TESTS_WINDOW_H
#define ORRERY_TESTS_WINDOW_H

#include <raylib.h>

#include <functional>
#include <initializer_list>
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

// Draws one frame of `s` through its own draw(), with a probe node last that reads
// the frame back
frame render(orrery::scene& s);

// A font whose glyphs have chosen advances, drawn from one transparent texel, so
// MeasureTextEx gives exact sizes and the glyphs leave whatever is under them untouched.
// Needs the window: it loads a texture.
class craftedfont {
public:
    craftedfont(int basesize, std::initializer_list<std::pair<int, int>> advances);
    ~craftedfont();
    craftedfont(const craftedfont&) = delete;
    craftedfont& operator=(const craftedfont&) = delete;
    Font font{};

private:
    std::vector<GlyphInfo> glyphs;
    std::vector<Rectangle> recs;
};

// Puts the X pointer at (x, y) in the test window, and has the window take in every event
// the server sent before the move, and the move's own, before it returns. GLFW tells its
// own moves from the user's only by the last position it moved to: the motion of an earlier
// move still on its way when the next is made counts as the user's, and would put raylib's
// pointer back there at the next frame. The server's answer to where the pointer is comes
// after every event it sent before; then the pointer is put once more where it already is,
// over any older notice that carried another position.
void movepointer(int x, int y);

// The pointer moved as movepointer does, once the window has been told the pointer is over
// it (waiting up to two seconds): that notice carries where the pointer was, maybe where an
// earlier test left it
void settlepointer(int x, int y);

// Opens the test window once per process (hidden behind nothing: Xvfb), 400x300
class windowed : public ::testing::Test {
protected:
    static void SetUpTestSuite();
};

#endif  // ORRERY_TESTS_WINDOW_H
