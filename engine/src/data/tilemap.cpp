// orrery: Tiled's maps read from TMX (pugixml) or JSON (nlohmann's), their layer data
// decoded from CSV or base64, inflated by zlib or zstd, and the solid tiles swept against
#include <orrery/tilemap>

#include <zlib.h>  // Required for: inflateInit2(), inflate(), inflateEnd()
#include <zstd.h>  // Required for: ZSTD_createDStream(), ZSTD_decompressStream()

#include <algorithm>          // Required for: std::sort(), std::lower_bound(), std::upper_bound()
#include <cctype>             // Required for: std::isxdigit()
#include <crier/term>         // Required for: crier::error()
#include <cstdlib>            // Required for: std::strtoll(), std::strtod()
#include <cstring>            // Required for: std::memcmp()
#include <nlohmann/json.hpp>  // Required for: nlohmann::json
#include <orrery/assets>      // Required for: orrery::assets
#include <pugixml.hpp>        // Required for: pugi::xml_document
#include <string_view>        // Required for: std::string_view
#include <utility>            // Required for: std::move()

#include "base/files.h"  // Required for: orrery::files::read()
#include "base/held.h"   // Required for: orrery::held::hold(), orrery::held::drop()

namespace orrery {

namespace {

using json = nlohmann::json;

// Group layers and class properties nest; past this a file is hostile, not a level
constexpr int32_t MAXDEPTH = 64;

// One error line per fault, naming the file; the map goes on loading what it can
struct reader {
    std::string file;
    bool failed = false;  // A fault that leaves nothing to load

    int64_t tiles = 0;  // Cells every tile layer and chunk so far holds

    template <typename... A>
    void fault(const char* what, A... args) {
        std::string line = "tilemap \"%s\": ";
        line += what;
        crier::error(line.c_str(), file.c_str(), args...);
    }

    // The whole map's layers and chunks draw on one budget of MAXMAPTILES cells, so many
    // layers each within it cannot add up to more memory than one layer may have
    bool room(const std::string& layer, int64_t cells) {
        if (cells <= MAXMAPTILES - tiles) {
            tiles += cells;
            return true;
        }
        fault("layer \"%s\": past the %lld tiles a whole map may hold", layer.c_str(),
              (long long)MAXMAPTILES);
        return false;
    }
};

// A file whole, refused past MAXMAPFILE before anything is allocated for it, and never one
// that could block the program (a FIFO, a device)
bool readfile(const std::string& path, std::string& out, std::string& why) {
    const files::whole f = files::read(path, MAXMAPFILE, "larger than the largest map file");
    if (f.fault != nullptr) {
        why = f.fault;
        return false;
    }
    out.assign(f.bytes.begin(), f.bytes.end());
    return true;
}

// zlib's and gzip's streams alike, never past `limit` bytes out: `over` says it would have been
bool inflatebytes(std::string_view in, std::string& out, size_t limit, bool* over = nullptr) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) return false;  // 32: a zlib or gzip header, told apart
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    out.clear();
    char chunk[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const size_t made = sizeof chunk - z.avail_out;
        // Stopped before the string holds more than the limit, or grows to twice it
        if (made > limit - out.size()) {
            if (over != nullptr) *over = true;
            rc = Z_BUF_ERROR;
            break;
        }
        out.append(chunk, made);
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // Cut short
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

bool unzstd(std::string_view in, std::string& out, size_t limit) {
    ZSTD_DStream* d = ZSTD_createDStream();
    if (d == nullptr) return false;
    ZSTD_inBuffer src{in.data(), in.size(), 0};
    out.clear();
    char chunk[65536];
    size_t rc = 1;
    while (src.pos < src.size || rc != 0) {
        ZSTD_outBuffer dst{chunk, sizeof chunk, 0};
        const size_t before = src.pos;
        rc = ZSTD_decompressStream(d, &dst, &src);
        if (ZSTD_isError(rc)) break;
        out.append(chunk, dst.pos);
        if (out.size() > limit) break;
        if (dst.pos == 0 && src.pos == before) break;  // Nothing more will come: cut short
    }
    ZSTD_freeDStream(d);
    return !ZSTD_isError(rc) && rc == 0 && out.size() <= limit;
}

bool unbase64(std::string_view in, std::string& out) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    out.clear();
    uint32_t bits = 0;
    int count = 0;
    bool ended = false;
    for (char c : in) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ended = true;
            continue;
        }
        const int v = value(c);
        if (v < 0 || ended) return false;
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(char((bits >> count) & 0xff));
        }
    }
    return true;
}

