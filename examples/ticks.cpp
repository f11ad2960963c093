// orrery example: ticks - ten simulation steps a second, whatever the frame rate
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <string>

#include "example.h"

crier::ErrorLevel crier::level(2);

// A text node that counts the ticks it is given
struct counter : orrery::nodes::text {
    using text::text;
    long ticks = 0;
    void tick() override {
        ticks++;
        content = "ticks: " + std::to_string(ticks) + "\nframes: " + std::to_string(frames);
        text::tick();
    }
    void draw() override {
        frames++;
        text::draw();
    }
    long frames = 0;
};

class ticks : public orrery::program {
public:
    orrery::scene s;
    example::capture shot;

    const char* CONF() override { return "ticks.tdf"; }
    void boot() override {
        InitWindow(320, 160, "orrery: ticks");
        SetTargetFPS(60);
        tickrate = 10;
        s.nodes = {&backdrop, &count, &shot};
        s.boot();
    }
    // Pacing drops what it misses: a slow frame delays the next tick, it never doubles it
    void tick() override {
        if (shouldtick()) s.tick();
    }
    void draw() override { s.draw(); }
    void exit() override { s.exit(); }

private:
    orrery::nodes::colored backdrop{Color{30, 30, 30, 255}, 0, 0, 320, 160};
    counter count{nullptr, orrery::DEFAULT, 40, 50, 0, 0, 20, "ticks: 0\nframes: 0"};
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv);
    ticks app;
    return example::run(app, app.shot, o);
}
