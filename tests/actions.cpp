// Actions: bindings and the latch's input against what each tick reads, names, text and capture
#include <crier/term>
#include <cstring>
#include <functional>
#include <orrery/actions>
#include <orrery/input>
#include <orrery/scenes/menus>
#include <orrery/scenes/widgets>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture.h"

namespace {

namespace input = orrery::input;
using orrery::binding;

// Feeds made-up keyboard, mouse and pad events to orrery's input state and checks what its actions
// and widgets make of them. Events go in through onkey(), onbutton() and onpad(), and count for
// nothing until input::advance() hands them to the next tick, so each step here feeds, advances,
// then reads. The input state is shared by the whole process, which is why the fixture resets it
// around each test. Bindings are compared through the text that write() gives, and captures
// through the binding that captured() returns.
constexpr int32_t SOUTH = GAMEPAD_BUTTON_RIGHT_FACE_DOWN;

// Shares its name with orrery::actions, so inside a test the bare name means this fixture and the
// class under test has to be written in full.
class actions : public ::testing::Test {
protected:
    void SetUp() override {
        input::reset();
        // The level is global, so TearDown() sets it to 6 again whatever a test did to it.
        crier::level.setvalue(-1);  // The errors read() says are checked as it returns them
    }
    // Runs after a failed ASSERT too, so keys left held or a level changed halfway through a test
    // do not reach the next one.
    void TearDown() override {
        input::reset();
        crier::level.setvalue(6);
    }
};

// A full reading of a connected pad: the buttons listed are held and the others are not. Presses
// come from the difference between two readings, so a tap takes two calls of onpad(), one with the
// button and one without. Positive x is right and positive y is down.
input::padstate pad(std::initializer_list<int32_t> held, float x = 0, float y = 0) {
    input::padstate p;
    p.connected = true;
    std::strcpy(p.name, "Test pad");
    for (int32_t b : held) p.buttons[b] = true;
    p.axes[GAMEPAD_AXIS_LEFT_X] = x;
    p.axes[GAMEPAD_AXIS_LEFT_Y] = y;
    // A trigger at rest reads -1, not 0. Left at 0, both would look half pulled, and a test that
    // waits for an axis could pick them up instead of the stick.
    p.axes[GAMEPAD_AXIS_LEFT_TRIGGER] = p.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] = -1;
    return p;
}

// Both events fall between the same two ticks, so the next tick counts a press and a release while
// the key is no longer down: presses 1, released true, down false, value 0.
void tap(int32_t key) {
    input::onkey(key, input::PRESS);
    input::onkey(key, input::RELEASE);
}

// What a tick reads of one action
struct reading {
    int32_t presses;
    bool released, down;
    float value;
};

// One step of a binding case. The steps of a case run in order on the same state, so a key pressed
// in one is still held in the next unless its feed lets it go.
struct tickcase {
    std::function<void()> feed;  // The input between the tick before and this one
    reading first, second;       // Of actions 0 and 1
};

// A row of the table: the bindings to start from and the ticks to play through them. An empty list
// leaves that action unbound, and it must then read as none throughout.
struct bindingcase {
    const char* what;
    std::vector<binding> first, second;  // Bound to actions 0 and 1
    std::vector<tickcase> ticks;
};