// A layer's tiles from its data as written: CSV, or base64 of little-endian gids, raw or
// compressed. `cells` is what width by height asks for; a short or long layer says so and
// keeps what fits
void decodetiles(reader& r, const std::string& name, std::string_view text, const std::string& encoding,
                 const std::string& compression, int64_t cells, std::vector<uint32_t>& gids) {
    gids.assign(size_t(cells), 0);
    int64_t got = 0;
    if (encoding == "csv") {
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ',')) p++;
            if (p == end) break;
            uint64_t v = 0;
            const char* start = p;
            while (p < end && *p >= '0' && *p <= '9' && v <= 0xffffffffu) v = v * 10 + uint64_t(*p++ - '0');
            if (p == start || v > 0xffffffffu ||
                (p < end && *p != ',' && *p != ' ' && *p != '\n' && *p != '\r')) {
                r.fault("layer \"%s\": a CSV value that is not a tile", name.c_str());
                return;
            }
            if (got < cells) gids[size_t(got)] = uint32_t(v);
            got++;
        }
    } else if (encoding == "base64") {
        std::string raw, bytes;
        if (!unbase64(text, raw)) {
            r.fault("layer \"%s\": its base64 is damaged", name.c_str());
            return;
        }
        // A stream may hold at most one cell more than asked, to tell a long layer apart
        const size_t limit = size_t(cells + 1) * 4;
        if (compression.empty()) {
            bytes = std::move(raw);
        } else if (compression == "zlib" || compression == "gzip") {
            if (!inflatebytes(raw, bytes, limit)) {
                r.fault("layer \"%s\": its %s stream is corrupt or too long", name.c_str(),
                        compression.c_str());
                return;
            }
        } else if (compression == "zstd") {
            if (!unzstd(raw, bytes, limit)) {
                r.fault("layer \"%s\": its zstd stream is corrupt or too long", name.c_str());
                return;
            }
        } else {
            r.fault("layer \"%s\": unknown compression \"%s\"", name.c_str(), compression.c_str());
            return;
        }
        if (bytes.size() % 4 != 0) {
            r.fault("layer \"%s\": its data is not a whole number of tiles", name.c_str());
            return;
        }
        got = int64_t(bytes.size() / 4);
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        for (int64_t i = 0; i < got && i < cells; i++)
            gids[size_t(i)] = uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 |
                              uint32_t(b[4 * i + 2]) << 16 | uint32_t(b[4 * i + 3]) << 24;
    } else {
        r.fault("layer \"%s\": unknown encoding \"%s\"", name.c_str(), encoding.c_str());
        return;
    }
    if (got != cells)
        r.fault("layer \"%s\": %lld tiles where its size holds %lld", name.c_str(), (long long)got,
                (long long)cells);
}

// Relative paths in a map are relative to the file that names them
std::string beside(const std::string& file, const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? path : file.substr(0, slash + 1) + path;
}

