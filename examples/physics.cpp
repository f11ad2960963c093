// orrery example: physics - rigid bodies on Box2D, stepped once a tick and drawn between ticks:
// a pyramid of crates, a bridge of planks on hinges, a ball on a hinged rod, a bouncing ball,
// and a level from a Tiled map (its ground, springs, ice and slopes, and its objects' ramp,
// bumper, one-way ledge and goal); the crates can be dragged with the mouse
//
//   mouse         press on a crate, plank or ball and drag it; let go to drop it
//   F3            the debug overlay: the bodies' shapes, contacts and joints over the picture
//   --log[=FILE]  on standard output, or in FILE: "contact A B TICK" as two bodies begin to
//                 touch, "rest TICK" each time every body has come to sleep, "drag NAME TICK"
//                 and "drop NAME TICK", and at the end "bodies HASH", a hash of every body's
//                 position and angle, bit for bit
//   --stack N     the pyramid N rows high (default 8)
//   --overlay     the debug overlay from the start, whatever the build
#include <raylib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <orrery/assets>
#include <orrery/input>
#include <orrery/physics>
#include <orrery/random>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <orrery/scenes/tiled>
#include <orrery/tilemap>
#include <string>
#include <utility>
#include <vector>

#include "example.h"

crier::ErrorLevel crier::level(2);

namespace {

namespace input = orrery::input;
namespace nodes = orrery::nodes;
namespace physics = orrery::physics;

constexpr int WIDTH = 960, HEIGHT = 540;
constexpr float GROUND = 496;  // The top of the map's ground, pixels
constexpr float CRATE = 20;

// A disc of one colour, with a mark that shows it roll
Texture2D disc(int size, Color fill) {
    Image im = GenImageColor(size, size, BLANK);
    ImageDrawCircle(&im, size / 2, size / 2, size / 2 - 1, fill);
    ImageDrawRectangle(&im, size / 2 - 1, 2, 2, size / 2 - 2, Color{255, 255, 255, 200});  // Shows it roll
    Texture2D t = LoadTextureFromImage(im);
    UnloadImage(im);
    return t;
}

// A rod with a ball at its end, its pivot at the top middle
Texture2D pendulumtexture() {
    Image im = GenImageColor(28, 134, BLANK);
    ImageDrawRectangle(&im, 11, 0, 6, 120, Color{150, 150, 160, 255});
    ImageDrawCircle(&im, 14, 120, 13, Color{230, 90, 70, 255});
    Texture2D t = LoadTextureFromImage(im);
    UnloadImage(im);
    return t;
}

// The map's objects as the level shows them: its ramp, bumper, ledge and goal
struct mapshapes : nodes::base {
    const orrery::tilemap* map = nullptr;
    void draw() override {
        for (const orrery::maplayer& l : map->layers) {
            for (const orrery::mapobject& o : l.objects) {
                const Vector2 p = o.pos;
                if (o.name == "ramp")
                    DrawTriangle({p.x + o.points[2].x, p.y + o.points[2].y}, {p.x + o.points[1].x, p.y},
                                 {p.x, p.y}, Color{120, 80, 50, 255});
                if (o.name == "bumper")
                    DrawCircleV({p.x + o.size.x / 2, p.y + o.size.y / 2}, o.size.x / 2,
                                Color{240, 180, 40, 255});
                if (o.name == "ledge")
                    DrawLineEx(p, {p.x + o.points[1].x, p.y}, 3, Color{200, 200, 210, 255});
                if (o.name == "goal")
                    DrawRectangleLinesEx({p.x, p.y, o.size.x, o.size.y}, 2, Color{90, 220, 120, 255});
            }
        }
    }
};

// Presses on a body to drag it with a mouse joint, lets go on release; before the world in
// the scene, so the joint pulls in the same tick
struct dragger : nodes::base {
    physics::world* w = nullptr;
    physics::joint* pull = nullptr;
    std::vector<physics::body*> found;
    void tick() override {
        const Vector2 at = input::pointer();
        if (input::buttonpressed(MOUSE_BUTTON_LEFT) && pull == nullptr) {
            w->query({at.x - 1, at.y - 1, 2, 2}, found);
            for (physics::body* b : found) {
                if (b->kind() != physics::DYNAMIC) continue;
                pull = w->add(physics::mouse(b, at, 600 * b->mass() * physics::SCALE), "drag");
                orrery::logline("drag %s %llu", b->name.c_str(), (unsigned long long)w->steps());
                break;
            }
        }
        if (pull != nullptr && input::buttonheld(MOUSE_BUTTON_LEFT)) pull->target(at);
        if (pull != nullptr && !input::buttonheld(MOUSE_BUTTON_LEFT)) {
            orrery::logline("drop %s %llu", pull->b->name.c_str(), (unsigned long long)w->steps());
            w->destroy(pull);
            pull = nullptr;
        }
    }
    void draw() override {
        if (pull != nullptr) DrawLineV(pull->anchorb(), input::pointer(), Color{255, 255, 255, 160});
    }
};

}  // namespace

