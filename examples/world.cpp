// orrery example: world - a map bigger than the window: 128 x 128 tiles held still as scenery
// and 10,000 slimes under a camera that follows the player, all drawn between ticks, a HUD over
// it, a pause menu, all drawn at a fixed 480 x 270 into a window that may be resized
//
//   arrow keys    move the player; the camera follows, inside the map's edges
//   mouse wheel   zoom in and out
//   P             pause and show the menu (its button resumes), or resume
//   --log[=FILE]  on standard output, or in FILE, a line "camera X Y zoom Z" whenever the
//                 camera moves, and one "drawn D culled C" whenever the frame's counts change,
//                 "paused" and "resumed", and "click X Y" for each press, in the 480 x 270
//                 screen's pixels
//   --integer     whole-number scaling only
//   --overlay     the debug overlay from the start, F3 to hide it and show it again, whatever
//                 the build (it is on by itself only where NDEBUG is not defined)
#include <raylib.h>

#include <cmath>
#include <cstdio>
#include <orrery/input>
#include <orrery/random>
#include <orrery/scenes/camera>
#include <orrery/scenes/group>
#include <orrery/scenes/scene>
#include <orrery/scenes/scenery>
#include <orrery/scenes/sprite>
#include <orrery/scenes/widgets>
#include <orrery/view>
#include <string>
#include <vector>

#include "example.h"

crier::ErrorLevel crier::level(2);

namespace {

namespace input = orrery::input;
namespace nodes = orrery::nodes;

constexpr int TILE = 16;               // Pixels a tile
constexpr int TILES = 128;             // Tiles across and down
constexpr float WORLD = TILE * TILES;  // The map's width and height, world units
constexpr int SLIMES = 10000;
constexpr float SPEED = 150;  // The player's, world units a second

// A tile of grass with a few darker blades, drawn in code
Texture2D maketile() {
    Image im = GenImageColor(TILE, TILE, Color{70, 140, 60, 255});
    orrery::random rng(7);
    for (int i = 0; i < 12; i++) {
        const int x = rng.between(0, TILE - 1), y = rng.between(1, TILE - 1);
        ImageDrawPixel(&im, x, y, Color{50, 110, 45, 255});
        ImageDrawPixel(&im, x, y - 1, Color{60, 125, 50, 255});
    }
    ImageDrawRectangleLines(&im, {0, 0, TILE, TILE}, 1, Color{64, 132, 56, 255});
    Texture2D t = LoadTextureFromImage(im);
    UnloadImage(im);
    return t;
}

// A round blob with a highlight, in one colour
Texture2D makeblob(Color c, int size) {
    Image im = GenImageColor(size, size, BLANK);
    ImageDrawCircle(&im, size / 2, size / 2, size / 2 - 1, c);
    ImageDrawCircle(&im, size / 3, size / 3, size / 8 + 1, Color{255, 255, 255, 200});
    Texture2D t = LoadTextureFromImage(im);
    UnloadImage(im);
    return t;
}

// A slime wanders in a straight line and turns back at the map's edges
struct slime : nodes::sprite {
    Vector2 velocity{0, 0};  // World units a tick

    void tick() override {
        sprite::tick();  // Where it draws from, between this tick and the next
        pos.x += velocity.x;
        pos.y += velocity.y;
        if (pos.x < 0 || pos.x > WORLD - size.x) velocity.x = -velocity.x;
        if (pos.y < 0 || pos.y > WORLD - size.y) velocity.y = -velocity.y;
    }
};

// The player: the arrow keys move it, held
struct player : nodes::sprite {
    void tick() override {
        sprite::tick();
        const float step = SPEED * float(tickseconds);
        pos.x += step * float(int(input::down(KEY_RIGHT)) - int(input::down(KEY_LEFT)));
        pos.y += step * float(int(input::down(KEY_DOWN)) - int(input::down(KEY_UP)));
        pos.x = pos.x < 0 ? 0 : pos.x > WORLD - size.x ? WORLD - size.x : pos.x;
        pos.y = pos.y < 0 ? 0 : pos.y > WORLD - size.y ? WORLD - size.y : pos.y;
    }
};

}  // namespace

class world : public orrery::program {
public:
    orrery::scene s;
    orrery::view screen{480, 270};

