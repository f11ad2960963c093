// orrery: the stack of passes under way, parking a pass while another over the same nodes runs
// inside it (the counts of each frame's nodes are the frame's state, core/framestate.cpp)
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
