// orrery: the batch node's draw, culled against the view and submitted as one run of vertices
#include <orrery/scenes/batch>

#include <raymath.h>  // Required for: MatrixMultiply()
#include <rlgl.h>  // Required for: rlGetMatrixModelview(), rlLoadVertexBuffer(), rlDrawVertexArrayElements(), ...

#include <cmath>           // Required for: sinf(), cosf(), std::isfinite()
#include <cstdint>         // Required for: uint8_t, uint16_t
#include <orrery/input>    // Required for: orrery::input::affine, orrery::input::then()
#include <orrery/program>  // Required for: orrery::program::running()
#include <orrery/render>  // Required for: orrery::engineshader(), orrery::textureshader(), orrery::windowcount()
#include <vector>         // Required for: std::vector

namespace {

using orrery::input::affine;

// Whether m maps the plane onto itself, depth taking no part: then its affine part is all of it
bool planar(const Matrix& m, affine& out) {
    if (m.m3 != 0 || m.m7 != 0 || m.m8 != 0 || m.m9 != 0 || m.m15 != 1) return false;
    out = orrery::input::planepart(m);
    return true;
}

// A vertex as the buffer holds it: position, texture coordinate, colour
struct vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// Quads in one draw: its indices are 16-bit, as rlgl draws them
constexpr int QUADS = 16384;

// The vertex buffer every batch streams through, for the window it was made in, and the
// quads waiting in its copy on this side
struct stream {
    unsigned int window = 0;
    unsigned int vao = 0, vbo = 0, ebo = 0;
    std::vector<vertex> vertices;
    bool white = true;  // Every quad waiting is tinted white: texel times tint is the texel
    bool solid = true;  // Every quad waiting is tinted opaque
    Shader shader{};

    void ready() {
        const unsigned int now = orrery::windowcount();
        if (now == window) return;
        // A new window: the old one's buffers went with its context
        window = now;
        vertices.reserve(size_t(QUADS) * 4);
        std::vector<uint16_t> indices(size_t(QUADS) * 6);
        // Two triangles a quad, corners in the order raylib's own quads take
        for (int q = 0; q < QUADS; q++) {
            const auto k = uint16_t(q * 4);
            const uint16_t corners[6] = {k, uint16_t(k + 1), uint16_t(k + 2),
                                         k, uint16_t(k + 2), uint16_t(k + 3)};
            for (int i = 0; i < 6; i++) indices[size_t(q) * 6 + size_t(i)] = corners[i];
        }
        vao = rlLoadVertexArray();
        rlEnableVertexArray(vao);
        vbo = rlLoadVertexBuffer(nullptr, QUADS * 4 * int(sizeof(vertex)), true);
        ebo = rlLoadVertexBufferElement(indices.data(), int(indices.size() * sizeof(uint16_t)), false);
        rlDisableVertexArray();
        rlDisableVertexBuffer();
        rlDisableVertexBufferElement();
    }

    // Draws the quads waiting, through the current transform and the engine's shader: the
    // texture's alone when every tint is white; without blending when the texture is opaque
    // and so is every tint, as alpha blending then gives each texel as it is
    void flush(unsigned int texture, bool opaque) {
        if (vertices.empty()) return;
        shader = white ? orrery::textureshader() : Shader{};
        if (shader.id == 0) shader = orrery::engineshader();
        if (shader.id == 0) shader = {rlGetShaderIdDefault(), rlGetShaderLocsDefault()};
        rlEnableShader(shader.id);
        const Matrix mvp = MatrixMultiply(MatrixMultiply(rlGetMatrixTransform(), rlGetMatrixModelview()),
                                          rlGetMatrixProjection());
        rlSetUniformMatrix(shader.locs[SHADER_LOC_MATRIX_MVP], mvp);
        const int unit = 0;
        rlSetUniform(shader.locs[SHADER_LOC_MAP_DIFFUSE], &unit, RL_SHADER_UNIFORM_INT, 1);
        const float diffuse[4] = {1, 1, 1, 1};  // Only raylib's own shader multiplies by it
        rlSetUniform(shader.locs[SHADER_LOC_COLOR_DIFFUSE], diffuse, RL_SHADER_UNIFORM_VEC4, 1);
        rlActiveTextureSlot(0);
        rlEnableTexture(texture);
        rlEnableVertexArray(vao);
        rlUpdateVertexBuffer(vbo, vertices.data(), int(vertices.size() * sizeof(vertex)), 0);
        rlEnableVertexBufferElement(ebo);
        attribute(SHADER_LOC_VERTEX_POSITION, 2, RL_FLOAT, false, offsetof(vertex, x));
        attribute(SHADER_LOC_VERTEX_TEXCOORD01, 2, RL_FLOAT, false, offsetof(vertex, u));
        attribute(SHADER_LOC_VERTEX_COLOR, 4, RL_UNSIGNED_BYTE, true, offsetof(vertex, r));
        const bool blend = !(opaque && solid);
        if (!blend) rlDisableColorBlend();
        rlDrawVertexArrayElements(0, int(vertices.size() / 4 * 6), nullptr);
        if (!blend) rlEnableColorBlend();
        rlDisableVertexArray();
        rlDisableVertexBuffer();
        rlDisableVertexBufferElement();
        rlDisableTexture();
        rlDisableShader();
        vertices.clear();
        white = solid = true;
    }

