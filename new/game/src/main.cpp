// The game's command line: the shared options every orrery program takes (--frames,
// --screenshot, --seed, --record, --replay, ...) and its own --log
#include <crier/term>
#include <orrery/options>

#include "game.h"

crier::ErrorLevel crier::level(2);

int main(int argc, char** argv) {
    const orrery::options o = orrery::options::parse(argc, argv, {"--log"});
    game app(o.seed);
    app.log = o.has("--log");
    return o.run(app, app.shot);
}
