// orrery example: delve - a whole scrolling game on orrery: a hero in a crypt of 1,200 slimes,
// a Tiled level under a camera that follows it, at a fixed 480 x 270 in a window that may be
// resized, with sound, a pad, controls rebound in its settings and the best score kept
//
//   --seed N    the first game's seed (default: from the clock); the same seed and the same
//               input play the same game
//   --autoplay  the hero plays itself, and the title the game opens on presses Play
//   --log       one line on standard output per event, and nothing else there (the guide
//               lists them)
#include <crier/term>
#include <orrery/clock>

#include "game.h"

crier::ErrorLevel crier::level(2);

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--seed N", "--autoplay", "--log"});
    delve::game app;
    app.options.seed = o.has("--seed") ? static_cast<uint64_t>(o.number("--seed", 0)) : orrery::counter();
    app.options.autoplay = o.has("--autoplay");
    app.options.log = o.has("--log");
    if (app.options.log) crier::level.setvalue(-1);  // Standard output is the log's alone
    return example::run(app, app.shot, o);
}
