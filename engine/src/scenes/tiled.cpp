// orrery: drawing a Tiled map's layers, tile by tile in Tiled's own order, culled to the view
#include <orrery/scenes/tiled>

#include <rlgl.h>  // Required for: rlBegin(), rlVertex2f(), rlTexCoord2f(), rlSetTexture()

#include <algorithm>            // Required for: std::min(), std::max()
#include <cmath>                // Required for: std::floor(), std::isfinite()
#include <orrery/scenes/batch>  // Required for: orrery::nodes::visibleworld()

namespace orrery {

namespace {

// What a layer inherits from the groups around it
struct inherited {
    Vector2 offset;
    Vector2 parallax;
    float opacity;
    Color tint;
};

Color multiply(Color a, Color b) {
    return {uint8_t(a.r * b.r / 255), uint8_t(a.g * b.g / 255), uint8_t(a.b * b.b / 255),
            uint8_t(a.a * b.a / 255)};
}

// One tile's quad, its corners mapped to texels through the flips: the diagonal applies
// first, then left to right, then top to bottom, so a corner reads back through them in
// the opposite order. On a hexagonal map the diagonal bit and the 120-degree bit turn the
// picture about its centre instead, by 60 and 120 degrees, after its flips
void quad(const Texture2D& tex, Rectangle src, Rectangle dst, uint32_t gid, Color c, bool hexagonal) {
    const float u[2] = {src.x / float(tex.width), (src.x + src.width) / float(tex.width)};
    const float v[2] = {src.y / float(tex.height), (src.y + src.height) / float(tex.height)};
    const int corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // raylib's order: TL, BL, BR, TR
    const float turn =
        !hexagonal
            ? 0
            : float(((gid & FLIPPEDDIAGONAL) != 0 ? 60 : 0) + ((gid & ROTATEDHEX) != 0 ? 120 : 0)) * DEG2RAD;
    const float cosine = std::cos(turn), sine = std::sin(turn);
    const Vector2 centre{dst.x + dst.width / 2, dst.y + dst.height / 2};
    rlCheckRenderBatchLimit(4);
    rlSetTexture(tex.id);
    rlBegin(RL_QUADS);
    rlColor4ub(c.r, c.g, c.b, c.a);
    for (const auto& k : corners) {
        int sx = k[0], sy = k[1];
        if (gid & FLIPPEDY) sy = 1 - sy;
        if (gid & FLIPPEDX) sx = 1 - sx;
        if ((gid & FLIPPEDDIAGONAL) && !hexagonal) std::swap(sx, sy);
        rlTexCoord2f(u[sx], v[sy]);
        const float x = (float(k[0]) - 0.5f) * dst.width, y = (float(k[1]) - 0.5f) * dst.height;
        rlVertex2f(centre.x + x * cosine - y * sine, centre.y + x * sine + y * cosine);
    }
    rlEnd();
    rlSetTexture(0);
}

// The most copies of a repeated picture a view is covered with: a picture of a few pixels
// repeated over a view of millions would cost seconds a frame
constexpr int64_t MAXCOPIES = 1 << 16;

struct painter {
    const tilemap& map;
    const Texture2D* missing;
    int64_t ms;
    Rectangle view;
    int64_t drawn = 0;

    // The tile of the cell, drawn with the bottom-left of its picture at `at`
    void cell(uint32_t gid, Vector2 at, Color c) {
        if (gid == 0) return;
        gid = map.animated(gid, ms);
        const tileset* set = map.tilesetof(gid);
        const Texture2D* tex = nullptr;
        Rectangle src{0, 0, float(map.tilewidth), float(map.tileheight)};
        Vector2 size{float(map.tilewidth), float(map.tileheight)};
        if (set != nullptr) {
            const uint32_t id = (gid & GIDMASK) - set->firstgid;
            const tileinfo* info = set->find(id);
            if (info != nullptr && !info->image.empty()) {
                tex = map.texture(*set, *info);
                src = {0, 0, float(info->width), float(info->height)};
                if (tex != nullptr && src.width <= 0) src = {0, 0, float(tex->width), float(tex->height)};
            } else {
                tex = map.texture(*set);
                src = set->texels(id);
            }
            size = {src.width, src.height};
            at.x += set->tileoffset.x;
            at.y += set->tileoffset.y;
        }
        if (tex == nullptr || tex->id == 0) {
            tex = missing;
            if (tex == nullptr) return;
            src = {0, 0, float(tex->width), float(tex->height)};
        }
        // A picture turned across its diagonal keeps its bottom-left corner
        if ((gid & FLIPPEDDIAGONAL) && map.orientation != maporientation::HEXAGONAL)
            std::swap(size.x, size.y);
        const Rectangle dst{at.x, at.y - size.y, size.x, size.y};
        if (dst.x >= view.x + view.width || dst.x + dst.width <= view.x || dst.y >= view.y + view.height ||
            dst.y + dst.height <= view.y)
            return;
        quad(*tex, src, dst, gid, c, map.orientation == maporientation::HEXAGONAL);
        drawn++;
    }

