// The batch node on real raylib: the pixels of a sprite node per sprite, culled against any view
#include <orrery/loop>
#include <orrery/program>
#include <orrery/scenes/batch>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <string>
#include <vector>

#include "allocations.h"
#include "window.h"

namespace {

using orrery::nodes::batch;

// Begins or ends a 2D camera, as a camera group would around what it holds
struct camera : orrery::nodes::node {
    const Camera2D* view = nullptr;  // null: ends it
    void boot() override {}
    void tick() override {}
    void draw() override { view != nullptr ? BeginMode2D(*view) : EndMode2D(); }
    void exit() override {}
};

class batches : public windowed {
protected:
    void SetUp() override {
        // Every texel its own colour, so a texel out of place shows
        Image im = GenImageColor(64, 32, BLANK);
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 64; x++)
                ImageDrawPixel(&im, x, y, {uint8_t(x * 4), uint8_t(y * 8), uint8_t(255 - x * 2), 255});
        sheet = LoadTextureFromImage(im);
        UnloadImage(im);
    }
    void TearDown() override { UnloadTexture(sheet); }

    // The frame of nodes between a camera's begin and end (none: no camera)
    static frame draw(std::vector<orrery::nodes::node*> nodes, const Camera2D* view) {
        camera begin, end;
        begin.view = view;
        orrery::scene s;
        s.clear = {20, 20, 20, 255};
        if (view != nullptr) s.nodes.push_back(&begin);
        for (orrery::nodes::node* n : nodes) s.nodes.push_back(n);
        if (view != nullptr) s.nodes.push_back(&end);
        return render(s);
    }
    Texture2D sheet{};
};

// Each case drawn by a batch and by sprite nodes, with no camera and through cameras that
// move, zoom and turn the world
TEST_F(batches, drawsthepixelsofspritenodes) {
    std::vector<batch::item> items;
    const struct {
        Rectangle source;
        Vector2 scale;
        float rotation;
        Vector2 origin;
        Color tint;
        bool flipx, flipy;
    } cases[] = {
        {{0, 0, 0, 0}, {1, 1}, 0, {0.5f, 0.5f}, WHITE, false, false},
        {{16, 8, 16, 16}, {2, 1.5f}, 0, {0.5f, 0.5f}, {255, 128, 0, 255}, false, false},
        {{8, 0, 24, 16}, {1, 1}, 33, {0.5f, 0.5f}, WHITE, true, false},
        {{32, 16, 32, 16}, {1.25f, 2}, -70, {0, 0}, {90, 200, 255, 128}, false, true},
        {{0, 0, 64, 32}, {0.5f, 0.5f}, 180, {1, 1}, WHITE, true, true},
        {{40, 4, 12, 20}, {3, 3}, 12.5f, {0.25f, 0.75f}, {255, 255, 255, 60}, true, false},
    };
    // Tinted, and all white, which the batch draws with the texture's shader alone; the sheet
    // as it is, and said to be opaque, as it is, which draws opaque tints without blending
    for (const int variant : {0, 1, 2, 3}) {
        const bool white = (variant & 1) != 0, opaque = (variant & 2) != 0;
        SCOPED_TRACE(std::string(white ? "all white" : "tinted") + (opaque ? ", opaque" : ""));
        items.clear();
        float x = 10;
        for (const auto& c : cases) {
            const Color tint = white ? WHITE : c.tint;
            items.push_back({{x, 40}, c.source, c.scale, c.rotation, c.origin, tint, c.flipx, c.flipy});
            items.push_back(
                {{x + 20, 170}, c.source, c.scale, -c.rotation, c.origin, tint, c.flipy, c.flipx});
            x += 62;
        }
        batch b(&sheet);
        b.sprites = items;
        b.opaque = opaque;
        std::vector<orrery::nodes::sprite> sprites;
        sprites.reserve(items.size());
        std::vector<orrery::nodes::node*> nodes;
        for (const batch::item& i : items) {
            const Rectangle src = i.source.width == 0 ? Rectangle{0, 0, 64, 32} : i.source;
            orrery::nodes::sprite& s =
                sprites.emplace_back(&sheet, i.pos.x, i.pos.y, src.width * i.scale.x, src.height * i.scale.y);
            s.source = i.source;
            s.rotation = i.rotation;
            s.origin = i.origin;
            s.tint = i.tint;
            s.flipx = i.flipx;
            s.flipy = i.flipy;
            nodes.push_back(&s);
        }
        const Camera2D moved{{200, 150}, {220, 120}, 0, 1};
        const Camera2D zoomed{{200, 150}, {150, 100}, 0, 2.5f};
        const Camera2D turned{{200, 150}, {200, 140}, 40, 0.8f};
        for (const Camera2D* view : {static_cast<const Camera2D*>(nullptr), &moved, &zoomed, &turned}) {
            const frame batched = draw({&b}, view), single = draw(nodes, view);
            int differ = 0;
            for (size_t i = 0; i < batched.pixels.size(); i++)
                differ += samergb(batched.pixels[i], single.pixels[i]) ? 0 : 1;
            EXPECT_EQ(differ, 0) << (view == nullptr ? "no camera" : "camera at zoom ")
                                 << (view ? view->zoom : 1);
            EXPECT_GT(batched.countif([](Color p) { return !samergb(p, {20, 20, 20, 255}); }), 2000);
        }
    }
}

