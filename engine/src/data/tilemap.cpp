// orrery: Tiled's maps loaded, TMX or JSON by their content, and queried: tilesets, tiles,
// animations, the grid's measures, and the solid tiles swept against
#include <orrery/tilemap>

#include "base/held.h"  // Required for: orrery::held::hold(), orrery::held::drop()
#include "data/tiledformat.h"

#include <algorithm>      // Required for: std::sort(), std::lower_bound(), std::upper_bound(), std::max()
#include <cmath>          // Required for: std::fabs(), std::ceil(), std::isfinite()
#include <cstdlib>        // Required for: std::strtoll(), std::strtod()
#include <orrery/assets>  // Required for: orrery::assets
#include <utility>        // Required for: std::move()

namespace orrery {

using namespace tiledformat;

namespace {

// A grid's columns and tiles from its picture's size where the file leaves them out, as
// Tiled counts them: whole tiles only, spacing between them and a margin on the first side
void columns(tileset& t, int32_t imagewidth, int32_t imageheight) {
    // Without a picture and its width there is nothing to count, so a set of separate pictures
    // keeps what the file gave. The tile size test also guards the divisions below against zero.
    if (t.image.empty() || t.tilewidth <= 0 || t.tileheight <= 0 || imagewidth <= 0) return;
    // One spacing is added back because the last tile has none after it: 68 pixels with margin 1,
    // spacing 1 and 16-pixel tiles give (68 - 1 + 1) / 17 = 4, where 67 / 17 would lose a column.
    // This count replaces the file's, while a tilecount from the file is kept.
    t.columns = (imagewidth - t.margin + t.spacing) / (t.tilewidth + t.spacing);
    if (t.tilecount <= 0 && imageheight > 0)
        t.tilecount = t.columns * ((imageheight - t.margin + t.spacing) / (t.tileheight + t.spacing));
}

// Every gid in the map's tile layers names a tile of some tileset, or is said once per layer
void checkgids(reader& r, const tilemap& m, const std::vector<maplayer>& layers) {
    for (const maplayer& l : layers) {
        // The search in tilesetof() goes by firstgid, so the tilesets must be sorted before this
        // walk begins.
        if (l.kind == layerkind::GROUP) checkgids(r, m, l.layers);
        if (l.kind != layerkind::TILES) continue;
        for (uint32_t g : l.gids) {
            // Gid 0 is an empty cell, not a missing tile.
            if (g == 0 || m.tilesetof(g) != nullptr) continue;
            r.fault("layer \"%s\": tile %u belongs to no tileset", l.name.c_str(), unsigned(g & GIDMASK));
            break;
        }
    }
}

}  // namespace

// Leading digits count and the rest is ignored: "12px" gives 12, and text with no number gives 0.
int64_t property::asint() const { return std::strtoll(value.c_str(), nullptr, 10); }
double property::asfloat() const { return std::strtod(value.c_str(), nullptr); }
// Only lower-case "true" matches as a word. Other text goes through asint(), so "1" is true, while
// "false" and "0.5" both parse to 0.
bool property::asbool() const { return value == "true" || asint() != 0; }
Color property::ascolor() const { return parsecolor(value, Color{0, 0, 0, 0}); }

// A linear search in which the first of two equal names wins. The result points into the given
// vector, so it lasts only until that vector changes.
const property* findproperty(const std::vector<property>& properties, const std::string& name) {
    const auto it = std::find_if(properties.begin(), properties.end(),
                                 [&name](const property& p) { return p.name == name; });
    return it == properties.end() ? nullptr : &*it;
}

// A binary search that relies on tiles being sorted by id, as load() leaves them. A null result
// means the tile has no entry of its own, which says nothing about whether the picture's grid
// contains it.
const tileinfo* tileset::find(uint32_t id) const {
    const auto it = std::lower_bound(tiles.begin(), tiles.end(), id,
                                     [](const tileinfo& t, uint32_t v) { return t.id < v; });
    return it != tiles.end() && it->id == id ? &*it : nullptr;
}

// Ids count along the rows. With 4 columns, 16-pixel tiles, spacing 1 and margin 1, id 5 is column
// 1, row 1, at pixel 1 + 1 * 17 = 18 both ways. The id is not checked against tilecount.
Rectangle tileset::texels(uint32_t id) const {
    // A set with no column count is taken as one column, which avoids a division by zero.
    const int32_t cols = columns > 0 ? columns : 1;
    const auto column = int32_t(id % uint32_t(cols)), row = int32_t(id / uint32_t(cols));
    return {float(margin + column * (tilewidth + spacing)), float(margin + row * (tileheight + spacing)),
            float(tilewidth), float(tileheight)};
}

uint32_t maplayer::at(int32_t tx, int32_t ty) const {
    // The layer's corner may lie at negative cells in an infinite map, and the 64-bit difference
    // cannot overflow whatever cell is asked for.
    const int64_t i = int64_t(tx) - x, j = int64_t(ty) - y;
    if (i < 0 || j < 0 || i >= width || j >= height || gids.empty()) return 0;
    return gids[size_t(j) * size_t(width) + size_t(i)];
}

// Returns false when the file cannot be read, inflated or parsed. Bad measures and unknown gids
// are only reported, and the map still loads. Any earlier binding is gone either way, so bind()
// has to be called again.
bool tilemap::load(const std::string& given) {
    // Must come before the data is reset, because the bound textures are found by the addresses of
    // layers and tilesets that the reset destroys.
    unbind();
    static_cast<tilemapdata&>(*this) = tilemapdata{};
    const std::string file = assetpath(given);
    path = file;
    reader r{file};
    std::string text, why;
    if (!readfile(file, text, why)) {
        r.fault("cannot be read: %s", why.c_str());
        return false;
    }
    // Tiled saves .tmx.gz whole-file compressed
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x1f &&
        static_cast<unsigned char>(text[1]) == 0x8b) {
        std::string plain;
        // Set when the size limit stopped the inflating, so an oversized map and a broken stream
        // get different messages.
        bool over = false;
        if (!inflatebytes(text, plain, size_t(MAXMAPFILE), &over)) {
            if (over) {
                r.fault("inflates to more than the largest map file, %lld bytes", (long long)MAXMAPFILE);
            } else {
                r.fault("its gzip stream is corrupt");
            }
            return false;
        }
        text = std::move(plain);
    }
    // Leading blanks and the bytes of a UTF-8 byte order mark are skipped before the first
    // character decides the format. An empty or blank file counts as TMX, and the XML parser
    // rejects it.
    const size_t first = text.find_first_not_of(" \t\r\n\xef\xbb\xbf");
    const bool json = first != std::string::npos && text[first] == '{';
    if (!(json ? readjson(r, *this, text) : readtmx(r, *this, text))) return false;
    const auto pixels = [](int32_t v) { return v >= 0 && v <= MAXTILESIZE; };
    if (!sane(width, height) || !pixels(tilewidth) || !pixels(tileheight) || !pixels(hexsidelength)) {
        r.fault("a size of %d by %d tiles of %d by %d pixels", width, height, tilewidth, tileheight);
        // Zeroed measures keep later arithmetic within range, and loading goes on with the layers
        // as read.
        width = height = tilewidth = tileheight = hexsidelength = 0;
    }
    for (tileset& t : tilesets) {
        // Sizes past these would overflow the arithmetic that cuts the picture
        if (!pixels(t.tilewidth) || !pixels(t.tileheight) || !pixels(t.spacing) || !pixels(t.margin) ||
            !sane(t.columns, 1) || !sane(t.tilecount, 1) || !pixels(t.imagewidth) || !pixels(t.imageheight)) {
            r.fault("tileset \"%s\": tiles of %d by %d pixels, spacing %d, margin %d", t.name.c_str(),
                    t.tilewidth, t.tileheight, t.spacing, t.margin);
            // The set stays in the list with its firstgid, so gids in its range are not taken for
            // tiles of the set before it. The zero tile size makes columns() return at once.
            t.tilewidth = t.tileheight = t.spacing = t.margin = t.columns = t.tilecount = t.imagewidth =
                t.imageheight = 0;
        }
        columns(t, t.imagewidth, t.imageheight);
        // The binary search in tileset::find() needs this order.
        std::sort(t.tiles.begin(), t.tiles.end(),
                  [](const tileinfo& a, const tileinfo& b) { return a.id < b.id; });
        for (tileinfo& i : t.tiles) {
            int64_t cycle = 0;
            for (animframe& f : i.animation) {
                // A negative duration would break the walk through the frames in animated(), so it
                // counts as 0: durations 100, -5 and 200 make a cycle of 300.
                f.duration = std::max(f.duration, 0);
                cycle += f.duration;
            }
            // The sum is kept in 64 bits and capped, since a few huge durations could pass the
            // 32-bit cycle.
            i.cycle = int32_t(std::min<int64_t>(cycle, INT32_MAX));
        }
    }
    // The binary search in tilesetof() needs this order. Sets with an equal firstgid stay in file
    // order, and the last of them is the one found.
    std::stable_sort(tilesets.begin(), tilesets.end(),
                     [](const tileset& a, const tileset& b) { return a.firstgid < b.firstgid; });
    checkgids(r, *this, layers);
    collectsolid();
    return true;
}

