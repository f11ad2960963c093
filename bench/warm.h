// What the benchmarks share: textures made ready before any frame is counted
#ifndef ORRERY_BENCH_WARM_H
#define ORRERY_BENCH_WARM_H

#include <raylib.h>  // Required for: Image, Texture2D, LoadTextureFromImage(), DrawTexture()

// A texture of `im`, which it unloads, drawn once so that no counted frame pays for the
// driver's first textured draw
inline Texture2D warmtexture(Image im) {
    const Texture2D t = LoadTextureFromImage(im);
    UnloadImage(im);
    BeginDrawing();
    DrawTexture(t, 0, 0, WHITE);
    EndDrawing();
    return t;
}

#endif  // ORRERY_BENCH_WARM_H
