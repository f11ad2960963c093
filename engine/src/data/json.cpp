// orrery: Tiled's maps and tilesets read from its JSON, by nlohmann's parser
#include "data/tiledformat.h"

#include <nlohmann/json.hpp>  // Required for: nlohmann::json
#include <utility>            // Required for: std::move()

namespace orrery::tiledformat {

namespace {

using json = nlohmann::json;

// The same records from Tiled's JSON
struct jsonreader {
    // Faults, the tile allowance and the map's own path are reached through this reference. The
    // reader is not owned, so it must outlive the jsonreader.
    reader& r;

    // A missing key and a value of another type both give the fallback, so a malformed field never
    // raises nlohmann's type error. The readings below keep the same rule.
    static std::string str(const json& j, const char* key, const char* otherwise = "") {
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : otherwise;
    }
    static double num(const json& j, const char* key, double otherwise = 0) {
        const auto it = j.find(key);
        return it != j.end() && it->is_number() ? it->get<double>() : otherwise;
    }
    static int32_t integer(const json& j, const char* key, int32_t otherwise = 0) {
        // A double holds every int32_t exactly, so the range can be tested before the cast, which
        // is undefined for a value that does not fit. 2147483648 gives the fallback, and 2.9 is
        // cut to 2.
        const double v = num(j, key, otherwise);
        return v >= -2147483648.0 && v <= 2147483647.0 ? int32_t(v) : otherwise;
    }
    static bool flag(const json& j, const char* key, bool otherwise) {
        const auto it = j.find(key);
        return it != j.end() && it->is_boolean() ? it->get<bool>() : otherwise;
    }
    // Returns a reference into j, or to one shared empty array, so callers can loop without
    // testing for the key. The reference is good only as long as j is.
    static const json& list(const json& j, const char* key) {
        static const json none = json::array();
        const auto it = j.find(key);
        return it != j.end() && it->is_array() ? *it : none;
    }

