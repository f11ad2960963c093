// What the engine costs beyond raylib: each engine case beside a hand-written raw case
// doing the same work, in the same binary. Runs in a real window (Xvfb will do).
#include <benchmark/benchmark.h>
#include <raylib.h>
#include <x86intrin.h>

#include <crier/term>
#include <cstdio>
#include <orrery/input>
#include <orrery/program>
#include <orrery/render>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <orrery/scenes/widgets>
#include <vector>

#include "allocations.h"
#include "warm.h"

crier::ErrorLevel crier::level(6);

namespace {

constexpr int width = 640, height = 480;

// raylib's own window, its depth and stencil buffer kept, for engine and raw cases alike: the raw
// ones stand for a program on raylib alone, and the depth-less window is measured in orrery-frames
void openwindow() {
    SetTraceLogLevel(LOG_WARNING);
    orrery::windowdepth(true);
    InitWindow(width, height, "orrery bench");
    SetTargetFPS(0);  // no frame limit
}

// Small rectangles spread over the window, so the rasteriser's share stays small
Vector2 place(int i) { return {float((i * 37) % (width - 4)), float((i * 53) % (height - 4))}; }
const Color shade{200, 80, 40, 255};

// Each frame is a function of its own, engine and raw alike, so callgrind can count one
[[gnu::noinline]] void engineframe(orrery::scene& s) { s.draw(); }

// 1. A frame of N coloured rectangles
void coloredframeengine(benchmark::State& state) {
    std::vector<orrery::nodes::colored> boxes;
    boxes.reserve(state.range(0));
    orrery::scene s;
    for (int i = 0; i < state.range(0); i++) {
        const Vector2 at = place(i);
        boxes.emplace_back(shade, at.x, at.y, 4, 4);
        s.nodes.push_back(&boxes.back());
    }
    for (auto _ : state) engineframe(s);
}

[[gnu::noinline]] void rawcoloredframe(const std::vector<Vector2>& at) {
    ClearBackground(BLANK);
    BeginDrawing();
    for (const Vector2& p : at) DrawRectangle(int(p.x), int(p.y), 4, 4, shade);
    EndDrawing();
}

void coloredframeraw(benchmark::State& state) {
    std::vector<Vector2> at;
    for (int i = 0; i < state.range(0); i++) at.push_back(place(i));
    for (auto _ : state) rawcoloredframe(at);
}

// 2. A frame of the welcome scene
void welcomeframeengine(benchmark::State& state) {
    orrery::nodes::colored backdrop(WHITE, 0, 0, 500, 500);
    orrery::nodes::textfield greeting(nullptr, orrery::DEFAULT, 100, 100, 220, 32, 32,
                                      "welcome to orrery!\nhehe");
    orrery::scene s;
    s.nodes = {&backdrop, &greeting};
    for (auto _ : state) engineframe(s);
}

[[gnu::noinline]] void rawwelcomeframe(const Font& font, const char* greeting) {
    ClearBackground(BLANK);
    BeginDrawing();
    DrawRectangle(0, 0, 500, 500, WHITE);
    const Vector2 space = MeasureTextEx(font, " ", 32, 0);
    const Vector2 measured = MeasureTextEx(font, greeting, 32, space.x * 0.5f);
    benchmark::DoNotOptimize(measured);
    DrawTextEx(font, greeting, Vector2{100, 100}, 32, space.x * 0.5f, Color{0, 0, 0, 255});
    EndDrawing();
}

void welcomeframeraw(benchmark::State& state) {
    const Font font = DEFAULTTHEMECODE.font;
    for (auto _ : state) rawwelcomeframe(font, "welcome to orrery!\nhehe");
}

// 3. Tick pacing
struct app : orrery::program {
    const char* CONF() override { return "bench.tdf"; }
    void boot() override {}
    void tick() override {}
    void draw() override {}
    void exit() override {}
};

void shouldtickengine(benchmark::State& state) {
    app a;
    a.tickrate = 60;
    for (auto _ : state) benchmark::DoNotOptimize(a.shouldtick());
}

void shouldtickraw(benchmark::State& state) {
    uint64_t last = __rdtsc();
    int64_t clock = orrery::CPUCLOCK;
    int32_t rate = 60;
    for (auto _ : state) {
        benchmark::DoNotOptimize(clock);
        benchmark::DoNotOptimize(rate);
        const uint64_t now = __rdtsc();
        const bool due = now - last >= static_cast<uint64_t>(clock / rate);
        if (due) last = now;
        benchmark::DoNotOptimize(due);
    }
}

// The fixed-step schedule beside shouldtick(): its goal is to cost at most 1.2 times as much
void dueticksengine(benchmark::State& state) {
    app a;
    a.tickrate = 60;
    for (auto _ : state) benchmark::DoNotOptimize(a.dueticks());
}

// What sampling the input costs once a frame, against the raylib calls it makes
void inputsampleengine(benchmark::State& state) {
    orrery::input::sample();
    const size_t before = allocations();
    for (auto _ : state) orrery::input::sample();
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(allocations() - before) / double(state.iterations()));
}