Color parsecolor(const std::string& s, Color otherwise) {
    std::string h = !s.empty() && s[0] == '#' ? s.substr(1) : s;
    if (h.size() != 6 && h.size() != 8) return otherwise;
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return otherwise;
    const auto v = uint32_t(std::strtoul(h.c_str(), nullptr, 16));
    if (h.size() == 6) return Color{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    return Color{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
}

bool sane(int64_t w, int64_t h) { return w >= 0 && h >= 0 && w * h <= MAXMAPTILES; }

// The two formats read into the same records through one walk each
struct tmx {
    reader& r;

    std::vector<property> properties(const pugi::xml_node& n, int32_t depth = 0) {
        std::vector<property> out;
        if (depth > MAXDEPTH) {
            r.fault("properties nested more than %d deep", int(MAXDEPTH));
            return out;
        }
        for (pugi::xml_node p : n.child("properties").children("property")) {
            property q;
            q.name = p.attribute("name").as_string();
            q.type = p.attribute("type").as_string("string");
            q.propertytype = p.attribute("propertytype").as_string();
            q.value = p.attribute("value") ? p.attribute("value").as_string() : p.text().as_string();
            if (q.type == "class") q.members = properties(p, depth + 1);
            out.push_back(std::move(q));
        }
        return out;
    }

    mapobject object(const pugi::xml_node& o) {
        mapobject m;
        m.id = o.attribute("id").as_int();
        m.name = o.attribute("name").as_string();
        m.type = o.attribute("class") ? o.attribute("class").as_string() : o.attribute("type").as_string();
        m.pos = {o.attribute("x").as_float(), o.attribute("y").as_float()};
        m.size = {o.attribute("width").as_float(), o.attribute("height").as_float()};
        m.rotation = o.attribute("rotation").as_float();
        m.gid = o.attribute("gid").as_uint();
        m.visible = o.attribute("visible").as_int(1) != 0;
        m.properties = properties(o);
        if (m.gid != 0) m.shape = objectshape::TILE;
        if (o.child("point")) m.shape = objectshape::POINT;
        if (o.child("ellipse")) m.shape = objectshape::ELLIPSE;
        if (o.child("text")) {
            m.shape = objectshape::TEXT;
            m.text = o.child("text").text().as_string();
        }
        for (const char* kind : {"polygon", "polyline"}) {
            const pugi::xml_node poly = o.child(kind);
            if (!poly) continue;
            m.shape = kind[4] == 'g' ? objectshape::POLYGON : objectshape::POLYLINE;
            const std::string pts = poly.attribute("points").as_string();
            const char* p = pts.c_str();
            char* end = nullptr;
            while (*p != 0) {
                const float x = std::strtof(p, &end);
                if (end == p || *end != ',') break;
                p = end + 1;
                const float y = std::strtof(p, &end);
                if (end == p) break;
                m.points.push_back({x, y});
                p = end;
                while (*p == ' ') p++;
            }
        }
        return m;
    }

    void tiles(orrery::tileset& t, const pugi::xml_node& n, const std::string& file) {
        t.name = n.attribute("name").as_string();
        t.tilewidth = n.attribute("tilewidth").as_int();
        t.tileheight = n.attribute("tileheight").as_int();
        t.spacing = n.attribute("spacing").as_int();
        t.margin = n.attribute("margin").as_int();
        t.columns = n.attribute("columns").as_int();
        t.tilecount = n.attribute("tilecount").as_int();
        t.tileoffset = {n.child("tileoffset").attribute("x").as_float(),
                        n.child("tileoffset").attribute("y").as_float()};
        t.properties = properties(n);
        if (const pugi::xml_node img = n.child("image")) {
            t.image = beside(file, img.attribute("source").as_string());
            t.imagewidth = img.attribute("width").as_int();
            t.imageheight = img.attribute("height").as_int();
            if (img.attribute("trans")) {
                t.keyed = true;
                t.key = parsecolor(img.attribute("trans").as_string(), BLANK);
            }
        }
        for (pugi::xml_node tile : n.children("tile")) {
            tileinfo i;
            i.id = tile.attribute("id").as_uint();
            i.type = tile.attribute("class") ? tile.attribute("class").as_string()
                                             : tile.attribute("type").as_string();
            i.properties = properties(tile);
            if (const pugi::xml_node img = tile.child("image")) {
                i.image = beside(file, img.attribute("source").as_string());
                i.width = img.attribute("width").as_int();
                i.height = img.attribute("height").as_int();
            }
            for (pugi::xml_node f : tile.child("animation").children("frame"))
                i.animation.push_back({f.attribute("tileid").as_uint(), f.attribute("duration").as_int()});
            for (pugi::xml_node o : tile.child("objectgroup").children("object"))
                i.shapes.push_back(object(o));
            t.tiles.push_back(std::move(i));
        }
    }

    void readtileset(orrery::tileset& t, const pugi::xml_node& n, const std::string& file) {
        t.firstgid = n.attribute("firstgid").as_uint(1);
        const std::string source = n.attribute("source").as_string();
        if (source.empty()) {
            tiles(t, n, file);
            return;
        }
        t.source = beside(file, source);
        std::string text, why;
        if (!readfile(t.source, text, why)) {
            r.fault("its tileset \"%s\" cannot be read: %s", t.source.c_str(), why.c_str());
            return;
        }
        if (!text.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos &&
            text[text.find_first_not_of(" \t\r\n")] == '{') {
            jsonset(t, text);
            return;
        }
        pugi::xml_document doc;
        const pugi::xml_parse_result ok = doc.load_buffer(text.data(), text.size());
        if (!ok || !doc.child("tileset")) {
            r.fault("its tileset \"%s\" is not a tileset: %s", t.source.c_str(),
                    ok ? "no tileset element" : ok.description());
            return;
        }
        tiles(t, doc.child("tileset"), t.source);
    }

    void jsonset(orrery::tileset& t, const std::string& text);

    void layer(maplayer& l, const pugi::xml_node& n, const std::string& kind, int32_t depth) {
        l.id = n.attribute("id").as_int();
        l.name = n.attribute("name").as_string();
        l.type = n.attribute("class").as_string();
        l.visible = n.attribute("visible").as_int(1) != 0;
        l.opacity = n.attribute("opacity").as_float(1);
        l.offset = {n.attribute("offsetx").as_float(), n.attribute("offsety").as_float()};
        l.parallax = {n.attribute("parallaxx").as_float(1), n.attribute("parallaxy").as_float(1)};
        l.tint = parsecolor(n.attribute("tintcolor").as_string(), WHITE);
        l.properties = properties(n);
        if (kind == "layer") {
            l.kind = layerkind::TILES;
            l.width = n.attribute("width").as_int();
            l.height = n.attribute("height").as_int();
            const pugi::xml_node data = n.child("data");
            const std::string encoding = data.attribute("encoding").as_string();
            const std::string compression = data.attribute("compression").as_string();
            if (data.child("chunk")) {
                chunks(l, data, encoding, compression);
            } else if (!sane(l.width, l.height)) {
                r.fault("layer \"%s\": a size of %d by %d tiles", l.name.c_str(), l.width, l.height);
                l.width = l.height = 0;
            } else if (!r.room(l.name, int64_t(l.width) * l.height)) {
                l.width = l.height = 0;
            } else if (encoding.empty()) {
                // Tiled's oldest form: one element per tile
                l.gids.assign(size_t(l.width) * size_t(l.height), 0);
                size_t i = 0;
                for (pugi::xml_node tile : data.children("tile")) {
                    if (i < l.gids.size()) l.gids[i] = tile.attribute("gid").as_uint();
                    i++;
                }
                if (i != l.gids.size())
                    r.fault("layer \"%s\": %zu tiles where its size holds %zu", l.name.c_str(), i,
                            l.gids.size());
            } else {
                decodetiles(r, l.name, data.text().get(), encoding, compression, int64_t(l.width) * l.height,
                            l.gids);
            }
        } else if (kind == "objectgroup") {
            l.kind = layerkind::OBJECTS;
            for (pugi::xml_node o : n.children("object")) l.objects.push_back(object(o));
        } else if (kind == "imagelayer") {
            l.kind = layerkind::IMAGE;
            l.image = beside(r.file, n.child("image").attribute("source").as_string());
        } else {
            l.kind = layerkind::GROUP;
            layers(l.layers, n, depth + 1);
        }
    }

    // An infinite map's chunks, gathered into one rectangle of cells that covers them all
    void chunks(maplayer& l, const pugi::xml_node& data, const std::string& encoding,
                const std::string& compression) {
        struct piece {
            int32_t x, y, w, h;
            std::vector<uint32_t> gids;
        };
        std::vector<piece> pieces;
        for (pugi::xml_node c : data.children("chunk")) {
            piece p{c.attribute("x").as_int(),
                    c.attribute("y").as_int(),
                    c.attribute("width").as_int(),
                    c.attribute("height").as_int(),
                    {}};
            if (!sane(p.w, p.h)) {
                r.fault("layer \"%s\": a chunk of %d by %d tiles", l.name.c_str(), p.w, p.h);
                continue;
            }
            if (!r.room(l.name, int64_t(p.w) * p.h)) continue;
            decodetiles(r, l.name, c.text().get(), encoding, compression, int64_t(p.w) * p.h, p.gids);
            pieces.push_back(std::move(p));
        }
        gather(l, pieces);
    }

    template <typename P>
    void gather(maplayer& l, std::vector<P>& pieces) {
        if (pieces.empty()) return;
        int64_t x0 = pieces[0].x, y0 = pieces[0].y, x1 = x0, y1 = y0;
        for (const P& p : pieces) {
            x0 = std::min<int64_t>(x0, p.x), y0 = std::min<int64_t>(y0, p.y);
            x1 = std::max<int64_t>(x1, int64_t(p.x) + p.w), y1 = std::max<int64_t>(y1, int64_t(p.y) + p.h);
        }
        // Cells far from the origin would overflow the arithmetic that places them
        constexpr int64_t DISTANT = int64_t(1) << 30;
        if (!sane(x1 - x0, y1 - y0) || x0 < -DISTANT || y0 < -DISTANT || x1 > DISTANT || y1 > DISTANT) {
            r.fault("layer \"%s\": chunks spread over %lld by %lld tiles", l.name.c_str(),
                    (long long)(x1 - x0), (long long)(y1 - y0));
            return;
        }
        // The pieces and the rectangle are held at once; the pieces go once it is filled
        if (!r.room(l.name, (x1 - x0) * (y1 - y0))) return;
        l.x = int32_t(x0), l.y = int32_t(y0), l.width = int32_t(x1 - x0), l.height = int32_t(y1 - y0);
        l.gids.assign(size_t(l.width) * size_t(l.height), 0);
        for (const P& p : pieces)
            for (int32_t j = 0; j < p.h; j++)
                for (int32_t i = 0; i < p.w; i++)
                    l.gids[size_t(p.y - l.y + j) * size_t(l.width) + size_t(p.x - l.x + i)] =
                        p.gids[size_t(j) * size_t(p.w) + size_t(i)];
        for (P& p : pieces) {
            r.tiles -= int64_t(p.w) * p.h;
            p.gids = {};
        }
    }

    void layers(std::vector<maplayer>& out, const pugi::xml_node& parent, int32_t depth = 0) {
        if (depth > MAXDEPTH) {
            r.fault("groups nested more than %d deep", int(MAXDEPTH));
            return;
        }
        for (pugi::xml_node n : parent.children()) {
            const std::string kind = n.name();
            if (kind != "layer" && kind != "objectgroup" && kind != "imagelayer" && kind != "group") continue;
            maplayer l;
            layer(l, n, kind, depth);
            out.push_back(std::move(l));
        }
    }
};

// The same records from Tiled's JSON
struct jsonreader {
    reader& r;
    tmx& xml;  // For the chunk gathering both share

    static std::string str(const json& j, const char* key, const char* otherwise = "") {
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : otherwise;
    }
    static double num(const json& j, const char* key, double otherwise = 0) {
        const auto it = j.find(key);
        return it != j.end() && it->is_number() ? it->get<double>() : otherwise;
    }
    static int32_t integer(const json& j, const char* key, int32_t otherwise = 0) {
        const double v = num(j, key, otherwise);
        return v >= -2147483648.0 && v <= 2147483647.0 ? int32_t(v) : otherwise;
    }
    static bool flag(const json& j, const char* key, bool otherwise) {
        const auto it = j.find(key);
        return it != j.end() && it->is_boolean() ? it->get<bool>() : otherwise;
    }
    static const json& list(const json& j, const char* key) {
        static const json none = json::array();
        const auto it = j.find(key);
        return it != j.end() && it->is_array() ? *it : none;
    }

    std::vector<property> properties(const json& j) {
        std::vector<property> out;
        for (const json& p : list(j, "properties")) {
            if (!p.is_object()) continue;
            property q;
            q.name = str(p, "name");
            q.type = str(p, "type", "string");
            q.propertytype = str(p, "propertytype");
            const auto v = p.find("value");
            if (v != p.end()) {
                if (v->is_string()) {
                    q.value = v->get<std::string>();
                } else if (v->is_boolean()) {
                    q.value = v->get<bool>() ? "true" : "false";
                } else if (v->is_object() && q.type == "class") {
                    for (const auto& [name, member] : v->items()) {
                        property m;
                        m.name = name;
                        m.value = member.is_string() ? member.get<std::string>() : member.dump();
                        q.members.push_back(std::move(m));
                    }
                } else if (v->is_number_integer()) {
                    q.value = std::to_string(v->get<int64_t>());
                } else {
                    q.value = v->dump();
                }
            }
            out.push_back(std::move(q));
        }
        return out;
    }

    mapobject object(const json& o) {
        mapobject m;
        m.id = integer(o, "id");
        m.name = str(o, "name");
        m.type = o.contains("class") ? str(o, "class") : str(o, "type");
        m.pos = {float(num(o, "x")), float(num(o, "y"))};
        m.size = {float(num(o, "width")), float(num(o, "height"))};
        m.rotation = float(num(o, "rotation"));
        const double gid = num(o, "gid");
        m.gid = gid >= 0 && gid <= 4294967295.0 ? uint32_t(gid) : 0;
        m.visible = flag(o, "visible", true);
        m.properties = properties(o);
        if (m.gid != 0) m.shape = objectshape::TILE;
        if (flag(o, "point", false)) m.shape = objectshape::POINT;
        if (flag(o, "ellipse", false)) m.shape = objectshape::ELLIPSE;
        if (o.contains("text") && o["text"].is_object()) {
            m.shape = objectshape::TEXT;
            m.text = str(o["text"], "text");
        }
        for (const char* kind : {"polygon", "polyline"}) {
            if (!o.contains(kind)) continue;
            m.shape = kind[4] == 'g' ? objectshape::POLYGON : objectshape::POLYLINE;
            for (const json& p : list(o, kind))
                if (p.is_object()) m.points.push_back({float(num(p, "x")), float(num(p, "y"))});
        }
        return m;
    }

    void tiles(orrery::tileset& t, const json& j, const std::string& file) {
        t.name = str(j, "name");
        t.tilewidth = integer(j, "tilewidth");
        t.tileheight = integer(j, "tileheight");
        t.spacing = integer(j, "spacing");
        t.margin = integer(j, "margin");
        t.columns = integer(j, "columns");
        t.tilecount = integer(j, "tilecount");
        if (j.contains("tileoffset") && j["tileoffset"].is_object())
            t.tileoffset = {float(num(j["tileoffset"], "x")), float(num(j["tileoffset"], "y"))};
        t.properties = properties(j);
        if (j.contains("image")) {
            t.image = beside(file, str(j, "image"));
            t.imagewidth = integer(j, "imagewidth");
            t.imageheight = integer(j, "imageheight");
            if (j.contains("transparentcolor")) {
                t.keyed = true;
                t.key = parsecolor(str(j, "transparentcolor"), BLANK);
            }
        }
        for (const json& tile : list(j, "tiles")) {
            if (!tile.is_object()) continue;
            tileinfo i;
            const double id = num(tile, "id");
            i.id = id >= 0 && id <= 4294967295.0 ? uint32_t(id) : 0;
            i.type = tile.contains("class") ? str(tile, "class") : str(tile, "type");
            i.properties = properties(tile);
            if (tile.contains("image")) {
                i.image = beside(file, str(tile, "image"));
                i.width = integer(tile, "imagewidth");
                i.height = integer(tile, "imageheight");
            }
            for (const json& f : list(tile, "animation"))
                if (f.is_object())
                    i.animation.push_back({uint32_t(integer(f, "tileid")), integer(f, "duration")});
            if (tile.contains("objectgroup") && tile["objectgroup"].is_object())
                for (const json& o : list(tile["objectgroup"], "objects"))
                    if (o.is_object()) i.shapes.push_back(object(o));
            t.tiles.push_back(std::move(i));
        }
    }

    void readtileset(orrery::tileset& t, const json& j, const std::string& file) {
        const double firstgid = num(j, "firstgid", 1);
        t.firstgid = firstgid >= 1 && firstgid <= double(GIDMASK) ? uint32_t(firstgid) : 1;
        if (!j.contains("source")) {
            tiles(t, j, file);
            return;
        }
        t.source = beside(file, str(j, "source"));
        std::string text, why;
        if (!readfile(t.source, text, why)) {
            r.fault("its tileset \"%s\" cannot be read: %s", t.source.c_str(), why.c_str());
            return;
        }
        const size_t first = text.find_first_not_of(" \t\r\n");
        if (first != std::string::npos && text[first] == '<') {
            pugi::xml_document doc;
            if (!doc.load_buffer(text.data(), text.size()) || !doc.child("tileset")) {
                r.fault("its tileset \"%s\" is not a tileset", t.source.c_str());
                return;
            }
            xml.tiles(t, doc.child("tileset"), t.source);
            return;
        }
        set(t, text);
    }

    void set(orrery::tileset& t, const std::string& text) {
        const json j = json::parse(text, nullptr, false);
        if (!j.is_object()) {
            r.fault("its tileset \"%s\" is not a tileset in JSON", t.source.c_str());
            return;
        }
        tiles(t, j, t.source);
    }

    void data(maplayer& l, const json& d, const std::string& encoding, const std::string& compression,
              int64_t cells, std::vector<uint32_t>& gids) {
        if (d.is_array()) {
            gids.assign(size_t(cells), 0);
            int64_t i = 0;
            for (const json& v : d) {
                if (i < cells)
                    gids[size_t(i)] =
                        v.is_number_unsigned() && v.get<uint64_t>() <= 0xffffffffu ? v.get<uint32_t>() : 0;
                i++;
            }
            if (i != cells)
                r.fault("layer \"%s\": %lld tiles where its size holds %lld", l.name.c_str(), (long long)i,
                        (long long)cells);
        } else if (d.is_string()) {
            decodetiles(r, l.name, d.get<std::string>(), encoding.empty() ? "base64" : encoding, compression,
                        cells, gids);
        } else {
            gids.assign(size_t(cells), 0);
            r.fault("layer \"%s\": its data is neither a list nor a string", l.name.c_str());
        }
    }

    void layer(maplayer& l, const json& j, int32_t depth) {
        l.id = integer(j, "id");
        l.name = str(j, "name");
        l.type = str(j, "class");
        l.visible = flag(j, "visible", true);
        l.opacity = float(num(j, "opacity", 1));
        l.offset = {float(num(j, "offsetx")), float(num(j, "offsety"))};
        l.parallax = {float(num(j, "parallaxx", 1)), float(num(j, "parallaxy", 1))};
        l.tint = parsecolor(str(j, "tintcolor"), WHITE);
        l.properties = properties(j);
        const std::string kind = str(j, "type");
        if (kind == "tilelayer") {
            l.kind = layerkind::TILES;
            const std::string encoding = str(j, "encoding"), compression = str(j, "compression");
            if (j.contains("chunks")) {
                struct piece {
                    int32_t x, y, w, h;
                    std::vector<uint32_t> gids;
                };
                std::vector<piece> pieces;
                for (const json& c : list(j, "chunks")) {
                    if (!c.is_object()) continue;
                    piece p{integer(c, "x"), integer(c, "y"), integer(c, "width"), integer(c, "height"), {}};
                    if (!sane(p.w, p.h)) {
                        r.fault("layer \"%s\": a chunk of %d by %d tiles", l.name.c_str(), p.w, p.h);
                        continue;
                    }
                    if (!r.room(l.name, int64_t(p.w) * p.h)) continue;
                    data(l, c.contains("data") ? c["data"] : json(), encoding, compression,
                         int64_t(p.w) * p.h, p.gids);
                    pieces.push_back(std::move(p));
                }
                xml.gather(l, pieces);
                return;
            }
            l.width = integer(j, "width");
            l.height = integer(j, "height");
            if (!sane(l.width, l.height)) {
                r.fault("layer \"%s\": a size of %d by %d tiles", l.name.c_str(), l.width, l.height);
                l.width = l.height = 0;
                return;
            }
            if (!r.room(l.name, int64_t(l.width) * l.height)) {
                l.width = l.height = 0;
                return;
            }
            data(l, j.contains("data") ? j["data"] : json(), encoding, compression,
                 int64_t(l.width) * l.height, l.gids);
        } else if (kind == "objectgroup") {
            l.kind = layerkind::OBJECTS;
            for (const json& o : list(j, "objects"))
                if (o.is_object()) l.objects.push_back(object(o));
        } else if (kind == "imagelayer") {
            l.kind = layerkind::IMAGE;
            l.image = beside(r.file, str(j, "image"));
        } else if (kind == "group") {
            l.kind = layerkind::GROUP;
            layers(l.layers, j, depth + 1);
        } else {
            r.fault("layer \"%s\": unknown type \"%s\"", l.name.c_str(), kind.c_str());
        }
    }

    void layers(std::vector<maplayer>& out, const json& parent, int32_t depth = 0) {
        if (depth > MAXDEPTH) {
            r.fault("groups nested more than %d deep", int(MAXDEPTH));
            return;
        }
        for (const json& j : list(parent, "layers")) {
            if (!j.is_object()) continue;
            maplayer l;
            layer(l, j, depth);
            out.push_back(std::move(l));
        }
    }
};

void tmx::jsonset(orrery::tileset& t, const std::string& text) {
    jsonreader j{r, *this};
    j.set(t, text);
}

// A grid's columns and tiles from its picture's size where the file leaves them out, as
// Tiled counts them: whole tiles only, spacing between them and a margin on the first side
void columns(tileset& t, int32_t imagewidth, int32_t imageheight) {
    if (t.image.empty() || t.tilewidth <= 0 || t.tileheight <= 0 || imagewidth <= 0) return;
    t.columns = (imagewidth - t.margin + t.spacing) / (t.tilewidth + t.spacing);
    if (t.tilecount <= 0 && imageheight > 0)
        t.tilecount = t.columns * ((imageheight - t.margin + t.spacing) / (t.tileheight + t.spacing));
}

bool setorientation(reader& r, tilemap& m, const std::string& o) {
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

void setorder(tilemap& m, const std::string& o) {
    m.order = o == "right-up"    ? maporder::RIGHTUP
              : o == "left-down" ? maporder::LEFTDOWN
              : o == "left-up"   ? maporder::LEFTUP
                                 : maporder::RIGHTDOWN;
}

// Every gid in the map's tile layers names a tile of some tileset, or is said once per layer
void checkgids(reader& r, const tilemap& m, const std::vector<maplayer>& layers) {
    for (const maplayer& l : layers) {
        if (l.kind == layerkind::GROUP) checkgids(r, m, l.layers);
        if (l.kind != layerkind::TILES) continue;
        for (uint32_t g : l.gids) {
            if (g == 0 || m.tilesetof(g) != nullptr) continue;
            r.fault("layer \"%s\": tile %u belongs to no tileset", l.name.c_str(), unsigned(g & GIDMASK));
            break;
        }
    }
}

}  // namespace

int64_t property::asint() const { return std::strtoll(value.c_str(), nullptr, 10); }
double property::asfloat() const { return std::strtod(value.c_str(), nullptr); }
bool property::asbool() const { return value == "true" || asint() != 0; }
Color property::ascolor() const { return parsecolor(value, Color{0, 0, 0, 0}); }

const property* findproperty(const std::vector<property>& properties, const std::string& name) {
    const auto it = std::find_if(properties.begin(), properties.end(),
                                 [&name](const property& p) { return p.name == name; });
    return it == properties.end() ? nullptr : &*it;
}

const tileinfo* tileset::find(uint32_t id) const {
    const auto it = std::lower_bound(tiles.begin(), tiles.end(), id,
                                     [](const tileinfo& t, uint32_t v) { return t.id < v; });
    return it != tiles.end() && it->id == id ? &*it : nullptr;
}

Rectangle tileset::texels(uint32_t id) const {
    const int32_t cols = columns > 0 ? columns : 1;
    const auto column = int32_t(id % uint32_t(cols)), row = int32_t(id / uint32_t(cols));
    return {float(margin + column * (tilewidth + spacing)), float(margin + row * (tileheight + spacing)),
            float(tilewidth), float(tileheight)};
}

uint32_t maplayer::at(int32_t tx, int32_t ty) const {
    const int64_t i = int64_t(tx) - x, j = int64_t(ty) - y;
    if (i < 0 || j < 0 || i >= width || j >= height || gids.empty()) return 0;
    return gids[size_t(j) * size_t(width) + size_t(i)];
}

bool tilemap::load(const std::string& given) {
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
    const size_t first = text.find_first_not_of(" \t\r\n\xef\xbb\xbf");
    tmx xml{r};
    if (first != std::string::npos && text[first] == '{') {
        const json j = json::parse(text, nullptr, false);
        if (!j.is_object()) {
            r.fault("is not JSON");
            return false;
        }
        jsonreader jr{r, xml};
        if (!setorientation(r, *this, jsonreader::str(j, "orientation", "orthogonal"))) return false;
        setorder(*this, jsonreader::str(j, "renderorder", "right-down"));
        width = jsonreader::integer(j, "width");
        height = jsonreader::integer(j, "height");
        tilewidth = jsonreader::integer(j, "tilewidth");
        tileheight = jsonreader::integer(j, "tileheight");
        hexsidelength = jsonreader::integer(j, "hexsidelength");
        staggerx = jsonreader::str(j, "staggeraxis") == "x";
        staggereven = jsonreader::str(j, "staggerindex") == "even";
        infinite = jsonreader::flag(j, "infinite", false);
        background = parsecolor(jsonreader::str(j, "backgroundcolor"), Color{0, 0, 0, 0});
        parallaxorigin = {float(jsonreader::num(j, "parallaxoriginx")),
                          float(jsonreader::num(j, "parallaxoriginy"))};
        properties = jr.properties(j);
        for (const json& t : jsonreader::list(j, "tilesets")) {
            if (!t.is_object()) continue;
            tilesets.emplace_back();
            jr.readtileset(tilesets.back(), t, file);
        }
        jr.layers(layers, j);
    } else {
        pugi::xml_document doc;
        const pugi::xml_parse_result ok = doc.load_buffer(text.data(), text.size());
        if (!ok) {
            r.fault("is not XML: %s at byte %lld", ok.description(), (long long)ok.offset);
            return false;
        }
        const pugi::xml_node m = doc.child("map");
        if (!m) {
            r.fault("has no map element");
            return false;
        }
        if (!setorientation(r, *this, m.attribute("orientation").as_string("orthogonal"))) return false;
        setorder(*this, m.attribute("renderorder").as_string("right-down"));
        width = m.attribute("width").as_int();
        height = m.attribute("height").as_int();
        tilewidth = m.attribute("tilewidth").as_int();
        tileheight = m.attribute("tileheight").as_int();
        hexsidelength = m.attribute("hexsidelength").as_int();
        staggerx = std::string(m.attribute("staggeraxis").as_string()) == "x";
        staggereven = std::string(m.attribute("staggerindex").as_string()) == "even";
        infinite = m.attribute("infinite").as_int() != 0;
        background = parsecolor(m.attribute("backgroundcolor").as_string(), Color{0, 0, 0, 0});
        parallaxorigin = {m.attribute("parallaxoriginx").as_float(),
                          m.attribute("parallaxoriginy").as_float()};
        properties = xml.properties(m);
        for (pugi::xml_node t : m.children("tileset")) {
            tilesets.emplace_back();
            xml.readtileset(tilesets.back(), t, file);
        }
        xml.layers(layers, m);
    }
    const auto pixels = [](int32_t v) { return v >= 0 && v <= MAXTILESIZE; };
    if (!sane(width, height) || !pixels(tilewidth) || !pixels(tileheight) || !pixels(hexsidelength)) {
        r.fault("a size of %d by %d tiles of %d by %d pixels", width, height, tilewidth, tileheight);
        width = height = tilewidth = tileheight = hexsidelength = 0;
    }
    for (tileset& t : tilesets) {
        // Sizes past these would overflow the arithmetic that cuts the picture
        if (!pixels(t.tilewidth) || !pixels(t.tileheight) || !pixels(t.spacing) || !pixels(t.margin) ||
            !sane(t.columns, 1) || !sane(t.tilecount, 1) || !pixels(t.imagewidth) || !pixels(t.imageheight)) {
            r.fault("tileset \"%s\": tiles of %d by %d pixels, spacing %d, margin %d", t.name.c_str(),
                    t.tilewidth, t.tileheight, t.spacing, t.margin);
            t.tilewidth = t.tileheight = t.spacing = t.margin = t.columns = t.tilecount = t.imagewidth =
                t.imageheight = 0;
        }
        columns(t, t.imagewidth, t.imageheight);
        std::sort(t.tiles.begin(), t.tiles.end(),
                  [](const tileinfo& a, const tileinfo& b) { return a.id < b.id; });
        for (tileinfo& i : t.tiles) {
            int64_t cycle = 0;
            for (animframe& f : i.animation) {
                f.duration = std::max(f.duration, 0);
                cycle += f.duration;
            }
            i.cycle = int32_t(std::min<int64_t>(cycle, INT32_MAX));
        }
    }
    std::stable_sort(tilesets.begin(), tilesets.end(),
                     [](const tileset& a, const tileset& b) { return a.firstgid < b.firstgid; });
    checkgids(r, *this, layers);
    collectsolid();
    return true;
}

void tilemap::collectsolid() {
    solidlayers.clear();
    std::vector<const std::vector<maplayer>*> todo{&layers};
    while (!todo.empty()) {
        const std::vector<maplayer>* ls = todo.back();
        todo.pop_back();
        for (const maplayer& l : *ls) {
            if (l.kind == layerkind::TILES) solidlayers.push_back(&l);
            if (l.kind == layerkind::GROUP) todo.push_back(&l.layers);
        }
    }
}

const tileset* tilemap::tilesetof(uint32_t gid) const {
    const uint32_t g = gid & GIDMASK;
    if (g == 0) return nullptr;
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
    return t == nullptr ? nullptr : t->find((gid & GIDMASK) - t->firstgid);
}

uint32_t tilemap::animated(uint32_t gid, int64_t ms) const {
    const tileset* t = tilesetof(gid);
    const tileinfo* i = t == nullptr ? nullptr : t->find((gid & GIDMASK) - t->firstgid);
    if (i == nullptr || i->animation.empty() || i->cycle <= 0) return gid;
    int64_t at = ms % i->cycle;
    if (at < 0) at += i->cycle;
    for (const animframe& f : i->animation) {
        if (at < f.duration) return (gid & ~GIDMASK) | (t->firstgid + f.tile);
        at -= f.duration;
    }
    return gid;
}

hexgrid tilemap::grid() const {
    hexgrid g{};
    g.tw = tilewidth & ~1, g.th = tileheight & ~1;
    g.staggerx = staggerx;
    const bool hex = orientation == maporientation::HEXAGONAL;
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
            x0 = any ? std::min(x0, l->x) : l->x, y0 = any ? std::min(y0, l->y) : l->y;
            x1 = any ? std::max(x1, l->x + l->width) : l->x + l->width;
            y1 = any ? std::max(y1, l->y + l->height) : l->y + l->height;
            any = true;
        }
        w = any ? x1 - x0 : 1, h = any ? y1 - y0 : 1;
    }
    const float tw = float(tilewidth), th = float(tileheight);
    switch (orientation) {
        case maporientation::ISOMETRIC: {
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
            return {float(cx * (g.tw + g.sidex)), float(cy * g.rowh),
                    float(cw * (g.tw + g.sidex) + (h > 1 ? g.colw : 0)), float(ch * g.rowh + g.offy)};
        }
        case maporientation::ORTHOGONAL:
            break;
    }
    return {float(x0) * tw, float(y0) * th, float(w) * tw, float(h) * th};
}

