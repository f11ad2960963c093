// Fuzz target: a text input given typed characters, keys, presses, assigned contents and
// ticks as the input says; the caret stays on a code point of valid UTF-8 content
#include <orrery/input>
#include <orrery/scenes/scene>
#include <orrery/scenes/widgets>
#include <string>

#include "fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    openwindow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fields in(data, size);
    static const int32_t keys[] = {KEY_BACKSPACE,  KEY_DELETE,      KEY_LEFT,  KEY_RIGHT,
                                   KEY_HOME,       KEY_END,         KEY_ENTER, KEY_TAB,
                                   KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT, KEY_A,     KEY_SPACE};
    orrery::input::reset();
    orrery::nodes::textinput field(nullptr, 10, 10, 200, 30, int32_t(in.u8() % 8) - 1);
    orrery::scene s;
    s.nodes = {&field};
    const uint8_t submit = in.u8();
    field.onsubmit = [&field, submit](const std::string&) {
        // A chat box that clears itself, or keeps a part of what was sent
        if (submit % 3 == 1) field.content.clear();
        if (submit % 3 == 2) {
            size_t half = field.content.size() / 2;
            while (half > 0 && (static_cast<unsigned char>(field.content[half]) & 0xc0) == 0x80) half--;
            field.content.resize(half);
        }
    };
    s.boot();
    while (in.more()) {
        const uint8_t op = in.u8() % 8;
        switch (op) {
            case 0:
                orrery::input::onchar(in.u32() % 0x110010);
                break;
            case 1:
                orrery::input::onkey(keys[in.u8() % 12], int32_t(in.u8() % 3));
                break;
            case 2:
                orrery::input::onbutton(MOUSE_BUTTON_LEFT, in.u8() & 1, {in.number(), in.number()});
                break;
            case 3:
                field.content = in.text(64);
                break;
            case 4:
                field.movecaret(in.u8());
                break;
            case 5:
                s.draw();
                break;
            default:
                s.tick();
                break;
        }
        // A caret inside the content once moved, and on a code point of valid UTF-8 once a
        // tick has settled it: an assigned content is the widget's news only then
        const size_t at = field.caret();
        if (op == 4 && at > field.content.size()) __builtin_trap();
        if (op < 6) continue;
        if (at > field.content.size() || orrery::nodes::repairutf8(field.content)) __builtin_trap();
        if (at < field.content.size() && (static_cast<unsigned char>(field.content[at]) & 0xc0) == 0x80)
            __builtin_trap();
    }
    s.exit();
    return 0;
}
