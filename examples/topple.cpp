// orrery example: topple - a small game on the physics: fling stones at a tower of crates on
// a cliff and knock as many off it as three stones can. The crates tip, turn, slide and fall
// against each other, which boxes swept against boxes cannot do
//
//   mouse         press on the sling's stone, pull back and let go: it flies the other way,
//                 the harder the farther it was pulled
//   R             a new tower, three stones again
//   --log[=FILE]  on standard output, or in FILE: "ready N" as stone N is on the sling, "shot N"
//                 as it flies, "fallen N" as each crate leaves the cliff, "over N" once the third
//                 stone's world is at rest, N the crates knocked off
//   --rows N      the tower N crates high (default 6)
#include <raylib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <orrery/input>
#include <orrery/physics>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <orrery/scenes/widgets>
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
constexpr Vector2 SLING{140, 380};  // Where a stone waits
constexpr float PULL = 120;         // The farthest a stone is pulled back, pixels
constexpr float CLIFF = 420;        // The cliff's top, right of the gap
constexpr int32_t STONES = 3;

// The ground, the sling's post and the cliff, drawn where their bodies are
struct scenery : nodes::base {
    void draw() override {
        DrawRectangle(0, 480, 460, 60, Color{70, 120, 60, 255});
        DrawRectangle(620, int(CLIFF), 340, HEIGHT - int(CLIFF), Color{110, 90, 70, 255});
        DrawRectangle(int(SLING.x) - 4, int(SLING.y), 8, 100, Color{90, 60, 40, 255});
    }
};

}  // namespace

class topple : public orrery::program {
public:
    orrery::scene s;
    int32_t rows = 6;

    const char* CONF() override { return "topple.tdf"; }
    void boot() override {
        InitWindow(WIDTH, HEIGHT, "orrery: topple");
        SetTargetFPS(60);
        crate = example::block(24, 24, Color{200, 150, 80, 255}, Color{120, 80, 40, 255});
        stone = example::block(16, 16, Color{150, 150, 160, 255}, Color{80, 80, 90, 255});
        status.fs = 20;
        status.txc = RAYWHITE;
        start();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) {
            s.tick();
            if (input::pressed(KEY_R)) {
                start();
                return;
            }
            aim();
            count();
        }
    }
    void draw() override {
        s.draw();
        if (held != nullptr) DrawLineEx(SLING, held->pos(), 3, Color{60, 40, 20, 255});
    }
    void exit() override {
        s.exit();
        UnloadTexture(crate);
        UnloadTexture(stone);
    }

