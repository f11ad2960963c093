// orrery: Tiled's maps and tilesets read from TMX and TSX, by pugixml
#include "data/tiledformat.h"

#include <cstdlib>      // Required for: std::strtof()
#include <pugixml.hpp>  // Required for: pugi::xml_document
#include <utility>      // Required for: std::move()

namespace orrery::tiledformat {

namespace {

// Holds no state but the reader that faults go to, so one can be made for each document, even
// while another is halfway through a map.
struct tmx {
    reader& r;

    std::vector<property> properties(const pugi::xml_node& n, int32_t depth = 0) {
        std::vector<property> out;
        // Stops the recursion on deeply nested classes before it can exhaust the stack. Level
        // MAXDEPTH itself is still read, and the one below it comes back empty with a fault.
        if (depth > MAXDEPTH) {
            r.fault("properties nested more than %d deep", int(MAXDEPTH));
            return out;
        }
        for (pugi::xml_node p : n.child("properties").children("property")) {
            property q;
            q.name = p.attribute("name").as_string();
            // Tiled leaves the type out for plain strings.
            q.type = p.attribute("type").as_string("string");
            q.propertytype = p.attribute("propertytype").as_string();
            // A string with line breaks is stored as the element's text instead of in the
            // attribute.
            q.value = p.attribute("value") ? p.attribute("value").as_string() : p.text().as_string();
            if (q.type == "class") q.members = properties(p, depth + 1);
            out.push_back(std::move(q));
        }
        return out;
    }

    // Reads objects of the map's layers and the shapes drawn on a tile alike. With no gid and no
    // marker element, the shape keeps its default.
    mapobject object(const pugi::xml_node& o) {
        mapobject m;
        m.id = o.attribute("id").as_int();
        m.name = o.attribute("name").as_string();
        // The same field is found under either name; class wins when both are there.
        m.type = o.attribute("class") ? o.attribute("class").as_string() : o.attribute("type").as_string();
        m.pos = {o.attribute("x").as_float(), o.attribute("y").as_float()};
        m.size = {o.attribute("width").as_float(), o.attribute("height").as_float()};
        m.rotation = o.attribute("rotation").as_float();
        // Kept whole, with the bits outside GIDMASK, so it has to go through tilesetof() or be
        // masked before use as an index.
        m.gid = o.attribute("gid").as_uint();
        m.visible = o.attribute("visible").as_int(1) != 0;
        m.properties = properties(o);
        // The tests run in order and later ones overwrite earlier ones, so a marker element wins
        // over a gid.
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
            // The fifth letter tells the two names apart: g in polygon, l in polyline.
            m.shape = kind[4] == 'g' ? objectshape::POLYGON : objectshape::POLYLINE;
            const std::string pts = poly.attribute("points").as_string();
            const char* p = pts.c_str();
            char* end = nullptr;
            // Reads "0,0 32,16" as two points. Anything malformed ends the loop and keeps the
            // points before it; the tests for a number not read also prevent an endless loop, as
            // the position would no longer advance.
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

    // Fills a set from its element, whether inside the map or in its own file. Picture paths are
    // resolved against file, which must therefore be the file that holds the element. The firstgid
    // is left alone. Sizes are taken as written, and load() checks them afterwards.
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
        // A set of separate pictures has no image here, and the empty name is how tilesetof() and
        // bind() tell it from a grid.
        if (const pugi::xml_node img = n.child("image")) {
            t.image = beside(file, img.attribute("source").as_string());
            t.imagewidth = img.attribute("width").as_int();
            t.imageheight = img.attribute("height").as_int();
            if (img.attribute("trans")) {
                // The flag makes bind() build a texture of the map's own with this colour cleared.
                t.keyed = true;
                t.key = parsecolor(img.attribute("trans").as_string(), BLANK);
            }
        }
        // A grid lists only the tiles that carry something extra, so tiles may be shorter than
        // tilecount and is searched by id, not indexed.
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
            // Frame ids are local to the set. Durations are taken raw here, and load() clamps them
            // and sums the cycle.
            for (pugi::xml_node f : tile.child("animation").children("frame"))
                i.animation.push_back({f.attribute("tileid").as_uint(), f.attribute("duration").as_int()});
            for (pugi::xml_node o : tile.child("objectgroup").children("object"))
                i.shapes.push_back(object(o));
            t.tiles.push_back(std::move(i));
        }
    }

    void readtileset(orrery::tileset& t, const pugi::xml_node& n, const std::string& file) {
        // Taken from the map's element even for a set in its own file, because the number belongs
        // to the map's use of the set. It is set before any return below, so a set that fails to
        // load still holds its place in the gid order.
        t.firstgid = n.attribute("firstgid").as_uint(1);
        const std::string source = n.attribute("source").as_string();
        if (source.empty()) {
            tiles(t, n, file);
            return;
        }
        // Kept for the messages, for resolving the set's pictures and for watching the file.
        t.source = beside(file, source);
        std::string text, why;
        if (!readfile(t.source, text, why)) {
            // The map goes on loading. The set stays without tiles, so checkgids() later reports
            // layers that use it.
            r.fault("its tileset \"%s\" cannot be read: %s", t.source.c_str(), why.c_str());
            return;
        }
        // The content decides the format, not the file's extension, so a TMX map may use a JSON
        // tileset. Blank text goes to the XML reader, which reports it.
        if (!text.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos &&
            text[text.find_first_not_of(" \t\r\n")] == '{') {
            jsontileset(r, t, text);
            return;
        }
        tmxtileset(r, t, text);
    }