    // The cells a view can show, widened by the largest picture and offset any tileset has
    void range(const maplayer& l, Vector2 shift, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
        float margin = float(std::max(map.tilewidth, map.tileheight));
        for (const tileset& t : map.tilesets) {
            margin = std::max({margin, float(t.tilewidth), float(t.tileheight),
                               std::fabs(t.tileoffset.x) + float(t.tilewidth),
                               std::fabs(t.tileoffset.y) + float(t.tileheight)});
            for (const tileinfo& i : t.tiles) margin = std::max({margin, float(i.width), float(i.height)});
        }
        const double vx0 = double(view.x) - shift.x - margin, vy0 = double(view.y) - shift.y - margin;
        const double vx1 = double(view.x) + view.width - shift.x + margin;
        const double vy1 = double(view.y) + view.height - shift.y + margin;
        double cx0, cy0, cx1, cy1;
        const double tw = map.tilewidth, th = map.tileheight;
        if (map.orientation == maporientation::ISOMETRIC) {
            // The four corners back through the diamond grid
            const double ox = double(map.height) * tw / 2;
            cx0 = cy0 = 1e300, cx1 = cy1 = -1e300;
            for (int i = 0; i < 4; i++) {
                const double sx = (i & 1 ? vx1 : vx0) - ox, sy = i & 2 ? vy1 : vy0;
                const double tx = sy / th + sx / tw, ty = sy / th - sx / tw;
                cx0 = std::min(cx0, tx), cx1 = std::max(cx1, tx), cy0 = std::min(cy0, ty),
                cy1 = std::max(cy1, ty);
            }
        } else if (map.orientation == maporientation::ORTHOGONAL) {
            cx0 = vx0 / tw, cx1 = vx1 / tw, cy0 = vy0 / th, cy1 = vy1 / th;
        } else {
            // A staggered or hexagonal cell steps by a column's width and a row's height, and
            // every other one is shifted by less than a step more
            const hexgrid g = map.grid();
            const double stepx = g.staggerx ? g.colw : g.tw + g.sidex,
                         stepy = g.staggerx ? g.th + g.sidey : g.rowh;
            if (!(stepx > 0 && stepy > 0)) {
                cx0 = cy0 = -1e300, cx1 = cy1 = 1e300;
            } else {
                cx0 = vx0 / stepx - 2, cx1 = vx1 / stepx + 1, cy0 = vy0 / stepy - 2, cy1 = vy1 / stepy + 1;
            }
        }
        const auto clamp = [](double v, int32_t lo, int32_t hi) {
            return !(v > lo) ? lo : v > hi ? hi : int32_t(std::floor(v));
        };
        x0 = clamp(cx0, l.x, l.x + l.width - 1), x1 = clamp(cx1, l.x, l.x + l.width - 1);
        y0 = clamp(cy0, l.y, l.y + l.height - 1), y1 = clamp(cy1, l.y, l.y + l.height - 1);
    }