private:
    std::deque<physics::world> worlds;  // One a round: a new tower is a new world
    std::deque<nodes::sprite> sprites;
    std::deque<physics::follower> follows;
    struct piece {
        physics::body* b;
        bool crate;
        bool off = false;  // A crate counted as knocked off
    };
    std::vector<piece> pieces;  // Every crate and stone, null once gone out of sight
    scenery land;
    nodes::label status{nullptr, 16, 12, 600, 24, ""};
    Texture2D crate{}, stone{};
    physics::body* held = nullptr;  // The stone on the sling
    physics::joint* pull = nullptr;
    int32_t thrown = 0, fallen = 0;
    bool over = false;

    physics::world& w() { return worlds.back(); }

    void start() {
        s.exit();
        s.nodes.clear();
        follows.clear();
        sprites.clear();
        pieces.clear();
        worlds.clear();
        worlds.emplace_back();
        thrown = fallen = 0;
        over = false;
        held = nullptr;
        pull = nullptr;
        physics::material rock;
        rock.friction = 0.8f;
        w().add({physics::STATIC, {230, 510}}, "ground")->add(physics::shape::box(460, 60), rock);
        w().add({physics::STATIC, {790, CLIFF + 60}}, "cliff")->add(physics::shape::box(340, 120), rock);
        // The tower: three columns of crates side by side
        for (int32_t r = 0; r < rows; r++)
            for (int32_t c = 0; c < 3; c++)
                add(physics::shape::box(24, 24), &crate, {760 + float(c) * 26, CLIFF - 12 - float(r) * 24},
                    "crate" + std::to_string(pieces.size()), 0.5f);
        load();
        s.clear = Color{150, 190, 230, 255};
        // The world after its bodies' sprites, so the overlay's outlines draw over them
        s.nodes = {&land};
        for (size_t i = 0; i < sprites.size(); i++) s.nodes.insert(s.nodes.end(), {&follows[i], &sprites[i]});
        s.nodes.insert(s.nodes.end(), {&w(), &status});
        s.boot();
        say();
    }

    physics::body* add(const physics::shape& shape, Texture2D* texture, Vector2 at, std::string name,
                       float density) {
        physics::body* b = w().add({physics::DYNAMIC, at}, std::move(name));
        physics::material wood;
        wood.density = density;
        wood.friction = 0.7f;
        b->add(shape, wood);
        pieces.push_back({b, texture == &crate});
        nodes::sprite& shown = sprites.emplace_back();
        shown.texture = texture;
        follows.emplace_back(b, shown);
        return b;
    }

    // The next stone onto the sling, held there by a stiff pull until it is flung
    void load() {
        if (thrown >= STONES) return;
        held = add(physics::shape::box(16, 16), &stone, SLING, "stone" + std::to_string(thrown), 4);
        physics::jointdef hold = physics::mouse(held, SLING, 5000 * held->mass() * physics::SCALE);
        hold.hertz = 20;
        pull = w().add(hold, "sling");
        orrery::logline("ready %d", thrown + 1);
        // Once the scene is made, drawn with the other sprites, before the world
        const auto at = std::find(s.nodes.begin(), s.nodes.end(), &w());
        if (at != s.nodes.end()) s.nodes.insert(at, {&follows.back(), &sprites.back()});
    }

    void aim() {
        if (held == nullptr || pull == nullptr) return;
        const Vector2 p = input::pointer();
        Vector2 d{p.x - SLING.x, p.y - SLING.y};
        const float l = std::hypot(d.x, d.y);
        if (l > PULL) d = {d.x * PULL / l, d.y * PULL / l};
        if (input::buttonheld(MOUSE_BUTTON_LEFT)) pull->target({SLING.x + d.x, SLING.y + d.y});
        if (!input::buttonreleased(MOUSE_BUTTON_LEFT) || l < 8) return;
        // Let go: the stone flies back past the sling, as hard as it was drawn
        w().destroy(pull);
        pull = nullptr;
        held->impulse({-d.x * 6 * held->mass(), -d.y * 6 * held->mass()});
        held = nullptr;
        thrown++;
        orrery::logline("shot %d", thrown);
        say();
    }

    // Crates below the cliff's top or left of its edge have fallen, each once; whatever falls
    // out of sight goes, so that the world can come to rest
    void count() {
        for (piece& p : pieces) {
            if (p.b == nullptr) continue;
            const Vector2 at = p.b->pos();
            if (p.crate && !p.off && (at.y > CLIFF + 30 || at.x < 610)) {
                p.off = true;
                fallen++;
                orrery::logline("fallen %d", fallen);
                say();
            }
            if (at.y > HEIGHT + 100) {
                w().destroy(p.b);
                p.b = nullptr;
            }
        }
        if (held == nullptr && thrown < STONES && w().resting()) load();
        if (!over && thrown == STONES && w().resting()) {
            over = true;
            orrery::logline("over %d", fallen);
            say();
        }
    }

    void say() {
        char line[96];
        if (over)
            std::snprintf(line, sizeof line, "%d crates knocked off. R for a new tower", fallen);
        else
            std::snprintf(line, sizeof line, "stones %d of %d   crates off %d", thrown, STONES, fallen);
        status.content = line;
    }
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--rows N"});
    topple app;
    app.tickrate = 60;
    app.rows = int32_t(o.number("--rows", 6, 1));
    return example::run(app, o);
}
