// orrery: a group's passes, its extent, and the hidden state its widgets read
#include <orrery/scenes/group>

#include <algorithm>     // Required for: std::any_of(), min(), max(), find(), remove(), copy_if()
#include <cstdint>       // Required for: int32_t, uint64_t
#include <iterator>      // Required for: std::back_inserter()
#include <orrery/input>  // Required for: orrery::input::current()
#include <vector>        // Required for: std::vector

namespace orrery::nodes {

namespace {

int32_t hiddenticks = 0;         // Hidden groups whose tick is under way, one inside another
int32_t hiddenatinputticks = 0;  // Of the groups whose tick is under way, those hidden as the input came

// The groups booted and not yet exited, and which of them were hidden as the last input
// tick's events came in, before any callback of that tick could show one
std::vector<const group*> booted, hiddenatinput;
uint64_t notedtick = UINT64_MAX;

void drop(std::vector<const group*>& v, const group* g) {
    v.erase(std::remove(v.begin(), v.end(), g), v.end());
}

// Counts a hidden group's tick for as long as it runs, however it ends
struct hiding {
    const bool on, before;
    hiding(bool hidden, bool hiddenbefore) : on(hidden), before(hiddenbefore) {
        hiddenticks += on;
        hiddenatinputticks += before;
    }
    ~hiding() {
        hiddenticks -= on;
        hiddenatinputticks -= before;
    }
    hiding(const hiding&) = delete;
    hiding& operator=(const hiding&) = delete;
};

}  // namespace

void noteinput() {
    const uint64_t tick = input::current().tick;
    if (tick == notedtick) return;
    notedtick = tick;
    hiddenatinput.clear();
    std::copy_if(booted.begin(), booted.end(), std::back_inserter(hiddenatinput),
                 [](const group* g) { return g->hidden; });
}

bool shownatinput() { return hiddenatinputticks == 0; }

bool shown() { return hiddenticks == 0; }

void group::boot() {
    if (std::find(booted.begin(), booted.end(), this) == booted.end()) booted.push_back(this);
    pass([](node* n) { n->boot(); });
}

void group::tick() {
    if (paused) return;
    noteinput();
    const hiding scope(hidden,
                       std::find(hiddenatinput.begin(), hiddenatinput.end(), this) != hiddenatinput.end());
    pass([](node* n) { n->tick(); });
}

void group::exit() {
    pass([](node* n) { n->exit(); }, true);
    drop(booted, this);
    drop(hiddenatinput, this);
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
