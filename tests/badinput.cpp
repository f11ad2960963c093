// Bad input, each case ending in defined behaviour: the float conversion every draw
// uses, degenerate rectangles and font sizes, huge and odd text, and lifecycle misuse
#include <climits>
#include <cmath>
#include <crier/term>
#include <limits>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <string>

#include "escaped.h"
#include "window.h"

namespace {

using orrery::nodes::toint;
const float fnan = std::numeric_limits<float>::quiet_NaN();
const float finf = std::numeric_limits<float>::infinity();
const double dnan = std::numeric_limits<double>::quiet_NaN();

// Converting NaN or an out-of-range value to int with a plain cast is undefined in C++, so these
// rows pin what toint gives instead: 0 for NaN, the nearer int limit for the rest. Near 2^31
// floats lie 128 apart below it, so 2147483520 is the last one that fits and must pass unchanged,
// while the next, 2147483648, saturates.
TEST(badinput, coordinatestruncatetowardzeroandsaturate) {
    const struct {
        float in;
        int out;
    } floats[] = {
        {fnan, 0},
        {finf, INT_MAX},
        {-finf, INT_MIN},
        {3e9f, INT_MAX},
        {-3e9f, INT_MIN},
        {2147483520.f, 2147483520},
        {-2147483648.f, INT_MIN},
        {2147483648.f, INT_MAX},
        {-0.5f, 0},
        {-1.7f, -1},
        {1.9999f, 1},
        {-2.5f, -2},
    };
    for (const auto& c : floats) EXPECT_EQ(toint(c.in), c.out) << c.in;
    // Doubles reach values no float can hold: 2147483647.9 lies between INT_MAX and 2^31, and
    // 16.9999999 would round to 17 if narrowed to float first, giving 17 instead of 16.
    const struct {
        double in;
        int out;
    } doubles[] = {
        {dnan, 0},
        {1e300, INT_MAX},
        {-1e300, INT_MIN},
        {2147483647.9, INT_MAX},
        {-2147483648.9, INT_MIN},
        {16.9999999, 16},
    };
    for (const auto& c : doubles) EXPECT_EQ(toint(c.in), c.out) << c.in;
}

const Color red{255, 0, 0, 255};

// The scene holds pointers only for this call and the caller keeps the nodes, so tests can pass
// locals and draw the same node again.
frame draw(std::initializer_list<orrery::nodes::node*> nodes) {
    orrery::scene s;
    s.nodes = nodes;
    return render(s);
}

// What a log line echoes: control characters, C1 controls, bad UTF-8 and the backslash
// escaped, printable UTF-8 as it is
TEST(badinput, printableescapeswhatcouldcommandtheterminal) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"assets/ship.png", "assets/ship.png"},
        {"\x1b[2J", "\\x1b[2J"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"\x7f", "\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae"},
        {"\xc2\x9b"
         "2J",
         "\\u009b2J"},
        {"\x9b", "\\x9b"},
        {"\xc3", "\\xc3"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"\xc2\xa0", "\xc2\xa0"},
    };
    // Labelled with the escaped text, since c.in holds raw control bytes.
    for (const auto& c : cases) EXPECT_EQ(crier::printable(c.in), c.out) << c.out;
}

using badframes = windowed;

// Every glyph 8 wide at base 32: a space measures 8 by 32 at size 32
struct eightwide : craftedfont {
    eightwide() : craftedfont(32, {{' ', 8}, {'A', 8}, {'\n', 8}}) {}
};

TEST_F(badframes, negativesizesdrawnothingoutsidetheircorner) {
    orrery::nodes::colored box(red, 50, 50, -10, -10);
    const frame f = draw({&box});
    const Rectangle r = f.bounds(red);
    // Drawing nothing is accepted too; with no red pixel there are no bounds to check. Any red
    // must lie in the 40 to 50 square the negative size spans.
    if (f.count(red) > 0) {
        EXPECT_GE(r.x, 40);
        EXPECT_LE(r.x + r.width, 50);
        EXPECT_GE(r.y, 40);
        EXPECT_LE(r.y + r.height, 50);
    }
}

