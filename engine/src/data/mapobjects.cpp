// orrery: a map's objects by their type
#include <orrery/tilemap>

#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

namespace {

// Walks the layers depth first, so objects come out in layer order with a group's in the group's
// place. Hidden ones are included.
void collect(const std::vector<orrery::maplayer>& layers, const std::string& type,
             std::vector<const orrery::mapobject*>& into) {
    for (const orrery::maplayer& l : layers) {
        if (l.kind == orrery::layerkind::GROUP) collect(l.layers, type, into);
        if (l.kind != orrery::layerkind::OBJECTS) continue;
        for (const orrery::mapobject& o : l.objects) {
            if (o.type == type) into.push_back(&o);
        }
    }
}

}  // namespace

// The pointers lead into this map's own layers, and changing those or destroying the map
// invalidates them.
std::vector<const orrery::mapobject*> orrery::tilemap::objects(const std::string& type) const {
    std::vector<const mapobject*> found;
    collect(layers, type, found);
    return found;
}
