// Text nodes: the escaped copy of their content, and their boxes and text on real raylib
#include <orrery/format>
#include <orrery/glyphs>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <orrery/scenes/widgets>
#include <string>
#include <vector>

#include "allocations.h"
#include "escaped.h"
#include "window.h"

namespace {

using orrery::nodes::text;
using orrery::nodes::textfield;

struct escapecase {
    std::string content, escaped;
};

TEST(escaping, everyrealnewlinebecomesbackslashn) {
    const escapecase cases[] = {
        {"plain", "plain"},
        {"a\nb", "a\\nb"},
        {"\n\n", "\\n\\n"},
        {"\n", "\\n"},
        {"", ""},
        {"a\\nb", "a\\nb"},                                     // backslash and n stay as they are
        {std::string("a\0\nb", 4), std::string("a\0\\nb", 5)},  // NUL kept
        {"welcome to orrery!\nhehe", "welcome to orrery!\\nhehe"},
    };
    for (const escapecase& c : cases) {
        textfield field(nullptr, orrery::DEFAULT, 0, 0, 0, 0, 10, c.content);
        text plain(nullptr, orrery::DEFAULT, 0, 0, 0, 0, 10, c.content);
        EXPECT_EQ(escaped(field), c.escaped);
        EXPECT_EQ(escaped(plain), c.escaped);
        EXPECT_EQ(field.content, c.content);
        field.tick();
        field.tick();
        EXPECT_EQ(escaped(field), c.escaped) << "after ticks";
    }
}

TEST(escaping, anewcontentreachestheescapedcopyatthenexttick) {
    textfield field(nullptr, orrery::DEFAULT, 0, 0, 0, 0, 10, "old");
    field.content = "new\nline";
    EXPECT_EQ(escaped(field), "old");
    field.tick();
    EXPECT_EQ(escaped(field), "new\\nline");
    field.content = "flat";
    field.tick();
    EXPECT_EQ(escaped(field), "flat");
}

TEST(escaping, asteadytickallocatesnothing) {
    textfield field(nullptr, orrery::DEFAULT, 0, 0, 0, 0, 10, "welcome to orrery!\nhehe");
    field.tick();
    const size_t before = allocations();
    for (int i = 0; i < 1000; i++) field.tick();
    EXPECT_EQ(allocations(), before);
    EXPECT_EQ(escaped(field), "welcome to orrery!\\nhehe");
}

// A label's content written each tick from a format: the text printf writes, whatever length,
// and no allocation once the string has held its longest
TEST(formatted, writesprintfstextandallocatesnothingoncewarm) {
    std::string into = "stale";
    EXPECT_TRUE(orrery::format(into, "Score %d", 42));
    EXPECT_EQ(into, "Score 42");
    const std::string longer(300, 'x');
    EXPECT_TRUE(orrery::format(into, "%s and %.2f", longer.c_str(), 1.5));
    EXPECT_EQ(into, longer + " and 1.50");
    EXPECT_TRUE(orrery::format(into, "%s", ""));
    EXPECT_EQ(into, "");
    const size_t before = allocations();
    for (int i = 0; i < 1000; i++) (void)orrery::format(into, "Lives %d of %s", i, "three");
    EXPECT_EQ(allocations(), before);
    EXPECT_EQ(into, "Lives 999 of three");
}

TEST(textnodes, constructionsetsthefieldsandcoloursstartdeterminate) {
    auto* record = new Texture2D{};
    textfield f(record, orrery::DEFAULT, 1, 2, 3, 4, 5, "x");
    EXPECT_EQ(f.pos.x, 1);
    EXPECT_EQ(f.pos.y, 2);
    EXPECT_EQ(f.size.x, 3);
    EXPECT_EQ(f.size.y, 4);
    EXPECT_EQ(f.fs, 5);
    EXPECT_EQ(f.texture, record);
    EXPECT_EQ(f.theme, orrery::DEFAULT);
    EXPECT_EQ(f.txc, (Color{0, 0, 0, 255}));
    EXPECT_EQ(f.c, (Color{0, 0, 0, 0}));
    f.exit();  // releases the record, as tinted's exit does
    EXPECT_EQ(f.texture, nullptr);
    f.exit();
    const textfield blank;
    EXPECT_EQ(blank.content, "");
    EXPECT_EQ(blank.fs, 0);
    EXPECT_EQ(blank.theme, nullptr);
}

const Color red{255, 0, 0, 255}, green{0, 255, 0, 255};

frame draw(std::initializer_list<orrery::nodes::node*> nodes) {
    orrery::scene s;
    s.nodes = nodes;
    return render(s);
}

bool dark(Color c) { return c.r < 100 && c.g < 100 && c.b < 100; }
bool bright(Color c) { return c.r > 155 && c.g > 155 && c.b > 155; }

using drawing = windowed;

struct boxcase {
    const char* what;
    int basesize;
    Vector2 pos, size;
    float fs;
    const char* content;
    Rectangle box;
};

TEST_F(drawing, textfieldboxesaresizedfromaspace) {
    const boxcase cases[] = {
        // space 8 by 32, content 180 by 32 at glyph spacing 4: po 20
        {"worked example", 32, {100, 100}, {220, 32}, 32, "AAAA", {90, 90, 242, 54}},
        // space 11 by 14: po * 1.1 in double lies just below 7
        {"double width", 14, {100, 100}, {10, 10}, 14, "", {96, 96, 16, 16}},
        // the corner at -2.5 truncates to -2, so 240 columns show
        {"corner toward zero", 32, {7.5f, 100}, {220, 32}, 32, "AAAA", {0, 90, 240, 54}},
        // content wider than the node: 168 of glyphs and three gaps of half a space
        {"wider than its node", 32, {100, 100}, {10, 10}, 32, "AAAA", {90, 90, 202, 54}},
    };
    for (const boxcase& c : cases) {
        craftedfont font(c.basesize, {{' ', c.basesize == 32 ? 8 : 11}, {'A', 42}});
        orrery::theme look = DEFAULTTHEMECODE;
        look.font = font.font;
        textfield field(nullptr, &look, c.pos.x, c.pos.y, c.size.x, c.size.y, c.fs, c.content);
        field.c = red;
        const frame f = draw({&field});
        EXPECT_EQ(f.bounds(red), c.box) << c.what;
        EXPECT_EQ(f.count(red), int(c.box.width * c.box.height)) << c.what;
    }
}

TEST_F(drawing, textboxliesaspaceleftandalineabove) {
    craftedfont font(32, {{' ', 8}, {'B', 180}});
    orrery::theme look = DEFAULTTHEMECODE;
    look.font = font.font;
    look.background = green;
    text t(nullptr, &look, 100, 100, 220, 32, 32, "B");
    t.c = red;  // not text's colours: the theme's are
    t.txc = red;
    const frame f = draw({&t});
    EXPECT_EQ(f.bounds(green), (Rectangle{92, 68, 222, 34}));
    EXPECT_EQ(f.count(red), 0);
}

TEST_F(drawing, defaultthemetextfieldshowstwolinesandnobox) {
    orrery::nodes::colored backdrop(WHITE, 0, 0, 400, 300);
    textfield field(nullptr, orrery::DEFAULT, 100, 100, 220, 32, 32, "HELLO\nWORLD");
    field.c = red;  // unmeasurable padding: no box at all
    const frame f = draw({&backdrop, &field});
    EXPECT_EQ(f.count(red), 0);
    const Rectangle ink = f.boundsif(dark);
    EXPECT_GE(ink.x, 100);
    EXPECT_LT(ink.x, 110);
    EXPECT_GE(ink.y, 100);
    EXPECT_LT(ink.y, 110);
    int firstline = 0, secondline = 0, between = 0;
    for (int y = 100; y < 200; y++)
        for (int x = 0; x < 400; x++) {
            if (!dark(f.at(x, y))) continue;
            (y < 132 ? firstline : y >= 134 && y < 166 ? secondline : between)++;
        }
    EXPECT_GT(firstline, 100);
    EXPECT_GT(secondline, 100);
    EXPECT_EQ(between, 0);
    EXPECT_EQ(f.count(Color{0, 0, 0, 255}), f.countif(dark));  // ink in txc, opaque black
}

TEST_F(drawing, defaultthemetextiswhiteonaclearbox) {
    text t(nullptr, orrery::DEFAULT, 100, 100, 220, 32, 32, "HELLO");
    const frame f = draw({&t});
    const Rectangle ink = f.boundsif(bright);
    EXPECT_GE(ink.x, 100);
    EXPECT_GE(ink.y, 100);
    EXPECT_LT(ink.y + ink.height, 133);
    EXPECT_EQ(f.count(WHITE), f.countif(bright));
    EXPECT_EQ(f.countif(bright) + f.count(Color{0, 0, 0, 255}), 400 * 300);  // nothing but ink shows
}

TEST_F(drawing, thethemestextcolourrecolourstextnotfields) {
    text t(nullptr, orrery::DEFAULT, 10, 10, 0, 0, 32, "HELLO");
    textfield field(nullptr, orrery::DEFAULT, 10, 150, 0, 0, 32, "HELLO");
    field.txc = red;
    const Color saved = DEFAULTTHEMECODE.text;
    DEFAULTTHEMECODE.text = green;
    const frame f = draw({&t, &field});
    DEFAULTTHEMECODE.text = saved;
    const Rectangle greens = f.bounds(green), reds = f.bounds(red);
    EXPECT_GT(f.count(green), 100);
    EXPECT_LT(greens.y + greens.height, 150);
    EXPECT_GT(f.count(red), 100);
    EXPECT_GE(reds.y, 150);
    EXPECT_EQ(f.count(WHITE), 0);
}

struct paddingcase {
    const char* what;
    int basesize, space, glyph;  // The font's size and the advances of ' ' and 'B'
    const char* content;
    Rectangle box;
};

// The padding is the space's longer side over the content's same side: 40 / 80 for a space
// wider than tall, 32 / 66 for two lines of a space taller than wide. The box lies a space
// left and above, over the node's 220 by 32 or the content, whichever is larger
TEST_F(drawing, textboxpaddingfollowsthespacesproportions) {
    const paddingcase cases[] = {
        {"space wider than tall", 10, 40, 80, "B", {60, 90, 221, 33}},
        {"two lines", 32, 8, 180, "B\nB", {92, 68, 220, 66}},
    };
    for (const paddingcase& c : cases) {
        craftedfont font(c.basesize, {{' ', c.space}, {'B', c.glyph}});
        orrery::theme look = DEFAULTTHEMECODE;
        look.font = font.font;
        look.background = green;
        text t(nullptr, &look, 100, 100, 220, 32, float(c.basesize), c.content);
        const frame f = draw({&t});
        EXPECT_EQ(f.bounds(green), c.box) << c.what;
        EXPECT_EQ(f.count(green), int(c.box.width * c.box.height)) << c.what;
    }
}

// Under a blend mode that adds colours, a box of alpha 0 drawn would show: it is not drawn,
// text's nor textfield's, while their text still is
TEST_F(drawing, boxesofalphazeroarenotdrawn) {
    craftedfont font(32, {{' ', 8}, {'B', 180}});
    orrery::theme look = DEFAULTTHEMECODE;
    look.font = font.font;
    look.background = {0, 255, 0, 0};
    text t(nullptr, &look, 100, 100, 220, 32, 32, "B");
    textfield field(nullptr, &look, 100, 200, 220, 32, 32, "B");
    field.c = {0, 255, 0, 0};
    struct blend : orrery::nodes::node {
        bool on;
        explicit blend(bool b) : on(b) {}
        void boot() override {}
        void tick() override {}
        void draw() override { on ? BeginBlendMode(BLEND_ADD_COLORS) : EndBlendMode(); }
        void exit() override {}
    } begin(true), end(false);
    orrery::nodes::colored backdrop({40, 40, 40, 255}, 0, 0, 400, 300);
    const frame f = draw({&backdrop, &begin, &t, &field, &end});
    EXPECT_EQ(f.count({40, 40, 40, 255}), 400 * 300);
}

// The table finds what raylib's own search finds, for every code point it holds directly
// and beyond: a code point held twice, a font with '?' and without, the default font, one
// table for them all
TEST_F(drawing, glyphtablefindswhatrayliballsearchfinds) {
    craftedfont twice(10, {{'a', 1}, {'?', 2}, {'b', 3}, {'a', 4}, {0x2500, 5}, {0x4e2d, 6}});
    craftedfont noquestion(10, {{'x', 1}, {'y', 2}, {0x10348, 3}});
    const Font fonts[] = {twice.font, noquestion.font, GetFontDefault()};
    orrery::nodes::glyphtable table;  // One for all three: each font rebuilds it
    for (const Font& f : fonts) {
        for (int32_t cp = -1; cp < orrery::nodes::glyphtable::DENSE + 0x100; cp++)
            ASSERT_EQ(table.find(f, cp), GetGlyphIndex(f, cp)) << "code point " << cp;
        for (int32_t cp : {0x4e2d, 0x10348, 0x10FFFF})
            ASSERT_EQ(table.find(f, cp), GetGlyphIndex(f, cp)) << "code point " << cp;
    }
}

}  // namespace