// An opaque batch blends a run that holds any translucent tint, wherever in the run it comes:
// a translucent sprite before an opaque one still shows what lies under it
TEST_F(batches, atranslucentspritebeforeanopaqueoneisblended) {
    for (const bool translucentfirst : {true, false}) {
        SCOPED_TRACE(translucentfirst ? "translucent first" : "translucent last");
        const batch::item see{{10, 40}, {0, 0, 0, 0}, {1, 1}, 0, {0, 0}, {255, 255, 255, 100}, false, false};
        const batch::item solid{{100, 40}, {0, 0, 0, 0}, {1, 1}, 0, {0, 0}, WHITE, false, false};
        batch b(&sheet);
        b.opaque = true;
        b.sprites =
            translucentfirst ? std::vector<batch::item>{see, solid} : std::vector<batch::item>{solid, see};
        std::vector<orrery::nodes::sprite> sprites;
        sprites.reserve(2);
        std::vector<orrery::nodes::node*> nodes;
        for (const batch::item& i : b.sprites) {
            orrery::nodes::sprite& s = sprites.emplace_back(&sheet, i.pos.x, i.pos.y, 64, 32);
            s.origin = i.origin;
            s.tint = i.tint;
            nodes.push_back(&s);
        }
        const frame batched = draw({&b}, nullptr), single = draw(nodes, nullptr);
        int differ = 0;
        for (size_t i = 0; i < batched.pixels.size(); i++)
            differ += samergb(batched.pixels[i], single.pixels[i]) ? 0 : 1;
        EXPECT_EQ(differ, 0);
        // Its first texel, (0, 0, 255), blended at 100 over the backdrop of 20
        const Color c = batched.at(10, 40);
        EXPECT_NEAR(c.b, 20 + (255 - 20) * 100 / 255, 3);
        EXPECT_NEAR(c.r, 20 * 155 / 255, 3);
    }
}

// A grid of 8 by 8 sprites of 16 by 16, 50 apart from (10, 10): each view submits the ones
// it shows, none beyond
TEST_F(batches, submitsonlywhattheviewshows) {
    batch b(&sheet);
    for (int row = 0; row < 8; row++)
        for (int column = 0; column < 8; column++)
            b.sprites.push_back({{float(10 + column * 50), float(10 + row * 50)}, {0, 0, 16, 16}});
    const struct {
        const char* what;
        Camera2D view;
        size_t drawn;
    } cases[] = {
        {"the window's 400 by 300", {{0, 0}, {0, 0}, 0, 1}, 8 * 6},
        {"zoomed to 200 by 150 from (105, 80)", {{0, 0}, {105, 80}, 0, 2}, 4 * 3},
        {"moved past the grid", {{0, 0}, {1000, 1000}, 0, 1}, 0},
        {"zoomed out over all of it", {{0, 0}, {-10, -10}, 0, 0.5f}, 64},
    };
    for (const auto& c : cases) {
        draw({&b}, &c.view);
        EXPECT_EQ(b.drawn, c.drawn) << c.what;
    }
    // Under a render texture's own size and projection, 100 by 100: 2 by 2
    const RenderTexture2D target = LoadRenderTexture(100, 100);
    struct intarget : orrery::nodes::node {
        const RenderTexture2D* t = nullptr;
        batch* b = nullptr;
        void boot() override {}
        void tick() override {}
        void draw() override {
            BeginTextureMode(*t);
            b->draw();
            EndTextureMode();
        }
        void exit() override {}
    } n;
    n.t = &target;
    n.b = &b;
    draw({&n}, nullptr);
    EXPECT_EQ(b.drawn, 4u) << "in a render texture";
    UnloadRenderTexture(target);
}

