// One tick of a pyramid of boxes, through orrery's world and through raw Box2D beside it,
// counted one side at a time for callgrind and the clock. The two worlds are built alike,
// body for body, so each tick does the same Box2D work on both sides: what orrery adds is
// the rest (the drawn poses kept, the contacts heard, sorted and handed on).
//   orrery-physicsbench engine|raw ROWS WARM TICKS   builds a pyramid ROWS high, steps WARM
//                               ticks, then TICKS more, each inside countedtick() or rawstep(),
//                               and prints the median time and the allocations of a tick
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <crier/term>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <orrery/physics>
#include <vector>

#include "allocations.h"

crier::ErrorLevel crier::level(0);

namespace {

constexpr float SIDE = 16;                       // A box's side, pixels
constexpr float SCALE = orrery::physics::SCALE;  // Pixels a metre, as the world has them
constexpr float TICK = 1.0f / 60;

// Where box i of the pyramid's rows sits: rows from the ground up, each half a box in
template <typename F>
void pyramid(int rows, F each) {
    for (int r = 0; r < rows; r++)
        for (int i = 0; i < rows - r; i++)
            each(float(i) * SIDE - float(rows - r - 1) * SIDE / 2, -SIDE / 2 - float(r) * SIDE);
}

int counted = 0;  // Contacts the engine's side handed on, so none is optimised away

[[gnu::noinline]] void countedtick(orrery::physics::world& w) { w.step(); }
[[gnu::noinline]] void rawstep(b2World& w) { w.Step(TICK, 8, 3); }

template <typename F>
void measure(int warm, int ticks, F tick) {
    for (int i = 0; i < warm; i++) tick();
    std::vector<double> ns;
    ns.reserve(size_t(ticks));
    const size_t before = allocations();
    for (int i = 0; i < ticks; i++) {
        const auto start = std::chrono::steady_clock::now();
        tick();
        ns.push_back(double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                .count()));
    }
    const size_t made = allocations() - before;
    std::sort(ns.begin(), ns.end());
    std::printf("median_ns=%.0f allocations_per_tick=%g\n", ns[ns.size() / 2], double(made) / ticks);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[1], "engine") != 0 && std::strcmp(argv[1], "raw") != 0)) {
        std::fprintf(stderr, "usage: orrery-physicsbench engine|raw ROWS WARM TICKS\n");
        return 2;
    }
    const int rows = std::atoi(argv[2]), warm = std::atoi(argv[3]), ticks = std::atoi(argv[4]);
    if (std::strcmp(argv[1], "engine") == 0) {
        orrery::physics::world w;
        w.tickseconds = TICK;
        w.onbegin = [](const orrery::physics::contact&) { counted++; };
        orrery::physics::material wood;
        wood.friction = 0.6f;
        w.add({orrery::physics::STATIC, {0, 50}}, "ground")
            ->add(orrery::physics::shape::box(4000, 100), wood);
        pyramid(rows, [&](float x, float y) {
            w.add({orrery::physics::DYNAMIC, {x, y}}, "box")
                ->add(orrery::physics::shape::box(SIDE, SIDE), wood);
        });
        measure(warm, ticks, [&w] { countedtick(w); });
    } else {
        b2World w(b2Vec2(0, 9.8f));
        b2BodyDef ground;
        ground.position.Set(0, 50 / SCALE);
        b2PolygonShape floor;
        floor.SetAsBox(2000 / SCALE, 50 / SCALE);
        b2FixtureDef f;
        f.shape = &floor;
        f.friction = 0.6f;
        w.CreateBody(&ground)->CreateFixture(&f);
        b2PolygonShape box;
        box.SetAsBox(SIDE / SCALE / 2, SIDE / SCALE / 2);
        f.shape = &box;
        f.density = 1;
        pyramid(rows, [&](float x, float y) {
            b2BodyDef d;
            d.type = b2_dynamicBody;
            d.position.Set(x / SCALE, y / SCALE);
            w.CreateBody(&d)->CreateFixture(&f);
        });
        measure(warm, ticks, [&w] { rawstep(w); });
    }
    return counted < 0;
}
