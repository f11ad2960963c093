// orrery: the stack of passes under way, parking a pass while another over the same nodes runs
// inside it (the counts of each frame's nodes are the frame's state, core/framestate.cpp)
#include <orrery/program>  // Required for: orrery::program::running()
#include <orrery/scenes/branch>

namespace orrery::nodes {

placeholder PLACE;
passframe* branch::top = nullptr;

// A pass inside another over the same nodes parks the outer one just before the entry
// it calls next: the outer pass's own entry may then vanish, and so may the next one, and
// the parked place stays
passframe::passframe(branch& b, bool exit)
    : owner(b), next(b.nodes.begin()), finishes(exit), under(branch::top), outer(b.innermost) {
    if (outer != nullptr && !outer->parked) {
        if (b.places.empty()) b.places.push_back(&PLACE);
        outer->place = b.places.begin();
        b.nodes.splice(outer->next, b.places, outer->place);
        outer->parked = true;
    }
    branch::top = this;
    b.innermost = this;
}

passframe::~passframe() {
    if (parked) owner.places.splice(owner.places.begin(), owner.nodes, place);
    branch::top = under;
    owner.innermost = outer;
    if (outer == nullptr) owner.settle();
}

float between() {
    static const program* of = nullptr;
    static uint64_t at = 0;  // The frame it was read for
    static float alpha = 1;
    const program* p = program::running();
    if (p != of || FRAME.frame != at) {
        of = p;
        at = FRAME.frame;
        // Unpaced, a tick a frame: nothing lies between
        alpha = p != nullptr && p->tickrate > 0 ? static_cast<float>(p->tickalpha()) : 1;
    }
    return alpha;
}

bool replaced() { return branch::top != nullptr && branch::top->stopped; }

void branch::halt() {
    halted = true;
    const passframe* lowest = innermost;
    while (lowest != nullptr && lowest->outer != nullptr) lowest = lowest->outer;
    if (lowest == nullptr) return;
    for (passframe* f = top; f != nullptr; f = f->under) {
        if (!f->finishes) f->stopped = true;
        if (f == lowest) break;
    }
}

}  // namespace orrery::nodes
