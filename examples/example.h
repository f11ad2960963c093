// What every example shares: the installed options helper (<orrery/options>), by the names
// the examples have always used, and the little a game's demo wants
//
//   --frames N        stop after N frames (default: run until the window closes)
//   --screenshot FILE save the last frame drawn as a PNG
// and the rest of the shared options, and whatever options the example itself takes.
#ifndef ORRERY_EXAMPLE_H
#define ORRERY_EXAMPLE_H

#include <raylib.h>  // Required for: Rectangle, Vector2, MOUSE_BUTTON_LEFT, GenImageColor(), LoadTextureFromImage()

#include <crier/term>            // Required for: crier::ErrorLevel, which each example defines
#include <cstdint>               // Required for: int32_t
#include <orrery/input>          // Required for: orrery::input::onbutton()
#include <orrery/options>        // Required for: orrery::options
#include <orrery/program>        // Required for: orrery::program
#include <orrery/scenes/node2d>  // Required for: orrery::nodes::base, orrery::nodes::rect

namespace example {

using options = orrery::options;

inline options parse(int argc, char** argv, std::initializer_list<const char*> takes = {}) {
    return options::parse(argc, argv, takes);
}

inline int run(orrery::program& app, const options& o) { return o.run(app); }

// Clicks a widget at its middle once its scene has been ticked `after` times, as a player's
// click would come: seen by the next tick. A game's autoplay presses its Start with it
struct autoclick : orrery::nodes::base {
    const orrery::nodes::rect* target = nullptr;
    int32_t after = 1;
    int32_t ticks = 0;

    void tick() override {
        if (target == nullptr || ++ticks != after) return;
        const Rectangle r = target->bounds();
        const Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
        orrery::input::onbutton(MOUSE_BUTTON_LEFT, true, at);
        orrery::input::onbutton(MOUSE_BUTTON_LEFT, false, at);
    }
};

// A texture of one colour with a darker border, as the physics demos' crates and planks are
inline Texture2D block(int w, int h, Color fill, Color edge) {
    Image im = GenImageColor(w, h, fill);
    ImageDrawRectangleLines(&im, {0, 0, float(w), float(h)}, 2, edge);
    Texture2D t = LoadTextureFromImage(im);
    UnloadImage(im);
    return t;
}

}  // namespace example

#endif  // ORRERY_EXAMPLE_H
