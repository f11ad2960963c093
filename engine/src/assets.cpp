// orrery: the asset store, with the checks a file passes before raylib sees it
#include <orrery/assets>

#include <fcntl.h>     // Required for: open(), O_RDONLY, O_NONBLOCK
#include <sys/stat.h>  // Required for: fstat(), S_ISDIR(), S_ISREG()
#include <unistd.h>    // Required for: read(), close()

#include <cerrno>      // Required for: errno, EACCES, EINTR, ENOENT, ENOTDIR
#include <crier/term>  // Required for: crier::error()
#include <cstring>     // Required for: std::memcmp(), std::strerror()
#include <vector>      // Required for: std::vector

#include "files.h"  // Required for: orrery::files::read(), orrery::files::complain()

namespace {

// A whole file in memory, or why it could not be read
struct contents {
    std::vector<unsigned char> bytes;
    const char* fault = nullptr;
};

// raylib logs and hands back an empty result for a file it cannot use: the store finds
// out first, so it can say which file and why, once
contents readfile(const char* path) {
    contents c;
    // Non-blocking, so a FIFO fails the regular-file test instead of waiting for a writer
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        c.fault = errno == ENOENT || errno == ENOTDIR ? "no such file"
                  : errno == EACCES                   ? "no read permission"
                                                      : std::strerror(errno);
        return c;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        c.fault = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        c.fault = "a directory";
    } else if (!S_ISREG(st.st_mode)) {
        c.fault = "not a regular file";
    } else if (st.st_size == 0) {
        c.fault = "empty";
    } else {
        c.bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < c.bytes.size()) {
            const ssize_t n = read(fd, c.bytes.data() + got, c.bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) c.fault = std::strerror(errno);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // Shrunk while being read: what is left is cut short
        if (c.fault == nullptr && got < c.bytes.size()) c.fault = "truncated";
    }
    close(fd);
    return c;
}

uint32_t big32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint32_t little32(const unsigned char* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}
bool startswith(const std::vector<unsigned char>& b, const char* magic, size_t n) {
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// An image format raylib decodes, told by its first bytes rather than the file's name
struct imageformat {
    const char* type;   // The extension raylib's decoders go by
    const char* fault;  // Null when the whole file is there
};

// Each chunk's length must fit in the file and IEND must close it
const char* pngfault(const std::vector<unsigned char>& b) {
    size_t at = 8;
    while (at + 12 <= b.size()) {
        const uint32_t length = big32(&b[at]);
        if (length > b.size() - at - 12) return "truncated";
        if (std::memcmp(&b[at + 4], "IEND", 4) == 0) return nullptr;
        at += 12 + size_t(length);
    }
    return "truncated";
}

imageformat identifyimage(const std::vector<unsigned char>& b) {
    if (startswith(b, "\x89PNG\r\n\x1a\n", 8)) return {".png", pngfault(b)};
    // The header gives the file's size; the end marker closes the pixel stream
    if (startswith(b, "BM", 2))
        return {".bmp", b.size() < 14 || little32(&b[2]) > b.size() ? "truncated" : nullptr};
    if (startswith(b, "qoif", 4)) {
        static const unsigned char end[8] = {0, 0, 0, 0, 0, 0, 0, 1};
        const bool whole = b.size() >= 22 && std::memcmp(&b[b.size() - 8], end, 8) == 0;
        return {".qoi", whole ? nullptr : "truncated"};
    }
    return {nullptr, "not an image"};
}

// Every table the directory lists must lie inside the file: stb_truetype trusts them
const char* fontfault(const std::vector<unsigned char>& b) {
    const bool sfnt =
        startswith(b, "\x00\x01\x00\x00", 4) || startswith(b, "OTTO", 4) || startswith(b, "true", 4);
    if (!sfnt) return "not a font";
    if (b.size() < 12) return "truncated";
    const size_t tables = size_t(b[4]) << 8 | b[5];
    if (tables == 0) return "not a font";
    if (b.size() < 12 + 16 * tables) return "truncated";
    for (size_t i = 0; i < tables; i++) {
        const unsigned char* record = &b[12 + 16 * i];
        const uint64_t offset = big32(record + 8), length = big32(record + 12);
        if (offset + length > b.size()) return "truncated";
    }
    return nullptr;
}

void complain(const char* kind, const std::string& path, const char* fault) {
    crier::error("cannot load %s \"%s\": %s", kind, path.c_str(), fault);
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
        complain("texture", path, fault);
        return placeholder();
    }
    return &textures.emplace(path, t).first->second;
}

const Image* orrery::assets::image(const std::string& path) {
    if (auto found = images.find(path); found != images.end()) return &found->second;
    const char* fault = nullptr;
    const Image im = decode(path, fault);
    if (fault != nullptr) {
        complain("image", path, fault);
        return placeholderimage();
    }
    return &images.emplace(path, im).first->second;
}

const Font* orrery::assets::font(const std::string& path, int32_t size) {
    auto key = std::make_pair(path, size);
    if (auto found = fonts.find(key); found != fonts.end()) return &found->second;
    const contents file = readfile(path.c_str());
    const char* fault = file.fault;
    if (fault == nullptr) fault = fontfault(file.bytes);
    if (fault == nullptr && (size < MINFONTSIZE || size > MAXFONTSIZE)) fault = "size out of range";
    if (fault == nullptr && !IsWindowReady()) fault = "no window yet";
    Font f{};
    if (fault == nullptr) {
        f = LoadFontFromMemory(".ttf", file.bytes.data(), int(file.bytes.size()), size, nullptr, 0);
        // raylib answers a font it cannot read with its default one, which is not ours to free
        if (f.texture.id == 0 || f.texture.id == GetFontDefault().texture.id || f.glyphs == nullptr) {
            fault = "cannot be decoded";
        }
    }
    if (fault != nullptr) {
        crier::error("cannot load font \"%s\" at size %d: %s", path.c_str(), int(size), fault);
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

orrery::files::whole orrery::files::read(const std::string& path) {
    contents c = readfile(path.c_str());
    return {std::move(c.bytes), c.fault};
}

void orrery::files::complain(const char* kind, const std::string& path, const char* fault) {
    ::complain(kind, path, fault);
}
