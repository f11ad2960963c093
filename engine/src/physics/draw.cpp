// orrery: the physics' part of the debug overlay: shapes, contact points and joints, in the world's
// pixels, and a line of counts under the overlay's figures
#include <box2d/box2d.h>  // Required for: b2Fixture, b2Shape and its kinds, b2Contact, b2Joint

#include <raylib.h>  // Required for: DrawLineV(), DrawCircleLinesV(), DrawCircleV()

#include <algorithm>       // Required for: std::count_if()
#include <cmath>           // Required for: std::cos(), std::sin()
#include <cstdio>          // Required for: std::snprintf()
#include <orrery/physics>  // Required for: orrery::physics::world
#include <orrery/program>  // Required for: orrery::program::running()

namespace orrery::physics {

namespace {

// A body's local point, in pixels, where the body is drawn
struct placed {
    Vector2 at;
    float c, s, scale;
    Vector2 operator()(const b2Vec2& p) const {
        const float x = p.x * scale, y = p.y * scale;
        return {at.x + x * c - y * s, at.y + x * s + y * c};
    }
};

void outline(const b2Shape* shape, const placed& to, Color ink) {
    switch (shape->GetType()) {
        case b2Shape::e_circle: {
            const auto* circle = static_cast<const b2CircleShape*>(shape);
            const Vector2 centre = to(circle->m_p);
            const float r = circle->m_radius * to.scale;
            DrawCircleLinesV(centre, r, ink);
            DrawLineV(centre, {centre.x + r * to.c, centre.y + r * to.s}, ink);  // Shows it turn
            break;
        }
        case b2Shape::e_polygon: {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            for (int32 i = 0; i < polygon->m_count; i++)
                DrawLineV(to(polygon->m_vertices[i]), to(polygon->m_vertices[(i + 1) % polygon->m_count]),
                          ink);
            break;
        }
        case b2Shape::e_edge: {
            const auto* edge = static_cast<const b2EdgeShape*>(shape);
            DrawLineV(to(edge->m_vertex1), to(edge->m_vertex2), ink);
            break;
        }
        case b2Shape::e_chain: {
            const auto* chain = static_cast<const b2ChainShape*>(shape);
            for (int32 i = 1; i < chain->m_count; i++)
                DrawLineV(to(chain->m_vertices[i - 1]), to(chain->m_vertices[i]), ink);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void world::draw() {
    program* app = program::running();
    if (app == nullptr || !app->debugoverlay.shown) return;
    const auto awake = std::count_if(all.begin(), all.end(), [](const body& b) {
        return b.raw->GetType() != b2_staticBody && b.raw->IsAwake();
    });
    int32_t meeting = 0;
    for (const b2Contact* c = box->GetContactList(); c != nullptr; c = c->GetNext())
        meeting += c->IsTouching() ? 1 : 0;
    (void)std::snprintf(app->debugoverlay.extra, sizeof app->debugoverlay.extra,
                        "physics %zu bodies %ld awake %d contacts %zu joints", all.size(), long(awake),
                        meeting, links.size());
    const double a = alpha();
    for (const body& b : all) {
        const float turn = b.drawnangle(a) * DEG2RAD;
        const placed to{b.drawnpos(a), std::cos(turn), std::sin(turn), scale};
        const Color ink = b.raw->GetType() == b2_staticBody || b.raw->IsAwake() ? shapes : sleeping;
        for (const fixture& f : b.fixtures) outline(f.raw->GetShape(), to, ink);
    }
    for (const b2Contact* c = box->GetContactList(); c != nullptr; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        b2WorldManifold m;
        c->GetWorldManifold(&m);
        for (int32 i = 0; i < c->GetManifold()->pointCount; i++)
            DrawCircleV({m.points[i].x * scale, m.points[i].y * scale}, 2.5f, touching);
    }
    for (const joint& j : links) {
        const Vector2 pa = j.a->pos(), pb = j.b->pos(), qa = j.anchora(), qb = j.anchorb();
        if (j.kind != MOUSE) DrawLineV(pa, qa, joints);
        DrawLineV(qa, qb, joints);
        DrawLineV(qb, pb, joints);
        DrawCircleV(qa, 2, joints);
    }
}

}  // namespace orrery::physics
