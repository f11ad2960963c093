// orrery: the camera's transform, following, limits, shake and culling
#include <raylib.h>  // Required for: GetScreenWidth(), GetRenderWidth(), CheckCollisionRecs(), GetCameraMatrix2D()
#include <raymath.h>  // Required for: MatrixToFloat()
#include <rlgl.h>  // Required for: rlDrawRenderBatchActive(), rlGetMatrixModelview(), rlMultMatrixf(), rlLoadIdentity()

#include <cmath>           // Required for: std::cos(), std::sin(), std::isfinite()
#include <orrery/program>  // Required for: orrery::program::running()
#include <orrery/scenes/camera>
#include <orrery/view>

#include "core/framestate.h"  // Required for: orrery::FRAMESTATE

namespace orrery::nodes {

namespace {

constexpr double RADIANS = 3.14159265358979323846 / 180;

// What the screen shows, in the units the nodes being drawn now draw in (the frame's state):
// the world's box of the camera drawing them, so a camera inside it culls against what is
// really shown; null outside every camera
const Rectangle*& showing = orrery::FRAMESTATE.cameraview;
const Rectangle* cullbox = nullptr;  // showing while the camera drawing culls, else null
bool selfculled = false;             // The draw just called left itself out

// The bounding box of four points
Rectangle box(const Vector2 (&p)[4]) {
    float left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
    for (const Vector2& q : p) {
        left = q.x < left ? q.x : left;
        right = q.x > right ? q.x : right;
        top = q.y < top ? q.y : top;
        bottom = q.y > bottom ? q.y : bottom;
    }
    return {left, top, right - left, bottom - top};
}

template <typename F>
Rectangle mapped(Rectangle r, F map) {
    const Vector2 corners[4] = {map(Vector2{r.x, r.y}), map(Vector2{r.x + r.width, r.y}),
                                map(Vector2{r.x, r.y + r.height}),
                                map(Vector2{r.x + r.width, r.y + r.height})};
    return box(corners);
}

// The one step along an axis that keeps lo..hi of the view inside from..to: centred when
// the view is the wider
float within(float at, float lo, float hi, float from, float to) {
    const float least = from - lo, most = to - hi;
    if (least > most) return (least + most) / 2;
    return at < least ? least : at > most ? most : at;
}

}  // namespace

const Rectangle* cullview() { return cullbox; }

void culledself() {
    selfculled = true;
    FRAME.culled++;
}

bool tookculled() {
    const bool was = selfculled;
    selfculled = false;
    return was;
}

void camera::shake(float a, double seconds) {
    amplitude = std::isfinite(a) && a > 0 ? a : 0;
    shaken = shaking = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    if (shaking == 0) jolt = {0, 0};
}

void camera::tick() {
    if (paused) return;
    // The presses of this tick landed on the frame drawn last: they map through the camera
    // as it was then, before it follows and shakes on
    const input::affine drawnwith = inwardof(drewwith ? *drewwith : lens());
    const program* running = program::running();
    lasttarget = target;
    movedat = running != nullptr ? running->tickcount : 0;
    if (followed != nullptr || followpoint != nullptr) {
        const Vector2 at = followpoint != nullptr ? *followpoint : followed->pos;
        const Vector2 p{at.x + aim.x, at.y + aim.y};
        const float hx = deadzone.x / 2, hy = deadzone.y / 2;
        Vector2 goal = target;
        if (p.x > goal.x + hx) goal.x = p.x - hx;
        if (p.x < goal.x - hx) goal.x = p.x + hx;
        if (p.y > goal.y + hy) goal.y = p.y - hy;
        if (p.y < goal.y - hy) goal.y = p.y + hy;
        // A smoothing of no value, below 0 or from 1 on would never arrive: it snaps
        const float keep = std::isfinite(smoothing) && smoothing > 0 && smoothing < 1 ? smoothing : 0;
        target = {goal.x + (target.x - goal.x) * keep, goal.y + (target.y - goal.y) * keep};
    }
    target = held(target);
    if (shaking > 0) {
        const auto left = float(shaking / shaken);
        jolt = {rng.uniform(-1, 1) * amplitude * left, rng.uniform(-1, 1) * amplitude * left};
        // What rounding leaves of the length after its last tick is no tick more
        const double step = tickseconds;
        shaking -= step > 0 ? step : shaking;
        if (shaking < 1e-9) shaking = 0;
    } else {
        jolt = {0, 0};
    }
    input::enter(drawnwith);
    group::tick();
    input::leave();
}

void camera::draw() {
    // A hidden camera draws nothing, so it counts nothing either
    drawn = culled = 0;
    group::draw();
}

void camera::drawnodes() {
    const view* v = view::drawing();
    seen = v != nullptr ? Vector2{float(v->width), float(v->height)}
                        : Vector2{float(GetScreenWidth()), float(GetScreenHeight())};
    const Rectangle shows = showing != nullptr ? toworld(*showing) : visible();
    const Rectangle* outside = showing;
    const Rectangle* outercull = cullbox;
    showing = &shows;
    cullbox = culling ? &shows : nullptr;
    drewwith = lens();
    // On top of what is there, not in place of it as BeginMode2D() does: the window's own
    // scale at a device pixel ratio of 2 stays, and a camera inside a camera composes
    rlDrawRenderBatchActive();
    const Matrix outer = rlGetMatrixModelview();
    rlMultMatrixf(MatrixToFloat(GetCameraMatrix2D(lens())));
    input::enter(inward());
    pass([this, &shows](node* n) {
        if (culling && !n->cullsitself()) {
            const std::optional<Rectangle> e = n->extent();
            if (e && !CheckCollisionRecs(*e, shows)) {
                culled++;
                FRAME.culled++;
                return;
            }
        }
        n->draw();
        if (tookculled()) {
            culled++;
        } else {
            drawn++;
            FRAME.drawn++;
        }
    });
    input::leave();
    showing = outside;
    cullbox = outercull;
    rlDrawRenderBatchActive();
    rlLoadIdentity();
    rlMultMatrixf(MatrixToFloat(outer));
}

Vector2 camera::drawntarget() const {
    const program* p = program::running();
    const Vector2 now = held(target);
    if (p == nullptr || movedat != p->tickcount || movedat == 0) return now;
    const Vector2 last = held(lasttarget);
    const float a = between();
    return {last.x + (now.x - last.x) * a, last.y + (now.y - last.y) * a};
}

Camera2D camera::lens() const {
    return {{offset.x + jolt.x, offset.y + jolt.y}, drawntarget(), rotation, zoom};
}

Vector2 camera::toscreen(Vector2 world) const {
    const Camera2D c = lens();
    const double a = double(c.rotation) * RADIANS, cs = std::cos(a), sn = std::sin(a);
    const double dx = double(world.x) - c.target.x, dy = double(world.y) - c.target.y;
    return {float(c.offset.x + c.zoom * (cs * dx - sn * dy)),
            float(c.offset.y + c.zoom * (sn * dx + cs * dy))};
}

Vector2 camera::toworld(Vector2 at) const {
    const input::affine m = inward();
    return input::apply(m, at);
}

Rectangle camera::toscreen(Rectangle world) const {
    return mapped(world, [this](Vector2 p) { return toscreen(p); });
}

Rectangle camera::toworld(Rectangle at) const {
    return mapped(at, [this](Vector2 p) { return toworld(p); });
}

Rectangle camera::visible() const {
    const Vector2 s = size();
    return toworld(Rectangle{0, 0, s.x, s.y});
}

Vector2 camera::pointer() const { return toworld(input::screenpointer()); }

camera::hearing camera::heard(Vector2 world, float reach) const {
    const Vector2 s = size(), at = toscreen(world);
    if (!(s.x > 0 && s.y > 0) || !std::isfinite(at.x) || !std::isfinite(at.y)) return {0, 0};
    const float pan = std::clamp(at.x / s.x * 2 - 1, -1.0f, 1.0f);
    // How far out of view, screen pixels, along the farther axis
    const float outx = at.x < 0 ? -at.x : at.x > s.x ? at.x - s.x : 0;
    const float outy = at.y < 0 ? -at.y : at.y > s.y ? at.y - s.y : 0;
    const float out = std::max(outx, outy);
    const float fade = reach < 0 ? s.x / 2 : reach;
    if (out == 0) return {pan, 1};
    if (!(fade > 0) || out >= fade) return {pan, 0};
    return {pan, 1 - out / fade};
}

void camera::play(effect* fx, Vector2 world, float pitch, float reach, int32_t bus) const {
    const hearing h = heard(world, reach);
    if (h.volume > 0) audio::play(fx, pitch, h.pan, bus, h.volume);
}

input::affine camera::inward() const { return inwardof(lens()); }

input::affine camera::inwardof(const Camera2D& c) {
    const double a = double(c.rotation) * RADIANS, cs = std::cos(a), sn = std::sin(a);
    const double z = c.zoom;
    // The inverse of toscreen: turned back, then shrunk, about offset
    const double exx = cs / z, exy = -sn / z, eyx = sn / z, eyy = cs / z;
    const double ox = c.offset.x, oy = c.offset.y;
    return {{float(exx), float(exy)},
            {float(eyx), float(eyy)},
            {float(c.target.x - (exx * ox + eyx * oy)), float(c.target.y - (exy * ox + eyy * oy))}};
}

Vector2 camera::size() const {
    if (screen.x > 0 && screen.y > 0) return screen;
    if (seen.x > 0 && seen.y > 0) return seen;
    return {float(GetScreenWidth()), float(GetScreenHeight())};
}

Vector2 camera::held(Vector2 at) const {
    if (!limits) return at;
    // Where the view's corners lie from target, in world units, at this zoom and turn
    const double a = double(rotation) * RADIANS, cs = std::cos(a), sn = std::sin(a);
    const Vector2 s = size();
    const auto fromtarget = [this, cs, sn](Vector2 q) {
        const double dx = (double(q.x) - offset.x) / zoom, dy = (double(q.y) - offset.y) / zoom;
        return Vector2{float(cs * dx + sn * dy), float(cs * dy - sn * dx)};
    };
    const Rectangle around = mapped(Rectangle{0, 0, s.x, s.y}, fromtarget);
    const Rectangle& l = *limits;
    return {within(at.x, around.x, around.x + around.width, l.x, l.x + l.width),
            within(at.y, around.y, around.y + around.height, l.y, l.y + l.height)};
}

}  // namespace orrery::nodes
