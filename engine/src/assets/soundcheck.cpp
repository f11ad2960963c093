// orrery: the checks a sound file passes before raylib's decoders see it. Each follows what
// its decoder (dr_wav, stb_vorbis, dr_mp3, qoa) reads, counts and allocates, so that no
// header field can size an allocation past the file, the store's caps or 32 bits
#include "assets/soundcheck.h"

#include <algorithm>  // Required for: std::any_of(), std::min(), std::max(), std::clamp(), std::fill_n()
#include <cmath>  // Required for: std::floor(), std::exp(), std::log(), std::pow(), std::isnan(), std::round()
#include <cstddef>        // Required for: std::ptrdiff_t
#include <cstdint>        // Required for: INT32_MIN, INT32_MAX, UINT64_MAX
#include <cstring>        // Required for: std::memcmp(), std::memcpy()
#include <orrery/assets>  // Required for: MAXFILESIZE
#include <orrery/audio>   // Required for: MINSOUNDRATE, MAXSOUNDRATE, MAXSOUNDCHANNELS, MAXSOUNDSECONDS

#include "base/bytes.h"  // Required for: orrery::bytes::big16(), big24(), big32(), little16(), little32(), little64()

namespace {

using orrery::soundcheck::verdict;
using filebytes = std::vector<unsigned char>;

// raylib counts a stream's samples, frames times channels, in an int
constexpr int64_t MAXSTREAMSAMPLES = (int64_t(1) << 31) - 1;
// What stb_vorbis may allocate for a stream's codebooks and residues: a real file's setup
// needs a few hundred kilobytes, and a few bytes of a hostile one can ask for gigabytes
constexpr int64_t MAXVORBISSETUP = int64_t(32) << 20;

using namespace orrery::bytes;  // The readers of big- and little-endian fields
bool at(const filebytes& b, size_t offset, const char* magic, size_t n) {
    return b.size() >= offset + n && std::memcmp(b.data() + offset, magic, n) == 0;
}

// The bounds every format shares: a rate a device plays, channels the mixer takes, and a
// length that fits raylib's counts (and, for an effect decoded whole, the store's cap)
const char* bounds(const verdict& v, bool streamed) {
    if (v.rate < orrery::MINSOUNDRATE || v.rate > orrery::MAXSOUNDRATE) return "rate out of range";
    if (v.channels < 1 || v.channels > orrery::MAXSOUNDCHANNELS) return "too many channels";
    if (v.frames <= 0) return "no samples";
    if (v.frames * v.channels > MAXSTREAMSAMPLES) return "longer than the store plays";
    if (!streamed && v.frames > int64_t(orrery::MAXSOUNDSECONDS) * v.rate)
        return "longer than an effect may be";
    return nullptr;
}

// MS ADPCM's step grows by up to three times a sample, and dr_wav adds it times a nibble in an
// int: a stream whose step would pass 2^26 overflows there, so it is refused first. A block's
// header sets each channel's step; its bytes then hold a nibble for each channel in turn
bool msadpcmsteps(const unsigned char* data, uint64_t size, uint64_t align, uint64_t channels) {
    static const int64_t adapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                      768, 614, 512, 409, 307, 230, 230, 230};
    constexpr int64_t MOSTSTEP = int64_t(1) << 26;
    for (uint64_t block = 0; block < size; block += align) {
        const uint64_t end = std::min(size, block + align), header = 7 * channels;
        if (block + header > end) return true;  // dr_wav stops at a part header
        int64_t step[2] = {};
        for (uint64_t c = 0; c < channels; c++) step[c] = int16_t(little16(data + block + channels + 2 * c));
        for (uint64_t i = block + header; i < end; i++) {
            for (const unsigned shift : {4u, 0u}) {
                int64_t& s = step[channels == 1 || shift == 4 ? 0 : 1];
                if (s > MOSTSTEP) return false;
                s = std::clamp((adapt[(data[i] >> shift) & 15] * s) >> 8, int64_t(16), int64_t(0x7FFFFFFF));
            }
        }
    }
    return true;
}

