// orrery: the virtual screen's texture, its letterbox and the input's map onto it
#include <raylib.h>  // Required for: LoadRenderTexture(), BeginTextureMode(), DrawTexturePro(), GetScreenWidth(), ...

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>  // Required for: emscripten_run_script()

#include <cstdio>  // Required for: std::snprintf()
#endif

#include <cmath>  // Required for: std::floor()
#include <orrery/input>
#include <orrery/view>

#include "base/held.h"        // Required for: orrery::held::hold(), orrery::held::drop()
#include "core/framestate.h"  // Required for: orrery::FRAMESTATE

namespace {

Vector2 mapwindow(Vector2 window, const void* v) {
    return static_cast<const orrery::view*>(v)->tovirtual(window);
}

const orrery::view*& under = orrery::FRAMESTATE.drawingview;  // The view between its begin() and end()

}  // namespace

Rectangle orrery::letterbox(float ww, float wh, float ratio, int32_t vw, int32_t vh, bool integer) {
    const float fw = ww * ratio, fh = wh * ratio;
    if (!(fw > 0 && fh > 0 && ratio > 0) || vw <= 0 || vh <= 0) return {0, 0, 0, 0};
    const float across = fw / float(vw), down = fh / float(vh);
    float scale = across < down ? across : down;
    if (integer && scale >= 1) scale = std::floor(scale);
    const float w = std::floor(float(vw) * scale), h = std::floor(float(vh) * scale);
    const float x = std::floor((fw - w) / 2), y = std::floor((fh - h) / 2);
    return {x / ratio, y / ratio, w / ratio, h / ratio};
}

orrery::view::view(int32_t w, int32_t h) : width(w), height(h) {
    held::hold(this, [](void* v) { static_cast<view*>(v)->release(); });
}

orrery::view::~view() {
    held::drop(this);
    // After CloseWindow() the context that owned the texture is gone, and the texture with it
    if (IsWindowReady()) release();
}

void orrery::view::begin(Color clear) {
    if (target.id != 0 && (target.texture.width != width || target.texture.height != height)) {
        UnloadRenderTexture(target);
        target = RenderTexture2D{};
    }
    if (target.id == 0) {
        target = LoadRenderTexture(width, height);
        filtered = -1;
    }
    if (filtered != filter) {
        SetTextureFilter(target.texture, filter);
        filtered = filter;
    }
    // Read before the texture is bound: inside, raylib gives the texture's size as the render's
    const int screen = GetScreenWidth();
    ratio = screen > 0 ? float(GetRenderWidth()) / float(screen) : 1;
    input::mapscreen(mapwindow, this);
    BeginTextureMode(target);
    ClearBackground(clear);
    under = this;
}

void orrery::view::end() {
    under = nullptr;
    EndTextureMode();
    ClearBackground(bars);
    // Render textures are stored bottom row first: a negative height draws them upright
    const Rectangle source{0, 0, float(target.texture.width), -float(target.texture.height)};
    const Rectangle a = area();
    DrawTexturePro(target.texture, source, a, {0, 0}, 0, WHITE);
#if defined(__EMSCRIPTEN__)
    // Where the virtual screen lies, for a page's script (the browser harness clicks in
    // virtual pixels through it); told again only when it moves
    static Rectangle told{};
    static int32_t toldw = 0, toldh = 0;
    if (a.x != told.x || a.y != told.y || a.width != told.width || a.height != told.height ||
        width != toldw || height != toldh) {
        told = a, toldw = width, toldh = height;
        char script[160];
        (void)std::snprintf(script, sizeof script, "Module.orreryview = [%g, %g, %g, %g, %d, %d]",
                            double(a.x), double(a.y), double(a.width), double(a.height), int(width),
                            int(height));
        emscripten_run_script(script);
    }
#endif
}

Rectangle orrery::view::area() const {
    return letterbox(float(GetScreenWidth()), float(GetScreenHeight()), ratio, width, height, integer);
}

// A view without area shows nothing: every point lies outside it
Vector2 orrery::view::tovirtual(Vector2 window) const {
    const Rectangle a = area();
    if (!(a.width > 0 && a.height > 0)) return {-1, -1};
    return {(window.x - a.x) * float(width) / a.width, (window.y - a.y) * float(height) / a.height};
}

Vector2 orrery::view::towindow(Vector2 virt) const {
    const Rectangle a = area();
    return {a.x + virt.x * a.width / float(width), a.y + virt.y * a.height / float(height)};
}

const orrery::view* orrery::view::drawing() { return under; }

void orrery::view::release() {
    if (target.id != 0) UnloadRenderTexture(target);
    target = RenderTexture2D{};
    filtered = -1;
    input::unmapscreen(this);
}
