// orrery: the gamepads as the platform reads them, renumbered as raylib numbers buttons
#if defined(ORRERY_GLFW)
#include <GLFW/glfw3.h>  // Required for: glfwJoystickPresent(), glfwGetJoystickName(), glfwGetGamepadState()
#endif
#include <raylib.h>  // Required for: IsWindowReady(), IsGamepadAvailable(), GetGamepadName(), ...
#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>  // Required for: emscripten_sample_gamepad_data(), emscripten_get_gamepad_status()
#endif

#include <cstddef>  // Required for: size_t
#include <cstring>  // Required for: std::memcpy()

#include "input/pads.h"

namespace orrery::input {

// A pad that is not there reads at rest: sticks centred, triggers let go
padstate atrest() {
    padstate s;
    s.axes[GAMEPAD_AXIS_LEFT_TRIGGER] = s.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] = -1;
    return s;
}

// A name cut to fit, at a code point's start so no UTF-8 sequence is split
void copyname(char (&to)[PADNAME], const char* from) {
    size_t n = 0;
    while (n < PADNAME - 1 && from[n] != 0) n++;
    if (from[n] != 0)
        while (n > 0 && (static_cast<unsigned char>(from[n]) & 0xC0) == 0x80) n--;
    std::memcpy(to, from, n);
    to[n] = 0;
}

#if defined(__EMSCRIPTEN__)
// The browser's standard layout, by the Gamepad API's button numbers: its triggers are
// buttons with a value, read as raylib's desktop reads them, axes from -1 at rest
padstate platformpad(int32_t pad) {
    constexpr int32_t RAYLIB[] = {GAMEPAD_BUTTON_RIGHT_FACE_DOWN, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT,
                                  GAMEPAD_BUTTON_RIGHT_FACE_LEFT, GAMEPAD_BUTTON_RIGHT_FACE_UP,
                                  GAMEPAD_BUTTON_LEFT_TRIGGER_1,  GAMEPAD_BUTTON_RIGHT_TRIGGER_1,
                                  GAMEPAD_BUTTON_LEFT_TRIGGER_2,  GAMEPAD_BUTTON_RIGHT_TRIGGER_2,
                                  GAMEPAD_BUTTON_MIDDLE_LEFT,     GAMEPAD_BUTTON_MIDDLE_RIGHT,
                                  GAMEPAD_BUTTON_LEFT_THUMB,      GAMEPAD_BUTTON_RIGHT_THUMB,
                                  GAMEPAD_BUTTON_LEFT_FACE_UP,    GAMEPAD_BUTTON_LEFT_FACE_DOWN,
                                  GAMEPAD_BUTTON_LEFT_FACE_LEFT,  GAMEPAD_BUTTON_LEFT_FACE_RIGHT,
                                  GAMEPAD_BUTTON_MIDDLE};
    padstate s = atrest();
    EmscriptenGamepadEvent g;
    if (!validpad(pad) || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS ||
        emscripten_get_gamepad_status(pad, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected)
        return s;
    s.connected = true;
    copyname(s.name, g.id);
    for (int32_t b = 0; b < g.numButtons && b < int32_t(sizeof RAYLIB / sizeof RAYLIB[0]); b++)
        s.buttons[RAYLIB[b]] = g.digitalButton[b] != 0;
    for (int32_t a = 0; a < g.numAxes && a < GAMEPAD_AXIS_LEFT_TRIGGER; a++) s.axes[a] = float(g.axis[a]);
    if (g.numButtons > 7) {
        s.axes[GAMEPAD_AXIS_LEFT_TRIGGER] = float(g.analogButton[6] * 2 - 1);
        s.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] = float(g.analogButton[7] * 2 - 1);
    }
    return s;
}
#elif defined(ORRERY_GLFW)
// GLFW's gamepad layout, renumbered as raylib numbers buttons; a trigger past a tenth of
// its travel holds its button, as raylib has it
padstate platformpad(int32_t pad) {
    constexpr int32_t RAYLIB[GLFW_GAMEPAD_BUTTON_LAST + 1] = {
        GAMEPAD_BUTTON_RIGHT_FACE_DOWN, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT, GAMEPAD_BUTTON_RIGHT_FACE_LEFT,
        GAMEPAD_BUTTON_RIGHT_FACE_UP,   GAMEPAD_BUTTON_LEFT_TRIGGER_1,   GAMEPAD_BUTTON_RIGHT_TRIGGER_1,
        GAMEPAD_BUTTON_MIDDLE_LEFT,     GAMEPAD_BUTTON_MIDDLE_RIGHT,     GAMEPAD_BUTTON_MIDDLE,
        GAMEPAD_BUTTON_LEFT_THUMB,      GAMEPAD_BUTTON_RIGHT_THUMB,      GAMEPAD_BUTTON_LEFT_FACE_UP,
        GAMEPAD_BUTTON_LEFT_FACE_RIGHT, GAMEPAD_BUTTON_LEFT_FACE_DOWN,   GAMEPAD_BUTTON_LEFT_FACE_LEFT};
    padstate s = atrest();
    if (!validpad(pad) || !IsWindowReady() || glfwJoystickPresent(pad) != GLFW_TRUE) return s;
    s.connected = true;
    const char* name = glfwGetJoystickName(pad);
    if (name != nullptr) copyname(s.name, name);
    GLFWgamepadstate g;
    // A joystick GLFW has no gamepad mapping for is there, with nothing read from it
    if (glfwGetGamepadState(pad, &g) != GLFW_TRUE) return s;
    for (int32_t b = 0; b <= GLFW_GAMEPAD_BUTTON_LAST; b++) s.buttons[RAYLIB[b]] = g.buttons[b] == GLFW_PRESS;
    for (int32_t a = 0; a < PADAXES; a++) s.axes[a] = g.axes[a];
    s.buttons[GAMEPAD_BUTTON_LEFT_TRIGGER_2] = s.axes[GAMEPAD_AXIS_LEFT_TRIGGER] > 0.1f;
    s.buttons[GAMEPAD_BUTTON_RIGHT_TRIGGER_2] = s.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] > 0.1f;
    return s;
}
#else
// Without GLFW or a browser (DRM on a bare Raspberry Pi, say), raylib's own reading of the frame
padstate platformpad(int32_t pad) {
    padstate s = atrest();
    if (!validpad(pad) || !IsWindowReady() || !IsGamepadAvailable(pad)) return s;
    s.connected = true;
    const char* name = GetGamepadName(pad);
    if (name != nullptr) copyname(s.name, name);
    for (int32_t b = 0; b < PADBUTTONS; b++) s.buttons[b] = IsGamepadButtonDown(pad, b);
    for (int32_t a = 0; a < PADAXES; a++) s.axes[a] = GetGamepadAxisMovement(pad, a);
    return s;
}
#endif

}  // namespace orrery::input
