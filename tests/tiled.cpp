// Tiled's maps drawn by the tiled node exactly as Tiled's own renderer draws them
#include <raylib.h>
#include <rlgl.h>

#include <cstdio>
#include <cstdlib>
#include <orrery/assets>
#include <orrery/scenes/tiled>
#include <orrery/tilemap>
#include <string>

#include <gtest/gtest.h>

namespace {

const std::string MAPS = ORRERY_MAPDIR;

// The map drawn whole by orrery into a render target of its size, over black
Image orrerydraws(const orrery::tilemap& map, orrery::assets& store) {
    const Rectangle b = map.pixelbounds();
    RenderTexture2D target = LoadRenderTexture(int(b.width), int(b.height));
    orrery::nodes::tiled node{&map};
    node.missing = store.placeholder();
    BeginTextureMode(target);
    ClearBackground(BLACK);
    rlPushMatrix();
    rlTranslatef(-b.x, -b.y, 0);
    node.draw();
    rlPopMatrix();
    EndTextureMode();
    Image img = LoadImageFromTexture(target.texture);
    ImageFlipVertical(&img);
    UnloadRenderTexture(target);
    return img;
}

// The same map drawn by Tiled's tmxrasterizer, flattened over black
Image tileddraws(const std::string& map, const std::string& extra = "") {
    const std::string out = testing::TempDir() + "tiled.png", flat = testing::TempDir() + "tiled-flat.png";
    const std::string run = "QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing " + extra + " '" + map +
                            "' '" + out + "' 2>/dev/null && convert '" + out +
                            "' -background black -flatten '" + flat + "'";
    EXPECT_EQ(std::system(run.c_str()), 0) << run;
    return LoadImage(flat.c_str());
}

// Pixels whose colours differ by more than `tolerance` in any channel
int differing(const Image& a, const Image& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return -1;
    Color* pa = LoadImageColors(a);
    Color* pb = LoadImageColors(b);
    int n = 0;
    for (int i = 0; i < a.width * a.height; i++) {
        const Color x = pa[i], y = pb[i];
        if (std::abs(x.r - y.r) > tolerance || std::abs(x.g - y.g) > tolerance ||
            std::abs(x.b - y.b) > tolerance)
            n++;
    }
    UnloadImageColors(pa);
    UnloadImageColors(pb);
    return n;
}

class tiledmaps : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetConfigFlags(FLAG_WINDOW_HIDDEN);
        SetTraceLogLevel(LOG_WARNING);
        InitWindow(64, 64, "tilemap");
    }
    static void TearDownTestSuite() { CloseWindow(); }
};

// Exact, but where partly transparent pixels blend: Tiled's renderer keeps its picture in
// straight alpha between two draws, rounding once more than a GPU, by at most 2. Tiles
// turned 60 or 120 degrees meet the pixel grid apart from Qt's at a few edge pixels
struct rendercase {
    const char* map;
    const char* hide;  // Layers Tiled draws as outlines, hidden in both
    int tolerance;     // Per channel
    int turned;        // Pixels allowed beyond it, on turned tiles
};

TEST_F(tiledmaps, eachmapdrawsastiledsrendererdrawsit) {
    const rendercase cases[] = {
        {"desert.tmx", "", 0, 0},
        {"sewers.tmx", "", 1, 0},
        {"orthogonal-outside.tmx", "Objects", 0, 0},
        {"perspective_walls.tmx", "", 0, 0},
        {"isometric_grass_and_water.tmx", "", 2, 0},
        {"isometric_staggered_grass_and_water.tmx", "", 2, 0},
        {"hexagonal-mini.tmx", "", 0, 0},
        {"test_hexagonal_tile_60x60x30.tmx", "", 2, 8},
    };
    for (const rendercase& c : cases) {
        SCOPED_TRACE(c.map);
        orrery::tilemap map;
        ASSERT_TRUE(map.load(MAPS + c.map));
        orrery::assets store;
        map.bind(store);
        const std::string hide = *c.hide ? std::string("--hide-layer ") + c.hide : "";
        for (orrery::maplayer& l : map.layers)
            if (l.name == c.hide) l.visible = false;
        Image ours = orrerydraws(map, store), theirs = tileddraws(MAPS + c.map, hide);
        EXPECT_EQ(ours.width, theirs.width);
        EXPECT_EQ(ours.height, theirs.height);
        const int n = differing(ours, theirs, c.tolerance);
        if (n > c.turned) {
            ExportImage(ours, (testing::TempDir() + "ours-" + c.map + ".png").c_str());
            ExportImage(theirs, (testing::TempDir() + "theirs-" + c.map + ".png").c_str());
        }
        EXPECT_LE(n, c.turned) << "pixels differ; both written to " << testing::TempDir();
        EXPECT_GE(n, 0) << "sizes differ";
        UnloadImage(ours);
        UnloadImage(theirs);
        map.unbind();
    }
}

}  // namespace
