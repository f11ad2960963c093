// Fuzz target: any bytes as a picture file, through the store as an image and a texture
#include <sys/mman.h>
#include <unistd.h>

#include <orrery/assets>
#include <string>

#include "fuzz.h"

namespace {

// One file in memory, rewritten for each input, so no disk is touched
int file = -1;
std::string path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    openwindow();
    file = memfd_create("picture", MFD_CLOEXEC);
    path = "/proc/self/fd/" + std::to_string(file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != ssize_t(size)) return 0;
    orrery::assets assets;
    const Image* im = assets.image(path);
    const Texture2D* t = assets.texture(path);
    // What loads is what the header said, and never more than the store decodes
    if (im != assets.placeholderimage()) {
        if (im->width <= 0 || im->height <= 0 || im->width > orrery::MAXIMAGESIZE ||
            im->height > orrery::MAXIMAGESIZE)
            __builtin_trap();
        if (t == assets.placeholder() || t->width != im->width || t->height != im->height) __builtin_trap();
    }
    return 0;
}
