// orrery: actions read from the input latch, their bindings' names, capture and text form
#include <raylib.h>  // Required for: KeyboardKey, MouseButton, GamepadButton, GamepadAxis

#include <algorithm>  // Required for: std::find_if(), std::remove_if(), std::any_of(), std::transform()
#include <cctype>     // Required for: std::isdigit()
#include <cmath>      // Required for: std::fabs(), std::lround(), std::isfinite()
#include <crier/term>
#include <cstdio>    // Required for: std::snprintf()
#include <cstdlib>   // Required for: std::strtol(), std::strtof()
#include <cstring>   // Required for: std::strlen()
#include <iterator>  // Required for: std::back_inserter(), std::begin(), std::end()
#include <numeric>   // Required for: std::accumulate()
#include <orrery/actions>

namespace orrery {

namespace {

// Answers for named actions out of the input latch's current tick, and turns their bindings into
// text and back. Each question put to an action walks its bindings and goes by their kind to the
// latch: presses are added up, held and released are any-of, and a value is the largest. All read
// as at rest while the latch is capturing. A capture is started once, then polled each tick until
// it yields a binding. Names and parsing share the same tables, so saved text reads back; defaults
// must be kept before reading a file, which falls back on them.
struct named {
    int32_t code;
    const char* name;
};

// clang-format off
constexpr named KEYS[] = {
    {KEY_SPACE, "Space"}, {KEY_APOSTROPHE, "Apostrophe"}, {KEY_COMMA, "Comma"}, {KEY_MINUS, "Minus"},
    {KEY_PERIOD, "Period"}, {KEY_SLASH, "Slash"}, {KEY_ZERO, "0"}, {KEY_ONE, "1"}, {KEY_TWO, "2"},
    {KEY_THREE, "3"}, {KEY_FOUR, "4"}, {KEY_FIVE, "5"}, {KEY_SIX, "6"}, {KEY_SEVEN, "7"}, {KEY_EIGHT, "8"},
    {KEY_NINE, "9"}, {KEY_SEMICOLON, "Semicolon"}, {KEY_EQUAL, "Equal"}, {KEY_A, "A"}, {KEY_B, "B"},
    {KEY_C, "C"}, {KEY_D, "D"}, {KEY_E, "E"}, {KEY_F, "F"}, {KEY_G, "G"}, {KEY_H, "H"}, {KEY_I, "I"},
    {KEY_J, "J"}, {KEY_K, "K"}, {KEY_L, "L"}, {KEY_M, "M"}, {KEY_N, "N"}, {KEY_O, "O"}, {KEY_P, "P"},
    {KEY_Q, "Q"}, {KEY_R, "R"}, {KEY_S, "S"}, {KEY_T, "T"}, {KEY_U, "U"}, {KEY_V, "V"}, {KEY_W, "W"},
    {KEY_X, "X"}, {KEY_Y, "Y"}, {KEY_Z, "Z"}, {KEY_LEFT_BRACKET, "Left Bracket"}, {KEY_BACKSLASH, "Backslash"},
    {KEY_RIGHT_BRACKET, "Right Bracket"}, {KEY_GRAVE, "Grave"}, {KEY_ESCAPE, "Escape"}, {KEY_ENTER, "Enter"},
    {KEY_TAB, "Tab"}, {KEY_BACKSPACE, "Backspace"}, {KEY_INSERT, "Insert"}, {KEY_DELETE, "Delete"},
    {KEY_RIGHT, "Right"}, {KEY_LEFT, "Left"}, {KEY_DOWN, "Down"}, {KEY_UP, "Up"}, {KEY_PAGE_UP, "Page Up"},
    {KEY_PAGE_DOWN, "Page Down"}, {KEY_HOME, "Home"}, {KEY_END, "End"}, {KEY_CAPS_LOCK, "Caps Lock"},
    {KEY_SCROLL_LOCK, "Scroll Lock"}, {KEY_NUM_LOCK, "Num Lock"}, {KEY_PRINT_SCREEN, "Print Screen"},
    {KEY_PAUSE, "Pause"}, {KEY_F1, "F1"}, {KEY_F2, "F2"}, {KEY_F3, "F3"}, {KEY_F4, "F4"}, {KEY_F5, "F5"},
    {KEY_F6, "F6"}, {KEY_F7, "F7"}, {KEY_F8, "F8"}, {KEY_F9, "F9"}, {KEY_F10, "F10"}, {KEY_F11, "F11"},
    {KEY_F12, "F12"}, {KEY_KP_0, "Keypad 0"}, {KEY_KP_1, "Keypad 1"}, {KEY_KP_2, "Keypad 2"},
    {KEY_KP_3, "Keypad 3"}, {KEY_KP_4, "Keypad 4"}, {KEY_KP_5, "Keypad 5"}, {KEY_KP_6, "Keypad 6"},
    {KEY_KP_7, "Keypad 7"}, {KEY_KP_8, "Keypad 8"}, {KEY_KP_9, "Keypad 9"}, {KEY_KP_DECIMAL, "Keypad Decimal"},
    {KEY_KP_DIVIDE, "Keypad Divide"}, {KEY_KP_MULTIPLY, "Keypad Multiply"}, {KEY_KP_SUBTRACT, "Keypad Subtract"},
    {KEY_KP_ADD, "Keypad Add"}, {KEY_KP_ENTER, "Keypad Enter"}, {KEY_KP_EQUAL, "Keypad Equal"},
    {KEY_LEFT_SHIFT, "Left Shift"}, {KEY_LEFT_CONTROL, "Left Control"}, {KEY_LEFT_ALT, "Left Alt"},
    {KEY_LEFT_SUPER, "Left Super"}, {KEY_RIGHT_SHIFT, "Right Shift"}, {KEY_RIGHT_CONTROL, "Right Control"},
    {KEY_RIGHT_ALT, "Right Alt"}, {KEY_RIGHT_SUPER, "Right Super"}, {KEY_KB_MENU, "Menu"},
};
constexpr named MOUSE[] = {
    {MOUSE_BUTTON_LEFT, "Mouse Left"}, {MOUSE_BUTTON_RIGHT, "Mouse Right"}, {MOUSE_BUTTON_MIDDLE, "Mouse Middle"},
    {MOUSE_BUTTON_SIDE, "Mouse Side"}, {MOUSE_BUTTON_EXTRA, "Mouse Extra"}, {MOUSE_BUTTON_FORWARD, "Mouse Forward"},
    {MOUSE_BUTTON_BACK, "Mouse Back"},
};
// The south, east, west and north face buttons by the letters most pads print on them
constexpr named PADBUTTONS[] = {
    {GAMEPAD_BUTTON_LEFT_FACE_UP, "D-pad ↑"}, {GAMEPAD_BUTTON_LEFT_FACE_RIGHT, "D-pad →"},
    {GAMEPAD_BUTTON_LEFT_FACE_DOWN, "D-pad ↓"}, {GAMEPAD_BUTTON_LEFT_FACE_LEFT, "D-pad ←"},
    {GAMEPAD_BUTTON_RIGHT_FACE_UP, "Y"}, {GAMEPAD_BUTTON_RIGHT_FACE_RIGHT, "B"},
    {GAMEPAD_BUTTON_RIGHT_FACE_DOWN, "A"}, {GAMEPAD_BUTTON_RIGHT_FACE_LEFT, "X"},
    {GAMEPAD_BUTTON_LEFT_TRIGGER_1, "LB"}, {GAMEPAD_BUTTON_LEFT_TRIGGER_2, "LT"},
    {GAMEPAD_BUTTON_RIGHT_TRIGGER_1, "RB"}, {GAMEPAD_BUTTON_RIGHT_TRIGGER_2, "RT"},
    {GAMEPAD_BUTTON_MIDDLE_LEFT, "Back"}, {GAMEPAD_BUTTON_MIDDLE, "Guide"}, {GAMEPAD_BUTTON_MIDDLE_RIGHT, "Start"},
    {GAMEPAD_BUTTON_LEFT_THUMB, "Left stick button"}, {GAMEPAD_BUTTON_RIGHT_THUMB, "Right stick button"},
};
// An axis by its direction: -1, 0 (both ways), 1; up is -1 on a stick, as raylib reads it
struct axisnames {
    int32_t axis;
    // Indexed by direction + 1, so a direction outside -1 to 1 would read past the array;
    // padaxis() and parseinput() produce only those three.
    const char* names[3];
};
constexpr axisnames AXES[] = {
    {GAMEPAD_AXIS_LEFT_X, {"Left stick ←", "Left stick X", "Left stick →"}},
    {GAMEPAD_AXIS_LEFT_Y, {"Left stick ↑", "Left stick Y", "Left stick ↓"}},
    {GAMEPAD_AXIS_RIGHT_X, {"Right stick ←", "Right stick X", "Right stick →"}},
    {GAMEPAD_AXIS_RIGHT_Y, {"Right stick ↑", "Right stick Y", "Right stick ↓"}},
    {GAMEPAD_AXIS_LEFT_TRIGGER, {"Left trigger released", "Left trigger axis", "Left trigger"}},
    {GAMEPAD_AXIS_RIGHT_TRIGGER, {"Right trigger released", "Right trigger axis", "Right trigger"}},
};
// The wheel by its code (0 up and down, 1 sideways) and direction -1, 1
constexpr const char* WHEEL[2][2] = {{"Wheel ↓", "Wheel ↑"}, {"Wheel ←", "Wheel →"}};
// clang-format on

template <size_t N>
const char* lookup(const named (&table)[N], int32_t code) {
    // A plain scan, with null for a code the table lacks: basename() then writes the code as a
    // number.
    const named* n = std::find_if(table, table + N, [code](const named& e) { return e.code == code; });
    return n != table + N ? n->name : nullptr;
}

// The match is exact, case included: "space" is not "Space". The result is optional and not a
// plain code because 0 is a real one, raylib's left mouse button.
template <size_t N>
std::optional<int32_t> lookup(const named (&table)[N], const std::string& name) {
    const named* n = std::find_if(table, table + N, [&name](const named& e) { return name == e.name; });
    if (n == table + N) return std::nullopt;
    return n->code;
}

// Zero counts as 1, so a sign or a wheel direction is never 0 and cannot cancel the value it
// multiplies.
int8_t unit(int8_t v) { return v < 0 ? -1 : 1; }

// "Key 348" or "Button 20": a code without a name of its own, within [0, limit)
std::optional<int32_t> numbered(const std::string& text, const char* prefix, int32_t limit) {
    const size_t n = std::strlen(prefix);
    if (text.compare(0, n, prefix) != 0 || text.size() == n) return std::nullopt;
    char* end = nullptr;
    const long v = std::strtol(text.c_str() + n, &end, 10);
    // strtol would skip blanks and take a sign, so the first character must itself be a digit:
    // "Key 348" gives 348, while "Key +5" and "Key 5x" give nothing. A number too large for long
    // comes back as its maximum, which the limit refuses.
    if (*end != 0 || v < 0 || v >= limit || !std::isdigit(static_cast<unsigned char>(text[n])))
        return std::nullopt;
    return static_cast<int32_t>(v);
}

bool pushed(const binding& b, float v) {
    if (b.direction == 0) return std::fabs(v) >= b.threshold;
    return v * float(b.direction) >= b.threshold;
}

// Wheel movement in this tick, positive when it goes the binding's way and negative when it goes
// the other.
float wheeltravel(const binding& b) {
    const Vector2 w = input::current().wheel;
    return (b.code == 1 ? w.x : w.y) * float(b.direction);
}

int32_t inputpresses(const binding& b) {
    switch (b.kind) {
        case BINDKEY:
            return input::presses(b.code);
        case BINDMOUSE:
            return input::buttonpresses(b.code);
        case BINDPAD:
            return input::gamepadpresses(b.pad, b.code);
        case BINDAXIS:
            // An axis sends no events, so a press is the crossing between two ticks, at most one a
            // tick. A stick kept over the threshold does not press again until a tick has seen it
            // back under.
            return !pushed(b, input::gamepadaxisbefore(b.pad, b.code)) &&
                   pushed(b, input::gamepadaxis(b.pad, b.code));
        case BINDWHEEL: {
            const float t = wheeltravel(b);
            // Smooth wheels and touchpads report fractions: 0.3 rounds to 0 but still counts as
            // one press, and 2.6 counts as three.
            return t > 0 ? std::max(1, static_cast<int32_t>(std::lround(t))) : 0;
        }
        default:
            return 0;
    }
}

bool inputreleased(const binding& b) {
    switch (b.kind) {
        case BINDKEY:
            return input::released(b.code);
        case BINDMOUSE:
            return input::buttonreleased(b.code);
        case BINDPAD:
            return input::gamepadreleased(b.pad, b.code);
        case BINDAXIS:
            // The press test turned round: over the threshold the tick before, under it now.
            return pushed(b, input::gamepadaxisbefore(b.pad, b.code)) &&
                   !pushed(b, input::gamepadaxis(b.pad, b.code));
        case BINDWHEEL:
            return wheeltravel(b) > 0;  // A notch is a tap
        default:
            return false;
    }
}

// Keys and mouse buttons are read from the held state that onkey() and onbutton() keep, so they
// follow the latest event told. A wheel has nothing to hold and falls to the default, false.
bool inputdown(const binding& b) {
    switch (b.kind) {
        case BINDKEY:
            return input::keyheld(b.code);
        case BINDMOUSE:
            return input::buttonheld(b.code);
        case BINDPAD:
            return input::gamepaddown(b.pad, b.code);
        case BINDAXIS:
            return pushed(b, input::gamepadaxis(b.pad, b.code));
        default:
            return false;
    }
}

float inputvalue(const binding& b) {
    switch (b.kind) {
        case BINDKEY:
        case BINDMOUSE:
        case BINDPAD:
            return inputdown(b) ? float(b.sign) : 0;
        case BINDAXIS: {
            const float v = input::gamepadaxis(b.pad, b.code);
            // A one-way binding gives only its own half of the axis, 0 on the other. Stick left
            // with sign -1 at -0.8 is 0.8 along its direction and so -0.8 as a value. The
            // threshold plays no part here: it decides presses, not values.
            const float along = b.direction == 0 ? v : std::max(0.0f, v * float(b.direction));
            return along * float(b.sign);
        }
        case BINDWHEEL:
            // Several notches in one tick still give 1, and travel the other way gives 0, left to
            // a binding of the opposite direction.
            return std::min(1.0f, std::max(0.0f, wheeltravel(b))) * float(b.sign);
        default:
            return 0;
    }
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    // Without this an all-blank string would pass npos to substr(), which throws. The carriage
    // return is among the blanks so that files with Windows line ends read the same.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

}  // namespace

binding key(int32_t key, int8_t sign) { return {BINDKEY, key, input::ANYPAD, 0, unit(sign), THRESHOLD}; }
binding mouse(int32_t button, int8_t sign) {
    return {BINDMOUSE, button, input::ANYPAD, 0, unit(sign), THRESHOLD};
}
binding padbutton(int32_t button, int32_t pad, int8_t sign) {
    return {BINDPAD, button, pad, 0, unit(sign), THRESHOLD};
}
binding padaxis(int32_t axis, int8_t direction, int32_t pad, float threshold, int8_t sign) {
    // Any size of direction is cut to -1, 0 or 1, since basename() uses it as an index. The
    // threshold is kept as given.
    const auto d = static_cast<int8_t>(direction < 0 ? -1 : direction > 0 ? 1 : 0);
    return {BINDAXIS, axis, pad, d, unit(sign), threshold};
}
binding wheel(int8_t direction, int32_t code, int8_t sign) {
    // Any code but 1 means the up and down wheel.
    return {BINDWHEEL, code == 1 ? 1 : 0, input::ANYPAD, unit(direction), unit(sign), THRESHOLD};
}

namespace {

// The name without the pad it is on
std::string basename(const binding& b) {
    // Long enough for the longest prefix with any 32-bit number: "Button -2147483648" takes 18
    // characters and the ending zero.
    char buffer[32];
    const char* name = nullptr;
    switch (b.kind) {
        case BINDKEY:
            name = lookup(KEYS, b.code);
            if (name == nullptr) (void)std::snprintf(buffer, sizeof buffer, "Key %d", b.code);
            break;
        case BINDMOUSE:
            name = lookup(MOUSE, b.code);
            if (name == nullptr) (void)std::snprintf(buffer, sizeof buffer, "Mouse %d", b.code);
            break;
        case BINDPAD:
            name = lookup(PADBUTTONS, b.code);
            if (name == nullptr) (void)std::snprintf(buffer, sizeof buffer, "Button %d", b.code);
            break;
        case BINDAXIS: {
            const axisnames* a = std::find_if(std::begin(AXES), std::end(AXES),
                                              [&b](const axisnames& e) { return e.axis == b.code; });
            if (a == std::end(AXES)) return "";
            name = a->names[b.direction + 1];
            break;
        }
        case BINDWHEEL:
            name = WHEEL[b.code == 1][b.direction > 0];
            break;
        default:
            return "";
    }
    return name != nullptr ? name : buffer;
}

// False for a binding to any pad and for one whose pad is out of range, so both are named without
// a number.
bool onepad(const binding& b) { return b.frompad() && b.pad >= 0 && b.pad < input::MAXPADS; }

}  // namespace

// Pads are counted from 0 in code and from 1 in names: pad 0's south button shows as "Pad 1 A",
// and on any pad as just "A".
std::string inputname(const binding& b) {
    return (onepad(b) ? "Pad " + std::to_string(b.pad + 1) + " " : "") + basename(b);
}

// Pad inputs carry "Pad " in text, so a pad's A is never read back as the key
std::string inputtext(const binding& b) {
    // The parts are written in the order parseinput() strips them: sign, pad, name, threshold.
    // Changing one side alone would make saved bindings unreadable.
    std::string out = b.sign < 0 ? "-" : "";
    if (b.frompad()) out += onepad(b) ? "Pad " + std::to_string(b.pad + 1) + " " : "Pad ";
    out += basename(b);
    // A default threshold is left out, and parseinput() then leaves the binding's own default in
    // place.
    if (b.kind == BINDAXIS && b.threshold != THRESHOLD) {
        // The shortest form that strtof reads back as the same float: %g's six digits are not always it
        char past[32];
        for (int digits = 1; digits <= 9; digits++) {
            (void)std::snprintf(past, sizeof past, " past %.*g", digits, double(b.threshold));
            // The 6 skips " past " to reach the number. Nine significant digits bring back any
            // float, so the loop always ends with a form that reads back the same.
            if (std::strtof(past + 6, nullptr) == b.threshold) break;
        }
        out += past;
    }
    return out;
}

// Takes the text apart from its ends, then needs what is left to be a whole name. "-Pad 2 Left
// stick ← past 0.3" gives sign -1, threshold 0.3, pad 1, and then the left stick's X axis with
// direction -1. Anything left over makes it no binding at all.
std::optional<binding> parseinput(const std::string& whole) {
    std::string text = trim(whole);
    binding b;
    if (!text.empty() && text[0] == '-') {
        b.sign = -1;
        text.erase(0, 1);
    }
    const size_t past = text.rfind(" past ");
    if (past != std::string::npos) {
        char* end = nullptr;
        const std::string number = text.substr(past + 6);
        b.threshold = std::strtof(number.c_str(), &end);
        // The whole rest must be a number, so "0.3x" is refused. strtof also accepts "nan" and
        // "inf", and no reading could sensibly be compared with those.
        if (number.empty() || *end != 0 || !std::isfinite(b.threshold)) return std::nullopt;
        text.erase(past);
    }
    const bool pad = text.compare(0, 4, "Pad ") == 0;
    if (pad) {
        text.erase(0, 4);
        // The number is taken only when a blank and a name follow it. One outside the pads' range
        // stays in the text, where it matches no name and fails the parse.
        if (text.size() > 2 && text[0] >= '1' && text[0] < '1' + input::MAXPADS && text[1] == ' ') {
            b.pad = text[0] - '1';
            text.erase(0, 2);
        }
    }
    std::optional<int32_t> code;
    // Each failed attempt leaves code empty, so the branches can try one table after another and
    // the check at the end sees whether any matched.
    if (!pad && ((code = lookup(KEYS, text)) || (code = numbered(text, "Key ", input::KEYS)))) {
        b.kind = BINDKEY;
    } else if (!pad && ((code = lookup(MOUSE, text)) || (code = numbered(text, "Mouse ", 8)))) {
        b.kind = BINDMOUSE;
    } else if (pad &&
               ((code = lookup(PADBUTTONS, text)) || (code = numbered(text, "Button ", input::PADBUTTONS)))) {
        b.kind = BINDPAD;
    } else {
        // Axes read with or without "Pad ": their names are no key's
        for (const axisnames& a : AXES)
            for (int8_t d = -1; d <= 1; d++)
                if (text == a.names[d + 1]) {
                    b.kind = BINDAXIS;
                    code = a.axis;
                    b.direction = d;
                }
        // Wheel names count only without "Pad ", as the wheel is on no pad.
        for (int32_t w = 0; w < 2 && !pad; w++)
            for (int8_t d = 0; d < 2; d++)
                if (text == WHEEL[w][d]) {
                    b.kind = BINDWHEEL;
                    code = w;
                    b.direction = d != 0 ? 1 : -1;
                }
    }
    // Only an axis can carry a threshold of its own: "Space past 0.2" is refused, not read with
    // the number dropped.
    if (!code || (b.kind != BINDAXIS && b.threshold != THRESHOLD)) return std::nullopt;
    b.code = *code;
    return b;
}

actions::actions(std::initializer_list<const char*> names) {
    std::transform(names.begin(), names.end(), std::back_inserter(list), [](const char* n) {
        return action{n, {}, {}};
    });
}

actions& actions::operator=(const actions& o) {
    if (this == &o) return *this;
    // The latch has one capture for the whole program. Dropping this object's capture without
    // ending it there would leave every action reading as at rest.
    if (capturing()) cancelcapture();
    list = o.list;
    changes = changes + 1;  // Its own count goes on: what shows it shows the new bindings
    capturekinds = 0;
    capturepad = input::ANYPAD;
    // A capture running in the other object stays with it; only names, bindings, defaults and
    // marks are copied.
    capturefrom = 0;
    return *this;
}

actions::~actions() {
    // For the same reason as in assignment: nobody would be left to end the latch's capture.
    if (capturing()) cancelcapture();
}

// Adding a name twice gives the first one's index and keeps its bindings. A new action goes last,
// so indexes handed out before stay valid.
int32_t actions::add(const std::string& name) {
    const int32_t found = find(name);
    if (found != NONE) return found;
    list.push_back({name, {}, {}});
    return count() - 1;
}

int32_t actions::find(const std::string& name) const {
    for (int32_t a = 0; a < count(); a++)
        if (list[size_t(a)].name == name) return a;
    return NONE;
}

std::string actions::name(int32_t a) const { return at(a) != nullptr ? at(a)->name : ""; }

std::vector<binding> actions::bindings(int32_t a) const {
    return at(a) != nullptr ? at(a)->bindings : std::vector<binding>{};
}

// Returns another action that already has this input, or NONE. It is a report and not a refusal:
// both keep the input, and the caller decides.
int32_t actions::bind(int32_t a, const binding& b) {
    if (at(a) == nullptr || b.kind == UNBOUND) return NONE;
    changes++;
    std::vector<binding>& mine = list[size_t(a)].bindings;
    // Sign and threshold are not compared, so binding the same input again with another threshold
    // keeps the binding already there.
    const bool have = std::any_of(mine.begin(), mine.end(), [&b](const binding& m) {
        return m.kind == b.kind && m.code == b.code && m.direction == b.direction && m.pad == b.pad;
    });
    if (!have) mine.push_back(b);
    return bound(b, a);
}

// Replaces only bindings of the same sort, from a pad or not: an action on Space and pad A rebound
// to Enter ends up on Enter and pad A. The first other action found with the input loses it and is
// returned, so the caller can tell the player.
int32_t actions::rebind(int32_t a, const binding& b) {
    if (at(a) == nullptr || b.kind == UNBOUND) return NONE;
    changes++;
    std::vector<binding>& mine = list[size_t(a)].bindings;
    mine.erase(std::remove_if(mine.begin(), mine.end(),
                              [&b](const binding& m) { return m.frompad() == b.frompad(); }),
               mine.end());
    const int32_t other = bind(a, b);
    if (other != NONE) unbind(other, b);
    return other;
}

bool actions::unbind(int32_t a, const binding& b) {
    if (at(a) == nullptr) return false;
    changes++;
    std::vector<binding>& mine = list[size_t(a)].bindings;
    const size_t before = mine.size();
    // Every binding of the input goes, whatever number there are; the sizes compared below tell
    // whether any did.
    mine.erase(std::remove_if(mine.begin(), mine.end(), [&b](const binding& m) { return m.sameinput(b); }),
               mine.end());
    return mine.size() != before;
}

void actions::clearbindings(int32_t a) {
    changes++;
    if (at(a) != nullptr) list[size_t(a)].bindings.clear();
}

// The first holder in list order, passing over the action given as except, which would otherwise
// find itself.
int32_t actions::bound(const binding& b, int32_t except) const {
    for (int32_t a = 0; a < count(); a++) {
        if (a == except) continue;
        const std::vector<binding>& theirs = list[size_t(a)].bindings;
        if (std::any_of(theirs.begin(), theirs.end(), [&b](const binding& t) { return t.sameinput(b); }))
            return a;
    }
    return NONE;
}

void actions::keepdefaults() {
    // The snapshot that restoredefaults(), changedlines() and the fallback in read() rely on.
    // Taken after a player's file is read, it would make the player's bindings the defaults.
    for (action& a : list) a.defaults = a.bindings;
}

void actions::restoredefaults() {
    changes++;
    for (action& a : list) a.bindings = a.defaults;
}

int32_t actions::presses(int32_t a) const {
    if (at(a) == nullptr || input::capturing()) return 0;
    const std::vector<binding>& bs = at(a)->bindings;
    // Bindings add up: two bound keys pressed in the same tick count as two presses.
    return std::accumulate(bs.begin(), bs.end(), 0,
                           [](int32_t n, const binding& b) { return n + inputpresses(b); });
}

bool actions::released(int32_t a) const {
    // An action is let go only when none of its inputs is held. With W and Up both bound, lifting
    // W while Up is down is no release.
    if (at(a) == nullptr || input::capturing() || down(a)) return false;
    const std::vector<binding>& bs = at(a)->bindings;
    return std::any_of(bs.begin(), bs.end(), inputreleased);
}

bool actions::down(int32_t a) const {
    if (at(a) == nullptr || input::capturing()) return false;
    const std::vector<binding>& bs = at(a)->bindings;
    return std::any_of(bs.begin(), bs.end(), inputdown);
}

float actions::value(int32_t a) const {
    if (at(a) == nullptr || input::capturing()) return 0;
    float best = 0;
    for (const binding& b : at(a)->bindings) {
        const float v = inputvalue(b);
        // The strongest input wins and nothing is summed. On a tie the earlier binding stays: left
        // at -1 listed before right at 1, both held, gives -1.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return std::min(1.0f, std::max(-1.0f, best));
}

void actions::capture(uint32_t kinds, int32_t pad) {
    // Unknown bits are dropped. If no kind is left, the latch is told to stop capturing instead of
    // waiting for something that cannot come.
    capturekinds = kinds & (BINDKEY | BINDMOUSE | BINDPAD | BINDAXIS | BINDWHEEL);
    capturepad = pad >= 0 && pad < input::MAXPADS ? pad : input::ANYPAD;
    // Remembered so captured() can pass over this tick, whose events still hold the press that
    // asked for the capture.
    capturefrom = input::current().tick;
    input::capture(capturekinds != 0);
}

void actions::cancelcapture() {
    capturekinds = 0;
    // The latch goes on reporting a capture until its next advance(), so the press just captured
    // does not also trigger an action in the same tick.
    input::capture(false);
}

// To be polled once a tick while capturing. Events come first, then axes, then the wheel, and a
// find ends the capture.
std::optional<binding> actions::captured() {
    const input::events& e = input::current();
    if (capturekinds == 0 || e.tick == capturefrom) return std::nullopt;
    std::optional<binding> got;
    // Events in the order they came: the first of a kind asked for wins
    int32_t next[5] = {0, 0, 0, 0, 0};
    for (int32_t i = 0; i < e.ordercount && !got; i++) {
        const input::eventkind kind = e.order[i];
        // The order list holds only kinds, so each kind needs its own position in its own list:
        // KEY, BUTTON, KEY reads keys[0], buttons[0], keys[1]. It must move on for unwanted events
        // too, or later ones would be read from the wrong place.
        const int32_t k = next[kind]++;
        if (kind == input::KEY && (capturekinds & BINDKEY) && e.keys[k].action == input::PRESS) {
            got = key(e.keys[k].key);
        } else if (kind == input::BUTTON && (capturekinds & BINDMOUSE) && e.buttons[k].down) {
            got = mouse(e.buttons[k].button);
        } else if (kind == input::PAD && (capturekinds & BINDPAD) && e.pads[k].down &&
                   (capturepad == input::ANYPAD || e.pads[k].pad == capturepad)) {
            // Bound to the pad asked for, not the one pressed: a capture from any pad makes a
            // binding that works on any pad.
            got = padbutton(e.pads[k].button, capturepad);
        }
    }
    // Sticks pushed past half their travel since the tick before; triggers, which rest at
    // -1, past half of theirs
    for (int32_t p = 0; p < input::MAXPADS && !got && (capturekinds & BINDAXIS); p++) {
        if (capturepad != input::ANYPAD && p != capturepad) continue;
        for (int32_t a = 0; a < input::PADAXES && !got; a++) {
            const bool trigger = a >= GAMEPAD_AXIS_LEFT_TRIGGER;
            const float now = input::gamepadaxis(p, a), was = input::gamepadaxisbefore(p, a);
            // A trigger runs from -1 to 1, so threshold 0 is its halfway point: going from -0.2 to
            // 0.1 is captured. A stick takes the direction it is pushed in and the usual
            // threshold.
            const binding b =
                trigger ? padaxis(a, 1, capturepad, 0) : padaxis(a, now < 0 ? -1 : 1, capturepad);
            // It must have crossed since the tick before, so a stick already held over when the
            // capture began is not taken.
            if (pushed(b, now) && !pushed(b, was)) got = b;
        }
    }
    if (!got && (capturekinds & BINDWHEEL)) {
        const Vector2 w = e.wheel;
        if (w.y != 0)
            got = wheel(w.y > 0 ? 1 : -1, 0);
        else if (w.x != 0)
            got = wheel(w.x > 0 ? 1 : -1, 1);
    }
    if (got) cancelcapture();
    return got;
}

std::string actions::write() const {
    std::string out;
    for (const std::string& l : writelines()) out.append(l).push_back('\n');
    return out;
}

std::vector<std::string> actions::writelines() const {
    std::vector<std::string> out;
    for (const action& a : list) {
        // A bare name is how an action without bindings is saved. Left out, it would get its
        // defaults back at the next start.
        if (a.bindings.empty()) out.push_back(a.name);
        std::transform(a.bindings.begin(), a.bindings.end(), std::back_inserter(out),
                       [&a](const binding& b) { return a.name + " " + inputtext(b); });
    }
    return out;
}

std::vector<std::string> actions::changedlines() const {
    std::vector<std::string> out;
    // Two bindings are the same when they are saved the same
    const auto same = [](const binding& x, const binding& y) { return inputtext(x) == inputtext(y); };
    for (const action& a : list) {
        // An action named in a file that was read is written even when it equals its defaults. The
        // comparison goes in order, so the same bindings in another order count as a change.
        if (!a.named &&
            std::equal(a.bindings.begin(), a.bindings.end(), a.defaults.begin(), a.defaults.end(), same))
            continue;
        if (a.bindings.empty()) out.push_back(a.name);
        std::transform(a.bindings.begin(), a.bindings.end(), std::back_inserter(out),
                       [&a](const binding& b) { return a.name + " " + inputtext(b); });
    }
    return out;
}

std::vector<std::string> actions::readlines(const std::vector<std::string>& lines) {
    std::string text;
    // Joined with newlines, so the line numbers in the errors are places in the list, counted from
    // 1.
    for (const std::string& l : lines) text.append(l).push_back('\n');
    return read(text);
}

// Only actions the text names are changed; the others keep their bindings. A bad line does not
// stop the reading, and the errors are both logged and returned.
std::vector<std::string> actions::read(const std::string& text) {
    changes++;
    std::vector<std::string> errors;
    std::vector<bool> seen(list.size(), false), bad(list.size(), false);
    size_t start = 0;
    for (int32_t line = 1; start <= text.size(); line++) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the text's end, and start then moves past the
        // size, which ends the loop.
        if (end == std::string::npos) end = text.size();
        const std::string l = trim(text.substr(start, end - start));
        start = end + 1;
        if (l.empty() || l[0] == '#') continue;
        // The name runs to the first blank, so an action's name must hold none to be read back.
        const size_t space = l.find_first_of(" \t");
        const std::string called = l.substr(0, space);
        const int32_t a = find(called);
        std::string why = "line " + std::to_string(line) + ": ";
        if (a == NONE) {
            errors.push_back(why.append("no action \"").append(called).append("\""));
            continue;
        }
        // Cleared at an action's first line only, so the lines replace its old bindings together:
        // "jump Space" and then "jump Pad A" leave jump with both.
        if (!seen[size_t(a)]) list[size_t(a)].bindings.clear();
        seen[size_t(a)] = true;
        list[size_t(a)].named = true;
        // A name alone leaves the action cleared, which is how the player keeps it unbound.
        if (space == std::string::npos) continue;
        const std::string input = trim(l.substr(space));
        const std::optional<binding> b = parseinput(input);
        if (!b) {
            errors.push_back(why.append("no input \"")
                                 .append(input)
                                 .append("\" for ")
                                 .append(called)
                                 .append(": its defaults kept"));
            // Only marked here, because later lines may still bind to this action. After the loop
            // its defaults replace everything read for it, good lines included.
            bad[size_t(a)] = true;
            continue;
        }
        bind(a, *b);
    }
    for (size_t a = 0; a < list.size(); a++)
        if (bad[a]) list[a].bindings = list[a].defaults;
    // The lines come from the player's file: escaped, so none can drive the terminal
    for (const std::string& e : errors) crier::error("bindings: %s", crier::printable(e).c_str());
    return errors;
}

}  // namespace orrery
