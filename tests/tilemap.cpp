// Tiled's maps loaded in every encoding and format, their objects and properties, bad maps,
// and the solid tiles queried and swept against; no window needed
#include <raylib.h>
#include <sys/stat.h>  // Required for: mkfifo()
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <orrery/tilemap>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"
#include "tempfolder.h"

namespace {

// Checks orrery::tilemap by building map files, loading them and comparing what comes out. The
// helpers turn a list of gids into the data forms a layer can hold (CSV, or little-endian bytes in
// base64, compressed or not), and write() puts the finished map in the running test's own folder,
// where load() reads it. Tiled's sample maps give the expected tiles and objects, and a small
// hand-written map gives known solid cells for solidat(), eachsolid(), animated() and sweep(). The
// sweep test uses eachsolid() as its judge of overlap, so the two queries check each other. The
// last test feeds in broken maps and reads the printed error.
const std::string MAPS = ORRERY_MAPDIR;

// A folder of the running test's own, gone when it ends: ctest runs the tests side by side,
// each a process
std::string scratch() {
    static const tempfolder own("orrery-tilemap");
    return own.path + "/";
}

}  // namespace

namespace {

// Reads in binary, in blocks of up to 4096 bytes, and appends by count, so zero bytes survive. A
// file that can't be opened gives an empty string rather than a failure.
std::string slurp(const std::string& path) {
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    char b[4096];
    size_t n;
    while (f != nullptr && (n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    if (f != nullptr) std::fclose(f);
    return s;
}

// Must return void, since ASSERT_NE leaves the function with a plain return. That ends only this
// helper, and the calling test goes on. Opening with "wb" empties an existing file, which lets the
// loops below reuse one name for each form or case.
void write(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Base64 with the standard alphabet and padding. Three bytes make 24 bits, cut into four 6-bit
// indexes from the top: "Man" is 0x4D616E, which gives 19, 22, 5, 46 and so "TWFu".
std::string b64(const std::string& bytes) {
    static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size() because size() - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Each byte goes through uint8_t first: where char is signed, a byte of 0x80 or more would
        // widen to a negative number and set the bits above it.
        const uint32_t v =
            uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        for (int k = 3; k >= 0; k--) out += A[(v >> (6 * k)) & 63];
    }
    // One or two bytes are left over. One byte gives two characters and "==", so 0x01 becomes
    // "AQ=="; two bytes give three characters and a single "=".
    if (i < bytes.size()) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += A[(v >> 18) & 63];
        out += A[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? A[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string deflated(const std::string& raw, bool gzip) {
    z_stream z{};
    // The window bits choose the wrapper: 15 gives a zlib header and checksum, and adding 16, for
    // 31, gives a gzip one. The compressed data inside is of the same kind.
    deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() is the worst case for this input, so the single deflate() call with Z_FINISH
    // below has room for the whole stream and no loop is needed.
    std::string out(deflateBound(&z, uLong(raw.size())) + 32, '\0');
    // zlib's next_in is not const by default, hence the cast; deflate() only reads from it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer from its worst-case size to the bytes written. Leftover zeros would
    // otherwise be encoded as part of the layer's data.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A gzip stream of `size` zero bytes, made a mebibyte at a time: a bomb without its charge in memory
std::string gzippedzeros(int64_t size) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char chunk[65536];
    for (int64_t left = size;;) {
        const int64_t n = std::min<int64_t>(left, int64_t(zeros.size()));
        left -= n;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk);
            z.avail_out = sizeof chunk;
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            out.append(chunk, sizeof chunk - z.avail_out);
        } while (z.avail_out == 0);
        if (left == 0) break;
    }
    deflateEnd(&z);
    return out;
}

std::string zstded(const std::string& raw) {
    // Sized for the worst case, then cut to the length ZSTD_compress() returns.
    std::string out(ZSTD_compressBound(raw.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 3));
    return out;
}

// A layer's gids as little-endian bytes, as Tiled's base64 forms hold them
std::string bytesof(const std::vector<uint32_t>& gids) {
    std::string s;
    // Shifting, rather than copying memory, gives the same order on any machine. The gid
    // 0x40000002 becomes the bytes 02 00 00 40, so flip bits travel in the last byte.
    for (uint32_t g : gids)
        for (int k = 0; k < 4; k++) s += char((g >> (8 * k)) & 0xff);
    return s;
}

std::string csvof(const std::vector<uint32_t>& gids) {
    std::string s;
    // The comma goes before each gid but the first, so nothing trails: {1, 2, 3} gives "1,2,3".
    // That lets the same text serve as a CSV layer and as the inside of a JSON array.
    for (size_t i = 0; i < gids.size(); i++) s += (i ? "," : "") + std::to_string(gids[i]);
    return s;
}

// The loader's view of one map: its layers' cells, what the test compares between forms
std::vector<std::vector<uint32_t>> cellsof(const orrery::tilemap& m) {
    std::vector<std::vector<uint32_t>> out;
    // Keeps the layers' order and skips those that hold no tiles, so two maps compare equal only
    // if their tile layers match one by one.
    for (const orrery::maplayer& l : m.layers)
        if (l.kind == orrery::layerkind::TILES) out.push_back(l.gids);
    return out;
}

}  // namespace

// desert.tmx written again in every layer encoding Tiled has, as TMX and as JSON, with
// its tileset external, and once by Tiled's own JSON export: each loads to the same tiles
TEST(tilemaps, everyencodingandformatloadsthesametiles) {
    orrery::tilemap original;
    ASSERT_TRUE(original.load(MAPS + "desert.tmx"));
    const std::vector<uint32_t> gids = original.layers.at(0).gids;
    ASSERT_EQ(gids.size(), 1600u);
    const std::string dir = scratch();
    write(dir + "desert.tsx", slurp(MAPS + "desert.tsx"));
    struct form {
        const char* name;
        const char* encoding;
        const char* compression;
        std::string data;
    };
    const std::string raw = bytesof(gids);
    const form forms[] = {
        {"csv", "csv", "", csvof(gids)},
        {"base64", "base64", "", b64(raw)},
        {"zlib", "base64", "zlib", b64(deflated(raw, false))},
        {"gzip", "base64", "gzip", b64(deflated(raw, true))},
        {"zstd", "base64", "zstd", b64(zstded(raw))},
    };
    const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="40" height="40" tilewidth="32" tileheight="32" infinite="0">
 <tileset firstgid="1" source="desert.tsx"/>
 <layer id="1" name="Ground" width="40" height="40">
)";
    for (const form& f : forms) {
        SCOPED_TRACE(f.name);
        std::string xml = head + "  <data encoding=\"" + f.encoding + "\"";
        if (*f.compression) xml += std::string(" compression=\"") + f.compression + "\"";
        xml += ">" + f.data + "</data>\n </layer>\n</map>\n";
        write(dir + "form.tmx", xml);
        std::string json =
            R"({"orientation":"orthogonal","width":40,"height":40,"tilewidth":32,"tileheight":32,)"
            R"("tilesets":[{"firstgid":1,"source":"desert.tsx"}],"layers":[{"type":"tilelayer","name":"Ground",)"
            R"("width":40,"height":40,)";
        if (std::string(f.encoding) == "csv") {
            json += "\"data\":[" + f.data + "]";
        } else {
            json += std::string("\"encoding\":\"base64\",\"compression\":\"") + f.compression +
                    "\",\"data\":\"" + f.data + "\"";
        }
        json += "}]}";
        write(dir + "form.json", json);
        for (const char* file : {"form.tmx", "form.json"}) {
            SCOPED_TRACE(file);
            orrery::tilemap m;
            ASSERT_TRUE(m.load(dir + file));
            EXPECT_EQ(cellsof(m), cellsof(original));
            ASSERT_EQ(m.tilesets.size(), 1u);
            EXPECT_EQ(m.tilesets[0].spacing, 1);
            EXPECT_EQ(m.tilesets[0].margin, 1);
            EXPECT_EQ(m.tilesets[0].columns, 8);
        }
    }
    // The whole file gzipped, as Tiled saves .tmx.gz
    write(dir + "form.tmx",
          head + "  <data encoding=\"csv\">" + csvof(gids) + "</data>\n </layer>\n</map>\n");
    write(dir + "form.tmx.gz", deflated(slurp(dir + "form.tmx"), true));
    orrery::tilemap zipped;
    ASSERT_TRUE(zipped.load(dir + "form.tmx.gz"));
    EXPECT_EQ(cellsof(zipped), cellsof(original));
    // Tiled's own JSON, tilesets embedded; Tiled's lock file goes in the test's folder too
    const std::string exported = dir + "exported.json";
    const std::string run = "TMPDIR='" + dir +
                            "' QT_QPA_PLATFORM=offscreen tiled --embed-tilesets --export-map json '" + MAPS +
                            "orthogonal-outside.tmx' '" + exported + "' 2>/dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0);
    orrery::tilemap fromtmx, fromjson;
    ASSERT_TRUE(fromtmx.load(MAPS + "orthogonal-outside.tmx"));
    ASSERT_TRUE(fromjson.load(exported));
    EXPECT_EQ(cellsof(fromjson), cellsof(fromtmx));
    ASSERT_EQ(fromjson.layers.size(), fromtmx.layers.size());
    EXPECT_EQ(fromjson.layers.back().objects.size(), fromtmx.layers.back().objects.size());
}

// orthogonal-outside.tmx's objects, each shape as Tiled wrote it, with its properties
TEST(tilemaps, objectsreadbackwiththeirshapesandproperties) {
    orrery::tilemap m;
    ASSERT_TRUE(m.load(MAPS + "orthogonal-outside.tmx"));
    const orrery::property* tint = orrery::findproperty(m.properties, "enemyTint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->type, "color");
    const Color c = tint->ascolor();
    EXPECT_EQ(c.r, 0xa3);
    EXPECT_EQ(c.g, 0x36);
    EXPECT_EQ(c.b, 0x36);
    EXPECT_EQ(c.a, 0xff);
    const orrery::maplayer& objects = m.layers.back();
    ASSERT_EQ(objects.kind, orrery::layerkind::OBJECTS);
    ASSERT_EQ(objects.objects.size(), 29u);
    const orrery::mapobject& maggots = objects.objects[0];
    EXPECT_EQ(maggots.name, "maggots");
    EXPECT_EQ(maggots.type, "location");
    EXPECT_EQ(maggots.shape, orrery::objectshape::RECTANGLE);
    EXPECT_EQ(maggots.pos.x, 435);
    EXPECT_EQ(maggots.size.y, 99);
    EXPECT_EQ(orrery::findproperty(maggots.properties, "spawncount")->asint(), 5);
    EXPECT_EQ(orrery::findproperty(maggots.properties, "spawntype")->value, "maggot");
    const orrery::mapobject& chest = objects.objects[1];
    EXPECT_EQ(chest.shape, orrery::objectshape::ELLIPSE);
    EXPECT_EQ(orrery::findproperty(chest.properties, "script")->type, "file");
    const orrery::mapobject& fixture = objects.objects[2];
    EXPECT_EQ(fixture.shape, orrery::objectshape::POLYGON);
    // A polygon's points are offsets from the object's own position, so they can be negative, as
    // the second one is.
    ASSERT_EQ(fixture.points.size(), 16u);
    EXPECT_EQ(fixture.points[1].x, 55);
    EXPECT_EQ(fixture.points[1].y, -23);
    EXPECT_TRUE(orrery::findproperty(fixture.properties, "static")->asbool());
    EXPECT_EQ(objects.objects[3].shape, orrery::objectshape::POLYLINE);
    EXPECT_EQ(objects.objects[3].points.size(), 5u);
    const orrery::mapobject& flipped = objects.objects[7];
    EXPECT_EQ(flipped.shape, orrery::objectshape::TILE);
    // The gid keeps its flip flags in the high bits. It must be masked before it is compared with
    // a tile number.
    EXPECT_EQ(flipped.gid & orrery::GIDMASK, 282u);
    EXPECT_TRUE(flipped.gid & orrery::FLIPPEDX);
    EXPECT_FLOAT_EQ(flipped.pos.y, 235.333f);
}

// A small map of its own: solid tiles by property and by collision shape, an animated
// tile, a flipped one, and a tile the tilesets do not know
const char* SMALL = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" width="8" height="6" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="4" columns="2">
  <image source="none.png" width="32" height="32"/>
  <tile id="0"><properties><property name="solid" type="bool" value="true"/></properties></tile>
  <tile id="1"><objectgroup><object id="1" x="0" y="8" width="16" height="8"/></objectgroup></tile>
  <tile id="2"><animation><frame tileid="2" duration="100"/><frame tileid="3" duration="300"/></animation></tile>
 </tileset>
 <layer id="1" name="walls" width="8" height="6">
  <data encoding="csv">
1,1,1,1,1,1,1,1,
1,0,0,0,0,0,0,1,
1,0,0,0,2,0,0,1,
1,0,0,3,0,0,0,1,
1,0,0,0,0,0,1073741826,1,
1,1,1,1,1,1,1,1
</data>
 </layer>
</map>
)";

TEST(tilemaps, solidtilesanimationsandqueries) {
    write(scratch() + "small.tmx", SMALL);
    orrery::tilemap m;
    ASSERT_TRUE(m.load(scratch() + "small.tmx"));
    // (1, 1) lies in the corner cell, whose gid 1 is tile id 0, solid by its property. (17, 17)
    // lies in cell (1, 1), which is empty.
    EXPECT_TRUE(m.solidat({1, 1}));
    EXPECT_FALSE(m.solidat({17, 17}));
    // The half-tile shape, bottom half; flipped top to bottom at (6, 4), the top half
    EXPECT_FALSE(m.solidat({4 * 16 + 8, 2 * 16 + 4}));
    // Cell (4, 2) spans y 32 to 48 and its shape fills the lower 8 pixels, 40 to 48: y 44 is solid
    // and y 36 is not. In the flipped cell (6, 4), from y 64, the shape moves to 64 to 72, so 68
    // is solid and 76 is not.
    EXPECT_TRUE(m.solidat({4 * 16 + 8, 2 * 16 + 12}));
    EXPECT_TRUE(m.solidat({6 * 16 + 8, 4 * 16 + 4}));
    EXPECT_FALSE(m.solidat({6 * 16 + 8, 4 * 16 + 12}));
    // Frames by their durations, cycling
    EXPECT_EQ(m.animated(3, 0), 3u);
    // Gid 3 is tile id 2, shown for 100 ms and followed by id 3, gid 4, for 300 ms. A frame ends
    // just before its time is up, so 99 is still the first, 100 the second, and 400 starts the
    // cycle again. Gid 1 has no animation and stays itself.
    EXPECT_EQ(m.animated(3, 99), 3u);
    EXPECT_EQ(m.animated(3, 100), 4u);
    EXPECT_EQ(m.animated(3, 399), 4u);
    EXPECT_EQ(m.animated(3, 400), 3u);
    EXPECT_EQ(m.animated(1, 1000), 1u);
    int walls = 0;
    // The area is exactly the top row. The side walls of the next row touch its lower edge at y
    // 16, and would make the count 10 if touching were enough.
    m.eachsolid({0, 0, 128, 16}, [&walls](Rectangle) { walls++; });
    EXPECT_EQ(walls, 8);
    // The area reaches far past what an int can hold, yet must yield just the map's own solids: 24
    // border tiles and the two half-tiles. The animated tile isn't solid. The count runs on from
    // the 8 above.
    m.eachsolid({-1e30f, -1e30f, 3e30f, 3e30f}, [&walls](Rectangle) { walls++; });
    EXPECT_EQ(walls, 8 + 26);
}

// Boxes of several sizes swept at every speed into walls, corners, a one-tile gap and
// along a floor of many tiles: never inside a solid tile after a step, stopped exactly on
// the face met, never held by a seam
TEST(tilemaps, asweptboxneverentersasolidtileandslidesalongseams) {
    write(scratch() + "small.tmx", SMALL);
    orrery::tilemap m;
    ASSERT_TRUE(m.load(scratch() + "small.tmx"));
    const auto inside = [&m](Rectangle b) {
        bool hit = false;
        m.eachsolid(b, [&](Rectangle r) {
            // The overlap on each axis, negative when the two are apart. A box resting on a face
            // gives 0: a right edge at 102 + 10 against a wall at 112. The small tolerance leaves
            // room for float rounding, and both axes must exceed it to count as inside.
            const float ox = std::min(b.x + b.width, r.x + r.width) - std::max(b.x, r.x);
            const float oy = std::min(b.y + b.height, r.y + r.height) - std::max(b.y, r.y);
            if (ox > 1e-3f && oy > 1e-3f) hit = true;
        });
        return hit;
    };
    struct sweepcase {
        const char* what;
        Rectangle box;
        Vector2 step;
        int steps;
        Vector2 lands;  // Where the box ends
    };
    // The open room runs from 16 to 112 across and 16 to 80 down, so a 10-pixel box stops at x 102
    // or y 70. The floor run passes because its top, 74, is below the flipped half-tile's lower
    // edge at 72; the taller box starts at 70, meets that tile's side at 96 and stops at 86. The
    // step counts are ample, so a box that a seam held would end short.
    const sweepcase cases[] = {
        {"right into the wall, slowly", {20, 20, 10, 10}, {0.7f, 0}, 200, {112 - 10, 20}},
        {"right into the wall, faster than a tile a step", {20, 20, 10, 10}, {500, 0}, 3, {102, 20}},
        {"left into the wall", {60, 20, 12, 12}, {-33.3f, 0}, 10, {16, 20}},
        {"down onto the floor", {20, 20, 10, 10}, {0, 9.9f}, 20, {20, 80 - 10}},
        {"up into the ceiling", {20, 60, 10, 10}, {0, -1000}, 1, {20, 16}},
        {"into a corner, unequal distances", {30, 40, 10, 10}, {-3, 5}, 50, {16, 70}},
        {"along the floor across every seam", {18, 74, 10, 6}, {2.5f, 3}, 60, {102, 74}},
        {"into the half-tile's side", {18, 70, 10, 10}, {2.5f, 3}, 60, {86, 70}},
        {"a box exactly a gap wide", {16, 17, 16, 16}, {0, -0.5f}, 10, {16, 16}},
        {"onto the half-tile's top face", {66, 20, 10, 10}, {0, 4}, 20, {66, 40 - 10}},
    };
    for (const sweepcase& c : cases) {
        SCOPED_TRACE(c.what);
        Rectangle b = c.box;
        for (int i = 0; i < c.steps; i++) {
            // Each result is the next step's start, so the box keeps pushing against a face it
            // already rests on. In the corner case the left wall is met first, and the downward
            // part must still carry on to the floor.
            const orrery::mapsweep s = m.sweep(b, c.step);
            b.x = s.pos.x, b.y = s.pos.y;
            ASSERT_FALSE(inside(b)) << "step " << i << " at " << b.x << ", " << b.y;
        }
        EXPECT_FLOAT_EQ(b.x, c.lands.x);
        EXPECT_FLOAT_EQ(b.y, c.lands.y);
    }
}

// Maps a careless or hostile hand made: one error line naming the file and what is wrong,
// what can be loaded loaded, never a crash
TEST(tilemaps, badmapsgiveanerrorandloadwhattheycan) {
    const std::string dir = scratch();
    const auto map = [](const std::string& layer, const std::string& extra = "") {
        return std::string(
                   R"(<map orientation="orthogonal" width="4" height="2" tilewidth="16" tileheight="16">)"
                   R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="4" columns="2">)"
                   R"(<image source="missing.png" width="32" height="32"/></tileset>)") +
               extra + layer + "</map>";
    };
    const auto layer = [](const std::string& data) {
        return R"(<layer name="l" width="4" height="2"><data )" + data + "</data></layer>";
    };
    struct badcase {
        const char* what;
        std::string text;
        bool loads;
        const char* says;
    };
    const badcase cases[] = {
        {"not XML", "<map><layer>", false, "is not XML"},
        {"not a map", "<tileset/>", false, "has no map element"},
        {"bad JSON", "{\"layers\": [", false, "is not JSON"},
        {"a chunk whose data is neither list nor text",
         R"({"infinite": true, "tilewidth": 8, "tileheight": 8, "layers": [{"type": "tilelayer", "name": "c",)"
         R"( "chunks": [{"x": -2, "y": 0, "width": 2, "height": 1, "data": 5}]}]})",
         true, "its data is neither a list nor a string"},
        {"an unknown orientation", R"(<map orientation="spherical"/>)", false,
         "unknown orientation \"spherical\""},
        {"a short layer", map(layer(R"(encoding="csv">1,2,3)")), true, "3 tiles where its size holds 8"},
        {"a long layer", map(layer(R"(encoding="csv">1,2,3,4,1,2,3,4,1)")), true,
         "9 tiles where its size holds 8"},
        {"a gid beyond every tileset", map(layer(R"(encoding="csv">1,2,3,4,1,2,3,99)")), true,
         "tile 99 belongs to no tileset"},
        {"corrupt zlib", map(layer(R"(encoding="base64" compression="zlib">eJzLSM3JyQ)")), true,
         "zlib stream is corrupt"},
        {"corrupt zstd", map(layer(R"(encoding="base64" compression="zstd">KLUv/QBYAAAA)")), true,
         "zstd stream is corrupt"},
        {"bad base64", map(layer(R"(encoding="base64">@@@@)")), true, "base64 is damaged"},
        {"an unknown encoding", map(layer(R"(encoding="rot13">x)")), true, "unknown encoding \"rot13\""},
        {"an unknown compression", map(layer(R"(encoding="base64" compression="lz4">AAAA)")), true,
         "unknown compression \"lz4\""},
        {"a missing external tileset",
         map(layer(R"(encoding="csv">0,0,0,0,0,0,0,0)"), R"(<tileset firstgid="5" source="gone.tsx"/>)"),
         true, "its tileset"},
        {"a huge layer",
         R"(<map width="4" height="4" tilewidth="16" tileheight="16"><layer name="l" width="100000" height="100000"><data encoding="csv">1</data></layer></map>)",
         true, "a size of 100000 by 100000 tiles"},
        {"a compression bomb",
         map(layer(R"(encoding="base64" compression="zlib">)" +
                   b64(deflated(std::string(1 << 20, '\0'), false)))),
         true, "zlib stream is corrupt or too long"},
        // Each layer within its own cap, together past the map's: the second is refused unallocated
        {"layers that together hold more than a map may",
         R"(<map width="4" height="4" tilewidth="16" tileheight="16">)"
         R"(<layer name="a" width="8192" height="8192"><data encoding="csv">1</data></layer>)"
         R"(<layer name="b" width="8192" height="8192"><data encoding="csv">1</data></layer></map>)",
         true, "layer \"b\": past the 67108864 tiles a whole map may hold"},
        {"chunks spread so far that their rectangle passes a map's tiles",
         R"({"infinite": true, "tilewidth": 8, "tileheight": 8, "layers": [{"type": "tilelayer", "name": "c",)"
         R"( "chunks": [{"x": 0, "y": 0, "width": 1, "height": 1, "data": [1]},)"
         R"( {"x": 8191, "y": 8191, "width": 1, "height": 1, "data": [1]}]}]})",
         true, "layer \"c\": past the 67108864 tiles a whole map may hold"},
        {"a .tmx.gz that inflates past the largest map file", gzippedzeros(orrery::MAXMAPFILE + 1), false,
         "inflates to more than the largest map file"},
        {"groups nested without end",
         "<map width=\"1\" height=\"1\">" +
             [] {
                 std::string s;
                 for (int i = 0; i < 200; i++) s += "<group>";
                 for (int i = 0; i < 200; i++) s += "</group>";
                 return s;
             }() +
             "</map>",
         true, "groups nested more than 64 deep"},
    };
    for (const badcase& c : cases) {
        SCOPED_TRACE(c.what);
        write(dir + "bad.tmx", c.text);
        capturedstdout err;
        orrery::tilemap m;
        EXPECT_EQ(m.load(dir + "bad.tmx"), c.loads);
        const std::string said = err.text();
        EXPECT_NE(said.find("tilemap \"" + dir + "bad.tmx\""), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
    capturedstdout err;
    orrery::tilemap none;
    EXPECT_FALSE(none.load(dir + "nothere.tmx"));
    EXPECT_NE(err.text().find("cannot be read"), std::string::npos);
}

// A tileset's last tile is its firstgid plus its count less one: the gid after it is no tile,
// the last one is
TEST(tilemaps, thegidjustpastatilesetslasttileisanerror) {
    const std::string dir = scratch();
    const auto map = [](const std::string& csv) {
        return std::string(
                   R"(<map orientation="orthogonal" width="2" height="1" tilewidth="16" tileheight="16">)"
                   R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="4" columns="2">)"
                   R"(<image source="missing.png" width="32" height="32"/></tileset>)"
                   R"(<layer name="l" width="2" height="1"><data encoding="csv">)") +
               csv + "</data></layer></map>";
    };
    for (const auto& [csv, fault] : {std::pair{"4,1", false}, std::pair{"1,5", true}}) {
        SCOPED_TRACE(csv);
        write(dir + "edge.tmx", map(csv));
        capturedstdout err;
        orrery::tilemap m;
        EXPECT_TRUE(m.load(dir + "edge.tmx"));
        const bool said = err.text().find("tile 5 belongs to no tileset") != std::string::npos;
        EXPECT_EQ(said, fault) << err.text();
        EXPECT_EQ(err.text().empty(), !fault) << err.text();
    }
}

// CSV in a JSON string keeps the line ends it was written with, CR LF among them, which XML
// would have made LF: the values read the same
TEST(tilemaps, csvwithcrlfinsideajsonstringloads) {
    const std::string dir = scratch();
    const std::string json =
        R"({"orientation": "orthogonal", "width": 4, "height": 2, "tilewidth": 16, "tileheight": 16,)"
        R"( "tilesets": [{"firstgid": 1, "name": "t", "tilewidth": 16, "tileheight": 16, "tilecount": 4,)"
        R"( "columns": 2, "image": "missing.png", "imagewidth": 32, "imageheight": 32}],)"
        R"( "layers": [{"type": "tilelayer", "name": "l", "width": 4, "height": 2, "encoding": "csv",)"
        R"( "data": "1,2,3,4,\r\n4,3,2,1\r\n"}]})";
    write(dir + "crlf.json", json);
    capturedstdout err;
    orrery::tilemap m;
    ASSERT_TRUE(m.load(dir + "crlf.json"));
    EXPECT_EQ(err.text(), "");
    ASSERT_EQ(cellsof(m).size(), 1u);
    EXPECT_EQ(cellsof(m)[0], (std::vector<uint32_t>{1, 2, 3, 4, 4, 3, 2, 1}));
}

// A box that float sums left less than the skin inside a wall meets that wall where it stands:
// moving on into it, it stays put; moving away, it goes
TEST(tilemaps, aboxsunklessthantheskinintoawallstayswhereitis) {
    write(scratch() + "small.tmx", SMALL);
    orrery::tilemap m;
    ASSERT_TRUE(m.load(scratch() + "small.tmx"));
    struct sunkcase {
        const char* what;
        Rectangle box;
        Vector2 step;
        Vector2 lands;
        bool hitx, hity;
    };
    // The walls' inner faces: x 16 and 112, y 16 and 80
    const sunkcase cases[] = {
        {"into the right wall", {102.0005f, 20, 10, 10}, {1, 0}, {102.0005f, 20}, true, false},
        {"into the left wall", {15.9995f, 20, 10, 10}, {-1, 0}, {15.9995f, 20}, true, false},
        {"into the floor", {20, 70.0005f, 10, 10}, {0, 1}, {20, 70.0005f}, false, true},
        {"into the ceiling", {20, 15.9995f, 10, 10}, {0, -1}, {20, 15.9995f}, false, true},
        {"away from the right wall", {102.0005f, 20, 10, 10}, {-1, 0}, {101.0005f, 20}, false, false},
    };
    for (const sunkcase& c : cases) {
        SCOPED_TRACE(c.what);
        const orrery::mapsweep s = m.sweep(c.box, c.step);
        EXPECT_FLOAT_EQ(s.pos.x, c.lands.x);
        EXPECT_FLOAT_EQ(s.pos.y, c.lands.y);
        EXPECT_EQ(s.hitx, c.hitx);
        EXPECT_EQ(s.hity, c.hity);
    }
}

// A collision shape smaller than its cell is solid from its top-left edges up to, not onto,
// its bottom and right ones, as a whole tile is
TEST(tilemaps, solidatonashapesmallerthanitscellishalfopen) {
    const std::string dir = scratch();
    write(dir + "shape.tmx",
          R"(<map orientation="orthogonal" width="3" height="3" tilewidth="16" tileheight="16">)"
          R"(<tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="1" columns="1">)"
          R"(<image source="missing.png" width="16" height="16"/>)"
          R"(<tile id="0"><objectgroup><object id="1" x="4" y="2" width="8" height="6"/>)"
          R"(</objectgroup></tile></tileset>)"
          R"(<layer name="l" width="3" height="3"><data encoding="csv">0,0,0,0,1,0,0,0,0</data>)"
          R"(</layer></map>)");
    orrery::tilemap m;
    ASSERT_TRUE(m.load(dir + "shape.tmx"));
    // The shape covers x 20..28 and y 18..24 of the middle cell
    const struct {
        Vector2 at;
        bool solid;
    } cases[] = {
        {{20, 18}, true},     {{27.99f, 23.99f}, true}, {{24, 23.99f}, true},  {{24, 24}, false},
        {{27.99f, 20}, true}, {{28, 20}, false},        {{19.99f, 20}, false}, {{24, 17.99f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(m.solidat(c.at), c.solid) << c.at.x << ", " << c.at.y;
}

// A FIFO as the map or as its tileset is refused at once: reading it would wait for a writer
TEST(tilemaps, afifoisrefusednotwaitedon) {
    const std::string dir = scratch();
    (void)std::remove((dir + "fifo.tmx").c_str());
    (void)std::remove((dir + "fifo.tsx").c_str());
    ASSERT_EQ(mkfifo((dir + "fifo.tmx").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir + "fifo.tsx").c_str(), 0600), 0);
    write(dir + "map.tmx", R"(<map width="1" height="1" tilewidth="8" tileheight="8">)"
                           R"(<tileset firstgid="1" source="fifo.tsx"/></map>)");
    struct row {
        const char* file;
        const char* says;
    };
    for (const row& r : {row{"fifo.tmx", "cannot be read: not a regular file"},
                         row{"map.tmx", "fifo.tsx\" cannot be read: not a regular file"}}) {
        capturedstdout err;
        orrery::tilemap m;
        (void)m.load(dir + r.file);
        EXPECT_NE(err.text().find(r.says), std::string::npos) << err.text();
    }
    (void)std::system(("rm -rf '" + dir + "'").c_str());
}

// Names and paths a map holds reach the terminal escaped, as the store's do: a tileset
// named with a terminal's title sequence retitles nothing
TEST(tilemaps, textfromthemapisescapedinitserrors) {
    const std::string dir = scratch();
    const std::string forged = "A \x1b]0;FORGED\x07 B";
    write(dir + "forged.tmx",
          R"(<map orientation="orthogonal" width="2" height="1" tilewidth="16" tileheight="16">)"
          R"(<tileset firstgid="1" name=")" +
              forged +
              R"(" tilewidth="-5" tileheight="16"/>)"
              R"(<tileset firstgid="9" source=")" +
              forged +
              R"(.tsx"/>)"
              R"(<layer name=")" +
              forged + R"(" width="2" height="1"><data encoding=")" + forged +
              R"(">1,2</data></layer></map>)");
    orrery::tilemap m;
    std::string said;
    bool loaded;
    {
        capturedstdout err;
        loaded = m.load(dir + "forged.tmx");
        said = err.text();
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(said.find("\x1b]"), std::string::npos) << said;
    EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
    // Each of the three faults named it (the log's own colours are its only escapes)
    size_t named = 0;
    for (size_t at = said.find("]0;FORGED"); at != std::string::npos; at = said.find("]0;FORGED", at + 1))
        named++;
    EXPECT_GE(named, 3u) << said;
}

