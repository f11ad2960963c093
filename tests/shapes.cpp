// Shapes on real raylib: rectangles, textures and tinted textures, read back as pixels
#include <cmath>
#include <deque>
#include <limits>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>

#include "window.h"

namespace {

using orrery::nodes::colored;
using orrery::nodes::textured;
using orrery::nodes::tinted;

const Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// The nodes stay the caller's: tests pass addresses of locals and use them again after the scene
// is gone. List order is paint order.
frame draw(std::initializer_list<orrery::nodes::node*> nodes) {
    orrery::scene s;
    s.nodes = nodes;
    return render(s);
}

// A texture of one colour; the test, not the node, owns the GPU side
class shapes : public windowed {
protected:
    // Returns a plain copy of the handle, while the entry in `loaded` keeps the texture for the
    // rest of the test. A deque adds entries without moving the earlier ones.
    Texture2D make(int w, int h, Color colour) { return loaded.emplace_back(w, h, colour); }
    std::deque<plaintexture> loaded;
};

struct fillcase {
    Vector2 pos, size;
    Rectangle filled;  // As read back, clipped to the 400x300 window
};

// Position and size are truncated separately, not the far edge: 10.9 + 99.99 would end at 110 and
// give a width of 100, but the width expected is 99. Clipping comes after: y -1.7 becomes -1 and
// height 5.9 becomes 5, so rows -1 to 3 are filled and 4 of them show.
TEST_F(shapes, coloredfillsitstruncatedrectangle) {
    const fillcase cases[] = {
        {{10.9f, 20.2f}, {99.99f, 50.5f}, {10, 20, 99, 50}},
        {{-0.5f, -1.7f}, {5.9f, 5.9f}, {0, 0, 5, 4}},  // -0.5 -> 0, -1.7 -> -1
        {{-1.7f, -0.5f}, {5.9f, 5.9f}, {0, 0, 4, 5}},
        {{nan, 10}, {20, 20}, {0, 10, 20, 20}},    // NaN -> 0
        {{1e10f, 0}, {10, 10}, {0, 0, 0, 0}},      // far off to the right
        {{0, 0}, {inf, 1e30f}, {0, 0, 400, 300}},  // held to the int range
        {{-inf, -1e12f}, {20, 20}, {0, 0, 0, 0}},
    };
    for (const fillcase& c : cases) {
        colored box(red, c.pos.x, c.pos.y, c.size.x, c.size.y);
        const frame f = draw({&box});
        EXPECT_EQ(f.bounds(red), c.filled) << "pos " << c.pos.x << ", " << c.pos.y;
        // The bounds alone would also fit an outline or a box with holes; a count equal to the
        // area shows it is solid.
        EXPECT_EQ(f.count(red), int(c.filled.width * c.filled.height));
    }
}

TEST_F(shapes, coloredneedsnotheme) {
    colored box(green, 1, 2, 3, 4);
    EXPECT_EQ(box.theme, nullptr);
    EXPECT_EQ(draw({&box}).bounds(green), (Rectangle{1, 2, 3, 4}));
}

TEST_F(shapes, texturedcoversitstextureatpos) {
    // The size given, 5 by 500, is narrower and taller than the texture, so using either number
    // would change the bounds.
    textured t(new Texture2D(make(64, 32, green)), 30.7f, 40.2f, 5, 500);
    const frame f = draw({&t});
    EXPECT_EQ(f.bounds(green), (Rectangle{30, 40, 64, 32}));
    EXPECT_EQ(f.count(green), 64 * 32);
    t.exit();
}

TEST_F(shapes, texturedwithouttexturedrawsnothing) {
    textured t;
    EXPECT_EQ(draw({&t}).count(black), 400 * 300);
    t.exit();
    EXPECT_EQ(t.texture, nullptr);
}

TEST_F(shapes, exitreleasestherecordonce) {
    tinted tt(new Texture2D(make(8, 8, green)), green, 0, 0, 8, 8);
    textured tx(new Texture2D(make(8, 8, green)), 0, 0, 8, 8);
    for (orrery::nodes::node* n :
         {static_cast<orrery::nodes::node*>(&tt), static_cast<orrery::nodes::node*>(&tx)}) {
        n->exit();
        // The second call must find the pointer already null, or the record would be deleted
        // twice. Drawing afterwards must cope with the null too.
        n->exit();
        EXPECT_EQ(draw({n}).count(black), 400 * 300);
    }
    EXPECT_EQ(tt.texture, nullptr);
    EXPECT_EQ(tx.texture, nullptr);
}

TEST_F(shapes, tinteddrawsthetexturetintedwhateverthepointer) {
    // A tint multiplies the texel, so white comes out red. Each wrong draw shows: the plain
    // rectangle would be 100x100, the plain texture white.
    tinted t(new Texture2D(make(64, 32, WHITE)), red, 20, 30, 100, 100);
    orrery::nodes::node* asnode = &t;
    colored* ascolored = &t;
    textured* astextured = &t;
    for (orrery::nodes::node* n : {asnode, static_cast<orrery::nodes::node*>(ascolored),
                                   static_cast<orrery::nodes::node*>(astextured)}) {
        const frame f = draw({n});
        EXPECT_EQ(f.bounds(red), (Rectangle{20, 30, 64, 32}));  // not the 100x100 rectangle
        EXPECT_EQ(f.count(WHITE), 0);                           // nor the untinted texture
    }
    t.exit();
}

TEST_F(shapes, tintedinwhitematchestextured) {
    const Texture2D tex = make(16, 16, Color{10, 120, 230, 255});
    // Each node gets a heap record of its own, since each `exit()` releases one; both name the
    // same GPU texture.
    tinted t(new Texture2D(tex), WHITE, 5, 6, 1, 1);
    textured u(new Texture2D(tex), 5, 6, 1, 1);
    EXPECT_EQ(draw({&t}).pixels, draw({&u}).pixels);
    t.exit();
    u.exit();
}

TEST_F(shapes, tintedhasoneposition) {
    tinted t(new Texture2D(make(10, 10, WHITE)), green, 0, 0, 10, 10);
    // Written through one base and read through the other, so a second copy of `pos` would still
    // hold 0.
    static_cast<colored&>(t).pos = {50, 60};
    EXPECT_EQ(static_cast<textured&>(t).pos.x, 50);
    EXPECT_EQ(draw({&t}).bounds(green), (Rectangle{50, 60, 10, 10}));
    t.exit();
}

TEST_F(shapes, laternodespaintoverearlierones) {
    colored under(red, 0, 0, 20, 20), over(green, 10, 10, 20, 20);
    const frame f = draw({&under, &over});
    EXPECT_EQ(f.at(15, 15), (Color{0, 255, 0, 255}));
    // The overlap spans 10 to 19 both ways, so green hides 100 of the 400 red pixels.
    EXPECT_EQ(f.count(red), 20 * 20 - 10 * 10);
    const frame g = draw({&over, &under});
    EXPECT_EQ(g.at(15, 15), (Color{255, 0, 0, 255}));
}

TEST_F(shapes, anemptyscenedrawsaclearedframe) {
    const frame f = draw({});
    EXPECT_EQ(f.width, 400);
    EXPECT_EQ(f.height, 300);
    EXPECT_EQ(f.count(black), 400 * 300);
}

}  // namespace
