// orrery: the state of the frame under way, and the node counts of this frame and the last
#include "core/framestate.h"

#include <orrery/scenes/nodes>  // Required for: orrery::nodes::framecount

orrery::framestate orrery::FRAMESTATE;

namespace orrery::nodes {

framecount FRAME;
framecount LASTFRAME;

void beginframe() {
    LASTFRAME = FRAME;
    FRAME = {LASTFRAME.frame + 1, 0, 0};
}

}  // namespace orrery::nodes
