// What every fuzz target shares: its input read as a stream of fields, and a hidden window
// for the targets that draw or load to the GPU
#ifndef ORRERY_TESTS_FUZZ_H
#define ORRERY_TESTS_FUZZ_H

#include <raylib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <crier/term>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Quiet unless a target wants its lines: a line per input costs more than the input. Defined
// here, as an application does: each target includes this once
crier::ErrorLevel crier::level(-1);

// The input as fields, each read from what is left; past the end every field is zero
class fields {
public:
    fields(const uint8_t* data, size_t size) : p(data), n(size) {}
    bool more() const { return n > 0; }
    uint8_t u8() { return n > 0 ? (n--, *p++) : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v = v << 8 | u8();
        return v;
    }
    float f32() {
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // A float that is usually ordinary and sometimes anything at all, NaN and infinities too
    float number() { return u8() < 200 ? float(int32_t(u32() % 4001) - 2000) / 4 : f32(); }
    // Up to `most` bytes, as many as the next field says; or all that is left
    std::string text(size_t most) { return take(u8() % (most + 1)); }
    std::string rest() { return take(n); }

private:
    std::string take(size_t k) {
        k = k < n ? k : n;
        std::string s(reinterpret_cast<const char*>(p), k);
        p += k, n -= k;
        return s;
    }
    const uint8_t* p;
    size_t n;
};

// A hidden window, opened once: textures, fonts and drawing need its GPU context
inline void openwindow() {
    if (IsWindowReady()) return;
    SetTraceLogLevel(LOG_NONE);
    SetConfigFlags(FLAG_WINDOW_HIDDEN);
    InitWindow(320, 240, "orrery fuzz");
}

// A file in memory, rewritten for each input, so the store reads a real file and no disk is touched
class memoryfile {
public:
    explicit memoryfile(const char* name)
        : fd(memfd_create(name, MFD_CLOEXEC)), path("/proc/self/fd/" + std::to_string(fd)) {}
    bool write(const uint8_t* data, size_t size) const {
        return ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == ssize_t(size);
    }
    const int fd;
    const std::string path;
};

#endif  // ORRERY_TESTS_FUZZ_H