Vector2 tilemap::celltoscreen(int32_t tx, int32_t ty) const {
    const float tw = float(tilewidth), th = float(tileheight);
    switch (orientation) {
        case maporientation::ISOMETRIC: {
            const float originx = float(height) * tw / 2;
            return {float(tx - ty) * tw / 2 + originx - tw / 2, float(tx + ty) * th / 2 + th};
        }
        case maporientation::STAGGERED:
        case maporientation::HEXAGONAL: {
            const hexgrid g = grid();
            int64_t px, py;
            if (staggerx) {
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
        if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height)
            hit = true;
    });
    return hit;
}

mapsweep tilemap::sweep(Rectangle box, Vector2 delta) const {
    mapsweep out{{box.x, box.y}};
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
        const double from = d > 0 ? lo + size : lo;
        double stop = from + d;
        const double a = std::min(from, from + d), b = std::max(from, from + d);
        const Rectangle area = xaxis ? Rectangle{float(a), float(cross), float(b - a), float(crosssize)}
                                     : Rectangle{float(cross), float(a), float(crosssize), float(b - a)};
        eachsolid(area, [&](Rectangle r) {
            const double r0 = xaxis ? r.x : r.y, r1 = r0 + (xaxis ? r.width : r.height);
            const double c0 = xaxis ? r.y : r.x, c1 = c0 + (xaxis ? r.height : r.width);
            if (!(c0 < cross + crosssize - SKIN && c1 > cross + SKIN)) return;
            if (d > 0 && r0 >= from - SKIN && r0 < stop) stop = r0, hit = true;
            if (d < 0 && r1 <= from + SKIN && r1 > stop) stop = r1, hit = true;
        });
        // A face met behind where the box stands holds it there, never pulls it back
        if (d > 0) stop = std::max(stop, from);
        if (d < 0) stop = std::min(stop, from);
        return d > 0 ? stop - size : stop;
    };
    const double x = axis(box.x, box.width, box.y, box.height, delta.x, true, out.hitx);
    const double y = axis(box.y, box.height, x, box.width, delta.y, false, out.hity);
    out.pos = {float(x), float(y)};
    return out;
}

void tilemap::bind(assets& store) {
    unbind();
    // Handles into made must stay put
    made.reserve(tilesets.size());
    for (tileset& t : tilesets) {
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
    watchfiles(store);
}

tilemap::tilemap() {
    held::hold(this, [](void* m) { static_cast<tilemap*>(m)->unbind(); });
}

tilemap::~tilemap() {
    held::drop(this);
    unbind();
}

void tilemap::unbind() {
    assets::unwatch(this);
    for (const Texture2D& t : made) UnloadTexture(t);
    made.clear();
    textures.clear();
    tiletextures.clear();
}

const Texture2D* tilemap::texture(const tileset& set) const {
    const auto i = size_t(&set - tilesets.data());
    return i < textures.size() ? textures[i] : nullptr;
}

const Texture2D* tilemap::texture(const tileset& set, const tileinfo& tile) const {
    const auto i = size_t(&set - tilesets.data());
    if (i >= tiletextures.size()) return nullptr;
    const auto j = size_t(&tile - set.tiles.data());
    return j < tiletextures[i].size() ? tiletextures[i][j] : nullptr;
}

}  // namespace orrery
