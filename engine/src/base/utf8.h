// orrery: UTF-8 read and written, one code point at a time, the one decoder the widgets, the
// store's fonts and text drawing share
#ifndef ORRERY_UTF8_H
#define ORRERY_UTF8_H

#include <cstddef>      // Required for: size_t
#include <cstdint>      // Required for: int32_t, uint32_t
#include <string_view>  // Required for: std::string_view

namespace orrery::utf8 {

constexpr uint32_t REPLACEMENT = 0xFFFD;  // What a bad byte stands for where one must be shown

// The code point at s[i] and its length, or -1 and length 1 when s[i] starts no valid
// sequence: a stray continuation, a truncated or overlong sequence, a surrogate, or a
// value past U+10FFFF
inline int32_t decode(std::string_view s, size_t i, size_t& len) {
    const auto byte = [&s, i](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    len = 1;
    const unsigned char lead = byte(0);
    if (lead < 0x80) return lead;
    size_t n;
    int32_t cp, lowest;
    if ((lead & 0xE0) == 0xC0) {
        n = 2, cp = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, cp = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, cp = lead & 0x07, lowest = 0x10000;
    } else {
        return -1;
    }
    if (s.size() - i < n) return -1;
    for (size_t k = 1; k < n; k++) {
        if ((byte(k) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    len = n;
    return cp;
}

// UTF-8 for a valid code point, into out; its length
inline size_t encode(uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

}  // namespace orrery::utf8

#endif  // ORRERY_UTF8_H
