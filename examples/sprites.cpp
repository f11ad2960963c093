// orrery example: sprites - one sheet from the asset store, walking, turning, scaled and flipped
//
//   --missing  the crate asks for a file that does not exist, and shows the placeholder
//
// The sheet is examples/assets/sheet.png, drawn by examples/assets/makesheet.py
#include <cmath>
#include <orrery/assets>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <string>

#include "example.h"

crier::ErrorLevel crier::level(2);

// Walks right across the window at a fixed speed, the sheet's first row playing
struct walker : orrery::nodes::sprite {
    using sprite::sprite;
    void tick() override {
        pos.x += 40 * static_cast<float>(tickseconds);  // 40 pixels a second
        if (pos.x > 480) pos.x = -size.x;
        sprite::tick();
    }
};

// A quarter turn a second
struct spinner : orrery::nodes::sprite {
    using sprite::sprite;
    void tick() override { rotation = std::fmod(rotation + 90 * static_cast<float>(tickseconds), 360.0f); }
};

class sprites : public orrery::program {
public:
    orrery::scene s;
    orrery::assets store;
    bool missing = false;

    const char* CONF() override { return "sprites.tdf"; }
    void boot() override {
        InitWindow(480, 240, "orrery: sprites");
        SetTargetFPS(60);
        tickrate = 60;
        // In orrery::assetdir(), put there by examples/CMakeLists.txt: the same name everywhere
        const Texture2D* sheet = store.texture("sheet.png");
        // Asked for again, the sheet is the same texture: loaded once, freed once
        const Texture2D* again = store.texture("sheet.png");
        if (again == sheet) crier::success("sheet.png asked for twice: one texture, id %u", sheet->id);

        walk.texture = sheet;
        walk.columns = 4;
        walk.rows = 2;
        walk.frames = 4;  // The first row
        walk.fps = 8;
        turn.texture = sheet;
        turn.source = cell(0, 1);
        crate.texture = missing ? store.texture("missing.png") : again;
        crate.source = cell(1, 1);
        crate.flipx = true;
        gem.texture = again;
        gem.source = cell(2, 1);

        s.clear = Color{40, 44, 52, 255};
        s.nodes = {&walk, &turn, &crate, &gem};
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) s.tick();
    }
    void draw() override { s.draw(); }
    // orrery::run closes the window after exit(): clear the store while its textures can still be freed
    void exit() override { s.exit(); }

private:
    static Rectangle cell(int column, int row) { return {float(column * 32), float(row * 32), 32, 32}; }

    walker walk{nullptr, 0, 160, 64, 64};
    spinner turn{nullptr, 40, 40, 64, 64};
    orrery::nodes::sprite crate{nullptr, 200, 40, 96, 96};  // Three times its size, mirrored
    orrery::nodes::sprite gem{nullptr, 360, 60};            // At its own size
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--missing"});
    sprites app;
    app.missing = o.has("--missing");
    return example::run(app, o);
}