// dr_wav turns float samples to 16 bits with a cast that a NaN makes undefined: none may be one
bool numbers(const unsigned char* data, size_t size, uint32_t bits) {
    for (size_t i = 0; i + bits / 8 <= size; i += bits / 8) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, data + i, sizeof f);
            if (std::isnan(f)) return false;
        } else {
            double d;
            std::memcpy(&d, data + i, sizeof d);
            if (std::isnan(d)) return false;
        }
    }
    return true;
}

// WAV, as dr_wav reads it: the first fmt chunk, then the data chunk, whose frames it counts
// from the data's size (and, for MS ADPCM, from the fact chunk). Chunks must lie inside the
// file, and the samples the data chunk declares must all be there: dr_wav would quietly play
// what there is
const char* wav(const filebytes& b, verdict& v, bool streamed) {
    bool format = false;
    uint32_t tag = 0, align = 0, bits = 0;
    uint64_t fact = 0;
    for (size_t chunk = 12; chunk + 8 <= b.size();) {
        const uint64_t size = little32(&b[chunk + 4]);
        const size_t body = chunk + 8;
        if (size > b.size() - body) return "truncated";
        if (at(b, chunk, "fmt ", 4)) {
            if (format) return "cannot be decoded";  // dr_wav takes the first, a player another
            if (size < 16) return "truncated";
            tag = little16(&b[body]);
            v.channels = int32_t(little16(&b[body + 2]));
            v.rate = little32(&b[body + 4]);
            align = little16(&b[body + 12]);
            bits = little16(&b[body + 14]);
            // Extensible: the format is the first two bytes of its sub-format's GUID
            if (tag == 0xFFFE) {
                if (size < 40) return "cannot be decoded";
                tag = little16(&b[body + 24]);
            }
            format = true;
        } else if (at(b, chunk, "fact", 4) && size >= 4) {
            fact = little32(&b[body]);
        } else if (at(b, chunk, "data", 4)) {
            if (!format) return "cannot be decoded";
            if (size == 0) return "no samples";
            // PCM, MS ADPCM, float, A-law, mu-law, IMA ADPCM
            if (tag != 1 && tag != 2 && tag != 3 && tag != 6 && tag != 7 && tag != 0x11)
                return "unsupported format";
            if (v.channels == 0 || v.rate == 0) return "cannot be decoded";
            if (v.channels > orrery::MAXSOUNDCHANNELS) return "too many channels";
            const uint64_t ch = uint64_t(v.channels);
            if (tag == 2 || tag == 0x11) {
                // A block: a header of 7 (MS) or 4 (IMA) bytes a channel, then two samples a byte.
                // dr_wav takes two channels at most, and counts a part block whole: a block
                // smaller than its header makes its count wrap
                const uint64_t header = (tag == 2 ? 7 : 4) * ch;
                if (ch > 2 || bits != 4 || align <= header) return "cannot be decoded";
                const uint64_t blocks = (size + align - 1) / align;
                if (blocks * header > size) return "truncated";
                const uint64_t counted =
                    (size - blocks * (tag == 2 ? 6 : 4) * ch) * 2 / ch + (tag == 2 ? 0 : blocks);
                // dr_wav may believe MS ADPCM's fact chunk: never more than the blocks hold
                if (tag == 2 && fact > counted + blocks * 2) return "truncated";
                v.frames = int64_t(std::max(fact, counted));
                v.convert = streamed;
                if (tag == 2 && !msadpcmsteps(&b[body], size, align, ch)) return "cannot be decoded";
            } else {
                const bool known = tag == 1   ? bits == 8 || bits == 16 || bits == 24 || bits == 32
                                   : tag == 3 ? bits == 32 || bits == 64
                                              : bits == 8;
                if (!known) return "unsupported format";
                v.frames = int64_t(size / (ch * bits / 8));
                if (tag == 3 && !numbers(&b[body], size_t(size), bits)) return "cannot be decoded";
                // raylib streams 16, 24 and 32 bits and reads nothing of the rest
                v.convert = streamed && bits != 16 && bits != 24 && bits != 32;
            }
            if (v.convert && v.frames * v.channels * 2 > orrery::MAXFILESIZE)
                return "longer than the store plays";
            return bounds(v, streamed);
        }
        chunk = body + size_t(size) + (size & 1);
    }
    return "truncated";
}

