// orrery: static bodies from a Tiled map: its objects' shapes, and its tiles' collision shapes
// with whole solid tiles merged into outlines
#include <algorithm>       // Required for: std::sort(), std::unique(), std::lower_bound(), std::min()
#include <climits>         // Required for: INT64_MIN
#include <cmath>           // Required for: std::cos(), std::sin(), std::fabs()
#include <crier/term>      // Required for: crier::error()
#include <cstdint>         // Required for: int32_t, int64_t
#include <map>             // Required for: std::map
#include <orrery/physics>  // Required for: orrery::physics::world
#include <orrery/tilemap>  // Required for: orrery::tilemap
#include <string>          // Required for: std::string, std::to_string()
#include <tuple>           // Required for: std::tuple, std::tie()
#include <utility>         // Required for: std::pair
#include <vector>          // Required for: std::vector

namespace orrery::physics {

namespace {

constexpr float RADIANS = 0.017453292519943295f;  // A degree's
constexpr int32_t ELLIPSEPOINTS = MAXVERTICES;    // An ellipse that is not round, as a polygon

// A material as properties change it: the layer's, then the tile's or object's own
material propertied(material m, const std::vector<property>& props) {
    if (const property* p = findproperty(props, "friction")) m.friction = float(p->asfloat());
    if (const property* p = findproperty(props, "restitution")) m.restitution = float(p->asfloat());
    if (const property* p = findproperty(props, "density")) m.density = float(p->asfloat());
    if (const property* p = findproperty(props, "sensor")) m.sensor = p->asbool();
    if (const property* p = findproperty(props, "category")) m.category = uint16_t(p->asint());
    if (const property* p = findproperty(props, "mask")) m.mask = uint16_t(p->asint());
    return m;
}

bool collides(const std::vector<property>& props) {
    const property* p = findproperty(props, "collides");
    return p == nullptr || p->asbool();
}

double shoelace(const std::vector<Vector2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); i++) {
        const Vector2 u = p[i], v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return a;
}

// The shapes an object or a tile's collision shape makes, in its own frame before its turn:
// a polygon that Box2D cannot take whole is an outline (a loop), a polyline a chain each way
// so it stops from both sides, unless its "oneway" property leaves it stopping from its right
std::vector<shape> shapesof(const mapobject& o, const material& m, float scale) {
    std::vector<shape> out;
    switch (o.shape) {
        case objectshape::RECTANGLE:
            out.push_back(shape::box(o.size.x, o.size.y, {o.size.x / 2, o.size.y / 2}));
            break;
        case objectshape::ELLIPSE: {
            const Vector2 c{o.size.x / 2, o.size.y / 2};
            if (o.size.x == o.size.y) {
                out.push_back(shape::circle(o.size.x / 2, c));
                break;
            }
            std::vector<Vector2> ring;
            for (int32_t i = 0; i < ELLIPSEPOINTS; i++) {
                const float t = 2 * PI * float(i) / ELLIPSEPOINTS;
                ring.push_back({c.x + c.x * std::cos(t), c.y + c.y * std::sin(t)});
            }
            out.push_back(shape::polygon(ring));
            break;
        }
        case objectshape::POLYGON: {
            std::vector<Vector2> p = o.points;
            if (p.size() <= size_t(MAXVERTICES) && (m.sensor || convex(p, scale))) {
                out.push_back(shape::polygon(p));
            } else {
                if (shoelace(p) < 0) p.assign(o.points.rbegin(), o.points.rend());
                out.push_back(shape::chain(p, true));
            }
            break;
        }
        case objectshape::POLYLINE: {
            out.push_back(shape::chain(o.points));
            const property* oneway = findproperty(o.properties, "oneway");
            if (oneway == nullptr || !oneway->asbool())
                out.push_back(shape::chain(std::vector<Vector2>(o.points.rbegin(), o.points.rend())));
            break;
        }
        default:
            break;
    }
    return out;
}

// A shape's points and centre moved by f, a box made a polygon first where f turns it
template <typename F>
shape moved(shape s, F f) {
    if (s.type == shape::BOX) {
        const float hw = s.size.x / 2, hh = s.size.y / 2;
        s = shape::polygon({{s.centre.x - hw, s.centre.y - hh},
                            {s.centre.x + hw, s.centre.y - hh},
                            {s.centre.x + hw, s.centre.y + hh},
                            {s.centre.x - hw, s.centre.y + hh}});
    }
    for (Vector2& p : s.points) p = f(p);
    s.centre = f(s.centre);
    return s;
}

// A mirrored chain walks the other way round: reversed, it stops from the same side
void unmirror(shape& s) {
    if (s.type == shape::CHAIN) s.points.assign(s.points.rbegin(), s.points.rend());
}

struct builder {
    world& w;
    const tilemap& map;
    mapbodies& made;
    // Solid rectangles to merge, by material, in map pixels: whole solid tiles and the
    // collision rectangles of the others
    std::map<std::tuple<float, float, float, uint16_t, uint16_t>, std::vector<Rectangle>> whole;

