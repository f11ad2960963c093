// orrery: text drawn and measured through a table of each font's glyphs by code point
#include <orrery/glyphs>

#include <rlgl.h>  // Required for: rlSetTexture(), rlBegin(), rlTexCoord2f(), rlVertex2f(), rlEnd()

#include <array>        // Required for: std::array
#include <cstring>      // Required for: std::strchr(), std::strlen()
#include <string_view>  // Required for: std::string_view

#include "base/utf8.h"  // Required for: orrery::utf8::decode()

namespace orrery {

namespace {

// What raylib's drawing and measuring read before they look a glyph up
bool drawable(const Font& f) {
    return f.baseSize > 0 && f.glyphCount > 0 && f.recs != nullptr && f.glyphs != nullptr;
}

// The code point at text[i] as a glyph is looked up for it: '?' for a bad byte
int32_t next(const char* text, size_t size, size_t i, size_t& len) {
    const int32_t cp = utf8::decode(std::string_view(text, size), i, len);
    return cp >= 0 ? cp : '?';
}

}  // namespace

bool glyphtable::use(const Font& f) {
    if (f.glyphs == glyphs && f.glyphCount == count && f.texture.id == texture) return false;
    glyphs = f.glyphs;
    texture = f.texture.id;
    count = f.glyphs != nullptr && f.glyphCount > 0 ? f.glyphCount : 0;
    int32_t entries = 0;  // One past the highest code point below DENSE
    fallback = 0;
    for (int32_t i = 0; i < count; i++) {
        const int32_t cp = glyphs[i].value;
        if (cp < DENSE && cp >= entries) entries = cp + 1;
        if (cp == '?') fallback = i;
    }
    index.assign(size_t(entries), -1);
    // From the last glyph back, so the first of any code point held twice is the one kept
    for (int32_t i = count - 1; i >= 0; i--) {
        const int32_t cp = glyphs[i].value;
        if (cp >= 0 && cp < DENSE) index[size_t(cp)] = i;
    }
    return true;
}

int32_t glyphtable::find(const Font& f, int32_t cp) {
    use(f);
    if (count == 0) return 0;
    if (cp >= 0 && cp < DENSE) {
        const int32_t g = size_t(cp) < index.size() ? index[size_t(cp)] : -1;
        return g >= 0 ? g : fallback;
    }
    return GetGlyphIndex(f, cp);
}

glyphtable& glyphsof(const Font& f) {
    // The fonts drawn lately, the oldest given up for a new one: a frame draws with a few
    static std::array<glyphtable, 8> tables;
    static std::array<const GlyphInfo*, 8> owners{};
    static size_t oldest = 0;
    for (size_t i = 0; i < tables.size(); i++)
        if (owners[i] == f.glyphs) return tables[i];
    const size_t i = oldest;
    oldest = (oldest + 1) % tables.size();
    owners[i] = f.glyphs;
    return tables[i];
}

void drawtext(const Font& given, const char* text, Vector2 pos, float fs, float spacing, Color tint) {
    if (text == nullptr) return;
    // As raylib: a font without a texture draws in raylib's own
    const Font f = given.texture.id == 0 ? GetFontDefault() : given;
    if (!drawable(f) || std::strchr(text, '\n') != nullptr) {
        DrawTextEx(f, text, pos, fs, spacing, tint);
        return;
    }
    glyphtable& table = glyphsof(f);
    const size_t size = std::strlen(text);
    // Each glyph's quad as DrawTextCodepoint() and DrawTexturePro() make it, call for call, so
    // the batch raylib builds from it is the same
    const float scale = fs / float(f.baseSize), pad = float(f.glyphPadding);
    const float width = float(f.texture.width), height = float(f.texture.height);
    float offset = 0;
    size_t len = 0;
    for (size_t i = 0; i < size; i += len) {
        const int32_t cp = next(text, size, i, len);
        const int32_t g = table.find(f, cp);
        const GlyphInfo& glyph = f.glyphs[g];
        const Rectangle& rec = f.recs[g];
        if (cp != ' ' && cp != '\t') {
            const float x = pos.x + offset + float(glyph.offsetX) * scale - pad * scale;
            const float y = pos.y + float(glyph.offsetY) * scale - pad * scale;
            const float w = (rec.width + 2.0f * pad) * scale, h = (rec.height + 2.0f * pad) * scale;
            const float sx = rec.x - pad, sy = rec.y - pad, sw = rec.width + 2.0f * pad,
                        sh = rec.height + 2.0f * pad;
            rlSetTexture(f.texture.id);
            rlBegin(RL_QUADS);
            rlColor4ub(tint.r, tint.g, tint.b, tint.a);
            rlNormal3f(0.0f, 0.0f, 1.0f);
            rlTexCoord2f(sx / width, sy / height);
            rlVertex2f(x, y);
            rlTexCoord2f(sx / width, (sy + sh) / height);
            rlVertex2f(x, y + h);
            rlTexCoord2f((sx + sw) / width, (sy + sh) / height);
            rlVertex2f(x + w, y + h);
            rlTexCoord2f((sx + sw) / width, sy / height);
            rlVertex2f(x + w, y);
            rlEnd();
            rlSetTexture(0);
        }
        offset += glyph.advanceX == 0 ? rec.width * scale + spacing : float(glyph.advanceX) * scale + spacing;
    }
}

Vector2 measuretext(const Font& f, const char* text, float fs, float spacing) {
    if (f.texture.id == 0 || text == nullptr || text[0] == '\0') return {0, 0};
    if (!drawable(f) || std::strchr(text, '\n') != nullptr) return MeasureTextEx(f, text, fs, spacing);
    glyphtable& table = glyphsof(f);
    const size_t size = std::strlen(text);
    // MeasureTextEx() sums its widths unscaled, and counts code points for the spacing
    float sum = 0;
    int32_t n = 0;
    size_t len = 0;
    for (size_t i = 0; i < size; i += len, n++) {
        const int32_t g = table.find(f, next(text, size, i, len));
        sum += f.glyphs[g].advanceX > 0 ? float(f.glyphs[g].advanceX)
                                        : f.recs[g].width + float(f.glyphs[g].offsetX);
    }
    return {sum * (fs / float(f.baseSize)) + float(n - 1) * spacing, fs};
}

}  // namespace orrery