namespace {

// A frame of one text drawn by `how`, read back
template <typename F>
frame drawn(F how) {
    BeginDrawing();
    ClearBackground(BLACK);
    how();
    frame f = grab();
    EndDrawing();
    return f;
}

}  // namespace

// Text drawn and measured through the font's glyph table: raylib's own pixels and measures,
// in raylib's font and a TrueType one, with characters the font lacks, bad bytes, tabs,
// spaces and line breaks, at sizes and spacings of every kind
TEST_F(drawing, drawtextgivesraylibspixelsandmeasures) {
    std::vector<int> wanted;
    for (int c = 32; c < 127; c++) wanted.push_back(c);
    for (int c = 0xa0; c < 0x100; c++) wanted.push_back(c);
    for (int c = 0x2190; c < 0x2194; c++) wanted.push_back(c);
    Font dejavu =
        LoadFontEx("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20, wanted.data(), int(wanted.size()));
    ASSERT_NE(dejavu.texture.id, GetFontDefault().texture.id);
    const Font fonts[] = {GetFontDefault(), dejavu, Font{}};
    const char* texts[] = {"Score 12345",
                           "Left stick \xe2\x86\x90 and D-pad \xe2\x86\x91",
                           "caf\xc3\xa9 \xc3\x85ngstr\xc3\xb6m",
                           "\xe6\xbc\xa2 lacks a glyph",
                           "bad \xff\xc3 bytes \xe2\x86",
                           "\ttabs\t and  spaces ",
                           "two\nlines",
                           "",
                           "?"};
    const Vector2 places[] = {{10, 10}, {10.5f, 40.25f}, {-3.75f, 100}};
    const float sizes[] = {10, 20, 33.5f};
    const float spacings[] = {0, 1, 2.5f};
    for (const Font& font : fonts) {
        for (const char* t : texts) {
            for (size_t k = 0; k < 3; k++) {
                SCOPED_TRACE(std::string(t) + " at size " + std::to_string(sizes[k]));
                const Vector2 at = places[k];
                const frame theirs = drawn([&] { DrawTextEx(font, t, at, sizes[k], spacings[k], WHITE); });
                const frame ours =
                    drawn([&] { orrery::drawtext(font, t, at, sizes[k], spacings[k], WHITE); });
                EXPECT_TRUE(theirs.pixels == ours.pixels);
                const Vector2 m = MeasureTextEx(font, t, sizes[k], spacings[k]),
                              n = orrery::measuretext(font, t, sizes[k], spacings[k]);
                EXPECT_EQ(m.x, n.x);
                EXPECT_EQ(m.y, n.y);
            }
        }
    }
    // Once the font's table is built, drawing and measuring allocate nothing
    const size_t before = allocations();
    for (int i = 0; i < 100; i++) {
        orrery::drawtext(dejavu, "Score 12345", {10, 10}, 20, 1, WHITE);
        orrery::measuretext(dejavu, "Score 12345", 20, 1);
    }
    EXPECT_EQ(allocations(), before);
    UnloadFont(dejavu);
}