    void tiles(const maplayer& l, Vector2 shift, Color c) {
        if (l.width <= 0 || l.height <= 0 || map.tilewidth <= 0 || map.tileheight <= 0) return;
        int32_t x0, y0, x1, y1;
        range(l, shift, x0, y0, x1, y1);
        const auto at = [&](int32_t x, int32_t y) {
            const Vector2 p = map.celltoscreen(x, y);
            cell(l.at(x, y), {p.x + shift.x, p.y + shift.y}, c);
        };
        switch (map.orientation) {
            case maporientation::ORTHOGONAL: {
                const bool up = map.order == maporder::RIGHTUP || map.order == maporder::LEFTUP;
                const bool left = map.order == maporder::LEFTDOWN || map.order == maporder::LEFTUP;
                for (int32_t j = 0; j <= y1 - y0; j++)
                    for (int32_t i = 0; i <= x1 - x0; i++) at(left ? x1 - i : x0 + i, up ? y1 - j : y0 + j);
                break;
            }
            case maporientation::ISOMETRIC:
                // Row by row down the screen, each left to right
                for (int32_t s = x0 + y0; s <= x1 + y1; s++)
                    for (int32_t x = std::max(x0, s - y1); x <= std::min(x1, s - y0); x++) at(x, s - x);
                break;
            case maporientation::STAGGERED:
            case maporientation::HEXAGONAL:
                for (int32_t y = y0; y <= y1; y++) {
                    if (!map.staggerx) {
                        for (int32_t x = x0; x <= x1; x++) at(x, y);
                        continue;
                    }
                    // The raised half of the row first, then the lowered
                    for (int32_t shifted = 0; shifted < 2; shifted++)
                        for (int32_t x = x0; x <= x1; x++)
                            if (((x & 1) ^ int32_t(map.staggereven)) == shifted) at(x, y);
                }
                break;
        }
    }

    // An image layer's picture with its top-left corner at `at`, as Tiled draws it: once, or
    // repeated along an axis across all of the view
    void image(const maplayer& l, Vector2 at, Color c) {
        const Texture2D* tex = map.texture(l);
        if (tex == nullptr || tex->id == 0) tex = missing;
        if (tex == nullptr || tex->id == 0 || tex->width <= 0 || tex->height <= 0) return;
        const float w = float(tex->width), h = float(tex->height);
        // The copies that meet the view along a repeated axis, from the first left of it
        const auto copies = [](bool repeat, float from, float size, float view, float span, double& first) {
            if (!repeat) {
                first = from;
                return int64_t(1);
            }
            first = from + std::floor((double(view) - from) / size) * size;
            return int64_t(std::ceil((double(view) + span - first) / size));
        };
        double x0 = 0, y0 = 0;
        const int64_t nx = copies(l.repeatx, at.x, w, view.x, view.width, x0);
        const int64_t ny = copies(l.repeaty, at.y, h, view.y, view.height, y0);
        if (!(nx > 0 && ny > 0) || nx * ny > MAXCOPIES) return;
        const Rectangle src{0, 0, w, h};
        for (int64_t j = 0; j < ny; j++)
            for (int64_t i = 0; i < nx; i++) {
                const Rectangle dst{float(x0 + double(i) * w), float(y0 + double(j) * h), w, h};
                if (dst.x >= view.x + view.width || dst.x + w <= view.x || dst.y >= view.y + view.height ||
                    dst.y + h <= view.y)
                    continue;
                quad(*tex, src, dst, 0, c, false);
            }
    }

    void layers(const std::vector<maplayer>& ls, const inherited& up) {
        for (const maplayer& l : ls) {
            if (!l.visible) continue;
            const inherited here{{up.offset.x + l.offset.x, up.offset.y + l.offset.y},
                                 {up.parallax.x * l.parallax.x, up.parallax.y * l.parallax.y},
                                 up.opacity * l.opacity,
                                 multiply(up.tint, l.tint)};
            if (l.kind == layerkind::GROUP) {
                layers(l.layers, here);
                continue;
            }
            // A layer scrolling slower than the view keeps up with it by what it lags
            const Vector2 centre{view.x + view.width / 2 - map.parallaxorigin.x,
                                 view.y + view.height / 2 - map.parallaxorigin.y};
            const Vector2 shift{here.offset.x + centre.x * (1 - here.parallax.x),
                                here.offset.y + centre.y * (1 - here.parallax.y)};
            Color c = here.tint;
            c.a = uint8_t(std::lround(std::clamp(float(c.a) * here.opacity, 0.0f, 255.0f)));
            if (l.kind == layerkind::TILES) tiles(l, shift, c);
            if (l.kind == layerkind::IMAGE) image(l, shift, c);
        }
    }
};

}  // namespace

void nodes::tiled::tick() {
    const double t = tickseconds;
    if (!(t > 0) || !std::isfinite(t)) return;
    played += t;
}

void nodes::tiled::draw() {
    drawncells = 0;
    if (map == nullptr) return;
    // Under a perspective the view has no plain bounds: every cell is walked
    Rectangle view{-1e30f, -1e30f, 2e30f, 2e30f};
    visibleworld(view);
    painter p{*map, missing, int64_t(played * 1000 + 1e-6), view};
    p.layers(map->layers, {{0, 0}, {1, 1}, 1, WHITE});
    drawncells = p.drawn;
}

}  // namespace orrery
