// The default theme, field by field, and how nodes hold on to a theme
#include <orrery/scenes/node2d>
#include <orrery/scenes/nodes>
#include <string>
#include <vector>

#include "window.h"

namespace {

// A run of colours inside a theme. A single colour is passed by its address with a count of 1, so
// arrays and lone fields go through the same check. It points into the theme and copies nothing.
struct colourfield {
    const char* name;
    const Color* first;
    size_t count;
    std::vector<Color> expected;
};

const Color clear{0, 0, 0, 0}, white{255, 255, 255, 255};

TEST(theme, defaultcoloursareexact) {
    const orrery::theme& t = DEFAULTTHEMECODE;
    const colourfield fields[] = {
        {"booleanbutton",
         t.booleanbutton,
         6,
         {{0, 200, 0, 180},
          {100, 200, 100, 180},
          {100, 255, 100, 255},
          {200, 0, 0, 180},
          {200, 100, 100, 180},
          {255, 100, 100, 255}}},
        {"button", t.button, 3, {clear, {255, 255, 255, 80}, {255, 255, 255, 160}}},
        {"booleantext", t.booleantext, 6, std::vector<Color>(6, clear)},
        {"buttontext", t.buttontext, 3, std::vector<Color>(3, white)},
        {"text", &t.text, 1, {white}},
        {"buttonborder", t.buttonborder, 3, std::vector<Color>(3, clear)},
        {"booleanborder", t.booleanborder, 6, std::vector<Color>(6, clear)},
        {"border", &t.border, 1, {clear}},
        {"background", &t.background, 1, {clear}},
        {"textfieldbg", &t.textfieldbg, 1, {{127, 0, 0, 127}}},
        {"tint", &t.tint, 1, {white}},
    };
    // Copying the run into a vector compares length and colours at once, so a count that does not
    // match the expected list fails too.
    for (const colourfield& f : fields)
        EXPECT_EQ(std::vector<Color>(f.first, f.first + f.count), f.expected) << f.name;
}

TEST(theme, defaultfontandimagesareempty) {
    const Font& font = DEFAULTTHEMECODE.font;
    EXPECT_EQ(font.baseSize, 0);
    EXPECT_EQ(font.glyphCount, 0);
    EXPECT_EQ(font.glyphPadding, 0);
    EXPECT_EQ(font.texture.id, 0u);
    EXPECT_EQ(font.texture.width, 0);
    EXPECT_EQ(font.texture.height, 0);
    EXPECT_EQ(font.recs, nullptr);
    EXPECT_EQ(font.glyphs, nullptr);
    // Taken by address, so the theme's own images are checked, not copies.
    for (const Image* im : {&DEFAULTTHEMECODE.slider, &DEFAULTTHEMECODE.handle, &DEFAULTTHEMECODE.checkbox,
                            &DEFAULTTHEMECODE.checkboxchecked}) {
        EXPECT_EQ(im->data, nullptr);
        EXPECT_EQ(im->width, 0);
        EXPECT_EQ(im->height, 0);
        EXPECT_EQ(im->mipmaps, 0);
        // raylib numbers its pixel formats from 1, so 0 belongs to an Image that was never filled.
        EXPECT_EQ(im->format, 0);
    }
}

TEST(theme, defaultpointstothedefaulttheme) { EXPECT_EQ(orrery::DEFAULT, &DEFAULTTHEMECODE); }

// A node takes the pointer it is given when constructed. Moving DEFAULT afterwards affects only
// nodes built later, not those that already hold a theme.
TEST(theme, nodeskeepthethemetheyweregiven) {
    orrery::nodes::text before(nullptr, orrery::DEFAULT, 0, 0, 0, 0, 10, "a");
    // A copy has equal colours but another address, and the address is what the checks below
    // compare.
    orrery::theme other = DEFAULTTHEMECODE;
    orrery::DEFAULT = &other;
    orrery::nodes::text after(nullptr, orrery::DEFAULT, 0, 0, 0, 0, 10, "a");
    // Put back before the checks and before `other` goes out of scope: DEFAULT is shared by the
    // whole process, and later tests would otherwise read a dangling pointer.
    orrery::DEFAULT = &DEFAULTTHEMECODE;
    EXPECT_EQ(before.theme, &DEFAULTTHEMECODE);
    EXPECT_EQ(after.theme, &other);
}

}  // namespace