void inputsampleraw(benchmark::State& state) {
    Vector2 travel{0, 0};
    for (auto _ : state) {
        const Vector2 d = GetMouseDelta(), w = GetMouseWheelMoveV();
        travel.x += d.x + w.x;
        travel.y += d.y + w.y;
        benchmark::DoNotOptimize(travel);
    }
}

// 4. The log, suppressed and written, to /dev/null
FILE* devnull() {
    static FILE* f = std::fopen("/dev/null", "w");
    return f;
}

[[gnu::noinline]] void nothing(const char*, int) { benchmark::ClobberMemory(); }

void suppressedlogengine(benchmark::State& state) {
    crier::level.setvalue(0);
    int i = 0;
    for (auto _ : state) crier::warning("value %d", i++);
    crier::level.setvalue(6);
}

void suppressedlograw(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) nothing("value %d", i++);
}

void writtenlogengine(benchmark::State& state) {
    FILE* saved = stdout;
    stdout = devnull();
    int i = 0;
    for (auto _ : state) crier::warning("value %d", i++);
    stdout = saved;
}

void writtenlograw(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) std::fprintf(devnull(), "\033[33mvalue %d\033[0m\n", i++);
}

// 5. A tick of a text node whose content holds a newline
void texttickengine(benchmark::State& state) {
    orrery::nodes::textfield field(nullptr, orrery::DEFAULT, 0, 0, 0, 0, 32, "welcome to orrery!\nhehe");
    field.tick();
    const size_t before = allocations();
    for (auto _ : state) field.tick();
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(allocations() - before) / double(state.iterations()));
}

// A frame that also ticks its nodes once: widgets and sprites do their work in both
[[gnu::noinline]] void tickedengineframe(orrery::scene& s) {
    s.tick();
    s.draw();
}

// 6. A frame of N widgets of every kind sharing one focus

void widgetframeengine(benchmark::State& state) {
    const auto n = size_t(state.range(0));
    std::vector<orrery::nodes::label> labels;
    std::vector<orrery::nodes::button> buttons;
    std::vector<orrery::nodes::booleanbutton> toggles;
    std::vector<orrery::nodes::checkbox> boxes;
    std::vector<orrery::nodes::slider> sliders;
    std::vector<orrery::nodes::textinput> inputs;
    labels.reserve(n), buttons.reserve(n), toggles.reserve(n), boxes.reserve(n), sliders.reserve(n);
    inputs.reserve(n);
    orrery::nodes::focus ring;
    orrery::scene s;
    for (size_t i = 0; i < n; i++) {
        const Vector2 at = place(int(i));
        orrery::nodes::widget* w = nullptr;
        switch (i % 6) {
            case 0:
                w = &labels.emplace_back(orrery::DEFAULT, at.x, at.y, 40, 12, "label");
                break;
            case 1:
                w = &buttons.emplace_back(orrery::DEFAULT, at.x, at.y, 40, 12, "button");
                break;
            case 2:
                w = &toggles.emplace_back(orrery::DEFAULT, at.x, at.y, 40, 12, "toggle");
                break;
            case 3:
                w = &boxes.emplace_back(orrery::DEFAULT, at.x, at.y, 12, 12, "box");
                break;
            case 4:
                w = &sliders.emplace_back(orrery::DEFAULT, at.x, at.y, 40, 12, 0, 1, 0.5f);
                break;
            default:
                w = &inputs.emplace_back(orrery::DEFAULT, at.x, at.y, 40, 12, 0, "");
                inputs.back().content = "text";
        }
        w->fs = 10;
        w->group = &ring;
        s.nodes.push_back(w);
    }
    crier::level.setvalue(0);
    s.boot();
    crier::level.setvalue(6);
    tickedengineframe(s);
    const size_t before = allocations();
    for (auto _ : state) tickedengineframe(s);
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(allocations() - before) / double(state.iterations()));
    state.counters["per_widget"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    s.exit();
}

