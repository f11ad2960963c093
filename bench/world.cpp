// What a camera, its culling and a virtual screen cost beyond raylib: each engine case beside
// raw raylib doing the same, in the window engine.cpp's main opens
#include <benchmark/benchmark.h>
#include <raylib.h>

#include <orrery/random>
#include <orrery/scenes/camera>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <orrery/view>
#include <vector>

#include "allocations.h"
#include "warm.h"

namespace {

constexpr float SIDE = 8;  // Every sprite's width and height
const Color tint{200, 80, 40, 255};

// An 8 by 8 texture, drawn once so no counted frame pays for the driver's first textured draw
Texture2D maketexture() { return warmtexture(GenImageChecked(8, 8, 4, 4, tint, WHITE)); }

// A world a hundred times the window's area, so about 1% of what is spread over it shows
std::vector<Vector2> spread(int n) {
    orrery::random rng(3);
    const float w = float(GetScreenWidth()) * 10, h = float(GetScreenHeight()) * 10;
    std::vector<Vector2> at;
    at.reserve(size_t(n));
    for (int i = 0; i < n; i++) at.push_back({rng.uniform(0, w - SIDE), rng.uniform(0, h - SIDE)});
    return at;
}

// The camera over the middle of that world
Camera2D middle() {
    const float w = float(GetScreenWidth()), h = float(GetScreenHeight());
    return {{w / 2, h / 2}, {w * 5, h * 5}, 0, 1};
}

void lookthrough(orrery::nodes::camera& c, const Camera2D& lens) {
    c.offset = lens.offset;
    c.target = lens.target;
    c.rotation = lens.rotation;
    c.zoom = lens.zoom;
}

// Each frame is a function of its own, so callgrind can count one
[[gnu::noinline]] void worldengineframe(orrery::scene& s) { s.draw(); }

// The counts of a steady frame's allocations, set on the case
void countallocations(benchmark::State& state, orrery::scene& s) {
    s.draw();  // A first frame, outside the function counted
    const size_t before = allocations();
    for (auto _ : state) worldengineframe(s);
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(allocations() - before) / double(state.iterations()));
}

// 1. A frame of a world of N sprites, about 1% of them in view
void cullframeengine(benchmark::State& state) {
    const Texture2D t = maketexture();
    std::vector<orrery::nodes::sprite> sprites;
    sprites.reserve(size_t(state.range(0)));
    orrery::nodes::camera cam;
    lookthrough(cam, middle());
    for (const Vector2& p : spread(int(state.range(0)))) {
        sprites.emplace_back(&t, p.x, p.y, SIDE, SIDE);
        cam.nodes.push_back(&sprites.back());
    }
    orrery::scene s;
    s.nodes = {&cam};
    countallocations(state, s);
    state.counters["drawn"] = cam.drawn;
    UnloadTexture(t);
}

// As a sprite draws itself, pivot at the centre
void drawone(const Texture2D& t, Vector2 p) {
    const Rectangle source{0, 0, float(t.width), float(t.height)};
    DrawTexturePro(t, source, {p.x + SIDE / 2, p.y + SIDE / 2, SIDE, SIDE}, {SIDE / 2, SIDE / 2}, 0, WHITE);
}

// The loop a user writes first: every sprite drawn, the GPU left to clip
[[gnu::noinline]] void rawnaivecullframe(const Texture2D& t, const Camera2D& lens,
                                         const std::vector<Vector2>& at) {
    ClearBackground(BLANK);
    BeginDrawing();
    BeginMode2D(lens);
    for (const Vector2& p : at) drawone(t, p);
    EndMode2D();
    EndDrawing();
}

void cullframenaive(benchmark::State& state) {
    const Texture2D t = maketexture();
    const std::vector<Vector2> at = spread(int(state.range(0)));
    const Camera2D lens = middle();
    for (auto _ : state) rawnaivecullframe(t, lens, at);
    UnloadTexture(t);
}

// The same with a visibility test by hand: the world's box the screen shows
[[gnu::noinline]] void rawcullframe(const Texture2D& t, const Camera2D& lens,
                                    const std::vector<Vector2>& at) {
    ClearBackground(BLANK);
    BeginDrawing();
    const Vector2 corner = GetScreenToWorld2D({0, 0}, lens);
    const Rectangle view{corner.x, corner.y, float(GetScreenWidth()) / lens.zoom,
                         float(GetScreenHeight()) / lens.zoom};
    BeginMode2D(lens);
    for (const Vector2& p : at)
        if (CheckCollisionRecs(view, {p.x, p.y, SIDE, SIDE})) drawone(t, p);
    EndMode2D();
    EndDrawing();
}

