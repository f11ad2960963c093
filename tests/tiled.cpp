// Tiled's maps drawn by the tiled node exactly as Tiled's own renderer draws them
#include <raylib.h>
#include <rlgl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <orrery/assets>
#include <orrery/scenes/tiled>
#include <orrery/tilemap>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tempfolder.h"

namespace {

const std::string MAPS = ORRERY_MAPDIR;

// A folder of this process's own, gone when it ends: other test processes draw theirs side
// by side
std::string scratch() {
    static const tempfolder own("orrery-tiled");
    return own.path + "/";
}

// The margins Tiled's renderer adds round a map for its layers' offsets, hidden ones too
void offsetmargins(const std::vector<orrery::maplayer>& layers, Vector2 offset, Rectangle& b) {
    for (const orrery::maplayer& l : layers) {
        const Vector2 at{offset.x + l.offset.x, offset.y + l.offset.y};
        if (l.kind == orrery::layerkind::GROUP) {
            offsetmargins(l.layers, at, b);
            continue;
        }
        const float left = std::max(0.0f, std::ceil(-at.x)), top = std::max(0.0f, std::ceil(-at.y));
        const float right = std::max(0.0f, std::ceil(at.x)), bottom = std::max(0.0f, std::ceil(at.y));
        b = {std::min(b.x, -left), std::min(b.y, -top), std::max(b.width, right), std::max(b.height, bottom)};
    }
}

// The map drawn whole by orrery into a render target of its size, over black
Image orrerydraws(const orrery::tilemap& map, orrery::assets& store) {
    Rectangle b = map.pixelbounds();
    Rectangle margins{0, 0, 0, 0};  // Left and top as negatives, right and bottom as sizes
    offsetmargins(map.layers, {0, 0}, margins);
    b = {b.x + margins.x, b.y + margins.y, b.width - margins.x + margins.width,
         b.height - margins.y + margins.height};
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

// The same map drawn by Tiled's tmxrasterizer, flattened over black, in files of this process's
// own
Image tileddraws(const std::string& map, const std::string& extra = "") {
    const std::string own = scratch() + "tiled";
    const std::string out = own + ".png", flat = own + "-flat.png";
    const std::string run = "TMPDIR='" + scratch() +
                            "' QT_QPA_PLATFORM=offscreen tmxrasterizer --no-smoothing " + extra + " '" + map +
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

// A map of its own: a JSON tileset file, an image-collection tileset with a picture taller
// than the grid, a group with an offset, an opacity and a tint over a layer with an offset of
// its own and a flipped tile, and a hidden layer
const char* CRAFTED = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="6" height="4" tilewidth="16" tileheight="16">
 <tileset firstgid="1" source="set.tsj"/>
 <tileset firstgid="3" name="pictures" tilewidth="32" tileheight="32" tilecount="2" columns="0">
  <tile id="0"><image width="32" height="32" source="a.png"/></tile>
  <tile id="1"><image width="16" height="24" source="b.png"/></tile>
 </tileset>
 <layer id="1" name="ground" width="6" height="4">
  <data encoding="csv">1,2,1,2,1,2,2,1,2,1,2,1,1,2,1,2,1,2,2,1,2,1,2,1</data>
 </layer>
 <group id="2" name="things" offsetx="8" offsety="2" opacity="0.6" tintcolor="#ffa0c0ff">
  <layer id="3" name="pictures" width="6" height="4" offsetx="4" offsety="4">
   <data encoding="csv">0,3,0,0,4,0,0,0,0,0,0,0,0,0,2147483652,0,0,0,0,0,0,0,0,3</data>
  </layer>
 </group>
 <layer id="4" name="hidden" width="6" height="4" visible="0">
  <data encoding="csv">1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1</data>
 </layer>
</map>
)";
const char* CRAFTEDSET = R"({"columns":2, "image":"sheet.png", "imageheight":16, "imagewidth":32, "margin":0,
 "name":"sheet", "spacing":0, "tilecount":2, "tileheight":16, "tilewidth":16, "type":"tileset"})";

