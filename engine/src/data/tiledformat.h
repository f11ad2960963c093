// orrery: what the TMX and JSON readers of Tiled's maps share: the fault line, the file read
// whole, a layer's data decoded, and the chunks of an infinite map gathered
#ifndef ORRERY_TILEDFORMAT_H
#define ORRERY_TILEDFORMAT_H

#include <orrery/tilemap>

#include <crier/term>   // Required for: crier::error(), crier::printable()
#include <cstdint>      // Required for: int32_t, int64_t
#include <string>       // Required for: std::string
#include <string_view>  // Required for: std::string_view
#include <vector>       // Required for: std::vector

namespace orrery::tiledformat {

// Group layers and class properties nest; past this a file is hostile, not a level
constexpr int32_t MAXDEPTH = 64;

// One error line per fault, naming the file; the map goes on loading what it can. Every
// text in it, the file's name and what the map says alike, is escaped: a name in a map
// cannot retitle the terminal or forge a line
struct reader {
    std::string file;
    bool failed = false;  // A fault that leaves nothing to load
    int64_t tiles = 0;    // Cells every tile layer and chunk so far holds

    template <typename... A>
    void fault(const char* what, A... args) {
        std::string line = "tilemap \"%s\": ";
        line += what;
        say(line, escaped(file.c_str()), escaped(args)...);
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

private:
    static std::string escaped(const char* text) { return crier::printable(text); }
    template <typename T>
    static T escaped(T v) {
        return v;
    }
    static const char* passed(const std::string& text) { return text.c_str(); }
    template <typename T>
    static T passed(T v) {
        return v;
    }
    template <typename... A>
    static void say(const std::string& line, const A&... args) {
        crier::error(line.c_str(), passed(args)...);
    }
};

// A file whole, refused past MAXMAPFILE before anything is allocated for it, and never one
// that could block the program (a FIFO, a device)
bool readfile(const std::string& path, std::string& out, std::string& why);

// zlib's and gzip's streams alike, never past `limit` bytes out: `over` says it would have been
bool inflatebytes(std::string_view in, std::string& out, size_t limit, bool* over = nullptr);

// A layer's tiles from its data as written: CSV, or base64 of little-endian gids, raw or
// compressed. `cells` is what width by height asks for; a short or long layer says so and
// keeps what fits
void decodetiles(reader& r, const std::string& name, std::string_view text, const std::string& encoding,
                 const std::string& compression, int64_t cells, std::vector<uint32_t>& gids);

// An infinite map's chunk, as either format gives it
struct piece {
    int32_t x, y, w, h;
    std::vector<uint32_t> gids;
};
// The chunks gathered into one rectangle of cells that covers them all
void gather(reader& r, maplayer& l, std::vector<piece>& pieces);

// Relative paths in a map are relative to the file that names them
std::string beside(const std::string& file, const std::string& path);

Color parsecolor(const std::string& s, Color otherwise);

inline bool sane(int64_t w, int64_t h) { return w >= 0 && h >= 0 && w * h <= MAXMAPTILES; }

// The two formats read into the same records through one walk each. A map's text, whole
bool readtmx(reader& r, tilemapdata& m, const std::string& text);
bool readjson(reader& r, tilemapdata& m, const std::string& text);
// A tileset file's text into t, whose source names the file
void tmxtileset(reader& r, tileset& t, const std::string& text);
void jsontileset(reader& r, tileset& t, const std::string& text);

// The map's orientation by its name in the file, or a fault
bool setorientation(reader& r, tilemapdata& m, const std::string& o);
void setorder(tilemapdata& m, const std::string& o);

}  // namespace orrery::tiledformat

#endif  // ORRERY_TILEDFORMAT_H
