// The game's command line: the shared options every orrery program takes (--frames,
// --screenshot, --seed, --record, --replay, --watch, --log ...), which a game's own join
#include <crier/term>
#include <orrery/options>

#include "game.h"

crier::ErrorLevel crier::level(2);

int main(int argc, char** argv) {
    const orrery::options o = orrery::options::parse(argc, argv);
    game app(o.seed);
    return o.run(app);
}