TEST_F(actions, eachtickreadswhatitsboundinputsdid) {
    using orrery::key;
    using orrery::padaxis;
    using orrery::padbutton;
    // What an action reads when nothing bound to it happened in the tick and nothing is held.
    const reading none{0, false, false, 0};
    const bindingcase cases[] = {
        {"two taps in one tick are two presses",
         {key(KEY_SPACE)},
         {},
         {{[] { tap(KEY_SPACE), tap(KEY_SPACE); }, {2, true, false, 0}, none}, {[] {}, none, none}}},
        {"a key held, then let go",
         {key(KEY_SPACE)},
         {},
         {{[] { input::onkey(KEY_SPACE, input::PRESS); }, {1, false, true, 1}, none},
          {[] { input::onkey(KEY_SPACE, input::REPEAT); }, {0, false, true, 1}, none},
          {[] { input::onkey(KEY_SPACE, input::RELEASE); }, {0, true, false, 0}, none}}},
        {"a tap and a press again in one tick: still held, not let go",
         {key(KEY_SPACE)},
         {},
         {{[] { tap(KEY_SPACE), input::onkey(KEY_SPACE, input::PRESS); }, {2, false, true, 1}, none}}},
        {"the same key on two actions reaches both",
         {key(KEY_SPACE)},
         {key(KEY_SPACE), key(KEY_ENTER)},
         {{[] { tap(KEY_SPACE); }, {1, true, false, 0}, {1, true, false, 0}},
          {[] { tap(KEY_ENTER); }, none, {1, true, false, 0}}}},
        {"one of two keys let go while the other is held: not let go",
         {key(KEY_LEFT), key(KEY_A)},
         {},
         {{[] { input::onkey(KEY_LEFT, input::PRESS), input::onkey(KEY_A, input::PRESS); },
           {2, false, true, 1},
           none},
          {[] { input::onkey(KEY_A, input::RELEASE); }, {0, false, true, 1}, none}}},
        {"a key and a stick on one axis: the larger wins",
         {key(KEY_LEFT, -1), key(KEY_RIGHT, 1), padaxis(GAMEPAD_AXIS_LEFT_X, 0)},
         {},
         {{[] { input::onpad(0, pad({}, -0.6f)); }, {1, false, true, -0.5f}, none},
          {[] { input::onkey(KEY_RIGHT, input::PRESS); }, {1, false, true, 1}, none},
          {[] { input::onkey(KEY_RIGHT, input::RELEASE), input::onpad(0, pad({}, 0.1f)); },
           {0, true, false, 0},
           none},
          {[] { input::onpad(0, pad({}, -1)), input::onkey(KEY_LEFT, input::PRESS); },
           {2, false, true, -1},
           none}}},
        {"a stick bound as a button each way",
         {padaxis(GAMEPAD_AXIS_LEFT_X, -1)},
         {padaxis(GAMEPAD_AXIS_LEFT_X, 1)},
         {{[] { input::onpad(0, pad({}, -0.8f)); }, {1, false, true, 0.75f}, none},
          {[] { input::onpad(0, pad({}, -0.9f)); }, {0, false, true, 0.875f}, none},
          {[] { input::onpad(0, pad({}, 0.6f)); }, {0, true, false, 0}, {1, false, true, 0.5f}},
          {[] { input::onpad(0, pad({}, 0.3f)); }, none, {0, true, false, 0.125f}}}},
        {"a pad disconnected while held lets go",
         {padbutton(SOUTH)},
         {},
         {{[] { input::onpad(2, pad({SOUTH})); }, {1, false, true, 1}, none},
          {[] { input::onpad(2, input::padstate{}); }, {0, true, false, 0}, none},
          {[] {}, none, none}}},
        {"a pad's button taps between two ticks",
         {padbutton(SOUTH)},
         {},
         {{[] {
               // Press, release, press, release in four readings before one advance: two presses,
               // and nothing held at the end. Comparing only the last reading with the tick before
               // would miss both.
               for (int i = 0; i < 2; i++) input::onpad(0, pad({SOUTH})), input::onpad(0, pad({}));
           },
           {2, true, false, 0},
           none}}},
        {"one pad's binding hears that pad only",
         {padbutton(SOUTH, 1)},
         {padbutton(SOUTH)},
         {{[] { input::onpad(0, pad({SOUTH})); }, none, {1, false, true, 1}},
          {[] { input::onpad(1, pad({SOUTH})); }, {1, false, true, 1}, {1, false, true, 1}}}},
        {"mouse buttons, with the sign they give",
         {orrery::mouse(MOUSE_BUTTON_RIGHT, -1)},
         {},
         {{[] {
               // Press, release and press again leave the button down: two presses, no release
               // reported, and a value of -1 from the binding's sign instead of 1.
               input::onbutton(MOUSE_BUTTON_RIGHT, true, {1, 1}),
                   input::onbutton(MOUSE_BUTTON_RIGHT, false, {1, 1});
               input::onbutton(MOUSE_BUTTON_RIGHT, true, {1, 1});
           },
           {2, false, true, -1},
           none}}},
    };
    for (const bindingcase& c : cases) {
        // Keys and sticks left held by the row before would otherwise count as held here.
        input::reset();
        orrery::actions a{"first", "second"};
        for (const binding& b : c.first) a.bind(0, b);
        for (const binding& b : c.second) a.bind(1, b);
        int32_t tick = 0;
        for (const tickcase& t : c.ticks) {
            t.feed();
            // Closes the span between ticks. Without it the reads below would still see the tick
            // before and miss what was just fed.
            input::advance();
            tick++;
            for (int32_t n = 0; n < 2; n++) {
                const reading& r = n == 0 ? t.first : t.second;
                // presses() counts each bound input apart: Left and A pressed in the same tick
                // give 2 though they serve one action.
                EXPECT_EQ(a.presses(n), r.presses) << c.what << ", tick " << tick << ", action " << n;
                EXPECT_EQ(a.pressed(n), r.presses > 0) << c.what << ", tick " << tick << ", action " << n;
                // released() is about the action, not the input: it is true when the tick ends
                // with nothing bound to the action held, after something was held or tapped.
                EXPECT_EQ(a.released(n), r.released) << c.what << ", tick " << tick << ", action " << n;
                EXPECT_EQ(a.down(n), r.down) << c.what << ", tick " << tick << ", action " << n;
                // value() may be non-zero while down() is false: a stick that falls back from 0.6
                // to 0.3 releases the action but still reads (0.3 - 0.2) / 0.8 = 0.125. When
                // several inputs give a value the one furthest from 0 wins, so Right's 1 beats a
                // stick at -0.5.
                EXPECT_FLOAT_EQ(a.value(n), r.value) << c.what << ", tick " << tick << ", action " << n;
            }
        }
    }
}

// A game's own enum numbers the actions, in the order they were named
enum control : int32_t { MOVE, JUMP, PAUSE };

