// orrery: the physics' shapes, and what Box2D would refuse of them before it sees them
#include <box2d/box2d.h>  // Required for: b2_linearSlop

#include <algorithm>       // Required for: std::sort()
#include <cmath>           // Required for: std::isfinite(), std::fabs()
#include <orrery/physics>  // Required for: orrery::physics::shape
#include <utility>         // Required for: std::move()

namespace orrery::physics {

namespace {

// Past a million metres Box2D's single precision has nothing left to collide with
constexpr float MAXMETRES = 1e6f;

bool usable(float v, float scale) { return std::isfinite(v) && std::fabs(v / scale) <= MAXMETRES; }

// Points closer than this are one to Box2D: its own weld distance, doubled for a margin
float weld(float scale) { return b2_linearSlop * scale; }

double cross(Vector2 o, Vector2 a, Vector2 b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

double near2(Vector2 a, Vector2 b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The points with those within the weld distance of an earlier one left out
std::vector<Vector2> welded(const std::vector<Vector2>& points, float scale) {
    const double slop = double(weld(scale)) * weld(scale);
    std::vector<Vector2> unique;
    for (const Vector2& p : points) {
        bool seen = false;
        for (const Vector2& q : unique) seen = seen || near2(p, q) < slop;
        if (!seen) unique.push_back(p);
    }
    return unique;
}

}  // namespace

shape shape::box(float w, float h, Vector2 centre, float angle) {
    shape s;
    s.type = BOX;
    s.size = {w, h};
    s.centre = centre;
    s.angle = angle;
    return s;
}

shape shape::circle(float radius, Vector2 centre) {
    shape s;
    s.type = CIRCLE;
    s.radius = radius;
    s.centre = centre;
    return s;
}

shape shape::polygon(std::vector<Vector2> points) {
    shape s;
    s.type = POLYGON;
    s.points = std::move(points);
    return s;
}

shape shape::edge(Vector2 a, Vector2 b) {
    shape s;
    s.type = EDGE;
    s.points = {a, b};
    return s;
}

shape shape::chain(std::vector<Vector2> points, bool loop) {
    shape s;
    s.type = CHAIN;
    s.points = std::move(points);
    s.loop = loop;
    return s;
}

// Andrew's monotone chain over the points welded as Box2D welds them; collinear points are
// dropped, and the result winds with positive area in x right, y down: clockwise on screen
std::vector<Vector2> hullof(const std::vector<Vector2>& points, float scale) {
    std::vector<Vector2> unique = welded(points, scale);
    std::sort(unique.begin(), unique.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (unique.size() < 3) return unique;
    std::vector<Vector2> hull(2 * unique.size());
    size_t k = 0;
    for (size_t i = 0; i < unique.size(); i++) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) k--;
        hull[k++] = unique[i];
    }
    for (size_t i = unique.size() - 1, lower = k + 1; i > 0; i--) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], unique[i - 1]) <= 0) k--;
        hull[k++] = unique[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// Every turn the same way, points on a straight side aside, and once round: its corners are the hull's
bool convex(const std::vector<Vector2>& points, float scale) {
    const std::vector<Vector2> p = welded(points, scale);
    const size_t n = p.size();
    if (n < 3) return true;
    const double slop = double(weld(scale)) * weld(scale);
    size_t corners = 0;
    int32_t sign = 0;
    for (size_t i = 0; i < n; i++) {
        const double turn = cross(p[i], p[(i + 1) % n], p[(i + 2) % n]);
        if (std::fabs(turn) <= slop) continue;
        const int32_t way = turn > 0 ? 1 : -1;
        if (sign != 0 && way != sign) return false;
        sign = way;
        corners++;
    }
    return corners == hullof(points, scale).size();
}

const char* shapefault(const shape& s, float scale) {
    if (!(std::isfinite(scale) && scale > 0)) return "the world's scale is not a positive number";
    if (std::any_of(s.points.begin(), s.points.end(),
                    [scale](Vector2 p) { return !usable(p.x, scale) || !usable(p.y, scale); }))
        return "a point is NaN, infinite or out of reach";
    if (!usable(s.centre.x, scale) || !usable(s.centre.y, scale) || !std::isfinite(s.angle))
        return "its centre or angle is NaN, infinite or out of reach";
    const float least = weld(scale);
    const double slop = double(least) * least;
    switch (s.type) {
        case shape::BOX:
            if (!usable(s.size.x, scale) || !usable(s.size.y, scale)) return "its size is NaN or infinite";
            if (!(s.size.x > 0 && s.size.y > 0)) return "a zero or negative size";
            if (s.size.x < least || s.size.y < least) return "smaller than Box2D's least length";
            return nullptr;
        case shape::CIRCLE:
            if (!usable(s.radius, scale)) return "its radius is NaN or infinite";
            if (!(s.radius > 0)) return "a zero or negative radius";
            if (s.radius < least) return "smaller than Box2D's least length";
            return nullptr;
        case shape::POLYGON: {
            if (s.points.size() < 3) return "a polygon with fewer than 3 points";
            if (s.points.size() > size_t(MAXVERTICES)) return "a polygon with more than 8 points";
            if (welded(s.points, scale).size() < 3) return "a polygon with fewer than 3 distinct points";
            const std::vector<Vector2> hull = hullof(s.points, scale);
            double area = 0;
            for (size_t i = 0; i < hull.size(); i++)
                area += cross({0, 0}, hull[i], hull[(i + 1) % hull.size()]) / 2;
            if (hull.size() < 3 || area < slop) return "a polygon whose points are collinear";
            return nullptr;
        }
        case shape::EDGE:
            if (s.points.size() != 2) return "an edge needs exactly 2 points";
            if (near2(s.points[0], s.points[1]) < slop) return "an edge of zero length";
            return nullptr;
        case shape::CHAIN:
            if (s.points.size() < (s.loop ? 3u : 2u))
                return s.loop ? "a loop with fewer than 3 points" : "a chain with fewer than 2 points";
            for (size_t i = 1; i < s.points.size(); i++)
                if (near2(s.points[i - 1], s.points[i]) < slop) return "a chain with repeated points";
            if (s.loop && near2(s.points.back(), s.points.front()) < slop)
                return "a chain with repeated points";
            return nullptr;
    }
    return "an unknown kind of shape";
}

}  // namespace orrery::physics
