// orrery: the state of the frame under way, in one place and with one owner: what the modules
// keep from one call of a frame to the next (the latch's spaces, the debug overlay's measures,
// the camera's and the view's current transforms, the widgets' draw record) and the counts of
// nodes::FRAME and nodes::LASTFRAME, defined beside it. Each module reads and writes its own part
// and no other's
#ifndef ORRERY_CORE_FRAMESTATE_H
#define ORRERY_CORE_FRAMESTATE_H

#include <raylib.h>  // Required for: Rectangle, Vector2

#include <cstddef>       // Required for: size_t
#include <cstdint>       // Required for: int32_t, int64_t, uint64_t
#include <orrery/input>  // Required for: orrery::input::affine, screenmap, CAPACITY
#include <vector>        // Required for: std::vector

namespace orrery {

class program;
struct view;
namespace nodes {
struct widget;
}

struct framestate {
    // The input latch's nested spaces: each level's map from screen pixels, and the positions
    // latched in screen pixels kept aside while any is entered
    static constexpr int32_t DEPTH = 16;
    struct spaces {
        input::affine maps[DEPTH];
        int32_t depth = 0;  // Levels entered, counted past DEPTH too, which map as their parent
        Vector2 screenat[input::CAPACITY];
        Vector2 screenmovement{0, 0};
        input::screenmap windowmap = nullptr;  // Window pixels to screen pixels: a view's
        const void* windowcontext = nullptr;
    } latch;

    // The debug overlay's measures of one frame, and of the second so far
    struct measures {
        const program* app = nullptr;  // The program measured: another starts afresh
        uint64_t frame = 0;            // Counter value at the frame's start
        uint64_t ticked = 0;           // At its tick's end
        size_t allocated = 0;          // Allocations at its start
        int64_t calls = 0;             // Draw calls at its start
        bool counting = false;         // Draw calls are counted in this frame
        uint64_t ownticks = 0;         // Counter time the overlay's own drawing took
        int64_t owncalls = 0;          // Draw calls it made
        // The second being gathered
        uint64_t since = 0;  // Counter value it began at
        uint64_t tick = 0;   // program::tickcount then
        int64_t frames = 0;
        double ticksum = 0, tickworst = 0, drawsum = 0, drawworst = 0;
    } overlay;
    program* framing = nullptr;  // The program whose draw is running, for drawoverlay()

    // What the screen shows, in the units the nodes being drawn now draw in: the world's box
    // of the camera drawing them, so a camera inside it culls against what is really shown;
    // null outside every camera
    const Rectangle* cameraview = nullptr;
    const view* drawingview = nullptr;  // The view between its begin() and end()

    // The widgets that take presses, enabled, in the order a frame drew them: a press belongs
    // to the last of them drawn over it, as the one on top, and to no widget the frame did not
    // show. A tick seals the record, so the next frame's draws start it afresh. Each keeps
    // raylib's modelview matrix at its draw (a camera's BeginMode2D), so widgets drawn in
    // different spaces compare in the one the frame was drawn in.
    struct drawnwidget {
        const nodes::widget* w;
        Rectangle area;           // In the coordinates it drew in
        bool moved;               // Drawn through a matrix other than the identity
        input::affine toframe;    // From its coordinates to the frame's
        input::affine fromframe;  // Back
    };
    std::vector<drawnwidget> drawnwidgets;
    uint64_t drawnframe = 0;  // The FRAME.frame they were drawn in
    bool sealed = false;      // A tick has come since they were drawn
};

extern framestate FRAMESTATE;  // The one there is: one thread runs the frames

}  // namespace orrery

#endif  // ORRERY_CORE_FRAMESTATE_H