// Bits of a Vorbis packet, least significant first; past its end a fault
class bitreader {
public:
    explicit bitreader(const filebytes& packet) : p(packet) {}
    uint32_t get(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; i++, bit++) {
            if (bit >= uint64_t(p.size()) * 8) {
                over = true;
                return 0;
            }
            v |= uint32_t(p[size_t(bit / 8)] >> (bit % 8) & 1) << i;
        }
        return v;
    }
    void skip(uint64_t n) {
        bit += n;
        if (bit > uint64_t(p.size()) * 8) over = true;
    }
    bool over = false;

private:
    const filebytes& p;
    uint64_t bit = 56;  // Past the packet type and "vorbis", seven bytes
};

int ilog(int64_t n) {
    int bits = 0;
    for (; n > 0; n >>= 1) bits++;
    return bits;
}

// stb_vorbis's own reckoning, in its own float arithmetic, so the bits skipped are the bits it
// reads; -1 where it refuses the book, and where it would cast a power past an int's range
int64_t lookup1values(int64_t entries, int64_t dimensions) {
    if (entries == 0 || dimensions == 0) return -1;
    const float l = float(std::log(double(float(entries))));
    auto r = int64_t(std::floor(std::exp(double(l / float(dimensions)))));
    const auto power = [dimensions](int64_t base) {
        return std::pow(double(float(base)), double(dimensions));
    };
    if (power(r + 1) > double(INT32_MAX) || power(r) > double(INT32_MAX)) return -1;
    if (std::floor(power(r + 1)) <= double(entries)) ++r;
    if (power(r + 1) <= double(entries)) return -1;
    if (power(r) > double(INT32_MAX) || std::floor(power(r)) > double(entries)) return -1;
    return r;
}

// A book's Huffman code built leaf by leaf as stb_vorbis builds it: lengths that no prefix
// code has make it refuse the file, and leak what it allocated for a sparse book
constexpr uint8_t NOCODE = 255;

bool prefixcode(const std::vector<uint8_t>& length) {
    uint32_t available[32] = {};
    size_t first = 0;
    while (first < length.size() && length[first] == NOCODE) first++;
    if (first == length.size()) return true;
    for (int i = 1; i <= length[first]; i++) available[i] = 1u << (32 - i);
    for (size_t i = first + 1; i < length.size(); i++) {
        if (length[i] == NOCODE) continue;
        int z = length[i];
        while (z > 0 && available[z] == 0) --z;
        if (z == 0) return false;
        const uint32_t leaf = available[z];
        available[z] = 0;
        for (int y = length[i]; y > z; --y) available[y] = leaf + (1u << (32 - y));
    }
    return true;
}