// Gathers pointers into layers, so it has to run again whenever the layers are replaced, and the
// layer vectors must not grow or move in between.
void tilemap::collectsolid() {
    solidlayers.clear();
    // The largest picture and offset of any tile, in cells past the tile's own one
    float most = 0;
    for (const tileset& t : tilesets) {
        // The larger of the two offsets, without its sign, is used on both axes, so the reach may
        // come out too wide but not too narrow.
        const float shift = std::max(std::fabs(t.tileoffset.x), std::fabs(t.tileoffset.y));
        most = std::max({most, float(t.tilewidth) + shift, float(t.tileheight) + shift});
        for (const tileinfo& i : t.tiles)
            most = std::max({most, float(i.width) + shift, float(i.height) + shift});
    }
    // A 48-pixel picture on 16-pixel cells covers 3 cells, so it reaches 2 past its own. The upper
    // bound keeps the cast inside 32 bits, and a zero side or an infinite size gives 0.
    const auto cells = [most](int32_t side) {
        return side <= 0 || !std::isfinite(most)
                   ? 0
                   : int32_t(std::clamp(std::ceil(most / float(side)) - 1, 0.0f, 1e6f));
    };
    reachx = cells(tilewidth), reachy = cells(tileheight);
    // An explicit stack takes the place of recursion. Groups come off it last first, so
    // solidlayers is not in drawing order.
    std::vector<const std::vector<maplayer>*> todo{&layers};
    while (!todo.empty()) {
        const std::vector<maplayer>* ls = todo.back();
        todo.pop_back();
        for (const maplayer& l : *ls) {
            // Visibility is not looked at: a layer hidden in the file is collected as well.
            if (l.kind == layerkind::TILES) solidlayers.push_back(&l);
            if (l.kind == layerkind::GROUP) todo.push_back(&l.layers);
        }
    }
}

