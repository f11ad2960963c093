// Frames counted one case at a time, for callgrind and the clock: empty, bunnymark, batch,
// text and Breakout frames beside raw raylib's. It builds against older trees of the engine
// too, so a case's cost today can be set beside its cost before a change.
//   orrery-frames CASE FRAMES   runs FRAMES frames of CASE, each inside countedframe(), and
//                               prints the median time and the allocations of a frame
#include <raylib.h>

#include <algorithm>
#include <chrono>
#include <crier/term>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <orrery/assets>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <string>
#include <vector>
#if __has_include(<orrery/scenes/batch>)  // An older tree has no batch node
#include <orrery/scenes/batch>
#endif
#if __has_include(<orrery/scenes/scenery>)  // Nor scenery
#include <cmath>
#include <orrery/scenes/camera>
#include <orrery/scenes/scenery>
#endif

#include "allocations.h"
#include "game.h"
#include "warm.h"

crier::ErrorLevel crier::level(0);

#if __has_include(<orrery/render>)
#include <orrery/render>
#endif
namespace orrery {
// An older tree's windows always have raylib's depth buffer: there, asking changes nothing. Where
// the engine has its own, that one is the better match and is taken
template <typename = void>
void windowdepth(bool) {}
}  // namespace orrery

namespace {

constexpr int WIDTH = 800, HEIGHT = 450;
constexpr const char* LABELFONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Each frame runs inside this, so callgrind can count frames alone
[[gnu::noinline]] void countedframe(const std::function<void()>& frame) { frame(); }

// A 32 by 32 sprite, drawn once so that no counted frame pays for the first textured draw
Texture2D makebunny() {
    return warmtexture(GenImageGradientRadial(32, 32, 0.2f, {240, 240, 250, 255}, {120, 90, 200, 255}));
}

// Where bunny i starts and how fast it goes: spread over the window, every one moving
Vector2 startof(int i) { return {float((i * 37) % (WIDTH - 32)), float((i * 53) % (HEIGHT - 32))}; }
Vector2 speedof(int i) { return {float(i % 7) - 3.0f + 0.5f, float(i % 5) - 2.0f + 0.25f}; }

// One step of a bunny, bouncing off the window's edges
void step(Vector2& at, Vector2& v) {
    at.x += v.x;
    at.y += v.y;
    if (at.x < 0 || at.x > WIDTH - 32) v.x = -v.x;
    if (at.y < 0 || at.y > HEIGHT - 32) v.y = -v.y;
}

struct bunny : orrery::nodes::sprite {
    Vector2 v{0, 0};
    bunny(const Texture2D* t, Vector2 at, Vector2 speed) : sprite(t, at.x, at.y), v(speed) {}
    void tick() override { step(pos, v); }
};

struct running {
    std::function<void()> frame;
    std::function<void()> finish;
};

// The bunnymark as sprite nodes: each a node that moves itself in its tick
running bunnymarkengine(int n) {
    auto t = std::make_shared<Texture2D>(makebunny());
    auto bunnies = std::make_shared<std::vector<bunny>>();
    auto s = std::make_shared<orrery::scene>();
    bunnies->reserve(size_t(n));
    for (int i = 0; i < n; i++) s->nodes.push_back(&bunnies->emplace_back(t.get(), startof(i), speedof(i)));
    return {[s] {
                s->tick();
                s->draw();
            },
            [t, bunnies, s] { UnloadTexture(*t); }};
}

// The same by hand: the raw DrawTexturePro() loop a sprite node stands for
running bunnymarkraw(int n) {
    auto t = std::make_shared<Texture2D>(makebunny());
    struct one {
        Vector2 at, v;
    };
    auto bunnies = std::make_shared<std::vector<one>>();
    for (int i = 0; i < n; i++) bunnies->push_back({startof(i), speedof(i)});
    return {
        [t, bunnies] {
            for (one& b : *bunnies) step(b.at, b.v);
            ClearBackground(BLANK);
            BeginDrawing();
            for (const one& b : *bunnies)
                DrawTexturePro(*t, {0, 0, 32, 32}, {b.at.x + 16, b.at.y + 16, 32, 32}, {16, 16}, 0, WHITE);
            EndDrawing();
        },
        [t] { UnloadTexture(*t); }};
}

#if __has_include(<orrery/scenes/batch>)
// The bunnymark as one batch node, the program moving its sprites
// opaque: the batch told that the bunny, which is, is opaque
running batchmarkengine(int n, bool opaque) {
    auto t = std::make_shared<Texture2D>(makebunny());
    auto b = std::make_shared<orrery::nodes::batch>(t.get());
    b->opaque = opaque;
    auto v = std::make_shared<std::vector<Vector2>>();
    auto s = std::make_shared<orrery::scene>();
    for (int i = 0; i < n; i++) {
        b->sprites.push_back({startof(i)});
        v->push_back(speedof(i));
    }
    s->nodes = {b.get()};
    return {[s, b, v] {
                for (size_t i = 0; i < b->sprites.size(); i++) step(b->sprites[i].pos, (*v)[i]);
                s->tick();
                s->draw();
            },
            [t, b, v, s] { UnloadTexture(*t); }};
}
#endif

#if __has_include(<orrery/scenes/scenery>)
// A world of n 8 by 8 sprites, spread a hundred windows wide for 100,000 and as thick for more,
// so about 1% of 100,000 shows and the same number at any n; the view scrolls a pixel a frame
constexpr float WORLDSIDE = 8;

Vector2 worldsize(int n) {
    const float k = 10 * std::sqrt(float(n) / 100000);
    return {WIDTH * k, HEIGHT * k};
}

std::vector<Vector2> worldspread(int n) {
    const Vector2 size = worldsize(n);
    uint64_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return float(seed >> 40) / float(1 << 24);
    };
    std::vector<Vector2> at;
    at.reserve(size_t(n));
    for (int i = 0; i < n; i++) {
        const float x = next() * (size.x - WORLDSIDE), y = next() * (size.y - WORLDSIDE);
        at.push_back({x, y});
    }
    return at;
}

