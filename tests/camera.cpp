// The camera: pixels at known transforms with the HUD unmoved, the two spaces' round trip,
// following, limits and shake, culling that never hides what shows, and widgets in the world
#include <orrery/input>
#include <orrery/loop>
#include <orrery/program>
#include <orrery/scenes/camera>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <orrery/scenes/scenery>
#include <orrery/scenes/sprite>
#include <orrery/scenes/widgets>

#include <cmath>
#include <string>
#include <vector>

#include "allocations.h"
#include "window.h"

namespace {

namespace input = orrery::input;
namespace nodes = orrery::nodes;

constexpr Color BLUE255{0, 0, 255, 255};

// Cameras hold a list of nodes and are not copied: this sets one up in place
void lookat(nodes::camera& c, Vector2 target, Vector2 offset, float zoom, float rotation) {
    c.target = target;
    c.offset = offset;
    c.zoom = zoom;
    c.rotation = rotation;
    c.screen = {400, 300};
}

struct lenscase {
    const char* name;
    Vector2 target, offset;
    float zoom, rotation;
};

const lenscase LENSES[] = {
    {"none", {0, 0}, {0, 0}, 1, 0},
    {"moved", {-100, -50}, {0, 0}, 1, 0},
    {"zoomed about the centre", {0, 0}, {200, 150}, 2, 0},
    {"a quarter turn", {0, 0}, {200, 150}, 1, 90},
    {"zoomed out and turned", {37.5f, -12.25f}, {123, 77}, 0.25f, 30},
    {"zoomed in and turned back", {1000, 2000}, {200, 150}, 3.5f, -45},
    {"half a turn", {5, 5}, {10, 10}, 1.5f, 180},
    {"zoomed 4, its edges between whole units", {10.25f, 7.5f}, {0, 0}, 4, 0},
};

// N boxes and N sprites of texel, COLUMNS a row from CORNER, at fractional places and sizes: each
// box of its own colour, each sprite turned its own way
template <class box>
void field(std::vector<box>& boxes, std::vector<nodes::sprite>& sprites, const Texture2D* texel, int n,
           int columns, Vector2 corner) {
    for (int i = 0; i < n; i++) {
        const float x = float(i % columns) * 37.3f + corner.x, y = float(i / columns) * 29.7f + corner.y;
        boxes.emplace_back(Color{uint8_t(i), uint8_t(255 - i * 200 / n), 90, 255}, x, y, 3.4f + float(i % 7),
                           2.6f);
        sprites.emplace_back(texel, x + 11.5f, y + 13.25f, 5, 4);
        sprites.back().rotation = float(i * 17 % 360);
    }
}

TEST(camera, toworldundoestoscreen) {
    const Vector2 points[] = {{0, 0}, {10, -20}, {399.5f, 299.5f}, {-1234.5f, 987.25f}, {1e4f, -1e4f}};
    for (const lenscase& l : LENSES) {
        nodes::camera c;
        lookat(c, l.target, l.offset, l.zoom, l.rotation);
        for (Vector2 p : points) {
            const Vector2 back = c.toworld(c.toscreen(p));
            const float tolerance =
                1e-6f * (1 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(l.target.x) + std::fabs(l.target.y));
            EXPECT_NEAR(back.x, p.x, tolerance * 16) << l.name;
            EXPECT_NEAR(back.y, p.y, tolerance * 16) << l.name;
            // And the same place raylib's own camera puts it
            const Vector2 theirs = GetWorldToScreen2D(p, c.lens()), ours = c.toscreen(p);
            EXPECT_NEAR(ours.x, theirs.x, 1e-3f * (1 + std::fabs(theirs.x))) << l.name;
            EXPECT_NEAR(ours.y, theirs.y, 1e-3f * (1 + std::fabs(theirs.y))) << l.name;
        }
        const Rectangle r{-5, 8, 20, 10}, back = c.toworld(c.toscreen(r));
        EXPECT_LE(back.x, r.x + 1e-3f) << l.name << ": a rectangle's box holds it";
        EXPECT_GE(back.x + back.width, r.x + r.width - 1e-3f) << l.name;
    }
}

class cameras : public windowed {
protected:
    void TearDown() override { input::reset(); }
};

// A red square at world (10, 10) to (30, 30) under the camera, a blue HUD square after it
TEST_F(cameras, drawsatknowntransformsandleavesthehudalone) {
    const struct {
        lenscase lens;
        Rectangle red;
    } cases[] = {
        {LENSES[0], {10, 10, 20, 20}},
        {LENSES[1], {110, 60, 20, 20}},
        {LENSES[2], {220, 170, 40, 40}},
        {LENSES[3], {170, 160, 20, 20}},
    };
    for (const auto& c : cases) {
        nodes::colored red(RED, 10, 10, 20, 20), hud(BLUE255, 0, 0, 8, 8);
        nodes::camera cam;
        lookat(cam, c.lens.target, c.lens.offset, c.lens.zoom, c.lens.rotation);
        cam.screen = {0, 0};
        cam.nodes = {&red};
        orrery::scene s;
        s.nodes = {&cam, &hud};
        const frame f = render(s);
        EXPECT_EQ(f.bounds(RED), c.red) << c.lens.name;
        EXPECT_EQ(f.bounds(BLUE255), (Rectangle{0, 0, 8, 8})) << c.lens.name;
        EXPECT_EQ(cam.drawn, 1) << c.lens.name;
    }
}

// A square turned 45 degrees about its centre: its corners reach out along the axes
TEST_F(cameras, drawsturnedbyanyangle) {
    nodes::colored red(RED, -10, -10, 20, 20);
    nodes::camera cam;
    lookat(cam, {0, 0}, {200, 150}, 2, 45);
    cam.nodes = {&red};
    orrery::scene s;
    s.nodes = {&cam};
    const frame f = render(s);
    const Rectangle r = f.bounds(RED);
    const float half = 20 * std::sqrt(2.0f);  // 10 world units * sqrt 2, zoomed twice
    EXPECT_NEAR(r.x, 200 - half, 1.5f);
    EXPECT_NEAR(r.width, 2 * half, 2);
    EXPECT_NEAR(r.y, 150 - half, 1.5f);
    EXPECT_TRUE(samergb(f.at(200, 150 - int(half) + 2), RED)) << "a corner points up";
    EXPECT_FALSE(samergb(f.at(200 - int(half) + 4, 150 - int(half) + 4), RED)) << "no corner at the box's";
}

// A camera inside a zoomed-out camera culls against what the outer one shows, which is more
// than its own screen's size
TEST_F(cameras, acamerainsideacameracullsagainstwhatshows) {
    nodes::colored red(RED, 600, 400, 20, 20);
    nodes::camera outer, inner;
    lookat(outer, {0, 0}, {0, 0}, 0.5f, 0);
    lookat(inner, {0, 0}, {0, 0}, 1, 0);
    outer.screen = inner.screen = {0, 0};
    inner.nodes = {&red};
    outer.nodes = {&inner};
    orrery::scene s;
    s.nodes = {&outer};
    const frame f = render(s);
    EXPECT_EQ(f.bounds(RED), (Rectangle{300, 200, 10, 10}));
    EXPECT_EQ(inner.culled, 0);
}

struct cullcase {
    const char* name;
    Rectangle node;  // World units
    bool drawn;
};

// The view of 400 x 300 about target (0, 0) at offset (200, 150): at zoom 1 the world
// from (-200, -150) to (200, 150); at zoom 2 half that each way; at 0.5 twice
TEST_F(cameras, cullsexactlywhatliesoutofview) {
    const struct {
        float zoom, rotation;
        std::vector<cullcase> nodes;
    } views[] = {
        {1,
         0,
         {{"inside", {-10, -10, 20, 20}, true},
          {"across the left edge", {-210, 0, 20, 20}, true},
          {"touching the left edge from outside", {-220, 0, 20, 20}, false},
          {"touching the bottom edge from outside", {0, 150, 10, 10}, false},
          {"just over the right edge", {199.5f, 0, 10, 10}, true},
          {"far out", {5000, 5000, 10, 10}, false},
          {"round the whole view", {-1000, -1000, 2000, 2000}, true}}},
        {2,
         0,
         {{"inside", {90, 60, 5, 5}, true},
          {"out at zoom 2, in at 1", {110, 0, 10, 10}, false},
          {"touching the top edge from outside", {0, -80, 10, 5}, false}}},
        {0.5f,
         0,
         {{"in at zoom 0.5, out at 1", {390, 290, 5, 5}, true},
          {"past the corner", {401, 301, 5, 5}, false}}},
        // Turned, the view's box is wider: what is in the box is drawn even where the view
        // itself misses it, and what lies beyond the box is skipped
        {1,
         45,
         {{"in the turned view's box", {230, 0, 10, 10}, true},
          {"beyond the turned view's box", {260, 0, 10, 10}, false}}},
    };
    for (const auto& v : views) {
        std::vector<nodes::colored> boxes;
        boxes.reserve(v.nodes.size());
        nodes::camera cam;
        lookat(cam, {0, 0}, {200, 150}, v.zoom, v.rotation);
        for (const cullcase& c : v.nodes) {
            boxes.emplace_back(RED, c.node.x, c.node.y, c.node.width, c.node.height);
        }
        // Each node alone, so the count tells which way it went
        for (size_t i = 0; i < v.nodes.size(); i++) {
            cam.nodes = {&boxes[i]};
            BeginDrawing();
            cam.draw();
            EndDrawing();
            EXPECT_EQ(cam.drawn, v.nodes[i].drawn ? 1 : 0) << v.nodes[i].name << " at zoom " << v.zoom;
            EXPECT_EQ(cam.culled, v.nodes[i].drawn ? 0 : 1) << v.nodes[i].name << " at zoom " << v.zoom;
        }
    }
}

// Many nodes at fractional places and sizes, every zoom and turn: culling changes not one pixel
TEST_F(cameras, acullediframeequalsonewithout) {
    const plaintexture texel(3, 2, Color{0, 200, 100, 255});
    std::vector<nodes::colored> boxes;
    std::vector<nodes::sprite> sprites;
    boxes.reserve(420);
    sprites.reserve(410);
    field(boxes, sprites, &texel, 400, 20, {-380, -290});
    // Just past the right and bottom edges of the view from (10.25, 7.5) at zoom 4, where a
    // box drawn from a whole pixel left of its corner still shows
    for (int k = 0; k < 10; k++) {
        boxes.emplace_back(RED, 110.3f + 0.07f * float(k), 20 + 5 * float(k), 1.5f, 2);
        boxes.emplace_back(RED, 20 + 5 * float(k), 82.6f + 0.04f * float(k), 2, 1.5f);
        // Long and thin, turned: out of view as it lies, into it once turned
        sprites.emplace_back(&texel, 20 + 6 * float(k), 82.6f + 0.1f * float(k), 8, 2);
        sprites.back().rotation = 90 - 4 * float(k);
    }
    int culledsome = 0;
    for (const lenscase& l : LENSES) {
        nodes::camera cam;
        lookat(cam, l.target, l.offset, l.zoom, l.rotation);
        for (auto& b : boxes) cam.nodes.push_back(&b);
        for (auto& sp : sprites) cam.nodes.push_back(&sp);
        orrery::scene s;
        s.nodes = {&cam};
        cam.culling = false;
        const frame all = render(s);
        cam.culling = true;
        const frame culled = render(s);
        EXPECT_EQ(all.pixels == culled.pixels, true) << l.name;
        EXPECT_EQ(cam.drawn + cam.culled, 830) << l.name;
        culledsome += cam.culled > 0;
    }
    EXPECT_GE(culledsome, 5) << "the table culls something at most transforms";
}

// A sprite that places itself in its draw, as one drawn between ticks by hand is, starting out
// of view: the camera culls it where it lands, not where it stood
struct placedindraw : nodes::sprite {
    Vector2 at{0, 0};
    using sprite::sprite;
    void draw() override {
        pos = at;
        sprite::draw();
    }
};

TEST_F(cameras, cullsaspritewhereitisdrawnthisframe) {
    const plaintexture texel(1, 1, RED);
    placedindraw follower(&texel, -1000, -1000, 10, 10);
    follower.at = {50, 40};
    nodes::group inner;
    inner.nodes = {&follower};
    for (const bool grouped : {false, true}) {
        nodes::camera cam;
        lookat(cam, {0, 0}, {0, 0}, 1, 0);
        cam.nodes = {grouped ? static_cast<nodes::node*>(&inner) : &follower};
        orrery::scene s;
        s.nodes = {&cam};
        follower.pos = {-1000, -1000};
        follower.at = {50, 40};
        for (int i = 0; i < 3; i++) {
            const frame f = render(s);
            EXPECT_EQ(f.bounds(RED), (Rectangle{50, 40, 10, 10}))
                << "frame " << i << (grouped ? ", in a group" : "");
            EXPECT_EQ(cam.culled, 0) << (grouped ? "in a group" : "");
        }
        follower.at = {-500, 40};
        const frame gone = render(s);
        EXPECT_EQ(gone.count(RED), 0);
        EXPECT_EQ(cam.culled, 1) << "out of view where it lands: culled" << (grouped ? ", in a group" : "");
    }
}

// At 240 frames a second and 60 ticks, a followed sprite moving two units a tick, with no dead
// zone and no smoothing, stands still on screen in every frame while the world under it scrolls
// in the frames between ticks too
TEST_F(cameras, afollowedspritekeepsitsplacewhiletheworldscrollsbetweenticks) {
    const plaintexture texel(1, 1, WHITE);
    struct runner : nodes::sprite {
        using sprite::sprite;
        void tick() override {
            sprite::tick();
            pos.x += 2;
        }
    } hero(&texel, 100, 100, 10, 10);
    hero.tint = RED;
    // Posts every 40 units along the way, two units wide
    std::vector<nodes::sprite> posts;
    posts.reserve(200);
    for (int i = 0; i < 200; i++) {
        posts.emplace_back(&texel, float(i * 40), 60, 2, 20);
        posts.back().tint = GREEN;
    }
    struct reader : nodes::node {
        std::vector<std::pair<uint64_t, frame>> seen;
        void boot() override {}
        void tick() override {}
        void draw() override { seen.emplace_back(orrery::program::running()->tickcount, grab()); }
        void exit() override {}
    } probe;
    bareprogram app;
    app.tickrate = 60;
    auto* s = new orrery::scene;
    nodes::camera cam;
    lookat(cam, {0, 0}, {200, 150}, 1, 0);
    cam.followed = &hero;
    cam.aim = {5, 5};
    for (auto& p : posts) cam.nodes.push_back(&p);
    cam.nodes.push_back(&hero);
    s->nodes = {&cam, &probe};
    app.changescene(s);
    SetTargetFPS(240);
    // Frames drawn between ticks in which the posts moved since the frame before
    int scrolled = 0;
    const double deadline = GetTime() + 20;
    while (scrolled < 12 && GetTime() < deadline) {
        orrery::frame(app);
        if (probe.seen.size() < 2) continue;
        const auto [lasttick, last] = std::move(probe.seen.front());
        probe.seen.erase(probe.seen.begin());
        const auto& [tick, now] = probe.seen.front();
        if (tick < 2) continue;  // The first ticks: the camera has not caught up yet
        ASSERT_EQ(now.bounds(RED), (Rectangle{197, 145, 10, 10})) << "at tick " << tick;
        if (tick == lasttick && now.bounds(GREEN).x != last.bounds(GREEN).x) scrolled++;
    }
    SetTargetFPS(0);
    EXPECT_GE(scrolled, 12) << "the world scrolls in frames between ticks";
    app.changescene(nullptr);
}

// The same nodes as scenery and as a camera's own, at every transform: not one pixel apart, each
// counted drawn or culled, none ticked; a steady frame takes no memory
TEST_F(cameras, sceneryshowsthesamepixelsandticksnothing) {
    const plaintexture texel(3, 2, Color{0, 200, 100, 255});
    struct counted : nodes::colored {
        int ticks = 0;
        using colored::colored;
        void tick() override { ticks++; }
    };
    std::vector<counted> boxes;
    std::vector<nodes::sprite> sprites;
    boxes.reserve(1000);
    sprites.reserve(1000);
    field(boxes, sprites, &texel, 1000, 40, {-700, -300});
    boxes.emplace_back(BLUE255, -2000, -2000, 4000, 4000);   // Under all, over many cells
    nodes::text label(nullptr, nullptr, 0, 0, 0, 0, 0, "");  // No extent: always drawn
    for (const lenscase& l : LENSES) {
        nodes::camera plain, world;
        nodes::scenery still;
        lookat(plain, l.target, l.offset, l.zoom, l.rotation);
        lookat(world, l.target, l.offset, l.zoom, l.rotation);
        plain.nodes.push_back(&boxes.back());
        still.nodes.push_back(&boxes.back());
        for (size_t i = 0; i + 1 < boxes.size(); i++) {
            plain.nodes.push_back(&boxes[i]);
            plain.nodes.push_back(&sprites[i]);
            still.nodes.push_back(&boxes[i]);
            still.nodes.push_back(&sprites[i]);
        }
        world.nodes = {&still};
        orrery::scene a, b;
        a.nodes = {&plain};
        b.nodes = {&world};
        const frame want = render(a);
        const int64_t culled = nodes::FRAME.culled;
        const frame got = render(b);
        EXPECT_EQ(want.pixels == got.pixels, true) << l.name;
        EXPECT_EQ(nodes::FRAME.culled, culled) << l.name;
        EXPECT_EQ(still.indexed(), 2001u);
        b.tick();
        const size_t before = allocations();
        for (int i = 0; i < 3; i++) b.draw();
        EXPECT_EQ(allocations(), before) << l.name << ": a steady frame";
    }
    for (const counted& c : boxes) EXPECT_EQ(c.ticks, 0);
}

// Under a camera a scenery node's draw may remove and add nodes of it: the removed is not drawn
// again in that pass, the added comes at the end, and the next frame draws from the list as it is
TEST_F(cameras, scenerykeepsthepassrules) {
    struct remover : nodes::colored {
        nodes::scenery* in = nullptr;
        nodes::node *gone = nullptr, *added = nullptr;
        using colored::colored;
        void draw() override {
            colored::draw();
            if (gone != nullptr) in->remove(gone);
            if (added != nullptr) in->add(added);
            gone = added = nullptr;
        }
    };
    nodes::colored later(GREEN, 50, 10, 10, 10), extra(BLUE255, 100, 10, 10, 10);
    remover first(RED, 10, 10, 10, 10);
    nodes::scenery still;
    first.in = &still;
    first.gone = &later;
    first.added = &extra;
    still.nodes = {&first, &later};
    nodes::camera cam;
    lookat(cam, {0, 0}, {0, 0}, 1, 0);
    cam.nodes = {&still};
    orrery::scene s;
    s.nodes = {&cam};
    frame f = render(s);
    EXPECT_EQ(f.count(GREEN), 0) << "removed during the pass, before its turn";
    EXPECT_EQ(f.count(BLUE255), 0) << "added: at the end, after the pass";
    EXPECT_EQ(still.nodes, (std::list<nodes::node*>{&first, &extra}));
    f = render(s);
    EXPECT_EQ(f.count(BLUE255), 100);
    EXPECT_EQ(f.count(GREEN), 0);
    extra.pos = {200, 10};
    still.reindex();
    f = render(s);
    EXPECT_EQ(f.bounds(BLUE255), (Rectangle{200, 10, 10, 10})) << "moved, then reindexed";
}

// A sound's pan and volume from where its world point shows on the 400 by 300 screen
TEST(hearing, pansbywhereitshowsandfadesoutofview) {
    nodes::camera c;
    lookat(c, {1000, 0}, {200, 150}, 2, 0);  // World x 900 to 1100 across the screen
    const struct {
        Vector2 world;
        float reach, pan, volume;
    } cases[] = {
        {{1000, 0}, -1, 0, 1},        // The middle
        {{900, 0}, -1, -1, 1},        // The left edge
        {{1050, 0}, -1, 0.5f, 1},     // Three quarters across
        {{1150, 0}, -1, 1, 0.5f},     // 100 screen pixels right of the view, of a reach of 200
        {{1200, 0}, -1, 1, 0},        // At the reach
        {{1000, 100}, 100, 0, 0.5f},  // 50 pixels below, of a reach of 100
        {{1101, 0}, 0, 1, 0},         // No reach: silent once out of view
    };
    for (const auto& k : cases) {
        const nodes::camera::hearing h = c.heard(k.world, k.reach);
        EXPECT_FLOAT_EQ(h.pan, k.pan) << k.world.x << ", " << k.world.y;
        EXPECT_FLOAT_EQ(h.volume, k.volume) << k.world.x << ", " << k.world.y;
    }
    const nodes::camera::hearing nan = c.heard({NAN, 0});
    EXPECT_EQ(nan.volume, 0) << "a point without a value is not heard";
}

// A point of the game's own rules is followed as a node is, aim and dead zone alike
TEST(follow, followsapoint) {
    Vector2 player{100, 20};
    nodes::camera c;
    lookat(c, {0, 0}, {200, 150}, 1, 0);
    c.followpoint = &player;
    c.aim = {4, 4};
    c.tick();
    EXPECT_EQ(c.target.x, 104);
    EXPECT_EQ(c.target.y, 24);
    c.deadzone = {40, 20};
    player = {150, 20};
    c.tick();
    EXPECT_EQ(c.target.x, 134) << "out of the dead zone by 30";
    nodes::colored node(BLANK, 0, 0, 0, 0);
    c.followed = &node;
    c.tick();
    EXPECT_EQ(c.target.x, 134) << "the point, when set, before a node";
}

TEST(follow, movesoutofthedeadzonesmoothlyandstayswithinlimits) {
    nodes::colored player(BLANK, 100, 0, 0, 0);
    nodes::camera c;
    lookat(c, {0, 0}, {200, 150}, 1, 0);
    c.followed = &player;
    c.tick();
    EXPECT_EQ(c.target.x, 100) << "no dead zone, no smoothing: it snaps";
    c.deadzone = {40, 20};
    player.pos = {115, 5};
    c.tick();
    EXPECT_EQ(c.target.x, 100) << "inside the dead zone it stays";
    player.pos = {130, -30};
    c.tick();
    EXPECT_EQ(c.target.x, 110) << "out of it by 10: it moves 10";
    EXPECT_EQ(c.target.y, -20);
    c.smoothing = 0.5f;
    player.pos = {150, -20};
    c.tick();
    EXPECT_EQ(c.target.x, 120) << "half of the 20 to go";
    c.tick();
    EXPECT_EQ(c.target.x, 125);
    // A world of 1000 x 800 from (0, 0): the 400 x 300 view stays inside it
    c.smoothing = 0;
    c.deadzone = {0, 0};
    c.limits = Rectangle{0, 0, 1000, 800};
    player.pos = {-500, 5000};
    c.tick();
    EXPECT_EQ(c.target.x, 200);
    EXPECT_EQ(c.target.y, 650);
    c.zoom = 2;
    c.tick();
    EXPECT_EQ(c.target.x, 100) << "zoomed in, the view is smaller and goes nearer the edge";
    c.limits = Rectangle{0, 0, 100, 100};
    c.tick();
    EXPECT_EQ(c.target.x, 50) << "a world smaller than the view is centred";
    c.rotation = 90;
    c.zoom = 1;
    c.limits = Rectangle{0, 0, 1000, 1000};
    player.pos = {0, 0};
    c.tick();
    EXPECT_NEAR(c.target.x, 150, 1e-3) << "turned a quarter, the view is 300 wide";
    EXPECT_NEAR(c.target.y, 200, 1e-3);
}

// Out of the dead zone on the left as on the right: the box's edge comes to the node
TEST(follow, leavesthedeadzoneleftwards) {
    nodes::colored player(BLANK, 50, 0, 0, 0);
    nodes::camera c;
    lookat(c, {100, 0}, {200, 150}, 1, 0);
    c.followed = &player;
    c.deadzone = {40, 20};
    c.tick();
    EXPECT_EQ(c.target.x, 70) << "30 out of the zone's left edge at 80";
    EXPECT_EQ(c.target.y, 0);
}

// Limits on a turned camera whose offset is its corner, not the view's centre: a quarter
// turn about (0, 0) puts the 400 x 300 view's world at 0..300 across and 400 above target
TEST(follow, limitsholdaturnedcamerawhoseoffsetisnotthecentre) {
    nodes::camera c;
    lookat(c, {0, 0}, {0, 0}, 1, 90);
    c.limits = Rectangle{0, 0, 1000, 1000};
    const Vector2 h = c.held({500, 100});
    EXPECT_NEAR(h.x, 500, 1e-3);
    EXPECT_NEAR(h.y, 400, 1e-3);
}

TEST(shake, joltswithinitsamplitudeanddiesaway) {
    nodes::camera c;
    lookat(c, {0, 0}, {200, 150}, 1, 0);
    c.tickseconds = 0.1;
    c.shake(8, 1);
    float most = 0;
    for (int i = 0; i < 10; i++) {
        c.tick();
        const Camera2D l = c.lens();
        const float away = std::fmax(std::fabs(l.offset.x - 200), std::fabs(l.offset.y - 150));
        EXPECT_LE(away, 8 * (1 - 0.1f * float(i)) + 1e-4f) << "tick " << i;
        most = std::fmax(most, away);
    }
    EXPECT_GT(most, 1) << "it shook";
    c.tick();
    EXPECT_EQ(c.lens().offset.x, 200) << "and stopped after its second";
    EXPECT_EQ(c.lens().offset.y, 150);
    EXPECT_EQ(c.target.x, 0) << "the target itself never moved";
}

// A button in the world under a zoomed, moved camera takes a click where it is drawn; the
// latch gives both spaces
TEST_F(cameras, awidgetinthecamerahitsinworldunits) {
    nodes::button b(nullptr, 1000, 500, 40, 20, "B");
    int clicks = 0;
    b.onclick = [&clicks] { clicks++; };
    nodes::camera cam;
    lookat(cam, {1000, 500}, {100, 100}, 2, 0);
    cam.nodes = {&b};
    orrery::scene s;
    s.nodes = {&cam};
    s.boot();
    // The button shows at (100, 100) to (180, 140) on screen; (150, 130) is world (1025, 515)
    const Vector2 w = cam.toworld(Vector2{150, 130});
    EXPECT_EQ(w.x, 1025);
    EXPECT_EQ(w.y, 515);
    input::onbutton(MOUSE_BUTTON_LEFT, true, {150, 130});
    input::onbutton(MOUSE_BUTTON_LEFT, false, {150, 130});
    s.tick();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(input::current().buttons[0].at.x, 150) << "outside the camera, screen pixels again";
    input::onbutton(MOUSE_BUTTON_LEFT, true, {1010, 505});
    input::onbutton(MOUSE_BUTTON_LEFT, false, {1010, 505});
    s.tick();
    EXPECT_EQ(clicks, 1) << "the world place given as a screen place misses";
    s.exit();
}

// A shaking camera moves between the frame a press lands on and the tick that reads it: the
// press maps through the camera as that frame drew it
TEST_F(cameras, apressmapsthroughthecameraasitwasdrawn) {
    nodes::button b(nullptr, 0, 0, 10, 10, "B");
    int clicks = 0;
    b.onclick = [&clicks] { clicks++; };
    nodes::camera cam;
    lookat(cam, {5, 5}, {200, 150}, 1, 0);
    cam.nodes = {&b};
    cam.shake(40, 100);
    orrery::scene s;
    s.nodes = {&cam};
    s.boot();
    for (int i = 0; i < 10; i++) {
        s.tick();
        s.draw();
        const Vector2 at = cam.toscreen(Vector2{5, 5});
        input::onbutton(MOUSE_BUTTON_LEFT, true, at);
        input::onbutton(MOUSE_BUTTON_LEFT, false, at);
    }
    s.tick();
    EXPECT_EQ(clicks, 10);
    s.exit();
}

// Frames of a camera of sprites in a view, the pointer read in both spaces: nothing allocated
TEST_F(cameras, asteadyframeallocatesnothing) {
    const plaintexture texel(2, 2, WHITE);
    std::vector<nodes::sprite> sprites;
    sprites.reserve(1000);
    nodes::camera cam;
    lookat(cam, {0, 0}, {160, 90}, 1.5f, 10);
    cam.screen = {0, 0};
    for (int i = 0; i < 1000; i++) {
        sprites.emplace_back(&texel, float(i % 40) * 20 - 400, float(i / 40) * 20 - 250, 8, 8);
        cam.nodes.push_back(&sprites.back());
    }
    nodes::colored player(BLANK, 0, 0, 0, 0);
    cam.followed = &player;
    cam.limits = Rectangle{-400, -250, 800, 500};
    orrery::view v(320, 180);
    orrery::scene s;
    s.view = &v;
    s.nodes = {&cam};
    const auto frame = [&s, &cam, &player](int i) {
        player.pos.x = float(i);
        s.tick();
        s.draw();
        (void)cam.pointer();
    };
    for (int i = 0; i < 3; i++) frame(i);
    const size_t before = allocations();
    for (int i = 3; i < 30; i++) frame(i);
    EXPECT_EQ(allocations(), before);
    EXPECT_GT(cam.culled, 0);
    EXPECT_GT(cam.drawn, 0);
}

}  // namespace