    std::string named(const char* what, const std::string& id) const {
        return map.path + " " + what + " " + id;
    }

    // One static body with its shapes; none where every shape is refused
    void make(const std::string& name, Vector2 at, float angle, const std::vector<shape>& shapes,
              const material& m) {
        if (shapes.empty()) return;
        bodydef d;
        d.kind = STATIC;
        d.pos = at;
        d.angle = angle;
        body* b = w.add(d, name);
        if (b == nullptr) {
            made.refused += shapes.size();
            return;
        }
        for (const shape& s : shapes) {
            if (b->add(s, m) != nullptr) {
                made.fixtures++;
            } else {
                made.refused++;
            }
        }
        if (b->fixtures.empty()) {
            w.destroy(b);
            return;
        }
        made.bodies++;
    }

    void objects(const maplayer& l, Vector2 offset, const material& base) {
        for (const mapobject& o : l.objects) {
            if (!collides(o.properties) || o.gid != 0) continue;
            const material m = propertied(base, o.properties);
            const std::string name =
                named("object", std::to_string(o.id) + (o.name.empty() ? "" : " " + o.name));
            make(name, {o.pos.x + offset.x, o.pos.y + offset.y}, o.rotation, shapesof(o, m, w.scale), m);
        }
    }

    void tiles(const maplayer& l, Vector2 offset, const material& base) {
        std::vector<shape> parts;
        std::vector<material> materials;
        const float cw = float(map.tilewidth), ch = float(map.tileheight);
        for (int32_t ty = l.y; ty < l.y + l.height; ty++) {
            for (int32_t tx = l.x; tx < l.x + l.width; tx++) {
                const uint32_t gid = l.at(tx, ty);
                const tileinfo* t = gid != 0 ? map.info(gid) : nullptr;
                const tileset* set = gid != 0 ? map.tilesetof(gid) : nullptr;
                if (t == nullptr || set == nullptr) continue;
                const material m = propertied(base, t->properties);
                const property* solid = findproperty(t->properties, "solid");
                if (solid != nullptr && solid->asbool()) {
                    const Rectangle cell{float(tx) * cw + offset.x, float(ty) * ch + offset.y, cw, ch};
                    if (m.sensor) {
                        parts.push_back(shape::box(cw, ch, {cell.x + cw / 2, cell.y + ch / 2}));
                        materials.push_back(m);
                    } else {
                        whole[{m.friction, m.restitution, m.density, m.category, m.mask}].push_back(cell);
                    }
                    continue;
                }
                // Shapes sit in the tile's picture, whose bottom-left corner is the cell's
                const float tw = float(t->width > 0 ? t->width : set->tilewidth);
                const float th = float(t->height > 0 ? t->height : set->tileheight);
                const Vector2 corner = map.celltoscreen(tx, ty);
                const Vector2 origin{corner.x + set->tileoffset.x + offset.x,
                                     corner.y - th + set->tileoffset.y + offset.y};
                const bool mirrored =
                    (((gid & FLIPPEDX) != 0) != ((gid & FLIPPEDY) != 0)) != ((gid & FLIPPEDDIAGONAL) != 0);
                for (const mapobject& o : t->shapes) {
                    const material own = propertied(m, o.properties);
                    const float turn = o.rotation * RADIANS, c = std::cos(turn), s = std::sin(turn);
                    // The shape's own turn about its position, then the tile's flips, the
                    // diagonal first as Tiled does
                    const auto place = [&](Vector2 p) {
                        float x = o.pos.x + p.x * c - p.y * s, y = o.pos.y + p.x * s + p.y * c;
                        if ((gid & FLIPPEDDIAGONAL) != 0) std::swap(x, y);
                        if ((gid & FLIPPEDX) != 0) x = tw - x;
                        if ((gid & FLIPPEDY) != 0) y = th - y;
                        return Vector2{origin.x + x, origin.y + y};
                    };
                    // An upright rectangle stays one after any flip: merged with its neighbours
                    if (o.shape == objectshape::RECTANGLE && o.rotation == 0 && !own.sensor && o.size.x > 0 &&
                        o.size.y > 0) {
                        const Vector2 a = place({0, 0}), b = place(o.size);
                        whole[{own.friction, own.restitution, own.density, own.category, own.mask}].push_back(
                            {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                             std::fabs(b.y - a.y)});
                        continue;
                    }
                    for (const shape& local : shapesof(o, own, w.scale)) {
                        shape placed = moved(local, place);
                        if (mirrored) unmirror(placed);
                        parts.push_back(placed);
                        materials.push_back(own);
                    }
                }
            }
        }
        // The partial shapes on one body a layer, each with its tile's material
        if (parts.empty()) return;
        bodydef d;
        d.kind = STATIC;
        body* b = w.add(d, named("layer", std::to_string(l.id) + " " + l.name + " tiles"));
        if (b == nullptr) return;
        for (size_t i = 0; i < parts.size(); i++) {
            if (b->add(parts[i], materials[i]) != nullptr) {
                made.fixtures++;
            } else {
                made.refused++;
            }
        }
        if (b->fixtures.empty()) {
            w.destroy(b);
        } else {
            made.bodies++;
        }
    }

