// Fuzz target: any bytes as a TrueType file at a size from the first byte, through the store
#include <orrery/assets>

#include "fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    openwindow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Small sizes mostly, for speed; now and then the largest, and one past it
    const int32_t sizes[] = {1, 7, 16, 33, orrery::MAXFONTSIZE, orrery::MAXFONTSIZE + 1, 0, 20};
    const int32_t fontsize = sizes[data[0] % 8];
    static const memoryfile file("font");
    if (!file.write(data + 1, size - 1)) return 0;
    orrery::assets assets;
    const Font* f = assets.font(file.path, fontsize);
    if (f != assets.placeholderfont()) {
        if (f->glyphCount <= 0 || f->glyphs == nullptr || f->recs == nullptr || f->texture.id == 0)
            __builtin_trap();
        // Every glyph's image was cut from inside the atlas
        for (int i = 0; i < f->glyphCount; i++) {
            const Rectangle r = f->recs[i];
            if (r.x < 0 || r.y < 0 || r.x + r.width > float(f->texture.width) ||
                r.y + r.height > float(f->texture.height))
                __builtin_trap();
        }
        const char* text = "The quick brown fox";
        (void)MeasureTextEx(*f, text, float(fontsize), 1);
    }
    return 0;
}