// Image layers: one with an offset, an opacity and a tint, one repeated left and right, and
// one repeated up and down inside a group with an offset of its own
const char* IMAGELAYERS = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="6" height="4" tilewidth="16" tileheight="16">
 <tileset firstgid="1" source="set.tsj"/>
 <layer id="1" name="ground" width="6" height="4">
  <data encoding="csv">1,2,1,2,1,2,2,1,2,1,2,1,1,2,1,2,1,2,2,1,2,1,2,1</data>
 </layer>
 <imagelayer id="2" name="sky" offsetx="5" offsety="3" opacity="0.6" tintcolor="#ffa0c0ff">
  <image source="a.png" width="32" height="32"/>
 </imagelayer>
 <imagelayer id="3" name="band" offsetx="3" offsety="20" repeatx="1">
  <image source="b.png" width="16" height="24"/>
 </imagelayer>
 <group id="4" name="columns" offsetx="2" offsety="2">
  <imagelayer id="5" name="column" offsetx="40" offsety="-7" repeaty="1">
   <image source="stripe.png" width="8" height="10"/>
  </imagelayer>
 </group>
</map>
)";

void writecrafted(const std::string& dir) {
    Image a = GenImageColor(32, 32, BLANK);
    ImageDrawRectangle(&a, 0, 0, 16, 16, RED);
    ImageDrawRectangle(&a, 16, 16, 16, 16, BLUE);
    Image b = GenImageColor(16, 24, GREEN);
    ImageDrawRectangle(&b, 2, 2, 7, 7, YELLOW);
    Image sheet = GenImageColor(32, 16, Color{200, 100, 50, 255});
    ImageDrawRectangle(&sheet, 0, 0, 4, 4, WHITE);
    Image stripe = GenImageColor(8, 10, Color{90, 40, 160, 255});
    ImageDrawRectangle(&stripe, 0, 0, 8, 3, Color{250, 250, 60, 255});
    for (auto& [name, img] : {std::pair{"a.png", a}, std::pair{"b.png", b}, std::pair{"sheet.png", sheet},
                              std::pair{"stripe.png", stripe}}) {
        ExportImage(img, (dir + name).c_str());
        UnloadImage(img);
    }
    for (auto& [name, text] : {std::pair{"set.tsj", CRAFTEDSET}, std::pair{"crafted.tmx", CRAFTED},
                               std::pair{"imagelayers.tmx", IMAGELAYERS}}) {
        FILE* f = std::fopen((dir + name).c_str(), "w");
        std::fputs(text, f);
        std::fclose(f);
    }
}

TEST_F(tiledmaps, eachmapdrawsastiledsrendererdrawsit) {
    writecrafted(scratch());
    const std::string exported = "QT_QPA_PLATFORM=offscreen tiled --export-map json '" + scratch() +
                                 "imagelayers.tmx' '" + scratch() + "imagelayers.json' 2>/dev/null";
    ASSERT_EQ(std::system(exported.c_str()), 0) << exported;
    const rendercase cases[] = {
        {"desert.tmx", "", 0, 0},
        {"sewers.tmx", "", 2, 0},
        {"orthogonal-outside.tmx", "Objects", 0, 0},
        {"perspective_walls.tmx", "", 0, 0},
        {"isometric_grass_and_water.tmx", "", 2, 0},
        {"isometric_staggered_grass_and_water.tmx", "", 2, 0},
        {"hexagonal-mini.tmx", "", 0, 0},
        {"test_hexagonal_tile_60x60x30.tmx", "", 2, 8},
        {"crafted.tmx", "", 2, 0},
        {"imagelayers.tmx", "", 2, 0},
        {"imagelayers.json", "", 2, 0},  // Tiled's own JSON export of it, against the TMX
        {"delve.tmx", "things", 0, 0},   // Delve's level, made by its script
    };
    for (const rendercase& c : cases) {
        SCOPED_TRACE(c.map);
        orrery::tilemap map;
        const std::string name = c.map;
        const bool own = name == "crafted.tmx" || name.rfind("imagelayers.", 0) == 0;
        const std::string file = (own ? scratch() : name == "delve.tmx" ? DELVEDIR : MAPS) + name;
        ASSERT_TRUE(map.load(file));
        orrery::assets store;
        map.bind(store);
        const std::string hide = *c.hide ? std::string("--hide-layer ") + c.hide : "";
        for (orrery::maplayer& l : map.layers)
            if (l.name == c.hide) l.visible = false;
        const bool json = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
        Image ours = orrerydraws(map, store),
              theirs = tileddraws(json ? file.substr(0, file.size() - 5) + ".tmx" : file, hide);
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

// Every flip of a tile, the quarter turns among them (the diagonal flip with exactly one other),
// of a mark that shows each of the eight apart
const char* TURNS = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="4" height="2" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="marks" tilewidth="16" tileheight="16" tilecount="1" columns="1">
  <image source="mark.png" width="16" height="16"/>
 </tileset>
 <layer id="1" name="turns" width="4" height="2">
  <data encoding="csv">1,2147483649,1073741825,3221225473,536870913,2684354561,1610612737,3758096385</data>
 </layer>
</map>
)";
// Pictures taller and wider than the grid, drawn from the bottom right up to the top left, so
// each one drawn later covers part of its neighbours
const char* LEFTUP = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="left-up" width="3" height="2" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="pictures" tilewidth="32" tileheight="32" tilecount="2" columns="0">
  <tile id="0"><image width="32" height="32" source="p.png"/></tile>
  <tile id="1"><image width="32" height="32" source="q.png"/></tile>
 </tileset>
 <layer id="1" name="pictures" width="3" height="2">
  <data encoding="csv">1,2,1,2,1,2</data>
 </layer>
</map>
)";

