// drift's rules: a square the arrow keys move between two walls
#ifndef DRIFT_SQUARE
#define DRIFT_SQUARE

#include <raylib.h>  // Required for: Texture2D

#include <orrery/scenes/nodes>  // Required for: orrery::nodes::node

constexpr float STEP = 4;  // Pixels a tick while an arrow key is held
constexpr float RIGHTWALL = 304;

// Where the square is after a tick of held keys, between the walls
float moved(float x, bool left, bool right);

struct square : orrery::nodes::node {
    const Texture2D* texture = nullptr;
    float x = 152;
    bool log = false;

    void boot() override;
    void tick() override;
    void draw() override;
    void exit() override {}
};

#endif  // DRIFT_SQUARE