// The setup header as stb_vorbis walks it up to its residues: every codebook's entries and
// lookup table, every floor, every residue's classification book, each costed as stb_vorbis
// allocates it
const char* vorbissetup(const filebytes& packet) {
    bitreader r(packet);
    int64_t cost = 0;
    const int64_t books = r.get(8) + 1;
    std::vector<int64_t> entries(static_cast<size_t>(books)), dimensions(static_cast<size_t>(books));
    for (int64_t i = 0; i < books; i++) {
        if (r.get(24) != 0x564342) return "cannot be decoded";
        const int64_t dims = r.get(16), count = r.get(24);
        if (dims == 0 && count != 0) return "cannot be decoded";
        entries[size_t(i)] = count, dimensions[size_t(i)] = dims;
        // Lengths, codewords, the sorted codewords and values each a word an entry
        cost += count * 17;
        if (cost > MAXVORBISSETUP) return "larger than the store decodes";
        std::vector<uint8_t> lengths(static_cast<size_t>(count), NOCODE);
        if (r.get(1) != 0) {
            int64_t current = 0, length = r.get(5) + 1;
            while (current < count && !r.over) {
                const int64_t n = r.get(ilog(count - current));
                if (length >= 32 || current + n > count) return "cannot be decoded";
                std::fill_n(lengths.begin() + current, n, uint8_t(length));
                current += n, length++;
            }
        } else {
            const bool sparse = r.get(1) != 0;
            for (int64_t j = 0; j < count && !r.over; j++) {
                if (sparse && r.get(1) == 0) continue;
                lengths[size_t(j)] = uint8_t(r.get(5) + 1);
                if (lengths[size_t(j)] == 32) return "cannot be decoded";
            }
        }
        if (r.over) return "truncated";
        if (!prefixcode(lengths)) return "cannot be decoded";
        const uint32_t lookup = r.get(4);
        if (lookup > 2) return "cannot be decoded";
        if (lookup != 0) {
            r.skip(64);
            const int64_t bits = r.get(4) + 1;
            r.skip(1);
            const int64_t values = lookup == 1 ? lookup1values(count, dims) : count * dims;
            if (values <= 0) return "cannot be decoded";
            // The packet must hold the table before anything is allocated for it
            if (values > int64_t(packet.size()) * 8 / bits) return "truncated";
            r.skip(uint64_t(values * bits));
            cost += values * 2 + count * dims * 4;
        }
        if (r.over) return "truncated";
        if (cost > MAXVORBISSETUP) return "larger than the store decodes";
    }
    const int64_t transforms = r.get(6) + 1;
    for (int64_t i = 0; i < transforms; i++) {
        if (r.get(16) != 0) return "cannot be decoded";
    }
    const int64_t floors = r.get(6) + 1;
    for (int64_t i = 0; i < floors; i++) {
        const uint32_t type = r.get(16);
        if (type == 0) return "unsupported format";  // stb_vorbis decodes no floor 0
        if (type != 1) return "cannot be decoded";
        const int64_t partitions = r.get(5);
        int64_t classes[32] = {}, most = -1;
        for (int64_t j = 0; j < partitions; j++) {
            classes[j] = r.get(4);
            most = std::max(most, classes[j]);
        }
        int64_t dims[16] = {};
        for (int64_t j = 0; j <= most; j++) {
            dims[j] = r.get(3) + 1;
            const int64_t subclasses = r.get(2);
            if (subclasses != 0 && r.get(8) >= uint32_t(books)) return "cannot be decoded";
            for (int64_t k = 0; k < int64_t(1) << subclasses; k++) {
                if (int64_t(r.get(8)) - 1 >= books) return "cannot be decoded";
            }
        }
        r.skip(2);
        const int rangebits = int(r.get(4));
        for (int64_t j = 0; j < partitions; j++) r.skip(uint64_t(dims[classes[j]] * rangebits));
    }
    const int64_t residues = r.get(6) + 1;
    for (int64_t i = 0; i < residues; i++) {
        if (r.get(16) > 2) return "cannot be decoded";
        const int64_t begin = r.get(24), end = r.get(24);
        r.skip(24);
        const int64_t classifications = r.get(6) + 1;
        const int64_t classbook = r.get(8);
        if (end < begin || classbook >= books) return "cannot be decoded";
        int64_t sets = 0;
        for (int64_t j = 0; j < classifications; j++) {
            uint32_t cascade = r.get(3);
            if (r.get(1) != 0) cascade |= r.get(5) << 3;
            for (; cascade != 0; cascade &= cascade - 1) sets++;
        }
        for (int64_t j = 0; j < sets; j++) {
            if (r.get(8) >= uint32_t(books)) return "cannot be decoded";
        }
        // A pointer and an allocation of its own for every entry of its classification book
        cost += entries[size_t(classbook)] * (40 + dimensions[size_t(classbook)]);
        if (r.over) return "truncated";
        if (cost > MAXVORBISSETUP) return "larger than the store decodes";
    }
    return nullptr;
}