    // Reads what the kinds have in common, then the part that belongs to this kind. A layer whose
    // tiles are refused is still kept, with its name and properties but a size of 0 by 0.
    void layer(maplayer& l, const pugi::xml_node& n, const std::string& kind, int32_t depth) {
        l.id = n.attribute("id").as_int();
        l.name = n.attribute("name").as_string();
        l.type = n.attribute("class").as_string();
        l.visible = n.attribute("visible").as_int(1) != 0;
        // Missing attributes mean visible, opaque and moving with the camera, so these defaults
        // are 1 and not 0.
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
            // Tested before the layer's own size, since the extent of a chunked layer comes from
            // its chunks.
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
                    // Tiles past the end are counted but not stored, so the message gives the true
                    // number: 17 elements in a 4 by 4 layer keep 16 and report 17. Cells with no
                    // element stay 0.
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
            // Resolved against the map file, as layers exist only there, unlike the pictures of a
            // tileset.
            l.image = beside(r.file, n.child("image").attribute("source").as_string());
            l.repeatx = n.attribute("repeatx").as_int() != 0;
            l.repeaty = n.attribute("repeaty").as_int() != 0;
        } else {
            // Only group is left, because layers() lets no other element name through.
            l.kind = layerkind::GROUP;
            layers(l.layers, n, depth + 1);
        }
    }

    // An infinite map's chunks, gathered into one rectangle of cells that covers them all
    void chunks(maplayer& l, const pugi::xml_node& data, const std::string& encoding,
                const std::string& compression) {
        std::vector<piece> pieces;
        // Each chunk carries its own text, while the encoding and compression stand once on the
        // data element around them.
        for (pugi::xml_node c : data.children("chunk")) {
            piece p{c.attribute("x").as_int(),
                    c.attribute("y").as_int(),
                    c.attribute("width").as_int(),
                    c.attribute("height").as_int(),
                    {}};
            // A bad chunk is dropped alone, and the others still make up the layer.
            if (!sane(p.w, p.h)) {
                r.fault("layer \"%s\": a chunk of %d by %d tiles", l.name.c_str(), p.w, p.h);
                continue;
            }
            if (!r.room(l.name, int64_t(p.w) * p.h)) continue;
            decodetiles(r, l.name, c.text().get(), encoding, compression, int64_t(p.w) * p.h, p.gids);
            pieces.push_back(std::move(p));
        }
        gather(r, l, pieces);
    }

    // Calls layer(), which calls back here for a group with the depth one higher. Layers are
    // appended in file order.
    void layers(std::vector<maplayer>& out, const pugi::xml_node& parent, int32_t depth = 0) {
        if (depth > MAXDEPTH) {
            r.fault("groups nested more than %d deep", int(MAXDEPTH));
            return;
        }
        // The parent also holds tilesets, properties and other elements, so children are picked by
        // name.
        for (pugi::xml_node n : parent.children()) {
            const std::string kind = n.name();
            if (kind != "layer" && kind != "objectgroup" && kind != "imagelayer" && kind != "group") continue;
            maplayer l;
            layer(l, n, kind, depth);
            out.push_back(std::move(l));
        }
    }
};

}  // namespace

// Expects source to be set already, as it names the file in the message and is the base for
// picture paths. On failure the set is left unfilled and the caller is not told, so the fault is
// the only sign.
void tmxtileset(reader& r, tileset& t, const std::string& text) {
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_buffer(text.data(), text.size());
    // Well-formed XML can still be something else, such as a map, so the root element is checked
    // too and gets its own message.
    if (!ok || !doc.child("tileset")) {
        r.fault("its tileset \"%s\" is not a tileset: %s", t.source.c_str(),
                ok ? "no tileset element" : ok.description());
        return;
    }
    tmx{r}.tiles(t, doc.child("tileset"), t.source);
}

// Returns false only for text that is not XML, has no map element or names an unknown orientation.
// Faults in tilesets and layers are reported and reading goes on. Measures are copied unchecked,
// since load() tests them for both formats.
bool readtmx(reader& r, tilemapdata& m, const std::string& text) {
    tmx xml{r};
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_buffer(text.data(), text.size());
    if (!ok) {
        r.fault("is not XML: %s at byte %lld", ok.description(), (long long)ok.offset);
        return false;
    }
    const pugi::xml_node n = doc.child("map");
    if (!n) {
        r.fault("has no map element");
        return false;
    }
    // The default applies when the attribute is absent; one that is present but empty is unknown
    // and fails.
    if (!setorientation(r, m, n.attribute("orientation").as_string("orthogonal"))) return false;
    setorder(m, n.attribute("renderorder").as_string("right-down"));
    m.width = n.attribute("width").as_int();
    m.height = n.attribute("height").as_int();
    m.tilewidth = n.attribute("tilewidth").as_int();
    m.tileheight = n.attribute("tileheight").as_int();
    m.hexsidelength = n.attribute("hexsidelength").as_int();
    // Wrapped in a string so that the text is compared, not two pointers.
    m.staggerx = std::string(n.attribute("staggeraxis").as_string()) == "x";
    m.staggereven = std::string(n.attribute("staggerindex").as_string()) == "even";
    m.infinite = n.attribute("infinite").as_int() != 0;
    m.background = parsecolor(n.attribute("backgroundcolor").as_string(), Color{0, 0, 0, 0});
    m.parallaxorigin = {n.attribute("parallaxoriginx").as_float(), n.attribute("parallaxoriginy").as_float()};
    m.properties = xml.properties(n);
    for (pugi::xml_node t : n.children("tileset")) {
        // Added first and filled in place. The reference stays good because readtileset() adds
        // nothing to this vector.
        m.tilesets.emplace_back();
        xml.readtileset(m.tilesets.back(), t, r.file);
    }
    xml.layers(m.layers, n);
    return true;
}

}  // namespace orrery::tiledformat
