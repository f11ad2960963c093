// Fuzz target: any numbers, NaN and infinities among them, in a slider's fields, a sprite's
// frame and animation fields and the collision calls; each ends in defined behaviour
#include <cmath>
#include <orrery/assets>
#include <orrery/scenes/collision>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <orrery/scenes/widgets>

#include "fuzz.h"

namespace {

// Made once in LLVMFuzzerInitialize and shared by every input, which takes only its placeholder
// texture for the sprite.
orrery::assets* store = nullptr;

// Braces evaluate left to right, so the same bytes always fill x, y, width and height; sizes may
// be negative or NaN.
Rectangle rectangle(fields& in) { return {in.number(), in.number(), in.number(), in.number()}; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    openwindow();
    // After the window, since textures need its GPU context.
    store = new orrery::assets;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fields in(data, size);
    orrery::nodes::slider slider(nullptr, in.number(), in.number(), in.number(), in.number(), in.number(),
                                 in.number(), in.number(), in.number());
    slider.settle();
    // The bounds may be reversed, so fmin and fmax order them: min 5 with max -5 admits -5 to 5.
    // An infinite or NaN value fails.
    const bool held = std::isfinite(slider.value) && slider.value >= std::fmin(slider.min, slider.max) &&
                      slider.value <= std::fmax(slider.min, slider.max);
    if (!held) __builtin_trap();

    orrery::nodes::sprite sprite(store->placeholder(), in.number(), in.number(), in.number(), in.number());
    sprite.source = rectangle(in);
    sprite.rotation = in.number();
    sprite.origin = {in.number(), in.number()};
    // Any bit pattern passes: four 0xff bytes give -1 column, and exhausted input gives 0.
    sprite.columns = int32_t(in.u32());
    sprite.rows = int32_t(in.u32());
    sprite.frames = int32_t(in.u32());
    sprite.fps = in.number();
    sprite.tickseconds = double(in.number());
    sprite.played = double(in.number());
    sprite.loop = in.u8() & 1;
    sprite.flipx = in.u8() & 1;
    orrery::scene s;
    // The scene gets pointers to locals declared before it, so both nodes outlive it.
    s.nodes = {&slider, &sprite};
    s.boot();
    // One to four ticks: a byte of 6 starts i at 2 and ticks three times.
    for (int i = in.u8() % 4; i >= 0; i--) s.tick();
    s.draw();
    s.exit();

    const Rectangle a = rectangle(in), b = rectangle(in);
    const Vector2 d{in.number(), in.number()};
    (void)orrery::overlaps(a, b);
    (void)orrery::overlap(a, b);
    (void)orrery::sweep(a, d, b);
    (void)orrery::sweep(Vector2{a.x, a.y}, d, b);
    return 0;
}