const tileset* tilemap::tilesetof(uint32_t gid) const {
    const uint32_t g = gid & GIDMASK;
    if (g == 0) return nullptr;
    // Finds the first set that starts after the gid, so the one before it is the candidate. With
    // sets at 1 and 101, gid 150 falls to the second as id 49. A gid below the first firstgid has
    // no candidate.
    const auto it = std::upper_bound(tilesets.begin(), tilesets.end(), g,
                                     [](uint32_t v, const tileset& t) { return v < t.firstgid; });
    if (it == tilesets.begin()) return nullptr;
    const tileset& t = *(it - 1);
    const uint32_t id = g - t.firstgid;
    // A tile of a picture's grid, or one the collection names
    if (t.image.empty() ? t.find(id) == nullptr : t.tilecount > 0 && id >= uint32_t(t.tilecount))
        return nullptr;
    return &t;
}

const tileinfo* tilemap::info(uint32_t gid) const {
    const tileset* t = tilesetof(gid);
    // Null both for a gid of no tileset and for a tile without an entry, so callers that must tell
    // these apart need tilesetof().
    return t == nullptr ? nullptr : t->find((gid & GIDMASK) - t->firstgid);
}

// Gives the gid of the frame due at ms, or the same gid for a tile that does not animate. The
// cycle test also keeps the remainder below from dividing by zero.
uint32_t tilemap::animated(uint32_t gid, int64_t ms) const {
    const tileset* t = tilesetof(gid);
    const tileinfo* i = t == nullptr ? nullptr : t->find((gid & GIDMASK) - t->firstgid);
    if (i == nullptr || i->animation.empty() || i->cycle <= 0) return gid;
    int64_t at = ms % i->cycle;
    // The remainder of a negative time is negative, so it is wrapped: -50 in a cycle of 300
    // becomes 250.
    if (at < 0) at += i->cycle;
    for (const animframe& f : i->animation) {
        // With frames of 100 and 200 ms, time 250 passes the first, leaves 150 and lands in the
        // second. A frame of 0 ms is skipped. Frame tiles are local ids, so firstgid is added, and
        // the bits outside GIDMASK carry over from the given gid.
        if (at < f.duration) return (gid & ~GIDMASK) | (t->firstgid + f.tile);
        at -= f.duration;
    }
    return gid;
}

