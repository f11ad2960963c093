// orrery example: delve - a whole scrolling game on orrery: a hero in a crypt of 1,200 slimes,
// a Tiled level under a camera that follows it, at a fixed 480 x 270 in a window that may be
// resized, with sound, a pad, controls rebound in its settings and the best score kept
//
//   --seed N    the first game's seed (default: from the clock); the same seed and the same
//               input play the same game, so --record FILE keeps a game and --replay FILE
//               plays it again, --fast N as fast as the machine goes
//   --autoplay  the hero plays itself, and the title the game opens on presses Play
//   --log       one line on standard output per event, and nothing else there (the guide
//               lists them); --log=FILE those lines in FILE alone, the engine's on standard
//               output
//   --level FILE  another map to play (TMX or JSON), with a tileset whose walls are solid and
//               an object layer of points typed spawn, slime, gem and heart
#include <crier/term>      // Required for: crier::level
#include <cstdio>          // Required for: stdout
#include <orrery/options>  // Required for: orrery::gamelog()

#include "../example.h"  // Required for: example::parse(), example::run()
#include "game.h"

crier::ErrorLevel crier::level(2);

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--autoplay", "--level FILE"});
    delve::game app;
    app.options.seed = o.seed;
    app.options.autoplay = o.has("--autoplay");
    app.options.level = o.text("--level", app.options.level);
    if (orrery::gamelog() == stdout) crier::level.setvalue(-1);  // Standard output is the log's alone
    return example::run(app, o);
}