class physicsexample : public orrery::program {
public:
    orrery::scene s;
    int32_t stack = 8;
    uint64_t seed = 0;

    const char* CONF() override { return "physics.tdf"; }
    void boot() override {
        InitWindow(WIDTH, HEIGHT, "orrery: physics");
        SetTargetFPS(60);
        crate = example::block(int(CRATE), int(CRATE), Color{200, 150, 80, 255}, Color{120, 80, 40, 255});
        plank = example::block(26, 6, Color{160, 110, 60, 255}, Color{100, 60, 30, 255});
        rod = pendulumtexture();
        ball = disc(28, Color{70, 140, 230, 255});
        map.load("physics/level.tmx");
        map.bind(store);
        tiles.map = &map;
        tiles.missing = store.placeholder();
        shapes.map = &map;
        w.gravity = {0, 9.8f * physics::SCALE};
        w.build(map);

        // The pyramid, on the ground left of the springs
        for (int32_t row = 0; row < stack; row++)
            for (int32_t i = 0; i < stack - row; i++)
                body(physics::shape::box(CRATE, CRATE), &crate,
                     {330 + (float(i) - float(stack - row - 1) / 2) * CRATE,
                      GROUND - CRATE / 2 - float(row) * CRATE},
                     "crate" + std::to_string(row) + "_" + std::to_string(i));
        // The bridge: planks hinged to each other and to two posts
        physics::body* left = w.add({physics::STATIC, {540, 300}}, "postleft");
        physics::body* right = w.add({physics::STATIC, {800, 300}}, "postright");
        physics::body* last = left;
        for (int32_t i = 0; i < 10; i++) {
            physics::bodydef swaying{physics::DYNAMIC, {553 + float(i) * 26, 300}};
            swaying.lineardamping = swaying.angulardamping = 1;  // A bridge that settles
            physics::body* p = w.add(swaying, "plank" + std::to_string(i));
            physics::material wood;
            wood.friction = 0.6f;
            p->add(physics::shape::box(26, 6), wood);
            attach(p, &plank);
            w.add(physics::revolute(last, p, {540 + float(i) * 26, 300}), "hinge");
            last = p;
        }
        w.add(physics::revolute(last, right, {800, 300}), "hinge");
        // The ball on a hinged rod, let go from an angle the seed picks
        orrery::random rng(seed);
        const float start = rng.uniform(40, 70);
        physics::bodydef swinging{physics::DYNAMIC, {150, 60}, -start};
        swinging.lineardamping = swinging.angulardamping = 2;  // So it comes to rest
        physics::body* pendulum = w.add(swinging, "rod");
        pendulum->add(physics::shape::box(6, 120, {0, 60}));
        pendulum->add(physics::shape::circle(14, {0, 120}));
        attach(pendulum, &rod);
        sprites.back().origin = {0.5f, 0};  // Turns about the pivot at its top
        w.add(physics::revolute(w.add({physics::STATIC, {150, 60}}, "pivot"), pendulum, {150, 60}), "hinge");
        // A ball bouncing on the springs, and a marble that the bumper sends towards the goal
        for (const auto& [at, name] :
             {std::pair{Vector2{456, 300}, "ball"}, std::pair{Vector2{600, 20}, "marble"}}) {
            physics::bodydef rolling{physics::DYNAMIC, at};
            rolling.angulardamping = 2;  // Box2D has no rolling resistance: this stops it
            physics::body* b = w.add(rolling, name);
            physics::material rubber;
            rubber.restitution = 0.3f;
            b->add(physics::shape::circle(14), rubber);
            attach(b, &ball);
        }

        w.onbegin = [this](const physics::contact& c) {
            orrery::logline("contact %s %s %llu", label(c.a), label(c.b), (unsigned long long)w.steps());
        };
        drag.w = &w;
        s.clear = map.background;
        // The world after its bodies' sprites, so the overlay's outlines draw over them
        s.nodes = {&tiles, &shapes, &drag};
        for (size_t i = 0; i < sprites.size(); i++) s.nodes.insert(s.nodes.end(), {&follows[i], &sprites[i]});
        s.nodes.push_back(&w);
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) {
            s.tick();
            // Each time it settles: once every body sleeps, again after a drag has woken them
            const bool still = w.resting();
            if (still && !rested) orrery::logline("rest %llu", (unsigned long long)w.steps());
            rested = still;
        }
    }
    void draw() override { s.draw(); }
    void exit() override {
        // The bodies' bits, for a replay to match
        uint64_t hash = 1469598103934665603u;
        for (const physics::body& b : w.bodies()) {
            const float v[3] = {b.pos().x, b.pos().y, b.angle()};
            unsigned char bytes[sizeof v];
            std::memcpy(bytes, v, sizeof v);
            for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211u;
        }
        orrery::logline("bodies %016llx", (unsigned long long)hash);
        s.exit();
        map.unbind();
        store.clear();
        for (Texture2D t : {crate, plank, rod, ball}) UnloadTexture(t);
    }

