// orrery example: breakout - a whole game on orrery: a title with widgets, play at a fixed
// 120 ticks a second drawn between ticks, and a game-over scene
//
//   --seed N    the first game's seed (default: from the clock); the same seed and the same
//               input play the same game, so --record FILE keeps a game and --replay FILE
//               plays it again, --fast N as fast as the machine goes
//   --autoplay  the paddle follows the ball, and the title the game opens on presses Start
//   --log       one line on standard output per event, and nothing else there:
//               "scene title", "scene play", "brick ROW COL score S", "life lost LIVES",
//               "scene over score S", "scene won score S"; --log=FILE those lines in FILE
//               alone, the engine's on standard output
//   --mute      the title's Sound toggle starts off
#include <crier/term>      // Required for: crier::level
#include <cstdio>          // Required for: stdout
#include <orrery/options>  // Required for: orrery::gamelog()

#include "../example.h"  // Required for: example::parse(), example::run()
#include "game.h"

crier::ErrorLevel crier::level(2);

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--autoplay", "--mute"});
    breakout::game app;
    app.options.seed = o.seed;
    app.options.autoplay = o.has("--autoplay");
    app.sound = !o.has("--mute");
    if (orrery::gamelog() == stdout) crier::level.setvalue(-1);  // Standard output is the log's alone
    return example::run(app, o);
}
