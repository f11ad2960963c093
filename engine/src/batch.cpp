// orrery: the batch node's draw, culled against the view and submitted as one run of vertices
#include <orrery/scenes/batch>

#include <rlgl.h>  // Required for: rlGetMatrixModelview(), rlGetMatrixProjection(), rlGetMatrixTransform(), rlBegin(), rlVertex2f(), ...

#include <cmath>  // Required for: sinf(), cosf(), std::isfinite()

namespace {

// The part of a matrix that moves points of a plane: x' = a x + c y + e, y' = b x + d y + f
struct affine {
    float a, b, c, d, e, f;
};

// Whether m maps the plane onto itself, depth taking no part: then its affine part is all of it
bool planar(const Matrix& m, affine& out) {
    if (m.m3 != 0 || m.m7 != 0 || m.m8 != 0 || m.m9 != 0 || m.m15 != 1) return false;
    out = {m.m0, m.m1, m.m4, m.m5, m.m12, m.m13};
    return true;
}

// first, then second
affine then(const affine& p, const affine& q) {
    return {q.a * p.a + q.c * p.b, q.b * p.a + q.d * p.b,       q.a * p.c + q.c * p.d,
            q.b * p.c + q.d * p.d, q.a * p.e + q.c * p.f + q.e, q.b * p.e + q.d * p.f + q.f};
}

}  // namespace

bool orrery::nodes::visibleworld(Rectangle& view) {
    affine t{}, mv{}, p{};
    // Vertices go through the pushed transform on the CPU, then the modelview and projection
    if (!planar(rlGetMatrixTransform(), t) || !planar(rlGetMatrixModelview(), mv) ||
        !planar(rlGetMatrixProjection(), p))
        return false;
    const affine m = then(then(t, mv), p);
    const double det = double(m.a) * m.d - double(m.b) * m.c;
    if (!(det != 0) || !std::isfinite(det)) return false;
    // The clip square's corners, taken back into the world
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const float cx : {-1.0f, 1.0f}) {
        for (const float cy : {-1.0f, 1.0f}) {
            const double x = cx - double(m.e), y = cy - double(m.f);
            const auto wx = float((m.d * x - m.c * y) / det), wy = float((m.a * y - m.b * x) / det);
            left = wx < left ? wx : left;
            right = wx > right ? wx : right;
            top = wy < top ? wy : top;
            bottom = wy > bottom ? wy : bottom;
        }
    }
    view = {left, top, right - left, bottom - top};
    return true;
}

void orrery::nodes::batch::draw() {
    drawn = 0;
    if (texture == nullptr || texture->id == 0 || sprites.empty()) return;
    Rectangle view{};
    const bool culled = visibleworld(view);
    // A pixel of room, so that rounding at the edge never drops a sprite that shows
    const float left = view.x - 1, top = view.y - 1, right = view.x + view.width + 1,
                bottom = view.y + view.height + 1;
    const auto width = float(texture->width), height = float(texture->height);
    const Rectangle whole{0, 0, width, height};
    rlSetTexture(texture->id);
    rlBegin(RL_QUADS);
    rlNormal3f(0, 0, 1);
    // The corners and texture coordinates as DrawTexturePro() finds them, so the pixels match
    for (const item& s : sprites) {
        Rectangle src = s.source.width == 0 || s.source.height == 0 ? whole : s.source;
        const float w = src.width * s.scale.x, h = src.height * s.scale.y;
        if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(s.pos.x) ||
            !std::isfinite(s.pos.y) || !std::isfinite(s.rotation))
            continue;
        const Vector2 pivot{s.origin.x * w, s.origin.y * h};
        const float x = s.pos.x + pivot.x, y = s.pos.y + pivot.y;
        Vector2 tl, tr, bl, br;
        if (s.rotation == 0) {
            const float x0 = x - pivot.x, y0 = y - pivot.y;
            tl = {x0, y0};
            tr = {x0 + w, y0};
            bl = {x0, y0 + h};
            br = {x0 + w, y0 + h};
        } else {
            const float sn = sinf(s.rotation * DEG2RAD), cs = cosf(s.rotation * DEG2RAD);
            const float dx = -pivot.x, dy = -pivot.y;
            tl = {x + dx * cs - dy * sn, y + dx * sn + dy * cs};
            tr = {x + (dx + w) * cs - dy * sn, y + (dx + w) * sn + dy * cs};
            bl = {x + dx * cs - (dy + h) * sn, y + dx * sn + (dy + h) * cs};
            br = {x + (dx + w) * cs - (dy + h) * sn, y + (dx + w) * sn + (dy + h) * cs};
        }
        if (culled) {
            const float minx = fminf(fminf(tl.x, tr.x), fminf(bl.x, br.x));
            const float maxx = fmaxf(fmaxf(tl.x, tr.x), fmaxf(bl.x, br.x));
            const float miny = fminf(fminf(tl.y, tr.y), fminf(bl.y, br.y));
            const float maxy = fmaxf(fmaxf(tl.y, tr.y), fmaxf(bl.y, br.y));
            if (maxx < left || minx > right || maxy < top || miny > bottom) continue;
        }
        // A flip mirrors the source: x by the corners' texture coordinates, y by its rows
        if (s.flipy) src.y += src.height;
        const float sh = s.flipy ? -src.height : src.height;
        const float u0 = src.x / width, u1 = (src.x + src.width) / width;
        const float v0 = src.y / height, v1 = (src.y + sh) / height;
        const float ul = s.flipx ? u1 : u0, ur = s.flipx ? u0 : u1;
        rlColor4ub(s.tint.r, s.tint.g, s.tint.b, s.tint.a);
        rlTexCoord2f(ul, v0);
        rlVertex2f(tl.x, tl.y);
        rlTexCoord2f(ul, v1);
        rlVertex2f(bl.x, bl.y);
        rlTexCoord2f(ur, v1);
        rlVertex2f(br.x, br.y);
        rlTexCoord2f(ur, v0);
        rlVertex2f(tr.x, tr.y);
        drawn++;
    }
    rlEnd();
    rlSetTexture(0);
}