// A shape's place on the map, as Tiled draws the tile it belongs to: a polygon's bounds from
// its own points, a picture taller than the grid rising above its cell, a tileset's offset
TEST(tilemaps, collisionshapeslieonthetilespicture) {
    write(
        scratch() + "shapes.tmx",
        R"(<map orientation="orthogonal" width="3" height="2" tilewidth="16" tileheight="16">)"
        R"(<tileset firstgid="1" name="polygon" tilewidth="16" tileheight="16"><tile id="0"><objectgroup>)"
        R"(<object id="1" x="2" y="3"><polygon points="2,7 10,7 10,11 2,11"/></object>)"
        R"(</objectgroup></tile></tileset>)"
        R"(<tileset firstgid="2" name="tall" tilewidth="16" tileheight="32"><tile id="0"><objectgroup>)"
        R"(<object id="1" x="0" y="0" width="16" height="8"/></objectgroup></tile></tileset>)"
        R"(<tileset firstgid="3" name="offset" tilewidth="16" tileheight="16"><tileoffset x="4" y="2"/>)"
        R"(<tile id="0"><objectgroup><object id="1" x="0" y="0" width="8" height="8"/></objectgroup></tile>)"
        R"(</tileset><layer name="l" width="3" height="2"><data encoding="csv">1,0,0,0,2,3</data></layer></map>)");
    orrery::tilemap m;
    ASSERT_TRUE(m.load(scratch() + "shapes.tmx"));
    struct point {
        Vector2 at;
        bool solid;
    };
    const point points[] = {
        // The polygon covers 4..12 by 10..14 of the first cell, not from the object's corner
        {{5, 11}, true},
        {{11.5f, 13.5f}, true},
        {{3, 11}, false},
        {{5, 5}, false},
        // The tall tile of cell (1, 1) is drawn from y 0: its shape is at 0..8, above the cell
        {{20, 4}, true},
        {{20, 20}, false},
        // The offset tile of cell (2, 1) is drawn 4 right and 2 down
        {{37, 19}, true},
        {{43.5f, 25.5f}, true},
        {{33, 17}, false},
        {{45, 20}, false},
    };
    for (const point& p : points) EXPECT_EQ(m.solidat(p.at), p.solid) << p.at.x << ", " << p.at.y;
    // A box falling onto the tall tile's shape stops on it, though the shape's cell is a row below
    const orrery::mapsweep fell = m.sweep({18, -20, 4, 4}, {0, 40});
    EXPECT_TRUE(fell.hity);
    EXPECT_FLOAT_EQ(fell.pos.y, -4);
}
