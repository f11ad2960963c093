// orrery: the particles node, its births, its steps and its draw through a batch
#include <orrery/scenes/particles>

#include <raylib.h>  // Required for: DrawCircleV(), CheckCollisionRecs(), DEG2RAD
#include <rlgl.h>    // Required for: rlGetTextureIdDefault()

#include <algorithm>     // Required for: std::clamp(), std::max(), std::min()
#include <cmath>         // Required for: std::cos(), std::sin(), std::lround(), std::isfinite()
#include <cstdint>       // Required for: int64_t
#include <orrery/timer>  // Required for: orrery::inticks()

namespace orrery::nodes {

namespace {

float mix(float a, float b, float k) { return a + (b - a) * k; }

unsigned char mix(unsigned char a, unsigned char b, float k) {
    return static_cast<unsigned char>(std::clamp(std::lround(mix(float(a), float(b), k)), 0L, 255L));
}

// r widened to hold a box of side s round p
void hold(Rectangle& r, Vector2 p, float s) {
    const float left = std::min(r.x, p.x - s / 2), top = std::min(r.y, p.y - s / 2);
    const float right = std::max(r.x + r.width, p.x + s / 2), bottom = std::max(r.y + r.height, p.y + s / 2);
    r = {left, top, right - left, bottom - top};
}

}  // namespace

particles::particles(size_t capacity, uint64_t seed) : pool(capacity), rng(seed) {
    sprites.sprites.reserve(capacity);
}

void particles::bear() {
    // Every birth takes the same draws, into a full pool too, so the particles that follow are
    // the same whatever the pool's room
    const float seconds = rng.uniform(life.low, life.high);
    const float fast = rng.uniform(speed.low, speed.high);
    const float turn = (angle + rng.uniform(-spread / 2, spread / 2)) * DEG2RAD;
    const float dx = rng.uniform(-0.5f, 0.5f) * area.x, dy = rng.uniform(-0.5f, 0.5f) * area.y;
    const float s0 = rng.uniform(size.low, size.high), s1 = rng.uniform(endsize.low, endsize.high);
    if (count == pool.size()) {
        dropped++;
        return;
    }
    const Vector2 at{pos.x + dx, pos.y + dy};
    pool[count++] = {at,        at, {std::cos(turn) * fast, std::sin(turn) * fast},
                     s0,        s1, colour,
                     endcolour, 0,  inticks(seconds, tickseconds)};
    if (count == 1) box = {at.x, at.y, 0, 0};
    hold(box, at, std::max(s0, s1));
}

void particles::burst(int32_t n) {
    for (int32_t i = 0; i < n; i++) bear();
}

void particles::clear() {
    count = 0;
    owed = 0;
}

void particles::tick() {
    blend.ticked();
    const auto dt = static_cast<float>(tickseconds);
    const float keep = std::clamp(1 - drag * dt, 0.0f, 1.0f);
    const Vector2 pull{gravity.x * dt, gravity.y * dt};
    box = {pos.x, pos.y, 0, 0};
    size_t i = 0;
    while (i < count) {
        particle& p = pool[i];
        if (++p.age >= p.life) {
            p = pool[--count];  // The last living takes its place, and is stepped next
            continue;
        }
        p.last = p.pos;
        p.velocity = {(p.velocity.x + pull.x) * keep, (p.velocity.y + pull.y) * keep};
        p.pos = {p.pos.x + p.velocity.x * dt, p.pos.y + p.velocity.y * dt};
        const float s = std::max(p.size0, p.size1);
        if (i == 0) box = {p.pos.x, p.pos.y, 0, 0};
        hold(box, p.last, s);
        hold(box, p.pos, s);
        i++;
    }
    if (!(rate > 0) || !std::isfinite(rate)) {
        owed = 0;
        return;
    }
    owed += double(rate) * tickseconds;
    // More than the pool holds would all be dropped: those are not owed on
    const auto births = static_cast<int64_t>(std::min(owed, double(pool.size()) + 1));
    owed = std::min(owed - double(births), 1.0);
    for (int64_t b = 0; b < births; b++) bear();
}

std::optional<Rectangle> particles::extent() const {
    if (count == 0) return Rectangle{pos.x, pos.y, 0, 0};
    return box;
}

void particles::draw() {
    drawn = 0;
    const float a = blend.alpha();
    Rectangle view{};
    const bool culling = visibleworld(view);
    // A pixel of room, so that rounding at the edge never drops a particle that shows
    view = {view.x - 1, view.y - 1, view.width + 2, view.height + 2};
    const bool circles = texture == nullptr && form == CIRCLE;
    sprites.sprites.clear();
    for (size_t i = 0; i < count; i++) {
        const particle& p = pool[i];
        // Its age between the last tick and the next, as its place is
        const float k = std::clamp((float(p.age) - 1 + a) / float(p.life), 0.0f, 1.0f);
        const float s = mix(p.size0, p.size1, k);
        const Color c{mix(p.colour0.r, p.colour1.r, k), mix(p.colour0.g, p.colour1.g, k),
                      mix(p.colour0.b, p.colour1.b, k), mix(p.colour0.a, p.colour1.a, k)};
        if (!(s > 0) || c.a == 0) continue;
        const Vector2 at{mix(p.last.x, p.pos.x, a), mix(p.last.y, p.pos.y, a)};
        if (circles) {
            if (culling && !CheckCollisionRecs(view, {at.x - s / 2, at.y - s / 2, s, s})) continue;
            DrawCircleV(at, s / 2, c);
            drawn++;
            continue;
        }
        batch::item it;
        it.pos = {at.x - s / 2, at.y - s / 2};
        it.source = texture != nullptr ? source : Rectangle{0, 0, 1, 1};
        const float across = texture == nullptr                      ? 1
                             : source.width > 0 && source.height > 0 ? source.width
                                                                     : float(texture->width);
        it.scale = {s / across, s / across};
        it.tint = c;
        sprites.sprites.push_back(it);
    }
    if (circles) return;
    white = {rlGetTextureIdDefault(), 1, 1, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    sprites.texture = texture != nullptr ? texture : &white;
    sprites.draw();
    drawn = sprites.drawn;
}

}  // namespace orrery::nodes
