// Fuzz target: scene passes whose nodes add, remove and erase nodes, run passes inside
// passes and switch scenes, each as the input says, at every boot, tick and exit
#include <orrery/program>
#include <orrery/scenes/scene>
#include <vector>

#include "fuzz.h"

namespace {

struct app : orrery::program {
    app() : program(false) {}
    const char* CONF() override { return "fuzz"; }
    void boot() override {}
    void tick() override {}
    void draw() override {}
    void exit() override {}
};

struct scripted;
fields* script = nullptr;
app* program = nullptr;
// Points into the nodes vector of the running input and owns nothing, so it is refilled for each
// input.
std::vector<scripted*> pool;
int depth = 0;  // Passes inside passes, bounded so a script cannot recurse for ever

struct scripted : orrery::nodes::node {
    void act() {
        orrery::scene* s = program->currentscene;
        // Each acting call spends two bytes, an op and a partner, even when the op ignores the
        // partner. Without a scene, or once the script has run out, it does nothing.
        if (s == nullptr || !script->more()) return;
        const uint8_t op = script->u8();
        scripted* other = pool[script->u8() % pool.size()];
        switch (op % 9) {
            case 1:
                s->add(other);
                break;
            case 2:
                s->remove(other);
                break;
            case 3:
                s->nodes.remove(this);
                break;  // Erased from the list directly
            case 4:
                // Cases 4 and 5 share one depth count: at the fourth nested level their bytes are
                // still spent but no further pass starts.
                if (depth < 4) {
                    depth++;
                    s->tick();
                    depth--;
                }
                break;
            case 5:
                if (depth < 4) {
                    auto* next = new orrery::scene;
                    // Both nodes may still be in the scene being left, and when other is this the
                    // new list holds the same node twice.
                    next->nodes = {other, this};
                    depth++;
                    program->changescene(next);
                    depth--;
                }
                break;
            case 6:
                s->remove(this);
                break;
            case 7:
                s->add(this);
                break;
            case 8:
                s->nodes.push_front(other);
                break;
            default:
                break;
        }
    }
    void boot() override { act(); }
    void tick() override { act(); }
    void draw() override {}
    void exit() override { act(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fields in(data, size);
    // Sized once, before the pool takes addresses: growing the vector later would leave them
    // dangling.
    std::vector<scripted> nodes(6);
    pool.clear();
    for (scripted& n : nodes) pool.push_back(&n);
    script = &in;
    {
        // In a block of its own, so it is destroyed while the nodes and the script still exist.
        app a;
        program = &a;
        auto* first = new orrery::scene;
        for (scripted& n : nodes) first->nodes.push_back(&n);
        a.changescene(first);
        for (int step = 0; step < 64 && in.more(); step++) {
            const uint8_t op = in.u8();
            if (op % 8 == 0) {
                auto* next = new orrery::scene;
                next->nodes = {pool[in.u8() % pool.size()]};
                a.changescene(next);
            } else if (a.currentscene != nullptr) {
                a.currentscene->tick();
            }
        }
        // Done while program is still set, because the nodes' exits run act(), which reads it.
        a.changescene(nullptr);
    }
    program = nullptr;
    return 0;
}