    void attribute(int location, int components, int type, bool normalized, size_t offset) const {
        const int at = shader.locs[location];
        if (at < 0) return;
        rlSetVertexAttribute(unsigned(at), components, type, normalized, int(sizeof(vertex)), int(offset));
        rlEnableVertexAttribute(unsigned(at));
    }
};
stream shared;

}  // namespace

bool orrery::nodes::visibleworld(Rectangle& view) {
    affine t{}, mv{}, p{};
    // Vertices go through the pushed transform on the CPU, then the modelview and projection
    if (!planar(rlGetMatrixTransform(), t) || !planar(rlGetMatrixModelview(), mv) ||
        !planar(rlGetMatrixProjection(), p))
        return false;
    const affine m = orrery::input::then(orrery::input::then(t, mv), p);
    const double a = m.ex.x, b = m.ex.y, c = m.ey.x, d = m.ey.y;
    const double det = a * d - b * c;
    if (!(det != 0) || !std::isfinite(det)) return false;
    // The clip square's corners, taken back into the world
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const float cx : {-1.0f, 1.0f}) {
        for (const float cy : {-1.0f, 1.0f}) {
            const double x = cx - double(m.at.x), y = cy - double(m.at.y);
            const auto wx = float((d * x - c * y) / det), wy = float((a * y - b * x) / det);
            left = wx < left ? wx : left;
            right = wx > right ? wx : right;
            top = wy < top ? wy : top;
            bottom = wy > bottom ? wy : bottom;
        }
    }
    view = {left, top, right - left, bottom - top};
    return true;
}

void orrery::nodes::batch::tick() {
    const program* p = program::running();
    placedat = p != nullptr ? p->tickcount : 0;
    for (item& s : sprites) s.was = s.pos;
}

void orrery::nodes::batch::draw() {
    drawn = 0;
    if (texture == nullptr || texture->id == 0 || sprites.empty()) return;
    const program* p = program::running();
    const bool gliding = p != nullptr && placedat != 0 && placedat == p->tickcount;
    const float a = gliding ? nodes::between() : 1;
    Rectangle view{};
    const bool culled = visibleworld(view);
    // A pixel of room, so that rounding at the edge never drops a sprite that shows
    const float left = view.x - 1, top = view.y - 1, right = view.x + view.width + 1,
                bottom = view.y + view.height + 1;
    const auto width = float(texture->width), height = float(texture->height);
    const Rectangle whole{0, 0, width, height};
    // What raylib has batched was drawn before this node
    rlDrawRenderBatchActive();
    shared.ready();
    // The corners and texture coordinates as DrawTexturePro() finds them, so the pixels match
    for (const item& s : sprites) {
        Rectangle src = s.source.width == 0 || s.source.height == 0 ? whole : s.source;
        const float w = src.width * s.scale.x, h = src.height * s.scale.y;
        Vector2 at = s.pos;
        // An item new since the tick, without a place to come from, draws where it is
        if (gliding && s.was.x == s.was.x && s.was.y == s.was.y)
            at = {s.was.x + (s.pos.x - s.was.x) * a, s.was.y + (s.pos.y - s.was.y) * a};
        if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(at.x) ||
            !std::isfinite(at.y) || !std::isfinite(s.rotation))
            continue;
        const Vector2 pivot{s.origin.x * w, s.origin.y * h};
        const float x = at.x + pivot.x, y = at.y + pivot.y;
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
        // A sprite wholly beyond one edge of the view is out of it
        if (culled && ((tl.x < left && tr.x < left && bl.x < left && br.x < left) ||
                       (tl.x > right && tr.x > right && bl.x > right && br.x > right) ||
                       (tl.y < top && tr.y < top && bl.y < top && br.y < top) ||
                       (tl.y > bottom && tr.y > bottom && bl.y > bottom && br.y > bottom)))
            continue;
        // A flip mirrors the source: x by the corners' texture coordinates, y by its rows
        if (s.flipy) src.y += src.height;
        const float sh = s.flipy ? -src.height : src.height;
        const float u0 = src.x / width, u1 = (src.x + src.width) / width;
        const float v0 = src.y / height, v1 = (src.y + sh) / height;
        const float ul = s.flipx ? u1 : u0, ur = s.flipx ? u0 : u1;
        const Color c = s.tint;
        shared.solid = shared.solid && c.a == 255;
        shared.white = shared.white && shared.solid && c.r == 255 && c.g == 255 && c.b == 255;
        shared.vertices.push_back({tl.x, tl.y, ul, v0, c.r, c.g, c.b, c.a});
        shared.vertices.push_back({bl.x, bl.y, ul, v1, c.r, c.g, c.b, c.a});
        shared.vertices.push_back({br.x, br.y, ur, v1, c.r, c.g, c.b, c.a});
        shared.vertices.push_back({tr.x, tr.y, ur, v0, c.r, c.g, c.b, c.a});
        if (shared.vertices.size() == size_t(QUADS) * 4) shared.flush(texture->id, opaque);
        drawn++;
    }
    shared.flush(texture->id, opaque);
}
