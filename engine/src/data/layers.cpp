// orrery: a Tiled map's layer data, decoded from CSV or base64 and inflated by zlib or zstd,
// infinite maps' chunks gathered, and the small readings both formats share
#include "data/tiledformat.h"

#include <zlib.h>  // Required for: inflateInit2(), inflate(), inflateEnd()
#include <zstd.h>  // Required for: ZSTD_createDStream(), ZSTD_decompressStream()

#include <algorithm>  // Required for: std::min(), std::max()
#include <cctype>     // Required for: std::isxdigit()
#include <cstdlib>    // Required for: std::strtoul()
#include <utility>    // Required for: std::move()

#include "base/files.h"  // Required for: orrery::files::read()

namespace orrery::tiledformat {

namespace {

// Decompresses in pieces of up to 65536 bytes and succeeds only if the input is used up, the last
// frame is complete and the output fits the limit. The size is checked after each append, so out
// may pass the limit by less than one piece before it is refused.
bool unzstd(std::string_view in, std::string& out, size_t limit) {
    ZSTD_DStream* d = ZSTD_createDStream();
    if (d == nullptr) return false;
    ZSTD_inBuffer src{in.data(), in.size(), 0};
    out.clear();
    char chunk[65536];
    // ZSTD_decompressStream() returns 0 once a frame is complete and flushed. Starting at 1 makes
    // empty input enter the loop, make no progress and fail, rather than pass as an empty result.
    size_t rc = 1;
    // Both conditions are needed: input may be left for a further frame, and output may still be
    // waiting after the last input byte was taken.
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

// Accepts line breaks and blanks anywhere, as the text in a map file is often indented. After the
// first '=' only more '=' or white space may follow; missing padding is not an error.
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
        // Older bits fall off the top of the 32, which does no harm, as at most 12 are pending at
        // once. "AQAAAA==" gives the bytes 1, 0, 0, 0, and the 4 bits left over are dropped.
        bits = (bits << 6) | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(char((bits >> count) & 0xff));
        }
    }
    return true;
}

}  // namespace

bool readfile(const std::string& path, std::string& out, std::string& why) {
    const files::whole f = files::read(path, MAXMAPFILE, "larger than the largest map file");
    if (f.fault != nullptr) {
        why = f.fault;
        return false;
    }
    out.assign(f.bytes.begin(), f.bytes.end());
    return true;
}

// Returns true only when the stream reached its proper end within the limit. If over is given, it
// is set when the limit was the reason for failing and is otherwise left alone, so the caller must
// clear it first.
bool inflatebytes(std::string_view in, std::string& out, size_t limit, bool* over) {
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
        // Input used up with room left in the chunk means nothing more can come; rc is still Z_OK,
        // so the result is false. A full chunk may hide more output, so that case goes round
        // again.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // Cut short
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

void decodetiles(reader& r, const std::string& name, std::string_view text, const std::string& encoding,
                 const std::string& compression, int64_t cells, std::vector<uint32_t>& gids) {
    // Sized before anything can fail, so every return below leaves exactly cells entries, with 0
    // where no tile was read.
    gids.assign(size_t(cells), 0);
    int64_t got = 0;
    if (encoding == "csv") {
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ',')) p++;
            if (p == end) break;
            // The digit loop stops as soon as v passes 32 bits, so the 64-bit sum cannot overflow
            // however long the number is. "4294967296" ends one above the maximum and is a fault.
            uint64_t v = 0;
            const char* start = p;
            while (p < end && *p >= '0' && *p <= '9' && v <= 0xffffffffu) v = v * 10 + uint64_t(*p++ - '0');
            if (p == start || v > 0xffffffffu ||
                (p < end && *p != ',' && *p != ' ' && *p != '\n' && *p != '\r')) {
                r.fault("layer \"%s\": a CSV value that is not a tile", name.c_str());
                return;
            }
            // Values past the last cell are counted but not stored, so the fault at the end can
            // state how many there were.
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
        // Each gid is four bytes, lowest first, put together by shifts so the result does not
        // depend on the machine's byte order: 01 00 00 80 gives 0x80000001.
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

// Joins chunks into one rectangle that just covers them. Chunks of 16 by 16 at x -16 and 0 give
// l.x = -16 and a width of 32, and the second chunk's first cell lands in column 16. Cells no
// chunk covers stay 0, and where chunks overlap the later one wins.
void gather(reader& r, maplayer& l, std::vector<piece>& pieces) {
    if (pieces.empty()) return;
    int64_t x0 = pieces[0].x, y0 = pieces[0].y, x1 = x0, y1 = y0;
    for (const piece& p : pieces) {
        x0 = std::min<int64_t>(x0, p.x), y0 = std::min<int64_t>(y0, p.y);
        // The far edges are exclusive and summed in 64 bits, since a chunk's x plus its width may
        // not fit in 32.
        x1 = std::max<int64_t>(x1, int64_t(p.x) + p.w), y1 = std::max<int64_t>(y1, int64_t(p.y) + p.h);
    }
    // Cells far from the origin would overflow the arithmetic that places them
    constexpr int64_t DISTANT = int64_t(1) << 30;
    if (!sane(x1 - x0, y1 - y0) || x0 < -DISTANT || y0 < -DISTANT || x1 > DISTANT || y1 > DISTANT) {
        r.fault("layer \"%s\": chunks spread over %lld by %lld tiles", l.name.c_str(), (long long)(x1 - x0),
                (long long)(y1 - y0));
        return;
    }
    // The pieces and the rectangle are held at once; the pieces go once it is filled
    if (!r.room(l.name, (x1 - x0) * (y1 - y0))) return;
    l.x = int32_t(x0), l.y = int32_t(y0), l.width = int32_t(x1 - x0), l.height = int32_t(y1 - y0);
    l.gids.assign(size_t(l.width) * size_t(l.height), 0);
    for (const piece& p : pieces)
        for (int32_t j = 0; j < p.h; j++)
            for (int32_t i = 0; i < p.w; i++)
                l.gids[size_t(p.y - l.y + j) * size_t(l.width) + size_t(p.x - l.x + i)] =
                    p.gids[size_t(j) * size_t(p.w) + size_t(i)];
    for (piece& p : pieces) {
        r.tiles -= int64_t(p.w) * p.h;
        p.gids = {};
    }
}

// Makes a path written in a file relative to that file's folder: "maps/level.json" and "tiles.png"
// give "maps/tiles.png". An empty path stays empty, so a missing image does not turn into the
// folder's name.
std::string beside(const std::string& file, const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? path : file.substr(0, slash + 1) + path;
}

Color parsecolor(const std::string& s, Color otherwise) {
    std::string h = !s.empty() && s[0] == '#' ? s.substr(1) : s;
    if (h.size() != 6 && h.size() != 8) return otherwise;
    // Checked by hand because strtoul() would also take a sign, leading blanks or "0x", and would
    // stop quietly at the first bad character.
    for (char c : h)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return otherwise;
    const auto v = uint32_t(std::strtoul(h.c_str(), nullptr, 16));
    if (h.size() == 6) return Color{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    // With eight digits the alpha comes first: "#80ff0000" is red 255 with alpha 128.
    return Color{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)};
}

}  // namespace orrery::tiledformat