// The world's point the view shows at its centre in frame f
Vector2 worldtarget(int n, int f) {
    const Vector2 size = worldsize(n);
    return {size.x / 2 + float(f % 400), size.y / 2 + float(f % 200) / 2};
}

Texture2D maketile() { return warmtexture(GenImageChecked(8, 8, 4, 4, {200, 80, 40, 255}, WHITE)); }

// The world as scenery under a camera: a tick and a draw a frame
running worldengine(int n) {
    auto t = std::make_shared<Texture2D>(maketile());
    auto sprites = std::make_shared<std::vector<orrery::nodes::sprite>>();
    auto still = std::make_shared<orrery::nodes::scenery>();
    auto cam = std::make_shared<orrery::nodes::camera>();
    auto s = std::make_shared<orrery::scene>();
    sprites->reserve(size_t(n));
    for (const Vector2& p : worldspread(n))
        still->nodes.push_back(&sprites->emplace_back(t.get(), p.x, p.y, WORLDSIDE, WORLDSIDE));
    cam->offset = {WIDTH / 2.0f, HEIGHT / 2.0f};
    cam->nodes = {still.get()};
    s->nodes = {cam.get()};
    auto frame = std::make_shared<int>(0);
    return {[s, cam, n, frame] {
                cam->target = worldtarget(n, (*frame)++);
                s->tick();
                s->draw();
            },
            [t, sprites, still, cam, s] { UnloadTexture(*t); }};
}

// The same world by hand: every sprite tested against the view's box, those in it drawn as a
// sprite node draws itself
running worldraw(int n) {
    auto t = std::make_shared<Texture2D>(maketile());
    auto at = std::make_shared<std::vector<Vector2>>(worldspread(n));
    auto frame = std::make_shared<int>(0);
    return {[t, at, n, frame] {
                const Camera2D lens{{WIDTH / 2.0f, HEIGHT / 2.0f}, worldtarget(n, (*frame)++), 0, 1};
                ClearBackground(BLANK);
                BeginDrawing();
                const Vector2 corner = GetScreenToWorld2D({0, 0}, lens);
                const Rectangle view{corner.x, corner.y, float(WIDTH), float(HEIGHT)};
                BeginMode2D(lens);
                for (const Vector2& p : *at)
                    if (CheckCollisionRecs(view, {p.x, p.y, WORLDSIDE, WORLDSIDE}))
                        DrawTexturePro(*t, {0, 0, 8, 8}, {p.x + 4, p.y + 4, 8, 8}, {4, 4}, 0, WHITE);
                EndMode2D();
                EndDrawing();
            },
            [t] { UnloadTexture(*t); }};
}
#endif

running emptyframeengine() {
    auto s = std::make_shared<orrery::scene>();
    return {[s] { s->draw(); }, [s] {}};
}

running emptyframeraw() {
    return {[] {
                ClearBackground(BLANK);
                BeginDrawing();
                EndDrawing();
            },
            [] {}};
}

// 1000 text nodes in raylib's font over boxes of the default theme's clear background
running textframeengine() {
    auto look = std::make_shared<orrery::theme>(DEFAULTTHEMECODE);
    look->font = GetFontDefault();
    auto texts = std::make_shared<std::vector<orrery::nodes::text>>();
    auto s = std::make_shared<orrery::scene>();
    texts->reserve(1000);
    for (int i = 0; i < 1000; i++) {
        const Vector2 at = startof(i);
        s->nodes.push_back(&texts->emplace_back(nullptr, look.get(), at.x, at.y, 60, 12, 10, "text node"));
    }
    return {[s] {
                s->tick();
                s->draw();
            },
            [look, texts, s] {}};
}