hexgrid tilemap::grid() const {
    hexgrid g{};
    // Rounded down to even so that the halves below are whole pixels.
    g.tw = tilewidth & ~1, g.th = tileheight & ~1;
    g.staggerx = staggerx;
    const bool hex = orientation == maporientation::HEXAGONAL;
    // Only the stagger axis has a flat side, and a plain staggered map has none. Tiles of 32 by 28
    // with side 12, staggered by rows, give offx 16, offy 8, colw 16 and rowh 20.
    g.sidex = hex && staggerx ? hexsidelength : 0, g.sidey = hex && !staggerx ? hexsidelength : 0;
    g.offx = (g.tw - g.sidex) / 2, g.offy = (g.th - g.sidey) / 2;
    g.colw = g.offx + g.sidex, g.rowh = g.offy + g.sidey;
    return g;
}

Rectangle tilemap::pixelbounds() const {
    // The cells the layers cover: the map's own, or an infinite map's chunks
    int32_t x0 = 0, y0 = 0, w = width, h = height;
    if (infinite) {
        bool any = false;
        int32_t x1 = 0, y1 = 0;
        for (const maplayer* l : solidlayers) {
            if (l->width <= 0) continue;
            // The first layer sets the corners outright. Starting from 0, 0 would stretch the
            // bounds to the origin for a map that lies away from it.
            x0 = any ? std::min(x0, l->x) : l->x, y0 = any ? std::min(y0, l->y) : l->y;
            x1 = any ? std::max(x1, l->x + l->width) : l->x + l->width;
            y1 = any ? std::max(y1, l->y + l->height) : l->y + l->height;
            any = true;
        }
        // An infinite map with no tiles gets one cell, so its bounds keep a size.
        w = any ? x1 - x0 : 1, h = any ? y1 - y0 : 1;
    }
    const float tw = float(tilewidth), th = float(tileheight);
    switch (orientation) {
        case maporientation::ISOMETRIC: {
            // Each cell along either side adds half a tile: 10 by 10 cells of 64 by 32 pixels span
            // 20 half tiles, 640 by 320.
            const float side = float(w + h), origin = float(x0 + y0);
            return {origin * tw / 2, origin * th / 2, side * tw / 2, side * th / 2};
        }
        case maporientation::STAGGERED:
        case maporientation::HEXAGONAL: {
            const hexgrid g = grid();
            const int64_t cx = x0, cy = y0, cw = w, ch = h;  // Cells times pixels pass 2^31
            if (staggerx)
                return {float(cx * g.colw), float(cy * (g.th + g.sidey)), float(cw * g.colw + g.offx),
                        float(ch * (g.th + g.sidey) + (w > 1 ? g.rowh : 0))};
            // The half step sideways shows only with a second row. Ten by ten cells of 32 by 28,
            // side 12, take 10 * 32 + 16 = 336 by 10 * 20 + 8 = 208 pixels.
            return {float(cx * (g.tw + g.sidex)), float(cy * g.rowh),
                    float(cw * (g.tw + g.sidex) + (h > 1 ? g.colw : 0)), float(ch * g.rowh + g.offy)};
        }
        case maporientation::ORTHOGONAL:
            break;
    }
    return {float(x0) * tw, float(y0) * th, float(w) * tw, float(h) * th};
}

