// Fuzz target: a map file's objects and tiles' collision shapes made into static bodies, and
// balls dropped on them for a few steps: nothing a map holds may reach Box2D's asserts
#include <orrery/physics>
#include <orrery/tilemap>

#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const memoryfile file("map");
    if (!file.write(data, size)) return 0;
    orrery::tilemap map;
    if (!map.load(file.path)) return 0;
    orrery::physics::world w;
    w.tickseconds = 1.0 / 60;
    w.build(map);
    // A ball over each quarter of the map, so its shapes meet something that moves
    const Rectangle b = map.pixelbounds();
    for (int i = 0; i < 4; i++) {
        orrery::physics::body* ball =
            w.add({orrery::physics::DYNAMIC, {b.x + b.width * (0.125f + 0.25f * float(i)), b.y}}, "ball");
        if (ball != nullptr) ball->add(orrery::physics::shape::circle(4));
    }
    for (int i = 0; i < 20; i++) w.step();
    std::vector<orrery::physics::body*> found;
    w.query(b, found);
    w.raycast({b.x, b.y}, {b.x + b.width, b.y + b.height});
    return 0;
}
