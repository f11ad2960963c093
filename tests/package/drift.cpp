// drift: a square from the store that the arrow keys move, and the debug overlay on F3
//   drift [the shared options: --frames N, --screenshot FILE, ...] [--log] [--leak]
//   --log       "ready" once running, then "x N" each time the square has moved 40 pixels, and
//               "wall left" or "wall right" when it reaches one
//   --leak      loses a little memory, for the tests that show memcheck and the sanitizers see it
#include <raylib.h>

#include <crier/term>
#include <cstdio>
#include <orrery/assets>
#include <orrery/options>
#include <orrery/program>
#include <orrery/scenes/scene>

#include "square.h"

crier::ErrorLevel crier::level(2);

namespace {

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
    const orrery::options o = orrery::options::parse(argc, argv, {"--log", "--leak"});
    if (o.has("--leak")) {
        const int* lost = new int[4];
        std::printf("lost %p\n", static_cast<const void*>(lost));
    }
    drift game;
    game.s.log = o.has("--log");
    return o.run(game);
}
