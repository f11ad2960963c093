// A small TrueType font built in memory, one square glyph for the characters it maps, with
// every field a test may spoil in reach
#ifndef ORRERY_TESTS_TRUETYPE_H
#define ORRERY_TESTS_TRUETYPE_H

#include <cstdint>
#include <map>
#include <string>

struct truetype {
    // Big-endian fields, as every TrueType table holds them
    static std::string u16(uint32_t v) { return {char(v >> 8), char(v)}; }
    static std::string u32(uint32_t v) { return u16(v >> 16) + u16(v & 0xffff); }
    // Puts a field over bytes at `at` of a table
    void set(const std::string& tag, size_t at, const std::string& field) {
        tables[tag].replace(at, field.size(), field);
    }

    // Characters first..last map to the square (glyph 1), the space to an empty glyph 2
    uint32_t first = 0x21, last = 0x7e;
    bool space = true;
    std::map<std::string, std::string> tables;

    truetype() {
        const uint32_t glyphs = 3;
        std::string head = u32(0x10000) + u32(0) + u32(0) + u32(0x5f0f3cf5) + u16(0) + u16(1000);
        head += std::string(16, '\0') + u16(100) + u16(0) + u16(600) + u16(700) + u16(0) + u16(8) + u16(2);
        tables["head"] = head + u16(0) + u16(0);  // Short offsets in loca
        tables["hhea"] = u32(0x10000) + u16(800) + u16(uint16_t(-200)) + std::string(26, '\0') + u16(glyphs);
        tables["maxp"] = u32(0x5000) + u16(glyphs);
        tables["hmtx"] = u16(500) + u16(0) + u16(700) + u16(100) + u16(300) + u16(0);
        // The square from (100, 0) to (600, 700): four points on the curve, one contour
        const std::string square = u16(1) + u16(100) + u16(0) + u16(600) + u16(700) + u16(3) + u16(0) +
                                   std::string(4, '\1') + u16(100) + u16(500) + u16(0) + u16(uint16_t(-500)) +
                                   u16(0) + u16(0) + u16(700) + u16(0);
        tables["glyf"] = square;
        tables["loca"] =
            u16(0) + u16(0) + u16(uint32_t(square.size() / 2)) + u16(uint32_t(square.size() / 2));
    }

    // The character map (format 4) from the fields as they are now, then the file: the space
    // by a delta, first..last through the glyph array, all to glyph 1
    std::string bytes() {
        if (tables.count("cmap") == 0) {
            const uint32_t from = space ? 0x20 : 0x2601;
            const std::string ends = u16(from) + u16(last) + u16(0xffff);
            const std::string starts = u16(from) + u16(first) + u16(0xffff);
            const std::string deltas = u16((2 - from) & 0xffff) + u16(0) + u16(1);
            // From the second segment's range offset to the array just after the three
            const std::string offsets = u16(0) + u16(4) + u16(0);
            std::string glyphs;
            for (uint32_t c = first; c <= last; c++) glyphs += u16(1);
            const std::string map = u16(4) + u16(uint32_t(16 + 8 * 3 + glyphs.size())) + u16(0) + u16(6) +
                                    u16(4) + u16(1) + u16(2) + ends + u16(0) + starts + deltas + offsets +
                                    glyphs;
            tables["cmap"] = u16(0) + u16(1) + u16(3) + u16(1) + u32(12) + map;
        }
        std::string directory = u32(0x10000) + u16(uint32_t(tables.size())) + u16(0) + u16(0) + u16(0), data;
        size_t at = 12 + 16 * tables.size();
        for (const auto& [tag, table] : tables) {
            directory += tag + u32(0) + u32(uint32_t(at + data.size())) + u32(uint32_t(table.size()));
            data += table + std::string((4 - table.size() % 4) % 4, '\0');
        }
        return directory + data;
    }
};

#endif  // ORRERY_TESTS_TRUETYPE_H
