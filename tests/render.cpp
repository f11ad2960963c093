// The frame's clear and the engine's shader on real raylib: the same pixels, depth kept for who asks
#include <raylib.h>
#include <rlgl.h>

#include <orrery/render>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <set>

#include "window.h"

namespace {

// The wall below draws with the depth test: this binary's window asks for a depth buffer
const bool DEPTH = (orrery::windowdepth(true), true);

using drawing = windowed;

// A square wall across the view, z units in front of the camera, drawn with the depth
// test; cleared: the depth buffer is cleared first, as a node drawing 3D asks
struct wall : orrery::nodes::node {
    float z = 2;
    Color c = RED;
    bool cleared = false;
    void boot() override {}
    void tick() override {}
    void draw() override {
        BeginMode3D({{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 90, CAMERA_PERSPECTIVE});
        if (cleared) orrery::cleardepth();
        DrawCube({0, 0, -z}, 4 * z, 4 * z, 0.01f, c);
        EndMode3D();
    }
    void exit() override {}
};

TEST_F(drawing, thesceneclearsthecolourandleavesdepthtothenodethatasks) {
    wall w;
    orrery::scene s;
    s.clear = {10, 20, 30, 255};
    s.nodes = {&w};
    w.cleared = true;
    EXPECT_TRUE(samergb(render(s).at(200, 150), RED));
    // Farther than the red wall's depth, still in the buffer: hidden, over the cleared colour
    w.z = 5;
    w.c = BLUE;
    w.cleared = false;
    EXPECT_TRUE(samergb(render(s).at(200, 150), s.clear)) << render(s).at(200, 150);
    w.cleared = true;
    EXPECT_TRUE(samergb(render(s).at(200, 150), BLUE));
}

TEST_F(drawing, theengineshadershavenodiffusecolour) {
    const Shader s = orrery::engineshader();
    ASSERT_NE(s.id, 0u);
    EXPECT_NE(s.id, rlGetShaderIdDefault());
    EXPECT_EQ(s.locs[SHADER_LOC_COLOR_DIFFUSE], -1);
    EXPECT_NE(s.locs[SHADER_LOC_MATRIX_MVP], -1);
    EXPECT_EQ(orrery::engineshader().id, s.id) << "loaded once per window";
    const Shader t = orrery::textureshader();
    ASSERT_NE(t.id, 0u);
    EXPECT_NE(t.id, s.id);
    EXPECT_EQ(t.locs[SHADER_LOC_VERTEX_COLOR], -1) << "no colour to interpolate";
    EXPECT_NE(t.locs[SHADER_LOC_VERTEX_TEXCOORD01], -1);
    EXPECT_EQ(orrery::textureshader().id, t.id);
}

// Tinted and translucent textures, shapes and text over a backdrop: every pixel as raylib's
// own shader draws it
TEST_F(drawing, theengineshaderdrawsthepixelsofraylibsown) {
    Image im = GenImageGradientLinear(64, 64, 45, {250, 10, 120, 255}, {5, 200, 60, 100});
    const Texture2D gradient = LoadTextureFromImage(im);
    UnloadImage(im);
    struct content : orrery::nodes::node {
        const Texture2D* t = nullptr;
        bool raylibs = false;
        void boot() override {}
        void tick() override {}
        void draw() override {
            if (raylibs) rlSetShader(rlGetShaderIdDefault(), rlGetShaderLocsDefault());
            DrawRectangleGradientV(0, 0, 400, 300, {30, 60, 90, 255}, {200, 180, 20, 255});
            const Color tints[] = {WHITE, {255, 128, 0, 255}, {90, 200, 255, 128}, {255, 255, 255, 7}};
            for (int i = 0; i < 4; i++) {
                DrawTexturePro(*t, {0, 0, 64, 64}, {20.0f + 90 * i, 20, 80, 80}, {0, 0}, 15.0f * i, tints[i]);
                DrawTexture(*t, 30 + 90 * i, 150, tints[3 - i]);
            }
            DrawCircle(300, 250, 30, {255, 0, 255, 140});
            DrawText("orrery 123", 10, 260, 20, {250, 250, 250, 200});
        }
        void exit() override {}
    } c;
    c.t = &gradient;
    orrery::scene s;
    s.nodes = {&c};
    const frame engine = render(s);
    c.raylibs = true;
    const frame raylibs = render(s);
    UnloadTexture(gradient);
    ASSERT_EQ(engine.pixels.size(), raylibs.pixels.size());
    int differ = 0;
    for (size_t i = 0; i < engine.pixels.size(); i++) differ += engine.pixels[i] == raylibs.pixels[i] ? 0 : 1;
    EXPECT_EQ(differ, 0);
    // The backdrop alone has a few hundred colours, one to a row
    std::set<uint32_t> colours;
    for (const Color& p : engine.pixels) colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    EXPECT_GT(colours.size(), 2000u) << "too little drawn to compare";
}

}  // namespace