// The numbers follow the order of the names, so the enum and the list must be kept in step. bind()
// returns another action that already has the input, or NONE; it is a report, and the binding is
// made either way.
TEST_F(actions, anenumnumberstheactionsandconflictsarereported) {
    orrery::actions a{"move", "jump", "pause"};
    EXPECT_EQ(a.count(), 3);
    EXPECT_EQ(a.find("jump"), JUMP);
    EXPECT_EQ(a.find("fly"), orrery::actions::NONE);
    EXPECT_EQ(a.name(PAUSE), "pause");
    // A number out of range gives an empty name instead of an error.
    EXPECT_EQ(a.name(7), "");
    EXPECT_EQ(a.add("jump"), JUMP) << "a name taken keeps its number";
    // The next free number, one past PAUSE, so an action added while running has no enumerator.
    EXPECT_EQ(a.add("fly"), 3);
    EXPECT_EQ(a.bind(JUMP, orrery::key(KEY_SPACE)), orrery::actions::NONE);
    EXPECT_EQ(a.bind(JUMP, orrery::key(KEY_SPACE)), orrery::actions::NONE) << "not added twice";
    EXPECT_EQ(a.bindings(JUMP).size(), 1u);
    // Space now belongs to both actions, which the bound() check below depends on.
    EXPECT_EQ(a.bind(PAUSE, orrery::key(KEY_SPACE)), JUMP) << "already jump's";
    EXPECT_EQ(a.bind(JUMP, orrery::padbutton(SOUTH)), orrery::actions::NONE);
    // JUMP's binding takes any pad, so it overlaps one for the third pad alone (index 2). The two
    // count as a conflict though they are not equal.
    EXPECT_EQ(a.bind(MOVE, orrery::padbutton(SOUTH, 2)), JUMP) << "any pad meets each pad";
    // The second argument is the action to leave out of the search. Both have Space, so leaving
    // out JUMP finds PAUSE; once PAUSE is unbound the same question gives NONE.
    EXPECT_EQ(a.bound(orrery::key(KEY_SPACE), JUMP), PAUSE);
    EXPECT_TRUE(a.unbind(PAUSE, orrery::key(KEY_SPACE)));
    // The first call removed it, so there is nothing left to remove and the result is false.
    EXPECT_FALSE(a.unbind(PAUSE, orrery::key(KEY_SPACE)));
    EXPECT_EQ(a.bound(orrery::key(KEY_SPACE), JUMP), orrery::actions::NONE);
    // Numbers outside the list bind nothing and read as nothing, on either side of the range, so a
    // caller need not check them first.
    EXPECT_EQ(a.bind(42, orrery::key(KEY_A)), orrery::actions::NONE);
    EXPECT_EQ(a.presses(42) + a.presses(-1), 0);
    EXPECT_FALSE(a.down(-1));
    EXPECT_EQ(a.value(42), 0);
}