// Gives the bottom left corner of the cell, hence the extra tile height in each branch.
Vector2 tilemap::celltoscreen(int32_t tx, int32_t ty) const {
    const float tw = float(tilewidth), th = float(tileheight);
    switch (orientation) {
        case maporientation::ISOMETRIC: {
            // Moves the map right so that its leftmost cell, the first of the last row, starts at
            // x 0. In a map 10 high with 64-pixel tiles, cell 0, 0 starts at 320 - 32 = 288.
            const float originx = float(height) * tw / 2;
            return {float(tx - ty) * tw / 2 + originx - tw / 2, float(tx + ty) * th / 2 + th};
        }
        case maporientation::STAGGERED:
        case maporientation::HEXAGONAL: {
            const hexgrid g = grid();
            int64_t px, py;
            if (staggerx) {
                // Odd columns are pushed down, or even ones when staggereven is set. The bit test
                // also holds for negative cells, where a remainder would give -1.
                py = int64_t(ty) * (g.th + g.sidey) + (((tx & 1) ^ int32_t(staggereven)) ? g.rowh : 0);
                px = int64_t(tx) * g.colw;
            } else {
                px = int64_t(tx) * (g.tw + g.sidex) + (((ty & 1) ^ int32_t(staggereven)) ? g.colw : 0);
                py = int64_t(ty) * g.rowh;
            }
            return {float(px), float(py + g.th)};
        }
        case maporientation::ORTHOGONAL:
            break;
    }
    return {float(tx) * tw, float(ty + 1) * th};
}

bool tilemap::solidat(Vector2 point) const {
    bool hit = false;
    eachsolid(Rectangle{point.x, point.y, 0, 0}, [&hit, point](Rectangle r) {
        // The right and bottom edges are left out, so a point on the seam of two tiles is inside
        // one of them, not both.
        if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height)
            hit = true;
    });
    return hit;
}

mapsweep tilemap::sweep(Rectangle box, Vector2 delta) const {
    mapsweep out{{box.x, box.y}};
    // Other orientations, and positions, sizes or moves that are not finite, return the box where
    // it stands with no hit.
    if (orientation != maporientation::ORTHOGONAL || !std::isfinite(delta.x) || !std::isfinite(delta.y) ||
        !std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) ||
        !std::isfinite(box.height)) {
        return out;
    }
    // Faces a box already touches, or has sunk into by less than this, count as met: float
    // sums leave a box a hair inside the face it was stopped on
    constexpr double SKIN = 1e-3;
    // One axis at a time: the span the box sweeps on it, against every solid rectangle that
    // overlaps the box across it by more than the skin, so a floor's seams stop nothing
    const auto axis = [this](double lo, double size, double cross, double crosssize, double d, bool xaxis,
                             bool& hit) {
        if (d == 0) return lo;
        // Only the leading edge is swept. A box at 10, 16 wide and moving 20, sweeps from 26 to
        // 46; a wall at 40 stops it there, and the result is 40 - 16 = 24.
        const double from = d > 0 ? lo + size : lo;
        double stop = from + d;
        const double a = std::min(from, from + d), b = std::max(from, from + d);
        const Rectangle area = xaxis ? Rectangle{float(a), float(cross), float(b - a), float(crosssize)}
                                     : Rectangle{float(cross), float(a), float(crosssize), float(b - a)};
        eachsolid(area, [&](Rectangle r) {
            const double r0 = xaxis ? r.x : r.y, r1 = r0 + (xaxis ? r.width : r.height);
            const double c0 = xaxis ? r.y : r.x, c1 = c0 + (xaxis ? r.height : r.width);
            if (!(c0 < cross + crosssize - SKIN && c1 > cross + SKIN)) return;
            // Faces further behind the leading edge than the skin are ignored, so a box deep
            // inside a solid can still move out. Of the faces ahead the nearest wins, and one
            // exactly at the end of the move is no hit.
            if (d > 0 && r0 >= from - SKIN && r0 < stop) stop = r0, hit = true;
            if (d < 0 && r1 <= from + SKIN && r1 > stop) stop = r1, hit = true;
        });
        // A face met behind where the box stands holds it there, never pulls it back
        if (d > 0) stop = std::max(stop, from);
        if (d < 0) stop = std::min(stop, from);
        return d > 0 ? stop - size : stop;
    };
    const double x = axis(box.x, box.width, box.y, box.height, delta.x, true, out.hitx);
    // Uses the x already settled, so a box stopped by a wall still slides along it, and x is
    // decided first at a corner.
    const double y = axis(box.y, box.height, x, box.width, delta.y, false, out.hity);
    out.pos = {float(x), float(y)};
    return out;
}

