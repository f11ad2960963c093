// orrery example: shapes - a coloured rectangle, a texture and the same texture tinted
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>

#include "example.h"

crier::ErrorLevel crier::level(2);

class shapes : public orrery::program {
public:
    orrery::scene s;
    // Nodes can live anywhere; here they are members, so they go when the program does
    orrery::nodes::colored red{Color{230, 41, 55, 255}, 24, 36, 128, 128};
    orrery::nodes::textured plain{nullptr, 176, 36, 128, 128};
    orrery::nodes::tinted blue{nullptr, Color{0, 121, 241, 255}, 328, 36, 128, 128};

    const char* CONF() override { return "shapes.tdf"; }
    void boot() override {
        InitWindow(480, 200, "orrery: shapes");
        SetTargetFPS(60);
        // Textures made in code; each node owns its Texture2D record, not the GPU texture
        Image checks = GenImageChecked(128, 128, 16, 16, WHITE, DARKGRAY);
        checker = LoadTextureFromImage(checks);
        UnloadImage(checks);
        plain.texture = new Texture2D(checker);
        blue.texture = new Texture2D(checker);
        s.nodes = {&red, &plain, &blue};
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) s.tick();
    }
    void draw() override { s.draw(); }
    // The nodes' exits delete their records; the GPU texture behind them is ours to unload
    void exit() override {
        s.exit();
        UnloadTexture(checker);
    }

private:
    Texture2D checker{};
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv);
    shapes app;
    return example::run(app, o);
}
