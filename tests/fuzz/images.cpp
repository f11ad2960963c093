// Fuzz target: any bytes as a picture file, through the store as an image and a texture
#include <orrery/assets>

#include "fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    openwindow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const memoryfile file("picture");
    if (!file.write(data, size)) return 0;
    orrery::assets assets;
    const Image* im = assets.image(file.path);
    const Texture2D* t = assets.texture(file.path);
    // What loads is what the header said, and never more than the store decodes
    if (im != assets.placeholderimage()) {
        if (im->width <= 0 || im->height <= 0 || im->width > orrery::MAXIMAGESIZE ||
            im->height > orrery::MAXIMAGESIZE)
            __builtin_trap();
        if (t == assets.placeholder() || t->width != im->width || t->height != im->height) __builtin_trap();
    }
    return 0;
}
