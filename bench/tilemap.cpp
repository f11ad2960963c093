// What a tile map's frame costs: the same 1280 x 720 view of a map of 40 x 23 tiles, all of
// it in view, and of 1,000 x 1,000 tiles, where culling must keep the frame the same
#include <benchmark/benchmark.h>
#include <raylib.h>
#include <rlgl.h>

#include <cstdio>
#include <orrery/scenes/tiled>
#include <orrery/tilemap>
#include <string>

#include "allocations.h"

namespace {

constexpr int VIEWW = 1280, VIEWH = 720, TILE = 32;

// A map of w by h tiles of a 4 x 4 tileset, written as Tiled would and read back
bool makemap(orrery::tilemap& map, int w, int h, const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "w");
    if (f == nullptr) return false;
    std::fprintf(
        f, "<map orientation=\"orthogonal\" width=\"%d\" height=\"%d\" tilewidth=\"%d\" tileheight=\"%d\">\n",
        w, h, TILE, TILE);
    std::fprintf(f,
                 "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"%d\" tileheight=\"%d\" tilecount=\"16\" "
                 "columns=\"4\">",
                 TILE, TILE);
    std::fprintf(f, "<image source=\"bench.png\" width=\"128\" height=\"128\"/></tileset>\n");
    std::fprintf(f, "<layer name=\"ground\" width=\"%d\" height=\"%d\"><data encoding=\"csv\">", w, h);
    for (int i = 0; i < w * h; i++) std::fprintf(f, i ? ",%d" : "%d", 1 + (i * 7) % 16);
    std::fprintf(f, "</data></layer></map>\n");
    (void)std::fclose(f);
    return map.load(file);
}

[[gnu::noinline]] void tilemapframe(orrery::nodes::tiled& node, const RenderTexture2D& target,
                                    Camera2D camera) {
    BeginTextureMode(target);
    ClearBackground(BLACK);
    BeginMode2D(camera);
    node.draw();
    EndMode2D();
    EndTextureMode();
}

// range(0) by range(1) tiles, the camera on the map's middle
void tilemapframeengine(benchmark::State& state) {
    orrery::tilemap map;
    if (!makemap(map, int(state.range(0)), int(state.range(1)), "/tmp/orrery-bench-map.tmx")) {
        state.SkipWithError("cannot write the map");
        return;
    }
    Image sheet = GenImageChecked(128, 128, TILE, TILE, RED, DARKBLUE);
    const Texture2D tex = LoadTextureFromImage(sheet);
    UnloadImage(sheet);
    orrery::nodes::tiled node{&map};
    node.missing = &tex;  // The map's one picture, standing in for its tileset's
    const RenderTexture2D target = LoadRenderTexture(VIEWW, VIEWH);
    const Camera2D camera{{VIEWW / 2.0f, VIEWH / 2.0f},
                          {float(state.range(0) * TILE) / 2, float(state.range(1) * TILE) / 2},
                          0,
                          1};
    tilemapframe(node, target, camera);
    const size_t before = allocations();
    for (auto _ : state) tilemapframe(node, target, camera);
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(allocations() - before) / double(state.iterations()));
    state.counters["tiles_drawn"] = double(node.drawncells);
    UnloadRenderTexture(target);
    UnloadTexture(tex);
}

}  // namespace

BENCHMARK(tilemapframeengine)->Args({40, 23})->Args({1000, 1000});
