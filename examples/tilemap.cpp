// orrery example: tilemap - a level made in Tiled, walked by a box that collides with its solid tiles
//
//   --map FILE      another map (TMX or JSON) to walk
//   --objects TYPE  a gold marker on each of the map's objects of that type, which the box
//                   takes as it walks over it: "took TYPE ID" in the log
//   --log[=FILE]    the box's place each second, "player X Y", on standard output or in FILE
//
// Arrow keys walk. The map is examples/assets/tiled/desert.tmx, one of Tiled's own examples,
// whose rocks and cacti are solid; the camera follows the box and stops at the map's edges
#include <raylib.h>  // Required for: DrawRectangleLinesEx(), DrawText(), KEY_LEFT, ...

#include <cstdio>
#include <orrery/assets>
#include <orrery/input>
#include <orrery/scenes/camera>
#include <orrery/scenes/collision>
#include <orrery/scenes/node2d>
#include <orrery/scenes/objectnodes>
#include <orrery/scenes/scene>
#include <orrery/scenes/tiled>
#include <orrery/tilemap>
#include <string>

#include "example.h"

crier::ErrorLevel crier::level(2);

constexpr int WIDTH = 640, HEIGHT = 360;
constexpr float SPEED = 160;  // Pixels a second

// The box: walks on the arrow keys, swept against the map's solid tiles
struct walker : orrery::nodes::colored {
    const orrery::tilemap* map = nullptr;
    orrery::ticklength tickseconds;  // The running program's

    walker() : colored(Color{230, 60, 60, 255}, 0, 0, 20, 20) {}
    void tick() override {
        Vector2 d{0, 0};
        const float step = SPEED * float(tickseconds);
        if (orrery::input::down(KEY_LEFT)) d.x -= step;
        if (orrery::input::down(KEY_RIGHT)) d.x += step;
        if (orrery::input::down(KEY_UP)) d.y -= step;
        if (orrery::input::down(KEY_DOWN)) d.y += step;
        pos = map->sweep(bounds(), d).pos;
    }
    void draw() override {
        colored::draw();
        DrawRectangleLinesEx(bounds(), 2, Color{60, 10, 10, 255});
    }
};

// Where one of the map's objects is, until the box takes it
struct marker : orrery::nodes::colored {
    explicit marker(Vector2 at) : colored(Color{250, 200, 40, 255}, at.x - 6, at.y - 6, 12, 12) {}
};

// What the view holds, in screen space over the level
struct hud : orrery::nodes::base {
    const orrery::nodes::tiled* tiles = nullptr;
    void draw() override {
        DrawRectangle(8, 8, 230, 26, Color{0, 0, 0, 160});
        DrawText(TextFormat("tiles drawn %lld", static_cast<long long>(tiles->drawncells)), 16, 14, 16,
                 RAYWHITE);
    }
};

class tilemapexample : public orrery::program {
public:
    orrery::scene s;
    orrery::assets store;
    orrery::tilemap map;
    orrery::nodes::tiled tiles;
    walker player;
    orrery::nodes::camera view;
    hud overlay;
    orrery::nodes::objectnodes<marker> markers;
    std::string file, type;
    int64_t ticks = 0;

    const char* CONF() override { return "tilemap.tdf"; }
    void boot() override {
        InitWindow(WIDTH, HEIGHT, "orrery: tilemap");
        SetTargetFPS(60);
        tickrate = 60;
        map.load(file);
        map.bind(store);
        tiles.map = &map;
        tiles.missing = store.placeholder();
        // The first free cell from the middle of the map
        const Rectangle b = map.pixelbounds();
        player.map = &map;
        player.pos = {b.x + b.width / 2, b.y + b.height / 2};
        while (map.solidat(player.pos) && player.pos.x < b.x + b.width) player.pos.x += float(map.tilewidth);
        // Eased after the box's middle, and held inside the map
        view.nodes = {&tiles};
        if (!type.empty())
            markers.make(map, type, view, [](const orrery::mapobject& o) { return marker{o.pos}; });
        view.add(&player);
        view.followed = &player;
        view.aim = {player.size.x / 2, player.size.y / 2};
        view.smoothing = 0.85f;
        view.limits = b;
        view.offset = {WIDTH / 2.0f, HEIGHT / 2.0f};
        view.target = {player.pos.x + view.aim.x, player.pos.y + view.aim.y};
        overlay.tiles = &tiles;
        s.clear = map.background.a > 0 ? map.background : Color{20, 20, 28, 255};
        s.nodes = {&view, &overlay};
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) {
            s.tick();
            markers.each([this](marker& m) {
                if (!orrery::overlaps(player.bounds(), m.bounds())) return;
                orrery::logline("took %s %d", type.c_str(), int(markers.objectid(&m)));
                markers.remove(&m);
            });
            if (++ticks % tickrate == 0) orrery::logline("player %.1f %.1f", player.pos.x, player.pos.y);
        }
    }
    void draw() override { s.draw(); }
    // The map's own textures and the store's go while the window is still open
    void exit() override { s.exit(); }
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--map FILE", "--objects TYPE"});
    tilemapexample app;
    app.file = o.text("--map", "tiled/desert.tmx");  // In assetdir(), where orrery_assets() puts it
    app.type = o.text("--objects", "");
    return example::run(app, o);
}
