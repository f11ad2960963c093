// orrery: a group's passes, its extent, and the hidden state its widgets read
#include <orrery/scenes/group>

#include <algorithm>  // Required for: std::any_of(), std::min(), std::max()
#include <cstdint>    // Required for: int32_t

namespace orrery::nodes {

namespace {

int32_t hiddenticks = 0;  // Hidden groups whose tick is under way, one inside another

// Counts a hidden group's tick for as long as it runs, however it ends
struct hiding {
    const bool on;
    explicit hiding(bool hidden) : on(hidden) { hiddenticks += on; }
    ~hiding() { hiddenticks -= on; }
    hiding(const hiding&) = delete;
    hiding& operator=(const hiding&) = delete;
};

}  // namespace

bool shown() { return hiddenticks == 0; }

void group::boot() {
    pass([](node* n) { n->boot(); });
}

void group::tick() {
    if (paused) return;
    const hiding scope(hidden);
    pass([](node* n) { n->tick(); });
}

void group::exit() {
    pass([](node* n) { n->exit(); }, true);
}

void group::drawnodes() {
    int32_t drew = 0, skipped = 0;
    pass([&drew, &skipped](node* n) {
        n->draw();
        if (tookculled()) {
            skipped++;
        } else {
            drew++;
            FRAME.drawn++;
        }
    });
    // Every node left itself out of view: so did the group, for the camera's count
    if (drew == 0 && skipped > 0) culledself();
}

bool group::cullsitself() const {
    return std::any_of(nodes.begin(), nodes.end(),
                       [](const node* n) { return n != &PLACE && n->cullsitself(); });
}

std::optional<Rectangle> group::extent() const {
    std::optional<Rectangle> all;
    for (const node* n : nodes) {
        if (n == &PLACE) continue;
        const std::optional<Rectangle> e = n->extent();
        if (!e) return std::nullopt;
        if (!all) {
            all = e;
            continue;
        }
        const float right = std::max(all->x + all->width, e->x + e->width);
        const float bottom = std::max(all->y + all->height, e->y + e->height);
        all->x = std::min(all->x, e->x);
        all->y = std::min(all->y, e->y);
        all->width = right - all->x;
        all->height = bottom - all->y;
    }
    return all;
}

}  // namespace orrery::nodes
