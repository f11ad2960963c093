// orrery example: tilemap - a level made in Tiled, walked by a box that collides with its solid tiles
//
//   --map FILE  another map (TMX or JSON) to walk
//   --log       prints the box's place each second: "player X Y"
//
// Arrow keys walk. The map is examples/assets/tiled/desert.tmx, one of Tiled's own examples,
// whose rocks and cacti are solid; the camera follows the box and stops at the map's edges
#include <raylib.h>   // Required for: BeginMode2D(), DrawRectangleRec(), DrawText()
#include <raymath.h>  // Required for: Vector2Lerp(), Clamp()

#include <cstdio>
#include <orrery/assets>
#include <orrery/input>
#include <orrery/scenes/scene>
#include <orrery/scenes/tiled>
#include <orrery/tilemap>
#include <string>

#include "example.h"

crier::ErrorLevel crier::level(2);

constexpr int WIDTH = 640, HEIGHT = 360;
constexpr float SPEED = 160;  // Pixels a second

// The map and the box, drawn through the camera
struct level : orrery::nodes::node {
    orrery::tilemap* map = nullptr;
    orrery::nodes::tiled tiles;
    Rectangle box{0, 0, 20, 20};
    Camera2D camera{{WIDTH / 2.0f, HEIGHT / 2.0f}, {0, 0}, 0, 1};
    double tickseconds = 1.0 / 60;

    void boot() override {
        tiles.map = map;
        tiles.tickseconds = tickseconds;
        // The first free cell from the middle of the map
        const Rectangle b = map->pixelbounds();
        box.x = b.x + b.width / 2, box.y = b.y + b.height / 2;
        while (map->solidat({box.x, box.y}) && box.x < b.x + b.width) box.x += float(map->tilewidth);
        camera.target = {box.x + box.width / 2, box.y + box.height / 2};
    }
    void tick() override {
        tiles.tick();
        Vector2 d{0, 0};
        const float step = SPEED * float(tickseconds);
        if (orrery::input::down(KEY_LEFT)) d.x -= step;
        if (orrery::input::down(KEY_RIGHT)) d.x += step;
        if (orrery::input::down(KEY_UP)) d.y -= step;
        if (orrery::input::down(KEY_DOWN)) d.y += step;
        const orrery::mapsweep s = map->sweep(box, d);
        box.x = s.pos.x, box.y = s.pos.y;
        // Eased toward the box, then held inside the map
        camera.target = Vector2Lerp(camera.target, {box.x + box.width / 2, box.y + box.height / 2}, 0.15f);
        const Rectangle b = map->pixelbounds();
        camera.target.x = Clamp(camera.target.x, b.x + WIDTH / 2.0f,
                                std::max(b.x + WIDTH / 2.0f, b.x + b.width - WIDTH / 2.0f));
        camera.target.y = Clamp(camera.target.y, b.y + HEIGHT / 2.0f,
                                std::max(b.y + HEIGHT / 2.0f, b.y + b.height - HEIGHT / 2.0f));
    }
    void draw() override {
        BeginMode2D(camera);
        tiles.draw();
        DrawRectangleRec(box, Color{230, 60, 60, 255});
        DrawRectangleLinesEx(box, 2, Color{60, 10, 10, 255});
        EndMode2D();
    }
    void exit() override {}
};

// What the view holds, in screen space over the level
struct hud : orrery::nodes::node {
    const level* world = nullptr;
    void boot() override {}
    void tick() override {}
    void draw() override {
        DrawRectangle(8, 8, 230, 26, Color{0, 0, 0, 160});
        DrawText(TextFormat("tiles drawn %lld", static_cast<long long>(world->tiles.drawncells)), 16, 14, 16,
                 RAYWHITE);
    }
    void exit() override {}
};

class tilemapexample : public orrery::program {
public:
    orrery::scene s;
    example::capture shot;
    orrery::assets store;
    orrery::tilemap map;
    level world;
    hud overlay;
    std::string file;
    bool log = false;
    int64_t ticks = 0;

    const char* CONF() override { return "tilemap.tdf"; }
    void boot() override {
        InitWindow(WIDTH, HEIGHT, "orrery: tilemap");
        SetTargetFPS(60);
        tickrate = 60;
        map.load(file);
        map.bind(store);
        world.map = &map;
        world.tiles.missing = store.placeholder();
        world.tickseconds = tickseconds();
        overlay.world = &world;
        s.clear = map.background.a > 0 ? map.background : Color{20, 20, 28, 255};
        s.nodes = {&world, &overlay, &shot};
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) {
            s.tick();
            if (log && ++ticks % tickrate == 0) std::printf("player %.1f %.1f\n", world.box.x, world.box.y);
        }
    }
    void draw() override { s.draw(); }
    // The map's own textures and the store's go while the window is still open
    void exit() override {
        s.exit();
        map.unbind();
        store.clear();
    }
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--map FILE", "--log"});
    tilemapexample app;
    app.file = o.text("--map", std::string(ORRERY_ASSETDIR) + "/tiled/desert.tmx");
    app.log = o.has("--log");
    return example::run(app, app.shot, o);
}