    // Each material's solid rectangles as outlines: on the grid of every edge any of them has,
    // each side of a covered cell with no covered cell beyond it, walked into loops that turn
    // clockwise on screen round solid ground (and the other way round holes in it), straight
    // runs joined, so no seam is left to snag on
    void outlines() {
        for (const auto& group : whole) {
            const std::vector<Rectangle>& rects = group.second;
            std::vector<float> xs, ys;
            for (const Rectangle& r : rects) {
                xs.insert(xs.end(), {r.x, r.x + r.width});
                ys.insert(ys.end(), {r.y, r.y + r.height});
            }
            std::sort(xs.begin(), xs.end());
            std::sort(ys.begin(), ys.end());
            xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
            ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
            const auto index = [](const std::vector<float>& v, float at) {
                return int32_t(std::lower_bound(v.begin(), v.end(), at) - v.begin());
            };
            const int32_t nx = int32_t(xs.size()) - 1, ny = int32_t(ys.size()) - 1;
            std::vector<bool> covered(size_t(nx) * size_t(ny), false);
            for (const Rectangle& r : rects)
                for (int32_t j = index(ys, r.y); j < index(ys, r.y + r.height); j++)
                    for (int32_t i = index(xs, r.x); i < index(xs, r.x + r.width); i++)
                        covered[size_t(j) * size_t(nx) + size_t(i)] = true;
            const auto has = [&](int32_t i, int32_t j) {
                return i >= 0 && j >= 0 && i < nx && j < ny && covered[size_t(j) * size_t(nx) + size_t(i)];
            };
            using point = std::pair<int32_t, int32_t>;
            std::multimap<point, point> sides;  // From its start to its end, in grid corners
            for (int32_t j = 0; j < ny; j++) {
                for (int32_t i = 0; i < nx; i++) {
                    if (!has(i, j)) continue;
                    if (!has(i, j - 1)) sides.insert({{i, j}, {i + 1, j}});
                    if (!has(i + 1, j)) sides.insert({{i + 1, j}, {i + 1, j + 1}});
                    if (!has(i, j + 1)) sides.insert({{i + 1, j + 1}, {i, j + 1}});
                    if (!has(i - 1, j)) sides.insert({{i, j + 1}, {i, j}});
                }
            }
            material m;
            std::tie(m.friction, m.restitution, m.density, m.category, m.mask) = group.first;
            std::vector<shape> loops;
            while (!sides.empty()) {
                std::vector<point> loop;
                auto at = sides.begin();
                const point start = at->first;
                point from = at->first, to = at->second;
                sides.erase(at);
                loop.push_back(from);
                while (to != start) {
                    // Where two cells meet at a corner only, the sharpest turn clockwise
                    // keeps each cell's outline its own
                    const auto [lo, hi] = sides.equal_range(to);
                    if (lo == hi) break;
                    auto best = lo;
                    int64_t bestturn = INT64_MIN;
                    for (auto it = lo; it != hi; ++it) {
                        const int64_t dx = to.first - from.first, dy = to.second - from.second;
                        const int64_t ox = it->second.first - to.first, oy = it->second.second - to.second;
                        const int64_t turn = dx * oy - dy * ox;
                        if (turn > bestturn) bestturn = turn, best = it;
                    }
                    from = to;
                    to = best->second;
                    sides.erase(best);
                    loop.push_back(from);
                }
                // Corners only: a point between two sides running the same way goes
                std::vector<Vector2> corners;
                for (size_t i = 0; i < loop.size(); i++) {
                    const point p = loop[(i + loop.size() - 1) % loop.size()], q = loop[i];
                    const point r = loop[(i + 1) % loop.size()];
                    const int64_t turn = int64_t(q.first - p.first) * (r.second - q.second) -
                                         int64_t(q.second - p.second) * (r.first - q.first);
                    if (turn != 0) corners.push_back({xs[size_t(q.first)], ys[size_t(q.second)]});
                }
                if (corners.size() >= 3) loops.push_back(shape::chain(corners, true));
            }
            make(named("solid tiles", std::to_string(made.bodies)), {0, 0}, 0, loops, m);
        }
        whole.clear();
    }

    void layers(const std::vector<maplayer>& list, Vector2 offset, const material& base) {
        for (const maplayer& l : list) {
            if (!collides(l.properties)) continue;
            const Vector2 at{offset.x + l.offset.x, offset.y + l.offset.y};
            const material m = propertied(base, l.properties);
            if (l.kind == layerkind::OBJECTS) objects(l, at, m);
            if (l.kind == layerkind::TILES) {
                tiles(l, at, m);
                outlines();  // Each layer's own, at its own offset
            }
            if (l.kind == layerkind::GROUP) layers(l.layers, at, m);
        }
    }
};

}  // namespace

mapbodies world::build(const tilemap& map, mapbodies with) {
    with.bodies = with.fixtures = with.refused = 0;
    if (map.orientation != maporientation::ORTHOGONAL) {
        crier::error("physics: map \"%s\": only an orthogonal map's shapes make bodies; none made",
                     map.path.c_str());
        return with;
    }
    builder b{*this, map, with, {}};
    b.layers(map.layers, {0, 0}, with.base);
    return with;
}

}  // namespace orrery::physics