// 7. A frame of N sprites animated from one sheet: a tick of each, then the draw
constexpr int COLUMNS = 4, ROWS = 2, FRAMES = 8;
constexpr double FPS = 10, STEP = 1.0 / 60;

// A 64 by 32 sheet of 16-pixel cells, drawn once so that neither side's counted frame
// pays for the driver's first textured draw
Texture2D makesheet() { return warmtexture(GenImageChecked(64, 32, 16, 16, shade, WHITE)); }

void spriteframeengine(benchmark::State& state) {
    const Texture2D sheet = makesheet();
    std::vector<orrery::nodes::sprite> sprites;
    sprites.reserve(state.range(0));
    orrery::scene s;
    for (int i = 0; i < state.range(0); i++) {
        const Vector2 at = place(i);
        orrery::nodes::sprite& one = sprites.emplace_back(&sheet, at.x, at.y, 8, 8);
        one.columns = COLUMNS;
        one.rows = ROWS;
        one.frames = FRAMES;
        one.fps = float(FPS);
        one.tickseconds = STEP;
        one.played = i * 0.01;  // Not all on one frame
        s.nodes.push_back(&one);
    }
    s.tick();  // A first frame, so that the allocations counted are those of steady frames
    s.draw();
    const size_t before = allocations();
    for (auto _ : state) tickedengineframe(s);
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(allocations() - before) / double(state.iterations()));
    UnloadTexture(sheet);
}

// The same by hand: a clock per sprite, its frame's cell, one DrawTexturePro each
struct rawsprite {
    Vector2 at;
    double played;
};

[[gnu::noinline]] void rawspriteframe(const Texture2D& sheet, std::vector<rawsprite>& sprites) {
    const double cycle = FRAMES / FPS;
    for (rawsprite& r : sprites) {
        r.played += STEP;
        if (r.played >= cycle) r.played -= cycle;
    }
    ClearBackground(BLANK);
    BeginDrawing();
    const float w = float(sheet.width / COLUMNS), h = float(sheet.height / ROWS);
    for (const rawsprite& r : sprites) {
        const int f = int(r.played * FPS) % FRAMES;
        const Rectangle cell{float(f % COLUMNS) * w, float(f / COLUMNS) * h, w, h};
        DrawTexturePro(sheet, cell, {r.at.x + 4, r.at.y + 4, 8, 8}, {4, 4}, 0, WHITE);
    }
    EndDrawing();
}

void spriteframeraw(benchmark::State& state) {
    const Texture2D sheet = makesheet();
    std::vector<rawsprite> sprites;
    for (int i = 0; i < state.range(0); i++) sprites.push_back({place(i), i * 0.01});
    for (auto _ : state) rawspriteframe(sheet, sprites);
    UnloadTexture(sheet);
}

// 8. A tick in which each of N nodes takes itself out and puts itself back: every change
// waits for the pass to end, and the pass with its 2N changes costs the same per change
// whatever N is
struct flipper : orrery::nodes::node {
    orrery::scene* home = nullptr;
    void boot() override {}
    void tick() override {
        home->remove(this);
        home->add(this);
    }
    void draw() override {}
    void exit() override {}
};

[[gnu::noinline]] void changingtick(orrery::scene& s) { s.tick(); }

void passchangesengine(benchmark::State& state) {
    std::vector<flipper> nodes(static_cast<size_t>(state.range(0)));
    orrery::scene s;
    for (flipper& f : nodes) {
        f.home = &s;
        s.nodes.push_back(&f);
    }
    for (auto _ : state) changingtick(s);
    state.counters["per_change"] =
        benchmark::Counter(double(2 * state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(coloredframeengine)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(coloredframeraw)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(welcomeframeengine);
BENCHMARK(welcomeframeraw);
BENCHMARK(shouldtickengine);
BENCHMARK(shouldtickraw);
BENCHMARK(dueticksengine);
BENCHMARK(inputsampleengine);
BENCHMARK(inputsampleraw);
BENCHMARK(suppressedlogengine);
BENCHMARK(suppressedlograw);
BENCHMARK(writtenlogengine);
BENCHMARK(writtenlograw);
BENCHMARK(texttickengine);
BENCHMARK(widgetframeengine)->Arg(1000);
BENCHMARK(spriteframeengine)->Arg(1000);
BENCHMARK(spriteframeraw)->Arg(1000);
BENCHMARK(passchangesengine)->Arg(1000)->Arg(10000)->Arg(100000);

// The window opens before any case runs, so no case's first run pays for it
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    openwindow();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