// inputname() gives what a menu shows and inputtext() what a file keeps. The text adds what the
// name leaves out: the sign, a threshold other than the default, and "Pad" for a pad's input, so
// that the pad's A and the key A stay apart.
TEST_F(actions, inputshavedisplaynamesthatreadback) {
    using orrery::padaxis;
    struct {
        binding b;
        const char* name;
        const char* text;
    } const cases[] = {
        {orrery::key(KEY_SPACE), "Space", "Space"},
        {orrery::key(KEY_LEFT_SHIFT), "Left Shift", "Left Shift"},
        {orrery::key(KEY_A), "A", "A"},
        {orrery::key(KEY_LEFT, -1), "Left", "-Left"},
        {orrery::key(KEY_KP_ENTER), "Keypad Enter", "Keypad Enter"},
        {orrery::key(400), "Key 400", "Key 400"},
        {orrery::mouse(MOUSE_BUTTON_LEFT), "Mouse Left", "Mouse Left"},
        {orrery::padbutton(SOUTH), "A", "Pad A"},
        {orrery::padbutton(GAMEPAD_BUTTON_MIDDLE_RIGHT, 1), "Pad 2 Start", "Pad 2 Start"},
        {orrery::padbutton(GAMEPAD_BUTTON_LEFT_FACE_UP), "D-pad ↑", "Pad D-pad ↑"},
        {orrery::padbutton(GAMEPAD_BUTTON_UNKNOWN), "Button 0", "Pad Button 0"},
        {padaxis(GAMEPAD_AXIS_LEFT_X, -1), "Left stick ←", "Pad Left stick ←"},
        {padaxis(GAMEPAD_AXIS_LEFT_Y, 1, 3), "Pad 4 Left stick ↓", "Pad 4 Left stick ↓"},
        {padaxis(GAMEPAD_AXIS_RIGHT_X, 0), "Right stick X", "Pad Right stick X"},
        {padaxis(GAMEPAD_AXIS_RIGHT_TRIGGER, 1, input::ANYPAD, 0), "Right trigger",
         "Pad Right trigger past 0"},
        {padaxis(GAMEPAD_AXIS_LEFT_X, 1, input::ANYPAD, 0.25f, -1), "Left stick →",
         "-Pad Left stick → past 0.25"},
        // Six digits of %g would read back as another float
        {padaxis(GAMEPAD_AXIS_LEFT_Y, 1, input::ANYPAD, 0.1234567f), "Left stick ↓",
         "Pad Left stick ↓ past 0.1234567"},
        {orrery::wheel(1), "Wheel ↑", "Wheel ↑"},
        {orrery::wheel(-1, 1), "Wheel ←", "Wheel ←"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orrery::inputname(c.b), c.name);
        EXPECT_EQ(orrery::inputtext(c.b), c.text);
        // Pads are numbered from 1 in text and from 0 in code: "Pad 2 Start" must come back as pad
        // 1, and text with no number as any pad.
        const std::optional<binding> back = orrery::parseinput(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_TRUE(back->sameinput(c.b) && back->pad == c.b.pad) << c.text;
        EXPECT_EQ(back->sign, c.b.sign) << c.text;
        // An exact comparison of floats on purpose: the text must carry enough digits to give back
        // the same number.
        EXPECT_EQ(back->threshold, c.b.threshold) << c.text;
    }
    // Each is close to a valid input but must be refused whole, not read in part. Pad 4 is
    // accepted above and Pad 5 is not; Key 400 is, Key 512 is not; and a "past" is only for axes,
    // so Space cannot take one.
    for (const char* bad :
         {"", "Spacebar", "Pad Space", "Pad 5 A", "Pad 2", "Key 512", "Key -1", "Key 1x", "Left stick ← past",
          "Left stick ← past soon", "Space past 0.2", "Pad Wheel ↑", "-", "Button 3"})
        EXPECT_FALSE(orrery::parseinput(bad).has_value()) << bad;
}

// An action with several bindings takes a line for each, in the order they were bound. One with
// none still gets its bare name, so reading the file back can tell "bound to nothing" from "not
// mentioned".
TEST_F(actions, bindingsgotoandfromtextonelineperbinding) {
    orrery::actions a{"move", "jump", "pause"};
    a.bind(MOVE, orrery::key(KEY_LEFT, -1));
    a.bind(MOVE, orrery::padaxis(GAMEPAD_AXIS_LEFT_X, 0));
    a.bind(JUMP, orrery::key(KEY_SPACE));
    a.bind(JUMP, orrery::padbutton(SOUTH));
    // Marks the bindings made so far as the defaults, so it has to come after them and before
    // read(), or restoredefaults() below would have nothing to go back to.
    a.keepdefaults();
    const std::string text = a.write();
    EXPECT_EQ(text, "move -Left\nmove Pad Left stick X\njump Space\njump Pad A\npause\n");
    orrery::actions b{"move", "jump", "pause"};
    // b has the names but no bindings, so whatever it writes next came from the text alone.
    EXPECT_TRUE(b.read(text).empty());
    EXPECT_EQ(b.write(), text);

    // A file from a player: jump on Enter, pause on Escape, move left as it was
    const std::vector<std::string> errors = a.read("# saved\n\njump Enter\r\npause Escape\n");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(a.write(), "move -Left\nmove Pad Left stick X\njump Enter\npause Escape\n");
    // Goes back to what keepdefaults() stored: jump gets both Space and the pad's A again, and
    // pause loses Escape.
    a.restoredefaults();
    EXPECT_EQ(a.write(), text);
}

// A menu's rebinding: the new input replaces the bindings from its own side alone, and leaves
// the action that had it
TEST_F(actions, arebindreplacesitssideandtakestheinputfromtheother) {
    const struct {
        const char* name;
        orrery::binding input;
        const char* after;  // write() once rebound to jump
        int32_t other;
    } cases[] = {
        {"a key: the keys and the mouse go, the pad stays", orrery::key(KEY_J),
         "move -Left\njump Pad A\njump J\n", orrery::actions::NONE},
        {"a pad button: the pad's go, the keys stay", orrery::padbutton(GAMEPAD_BUTTON_RIGHT_FACE_LEFT),
         "move -Left\njump Space\njump Mouse Left\njump Pad X\n", orrery::actions::NONE},
        {"a stick: a pad's too", orrery::padaxis(GAMEPAD_AXIS_LEFT_Y, -1),
         "move -Left\njump Space\njump Mouse Left\njump Pad Left stick ↑\n", orrery::actions::NONE},
        {"move's key: taken from move", orrery::key(KEY_LEFT), "move\njump Pad A\njump Left\n", MOVE},
    };
    // Built anew for each case, since a rebind changes both the action it is given and the one it
    // takes from.
    for (const auto& c : cases) {
        orrery::actions a{"move", "jump"};
        a.bind(MOVE, orrery::key(KEY_LEFT, -1));
        a.bind(JUMP, orrery::key(KEY_SPACE));
        a.bind(JUMP, orrery::mouse(MOUSE_BUTTON_LEFT));
        a.bind(JUMP, orrery::padbutton(SOUTH));
        // Returns the action that lost the input, which a menu can name to the player. For Left
        // that is MOVE, although MOVE had it with sign -1 and the new binding has +1: the sign
        // does not make it another input.
        EXPECT_EQ(a.rebind(JUMP, c.input), c.other) << c.name;
        EXPECT_EQ(a.write(), c.after) << c.name;
    }
    // An action number out of range and a binding with no input are both refused, and the list
    // stays as it was.
    orrery::actions a{"move"};
    EXPECT_EQ(a.rebind(7, orrery::key(KEY_J)), orrery::actions::NONE) << "no such action";
    EXPECT_EQ(a.rebind(MOVE, orrery::binding{}), orrery::actions::NONE) << "no input";
    EXPECT_EQ(a.write(), "move\n");
}

// A settings list keeps the same lines, one entry each, and reads them back the same way
TEST_F(actions, thelinesofalistarethelinesofthetext) {
    orrery::actions a{"move", "jump", "pause"};
    a.bind(MOVE, orrery::key(KEY_LEFT, -1));
    a.bind(JUMP, orrery::key(KEY_SPACE));
    a.bind(JUMP, orrery::padbutton(SOUTH));
    // These become a's defaults; b below is given none, which is why its move ends up with no
    // binding when the lines leave it out.
    a.keepdefaults();
    const std::vector<std::string> lines{"move -Left", "jump Space", "jump Pad A", "pause"};
    EXPECT_EQ(a.writelines(), lines);
    orrery::actions b{"move", "jump", "pause"};
    // Comments and empty entries are skipped here as they are in a file.
    EXPECT_TRUE(b.readlines({"# mine", "jump Enter", "pause Escape", ""}).empty());
    EXPECT_EQ(b.write(), "move\njump Enter\npause Escape\n");
    // The lines replace what b had instead of adding to it: jump loses Enter and gets Space and
    // the pad's A.
    EXPECT_TRUE(b.readlines(lines).empty());
    EXPECT_EQ(b.writelines(), lines);
    // Entry numbers are the lines of its errors
    const std::vector<std::string> errors = b.readlines({"jump Space", "fly Up"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "line 2: no action \"fly\"");
}

TEST_F(actions, anunknownnameinafileisanerrorandthedefault) {
    orrery::actions a{"move", "jump"};
    a.bind(JUMP, orrery::key(KEY_SPACE));
    a.keepdefaults();
    const std::vector<std::string> errors =
        a.read("fly Space\njump Enter\njump Hyperspace\nmove Pad 9 A\nmove Up\n");
    // fly counts once, and the valid lines add nothing, so five lines give three errors, in the
    // order of the file.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "line 1: no action \"fly\"");
    EXPECT_EQ(errors[1], "line 3: no input \"Hyperspace\" for jump: its defaults kept");
    EXPECT_EQ(errors[2], "line 4: no input \"Pad 9 A\" for move: its defaults kept");
    EXPECT_EQ(a.write(), "move\njump Space\n") << "move's default is no binding at all";
    // Nothing a file holds brings it down
    const std::string junk[] = {std::string(10000, 'x'),
                                std::string("jump \0 Space", 12),
                                "\n\n\n",
                                " jump",
                                "jump    -",
                                "jump - past 1",
                                "jump Pad ",
                                "\xff\xfe jump"};
    for (const std::string& j : junk) {
        // The result is not looked at: the point is only that long, broken or non-text input
        // returns. The entry with a zero byte is built with its length of 12, since a plain
        // literal would end at the zero.
        a.read(j);
        a.restoredefaults();
    }
}

// What a settings list keeps of bindings nobody changed is nothing; of those the player
// changed, their lines, which read over the defaults give the same bindings back
TEST_F(actions, onlywhattheplayerchangedissaved) {
    // Makes the same actions with the same defaults each time, as a game does at every start, so b
    // and c stand for later runs.
    const auto game = [] {
        orrery::actions a{"move", "jump", "pause"};
        a.bind(MOVE, orrery::key(KEY_LEFT, -1));
        a.bind(MOVE, orrery::padaxis(GAMEPAD_AXIS_LEFT_X, -1));
        a.bind(JUMP, orrery::key(KEY_SPACE));
        a.bind(PAUSE, orrery::key(KEY_P));
        // changedlines() compares with this point, so the bindings above count as unchanged.
        a.keepdefaults();
        return a;
    };
    orrery::actions a = game();
    EXPECT_TRUE(a.changedlines().empty()) << "nothing rebound, nothing written";
    a.rebind(JUMP, orrery::key(KEY_W));
    // An action cleared of its bindings differs from its defaults too, and is saved as the bare
    // name. Left out, it would get P back at the next start.
    a.clearbindings(PAUSE);
    const std::vector<std::string> changed{"jump W", "pause"};
    EXPECT_EQ(a.changedlines(), changed);
    orrery::actions b = game();
    // Only jump and pause are in the lines; move keeps the defaults that game() gave b, so the two
    // end up equal.
    EXPECT_TRUE(b.readlines(a.changedlines()).empty());
    EXPECT_EQ(b.writelines(), a.writelines());
    // Set back to its defaults, an action is left out again
    a.rebind(JUMP, orrery::key(KEY_SPACE));
    a.bind(PAUSE, orrery::key(KEY_P));
    EXPECT_TRUE(a.changedlines().empty());
    // But what a player wrote in the file stays, defaults or not
    orrery::actions c = game();
    // jump Space is the same as the default but is kept, because it was read from a file. move was
    // not in the lines, so it is not written.
    EXPECT_TRUE(c.readlines({"jump Space", "pause Q"}).empty());
    const std::vector<std::string> written{"jump Space", "pause Q"};
    EXPECT_EQ(c.changedlines(), written);
}

// A settings file's line is the player's text: its error line reaches the terminal escaped,
// so a name in it cannot retitle the window or forge a line of its own
TEST_F(actions, alineofthefileisescapedinitserror) {
    orrery::actions a{"move", "jump"};
    // The fixture silences messages, but here the printed text is what is tested, so the level
    // goes up for this test.
    crier::level.setvalue(6);
    std::vector<std::string> errors;
    std::string said;
    {
        // The capture lasts as long as this object, so the text is copied to said before the block
        // ends. The literal below is split before B because \x07B would be read as one longer hex
        // escape.
        capturedstdout out;
        errors = a.read(
            "A\x1b]0;FORGED\x07"
            "B\njump \x1b[2J\n");
        said = out.text();
    }
    ASSERT_EQ(errors.size(), 2u);
    // The terminal's control sequences must not come through as raw bytes, neither the one for the
    // title nor the one that clears the screen.
    EXPECT_EQ(said.find("\x1b]"), std::string::npos) << said;
    EXPECT_EQ(said.find("\x1b[2J"), std::string::npos) << said;
    EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
    // The escaped form stays readable, so the player can still find the line in the file.
    EXPECT_NE(said.find("no action \"A\\x1b]0;FORGED\\x07B\""), std::string::npos) << said;
    EXPECT_NE(said.find("]0;FORGED"), std::string::npos) << said;
}

// capture() names the kinds of input to wait for, as bits, and which pad to listen to. With any
// pad, the binding is for any pad as well ("Pad A" though pad index 1 pressed it); with pad 1
// given, it is for that pad alone ("Pad 2 A").
TEST_F(actions, capturetakesthenextinputofthekindsasked) {
    orrery::actions a{"jump"};
    struct {
        const char* what;
        uint32_t kinds;
        int32_t pad;
        std::function<void()> feed;
        const char* got;  // nullptr: nothing yet
    } const cases[] = {
        {"a key", orrery::BINDKEY, input::ANYPAD, [] { tap(KEY_SPACE); }, "Space"},
        {"the first key of two", orrery::BINDKEY, input::ANYPAD, [] { tap(KEY_ENTER), tap(KEY_A); }, "Enter"},
        {"a release alone is no input", orrery::BINDKEY, input::ANYPAD,
         [] { input::onkey(KEY_SPACE, input::RELEASE); }, nullptr},
        {"a key while pad buttons are asked for", orrery::BINDPAD, input::ANYPAD, [] { tap(KEY_SPACE); },
         nullptr},
        {"a pad button", orrery::BINDPAD | orrery::BINDKEY, input::ANYPAD,
         [] { input::onpad(1, pad({SOUTH})); }, "Pad A"},
        {"one pad's button", orrery::BINDPAD, 1, [] { input::onpad(1, pad({SOUTH})); }, "Pad 2 A"},
        {"another pad's button", orrery::BINDPAD, 1, [] { input::onpad(0, pad({SOUTH})); }, nullptr},
        {"a stick past half its travel", orrery::BINDAXIS, input::ANYPAD,
         [] { input::onpad(0, pad({}, 0, -0.7f)); }, "Pad Left stick ↑"},
        {"a stick short of half", orrery::BINDAXIS, input::ANYPAD, [] { input::onpad(0, pad({}, 0, -0.5f)); },
         nullptr},
        {"a mouse button", orrery::BINDMOUSE, input::ANYPAD,
         [] {
             input::onbutton(MOUSE_BUTTON_RIGHT, true, {0, 0});
         },
         "Mouse Right"},
    };
    // The tick that asks is not taken: the Enter that pressed a rebind button, say
    tap(KEY_ENTER);
    // Enter is already part of this tick when capture() is called, so captured() must find nothing
    // until a later one.
    input::advance();
    a.capture(orrery::BINDKEY);
    EXPECT_FALSE(a.captured().has_value());
    a.cancelcapture();
    for (const auto& c : cases) {
        // Ends whatever the case before left held, and the advance gives capture() a tick with no
        // input in it to start from.
        input::reset();
        input::advance();
        a.capture(c.kinds, c.pad);
        EXPECT_TRUE(a.capturing()) << c.what;
        EXPECT_TRUE(input::capturing()) << c.what;
        c.feed();
        input::advance();
        const std::optional<binding> got = a.captured();
        // The input was not of the kind or pad asked for, so the capture goes on waiting. It has
        // to be cancelled here, or it would run on into the next case.
        if (c.got == nullptr) {
            EXPECT_FALSE(got.has_value()) << c.what;
            EXPECT_TRUE(a.capturing()) << c.what;
            a.cancelcapture();
            input::advance();
            EXPECT_FALSE(input::capturing()) << c.what;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.what;
        EXPECT_EQ(orrery::inputtext(*got), c.got) << c.what;
        EXPECT_FALSE(a.capturing()) << c.what;
        // Two states with different ends: the actions stop capturing as soon as captured() hands
        // over the binding, but the input stays withheld until the next advance. Otherwise the
        // same press would also act on a widget that ticks later.
        EXPECT_TRUE(input::capturing()) << c.what << ": to the end of the tick";
        input::advance();
        EXPECT_FALSE(input::capturing()) << c.what;
    }
}

// A focused button: Space and the pad's south button press it, but not while a capture is on
TEST_F(actions, nowidgettakestheinputacapturewaitsfor) {
    orrery::nodes::focus ring;
    orrery::nodes::button rebind{nullptr, 10, 10, 100, 40, "Rebind"};
    orrery::nodes::button other{nullptr, 10, 60, 100, 40, "Other"};
    rebind.group = other.group = &ring;
    int32_t clicks = 0;
    rebind.onclick = [&clicks] { clicks++; };
    rebind.boot();
    other.boot();
    ring.current = &rebind;
    // Advances once and then ticks both buttons, so they see the same input, as widgets of one
    // scene would.
    const auto tick = [&] {
        input::advance();
        rebind.tick();
        other.tick();
    };
    orrery::actions a{"jump"};
    a.bind(0, orrery::key(KEY_SPACE));
    tap(KEY_SPACE);
    tick();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(a.presses(0), 1);
    // A press and a release before one tick, which the focused button takes as a single click.
    input::onpad(0, pad({SOUTH}));
    input::onpad(0, pad({}));
    tick();
    EXPECT_EQ(clicks, 2) << "the south face button activates";

    a.capture(orrery::BINDKEY | orrery::BINDPAD);
    // captured() is not called in this loop, so the capture stays on through all five inputs. Each
    // would otherwise do something: Space, Enter and the south button click, Tab and the D-pad
    // move the focus.
    for (const std::function<void()>& feed : std::vector<std::function<void()>>{
             [] { tap(KEY_SPACE); }, [] { tap(KEY_ENTER); }, [] { tap(KEY_TAB); },
             [] { input::onpad(0, pad({SOUTH})), input::onpad(0, pad({})); },
             [] { input::onpad(0, pad({GAMEPAD_BUTTON_LEFT_FACE_DOWN})), input::onpad(0, pad({})); }}) {
        feed();
        tick();
        EXPECT_EQ(a.presses(0), 0) << "actions read nothing while capturing";
    }
    EXPECT_EQ(clicks, 2) << "nothing activated while capturing";
    EXPECT_EQ(ring.current, &rebind) << "nor did the focus move";
    tap(KEY_SPACE);
    input::advance();
    // Taking the result first is the harder order: the capture is over for the actions, yet the
    // buttons that tick after it must still not see this Space.
    const std::optional<binding> got = a.captured();  // Before the widgets tick, as a menu may
    rebind.tick();
    other.tick();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(orrery::inputname(*got), "Space");
    EXPECT_EQ(clicks, 2) << "the Space that was captured is not a click as well";
    EXPECT_EQ(a.presses(0), 0) << "nor a jump";
    tap(KEY_SPACE);
    tick();
    EXPECT_EQ(clicks, 3) << "once the capture is over, Space clicks again";
    EXPECT_EQ(a.presses(0), 1);
    rebind.exit();
    other.exit();
}

// A copy takes the bindings but not the capture, which stays with the one that asked. When that
// one is destroyed at the end of the block while still waiting, its hold on the input has to end
// too.
TEST_F(actions, acopycapturesnothingandonegoneendsitscapture) {
    {
        orrery::actions a{"jump"};
        a.bind(0, orrery::key(KEY_SPACE));
        a.capture(orrery::BINDKEY);
        const orrery::actions copy = a;
        EXPECT_FALSE(copy.capturing());
        EXPECT_EQ(copy.bindings(0).size(), 1u);
        EXPECT_TRUE(a.capturing());
    }
    // The hold is let go at an advance, not at once, so the check comes after one.
    input::advance();
    EXPECT_FALSE(input::capturing()) << "the widgets take their input again";
}

// The cases are one long sequence: each starts from the focus and stick position the one before
// left, so their order matters. With nothing focused, the first move goes to the first button.
TEST_F(actions, thefocusmoveswiththedpadandtheleftstick) {
    orrery::nodes::focus ring;
    orrery::nodes::button one{nullptr, 10, 10, 100, 40, "One"}, two{nullptr, 10, 60, 100, 40, "Two"},
        three{nullptr, 10, 110, 100, 40, "Three"};
    orrery::nodes::button* all[] = {&one, &two, &three};
    // The buttons join the ring in the order they boot, and the steps below go by that order: down
    // and right go forward, up and left go back.
    for (orrery::nodes::button* b : all) {
        b->group = &ring;
        b->boot();
    }
    struct {
        const char* what;
        std::vector<input::padstate> readings;
        orrery::nodes::button* focused;
    } const cases[] = {
        {"D-pad down", {pad({GAMEPAD_BUTTON_LEFT_FACE_DOWN}), pad({})}, &one},
        {"D-pad right twice",
         {pad({GAMEPAD_BUTTON_LEFT_FACE_RIGHT}), pad({}), pad({GAMEPAD_BUTTON_LEFT_FACE_RIGHT})},
         &three},
        {"D-pad up", {pad({}), pad({GAMEPAD_BUTTON_LEFT_FACE_UP})}, &two},
        {"the stick pushed down", {pad({}, 0, 0.9f)}, &three},
        {"held there: no more", {pad({}, 0, 0.9f)}, &three},
        {"back to the centre, then up", {pad({}, 0, 0)}, &three},
        {"up", {pad({}, 0, -0.9f)}, &two},
        {"left, from up", {pad({}, -0.9f, -0.9f)}, &one},
    };
    for (const auto& c : cases) {
        // All readings go in before one advance, so two presses of the D-pad in a tick move the
        // focus two steps, from one to three.
        for (const input::padstate& r : c.readings) input::onpad(0, r);
        input::advance();
        for (orrery::nodes::button* b : all) b->tick();
        // A stick moves the focus once per push. Held at 0.9 it does nothing more, and it has to
        // come back to the centre or turn another way: left, with up still held, takes one more
        // step back, from two to one.
        EXPECT_EQ(ring.current, c.focused) << c.what;
    }
    for (orrery::nodes::button* b : all) b->exit();
}

}  // namespace

// A controls menu's rows in a group that owns their focus: a row rebinds its action by capture,
// takes the input from the action that had it, and cancels on Escape or a pad's Back
TEST_F(actions, acontrolrowrebindsbycaptureandcancels) {
    orrery::actions a{"jump", "fire"};
    a.bind(0, orrery::key(KEY_SPACE));
    a.bind(1, orrery::key(KEY_F));
    a.keepdefaults();
    orrery::nodes::focusgroup menu;
    orrery::nodes::controlrow rows[2];
    orrery::nodes::label status;
    std::vector<std::string> said;
    for (int32_t i = 0; i < 2; i++) {
        orrery::nodes::controlrow& r = rows[i];
        r.controls = &a;
        r.status = &status;
        r.action = i;
        r.kinds = orrery::BINDKEY | orrery::BINDPAD;  // A click is then a click, not a binding
        r.rebind = orrery::nodes::button(nullptr, 200, 10 + 50 * float(i), 80, 40, "Rebind");
        // i is copied into the callbacks, since the loop variable is gone by the time they run;
        // said is taken by reference and must outlive the rows' use of it.
        r.oncapture = [&said, i] { said.push_back("capture " + std::to_string(i)); };
        r.onbind = [&said, i](const binding& b, int32_t from) {
            said.push_back("bind " + std::to_string(i) + " " + orrery::inputname(b) + " from " +
                           std::to_string(from));
        };
        r.oncancel = [&said] { said.emplace_back("cancel"); };
        menu.nodes.push_back(&r);
    }
    // Everything above must be set first: boot() hands the rows the group's ring and fills in
    // their labels, which are checked next.
    menu.boot();
    EXPECT_EQ(rows[0].name.content, "jump");
    EXPECT_EQ(rows[0].bound.content, "Space");
    EXPECT_EQ(rows[1].bound.content, "F");
    EXPECT_EQ(rows[0].rebind.group, &menu.ring) << "the group's ring, wired by nobody";
    EXPECT_EQ(rows[1].rebind.group, &menu.ring);
    const auto tick = [&] {
        input::advance();
        menu.tick();
    };
    menu.ring.current = &rows[0].rebind;
    // Enter presses the focused Rebind button and starts the capture. F has to come in a later
    // tick, as the one that starts a capture is not taken.
    tap(KEY_ENTER);
    tick();
    EXPECT_TRUE(rows[0].capturing());
    EXPECT_EQ(status.content, "Press an input for jump (Escape: cancel)");
    tap(KEY_F);
    tick();
    EXPECT_FALSE(rows[0].capturing());
    EXPECT_EQ(rows[0].bound.content, "F");
    EXPECT_EQ(a.bindings(1).size(), 0u) << "F was taken from fire";
    // Row 1 did nothing itself: the row shows what its action is bound to now, not what it last
    // set.
    EXPECT_EQ(rows[1].bound.content, "") << "the row of the action it was taken from shows it gone";
    EXPECT_EQ(status.content, "F is jump, no longer fire");
    // Cancelled by Escape, and by a pad's Back: the bindings stay
    tap(KEY_ENTER);
    tick();
    tap(KEY_ESCAPE);
    tick();
    EXPECT_EQ(status.content, "Cancelled");
    tap(KEY_ENTER);
    tick();
    // BINDPAD is among the kinds asked for, so this press could have been taken as a binding; Back
    // cancels instead.
    input::onpad(0, pad({GAMEPAD_BUTTON_MIDDLE_LEFT}));
    input::onpad(0, pad({}));
    tick();
    EXPECT_EQ(rows[0].bound.content, "F");
    // Bindings changed by the game, not a row: every row shows them at its next tick
    a.restoredefaults();
    tick();
    EXPECT_EQ(rows[0].bound.content, "Space");
    EXPECT_EQ(rows[1].bound.content, "F");
    // One row captures at a time, and a row's exit ends its capture
    tap(KEY_ENTER);
    tick();
    menu.ring.current = &rows[1].rebind;
    // Row 1's button covers x 200 to 280 and y 60 to 100, so a click at 220, 80 lands on it while
    // row 0 is still waiting for an input. The left button is free to click because BINDMOUSE was
    // not asked for.
    input::onbutton(MOUSE_BUTTON_LEFT, true, {220, 80});
    input::onbutton(MOUSE_BUTTON_LEFT, false, {220, 80});
    tick();
    EXPECT_FALSE(rows[0].capturing());
    EXPECT_TRUE(rows[1].capturing());
    // Row 1 is still capturing here, so leaving the menu must end that too, or the actions would
    // stay deaf after it closed.
    menu.exit();
    EXPECT_FALSE(a.capturing());
    // The two cancels are Escape and Back. Row 0 losing its capture to row 1, and row 1 ending by
    // exit, log none, so oncancel stands for the player's own cancel only.
    EXPECT_EQ(said, (std::vector<std::string>{"capture 0", "bind 0 F from 1", "capture 0", "cancel",
                                              "capture 0", "cancel", "capture 0", "capture 1"}));
}
