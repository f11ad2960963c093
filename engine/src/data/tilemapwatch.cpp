// orrery: a bound tile map read again when its files change, with a store that watches
#include <orrery/assets>
#include <orrery/tilemap>

#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

void orrery::tilemap::watchfiles(assets& store) {
    if (!store.watching() || path.empty()) return;
    // The tilesets' own pictures are the store's, read again by it; a keyed one is a texture
    // of the map's own, made again by binding
    std::vector<std::string> files{path};
    for (const tileset& t : tilesets) {
        if (!t.source.empty()) files.push_back(t.source);
        if (t.keyed && !t.image.empty()) files.push_back(t.image);
    }
    const std::string file = path;
    for (const std::string& f : files) {
        store.watchfile(f, this, [this, &store, file] {
            // Read whole before anything is replaced: a map that cannot be read has said why,
            // and the old one stays
            tilemap fresh;
            if (!fresh.load(file)) return;
            unbind();
            static_cast<tilemapdata&>(*this) = std::move(static_cast<tilemapdata&>(fresh));
            collectsolid();
            bind(store);
        });
    }
}