    const char* CONF() override { return "world.tdf"; }
    void boot() override {
        SetConfigFlags(FLAG_WINDOW_RESIZABLE | FLAG_WINDOW_HIGHDPI);
        InitWindow(960, 540, "orrery: world");
        SetTargetFPS(60);
        tile = maketile();
        green = makeblob(Color{130, 90, 220, 255}, 10);
        hero = makeblob(Color{240, 200, 60, 255}, 14);

        tiles.resize(size_t(TILES) * TILES);
        for (size_t i = 0; i < tiles.size(); i++) {
            tiles[i] = nodes::sprite(&tile, float(i % TILES) * TILE, float(i / TILES) * TILE);
            ground.nodes.push_back(&tiles[i]);
        }
        // The ground never moves: a frame draws the tiles in view, found in its grid
        cam.nodes.push_back(&ground);
        orrery::random rng(1);
        slimes.resize(SLIMES);
        for (slime& sl : slimes) {
            sl.texture = &green;
            sl.size = {10, 10};
            sl.pos = {rng.uniform(0, WORLD - 10), rng.uniform(0, WORLD - 10)};
            sl.velocity = {rng.uniform(-0.6f, 0.6f), rng.uniform(-0.6f, 0.6f)};
            cam.nodes.push_back(&sl);
        }
        me.texture = &hero;
        me.size = {14, 14};
        me.pos = {WORLD / 2, WORLD / 2};
        cam.nodes.push_back(&me);

        cam.offset = {240, 135};
        cam.followed = &me;
        cam.aim = {7, 7};
        cam.deadzone = {64, 36};
        cam.smoothing = 0.85f;
        cam.limits = Rectangle{0, 0, WORLD, WORLD};
        cam.target = {WORLD / 2 + 7, WORLD / 2 + 7};

        hud.nodes = {&backing, &counts, &where};
        counts.txc = where.txc = RAYWHITE;
        counts.fs = where.fs = 10;
        menu.nodes = {&veil, &title, &resume};
        menu.hidden = true;
        title.fs = 20;
        title.txc = RAYWHITE;
        resume.fs = 10;
        resume.onclick = [this] { pause(false); };

        s.view = &screen;
        s.clear = Color{20, 24, 30, 255};
        s.nodes = {&cam, &hud, &menu};
        s.boot();
    }
    void tick() override {
        // Each tick's lines in the order it made them: its presses, where the camera went,
        // then a pause or resume, which the camera's next tick shows
        for (int32_t n = dueticks(); n > 0; n--) {
            s.tick();
            const input::events& e = input::current();
            for (int32_t i = 0; i < e.buttoncount; i++) {
                if (e.buttons[i].down)
                    orrery::logline("click %.0f %.0f", double(e.buttons[i].at.x), double(e.buttons[i].at.y));
            }
            std::snprintf(line, sizeof line, "camera %.0f %.0f zoom %.2f", double(cam.target.x),
                          double(cam.target.y), double(cam.zoom));
            where.content = line;
            say(where.content, lastwhere);
            if (input::pressed(KEY_P)) pause(!cam.paused);
            const float wheel = e.wheel.y;
            if (wheel != 0 && !cam.paused) {
                const float z = cam.zoom * std::pow(1.25f, wheel);
                cam.zoom = z < 0.25f ? 0.25f : z > 4 ? 4 : z;
            }
            say(cam.paused ? "paused" : "resumed", lastpause);
        }
    }
    void draw() override {
        s.draw();
        // The counts of the frame just drawn, shown in the next: the scenery's tiles among them
        std::snprintf(line, sizeof line, "drawn %lld culled %lld", static_cast<long long>(nodes::FRAME.drawn),
                      static_cast<long long>(nodes::FRAME.culled));
        counts.content = line;
        say(counts.content, lastcounts);
    }
    void exit() override {
        s.exit();
        UnloadTexture(tile);
        UnloadTexture(green);
        UnloadTexture(hero);
    }

private:
    Texture2D tile{}, green{}, hero{};
    std::vector<nodes::sprite> tiles;
    nodes::scenery ground;
    std::vector<slime> slimes;
    player me;
    nodes::camera cam;
    nodes::group hud, menu;
    nodes::colored backing{Color{0, 0, 0, 150}, 0, 0, 480, 16};
    nodes::label counts{nullptr, 6, 0, 200, 16, ""},
        where{nullptr, 220, 0, 254, 16, "", nodes::alignment::RIGHT};
    nodes::colored veil{Color{0, 0, 0, 120}, 0, 0, 480, 270};
    nodes::label title{nullptr, 0, 90, 480, 30, "Paused", nodes::alignment::CENTER};
    nodes::button resume{nullptr, 190, 140, 100, 24, "Resume"};
    char line[64] = "";
    std::string lastwhere, lastcounts, lastpause = "resumed";

    // The world stands still under the menu
    void pause(bool on) {
        cam.paused = on;
        menu.hidden = !on;
    }

    // A line of the log when it is not the one said last; without a log, nothing to compare
    static void say(const std::string& now, std::string& last) {
        if (orrery::gamelog() == nullptr || now == last) return;
        last = now;
        orrery::logline("%s", now.c_str());
    }
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--integer", "--overlay"});
    world app;
    app.tickrate = 60;
    app.screen.integer = o.has("--integer");
    if (o.has("--overlay")) app.debugoverlay.enabled = app.debugoverlay.shown = true;
    app.debugoverlay.at = {8, 40};  // Below the HUD
    return example::run(app, o);
}
