// orrery: the debug overlay's measures, taken around each frame, and its drawing
#include "gfx/overlay.h"

#include "core/framestate.h"  // Required for: orrery::FRAMESTATE

#include <raylib.h>  // Required for: IsKeyPressed(), IsWindowReady(), DrawRectangleRec(), DrawText(), MeasureText()
#include <rlgl.h>  // Required for: rlDrawRenderBatchActive(), rlPushMatrix(), rlLoadIdentity(), rlPopMatrix()
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>  // Required for: EM_ASM, EM_ASM_INT, EM_ASM_DOUBLE
#endif

#include <algorithm>            // Required for: std::max()
#include <cstdio>               // Required for: std::snprintf()
#include <orrery/assets>        // Required for: orrery::assets::held()
#include <orrery/scenes/nodes>  // Required for: orrery::nodes::FRAME

#if !defined(__EMSCRIPTEN__)
// The GL calls raylib's loader filled in, where raylib is built with it (its desktop platforms):
// the counters go in their place. Weak, so a raylib without them links and counts nothing
extern "C" {
using drawarraysfunction = void (*)(unsigned int, int, int);
using drawelementsfunction = void (*)(unsigned int, int, unsigned int, const void*);
[[gnu::weak]] extern drawarraysfunction glad_glDrawArrays;
[[gnu::weak]] extern drawelementsfunction glad_glDrawElements;
}
#endif

namespace {

using orrery::framestate;
using orrery::overlay;

#if defined(__EMSCRIPTEN__)
// The page's WebGL context, wrapped once: each draw call counted on the module
bool countdraws() {
    if (!IsWindowReady()) return false;
    // Written for the acorn Debian's emscripten parses the page's script with
    EM_ASM(
        {
            if (typeof GLctx == "undefined" || !GLctx || GLctx.orrerycounted) return;
            Module.orrerydraws = 0;
            var wrap = function(name) {
                var call = GLctx[name];
                GLctx[name] = function() {
                    Module.orrerydraws++;
                    return call.apply(this, arguments);
                };
            };
            wrap("drawArrays");
            wrap("drawElements");
            GLctx.orrerycounted = true;
        },
        0);
    return EM_ASM_INT({ return typeof GLctx != "undefined" && GLctx && GLctx.orrerycounted ? 1 : 0; }, 0) ==
           1;
}
int64_t drawcalls() {
    return static_cast<int64_t>(EM_ASM_DOUBLE({ return Module.orrerydraws || 0; }, 0));
}
#else
int64_t counted = 0;  // Draw calls through the counters since the program began
drawarraysfunction realarrays = nullptr;
drawelementsfunction realelements = nullptr;
void countedarrays(unsigned int mode, int first, int count) {
    counted++;
    realarrays(mode, first, count);
}
void countedelements(unsigned int mode, int count, unsigned int type, const void* indices) {
    counted++;
    realelements(mode, count, type, indices);
}
// Whether the counters are in place: put there at the first frame of each window, whose
// opening loads the GL's calls anew
bool countdraws() {
    if (&glad_glDrawArrays == nullptr || &glad_glDrawElements == nullptr) return false;
    if (glad_glDrawArrays == nullptr || glad_glDrawElements == nullptr) return false;
    if (glad_glDrawArrays != countedarrays) {
        realarrays = glad_glDrawArrays;
        glad_glDrawArrays = countedarrays;
    }
    if (glad_glDrawElements != countedelements) {
        realelements = glad_glDrawElements;
        glad_glDrawElements = countedelements;
    }
    return true;
}
int64_t drawcalls() { return counted; }
#endif

// One frame's measures, and the second's so far, and the program drawing: the frame's state
framestate::measures& now = orrery::FRAMESTATE.overlay;
orrery::program*& framing = orrery::FRAMESTATE.framing;

double seconds(uint64_t counts) {
    return static_cast<double>(counts) / static_cast<double>(orrery::CPUCLOCK);
}

// The figures, a line each, in a box sized to the widest
void drawfigures(const overlay& o) {
    const overlay::figures& f = o.seen;
    char lines[8][96];
    (void)std::snprintf(lines[0], sizeof lines[0], "%.0f fps  %.0f tps  %llu dropped", f.fps, f.tps,
                        static_cast<unsigned long long>(f.dropped));
    (void)std::snprintf(lines[1], sizeof lines[1], "tick ms %.2f last %.2f mean %.2f worst",
                        f.tick.last * 1e3, f.tick.mean * 1e3, f.tick.worst * 1e3);
    (void)std::snprintf(lines[2], sizeof lines[2], "draw ms %.2f last %.2f mean %.2f worst",
                        f.draw.last * 1e3, f.draw.mean * 1e3, f.draw.worst * 1e3);
    (void)std::snprintf(lines[3], sizeof lines[3], "nodes %lld drawn %lld culled",
                        static_cast<long long>(f.drawn), static_cast<long long>(f.culled));
    if (f.drawcalls >= 0)
        (void)std::snprintf(lines[4], sizeof lines[4], "draw calls %lld",
                            static_cast<long long>(f.drawcalls));
    else
        (void)std::snprintf(lines[4], sizeof lines[4], "draw calls not counted");
    if (f.allocations >= 0)
        (void)std::snprintf(lines[5], sizeof lines[5], "allocations %lld",
                            static_cast<long long>(f.allocations));
    else
        (void)std::snprintf(lines[5], sizeof lines[5], "allocations not counted");
    if (f.textures >= 0)
        (void)std::snprintf(lines[6], sizeof lines[6], "store %lld tex %lld img %lld font %lld snd %lld mus",
                            static_cast<long long>(f.textures), static_cast<long long>(f.images),
                            static_cast<long long>(f.fonts), static_cast<long long>(f.sounds),
                            static_cast<long long>(f.music));
    else
        (void)std::snprintf(lines[6], sizeof lines[6], "store not given");
    // A part's own line last, where one has said something this frame
    const int32_t count = o.extra[0] != '\0' ? 8 : 7;
    (void)std::snprintf(lines[7], sizeof lines[7], "%s", o.extra);
    const int32_t size = std::max(o.fontsize, 1);
    const int32_t gap = std::max(size / 2, 1);
    int32_t wide = 0;
    for (int32_t i = 0; i < count; i++) wide = std::max(wide, MeasureText(lines[i], size));
    const float x = o.at.x, y = o.at.y;
    DrawRectangleRec(
        {x, y, static_cast<float>(wide + 2 * gap), static_cast<float>(count * (size + gap) + gap)},
        o.backdrop);
    for (int32_t i = 0; i < count; i++)
        DrawText(lines[i], static_cast<int32_t>(x) + gap, static_cast<int32_t>(y) + gap + i * (size + gap),
                 size, o.ink);
}

}  // namespace