// Ogg Vorbis, as stb_vorbis reads it: pages that follow each other whole, one logical stream,
// the three headers and their counts, and a length taken from the last page's granule that
// the packets can make
const char* ogg(const filebytes& b, verdict& v, bool streamed) {
    std::vector<filebytes> headers(1);
    uint64_t packets = 0, granule = UINT64_MAX;
    for (size_t page = 0;;) {
        if (page + 27 > b.size()) return "truncated";
        if (!at(b, page, "OggS", 4)) return "cannot be decoded";
        if (little32(&b[page + 14]) != little32(&b[14]))
            return "unsupported format";  // Chained or multiplexed
        const size_t segments = b[page + 26];
        if (page + 27 + segments > b.size()) return "truncated";
        size_t body = 0;
        for (size_t i = 0; i < segments; i++) body += b[page + 27 + i];
        const size_t packet = page + 27 + segments;
        if (packet + body > b.size()) return "truncated";
        if (page == 0 && !at(b, packet, "\x01vorbis", 7)) {
            return at(b, packet, "OpusHead", 8) ? "unsupported format" : "cannot be decoded";
        }
        // The three headers gathered from their segments, whichever pages they span
        size_t from = packet;
        for (size_t i = 0; i < segments; i++) {
            const size_t lace = b[page + 27 + i];
            if (headers.size() <= 3) headers.back().insert(headers.back().end(), &b[from], &b[from] + lace);
            from += lace;
            if (lace < 255) {
                packets++;
                if (headers.size() <= 3) headers.emplace_back();
            }
        }
        if (little64(&b[page + 6]) != UINT64_MAX) granule = little64(&b[page + 6]);
        if ((b[page + 5] & 4) != 0) break;
        page = packet + body;
    }
    if (headers.size() <= 3) return "truncated";
    // Identification: version 0, channels, rate, and two block sizes of 2^6 to 2^13
    const filebytes& id = headers[0];
    if (id.size() < 30 || little32(&id[7]) != 0) return "cannot be decoded";
    v.channels = id[11];
    v.rate = little32(&id[12]);
    const unsigned small = id[28] & 15, large = id[28] >> 4;
    if (small < 6 || large > 13 || small > large || (id[29] & 1) == 0) return "cannot be decoded";
    // Comments: a vendor and a count of strings, each a length and its bytes; stb_vorbis
    // allocates what each count says before it reads
    const filebytes& notes = headers[1];
    if (!at(notes, 0, "\x03vorbis", 7)) return "cannot be decoded";
    size_t pos = 7;
    const auto field = [&notes, &pos](uint64_t& out) {
        if (pos + 4 > notes.size()) return false;
        out = little32(&notes[pos]);
        pos += 4;
        return true;
    };
    uint64_t length = 0, count = 0;
    if (!field(length) || length > notes.size() - pos) return "truncated";
    pos += size_t(length);
    if (!field(count) || count > (notes.size() - pos) / 4) return "truncated";
    for (uint64_t i = 0; i < count; i++) {
        if (!field(length) || length > notes.size() - pos) return "truncated";
        pos += size_t(length);
    }
    if (!at(headers[2], 0, "\x05vorbis", 7)) return "cannot be decoded";
    if (const char* fault = vorbissetup(headers[2])) return fault;
    // A packet makes half its block at most, so the packets bound the length the last page claims
    if (granule == UINT64_MAX || granule >> 32 != 0) return "cannot be decoded";
    if (granule > (packets - 3) * (uint64_t(1) << large) / 2) return "truncated";
    v.frames = int64_t(granule);
    return bounds(v, streamed);
}

