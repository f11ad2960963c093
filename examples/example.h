// What every example shares: the installed options helper (<orrery/options>), by the names
// the examples have always used
//
//   --frames N        stop after N frames (default: run until the window closes)
//   --screenshot FILE save the last frame drawn as a PNG
// and the rest of the shared options, and whatever options the example itself takes.
#ifndef ORRERY_EXAMPLE_H
#define ORRERY_EXAMPLE_H

#include <crier/term>      // Required for: crier::ErrorLevel, which each example defines
#include <orrery/options>  // Required for: orrery::options, orrery::capture
#include <orrery/program>  // Required for: orrery::program

namespace example {

using options = orrery::options;
using capture = orrery::capture;

inline options parse(int argc, char** argv, std::initializer_list<const char*> takes = {}) {
    return options::parse(argc, argv, takes);
}

inline int run(orrery::program& app, capture& shot, const options& o) { return o.run(app, shot); }

}  // namespace example

#endif  // ORRERY_EXAMPLE_H