void cullframeraw(benchmark::State& state) {
    const Texture2D t = maketexture();
    const std::vector<Vector2> at = spread(int(state.range(0)));
    const Camera2D lens = middle();
    for (auto _ : state) rawcullframe(t, lens, at);
    UnloadTexture(t);
}

// 2. A frame of N sprites all in view through a camera, its culling off: the camera alone
std::vector<Vector2> inview(int n) {
    std::vector<Vector2> at;
    at.reserve(size_t(n));
    for (int i = 0; i < n; i++)
        at.push_back({float((i * 37) % (GetScreenWidth() - 8)), float((i * 53) % (GetScreenHeight() - 8))});
    return at;
}

const Camera2D TURNED{{320, 240}, {300, 250}, 10, 1.5f};

void cameraframeengine(benchmark::State& state) {
    const Texture2D t = maketexture();
    std::vector<orrery::nodes::sprite> sprites;
    sprites.reserve(size_t(state.range(0)));
    orrery::nodes::camera cam;
    lookthrough(cam, TURNED);
    cam.culling = false;
    for (const Vector2& p : inview(int(state.range(0)))) {
        sprites.emplace_back(&t, p.x, p.y, SIDE, SIDE);
        cam.nodes.push_back(&sprites.back());
    }
    orrery::scene s;
    s.nodes = {&cam};
    countallocations(state, s);
    UnloadTexture(t);
}

[[gnu::noinline]] void rawcameraframe(const Texture2D& t, const std::vector<Vector2>& at) {
    ClearBackground(BLANK);
    BeginDrawing();
    BeginMode2D(TURNED);
    for (const Vector2& p : at) drawone(t, p);
    EndMode2D();
    EndDrawing();
}

void cameraframeraw(benchmark::State& state) {
    const Texture2D t = maketexture();
    const std::vector<Vector2> at = inview(int(state.range(0)));
    for (auto _ : state) rawcameraframe(t, at);
    UnloadTexture(t);
}

// 3. A frame of N rectangles on a 320 x 180 virtual screen, letterboxed into the window
void letterboxframeengine(benchmark::State& state) {
    std::vector<orrery::nodes::colored> boxes;
    boxes.reserve(size_t(state.range(0)));
    orrery::scene s;
    orrery::view v(320, 180);
    s.view = &v;
    for (int i = 0; i < state.range(0); i++) {
        boxes.emplace_back(tint, float((i * 37) % 316), float((i * 53) % 176), 4, 4);
        s.nodes.push_back(&boxes.back());
    }
    countallocations(state, s);
}

[[gnu::noinline]] void rawletterboxframe(const RenderTexture2D& target, const std::vector<Vector2>& at) {
    ClearBackground(BLANK);
    BeginDrawing();
    BeginTextureMode(target);
    ClearBackground(BLANK);
    for (const Vector2& p : at) DrawRectangle(int(p.x), int(p.y), 4, 4, tint);
    EndTextureMode();
    ClearBackground(BLACK);
    const float scale = float(GetScreenWidth()) / 320 < float(GetScreenHeight()) / 180
                            ? float(GetScreenWidth()) / 320
                            : float(GetScreenHeight()) / 180;
    const float w = 320 * scale, h = 180 * scale;
    const Rectangle to{(float(GetScreenWidth()) - w) / 2, (float(GetScreenHeight()) - h) / 2, w, h};
    DrawTexturePro(target.texture, {0, 0, 320, -180}, to, {0, 0}, 0, WHITE);
    EndDrawing();
}

void letterboxframeraw(benchmark::State& state) {
    const RenderTexture2D target = LoadRenderTexture(320, 180);
    std::vector<Vector2> at;
    for (int i = 0; i < state.range(0); i++) at.push_back({float((i * 37) % 316), float((i * 53) % 176)});
    for (auto _ : state) rawletterboxframe(target, at);
    UnloadRenderTexture(target);
}

}  // namespace

BENCHMARK(cullframeengine)->Arg(100000);
BENCHMARK(cullframeraw)->Arg(100000);
BENCHMARK(cullframenaive)->Arg(100000);
BENCHMARK(cameraframeengine)->Arg(1000);
BENCHMARK(cameraframeraw)->Arg(1000);
BENCHMARK(letterboxframeengine)->Arg(1000);
BENCHMARK(letterboxframeraw)->Arg(1000);