void orrery::overlaying::ticking(program& app) {
    if (!app.debugoverlay.enabled) return;
    const uint64_t start = counter();
    // A program made where the last one was is told apart by its figures
    if (now.app != &app || app.debugoverlay.seen.frames == 0) {
        now = framestate::measures{};
        now.app = &app;
        now.since = start;
        now.tick = app.tickcount;
    }
    now.frame = start;
    now.counting = countdraws();
    now.calls = now.counting ? drawcalls() : 0;
    now.allocated = app.debugoverlay.allocations != nullptr ? app.debugoverlay.allocations() : 0;
    now.ownticks = 0;
    now.owncalls = 0;
}

void orrery::overlaying::drawing(program& app) {
    if (!app.debugoverlay.enabled) return;
    now.ticked = counter();
    if (IsKeyPressed(app.debugoverlay.key)) app.debugoverlay.shown = !app.debugoverlay.shown;
    framing = &app;
}

void orrery::overlaying::drawn(program& app) {
    framing = nullptr;
    overlay& o = app.debugoverlay;
    if (!o.enabled || now.app != &app) return;
    const uint64_t end = counter();
    overlay::figures& f = o.seen;
    const double tick = seconds(now.ticked - now.frame);
    const double draw = seconds(end - now.ticked - now.ownticks);
    f.frames++;
    f.tick.last = tick;
    f.draw.last = draw;
    f.dropped = app.droppedticks;
    f.drawn = nodes::FRAME.drawn;
    f.culled = nodes::FRAME.culled;
    f.drawcalls = now.counting ? drawcalls() - now.calls - now.owncalls : -1;
    f.allocations = o.allocations != nullptr ? static_cast<int64_t>(o.allocations() - now.allocated) : -1;
    if (o.store != nullptr) {
        const assets::counts held = o.store->held();
        f.textures = held.textures;
        f.images = held.images;
        f.fonts = held.fonts;
        f.sounds = held.sounds;
        f.music = held.music;
    } else {
        f.textures = f.images = f.fonts = f.sounds = f.music = -1;
    }
    now.frames++;
    now.ticksum += tick;
    now.drawsum += draw;
    now.tickworst = std::max(now.tickworst, tick);
    now.drawworst = std::max(now.drawworst, draw);
    const double gone = seconds(end - now.since);
    if (gone < 1) return;
    const uint64_t ticks = app.tickcount;
    f.fps = static_cast<double>(now.frames) / gone;
    f.tps = static_cast<double>(ticks - now.tick) / gone;
    f.tick = {tick, now.ticksum / static_cast<double>(now.frames), now.tickworst};
    f.draw = {draw, now.drawsum / static_cast<double>(now.frames), now.drawworst};
    now.since = end;
    now.tick = ticks;
    now.frames = 0;
    now.ticksum = now.tickworst = now.drawsum = now.drawworst = 0;
}

void orrery::drawoverlay() {
    if (framing == nullptr || !framing->debugoverlay.shown) return;
    const uint64_t start = counter();
    // What the frame drew so far is flushed as its own, and the overlay's own calls after
    rlDrawRenderBatchActive();
    const int64_t calls = now.counting ? drawcalls() : 0;
    rlPushMatrix();
    rlLoadIdentity();
    drawfigures(framing->debugoverlay);
    rlDrawRenderBatchActive();
    rlPopMatrix();
    if (now.counting) now.owncalls += drawcalls() - calls;
    now.ownticks += counter() - start;
}
