// Fuzz target: a map file as TMX, JSON or gzip, loaded, then queried and swept against
#include <orrery/tilemap>

#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const memoryfile file("map");
    if (!file.write(data, size)) return 0;
    orrery::tilemap map;
    if (!map.load(file.path)) return 0;
    // Every query and a sweep over what loaded, across the map and past its edges
    const Rectangle b = map.pixelbounds();
    map.solidat({b.x + b.width / 2, b.y + b.height / 2});
    int64_t solids = 0;
    map.eachsolid({b.x - 64, b.y - 64, b.width + 128, b.height + 128}, [&solids](Rectangle) { solids++; });
    map.sweep({b.x, b.y, 10, 10}, {b.width, b.height});
    map.sweep({b.x + b.width, b.y + b.height, 3, 3}, {-1e9f, -1e9f});
    for (const orrery::maplayer& l : map.layers)
        for (uint32_t gid : l.gids) map.animated(gid, 12345);
    return 0;
}
