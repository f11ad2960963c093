// orrery example: feel - timers, tweens and particles: six easings racing, a fountain, a timer's bursts
//
//   --seed N  the particles' seed (default: from the clock): the same seed draws the same sparks
//   --log[=FILE]  one line each time the timer bursts, "burst N", on standard output or in FILE
//
// Left, a dot per easing crosses its track and comes back, a chain of two tweens started again
// by its end. Right, a fountain whose colour a tween moves round, and every second a timer
// bursts it. Space pauses the group that holds all of it: tweens, timer and sparks stop alike.
#include <orrery/input>
#include <orrery/scenes/group>
#include <orrery/scenes/node2d>
#include <orrery/scenes/particles>
#include <orrery/scenes/scene>
#include <orrery/timer>
#include <orrery/tween>

#include "example.h"

crier::ErrorLevel crier::level(2);

namespace {

constexpr int WIDTH = 640, HEIGHT = 360;
constexpr Color BACKDROP{24, 26, 34, 255};
constexpr Color TRACK{70, 76, 92, 255};
constexpr float LEFT = 200, RIGHT = 380;  // Where the tracks begin and end: room for elastic to overshoot
constexpr Vector2 SPOUT{530, 300};        // The fountain's mouth

struct race {
    orrery::easing how;
    const char* name;
};
constexpr race RACES[] = {{orrery::LINEAR, "linear"},           {orrery::QUADOUT, "quad out"},
                          {orrery::CUBICINOUT, "cubic in-out"}, {orrery::BACKOUT, "back out"},
                          {orrery::ELASTICOUT, "elastic out"},  {orrery::BOUNCEOUT, "bounce out"}};
constexpr int COUNT = sizeof RACES / sizeof RACES[0];

float tracky(int i) { return 50 + float(i) * 50; }

// A dot on its track, and its easing's name before it
struct runner : orrery::nodes::base {
    Vector2 pos{LEFT, 0};
    const char* name = "";
    void draw() override {
        DrawText(name, 12, orrery::nodes::toint(pos.y) - 5, 10, RAYWHITE);
        DrawCircleV(pos, 8, {250, 200, 60, 255});
    }
};

using box = orrery::nodes::colored;  // The tracks and the fountain's base

class feel : public orrery::program {
public:
    explicit feel(uint64_t seed) : sparks(600, seed) {}

    const char* CONF() override { return "feel.tdf"; }
    void boot() override {
        InitWindow(WIDTH, HEIGHT, "orrery: feel");
        SetTargetFPS(60);
        tickrate = 60;

        for (int i = 0; i < COUNT; i++) {
            tracks[i] = box{TRACK, LEFT, tracky(i) - 1, RIGHT - LEFT, 3};
            runners[i].name = RACES[i].name;
            runners[i].pos = {LEFT, tracky(i)};
            world.add(&tracks[i]);
        }
        world.add(&moves);  // Before what it moves: it draws first and ticks first
        world.add(&clock);
        for (runner& r : runners) world.add(&r);

        sparks.pos = SPOUT;
        sparks.area = {12, 0};
        sparks.rate = 90;
        sparks.life = {1.0f, 1.8f};
        sparks.speed = {160, 260};
        sparks.angle = -90;
        sparks.spread = 30;
        sparks.gravity = {0, 260};
        sparks.drag = 0.3f;
        sparks.size = {5, 8};
        sparks.endsize = {2, 3};
        sparks.endcolour = {255, 250, 230, 0};  // Paling as it fades
        sparks.form = orrery::nodes::particles::CIRCLE;
        world.add(&base);
        world.add(&sparks);

        for (int i = 0; i < COUNT; i++) there(i);
        hue();
        // Once a second a ring of sparks, counted in ticks, so it stops with the group
        clock.everyseconds(1, [this] {
            sparks.spread = 360;  // Read at each birth: the fountain's own sparks take theirs back
            sparks.burst(60);
            sparks.spread = 30;
            bursts++;
            orrery::logline("burst %d", bursts);
        });

        s.clear = BACKDROP;
        s.nodes = {&world, &help};
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) {
            s.tick();
            if (orrery::input::pressed(KEY_SPACE)) world.paused = !world.paused;
        }
    }
    void draw() override { s.draw(); }
    void exit() override { s.exit(); }

private:
    orrery::scene s;
    orrery::nodes::group world;  // All that moves: paused as one
    orrery::tweens moves{32};
    orrery::timers clock{4};
    orrery::nodes::particles sparks;
    box tracks[COUNT];
    runner runners[COUNT];
    box base{TRACK, SPOUT.x - 30, SPOUT.y + 4, 60, 8};
    orrery::nodes::text help{nullptr, orrery::DEFAULT, 12, HEIGHT - 26, 0, 0, 10, "Space pauses"};
    int bursts = 0;

    // Across in a second and a half, back in one, and again: each end starts the next lap
    void there(int i) {
        runner& r = runners[i];
        moves.to(r.pos, {RIGHT, r.pos.y}, 1.5, RACES[i].how)
            .then(r.pos, {LEFT, r.pos.y}, 1.0, RACES[i].how)
            .onend([this, i] { there(i); });
    }
    // The fountain's colour round gold, rose and sky, two seconds a step
    void hue() {
        moves.to(sparks.colour, Color{250, 200, 60, 255}, 2.0, orrery::QUADINOUT)
            .then(sparks.colour, Color{240, 90, 140, 255}, 2.0, orrery::QUADINOUT)
            .then(sparks.colour, Color{90, 170, 250, 255}, 2.0, orrery::QUADINOUT)
            .onend([this] { hue(); });
    }
};

}  // namespace

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv);
    feel app(o.seed);
    return example::run(app, o);
}
