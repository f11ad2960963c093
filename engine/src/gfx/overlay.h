// orrery: what a frame tells the debug overlay, around the program's tick and draw
#ifndef ORRERY_OVERLAY_H
#define ORRERY_OVERLAY_H

#include <orrery/program>  // Required for: orrery::program

namespace orrery::overlaying {

void ticking(program& app);  // Before the program's tick
void drawing(program& app);  // Between its tick and its draw: the key is read, drawoverlay() armed
void drawn(program& app);    // After its draw: the frame's figures taken

}  // namespace orrery::overlaying

#endif  // ORRERY_OVERLAY_H
