// orrery: the asset store, with the checks a file passes before raylib sees it
#include <orrery/assets>

#include <sys/stat.h>  // Required for: stat()
#include <unistd.h>    // Required for: readlink()

#include <algorithm>   // Required for: std::find(), std::sort()
#include <crier/term>  // Required for: crier::error(), crier::printable()
#include <cstring>     // Required for: std::memcmp()
#include <vector>      // Required for: std::vector

#include "assets/fontcheck.h"  // Required for: orrery::fontcheck::directory(), orrery::fontcheck::load()
#include "base/bytes.h"        // Required for: orrery::bytes::big16(), big32(), little16(), little32()
#include "base/files.h"        // Required for: orrery::files::read(), orrery::files::complain()
#include "base/utf8.h"         // Required for: orrery::utf8::decode()

namespace {

// raylib logs and hands back an empty result for a file it cannot use: the store finds
// out first, so it can say which file and why, once
using contents = orrery::files::whole;
contents readfile(const char* path) { return orrery::files::read(path); }

using orrery::bytes::big16;
using orrery::bytes::big32;
using orrery::bytes::little16;
using orrery::bytes::little32;
bool startswith(const std::vector<unsigned char>& b, const char* magic, size_t n) {
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// An image format raylib decodes, told by its first bytes rather than the file's name
struct imageformat {
    const char* type;   // The extension raylib's decoders go by
    const char* fault;  // Null when the whole file is there and its picture is one to decode
};

// What a header declares: none, too big, or more than `holds` bytes could encode when each
// pixel row takes `rowbytes` and the encoding packs at most `ratio` bytes of it in one
const char* sizefault(uint64_t width, uint64_t height, uint64_t rowbytes, uint64_t holds, uint64_t ratio) {
    if (width == 0 || height == 0) return "no pixels";
    if (width > uint64_t(orrery::MAXIMAGESIZE) || height > uint64_t(orrery::MAXIMAGESIZE))
        return "larger than the store decodes";
    if (rowbytes * height > holds * ratio) return "more pixels than the file holds";
    return nullptr;
}

// Each chunk's length must fit in the file and IEND must close it; the header comes first
// and its pixels must fit in what deflate can expand the image data to (1032 to 1 at best)
const char* pngfault(const std::vector<unsigned char>& b) {
    size_t at = 8;
    uint64_t data = 0;
    while (at + 12 <= b.size()) {
        const uint32_t length = big32(&b[at]);
        if (length > b.size() - at - 12) return "truncated";
        if (at == 8 && (std::memcmp(&b[at + 4], "IHDR", 4) != 0 || length < 13)) return "cannot be decoded";
        if (std::memcmp(&b[at + 4], "IDAT", 4) == 0) data += length;
        if (std::memcmp(&b[at + 4], "IEND", 4) == 0) {
            // Samples per pixel by colour type; each row also starts with its filter byte
            static const unsigned samples[7] = {1, 0, 3, 1, 2, 0, 4};
            const unsigned depth = b[24], colour = b[25];
            if (colour > 6 || samples[colour] == 0 || depth == 0 || depth > 16) return "cannot be decoded";
            const uint64_t width = big32(&b[16]), height = big32(&b[20]);
            return sizefault(width, height, 1 + (width * samples[colour] * depth + 7) / 8, data, 1032);
        }
        at += 12 + size_t(length);
    }
    return "truncated";
}

// The header gives the file's size and where the pixels start; uncompressed rows are padded
// to four bytes and must all be there, bottom-up or top-down
const char* bmpfault(const std::vector<unsigned char>& b) {
    if (b.size() < 26 || little32(&b[2]) > b.size()) return "truncated";
    const uint32_t header = little32(&b[14]);
    const uint64_t start = little32(&b[10]);
    uint64_t width = 0, height = 0, bits = 0, compression = 0;
    if (header == 12) {
        width = little16(&b[18]);
        height = little16(&b[20]);
        bits = little16(&b[24]);
    } else {
        if (b.size() < 34) return "truncated";
        const auto w = int32_t(little32(&b[18])), h = int32_t(little32(&b[22]));
        // A negative height is a top-down picture; a negative width is nothing
        if (w < 0 || h == INT32_MIN) return "cannot be decoded";
        width = uint64_t(w);
        height = uint64_t(h < 0 ? -int64_t(h) : int64_t(h));
        bits = little16(&b[28]);
        compression = little32(&b[30]);
    }
    // Only plain rows are decoded (bit fields say how a pixel's bits divide, not how many)
    if (compression != 0 && compression != 3) return "cannot be decoded";
    if (start > b.size()) return "truncated";
    return sizefault(width, height, (width * bits + 31) / 32 * 4, b.size() - start, 1);
}

// The end marker closes the pixel stream, and a run byte stands for 62 pixels at most
const char* qoifault(const std::vector<unsigned char>& b) {
    static const unsigned char end[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    if (b.size() < 22 || std::memcmp(&b[b.size() - 8], end, 8) != 0) return "truncated";
    return sizefault(big32(&b[4]), big32(&b[8]), big32(&b[4]), b.size() - 22, 62);
}

imageformat identifyimage(const std::vector<unsigned char>& b) {
    if (startswith(b, "\x89PNG\r\n\x1a\n", 8)) return {".png", pngfault(b)};
    if (startswith(b, "BM", 2)) return {".bmp", bmpfault(b)};
    if (startswith(b, "qoif", 4)) return {".qoi", qoifault(b)};
    return {nullptr, "not an image"};
}

// What every font of the store holds: printable ASCII, Latin-1's letters and signs, and the
// arrows of the engine's own input names
std::vector<int> fontcharacters() {
    std::vector<int> cps;
    for (int c = 0x20; c < 0x7f; c++) cps.push_back(c);
    for (int c = 0xa0; c < 0x100; c++) cps.push_back(c);
    for (int c = 0x2190; c < 0x2194; c++) cps.push_back(c);
    return cps;
}

// The decoded image, or a fault and no image
Image decode(const std::string& path, const char*& fault) {
    const contents file = readfile(path.c_str());
    fault = file.fault;
    if (fault != nullptr) return Image{};
    const imageformat format = identifyimage(file.bytes);
    fault = format.fault;
    if (fault != nullptr) return Image{};
    Image im = LoadImageFromMemory(format.type, file.bytes.data(), int(file.bytes.size()));
    if (im.data == nullptr) fault = "cannot be decoded";
    return im;
}

}  // namespace

// A relative path names a file of assetdir() when there is one there, and one from the
// working folder otherwise, as it always has
std::string orrery::assetpath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::string inside = assetdir() + "/" + path;
    struct stat st {};
    return stat(inside.c_str(), &st) == 0 ? inside : path;
}

const std::string& orrery::assetdir() {
    static const std::string dir = [] {
#if defined(__EMSCRIPTEN__)
        return std::string("/assets");
#else
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        const std::string self(exe, n > 0 ? static_cast<size_t>(n) : 0);
        const size_t slash = self.rfind('/');
        return slash == std::string::npos ? std::string("assets") : self.substr(0, slash) + "/assets";
#endif
    }();
    return dir;
}

const Texture2D* orrery::assets::texture(const std::string& path) {
    if (auto found = textures.find(path); found != textures.end()) return &found->second;
    const char* fault = nullptr;
    Image im = decode(path, fault);
    if (fault == nullptr && !IsWindowReady()) fault = "no window yet";
    Texture2D t{};
    if (fault == nullptr) {
        t = LoadTextureFromImage(im);
        if (t.id == 0) fault = "the GPU did not take it";
    }
    if (im.data != nullptr) UnloadImage(im);
    if (fault != nullptr) {
        orrery::files::complain("texture", path, fault);
        return placeholder();
    }
    return &textures.emplace(path, t).first->second;
}

const Image* orrery::assets::image(const std::string& path) {
    if (auto found = images.find(path); found != images.end()) return &found->second;
    const char* fault = nullptr;
    const Image im = decode(path, fault);
    if (fault != nullptr) {
        orrery::files::complain("image", path, fault);
        return placeholderimage();
    }
    return &images.emplace(path, im).first->second;
}

const Font* orrery::assets::font(const std::string& path, int32_t size, const std::string& characters) {
    // The characters asked for beyond every font's, in order, each once
    std::vector<int> codepoints = fontcharacters();
    std::u32string added;
    size_t len = 0;
    for (size_t i = 0; i < characters.size(); i += len) {
        const int32_t cp = utf8::decode(characters, i, len);
        if (cp >= 32 && std::find(codepoints.begin(), codepoints.end(), cp) == codepoints.end() &&
            added.find(char32_t(cp)) == std::u32string::npos)
            added.push_back(char32_t(cp));
    }
    std::sort(added.begin(), added.end());
    codepoints.insert(codepoints.end(), added.begin(), added.end());
    auto key = std::make_tuple(path, size, std::move(added));
    if (auto found = fonts.find(key); found != fonts.end()) return &found->second;
    const contents file = readfile(path.c_str());
    const char* fault = file.fault;
    if (fault == nullptr) fault = fontcheck::directory(file.bytes);
    if (fault == nullptr && (size < MINFONTSIZE || size > MAXFONTSIZE)) fault = "size out of range";
    if (fault == nullptr) fault = fontcheck::load(file.bytes, size, codepoints);
    if (fault == nullptr && !IsWindowReady()) fault = "no window yet";
    Font f{};
    if (fault == nullptr) {
        f = LoadFontFromMemory(".ttf", file.bytes.data(), int(file.bytes.size()), size, codepoints.data(),
                               int(codepoints.size()));
        // raylib answers a font it cannot read with its default one, which is not ours to free
        if (f.texture.id == 0 || f.texture.id == GetFontDefault().texture.id || f.glyphs == nullptr) {
            fault = "cannot be decoded";
        }
    }
    if (fault != nullptr) {
        crier::error("cannot load font \"%s\" at size %d: %s", crier::printable(path).c_str(), int(size),
                     fault);
        return placeholderfont();
    }
    return &fonts.emplace(std::move(key), f).first->second;
}

const Texture2D* orrery::assets::placeholder() {
    if (checker.id == 0 && IsWindowReady()) checker = LoadTextureFromImage(*placeholderimage());
    return &checker;
}

const Image* orrery::assets::placeholderimage() {
    if (checkerimage.data == nullptr) checkerimage = GenImageChecked(64, 64, 8, 8, MAGENTA, BLACK);
    return &checkerimage;
}

const Font* orrery::assets::placeholderfont() {
    if (fallback.texture.id == 0 && IsWindowReady()) fallback = GetFontDefault();
    return &fallback;
}

void orrery::assets::clear() {
    // With the window gone, so is every GPU object: unloading them then would name
    // textures of a context that no longer exists, or of the next one
    const bool gpu = IsWindowReady();
    for (auto& [path, t] : textures) {
        if (gpu) unloadtexture(t);
    }
    for (auto& [key, f] : fonts) {
        if (gpu) {
            unloadfont(f);
        } else {
            UnloadFontData(f.glyphs, f.glyphCount);
            MemFree(f.recs);
        }
    }
    for (auto& [path, im] : images) unloadimage(im);
    if (checker.id != 0 && gpu) unloadtexture(checker);
    if (checkerimage.data != nullptr) unloadimage(checkerimage);
    clearaudio();
    textures.clear();
    fonts.clear();
    images.clear();
    checker = Texture2D{};
    checkerimage = Image{};
    fallback = Font{};
}