// 1000 labels in a TrueType font, each changing every frame, as a score or a timer does;
// LÖVE's print does the same in bench/love/text.lua
running changingtextengine() {
    auto store = std::make_shared<orrery::assets>();
    auto look = std::make_shared<orrery::theme>(DEFAULTTHEMECODE);
    look->font = *store->font(LABELFONT, 16);
    auto texts = std::make_shared<std::vector<orrery::nodes::text>>();
    auto s = std::make_shared<orrery::scene>();
    texts->reserve(1000);
    for (int i = 0; i < 1000; i++) {
        const Vector2 at = startof(i);
        s->nodes.push_back(
            &texts->emplace_back(nullptr, look.get(), at.x, at.y, 60, 12, 16, "label 0000000"));
    }
    auto drawn = std::make_shared<int>(0);
    return {[s, texts, drawn] {
                ++*drawn;
                char label[32];
                for (size_t i = 0; i < texts->size(); i++) {
                    std::snprintf(label, sizeof label, "label %d", (*drawn * 7 + int(i)) % 1000000);
                    (*texts)[i].content = label;
                }
                s->tick();
                s->draw();
            },
            [store, look, texts, s] {}};
}

// The same labels by hand, through raylib's DrawTextEx()
running changingtextraw() {
    auto store = std::make_shared<orrery::assets>();
    const Font font = *store->font(LABELFONT, 16);
    auto drawn = std::make_shared<int>(0);
    return {[font, drawn] {
                ++*drawn;
                BeginDrawing();
                ClearBackground(BLANK);
                char label[32];
                for (int i = 0; i < 1000; i++) {
                    std::snprintf(label, sizeof label, "label %d", (*drawn * 7 + i) % 1000000);
                    DrawTextEx(font, label, startof(i), 16, 1, WHITE);
                }
                EndDrawing();
            },
            [store] {}};
}

// Breakout's play scene, the paddle playing itself: one tick and one draw a frame
running breakoutframeengine() {
    auto app = std::make_shared<breakout::game>();
    app->options.autoplay = true;
    app->options.seed = 3;
    app->tickrate = 120;
    app->toplay();
    return {[app] {
                app->currentscene->tick();
                app->currentscene->draw();
            },
            [app] { app->changescene(nullptr); }};
}

running start(const std::string& name) {
    const size_t slash = name.find('/');
    const std::string base = name.substr(0, slash);
    const int n = slash == std::string::npos ? 0 : std::atoi(name.c_str() + slash + 1);
    if (base == "emptyframeengine") return emptyframeengine();
    if (base == "emptyframeraw") return emptyframeraw();
    if (base == "bunnymarkengine") return bunnymarkengine(n);
    if (base == "bunnymarkraw") return bunnymarkraw(n);
#if __has_include(<orrery/scenes/batch>)
    if (base == "batchmarkengine") return batchmarkengine(n, false);
    if (base == "opaquebatchmarkengine") return batchmarkengine(n, true);
    if (base == "depthbatchmarkengine") return batchmarkengine(n, false);
#endif
#if __has_include(<orrery/scenes/scenery>)
    if (base == "worldengine") return worldengine(n);
    if (base == "worldraw") return worldraw(n);
#endif
    if (base == "textframeengine") return textframeengine();
    if (base == "changingtextengine") return changingtextengine();
    if (base == "changingtextraw") return changingtextraw();
    if (base == "breakoutframeengine") return breakoutframeengine();
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "usage: orrery-frames CASE FRAMES\n");
        return 2;
    }
    SetTraceLogLevel(LOG_WARNING);
    // Raw raylib's cases in raylib's own window, a depth buffer with it, and the engine's asked
    // to have one; the engine's others in its own
    const std::string name = argv[1];
    orrery::windowdepth(name.find("raw") != std::string::npos || name.rfind("depth", 0) == 0);
    InitWindow(WIDTH, HEIGHT, "orrery frames");
    SetTargetFPS(0);
    running r = start(argv[1]);
    if (!r.frame) {
        std::fprintf(stderr, "orrery-frames: no case %s\n", argv[1]);
        CloseWindow();
        return 2;
    }
    const int frames = std::atoi(argv[2]);
    std::vector<double> times;
    times.reserve(size_t(frames));
    size_t before = allocations(), steady = 0;
    for (int i = 0; i < frames; i++) {
        if (i == 2) before = allocations();  // The first frames may still set up
        const auto t0 = std::chrono::steady_clock::now();
        countedframe(r.frame);
        times.push_back(
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
    }
    if (frames > 2) steady = allocations() - before;
    std::sort(times.begin(), times.end());
    std::printf("%s frames=%d median_ns=%.0f allocations_per_frame=%g\n", argv[1], frames,
                times[times.size() / 2], frames > 2 ? double(steady) / (frames - 2) : 0.0);
    r.finish();
    CloseWindow();
    return 0;
}
