// Fuzz target: any bytes as a replay file, loaded and, where it loads, played tick by tick
// through the latch and past its end: every tick's events within the latch's room, each tick
// counted once
#include <orrery/input>
#include <orrery/replay>

#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const memoryfile file("replay");
    if (!file.write(data, size)) return 0;
    orrery::input::reset();
    if (!orrery::replay::play(file.path).empty()) {
        if (orrery::replay::replaying()) __builtin_trap();  // An error, and yet replaying
        return 0;
    }
    // A long replay is stepped in part: its reading was the surface, its ticks are alike
    const uint64_t length = orrery::replay::length(), steps = length < 4096 ? length + 2 : 4096;
    for (uint64_t t = 0; t < steps && orrery::replay::replaying(); t++) {
        orrery::input::advance();
        const orrery::input::events& e = orrery::input::current();
        if (e.keycount > orrery::input::CAPACITY || e.charcount > orrery::input::CAPACITY ||
            e.buttoncount > orrery::input::CAPACITY || e.padcount > orrery::input::CAPACITY ||
            e.connectcount > orrery::input::CAPACITY || e.ordercount > 5 * orrery::input::CAPACITY)
            __builtin_trap();
        if (orrery::replay::ticks() != t + 1) __builtin_trap();
    }
    orrery::replay::stop();
    return 0;
}