private:
    orrery::assets store;
    orrery::tilemap map;
    nodes::tiled tiles;
    mapshapes shapes;
    dragger drag;
    physics::world w;
    std::deque<nodes::sprite> sprites;
    std::deque<physics::follower> follows;
    Texture2D crate{}, plank{}, rod{}, ball{};
    bool rested = false;

    // A dynamic body of one shape, drawn with a sprite of its texture
    physics::body* body(const physics::shape& shape, Texture2D* texture, Vector2 at, std::string name) {
        physics::body* b = w.add({physics::DYNAMIC, at}, std::move(name));
        physics::material wood;
        wood.friction = 0.6f;
        b->add(shape, wood);
        attach(b, texture);
        return b;
    }
    void attach(physics::body* b, Texture2D* texture) {
        nodes::sprite& shown = sprites.emplace_back();
        shown.texture = texture;
        follows.emplace_back(b, shown);
    }
    // A map's object by its own name, its tiles as "level"
    const char* label(const physics::body* b) const {
        if (b->name.compare(0, map.path.size(), map.path) != 0) return b->name.c_str();
        if (b->name.find(" object ") == std::string::npos) return "level";
        return b->name.c_str() + b->name.rfind(' ') + 1;
    }
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--stack N", "--overlay"});
    physicsexample app;
    app.tickrate = 60;
    app.seed = o.seed;
    app.stack = int32_t(o.number("--stack", 8, 1));
    if (o.has("--overlay")) app.debugoverlay.enabled = app.debugoverlay.shown = true;
    return example::run(app, o);
}
