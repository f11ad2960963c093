// orrery example: input - every key press, click and typed character reaches exactly one
// tick, at any tick rate and any frame rate
//
//   --tickrate N  ticks per second (default 10: far fewer than frames)
//   --fps N       raylib's frame target; 0 for none (default 60)
//   --log[=FILE]  one line per event, on standard output or in FILE: "key K", "char C" (the
//                 code point) and "button B down X Y" / "button B up X Y"
//   --travel      one line on standard output per tick the pointer moved or the wheel
//                 turned in: "move DX DY" and "wheel X Y"
#include <cstdio>
#include <orrery/input>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <string>

#include "example.h"

crier::ErrorLevel crier::level(2);

// Counts what each tick is handed, and shows the totals
struct tally : orrery::nodes::text {
    using text::text;
    bool travel = false;
    long keys = 0, clicks = 0;
    std::string typed;

    void tick() override {
        const orrery::input::events& e = orrery::input::current();
        for (int32_t i = 0; i < e.keycount; i++) {
            if (e.keys[i].action != orrery::input::PRESS) continue;
            keys++;
            orrery::logline("key %d", e.keys[i].key);
        }
        for (int32_t i = 0; i < e.charcount; i++) {
            if (typed.size() > 24) typed.erase(0, 1);
            typed += e.chars[i] < 128 ? char(e.chars[i]) : '?';
            orrery::logline("char %d", e.chars[i]);
        }
        for (int32_t i = 0; i < e.buttoncount; i++) {
            const orrery::input::buttonevent& b = e.buttons[i];
            clicks += b.down ? 0 : 1;
            orrery::logline("button %d %s %d %d", b.button, b.down ? "down" : "up", int(b.at.x), int(b.at.y));
        }
        if (travel && (e.movement.x != 0 || e.movement.y != 0))
            std::printf("move %g %g\n", double(e.movement.x), double(e.movement.y));
        if (travel && (e.wheel.x != 0 || e.wheel.y != 0))
            std::printf("wheel %g %g\n", double(e.wheel.x), double(e.wheel.y));
        if (travel) std::fflush(stdout);
        content =
            "keys: " + std::to_string(keys) + "\nclicks: " + std::to_string(clicks) + "\ntyped: " + typed;
        text::tick();
    }
};

class inputdemo : public orrery::program {
public:
    orrery::scene s;
    tally count{nullptr, orrery::DEFAULT, 30, 40, 0, 0, 20, "keys: 0\nclicks: 0\ntyped: "};

    const char* CONF() override { return "input.tdf"; }
    void boot() override {
        InitWindow(400, 240, "orrery: input");
        SetTargetFPS(60);
        s.clear = Color{20, 40, 60, 255};
        s.nodes = {&count};
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) s.tick();
    }
    void draw() override { s.draw(); }
    void exit() override { s.exit(); }
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--tickrate N", "--travel"});
    inputdemo app;
    app.tickrate = int32_t(o.number("--tickrate", 10, 1));
    app.count.travel = o.has("--travel");
    return example::run(app, o);
}