TEST_F(batches, leavesoutspriteswithoutvaluesandnotpositive) {
    batch b(&sheet);
    const float nan = std::nanf("");
    b.sprites = {{{10, 10}},
                 {{nan, 10}},
                 {{10, 10}, {}, {0, 1}},
                 {{10, 10}, {}, {-1, 1}},
                 {{10, 10}, {}, {nan, 1}},
                 {{10, 10}, {}, {1, 1}, nan},
                 {{10, 10}, {}, {1, 1}, INFINITY},
                 {{INFINITY, 0}}};
    const frame f = draw({&b}, nullptr);
    EXPECT_EQ(b.drawn, 1u);
    EXPECT_EQ(f.boundsif([](Color p) {
        return !samergb(p, {20, 20, 20, 255});
    }),
              (Rectangle{10, 10, 64, 32}));
    b.texture = nullptr;
    draw({&b}, nullptr);
    EXPECT_EQ(b.drawn, 0u) << "no texture";
}

// Moved four units a tick and drawn at 240 frames a second, a batch item and a sprite node glide:
// each frame draws them between the tick's place and the one before, both at the same place, with
// no mix() of the game's own; a new item, and one snapped, draw where they are
TEST_F(batches, itemsandspritesdrawbetweenticks) {
    const plaintexture texel(1, 1, WHITE);
    struct mover : orrery::nodes::node {
        orrery::nodes::batch* b;
        orrery::nodes::sprite* s;
        void boot() override {}
        void tick() override {
            b->sprites[0].pos.x += 4;
            s->pos.x += 4;
        }
        void draw() override {}
        void exit() override {}
    };
    orrery::nodes::batch items(&texel);
    items.sprites.resize(1);
    items.sprites[0].pos = {20, 20};
    items.sprites[0].scale = {8, 8};
    items.sprites[0].tint = RED;
    orrery::nodes::sprite node(&texel, 20, 40, 8, 8);
    node.tint = GREEN;
    mover m;
    m.b = &items;
    m.s = &node;
    struct reader : orrery::nodes::node {
        std::vector<std::pair<float, frame>> seen;  // The item's place at the tick, the frame
        orrery::nodes::batch* b = nullptr;
        void boot() override {}
        void tick() override {}
        void draw() override { seen.emplace_back(b->sprites[0].pos.x, grab()); }
        void exit() override {}
    } probe;
    probe.b = &items;
    bareprogram app;
    app.tickrate = 60;
    auto* s = new orrery::scene;
    // The sprite and the batch before the node that moves them
    s->nodes = {&items, &node, &m, &probe};
    app.changescene(s);
    SetTargetFPS(240);
    int between = 0;
    const double deadline = GetTime() + 20;
    while (between < 6 && GetTime() < deadline) {
        orrery::frame(app);
        for (const auto& [x, f] : probe.seen) {
            const Rectangle red = f.bounds(RED), green = f.bounds(GREEN);
            if (x < 28) continue;  // Before two ticks it has no place to come from
            ASSERT_GE(red.x, x - 4);
            ASSERT_LE(red.x, x);
            EXPECT_EQ(red.x, green.x) << "an item and a sprite node draw alike";
            between += red.x > x - 4 && red.x < x;
        }
        probe.seen.clear();
    }
    EXPECT_GE(between, 6) << "frames drawn between the ticks' places";
    // Snapped, and new: at pos at once
    items.sprites[0].was = items.sprites[0].pos;
    node.snap();
    items.sprites.push_back(items.sprites[0]);
    items.sprites[1].pos = {100, 100};
    items.sprites[1].was = {NAN, NAN};
    probe.seen.clear();
    app.currentscene->draw();  // No tick between
    ASSERT_EQ(probe.seen.size(), 1u);
    const frame& f = probe.seen[0].second;
    EXPECT_EQ(f.bounds(GREEN).x, node.pos.x);
    EXPECT_EQ(f.countif([](Color c) { return samergb(c, RED); }), 128) << "both items whole";
    EXPECT_TRUE(samergb(f.at(100, 100), RED));
    SetTargetFPS(0);
    app.changescene(nullptr);
}

TEST_F(batches, asteadyframeallocatesnothing) {
    batch b(&sheet);
    for (int i = 0; i < 20000; i++) b.sprites.push_back({{float(i % 400), float(i % 300)}, {0, 0, 8, 8}});
    orrery::scene s;
    s.nodes = {&b};
    s.draw();
    const size_t before = allocations();
    for (int i = 0; i < 3; i++) {
        for (batch::item& it : b.sprites) it.rotation += 1;
        s.draw();
    }
    EXPECT_EQ(allocations(), before);
    EXPECT_EQ(b.drawn, 20000u);
}

}  // namespace