TEST_F(tiledmaps, quarterturnsandleftuporderdrawastiledsrendererdraws) {
    const std::string dir = scratch();
    Image mark = GenImageColor(16, 16, Color{60, 60, 60, 255});
    ImageDrawRectangle(&mark, 0, 0, 4, 4, RED);
    ImageDrawRectangle(&mark, 6, 0, 8, 3, BLUE);
    Image p = GenImageColor(32, 32, Color{200, 40, 40, 255});
    ImageDrawRectangle(&p, 4, 4, 8, 8, YELLOW);
    Image q = GenImageColor(32, 32, Color{40, 40, 200, 255});
    ImageDrawRectangle(&q, 20, 20, 8, 8, GREEN);
    for (auto& [name, img] : {std::pair{"mark.png", mark}, std::pair{"p.png", p}, std::pair{"q.png", q}}) {
        ExportImage(img, (dir + name).c_str());
        UnloadImage(img);
    }
    for (const auto& [name, text] : {std::pair{"turns.tmx", TURNS}, std::pair{"leftup.tmx", LEFTUP}}) {
        SCOPED_TRACE(name);
        FILE* f = std::fopen((dir + name).c_str(), "w");
        std::fputs(text, f);
        std::fclose(f);
        orrery::tilemap map;
        ASSERT_TRUE(map.load(dir + name));
        orrery::assets store;
        map.bind(store);
        Image ours = orrerydraws(map, store), theirs = tileddraws(dir + name);
        EXPECT_EQ(differing(ours, theirs, 0), 0);
        UnloadImage(ours);
        UnloadImage(theirs);
        map.unbind();
    }
}

}  // namespace

namespace {

// Where the red of a picture begins on screen, a camera looking from x
float redfrom(const orrery::tilemap& map, float x) {
    RenderTexture2D target = LoadRenderTexture(64, 64);
    orrery::nodes::tiled node{&map};
    BeginTextureMode(target);
    ClearBackground(BLACK);
    BeginMode2D(Camera2D{{0, 0}, {x, 0}, 0, 1});
    node.draw();
    EndMode2D();
    EndTextureMode();
    Image img = LoadImageFromTexture(target.texture);
    UnloadRenderTexture(target);
    float first = -1;
    for (int i = 0; i < img.width && first < 0; i++)
        if (GetImageColor(img, i, img.height - 1 - 4).r > 200) first = float(i);
    UnloadImage(img);
    return first;
}

}  // namespace

// An image layer scrolls beside the view by its parallax, as a tile layer does: at half, a
// camera moved 20 pixels moves it 10
TEST_F(tiledmaps, animagelayerscrollsbyitsparallax) {
    // A folder of this process's own, gone with the test however it ends
    struct folder {
        std::string path = testing::TempDir() + "parallax-" + std::to_string(getpid()) + "/";
        folder() { (void)std::system(("mkdir -p '" + path + "'").c_str()); }
        ~folder() { (void)std::system(("rm -rf '" + path + "'").c_str()); }
    } own;
    const std::string& dir = own.path;
    Image red = GenImageColor(8, 8, RED);
    ExportImage(red, (dir + "red.png").c_str());
    UnloadImage(red);
    FILE* f = std::fopen((dir + "parallax.tmx").c_str(), "w");
    std::fputs(
        R"(<map orientation="orthogonal" width="4" height="4" tilewidth="16" tileheight="16">)"
        R"(<imagelayer id="1" name="far" offsetx="30" parallaxx="0.5"><image source="red.png"/></imagelayer>)"
        R"(</map>)",
        f);
    std::fclose(f);
    orrery::tilemap map;
    ASSERT_TRUE(map.load(dir + "parallax.tmx"));
    orrery::assets store;
    map.bind(store);
    const float still = redfrom(map, 0), moved = redfrom(map, 20);
    ASSERT_GE(still, 0);
    EXPECT_EQ(moved, still - 10);
    map.unbind();
}
