// orrery: what the input latch and the replay file hand each other, one tick at a time
#ifndef ORRERY_REPLAYITEMS_H
#define ORRERY_REPLAYITEMS_H

#include <cstdint>        // Required for: int32_t, uint64_t
#include <orrery/input>   // Required for: orrery::input::PADNAME
#include <orrery/replay>  // Required for: orrery::replay::recording(), replaying()

namespace orrery::replay {

enum itemkind : uint8_t {
    KEY,
    CHAR,
    BUTTON,
    PAD,
    CONNECT,
    DISCONNECT,
    MOVE,
    WHEEL,
    FOCUS,
    UNFOCUSED,
    POINTER,
    AXIS,
    OVERFLOW
};

// One line of a tick: the fields its kind uses, the rest zero
struct item {
    itemkind kind = KEY;
    int32_t a = 0;                   // Key, code point, mouse button, pad, focus (0 or 1)
    int32_t b = 0;                   // Key action, button down (0 or 1), pad button, axis
    int32_t c = 0;                   // Pad button down (0 or 1)
    float x = 0, y = 0;              // Position, travel, wheel steps; an axis's value in x
    uint64_t count = 0;              // Overflow
    char name[input::PADNAME] = {};  // A pad's, connected or disconnected
};

// Counts the tick begun while recording or replaying: the latch calls it at each advance
void begintick();
// Recording: the tick begun, written whole and at once; a tick of no items is not written
void write(const item* items, int32_t count);
// Replaying: the items of the tick begun, count of them in count
const item* replayed(int32_t& count);

}  // namespace orrery::replay

#endif  // ORRERY_REPLAYITEMS_H
