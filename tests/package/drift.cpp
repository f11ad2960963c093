// drift: a square from the store that the arrow keys move, and the debug overlay on F3
//   drift [the shared options: --frames N, --screenshot FILE, ...] [--log]
//   --log       "ready" once running, then "x N" each time the square has moved 40 pixels, and
//               "wall left" or "wall right" when it reaches one
#include <raylib.h>

#include <crier/term>
#include <cstdio>
#include <orrery/assets>
#include <orrery/input>
#include <orrery/options>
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
    void draw() override { currentscene->draw(); }
    void exit() override { currentscene->exit(); }
};

}  // namespace

int main(int argc, char** argv) {
    const orrery::options o = orrery::options::parse(argc, argv, {"--log"});
    drift game;
    game.s.log = o.has("--log");
    return o.run(game);
}
