// drift: a square from the store that the arrow keys move, and the debug overlay on F3
//   drift [--frames N] [--log]
//   --frames N  stop after N frames (default: until the window closes)
//   --log       "ready" once running, then "x N" each time the square has moved 40 pixels, and
//               "wall left" or "wall right" when it reaches one
#include <raylib.h>

#include <crier/term>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <orrery/assets>
#include <orrery/input>
#include <orrery/loop>
#include <orrery/program>
#include <orrery/scenes/scene>

crier::ErrorLevel crier::level(2);

namespace {

namespace input = orrery::input;

constexpr float STEP = 4;  // Pixels a tick while an arrow key is held

struct square : orrery::nodes::node {
    const Texture2D* texture = nullptr;
    float x = 152;
    bool log = false;

    void boot() override {
        if (log) std::printf("ready\n");
    }
    void tick() override {
        const float was = x;
        if (input::keyheld(KEY_RIGHT)) x += STEP;
        if (input::keyheld(KEY_LEFT)) x -= STEP;
        x = x < 0 ? 0 : x > 304 ? 304 : x;
        if (log && static_cast<int>(was) / 40 != static_cast<int>(x) / 40)
            std::printf("x %d\n", static_cast<int>(x));
        if (log && was != x && (x == 0 || x == 304)) std::printf("wall %s\n", x == 0 ? "left" : "right");
        std::fflush(stdout);
    }
    void draw() override { DrawTexture(*texture, static_cast<int>(x), 112, WHITE); }
    void exit() override {}
};

struct drift : orrery::program {
    orrery::assets store;
    square s;
    long frames = -1;

    const char* CONF() override { return "drift"; }
    void boot() override {
        InitWindow(320, 240, "drift");
        tickrate = 60;
        s.texture = store.texture("square.png");
        debugoverlay.store = &store;
        auto* scn = new orrery::scene;
        scn->clear = {24, 28, 40, 255};
        scn->add(&s);
        changescene(scn);
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) currentscene->tick();
    }
    void draw() override {
        currentscene->draw();
        if (frames > 0 && --frames == 0) quit = true;
    }
    void exit() override { currentscene->exit(); }
};

}  // namespace

int main(int argc, char** argv) {
    drift game;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--log") == 0) {
            game.s.log = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc && std::atol(argv[i + 1]) > 0) {
            game.frames = std::atol(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: drift [--frames N] [--log]\n");
            return 2;
        }
    }
    return orrery::run(game);
}