// The length of the MPEG audio frame whose header starts at p, or 0 where none does; its
// samples and rate too
size_t mp3frame(const unsigned char* p, int64_t* samples = nullptr, int64_t* rate = nullptr) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const unsigned version = (p[1] >> 3) & 3, layer = (p[1] >> 1) & 3;
    const unsigned bitrate = p[2] >> 4, frequency = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitrate == 0 || bitrate == 15 || frequency == 3) return 0;
    // Kilobits per second by rate index: MPEG-1 layers I, II, III, then MPEG-2 and 2.5 I, II and III
    static const uint16_t kbps[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    };
    static const uint32_t hz[3] = {44100, 48000, 32000};
    const bool one = version == 3;
    const size_t samplerate = hz[frequency] >> (one ? 0 : version == 2 ? 1 : 2);
    const size_t bits = size_t(1000) * kbps[one ? 3 - layer : layer == 3 ? 3 : 4][bitrate];
    if (samples != nullptr) *samples = layer == 3 ? 384 : layer == 2 || one ? 1152 : 576;
    if (rate != nullptr) *rate = int64_t(samplerate);
    if (layer == 3) return (12 * bits / samplerate + padding) * 4;
    return (layer == 1 && !one ? 72 : 144) * bits / samplerate + padding;
}

// MP3, as dr_mp3 decodes it: past its ID3 tag, frames that follow each other whole to the
// end or to a closing tag, all at the rate and in the channels of the first
const char* mp3(const filebytes& b, verdict& v, bool streamed) {
    size_t frame = 0;
    if (at(b, 0, "ID3", 3)) {
        if (b.size() < 10) return "truncated";
        const size_t size =
            size_t(b[6] & 0x7F) << 21 | size_t(b[7] & 0x7F) << 14 | size_t(b[8] & 0x7F) << 7 | (b[9] & 0x7F);
        frame = 10 + size + ((b[5] & 0x10) != 0 ? 10 : 0);
    }
    size_t frames = 0;
    while (frame + 4 <= b.size()) {
        int64_t samples = 0, rate = 0;
        const size_t length = mp3frame(&b[frame], &samples, &rate);
        // Tags or padding may close the file: the frames end there
        if (length == 0) break;
        if (length > b.size() - frame) return "truncated";
        const int32_t channels = (b[frame + 3] >> 6) == 3 ? 1 : 2;
        if (frames == 0) v.rate = rate, v.channels = channels;
        if (rate != v.rate || channels != v.channels) return "cannot be decoded";
        v.frames += samples;
        frame += length;
        frames++;
    }
    if (frames == 0) return frame >= b.size() ? "truncated" : "cannot be decoded";
    return bounds(v, streamed);
}

// A QOA frame decoded as qoa decodes it, in 64 bits, to see that none of its sums leaves the
// int qoa keeps it in: each channel's predictor starts from the weights the frame gives, and
// hostile ones overflow it
bool qoasums(const unsigned char* frame, int64_t channels, int64_t samples) {
    static const int64_t scale[16] = {1,   7,   21,  45,  84,   138,  211,  304,
                                      421, 562, 731, 928, 1157, 1419, 1715, 2048};
    static const double steps[8] = {0.75, -0.75, 2.5, -2.5, 4.5, -4.5, 7, -7};
    const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    int64_t history[8][4], weights[8][4];
    const unsigned char* p = frame + 8;
    for (int64_t c = 0; c < channels; c++, p += 16) {
        for (int i = 0; i < 4; i++) {
            history[c][i] = int16_t(big16(p + 2 * std::ptrdiff_t(i)));
            weights[c][i] = int16_t(big16(p + 8 + 2 * std::ptrdiff_t(i)));
        }
    }
    for (int64_t first = 0; first < samples; first += 20) {
        for (int64_t c = 0; c < channels; c++, p += 8) {
            uint64_t slice = uint64_t(big32(p)) << 32 | big32(p + 4);
            const int64_t factor = scale[slice >> 60];
            slice <<= 4;
            for (int64_t k = first; k < std::min(first + 20, samples); k++, slice <<= 3) {
                int64_t predicted = 0;
                for (int i = 0; i < 4; i++) {
                    const int64_t term = weights[c][i] * history[c][i];
                    if (!fits(term) || !fits(predicted + term)) return false;
                    predicted += term;
                }
                const auto residual = int64_t(std::round(double(factor) * steps[slice >> 61]));
                const int64_t sample =
                    std::clamp((predicted >> 13) + residual, int64_t(-32768), int64_t(32767));
                for (int i = 0; i < 4; i++) {
                    weights[c][i] += history[c][i] < 0 ? -(residual >> 4) : residual >> 4;
                    if (!fits(weights[c][i])) return false;
                }
                for (int i = 0; i < 3; i++) history[c][i] = history[c][i + 1];
                history[c][3] = sample;
            }
        }
    }
    return true;
}

