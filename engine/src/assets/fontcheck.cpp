// orrery: what raylib's TrueType loading reads of a font, read first with every offset checked
#include "assets/fontcheck.h"

#include <algorithm>  // Required for: std::min(), std::max()
#include <climits>    // Required for: INT_MAX
#include <cmath>      // Required for: std::floor(), ceil(), sqrt(), log(), pow(), fabs()
#include <cstring>    // Required for: std::memcmp()
#include <numeric>    // Required for: std::accumulate()

#include "base/bytes.h"  // Required for: orrery::bytes::big16(), big32()

namespace orrery::fontcheck {

namespace {

using orrery::bytes::big16;
using orrery::bytes::big32;
bool startswith(const std::vector<unsigned char>& b, const char* magic, size_t n) {
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// What raylib's TrueType loading reads of a font, read first here with every offset checked:
// stb_truetype trusts each offset and count inside the tables, and raylib's atlas code each
// glyph size, so anything they would read past, loop on or overflow is refused before them
class fontreader {
public:
    explicit fontreader(const std::vector<unsigned char>& bytes) : b(bytes) {}

    // Reads before `to` and inside the file only; past either, a fault and zero
    uint32_t u8(uint64_t at, uint64_t to) { return inside(at, 1, to) ? b[at] : 0; }
    uint32_t u16(uint64_t at, uint64_t to) { return inside(at, 2, to) ? big16(&b[at]) : 0; }
    // stb_truetype shifts a top byte of 128 or more into an int's sign bit: undefined
    uint32_t u32(uint64_t at, uint64_t to) {
        const uint32_t v = inside(at, 4, to) ? big32(&b[at]) : 0;
        if (v >> 31 != 0 && fault == nullptr) fault = "cannot be decoded";
        return v;
    }
    int32_t s16(uint64_t at, uint64_t to) { return int16_t(u16(at, to)); }

    const char* fault = nullptr;

private:
    const std::vector<unsigned char>& b;
    bool inside(uint64_t at, uint64_t n, uint64_t to) {
        if (at + n <= to && at + n <= b.size()) return true;
        if (fault == nullptr) fault = "cannot be decoded";
        return false;
    }
};

// A table as the directory gives it: the first record with its tag, as stb_truetype looks
struct table {
    uint64_t at = 0, end = 0;
    bool found() const { return at != 0; }
};

table findtable(const std::vector<unsigned char>& b, const char* tag) {
    const size_t tables = big16(&b[4]);
    for (size_t i = 0; i < tables; i++) {
        const unsigned char* record = &b[12 + 16 * i];
        if (std::memcmp(record, tag, 4) == 0)
            return {big32(record + 8), uint64_t(big32(record + 8)) + big32(record + 12)};
    }
    return {};
}

// A box of font units, empty until something is put in it
struct box {
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    void add(int64_t x, int64_t y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    void add(const box& o) {
        if (o.x0 <= o.x1) add(o.x0, o.y0), add(o.x1, o.y1);
    }
    bool within(const box& o) const {
        return x0 > x1 || (x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1);
    }
};

// A glyph's outline as stb_truetype builds it: how many vertices at most, the box of the
// points drawn, and the box of every coordinate (a line's unused control point is 0, 0)
struct outline {
    bool known = false, busy = false;
    uint64_t vertices = 0;
    box drawn, all;
};

// Glyphs stb_truetype would walk, composite ones nesting as deep as this at most (it has no
// limit of its own, so a glyph made of itself would recurse until the stack ran out)
constexpr int COMPOSITEDEPTH = 16;
// More vertices than any real glyph has: each costs memory in every pass of the rasterizer
constexpr uint64_t MAXVERTICES = 1 << 16;
// The largest font atlas the store builds, in pixels a side
constexpr int64_t MAXATLAS = 8192;
// How many times the size asked for a glyph may be, wide or tall
constexpr int64_t GLYPHSCALE = 4;
// The empty pixels raylib keeps around each glyph in its atlas
constexpr int64_t PADDING = 4;

// The atlas raylib makes of glyph images this wide and tall at a size: its own sizing, then
// its rows, growing it when one would not fit; each image is cut from it afterwards, so
// each must lie inside
struct atlas {
    int64_t width = 0, height = 0;
    const char* fault = nullptr;
};

atlas packatlas(const std::vector<int64_t>& widths, const std::vector<int64_t>& heights, int64_t size) {
    const int64_t total = std::accumulate(widths.begin(), widths.end(), int64_t(0),
                                          [](int64_t t, int64_t w) { return t + w + 2 * PADDING; });
    const int64_t padded = size + 2 * PADDING;
    if (total * padded > INT_MAX) return {0, 0, "glyphs too large"};
    const float area = float(int32_t(total * padded)) * 1.2f;
    const auto side = int64_t(std::pow(2.0f, std::ceil(std::log(std::sqrt(area)) / std::log(2.0f))));
    if (side > MAXATLAS) return {0, 0, "glyphs too large"};
    atlas a{side, area < float((side * side) >> 1) ? side / 2 : side};
    std::vector<std::pair<int64_t, int64_t>> corners;
    int64_t x = PADDING, y = PADDING;
    for (size_t i = 0; i < widths.size(); i++) {
        if (x >= a.width - widths[i] - 2 * PADDING) {
            x = PADDING;
            y += size + 2 * PADDING;
            if (y > a.height - size - PADDING) a.height *= 2;
            if (a.height > MAXATLAS) return {0, 0, "glyphs too large"};
        }
        corners.emplace_back(x + widths[i], y + heights[i]);
        x += widths[i] + 2 * PADDING;
    }
    // Rows only go right and down from the padding: the far corner tells
    for (const auto& [right, bottom] : corners)
        if (right > a.width || bottom > a.height) a.fault = "glyphs too large";
    return a;
}

class checker {
public:
    explicit checker(const std::vector<unsigned char>& bytes) : b(bytes), read(bytes) {}
    // Whether it is a font with every table inside the file, then whether raylib can load it
    const char* directory() const;
    const char* load(int32_t size, const std::vector<int>& codepoints);

private:
    const std::vector<unsigned char>& b;
    fontreader read;
    table cmap, head, hhea, hmtx, loca, glyf, maxp;
    uint64_t indexmap = 0;  // The character map subtable stb_truetype settles on
    uint32_t glyphs = 0, longmetrics = 0, locformat = 0;
    std::vector<outline> outlines;

    bool tablesfound();
    int64_t findglyph(uint32_t codepoint);
    // The glyph's data in glyf, or an empty range for a glyph of no outline
    bool glyphdata(uint32_t glyph, uint64_t& from, uint64_t& to);
    const outline* shape(uint32_t glyph, int depth);
    bool simpleshape(uint64_t g, uint64_t end, int32_t contours, outline& o);
    bool compositeshape(uint64_t g, uint64_t end, int depth, outline& o);
    int32_t advance(uint32_t glyph) {
        return read.s16(hmtx.at + uint64_t(4) * std::min(glyph, longmetrics - 1), hmtx.end);
    }
};

bool checker::tablesfound() {
    cmap = findtable(b, "cmap"), head = findtable(b, "head"), hhea = findtable(b, "hhea");
    hmtx = findtable(b, "hmtx"), loca = findtable(b, "loca"), glyf = findtable(b, "glyf");
    maxp = findtable(b, "maxp");
    return cmap.found() && head.found() && hhea.found() && hmtx.found() && loca.found() && glyf.found() &&
           maxp.found();
}

// stb_truetype's stbtt_FindGlyphIndex, step for step, each read checked
int64_t checker::findglyph(uint32_t cp) {
    const uint64_t m = indexmap, end = cmap.end;
    const uint32_t format = read.u16(m, end);
    if (format == 0) {
        const int32_t bytes = int32_t(read.u16(m + 2, end));
        return int32_t(cp) < bytes - 6 ? read.u8(m + 6 + cp, end) : 0;
    }
    if (format == 6) {
        const uint32_t first = read.u16(m + 6, end), count = read.u16(m + 8, end);
        return cp >= first && cp < first + count ? read.u16(m + 10 + (cp - first) * uint64_t(2), end) : 0;
    }
    if (format == 4) {
        const uint16_t segcount = uint16_t(read.u16(m + 6, end) >> 1);
        uint16_t searchrange = uint16_t(read.u16(m + 8, end) >> 1);
        uint16_t entryselector = uint16_t(read.u16(m + 10, end));
        const uint16_t rangeshift = uint16_t(read.u16(m + 12, end) >> 1);
        const uint32_t endcount = uint32_t(m + 14);
        uint32_t search = endcount;
        if (cp >= read.u16(search + rangeshift * uint64_t(2), end)) search += rangeshift * uint64_t(2);
        search -= 2;
        while (entryselector != 0 && read.fault == nullptr) {
            searchrange >>= 1;
            const uint16_t last = uint16_t(read.u16(search + searchrange * uint64_t(2), end));
            if (cp > last) search += searchrange * uint64_t(2);
            --entryselector;
        }
        search += 2;
        const auto item = uint16_t((search - endcount) >> 1);
        const auto start = uint16_t(read.u16(m + 14 + segcount * uint64_t(2) + 2 + uint64_t(2) * item, end));
        const auto last = uint16_t(read.u16(endcount + uint64_t(2) * item, end));
        if (cp < start || cp > last) return 0;
        const auto offset = uint16_t(read.u16(m + 14 + segcount * uint64_t(6) + 2 + uint64_t(2) * item, end));
        if (offset == 0)
            return uint16_t(cp + read.s16(m + 14 + segcount * uint64_t(4) + 2 + uint64_t(2) * item, end));
        return read.u16(
            offset + (cp - start) * uint64_t(2) + m + 14 + segcount * uint64_t(6) + 2 + uint64_t(2) * item,
            end);
    }
    if (format == 12 || format == 13) {
        const uint32_t groups = read.u32(m + 12, end);
        int32_t low = 0, high = int32_t(groups);
        while (low < high && read.fault == nullptr) {
            const int32_t mid = low + ((high - low) >> 1);
            const uint32_t first = read.u32(m + 16 + uint64_t(mid) * 12, end);
            const uint32_t last = read.u32(m + 16 + uint64_t(mid) * 12 + 4, end);
            if (cp < first) {
                high = mid;
            } else if (cp > last) {
                low = mid + 1;
            } else {
                const uint32_t glyph = read.u32(m + 16 + uint64_t(mid) * 12 + 8, end);
                return int32_t(format == 12 ? glyph + cp - first : glyph);
            }
        }
        return 0;
    }
    // stb_truetype stops on an assertion for every other format
    if (read.fault == nullptr) read.fault = "an unsupported character map";
    return 0;
}

bool checker::glyphdata(uint32_t glyph, uint64_t& from, uint64_t& to) {
    const uint64_t g1 = locformat == 0 ? read.u16(loca.at + glyph * uint64_t(2), loca.end) * uint64_t(2)
                                       : read.u32(loca.at + glyph * uint64_t(4), loca.end);
    const uint64_t g2 = locformat == 0 ? read.u16(loca.at + glyph * uint64_t(2) + 2, loca.end) * uint64_t(2)
                                       : read.u32(loca.at + glyph * uint64_t(4) + 4, loca.end);
    from = glyf.at + g1, to = glyf.at + g2;
    return read.fault == nullptr && g1 <= g2 && to <= glyf.end;
}

const outline* checker::shape(uint32_t glyph, int depth) {
    // Past the glyph count stb_truetype draws nothing
    static const outline none = [] {
        outline o;
        o.known = true;
        return o;
    }();
    if (glyph >= glyphs) return &none;
    outline& o = outlines[glyph];
    if (o.known) return &o;
    if (o.busy || depth > COMPOSITEDEPTH) return nullptr;
    uint64_t g = 0, end = 0;
    if (!glyphdata(glyph, g, end)) return nullptr;
    o.busy = true;
    bool whole = true;
    if (g != end) {
        box declared;
        const int32_t contours = read.s16(g, end);
        declared.add(read.s16(g + 2, end), read.s16(g + 4, end));
        declared.add(read.s16(g + 6, end), read.s16(g + 8, end));
        const bool ordered =
            read.s16(g + 2, end) <= read.s16(g + 6, end) && read.s16(g + 4, end) <= read.s16(g + 8, end);
        whole = ordered && (contours > 0   ? simpleshape(g, end, contours, o)
                            : contours < 0 ? compositeshape(g, end, depth, o)
                                           : true);
        // The bitmap is sized by the box the glyph declares: every point must lie in it
        whole = whole && o.drawn.within(declared) && o.vertices <= MAXVERTICES;
    }
    o.busy = false;
    o.known = whole && read.fault == nullptr;
    return o.known ? &o : nullptr;
}

bool checker::simpleshape(uint64_t g, uint64_t end, int32_t contours, outline& o) {
    const uint64_t ends = g + 10;
    uint32_t previous = 0;
    for (int32_t c = 0; c < contours; c++) {
        const uint32_t last = read.u16(ends + uint64_t(2) * uint32_t(c), end);
        // Each contour one point or more, or stb_truetype's walk skips and misreads them
        if (c > 0 && last <= previous) return false;
        previous = last;
    }
    const uint64_t n = 1 + uint64_t(previous);
    uint64_t at = ends + uint64_t(2) * uint32_t(contours);
    at += 2 + read.u16(at, end);
    std::vector<unsigned char> flags(n);
    for (uint64_t i = 0, repeat = 0; i < n; i++) {
        if (repeat == 0) {
            flags[i] = uint8_t(read.u8(at++, end));
            if (flags[i] & 8) repeat = read.u8(at++, end);
        } else {
            flags[i] = flags[i - 1];
            --repeat;
        }
    }
    // A contour that starts off the curve takes the next point as its start
    const uint64_t lastfirst =
        contours > 1 ? 1 + read.u16(ends + uint64_t(2) * uint32_t(contours - 2), end) : 0;
    if (lastfirst == n - 1 && (flags[n - 1] & 1) == 0) return false;
    std::vector<int16_t> xs(n), ys(n);
    for (int axis = 0; axis < 2; axis++) {
        const unsigned shortbit = axis == 0 ? 2 : 4, samebit = axis == 0 ? 16 : 32;
        std::vector<int16_t>& out = axis == 0 ? xs : ys;
        int32_t v = 0;
        for (uint64_t i = 0; i < n; i++) {
            if (flags[i] & shortbit) {
                const auto d = int32_t(read.u8(at++, end));
                v += (flags[i] & samebit) ? d : -d;
            } else if (!(flags[i] & samebit)) {
                v += read.s16(at, end);
                at += 2;
            }
            out[i] = int16_t(v);
        }
    }
    o.all.add(0, 0);
    for (uint64_t i = 0; i < n; i++) o.drawn.add(xs[i], ys[i]);
    o.all.add(o.drawn);
    o.vertices = n + 2 * uint64_t(contours);
    return read.fault == nullptr;
}

bool checker::compositeshape(uint64_t g, uint64_t end, int depth, outline& o) {
    uint64_t at = g + 10;
    for (bool more = true; more && read.fault == nullptr;) {
        const uint32_t flags = read.u16(at, end), component = read.u16(at + 2, end);
        at += 4;
        // Components placed by matching points stop stb_truetype on an assertion
        if (!(flags & 2)) return false;
        float m[6] = {1, 0, 0, 1, 0, 0};
        if (flags & 1) {
            m[4] = float(read.s16(at, end)), m[5] = float(read.s16(at + 2, end));
            at += 4;
        } else {
            m[4] = float(int8_t(read.u8(at, end))), m[5] = float(int8_t(read.u8(at + 1, end)));
            at += 2;
        }
        if (flags & 8) {
            m[0] = m[3] = float(read.s16(at, end)) / 16384.0f;
            at += 2;
        } else if (flags & 64) {
            m[0] = float(read.s16(at, end)) / 16384.0f, m[3] = float(read.s16(at + 2, end)) / 16384.0f;
            at += 4;
        } else if (flags & 128) {
            for (int k = 0; k < 4; k++)
                m[k] = float(read.s16(at + uint64_t(2) * unsigned(k), end)) / 16384.0f;
            at += 8;
        }
        const float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]), sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
        const outline* part = shape(component, depth + 1);
        if (part == nullptr) return false;
        more = (flags & 32) != 0;
        if (part->vertices == 0) continue;
        // The transformed coordinates become shorts again: each corner of the part's boxes must fit one
        const auto place = [&m, sx, sy](const box& from, box& to) {
            for (const int64_t x : {from.x0, from.x1}) {
                for (const int64_t y : {from.y0, from.y1}) {
                    const float tx = m[0] * float(x) + m[2] * float(y) + m[4] * sx;
                    const float ty = m[1] * float(x) + m[3] * float(y) + m[5] * sy;
                    if (!(std::fabs(tx) < 32767 && std::fabs(ty) < 32767)) return false;
                    to.add(int64_t(std::floor(tx)), int64_t(std::floor(ty)));
                    to.add(int64_t(std::ceil(tx)), int64_t(std::ceil(ty)));
                }
            }
            return true;
        };
        if (!place(part->all, o.all)) return false;
        if (part->drawn.x0 <= part->drawn.x1 && !place(part->drawn, o.drawn)) return false;
        o.vertices += part->vertices;
        if (o.vertices > MAXVERTICES) return false;
    }
    return read.fault == nullptr;
}

const char* checker::directory() const {
    const bool sfnt =
        startswith(b, "\x00\x01\x00\x00", 4) || startswith(b, "OTTO", 4) || startswith(b, "true", 4);
    if (!sfnt) return "not a font";
    if (b.size() < 12) return "truncated";
    const size_t tables = big16(&b[4]);
    if (tables == 0) return "not a font";
    if (b.size() < 12 + 16 * tables) return "truncated";
    for (size_t i = 0; i < tables; i++) {
        const unsigned char* record = &b[12 + 16 * i];
        const uint64_t offset = big32(record + 8), length = big32(record + 12);
        if (offset + length > b.size()) return "truncated";
    }
    return nullptr;
}

const char* checker::load(int32_t size, const std::vector<int>& codepoints) {
    // Outlines in CFF go through stb_truetype's charstring interpreter, which is not checked here
    if (!tablesfound()) return "not a TrueType font";

    glyphs = read.u16(maxp.at + 4, maxp.end);
    locformat = read.u16(head.at + 50, head.end);
    const int32_t ascent = read.s16(hhea.at + 4, hhea.end), descent = read.s16(hhea.at + 6, hhea.end);
    longmetrics = read.u16(hhea.at + 34, hhea.end);
    if (read.fault != nullptr) return read.fault;
    if (glyphs == 0 || locformat > 1 || ascent - descent <= 0 || longmetrics == 0 || longmetrics > glyphs)
        return "cannot be decoded";
    if (loca.end - loca.at < (uint64_t(glyphs) + 1) * (locformat == 0 ? 2 : 4)) return "cannot be decoded";
    if (hmtx.end - hmtx.at < 4 * uint64_t(longmetrics) + 2 * uint64_t(glyphs - longmetrics))
        return "cannot be decoded";

    // The last encoding record stb_truetype understands wins, as in its own loop
    const uint32_t maps = read.u16(cmap.at + 2, cmap.end);
    for (uint32_t i = 0; i < maps && read.fault == nullptr; i++) {
        const uint64_t record = cmap.at + 4 + 8 * uint64_t(i);
        const uint32_t platform = read.u16(record, cmap.end), encoding = read.u16(record + 2, cmap.end);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            indexmap = cmap.at + read.u32(record + 4, cmap.end);
    }
    if (read.fault != nullptr) return read.fault;
    if (indexmap == 0 || indexmap == cmap.at) return "no Unicode character map";

    // The glyphs raylib is asked for, those the font has, and how it packs them into its atlas
    const float scale = float(size) / float(ascent - descent);
    outlines.assign(glyphs, outline{});
    std::vector<int64_t> widths, heights;
    bool ascii = false;  // A glyph of U+0020..U+007E: a font without one is no font for text
    for (const int c : codepoints) {
        const auto cp = uint32_t(c);
        const int64_t glyph = findglyph(cp);
        if (read.fault != nullptr) return read.fault;
        if (int32_t(glyph) <= 0) continue;
        if (glyph >= glyphs) return "cannot be decoded";
        const outline* o = shape(uint32_t(glyph), 0);
        if (o == nullptr) return read.fault != nullptr ? read.fault : "cannot be decoded";
        uint64_t g = 0, end = 0;
        glyphdata(uint32_t(glyph), g, end);
        int64_t w = 0, h = 0;
        if (g != end) {
            w = int64_t(std::ceil(float(read.s16(g + 6, end)) * scale)) -
                int64_t(std::floor(float(read.s16(g + 2, end)) * scale));
            h = int64_t(std::ceil(-float(read.s16(g + 4, end)) * scale)) -
                int64_t(std::floor(-float(read.s16(g + 8, end)) * scale));
        }
        if (w != 0 && h != 0 && o->vertices == 0) return "cannot be decoded";  // Its bitmap never drawn
        ascii = ascii || (cp >= 32 && cp < 127);
        if (cp == 32 || cp == 0x3000) {
            // A space: raylib keeps no outline for it, and would lose the bitmap it drew
            if (w != 0 && h != 0) return "cannot be decoded";
            const auto a = int64_t(float(advance(uint32_t(glyph))) * scale);
            if (a < 0) return "cannot be decoded";
            w = a, h = size;
        } else if (w == 0 || h == 0) {
            w = h = 0;  // No bitmap is made for it: an empty image
        }
        // Glyphs many times the size asked for cost seconds to draw and megabytes to keep: real
        // fonts draw theirs within about the size, a few bytes of a hostile one can ask for thousands
        const int64_t most = std::min(MAXATLAS, GLYPHSCALE * size + 4 * PADDING);
        if (w > most || h > most) return "glyphs too large";
        widths.push_back(w), heights.push_back(h);
    }
    if (!ascii) return "no glyphs for U+0020..U+007E";

    // Drawing and packing cost a pixel each: a font may cost what one of glyphs as wide and tall
    // as the size asked would, real ones costing a fraction of it, or a megapixel, which
    // costs nothing to speak of. A few bytes of a hostile one could otherwise ask for seconds.
    const int64_t budget = std::max(int64_t(1) << 20, int64_t(widths.size()) * size * size);
    int64_t drawn = 0;
    for (size_t i = 0; i < widths.size(); i++) drawn += widths[i] * heights[i];
    const std::vector<int64_t> square(widths.size(), size);
    const atlas reference = packatlas(square, square, size), made = packatlas(widths, heights, size);
    if (made.fault != nullptr) return made.fault;
    if (drawn > budget ||
        made.width * made.height > std::max(int64_t(1) << 20, reference.width * reference.height))
        return "glyphs too large";
    return nullptr;
}

}  // namespace

const char* directory(const std::vector<unsigned char>& bytes) { return checker(bytes).directory(); }

const char* load(const std::vector<unsigned char>& bytes, int32_t size, const std::vector<int>& codepoints) {
    return checker(bytes).load(size, codepoints);
}

}  // namespace orrery::fontcheck