    std::vector<property> properties(const json& j) {
        std::vector<property> out;
        // Reads the "properties" array in its order, turning values into text whatever their JSON
        // type. A property without a "value" is kept, with its value left as property makes it.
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
                    // A class value becomes members one level deep: a string is taken bare and
                    // anything else as its JSON text, so a nested object stays one string. The
                    // parser keeps objects sorted by key, so members come in name order, not file
                    // order.
                    for (const auto& [name, member] : v->items()) {
                        property m;
                        m.name = name;
                        m.value = member.is_string() ? member.get<std::string>() : member.dump();
                        q.members.push_back(std::move(m));
                    }
                } else if (v->is_number_integer()) {
                    q.value = std::to_string(v->get<int64_t>());
                } else {
                    // What is left is written as JSON text: fractions, null, arrays, and objects
                    // whose type is not "class". A null gives "null", not an empty value.
                    q.value = v->dump();
                }
            }
            out.push_back(std::move(q));
        }
        return out;
    }

    // Builds one object, for a map's object layer and for the shapes of a tileset's tile alike.
    mapobject object(const json& o) {
        mapobject m;
        m.id = integer(o, "id");
        m.name = str(o, "name");
        // The key's presence decides, not its content: an object with an empty "class" gets an
        // empty type even when "type" is filled in.
        m.type = o.contains("class") ? str(o, "class") : str(o, "type");
        m.pos = {float(num(o, "x")), float(num(o, "y"))};
        m.size = {float(num(o, "width")), float(num(o, "height"))};
        m.rotation = float(num(o, "rotation"));
        // Read as a double because a gid uses all 32 bits: 2147483649 is valid here but would fall
        // outside integer()'s range. Anything negative or above 4294967295 becomes 0, which means
        // no tile.
        const double gid = num(o, "gid");
        m.gid = gid >= 0 && gid <= 4294967295.0 ? uint32_t(gid) : 0;
        m.visible = flag(o, "visible", true);
        m.properties = properties(o);
        // Each test from here on may overwrite the shape set before it, so their order is the
        // precedence: an object with both a gid and a "text" object ends as TEXT. With no match
        // the shape keeps its default.
        if (m.gid != 0) m.shape = objectshape::TILE;
        if (flag(o, "point", false)) m.shape = objectshape::POINT;
        if (flag(o, "ellipse", false)) m.shape = objectshape::ELLIPSE;
        if (o.contains("text") && o["text"].is_object()) {
            m.shape = objectshape::TEXT;
            m.text = str(o["text"], "text");
        }
        for (const char* kind : {"polygon", "polyline"}) {
            if (!o.contains(kind)) continue;
            // The fifth letter tells the two keys apart: "polygon" has 'g' at index 4 and
            // "polyline" has 'l'.
            m.shape = kind[4] == 'g' ? objectshape::POLYGON : objectshape::POLYLINE;
            // A key that holds no array still sets the shape, only without points. Entries that
            // are not objects are dropped.
            for (const json& p : list(o, kind))
                if (p.is_object()) m.points.push_back({float(num(p, "x")), float(num(p, "y"))});
        }
        return m;
    }

    // Fills the tileset's own fields, whether they were embedded in the map or came from a file of
    // their own. Image paths are taken relative to file, so it must be the path of the document j
    // was read from, not always the map's.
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
                // Set by the key's presence alone. A color that cannot be parsed leaves the
                // tileset keyed, with BLANK as its key.
                t.keyed = true;
                t.key = parsecolor(str(j, "transparentcolor"), BLANK);
            }
        }
        // Only tiles listed in the array get an entry, so a position in t.tiles is not a tile id;
        // look at the entry's id instead.
        for (const json& tile : list(j, "tiles")) {
            if (!tile.is_object()) continue;
            tileinfo i;
            const double id = num(tile, "id");
            // An id outside 32 bits falls back to 0, so a malformed entry is kept as information
            // for tile 0.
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

    // Reads one entry of the map's "tilesets": either the tileset itself or a "source" naming
    // another file. The firstgid comes from the map's entry in both cases, and the file's content
    // is read into the same t afterwards.
    void readtileset(orrery::tileset& t, const json& j, const std::string& file) {
        const double firstgid = num(j, "firstgid", 1);
        // A firstgid of 0, or one that reaches past GIDMASK, is replaced by 1.
        t.firstgid = firstgid >= 1 && firstgid <= double(GIDMASK) ? uint32_t(firstgid) : 1;
        if (!j.contains("source")) {
            tiles(t, j, file);
            return;
        }
        // Resolved against the map's path and stored before the file is read, because set() uses
        // t.source both in its fault and as the base for the tileset's images.
        t.source = beside(file, str(j, "source"));
        std::string text, why;
        if (!readfile(t.source, text, why)) {
            // The tileset stays in the map with its firstgid and source but no tiles; reading the
            // map goes on.
            r.fault("its tileset \"%s\" cannot be read: %s", t.source.c_str(), why.c_str());
            return;
        }
        // The format is told from the content, not the file's extension: a first character of '<'
        // after white space means XML. An empty file goes to set(), which reports it.
        const size_t first = text.find_first_not_of(" \t\r\n");
        if (first != std::string::npos && text[first] == '<') {
            tmxtileset(r, t, text);
            return;
        }
        set(t, text);
    }

    void set(orrery::tileset& t, const std::string& text) {
        // The last argument turns exceptions off: a syntax error gives a discarded value, which
        // is_object() rejects along with arrays and bare values.
        const json j = json::parse(text, nullptr, false);
        if (!j.is_object()) {
            r.fault("its tileset \"%s\" is not a tileset in JSON", t.source.c_str());
            return;
        }
        tiles(t, j, t.source);
    }

    // Fills gids for a whole layer or for one chunk. Whichever form the data has, and even after a
    // fault, gids ends with exactly cells entries, which gather() relies on when it copies by
    // width and height.
    void data(maplayer& l, const json& d, const std::string& encoding, const std::string& compression,
              int64_t cells, std::vector<uint32_t>& gids) {
        if (d.is_array()) {
            gids.assign(size_t(cells), 0);
            int64_t i = 0;
            for (const json& v : d) {
                // Surplus entries are counted but not stored, so the fault below can give the real
                // number. An entry that is negative, fractional or above 32 bits becomes an empty
                // cell without a fault, and missing ones stay 0.
                if (i < cells)
                    gids[size_t(i)] =
                        v.is_number_unsigned() && v.get<uint64_t>() <= 0xffffffffu ? v.get<uint32_t>() : 0;
                i++;
            }
            if (i != cells)
                r.fault("layer \"%s\": %lld tiles where its size holds %lld", l.name.c_str(), (long long)i,
                        (long long)cells);
        } else if (d.is_string()) {
            // A string with no stated encoding is taken as base64. The compression is passed on as
            // it is, and an empty one means the bytes are not compressed.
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
        // The fields above are common to every kind of layer; the type picks what else is read. A
        // layer that faults below is still added by layers(), so its place in the order and its
        // properties survive.
        const std::string kind = str(j, "type");
        if (kind == "tilelayer") {
            l.kind = layerkind::TILES;
            const std::string encoding = str(j, "encoding"), compression = str(j, "compression");
            // With chunks the layer's own width and height are not read: gather() works out the
            // position and size from the chunks that were accepted.
            if (j.contains("chunks")) {
                std::vector<piece> pieces;
                for (const json& c : list(j, "chunks")) {
                    if (!c.is_object()) continue;
                    piece p{integer(c, "x"), integer(c, "y"), integer(c, "width"), integer(c, "height"), {}};
                    // The size is checked before it is multiplied and used to allocate. A bad
                    // chunk is skipped and the others are kept.
                    if (!sane(p.w, p.h)) {
                        r.fault("layer \"%s\": a chunk of %d by %d tiles", l.name.c_str(), p.w, p.h);
                        continue;
                    }
                    // The allowance is asked before data() allocates the cells, so a small file
                    // that states huge sizes is stopped before memory is taken.
                    if (!r.room(l.name, int64_t(p.w) * p.h)) continue;
                    // A missing "data" is passed as null, which data() reports and fills with
                    // empty cells. The temporary lives until the call returns.
                    data(l, c.contains("data") ? c["data"] : json(), encoding, compression,
                         int64_t(p.w) * p.h, p.gids);
                    pieces.push_back(std::move(p));
                }
                gather(r, l, pieces);
                return;
            }
            l.width = integer(j, "width");
            l.height = integer(j, "height");
            if (!sane(l.width, l.height)) {
                r.fault("layer \"%s\": a size of %d by %d tiles", l.name.c_str(), l.width, l.height);
                // The size goes back to zero so that width times height still agrees with the
                // empty gids.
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
            l.repeatx = flag(j, "repeatx", false);
            l.repeaty = flag(j, "repeaty", false);
        } else if (kind == "group") {
            l.kind = layerkind::GROUP;
            // Recurses into the group's own "layers"; depth + 1 is what lets layers() stop the
            // recursion.
            layers(l.layers, j, depth + 1);
        } else {
            r.fault("layer \"%s\": unknown type \"%s\"", l.name.c_str(), kind.c_str());
        }
    }

    void layers(std::vector<maplayer>& out, const json& parent, int32_t depth = 0) {
        // The map's own layers are at depth 0. Past the limit the group itself is kept, but
        // nothing inside it is read, which bounds the stack a hostile nesting could use.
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

}  // namespace

// For a tileset file whose text is already in hand. t.source must be set beforehand, since image
// paths are resolved against it.
void jsontileset(reader& r, tileset& t, const std::string& text) { jsonreader{r}.set(t, text); }

// Returns false only when the text is not a JSON object or setorientation() refuses the
// orientation; m may be partly filled by then. Faults in single tilesets or layers are reported
// through r and still give true.
bool readjson(reader& r, tilemapdata& m, const std::string& text) {
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) {
        r.fault("is not JSON");
        return false;
    }
    jsonreader jr{r};
    if (!setorientation(r, m, jsonreader::str(j, "orientation", "orthogonal"))) return false;
    setorder(m, jsonreader::str(j, "renderorder", "right-down"));
    m.width = jsonreader::integer(j, "width");
    m.height = jsonreader::integer(j, "height");
    m.tilewidth = jsonreader::integer(j, "tilewidth");
    m.tileheight = jsonreader::integer(j, "tileheight");
    m.hexsidelength = jsonreader::integer(j, "hexsidelength");
    m.staggerx = jsonreader::str(j, "staggeraxis") == "x";
    m.staggereven = jsonreader::str(j, "staggerindex") == "even";
    m.infinite = jsonreader::flag(j, "infinite", false);
    m.background = parsecolor(jsonreader::str(j, "backgroundcolor"), Color{0, 0, 0, 0});
    m.parallaxorigin = {float(jsonreader::num(j, "parallaxoriginx")),
                        float(jsonreader::num(j, "parallaxoriginy"))};
    m.properties = jr.properties(j);
    for (const json& t : jsonreader::list(j, "tilesets")) {
        if (!t.is_object()) continue;
        // The tileset is added first and filled in place, so one that fails to load still keeps
        // its position in the list.
        m.tilesets.emplace_back();
        jr.readtileset(m.tilesets.back(), t, r.file);
    }
    jr.layers(m.layers, j);
    return true;
}

}  // namespace orrery::tiledformat