// QOA, as qoa and raylib's qoaplay read it: the header's count of samples, then frames of
// 5120 samples a channel each but the last, each exactly the size its samples take, all of
// the channels and rate of the first. qoa writes each frame's samples where the header's
// count leaves room for them, and qoaplay steps through the file a full frame at a time
const char* qoa(const filebytes& b, verdict& v, bool streamed) {
    constexpr int64_t FRAMELENGTH = 5120, SLICE = 20;
    if (b.size() < 16) return "truncated";
    const int64_t declared = big32(&b[4]);
    if (declared == 0) return "no samples";
    v.channels = b[8];
    v.rate = big24(&b[9]);
    if (v.channels == 0 || v.rate == 0) return "cannot be decoded";
    int64_t samples = 0;
    for (size_t frame = 8; samples < declared;) {
        if (frame + 8 > b.size()) return "truncated";
        const int64_t inframe = big16(&b[frame + 4]);
        const uint64_t size = big16(&b[frame + 6]);
        if (size > b.size() - frame) return "truncated";
        if (b[frame] != v.channels || big24(&b[frame + 1]) != uint32_t(v.rate)) return "cannot be decoded";
        const int64_t left = declared - samples;
        if (inframe != std::min(left, FRAMELENGTH)) return "cannot be decoded";
        const int64_t slices = (inframe + SLICE - 1) / SLICE;
        if (size != uint64_t(8 + 16 * v.channels + 8 * slices * v.channels)) return "cannot be decoded";
        if (!qoasums(&b[frame], v.channels, inframe)) return "cannot be decoded";
        samples += inframe;
        frame += size_t(size);
    }
    v.frames = declared;
    return bounds(v, streamed);
}

}  // namespace

verdict orrery::soundcheck::examine(const filebytes& b, bool streamed) {
    verdict v;
    if (at(b, 0, "RIFF", 4) && at(b, 8, "WAVE", 4)) {
        v.type = ".wav";
        v.fault = wav(b, v, streamed);
    } else if (at(b, 0, "OggS", 4)) {
        v.type = ".ogg";
        v.fault = ogg(b, v, streamed);
    } else if (at(b, 0, "qoaf", 4)) {
        v.type = ".qoa";
        v.fault = qoa(b, v, streamed);
    } else if (at(b, 0, "ID3", 3) || (b.size() >= 4 && mp3frame(b.data()) != 0)) {
        v.type = ".mp3";
        v.fault = mp3(b, v, streamed);
    } else {
        // Audio, but none this raylib decodes: its build leaves FLAC out, and AIFF, MIDI and
        // the rest it never reads
        static const char* const others[] = {"fLaC", "FORM", "MThd", ".snd", "caff", "wvpk", "RIFF"};
        const bool known = std::any_of(std::begin(others), std::end(others),
                                       [&b](const char* magic) { return at(b, 0, magic, 4); });
        v.fault = known ? "unsupported format" : "not audio";
    }
    return v;
}
