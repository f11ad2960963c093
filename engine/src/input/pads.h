// orrery: what the latch and the platform's reading of the gamepads share
#ifndef ORRERY_INPUT_PADS_H
#define ORRERY_INPUT_PADS_H

#include <cstdint>       // Required for: int32_t
#include <orrery/input>  // Required for: orrery::input::padstate, MAXPADS, PADNAME

namespace orrery::input {

padstate atrest();  // A pad that is not there: sticks centred, triggers let go
// A name cut to fit, at a code point's start so no UTF-8 sequence is split
void copyname(char (&to)[PADNAME], const char* from);
inline bool validpad(int32_t pad) { return pad >= 0 && pad < MAXPADS; }
// The platform's reading of a pad now: the browser's Gamepad API, GLFW's gamepads, or raylib's own
padstate platformpad(int32_t pad);

}  // namespace orrery::input

#endif  // ORRERY_INPUT_PADS_H