void tilemap::bind(assets& store) {
    unbind();
    // Handles into made must stay put
    made.reserve(tilesets.size());
    for (tileset& t : tilesets) {
        // Stays null for a set of separate pictures and is still stored, because textures is
        // indexed by the tileset's position.
        const Texture2D* tex = nullptr;
        if (!t.image.empty()) {
            if (t.keyed) {
                // With an alpha channel to take the key away into
                Image copy = ImageCopy(*store.image(t.image));
                ImageFormat(&copy, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
                ImageColorReplace(&copy, t.key, BLANK);
                made.push_back(LoadTextureFromImage(copy));
                UnloadImage(copy);
                tex = &made.back();
            } else {
                tex = store.texture(t.image);
            }
            // The picture's own size is the one Tiled cuts it by
            if (tex->width != t.imagewidth) columns(t, tex->width, tex->height);
        }
        textures.push_back(tex);
        std::vector<const Texture2D*> each(t.tiles.size());
        std::transform(t.tiles.begin(), t.tiles.end(), each.begin(), [&store](const tileinfo& i) {
            return i.image.empty() ? nullptr : store.texture(i.image);
        });
        tiletextures.push_back(std::move(each));
    }
    std::vector<const std::vector<maplayer>*> todo{&layers};
    while (!todo.empty()) {
        const std::vector<maplayer>* ls = todo.back();
        todo.pop_back();
        for (const maplayer& l : *ls) {
            if (l.kind == layerkind::IMAGE && !l.image.empty())
                imagetextures.emplace_back(&l, store.texture(l.image));
            if (l.kind == layerkind::GROUP) todo.push_back(&l.layers);
        }
    }
    watchfiles(store);
}

tilemap::tilemap() {
    held::hold(this, [](void* m) { static_cast<tilemap*>(m)->unbind(); });
}

tilemap::~tilemap() {
    held::drop(this);
    unbind();
}

// Harmless on a map that was not bound. Only the textures in made are unloaded, since the others
// belong to the store, and this has to happen before made is cleared or their handles are lost.
void tilemap::unbind() {
    assets::unwatch(this);
    for (const Texture2D& t : made) UnloadTexture(t);
    made.clear();
    textures.clear();
    tiletextures.clear();
    imagetextures.clear();
}

// Matches by address, so it takes a layer of this map, not a copy. Null before bind() and for a
// layer without a picture.
const Texture2D* tilemap::texture(const maplayer& image) const {
    const auto it = std::find_if(imagetextures.begin(), imagetextures.end(),
                                 [&image](const auto& t) { return t.first == &image; });
    return it == imagetextures.end() ? nullptr : it->second;
}

const Texture2D* tilemap::texture(const tileset& set) const {
    // The position comes from the address, so set must be an element of this map's tilesets.
    const auto i = size_t(&set - tilesets.data());
    return i < textures.size() ? textures[i] : nullptr;
}

const Texture2D* tilemap::texture(const tileset& set, const tileinfo& tile) const {
    const auto i = size_t(&set - tilesets.data());
    if (i >= tiletextures.size()) return nullptr;
    const auto j = size_t(&tile - set.tiles.data());
    return j < tiletextures[i].size() ? tiletextures[i][j] : nullptr;
}

namespace tiledformat {

// An unknown name is a failure, since nothing could be placed without the orientation; setorder()
// instead falls back to right-down without a word.
bool setorientation(reader& r, tilemapdata& m, const std::string& o) {
    if (o == "orthogonal") {
        m.orientation = maporientation::ORTHOGONAL;
    } else if (o == "isometric") {
        m.orientation = maporientation::ISOMETRIC;
    } else if (o == "staggered") {
        m.orientation = maporientation::STAGGERED;
    } else if (o == "hexagonal") {
        m.orientation = maporientation::HEXAGONAL;
    } else {
        r.fault("unknown orientation \"%s\"", o.c_str());
        return false;
    }
    return true;
}

void setorder(tilemapdata& m, const std::string& o) {
    m.order = o == "right-up"    ? maporder::RIGHTUP
              : o == "left-down" ? maporder::LEFTDOWN
              : o == "left-up"   ? maporder::LEFTUP
                                 : maporder::RIGHTDOWN;
}

}  // namespace tiledformat

}  // namespace orrery