TEST_F(badframes, unmeasurablefontsizesskiptheboxonly) {
    eightwide font;
    orrery::theme look = DEFAULTTHEMECODE;
    look.font = font.font;
    look.background = red;
    // A negative size still gets its box, as 32 does; zero, NaN and infinity get none.
    const struct {
        float fs;
        bool box;
    } cases[] = {{0, false}, {fnan, false}, {-32, true}, {32, true}, {finf, false}};
    for (const auto& c : cases) {
        orrery::nodes::textfield field(nullptr, &look, 100, 100, 20, 20, c.fs, "AA");
        field.c = red;
        // No colour is set on this node, so its red has to come from the theme.
        orrery::nodes::text plain(nullptr, &look, 100, 100, 20, 20, c.fs, "AA");
        EXPECT_EQ(draw({&field}).count(red) > 0, c.box) << "textfield at fs " << c.fs;
        EXPECT_EQ(draw({&plain}).count(red) > 0, c.box) << "text at fs " << c.fs;
    }
}

TEST_F(badframes, emptycontentinameasurablefontstillgetsabox) {
    eightwide font;
    orrery::theme look = DEFAULTTHEMECODE;
    look.font = font.font;
    orrery::nodes::textfield field(nullptr, &look, 100, 100, 20, 10, 32, "");
    field.c = red;
    // space 8 by 32: po 20, so the box is size plus 22 each way, from 10 up and left
    EXPECT_EQ(draw({&field}).bounds(red), (Rectangle{90, 90, 42, 32}));
}

TEST_F(badframes, hugeandoddcontents) {
    eightwide font;
    orrery::theme look = DEFAULTTHEMECODE;
    look.font = font.font;
    std::string big(1 << 20, 'A');
    // Starts at index 0, so the text opens with a newline and exactly half its bytes are newlines.
    for (size_t i = 0; i < big.size(); i += 2) big[i] = '\n';
    const struct {
        const char* what;
        std::string content;
        // Each newline counts twice and a NUL once: the five bytes of "A\0A\nA" give 6.
        size_t escapedlength;
    } cases[] = {
        {"1 MiB, half newlines", big, big.size() + big.size() / 2},
        {"newlines only", std::string(1000, '\n'), 2000},
        {"NUL inside", std::string("A\0A\nA", 5), 6},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        for (orrery::theme* th : {orrery::DEFAULT, &look}) {
            orrery::nodes::textfield field(nullptr, th, 10, 10, 0, 0, 16, c.content);
            field.tick();
            // The second tick must leave the escaped text at the same length, not add to it.
            field.tick();
            EXPECT_EQ(escaped(field).size(), c.escapedlength) << c.what;
            EXPECT_EQ(field.content.size(), c.content.size()) << c.what;
            // Nothing is asserted on the frame: the case passes by getting through the draw.
            draw({&field});
        }
    }
}

TEST_F(badframes, textnodessurviveexittwiceanddrawafterexit) {
    orrery::nodes::textfield field(new Texture2D{}, orrery::DEFAULT, 10, 10, 0, 0, 16, "x");
    orrery::nodes::text plain(new Texture2D{}, orrery::DEFAULT, 10, 10, 0, 0, 16, "x");
    for (orrery::nodes::node* n :
         {static_cast<orrery::nodes::node*>(&field), static_cast<orrery::nodes::node*>(&plain)}) {
        n->exit();
        // Runs with the texture pointer already cleared by the first exit.
        n->exit();
        n->tick();
        draw({n});
    }
    // Checked after the tick and draw, so neither may bring a texture back.
    EXPECT_EQ(field.texture, nullptr);
    EXPECT_EQ(plain.texture, nullptr);
}

}  // namespace
