// The widgets: clicks, hover, focus and keys fed through the input latch, text editing,
// the slider's numbers, bad input, and each state's pixels on real raylib
#include <raylib.h>
#include <raymath.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <orrery/input>
#include <orrery/scenes/group>
#include <orrery/scenes/scene>
#include <orrery/scenes/widgets>
#include <string>
#include <utility>
#include <vector>

#include "allocations.h"
#include "window.h"

namespace {

using orrery::nodes::booleanbutton;
using orrery::nodes::button;
using orrery::nodes::checkbox;
using orrery::nodes::label;
using orrery::nodes::slider;
using orrery::nodes::textinput;
namespace input = orrery::input;

// Fed into fields a game could set from a bad division, to see that sizes and slider numbers
// survive them.
const float fnan = std::numeric_limits<float>::quiet_NaN();
const float finf = std::numeric_limits<float>::infinity();

// One input event, as the window's callbacks would report it
struct feed {
    enum kind { PRESS, RELEASE, KEY, KEYUP, REPEAT, CHAR } what;
    float x = 0, y = 0;  // PRESS, RELEASE
    int32_t code = 0;    // KEY, KEYUP, REPEAT: the key; CHAR: the code point
};
feed press(float x, float y) { return {feed::PRESS, x, y, 0}; }
feed release(float x, float y) { return {feed::RELEASE, x, y, 0}; }
feed key(int32_t k) { return {feed::KEY, 0, 0, k}; }
feed keyup(int32_t k) { return {feed::KEYUP, 0, 0, k}; }
feed repeat(int32_t k) { return {feed::REPEAT, 0, 0, k}; }
feed typed(int32_t cp) { return {feed::CHAR, 0, 0, cp}; }

// Latches the events for one tick, then ticks every node once, in order
void tick(std::initializer_list<orrery::nodes::node*> nodes, const std::vector<feed>& events) {
    for (const feed& e : events) {
        switch (e.what) {
            case feed::PRESS:
            case feed::RELEASE:
                // The position travels with the event and is separate from where the pointer
                // stands. Tests that need hovering or dragging call movepointer() as well.
                input::onbutton(MOUSE_BUTTON_LEFT, e.what == feed::PRESS, {e.x, e.y});
                break;
            case feed::KEY:
                input::onkey(e.code, input::PRESS);
                break;
            case feed::KEYUP:
                input::onkey(e.code, input::RELEASE);
                break;
            case feed::REPEAT:
                input::onkey(e.code, input::REPEAT);
                break;
            case feed::CHAR:
                input::onchar(static_cast<uint32_t>(e.code));
                break;
        }
    }
    // Events become visible to the nodes at this call, so it has to come after the feeding and
    // before the ticks. Events a test feeds by hand before calling tick() fall into the same tick.
    input::advance();
    for (orrery::nodes::node* n : nodes) n->tick();
}

class widgets : public windowed {
protected:
    void SetUp() override {
        // The latch is shared by the whole process. Without a reset on both sides of a test, a key
        // or button left down, such as a Shift without its release, would carry over into the next
        // one.
        input::reset();
        movepointer(390, 290);  // Over none of them
    }
    void TearDown() override { input::reset(); }
};

// Presses and releases, tick by tick, on a button at (20, 20) 100 x 40
struct clickcase {
    const char* name;
    std::vector<std::vector<feed>> ticks;
    // Also the number of toggles and checks expected, since the three kinds of button run through
    // the same table.
    int clicks;         // Callbacks over all ticks
    bool clickedatend;  // clicked after the last tick
};

TEST_F(widgets, pressandreleasebothonitclick) {
    // The button spans x from 20 up to but not including 120, and y from 20 up to but not
    // including 60. So (119, 59) is the last pixel inside, while x = 120 or y = 60 already misses.
    const clickcase cases[] = {
        {"press and release inside, one tick", {{press(50, 40), release(60, 45)}}, 1, true},
        {"press, then release inside", {{press(50, 40)}, {release(119, 59)}}, 1, true},
        {"press inside, release outside", {{press(50, 40)}, {release(200, 45)}}, 0, false},
        {"press outside, release inside", {{press(10, 10)}, {release(50, 40)}}, 0, false},
        {"press inside, no release", {{press(50, 40)}}, 0, false},
        {"the right and bottom edges are outside",
         {{press(120, 40), release(120, 40)}, {press(50, 60), release(50, 60)}},
         0,
         false},
        {"two clicks in one tick",
         {{press(50, 40), release(50, 40), press(50, 40), release(50, 40)}},
         2,
         true},
        {"clicked lasts one tick", {{press(50, 40), release(50, 40)}, {}}, 1, false},
    };
    for (const clickcase& c : cases) {
        button b(orrery::DEFAULT, 20, 20, 100, 40, "Start");
        booleanbutton t(orrery::DEFAULT, 20, 20, 100, 40, "Sound");
        // The caption is empty because a caption widens the area that takes clicks. With one, the
        // press at x = 120 could land on it and the edge case would no longer hold for the
        // checkbox.
        checkbox k(orrery::DEFAULT, 20, 20, 100, 40, "");
        int clicks = 0, toggles = 0, checks = 0;
        b.onclick = [&clicks] { clicks++; };
        t.ontoggle = [&toggles](bool) { toggles++; };
        k.oncheck = [&checks](bool) { checks++; };
        // The casts bring the three pointers to one type, without which the braced list in a
        // range-for has no type to deduce.
        for (button* w : {&b, static_cast<button*>(&t), static_cast<button*>(&k)}) w->boot();
        for (const auto& events : c.ticks) {
            for (button* w : {&b, static_cast<button*>(&t), static_cast<button*>(&k)}) {
                // The widgets share one place, so each gets the events on a fresh latch. The reset
                // also falls between the tick of a press and the tick of its release, so the
                // widget itself has to remember that the press began inside it.
                input::reset();
                tick({w}, events);
            }
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(b.clicked, c.clickedatend) << c.name;
        EXPECT_EQ(toggles, c.clicks) << c.name;
        // Both start switched off and flip once per click, so an odd count leaves them on. Two
        // clicks in one tick bring them back to off although both callbacks ran.
        EXPECT_EQ(t.on, c.clicks % 2 == 1) << c.name;
        EXPECT_EQ(checks, c.clicks) << c.name;
        EXPECT_EQ(k.checked, c.clicks % 2 == 1) << c.name;
    }
}

TEST_F(widgets, statesareidlehoveredheldandfocused) {
    button b(orrery::DEFAULT, 20, 20, 100, 40, "Start");
    b.boot();
    tick({&b}, {});
    EXPECT_EQ(b.state(), 0);
    movepointer(50, 40);
    // No tick lies between the move and this check: hovering is worked out from the pointer when
    // state() is asked, while focus and holding change in tick().
    EXPECT_EQ(b.state(), 1);
    tick({&b}, {press(50, 40)});
    EXPECT_EQ(b.state(), 2);
    tick({&b}, {release(50, 40)});
    EXPECT_EQ(b.state(), 1) << "a press focuses it, and it is still under the pointer";
    movepointer(390, 290);
    EXPECT_EQ(b.state(), 1) << "focused";
    // The pointer stays at (390, 290), away from the button, so with the focus gone nothing is
    // left to keep the state at 1.
    tick({&b}, {press(300, 200), release(300, 200)});
    EXPECT_EQ(b.state(), 0) << "a press elsewhere takes the focus away";
    b.exit();
}

TEST_F(widgets, disabledwidgetsignoreeverything) {
    orrery::nodes::focus ring;
    button b(orrery::DEFAULT, 20, 20, 100, 40, "Start");
    slider s(orrery::DEFAULT, 20, 100, 200, 20, 0, 1, 0.5f);
    textinput in(orrery::DEFAULT, 20, 140, 200, 30, 0, "");
    b.group = s.group = in.group = &ring;
    b.boot(), s.boot(), in.boot();
    bool any = false;
    b.onclick = [&any] { any = true; };
    b.enabled = s.enabled = in.enabled = false;
    movepointer(50, 40);
    // One tick holds a click on the button, a drag on the slider, a press in the text box, a
    // character and two keys. An enabled slider would have moved to (100 - 20) / 200 = 0.4 at the
    // press and to 0.65 at the release, so 0.5 shows that neither reached it.
    tick({&b, &s, &in}, {press(50, 40), release(50, 40), press(100, 110), release(150, 110), press(30, 150),
                         typed('x'), key(KEY_TAB), key(KEY_SPACE)});
    EXPECT_FALSE(any);
    EXPECT_FALSE(b.clicked);
    EXPECT_EQ(b.state(), 0);
    EXPECT_FLOAT_EQ(s.value, 0.5f);
    EXPECT_EQ(in.content, "");
    EXPECT_EQ(ring.current, nullptr);
    // A focused widget that is disabled loses the focus
    b.enabled = true;
    tick({&b, &s, &in}, {key(KEY_TAB)});
    EXPECT_EQ(ring.current, &b);
    b.enabled = false;
    // No event is needed: the disabled widget gives up the focus in an ordinary tick, so keys
    // cannot stay tied to something that ignores them.
    tick({&b, &s, &in}, {});
    EXPECT_EQ(ring.current, nullptr);
    b.exit(), s.exit(), in.exit();
}

TEST_F(widgets, tabandshifttabfollowthelistorderskippingwhatcannotfocus) {
    orrery::nodes::focus ring;
    button a(orrery::DEFAULT, 0, 0, 50, 20, "a");
    label l(orrery::DEFAULT, 0, 30, 50, 20, "l");
    booleanbutton t(orrery::DEFAULT, 0, 60, 50, 20, "t");
    checkbox off(orrery::DEFAULT, 0, 90, 20, 20, "off");
    slider s(orrery::DEFAULT, 0, 120, 50, 20, 0, 1, 0);
    std::initializer_list<orrery::nodes::node*> all = {&a, &l, &t, &off, &s};
    for (orrery::nodes::widget* w : std::vector<orrery::nodes::widget*>{&a, &l, &t, &off, &s}) {
        // The group is set before boot(), which is where a widget joins it.
        w->group = &ring;
        w->boot();
    }
    // Disabled after joining, so it stays a member that Tab has to pass over.
    off.enabled = false;
    // The steps build on each other: the focus and the held Shift keys carry over. Tab visits a, t
    // and s and wraps round. The right Shift goes down in the sixth step, so the next Tab goes
    // back from s to t. Releasing the left one afterwards changes nothing and Tab goes back to a.
    // Once the right one is released, two Tabs in one tick go from a over t to s.
    const struct {
        std::vector<feed> events;
        const orrery::nodes::widget* focused;
    } steps[] = {
        {{key(KEY_TAB)}, &a},
        {{key(KEY_TAB), keyup(KEY_TAB)}, &t},
        {{repeat(KEY_TAB)}, &s},
        {{key(KEY_TAB)}, &a},  // Round again
        {{key(KEY_LEFT_SHIFT), key(KEY_TAB), keyup(KEY_TAB), keyup(KEY_LEFT_SHIFT)}, &s},
        {{key(KEY_RIGHT_SHIFT)}, &s},  // Held across ticks
        {{key(KEY_TAB)}, &t},
        {{key(KEY_LEFT_SHIFT), keyup(KEY_LEFT_SHIFT), key(KEY_TAB)}, &a},  // The right one still held
        {{keyup(KEY_RIGHT_SHIFT), key(KEY_TAB), key(KEY_TAB)}, &s},
        {{press(10, 130)}, &s},      // A press on a member focuses it
        {{press(10, 40)}, nullptr},  // A label takes no focus
        {{press(10, 95)}, nullptr},  // Nor does a disabled member
        {{key(KEY_LEFT_SHIFT), repeat(KEY_LEFT_SHIFT)}, nullptr},
        {{repeat(KEY_LEFT_SHIFT), key(KEY_TAB), keyup(KEY_LEFT_SHIFT)}, &s},  // A repeat is no release
    };
    int n = 0;
    for (const auto& step : steps) {
        tick(all, step.events);
        EXPECT_EQ(ring.current, step.focused) << "step " << n;
        n++;
    }
    // Leaving at exit clears the focus it held
    tick(all, {key(KEY_TAB)});
    ASSERT_EQ(ring.current, &a);
    a.exit();
    EXPECT_EQ(ring.current, nullptr);
    // Membership does not depend on being able to take the focus: the label and the disabled
    // checkbox count among the four that remain.
    EXPECT_EQ(ring.members.size(), 4u);
    for (orrery::nodes::widget* w : std::vector<orrery::nodes::widget*>{&l, &t, &off, &s}) w->exit();
    EXPECT_TRUE(ring.members.empty());
}

TEST_F(widgets, spaceandenteractivatethefocusedwidgetonly) {
    orrery::nodes::focus ring;
    button b(orrery::DEFAULT, 0, 0, 50, 20, "b");
    booleanbutton t(orrery::DEFAULT, 0, 30, 50, 20, "t");
    checkbox c(orrery::DEFAULT, 0, 60, 20, 20, "c");
    for (button* w : {&b, static_cast<button*>(&t), static_cast<button*>(&c)}) {
        w->group = &ring;
        w->boot();
    }
    tick({&b, &t, &c}, {key(KEY_SPACE)});
    EXPECT_FALSE(b.clicked) << "nothing focused";
    // The keys are handled in the order they came: Tab gives b the focus first, and Space in the
    // same tick then finds it there. The next widget must not react to the same Space.
    tick({&b, &t, &c}, {key(KEY_TAB), key(KEY_SPACE)});
    EXPECT_TRUE(b.clicked);
    EXPECT_FALSE(t.clicked);
    tick({&b, &t, &c}, {key(KEY_TAB), key(KEY_ENTER)});
    EXPECT_TRUE(t.on);
    EXPECT_FALSE(b.clicked);
    tick({&b, &t, &c}, {key(KEY_TAB), key(KEY_KP_ENTER)});
    EXPECT_TRUE(c.checked);
    // The focus is still on c, which the last Enter checked. A repeat is what a key held down
    // sends, and it must not flip the box back and forth.
    tick({&b, &t, &c}, {repeat(KEY_SPACE)});
    EXPECT_FALSE(c.clicked) << "a held key does not click again";
    for (button* w : {&b, static_cast<button*>(&t), static_cast<button*>(&c)}) w->exit();
}

TEST_F(widgets, acheckboxisclickedonitsboxoritscaption) {
    checkbox c(orrery::DEFAULT, 20, 20, 24, 24, "Grid");
    c.boot();
    // The area is the box, a gap of half the font size, then the measured caption. The presses one
    // pixel to either side of this edge check that drawing and hit testing agree on the width.
    const float right = 20 + 24 + c.fs / 2 + MeasureTextEx(GetFontDefault(), "Grid", c.fs, c.spacing()).x;
    EXPECT_FLOAT_EQ(c.area().width, right - 20);
    tick({&c}, {press(30, 30), release(30, 30)});
    EXPECT_TRUE(c.checked);
    tick({&c}, {press(right - 1, 30), release(right - 1, 30)});
    EXPECT_FALSE(c.checked);
    tick({&c}, {press(right + 1, 30), release(right + 1, 30)});
    EXPECT_FALSE(c.checked);
    c.exit();
}

// Editing, from a content with the caret at its end, focused by a click, tick by tick:
// within a tick, characters and keys in the order they came
struct editcase {
    const char* name;
    std::string start;
    // Counted in code points, not bytes, with 0 for no limit. It stops typing from adding more but
    // does not shorten a content that was assigned longer.
    int32_t maxlength;
    std::vector<std::vector<feed>> ticks;
    std::string content;
    // A byte offset into content, on the start of a code point or at the end. After typing a, b
    // and U+00E9 it is 4, because the last one takes two bytes.
    size_t caret;
};

TEST_F(widgets, textinputeditsbycodepoint) {
    // Bytes that are not valid UTF-8 turn into U+FFFD, three bytes each. In "a\xE2\x82" the two
    // bytes of the cut-off sequence are replaced one by one, giving 1 + 3 + 3 = 7. An encoded
    // surrogate has three bad bytes and gives 9. Typed code points that UTF-8 cannot hold become a
    // single U+FFFD.
    const editcase cases[] = {
        {"typed characters go in", "", 0, {{typed('a'), typed('b'), typed(0xE9)}}, "ab\xC3\xA9", 4},
        {"a key between characters in one tick",
         "",
         0,
         {{typed('a'), typed('b'), key(KEY_LEFT), typed('c')}},
         "acb",
         2},
        {"backspace over two bytes", "a\xC3\xA9", 0, {{key(KEY_BACKSPACE)}}, "a", 1},
        {"backspace over three bytes", "a\xE2\x82\xAC", 0, {{key(KEY_BACKSPACE)}}, "a", 1},
        {"backspace over four bytes", "a\xF0\x9F\x98\x80", 0, {{key(KEY_BACKSPACE)}}, "a", 1},
        {"backspace repeats", "abc", 0, {{key(KEY_BACKSPACE), repeat(KEY_BACKSPACE)}}, "a", 1},
        {"backspace at the start", "ab", 0, {{key(KEY_HOME), key(KEY_BACKSPACE)}}, "ab", 0},
        {"delete at the end", "ab", 0, {{key(KEY_DELETE)}}, "ab", 2},
        {"delete after home",
         "\xE2\x82\xAC"
         "b",
         0,
         {{key(KEY_HOME), key(KEY_DELETE)}},
         "b",
         0},
        {"left over a code point, then insert",
         "a\xC3\xA9",
         0,
         {{key(KEY_LEFT)}, {typed('x')}},
         "ax\xC3\xA9",
         2},
        {"left and right by code point",
         "\xF0\x9F\x98\x80\xC3\xA9",
         0,
         {{key(KEY_HOME), key(KEY_RIGHT), repeat(KEY_RIGHT), repeat(KEY_RIGHT), key(KEY_LEFT)}},
         "\xF0\x9F\x98\x80\xC3\xA9",
         4},
        {"home and end", "abc", 0, {{key(KEY_HOME)}, {typed('0')}, {key(KEY_END)}, {typed('9')}}, "0abc9", 5},
        {"maxlength in code points",
         "",
         3,
         {{typed(0xE9), typed(0xE9), typed(0xE9), typed(0xE9)}},
         "\xC3\xA9\xC3\xA9\xC3\xA9",
         6},
        {"maxlength 0 is no limit",
         std::string(300, 'a'),
         0,
         {{typed('b')}},
         std::string(300, 'a') + "b",
         301},
        {"longer than maxlength: kept, typing adds nothing", "abcdef", 3, {{typed('x')}}, "abcdef", 6},
        {"longer than maxlength: deleting works",
         "abcdef",
         3,
         {{key(KEY_BACKSPACE), key(KEY_HOME), key(KEY_DELETE)}},
         "bcde",
         0},
        {"a surrogate typed is replaced", "", 0, {{typed(0xD800)}}, "\xEF\xBF\xBD", 3},
        {"past U+10FFFF typed is replaced", "", 0, {{typed(0x110000)}}, "\xEF\xBF\xBD", 3},
        {"a space is no control character", "", 0, {{typed('a'), typed(' '), typed('b')}}, "a b", 3},
        {"control characters typed are dropped",
         "",
         0,
         {{typed(0x07), typed('\n'), typed(0x7F), typed(0x85)}},
         "",
         0},
        {"invalid bytes assigned are replaced",
         "a\xFF"
         "b",
         0,
         {{}},
         "a\xEF\xBF\xBD"
         "b",
         5},
        {"a truncated sequence assigned", "a\xE2\x82", 0, {{}}, "a\xEF\xBF\xBD\xEF\xBF\xBD", 7},
        {"an overlong sequence assigned", "\xC0\xAF", 0, {{}}, "\xEF\xBF\xBD\xEF\xBF\xBD", 6},
        {"an assigned surrogate", "\xED\xA0\x80", 0, {{}}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 9},

    };
    for (const editcase& c : cases) {
        textinput in(orrery::DEFAULT, 20, 20, 200, 30, c.maxlength, "name");
        in.boot();
        in.content = c.start;
        tick({&in}, {press(30, 30), release(30, 30)});
        // The click gives the focus but also puts the caret near x = 30, so it is moved to the end
        // before the case's own events. The size is read after that tick, not from the start text,
        // whose bytes may have been replaced by then.
        in.movecaret(in.content.size());
        for (const auto& events : c.ticks) tick({&in}, events);
        EXPECT_EQ(in.content, c.content) << c.name;
        EXPECT_EQ(in.caret(), c.caret) << c.name;
        in.exit();
    }
}

TEST_F(widgets, textinputtakesnothingunfocusedandsubmitsonenter) {
    textinput in(orrery::DEFAULT, 20, 20, 200, 30, 32, "name");
    in.boot();
    std::vector<std::string> got;
    in.onsubmit = [&got](const std::string& s) { got.push_back(s); };
    // Without the focus, neither the character nor Enter may do anything: the content stays empty
    // and nothing is submitted.
    tick({&in}, {typed('x'), key(KEY_ENTER)});
    EXPECT_EQ(in.content, "");
    EXPECT_FALSE(in.submitted);
    tick({&in}, {press(30, 30), release(30, 30), typed('h'), typed(0xE9), typed('l'), typed('l'), typed('o'),
                 key(KEY_ENTER)});
    EXPECT_TRUE(in.submitted);
    // Exactly one entry: the earlier Enter without focus never reached the callback, and this one
    // saw the five characters typed before it in the same tick.
    EXPECT_EQ(got, std::vector<std::string>{"h\xC3\xA9llo"});
    tick({&in}, {repeat(KEY_ENTER)});
    EXPECT_FALSE(in.submitted) << "one tick, and a held Enter submits once";
    // The press comes before the character, so the focus is already gone when x arrives.
    tick({&in}, {press(300, 200), typed('x')});
    EXPECT_EQ(in.content, "h\xC3\xA9llo") << "a press elsewhere ends the typing";
    in.exit();
}

// An onsubmit that changes the content, with more typing after Enter in the same tick: the
// caret is put back inside what the callback left, on a code point
TEST_F(widgets, typingafteranonsubmitthatchangesthecontent) {
    // When Enter runs the callback the content is "hi" with the caret at 2. After "h" is set the
    // caret comes back to 1, so x gives "hx". In the three bytes of U+20AC offset 2 lies inside
    // the code point, so the caret goes back to 0 and x lands in front. The invalid byte is
    // replaced by three, and there too the caret ends up at 0.
    const struct {
        const char* name;
        std::string after;  // What onsubmit sets
        std::vector<feed> rest;
        std::string content;
        size_t caret;
    } cases[] = {
        {"cleared, then typed", "", {typed('x')}, "x", 1},
        {"cleared, then backspace", "", {key(KEY_BACKSPACE)}, "", 0},
        {"cleared, then delete and left", "", {key(KEY_DELETE), key(KEY_LEFT)}, "", 0},
        {"shortened to one", "h", {typed('x')}, "hx", 2},
        {"left in the middle of a code point", "\xE2\x82\xAC", {typed('x')}, "x\xE2\x82\xAC", 1},
        {"invalid bytes", "\xFF", {typed('x')}, "x\xEF\xBF\xBD", 1},
    };
    for (const auto& c : cases) {
        textinput in(orrery::DEFAULT, 20, 20, 200, 30, 0, "");
        in.boot();
        // This assignment happens in the middle of the tick, with events still to be handled, so a
        // caret kept from before the call may lie past the new end.
        in.onsubmit = [&in, &c](const std::string&) { in.content = c.after; };
        tick({&in}, {press(30, 30), release(30, 30)});
        std::vector<feed> events = {typed('h'), typed('i'), key(KEY_ENTER)};
        events.insert(events.end(), c.rest.begin(), c.rest.end());
        tick({&in}, events);
        EXPECT_TRUE(in.submitted) << c.name;
        EXPECT_EQ(in.content, c.content) << c.name;
        EXPECT_EQ(in.caret(), c.caret) << c.name;
        in.exit();
    }
}

TEST_F(widgets, apressputsthecaretatthenearestboundary) {
    // The text starts a quarter of the font size in: at 25. Each glyph moves on by its
    // measure and the spacing.
    const float spacing = 2, ab = MeasureTextEx(GetFontDefault(), "ab", 20, spacing).x + spacing;
    const float a = MeasureTextEx(GetFontDefault(), "a", 20, spacing).x + spacing;
    // At 21 the press is left of the text, so the caret goes to 0. The middle of the "a" decides
    // between 0 and 1: one pixel beyond it gives 1, one before it gives 0. At 219 the press is
    // past the text and gives the end, 5 bytes for four code points.
    const struct {
        float x;
        size_t caret;
    } cases[] = {{21, 0}, {25 + ab, 2}, {25 + a / 2 + 1, 1}, {25 + a / 2 - 1, 0}, {219, 5}};
    for (const auto& c : cases) {
        textinput in(orrery::DEFAULT, 20, 20, 200, 30, 0, "");
        in.boot();
        in.content =
            "ab\xC3\xA9"
            "c";
        // Starting from 0, a caret found elsewhere can only have come from the press.
        in.movecaret(0);
        tick({&in}, {press(c.x, 30), release(c.x, 30)});
        EXPECT_EQ(in.caret(), c.caret) << c.x;
        in.exit();
    }
}

TEST(utf8, countsandrepairs) {
    EXPECT_EQ(orrery::nodes::codepoints(""), 0u);
    EXPECT_EQ(orrery::nodes::codepoints("h\xC3\xA9llo"), 5u);
    // A valid sequence of four bytes counts as one, and so does the stray byte after it, just as
    // it would become one U+FFFD when repaired.
    EXPECT_EQ(orrery::nodes::codepoints("\xF0\x9F\x98\x80\xFF"), 2u);
    std::string good = "h\xC3\xA9llo", bad = "\xFF\xFE";
    // The result says whether anything was changed. A valid text keeps its bytes.
    EXPECT_FALSE(orrery::nodes::repairutf8(good));
    EXPECT_EQ(good, "h\xC3\xA9llo");
    EXPECT_TRUE(orrery::nodes::repairutf8(bad));
    EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// The fields after one tick with no input
struct settlecase {
    const char* name;
    float min, max, value, step;
    float wantmin, wantmax, wantvalue, wantstep;
};

TEST(slider, fieldsaremadesound) {
    // A bound that is not finite falls back to 0 for min and 1 for max, and the swap comes after
    // that: NaN with -2 becomes 0 and -2, then -2 and 0. Steps count from min and round to the
    // nearest: 1.4 from 1 by 0.5 is 0.8 steps, so one, giving 1.5. With 0.3, a value of 1 is 3.33
    // steps, so 0.9. With 0.6 it is 1.67, and two steps would be 1.2, so max is taken.
    const settlecase cases[] = {
        {"sound already", 0, 1, 0.5f, 0, 0, 1, 0.5f, 0},
        {"min above max swaps", 1, 0, 0.25f, 0, 0, 1, 0.25f, 0},
        {"value below min", 0, 1, -3, 0, 0, 1, 0, 0},
        {"value above max", 0, 1, 7, 0, 0, 1, 1, 0},
        {"NaN value", 2, 4, fnan, 0, 2, 4, 2, 0},
        {"infinite value", 2, 4, finf, 0, 2, 4, 2, 0},
        {"NaN min", fnan, 4, 3, 0, 0, 4, 3, 0},
        {"infinite max", 0, finf, 0.5f, 0, 0, 1, 0.5f, 0},
        {"both not finite", -finf, fnan, 0.5f, 0, 0, 1, 0.5f, 0},
        {"NaN min, max below 0", fnan, -2, -1, 0, -2, 0, -1, 0},
        {"a step snaps to the nearest", 0, 1, 0.3f, 0.25f, 0, 1, 0.25f, 0.25f},
        {"steps count from min", 1, 2, 1.4f, 0.5f, 1, 2, 1.5f, 0.5f},
        {"never a step past max", 0, 1, 1, 0.3f, 0, 1, 0.9f, 0.3f},
        {"the nearest step past max is max", 0, 1, 1, 0.6f, 0, 1, 1, 0.6f},
        {"a step that reaches max but for rounding", 0, 1, 1, 0.1f, 0, 1, 1, 0.1f},
        {"negative step is continuous", 0, 1, 0.3f, -0.25f, 0, 1, 0.3f, 0},
        {"NaN step is continuous", 0, 1, 0.3f, fnan, 0, 1, 0.3f, 0},
        {"infinite step is continuous", 0, 1, 0.3f, finf, 0, 1, 0.3f, 0},
        {"an empty range", 3, 3, 5, 1, 3, 3, 3, 1},
        {"the widest range", -3e38f, 3e38f, 3e38f, 1e38f, -3e38f, 3e38f, 3e38f, 1e38f},
    };
    for (const settlecase& c : cases) {
        slider s(orrery::DEFAULT, 0, 0, 100, 10, c.min, c.max, c.value, c.step);
        // Called directly, so no window, latch or boot() is needed here, which is why this is a
        // plain TEST.
        s.settle();
        EXPECT_FLOAT_EQ(s.min, c.wantmin) << c.name;
        EXPECT_FLOAT_EQ(s.max, c.wantmax) << c.name;
        // A NaN is never equal to anything in this comparison, so the check also proves that the
        // field came out as a number.
        EXPECT_FLOAT_EQ(s.value, c.wantvalue) << c.name;
        EXPECT_FLOAT_EQ(s.step, c.wantstep) << c.name;
    }
}

// A slider at (20, 100) 200 x 20, from 0 to 1
struct slidecase {
    const char* name;
    float step;
    std::vector<std::vector<feed>> ticks;
    float value;
    // Counts a tick once however many events moved the slider in it, and counts none where the
    // value ends up as it was.
    int changes;  // Ticks in which it changed
};

TEST_F(widgets, slidersjumpdragandstep) {
    // A press at x stands for (x - 20) / 200: 180 gives 0.8, and 100 gives 0.4. The keyboard cases
    // first click at 120, which is 0.5 and thus the starting value, so the click gives the focus
    // without counting as a change. The drags count two, one at the press and one at the release
    // that runs past the end and is held to it.
    const slidecase cases[] = {
        {"a click jumps there", 0, {{press(180, 110), release(180, 110)}}, 0.8f, 1},
        {"a click on a step", 0.25f, {{press(170, 110), release(170, 110)}}, 0.75f, 1},
        {"a drag past the right end", 0, {{press(100, 110)}, {release(400, 110)}}, 1, 2},
        {"a drag past the left end", 0, {{press(100, 110)}, {release(-50, 300)}}, 0, 2},
        {"a press beside it does nothing", 0, {{press(100, 130), release(100, 110)}}, 0.5f, 0},
        {"right steps once focused",
         0.25f,
         {{press(120, 110), release(120, 110)}, {key(KEY_RIGHT)}},
         0.75f,
         1},
        {"left repeats",
         0.1f,
         {{press(120, 110), release(120, 110)}, {key(KEY_LEFT), repeat(KEY_LEFT)}},
         0.3f,
         1},
        {"continuous keys step a hundredth",
         0,
         {{press(120, 110), release(120, 110)}, {key(KEY_RIGHT)}},
         0.51f,
         1},
        {"home and end", 0, {{press(120, 110), release(120, 110)}, {key(KEY_END)}, {key(KEY_HOME)}}, 0, 2},
        {"up to max, no further",
         0.5f,
         {{press(120, 110), release(120, 110)}, {key(KEY_RIGHT), key(KEY_RIGHT)}},
         1,
         1},
        {"keys unfocused do nothing", 0, {{key(KEY_RIGHT), key(KEY_END)}}, 0.5f, 0},
    };
    for (const slidecase& c : cases) {
        slider s(orrery::DEFAULT, 20, 100, 200, 20, 0, 1, 0.5f, c.step);
        s.boot();
        int changes = 0, ticks = 0;
        s.onchange = [&changes](float) { changes++; };
        for (const auto& events : c.ticks) {
            // The pointer stands where the tick's last button event left it
            for (const feed& e : events)
                if (e.what == feed::PRESS || e.what == feed::RELEASE) movepointer(int(e.x), int(e.y));
            tick({&s}, events);
            // The flag and the callback have to tell the same story, so the ticks that end with
            // changed set are counted beside the calls of onchange and compared with the same
            // number.
            ticks += s.changed ? 1 : 0;
        }
        // Repeated steps such as 0.5 - 0.1 - 0.1 collect rounding errors, so the comparison allows
        // a small distance.
        EXPECT_NEAR(s.value, c.value, 1e-6) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
        EXPECT_EQ(ticks, c.changes) << c.name;
        s.exit();
    }
}

TEST_F(widgets, thewidestrangeslidesandstepswithoutoverflow) {
    slider s(orrery::DEFAULT, 20, 100, 200, 20, -3e38f, 3e38f, 0);
    s.boot();
    movepointer(170, 110);
    tick({&s}, {press(170, 110), release(170, 110)});
    // x = 170 is three quarters along: -3e38 + 0.75 * 6e38 = 1.5e38. The span of 6e38 is beyond
    // the largest float, about 3.4e38, so plain max - min would become infinite.
    EXPECT_NEAR(s.value, 1.5e38f, 1e33f);
    tick({&s}, {key(KEY_LEFT)});
    // Without a step, a key moves by a hundredth of the range, here 6e36.
    EXPECT_NEAR(s.value, 1.5e38f - 6e36f, 1e33f);
    s.exit();
}

TEST_F(widgets, aheldpointerdragstheslider) {
    slider s(orrery::DEFAULT, 20, 100, 200, 20, 0, 1, 0.5f);
    s.boot();
    movepointer(70, 110);
    tick({&s}, {press(70, 110)});
    EXPECT_FLOAT_EQ(s.value, 0.25f);
    // The pointer has left the slider downwards, at y = 250, and no event is fed. A slider being
    // dragged still follows the pointer's x, and (170 - 20) / 200 is 0.75.
    movepointer(170, 250);
    tick({&s}, {});
    EXPECT_FLOAT_EQ(s.value, 0.75f);
    // The release carries its own position. The pointer still stands at 170, so a result of 1
    // shows that the x of the event, 220, set the last value.
    tick({&s}, {release(220, 250)});
    EXPECT_FLOAT_EQ(s.value, 1);
    movepointer(20, 110);
    tick({&s}, {});
    EXPECT_FLOAT_EQ(s.value, 1) << "released: no more dragging";
    s.exit();
}

TEST_F(widgets, anassignedvaluedoesnotcountasachange) {
    slider s(orrery::DEFAULT, 20, 100, 200, 20, 0, 1, 0.5f);
    s.boot();
    int changes = 0;
    s.onchange = [&changes](float) { changes++; };
    // Written from outside, as a game does when it loads its settings. Reporting it would call a
    // handler for something the player did not do, and a handler that assigns the value could set
    // itself off again.
    s.value = 0.9f;
    tick({&s}, {});
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(s.changed);
    s.exit();
}

TEST_F(widgets, sizesofzeroorlesstakenopressanddrawnothing) {
    // Beside zero and negative sizes, NaN and infinity are here because a test such as "less than
    // or equal to zero" lets both through.
    const Vector2 sizes[] = {{0, 40}, {100, 0}, {-100, 40}, {100, -40}, {fnan, 40}, {finf, 40}};
    for (const Vector2 size : sizes) {
        button b(orrery::DEFAULT, 20, 20, size.x, size.y, "Start");
        checkbox c(orrery::DEFAULT, 20, 20, size.x, size.y, "Grid");
        slider s(orrery::DEFAULT, 20, 20, size.x, size.y, 0, 1, 0.5f);
        textinput in(orrery::DEFAULT, 20, 20, size.x, size.y, 0, "name");
        orrery::scene scn;
        scn.clear = BLACK;
        scn.nodes = {&b, &c, &s, &in};
        scn.boot();
        // One pixel in from the corner at (20, 20), where a widget of any ordinary size would be
        // hit. The x shows whether the text box took the focus from that press.
        tick({&b, &c, &s, &in}, {press(21, 21), release(21, 21), typed('x')});
        EXPECT_FALSE(b.clicked) << size.x << " x " << size.y;
        EXPECT_FALSE(c.checked) << size.x << " x " << size.y;
        EXPECT_FLOAT_EQ(s.value, 0.5f) << size.x << " x " << size.y;
        EXPECT_EQ(in.content, "") << size.x << " x " << size.y;
        const frame f = render(scn);
        // The scene clears to black, so a black count equal to the whole window means that not a
        // single pixel was drawn, outlines and captions included.
        EXPECT_EQ(f.count(BLACK), f.width * f.height) << size.x << " x " << size.y;
        scn.exit();
    }
}

TEST_F(widgets, emptylabelsandanullthemedrawsafely) {
    label empty(orrery::DEFAULT, 20, 20, 100, 20, "");
    // A null theme has to fall back to the default one in boot() as well as in drawing.
    button none(nullptr, 20, 50, 100, 40, "");
    orrery::scene scn;
    scn.clear = BLACK;
    scn.nodes = {&empty, &none};
    scn.boot();
    const frame f = render(scn);
    EXPECT_EQ(f.count(BLACK), f.width * f.height) << "the default theme's idle button is clear";
    scn.exit();
}

// Where the ink of a text in the default theme's white lies
TEST_F(widgets, labelsalignwiththefontthatdraws) {
    // The expected places come from the same font, size and spacing as the drawing: the left edge
    // at 20, the centre at 20 plus half of what the text leaves of 200, and the right one at 220
    // minus the width.
    const Vector2 m = MeasureTextEx(GetFontDefault(), "Hi", 20, 2);
    const struct {
        orrery::nodes::alignment align;
        float x;
    } cases[] = {{orrery::nodes::alignment::LEFT, 20},
                 {orrery::nodes::alignment::CENTER, 20 + (200 - m.x) / 2},
                 {orrery::nodes::alignment::RIGHT, 220 - m.x}};
    for (const auto& c : cases) {
        label l(orrery::DEFAULT, 20, 20, 200, 60, "Hi", c.align);
        orrery::scene scn;
        scn.clear = BLACK;
        scn.nodes = {&l};
        const Rectangle ink = render(scn).bounds(WHITE);
        // Two pixels are allowed because the ink starts a little inside a glyph's measured box.
        // For the height, the middle of the ink is compared with the middle of the label, 20 + 60
        // / 2 = 50.
        EXPECT_NEAR(ink.x, std::floor(c.x), 2) << int(c.align);
        EXPECT_NEAR(ink.y + ink.height / 2, 50, 2) << int(c.align);
    }
    label own(orrery::DEFAULT, 20, 20, 200, 60, "Hi");
    // A colour set on the label itself wins over the theme's, so no white may be left in the
    // frame.
    own.txc = Color{255, 0, 0, 255};
    orrery::scene scn;
    scn.clear = BLACK;
    scn.nodes = {&own};
    const frame f = render(scn);
    EXPECT_GT(f.count(Color{255, 0, 0, 255}), 0);
    EXPECT_EQ(f.count(WHITE), 0);
}

// The fill at (x + 3, y + 3), inside the outline and clear of the caption
Color fill(orrery::scene& s, const orrery::nodes::rect& r) {
    // Renders the whole scene anew on each call, so the colour shows the widget's state at this
    // moment, including a pointer moved since the last tick.
    return render(s).at(int(r.pos.x) + 3, int(r.pos.y) + 3);
}

Color half(Color c) {
    // A disabled widget is drawn at half opacity, and over a black background that leaves 127 /
    // 255 of each channel: 200 becomes 99. This holds only for scenes that clear to BLACK.
    return Color{uint8_t(c.r * 127 / 255), uint8_t(c.g * 127 / 255), uint8_t(c.b * 127 / 255), 255};
}

bool near(Color a, Color b) {
    // The blending on the GPU may round differently from the integer division in half(), so two
    // steps per channel are allowed.
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

TEST_F(widgets, eachstatedrawsinitsthemecolour) {
    const orrery::theme& t = LIGHTTHEMECODE;
    button b(orrery::LIGHT, 20, 20, 100, 40, "Start");
    booleanbutton o(orrery::LIGHT, 20, 80, 100, 40, "Sound");
    checkbox c(orrery::LIGHT, 20, 140, 24, 24, "Grid");
    orrery::scene scn;
    scn.clear = BLACK;
    scn.nodes = {&b, &o, &c};
    scn.boot();
    for (button* w : {&b, static_cast<button*>(&o), static_cast<button*>(&c)}) w->group = nullptr;
    for (bool on : {true, false}) {
        o.on = c.checked = on;
        // The theme's six colours for two-state buttons are in two groups of three: idle, hovered
        // and held when on from 0, and the same when off from 3. A plain button has just one
        // group.
        const int group = on ? 0 : 3;
        tick({&b, &o, &c}, {});
        EXPECT_TRUE(samergb(fill(scn, b), t.button[0]));
        EXPECT_TRUE(samergb(fill(scn, o), t.booleanbutton[group])) << on;
        EXPECT_TRUE(samergb(fill(scn, c), t.booleanbutton[group])) << on;
        for (button* w : {&b, static_cast<button*>(&o), static_cast<button*>(&c)}) {
            movepointer(w->pos.x + 5, w->pos.y + 5);
            const int i = w == &b ? 1 : group + 1;
            const Color want = w == &b ? t.button[1] : t.booleanbutton[i];
            EXPECT_TRUE(samergb(fill(scn, *w), want)) << "hovered " << on << " " << fill(scn, *w);
            tick({&b, &o, &c}, {press(w->pos.x + 5, w->pos.y + 5)});
            const Color held = w == &b ? t.button[2] : t.booleanbutton[group + 2];
            EXPECT_TRUE(samergb(fill(scn, *w), held)) << "held " << on;
            // Released away from the widget, so the press does not become a click. A click would
            // flip on or checked and the rest of the loop would look in the wrong group of
            // colours.
            tick({&b, &o, &c}, {release(390, 290)});
            movepointer(390, 290);
            // A press on empty ground takes away any focus the last press left, because a focused
            // widget draws like a hovered one and would spoil the next idle or disabled check.
            tick({&b, &o, &c}, {press(390, 290), release(390, 290)});
        }
        b.enabled = o.enabled = c.enabled = false;
        EXPECT_TRUE(near(fill(scn, b), half(t.button[0]))) << fill(scn, b);
        EXPECT_TRUE(near(fill(scn, o), half(t.booleanbutton[group]))) << fill(scn, o);
        b.enabled = o.enabled = c.enabled = true;
    }
    // The check mark, in the caption colour of its state
    c.checked = true;
    // (32, 152) is the middle of the 24 x 24 box at (20, 140), which the mark covers.
    EXPECT_TRUE(samergb(render(scn).at(32, 152), t.buttontext[0]));
    scn.exit();
}

TEST_F(widgets, thethemesimagesdrawwhentheyholddata) {
    // A copy, so the images can be set here without touching the theme the other tests use. The
    // images belong to this test, which unloads them below, and the copy has to outlive the
    // widgets that point to it.
    orrery::theme look = LIGHTTHEMECODE;
    const Color box{10, 200, 30, 255}, mark{200, 10, 30, 255}, track{50, 60, 70, 255}, knob{250, 250, 0, 255};
    look.checkbox = GenImageColor(8, 8, box);
    look.checkboxchecked = GenImageColor(8, 8, mark);
    look.slider = GenImageColor(16, 4, track);
    look.handle = GenImageColor(4, 20, knob);
    checkbox c(&look, 20, 20, 24, 24, "");
    slider s(&look, 20, 100, 200, 20, 0, 1, 0.5f);
    orrery::scene scn;
    scn.clear = BLACK;
    scn.nodes = {&c, &s};
    scn.boot();
    frame f = render(scn);
    EXPECT_TRUE(samergb(f.at(30, 30), box));
    EXPECT_TRUE(samergb(f.at(40, 110), track));
    EXPECT_TRUE(samergb(f.at(120, 110), knob));
    // At a value of 0.5 the handle's centre is at 20 + 200 / 2 = 120, so an image 4 wide starts at
    // 118 and keeps its own size. The boxes and the track are stretched instead.
    EXPECT_EQ(f.bounds(knob), (Rectangle{118, 100, 4, 20}));
    EXPECT_EQ(f.bounds(box), (Rectangle{20, 20, 24, 24})) << "stretched over the box";
    c.checked = true;
    f = render(scn);
    EXPECT_TRUE(samergb(f.at(30, 30), mark));
    scn.exit();
    // The textures went at exit: without the images the rectangles are back
    for (Image* im : {&look.checkbox, &look.checkboxchecked, &look.slider, &look.handle}) {
        // Unloading frees the pixels but leaves the old pointer in the struct. Setting it to an
        // empty Image makes data null, which the next boot() takes as having no image.
        UnloadImage(*im);
        *im = Image{};
    }
    scn.boot();
    f = render(scn);
    EXPECT_EQ(f.count(mark), 0);
    EXPECT_EQ(f.count(track), 0);
    // At the outline's inner side, off the middle of the box, since the box is still checked and
    // its mark would be in the way.
    EXPECT_TRUE(samergb(f.at(22, 22), LIGHTTHEMECODE.booleanbutton[0]));
    EXPECT_TRUE(samergb(f.at(40, 110), LIGHTTHEMECODE.booleanbutton[0])) << "the track up to the value";
    EXPECT_TRUE(samergb(f.at(200, 110), LIGHTTHEMECODE.textfieldbg)) << "the rest of the track";
    EXPECT_TRUE(samergb(f.at(120, 110), LIGHTTHEMECODE.buttontext[0])) << "the handle";
    EXPECT_TRUE(samergb(f.at(20, 100), LIGHTTHEMECODE.border)) << "the outline";
    scn.exit();
}

TEST_F(widgets, textinputshowsplaceholdertextandscrolls) {
    textinput in(orrery::LIGHT, 20, 20, 100, 30, 0, "name");
    orrery::scene scn;
    scn.clear = BLACK;
    scn.nodes = {&in};
    scn.boot();
    const Color ink = LIGHTTHEMECODE.text;
    frame f = render(scn);
    EXPECT_EQ(f.count(ink), 0) << "the placeholder is paler";
    EXPECT_GT(f.countif([](Color c) { return c.r < 200 && c.r > 100; }), 0) << "but it is there";
    tick({&in}, {press(30, 30), release(30, 30)});
    // Thirty wide letters need far more than the box's 100 pixels. They are fed straight to the
    // latch, and the tick with an empty list below takes them in.
    for (int i = 0; i < 30; i++) input::onchar('W');
    tick({&in}, {});
    f = render(scn);
    const Rectangle inside = f.bounds(ink);
    EXPECT_GE(inside.x, 20);
    EXPECT_LE(inside.x + inside.width, 120) << "clipped to the box";
    // Scrolled to the end: the caret, drawn in the text colour, stands at the right
    EXPECT_GE(inside.x + inside.width, 110);
    scn.exit();
}

TEST_F(widgets, asteadyframeallocatesnothing) {
    orrery::nodes::focus ring;
    button b(orrery::DEFAULT, 20, 20, 100, 40, "Start");
    booleanbutton o(orrery::DEFAULT, 20, 80, 100, 40, "Sound");
    checkbox c(orrery::DEFAULT, 20, 140, 24, 24, "Grid");
    slider s(orrery::DEFAULT, 20, 190, 200, 20, 0, 1, 0.5f);
    textinput in(orrery::DEFAULT, 20, 240, 200, 30, 0, "name");
    in.content = "h\xC3\xA9llo";
    orrery::scene scn;
    scn.nodes = {&b, &o, &c, &s, &in};
    for (orrery::nodes::widget* w : std::vector<orrery::nodes::widget*>{&b, &o, &c, &s, &in})
        w->group = &ring;
    scn.boot();
    // The first tick and draw may allocate while lists and buffers reach their size. Only what
    // comes after them is counted.
    scn.tick();
    scn.draw();
    // The difference is taken over ten frames, so even an allocation made every few frames would
    // show.
    const size_t before = allocations();
    for (int i = 0; i < 10; i++) {
        scn.tick();
        scn.draw();
    }
    EXPECT_EQ(allocations() - before, 0u);
    scn.exit();
}

// A real click of the X server's first button where the pointer is, then frames of s, a
// tick and a draw each, until done() holds, up to five seconds. xdotool presses and
// releases inside one frame, so both come to one tick.
template <typename F>
bool clickthenframes(orrery::scene& s, F done) {
    // This goes through the real window system and not through tick(), so it needs a display and
    // the xdotool program. If the command fails the result is false, and the ASSERT around the
    // call stops the test.
    if (std::system("xdotool click 1") != 0) return false;
    // The tick comes before the draw, and drawing a frame is what fetches new window events, so a
    // click is seen a frame after it was made. 1000 waits of 5 ms make the five seconds.
    for (int i = 0; i < 1000; i++) {
        s.tick();
        s.draw();
        if (done()) return true;
        WaitTime(0.005);
    }
    return false;
}

// Two buttons at one place, the second disabled until the first is clicked: the click that
// enables it is not its click, and once enabled it is drawn on top and takes the next one alone
TEST_F(widgets, apressbelongstothewidgetthatsawitbeginandisdrawnontop) {
    orrery::nodes::focus ring;
    button a(orrery::DEFAULT, 20, 20, 100, 40, "A"), b(orrery::DEFAULT, 20, 20, 100, 40, "B");
    int aclicks = 0, bclicks = 0;
    a.onclick = [&] {
        aclicks++;
        // This runs while the click is still being handed round in the same tick. b is listed
        // after a, so it gets its turn with the press and release still there to be read.
        b.enabled = true;
    };
    b.onclick = [&bclicks] { bclicks++; };
    b.enabled = false;
    a.group = b.group = &ring;
    orrery::scene s;
    s.nodes = {&a, &b};
    s.boot();
    // One full frame before the click, so there is a drawn picture in which b was disabled for the
    // press to be judged by.
    s.tick();
    s.draw();
    movepointer(50, 40);
    ASSERT_TRUE(clickthenframes(s, [&] { return aclicks > 0; })) << "the first click never came";
    EXPECT_EQ(bclicks, 0) << "enabled by the click's own callback";
    EXPECT_EQ(ring.current, &a);
    ASSERT_TRUE(clickthenframes(s, [&] { return bclicks > 0; })) << "the second click never came";
    EXPECT_EQ(aclicks, 1) << "under the one drawn on top";
    EXPECT_EQ(ring.current, &b) << "focused: the one drawn on top";
    s.exit();
}

// A pause button opens a menu whose button lies where it is: the opening click does not
// press the menu's button, the next does, and the paused world's button takes nothing
TEST_F(widgets, apausemenuopenedbyaclicktakesonlythenextclick) {
    orrery::nodes::group world, menu;
    button pause(orrery::DEFAULT, 20, 20, 100, 40, "Pause"),
        resume(orrery::DEFAULT, 20, 20, 100, 40, "Resume");
    int pauses = 0, resumes = 0;
    pause.onclick = [&] {
        pauses++;
        // Both flags change inside the callback, in the middle of the scene's tick. The menu comes
        // after the world in the list, so it can be reached in this same tick with the click still
        // in the latch.
        world.paused = true;
        menu.hidden = false;
    };
    resume.onclick = [&] {
        resumes++;
        world.paused = false;
        menu.hidden = true;
    };
    world.nodes = {&pause};
    menu.nodes = {&resume};
    menu.hidden = true;
    orrery::scene s;
    s.nodes = {&world, &menu};
    s.boot();
    s.tick();
    s.draw();
    movepointer(50, 40);
    ASSERT_TRUE(clickthenframes(s, [&] { return pauses > 0; })) << "the first click never came";
    EXPECT_EQ(resumes, 0);
    EXPECT_FALSE(menu.hidden);
    ASSERT_TRUE(clickthenframes(s, [&] { return resumes > 0; })) << "the second click never came";
    // Still 1: the second click went to the menu's button alone, though the pause button lies at
    // the same place.
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(menu.hidden);
    EXPECT_FALSE(world.paused);
    s.exit();
}

// With no frame drawn, as in a game's logic tested without a window: a widget that A's click
// enables or shows, under the same press, does not take that press; the next press it does.
// A widget enabled from the start takes a press beside A, no frame telling which is on top
TEST_F(widgets, withnoframedrawnapressisnoneofawidgetacallbackenabledorshown) {
    struct presscase {
        const char* name;
        bool disabled, hidden;  // How B starts, until A's click changes it
        int bfirst;             // B's clicks from the press that clicks A
    };
    const presscase cases[] = {
        {"enabled by A's click", true, false, 0},
        {"shown by A's click", false, true, 0},
        {"enabled and shown by A's click", true, true, 0},
        {"enabled all along", false, false, 1},
    };
    for (const presscase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the latch, so each starts without events or held buttons from the one
        // before.
        input::reset();
        orrery::nodes::group front, back;
        button a(orrery::DEFAULT, 20, 20, 100, 40, "A"), b(orrery::DEFAULT, 20, 20, 100, 40, "B");
        int aclicks = 0, bclicks = 0;
        a.onclick = [&] {
            aclicks++;
            b.enabled = true;
            back.hidden = false;
        };
        b.onclick = [&bclicks] { bclicks++; };
        b.enabled = !c.disabled;
        back.hidden = c.hidden;
        front.nodes = {&a};
        back.nodes = {&b};
        front.boot();
        back.boot();
        // A tick without input, so both groups have run once in their starting state before the
        // press arrives.
        tick({&front, &back}, {});
        tick({&front, &back}, {press(50, 40), release(50, 40)});
        EXPECT_EQ(aclicks, 1);
        EXPECT_EQ(bclicks, c.bfirst) << "A's click reached B";
        tick({&front, &back}, {press(50, 40), release(50, 40)});
        // The second press finds B enabled and shown from its start, so it counts in each case: 0
        // + 1 for those A had to open up, and 1 + 1 for the one enabled all along.
        EXPECT_EQ(bclicks, c.bfirst + 1) << "B enabled and shown before the press takes it";
        front.exit();
        back.exit();
    }
}

// A group that draws its nodes through a 2D camera moved by (20, 20) and zoomed twice
struct lens : orrery::nodes::group {
    void drawnodes() override {
        // A world point p lands at 2 * p + 20 in the window. The 80 x 30 button at the origin
        // therefore covers (20, 20) to (180, 80), which includes the whole HUD button at (20, 20)
        // to (120, 60).
        BeginMode2D(Camera2D{{20, 20}, {0, 0}, 0, 2});
        group::drawnodes();
        EndMode2D();
    }
};

// A press is matched where the frame drew each widget: a widget drawn through a camera
// and one in window pixels over the same spot, in either order
TEST_F(widgets, apressbelongstothewidgetontopwhateverspaceitdrewin) {
    for (const bool hudontop : {true, false}) {
        button inworld(orrery::DEFAULT, 0, 0, 80, 30, "world"), hud(orrery::DEFAULT, 20, 20, 100, 40, "hud");
        lens camera;
        camera.nodes = {&inworld};
        orrery::scene s;
        // Later nodes are drawn over earlier ones, so swapping the list swaps which button is on
        // top.
        s.nodes = hudontop ? std::list<orrery::nodes::node*>{&camera, &hud}
                           : std::list<orrery::nodes::node*>{&hud, &camera};
        s.boot();
        // takes() goes by the places the last frame recorded, so a draw has to come first.
        s.draw();
        // Window (50, 40) is world (15, 10); world (70, 25), window (160, 70), lies beside the HUD
        EXPECT_EQ(hud.takes({50, 40}), hudontop) << hudontop;
        // Each widget is asked in its own coordinates, the world's for this one, though both
        // questions are about the same window pixel.
        EXPECT_EQ(inworld.takes({15, 10}), !hudontop) << hudontop;
        EXPECT_TRUE(inworld.takes({70, 25})) << hudontop;
        s.exit();
    }
}

// In a hidden group: no press, no keys, no typing, and the focus goes
TEST_F(widgets, widgetsinahiddengrouptakenoinput) {
    orrery::nodes::focus ring;
    button b(orrery::DEFAULT, 20, 20, 100, 40, "Start");
    textinput in(orrery::DEFAULT, 20, 100, 200, 30);
    slider sl(orrery::DEFAULT, 20, 160, 200, 20, 0, 1, 0.5f);
    b.group = in.group = sl.group = &ring;
    int clicks = 0;
    b.onclick = [&clicks] { clicks++; };
    orrery::nodes::group g;
    g.nodes = {&b, &in, &sl};
    g.boot();
    // Gives the text box the focus and one character first, so that hiding the group has both a
    // focus to take away and a content to leave alone.
    tick({&g}, {press(30, 110), release(30, 110), typed('a')});
    EXPECT_EQ(ring.current, &in);
    EXPECT_EQ(in.content, "a");
    g.hidden = true;
    // Everything that would act if the group were shown: typing into the focused box, a click, a
    // press on the slider that would set (100 - 20) / 200 = 0.4, and a Tab that would pick a new
    // focus.
    tick({&g},
         {typed('b'), press(50, 40), release(50, 40), press(100, 170), release(100, 170), key(KEY_TAB)});
    EXPECT_EQ(in.content, "a");
    EXPECT_EQ(ring.current, nullptr);
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(sl.value, 0.5f);
    g.hidden = false;
    // The presses made while the group was hidden must not be caught up on: one click now has to
    // give a count of exactly one.
    tick({&g}, {press(50, 40), release(50, 40)});
    EXPECT_EQ(clicks, 1) << "shown again";
    g.exit();
}

TEST(themes, thelightthemeisreadyandthedefaultunchanged) {
    EXPECT_EQ(orrery::LIGHT, &LIGHTTHEMECODE);
    EXPECT_EQ(orrery::DEFAULT, &DEFAULTTHEMECODE);
    // The button colours of the light theme are opaque, which is what lets the colour tests above
    // compare fills exactly without mixing in the background.
    for (const Color& c : LIGHTTHEMECODE.button) EXPECT_EQ(c.a, 255);
    for (const Color& c : LIGHTTHEMECODE.booleanbutton) EXPECT_EQ(c.a, 255);
    // An id of 0 and null image data mean that nothing has been loaded, so the theme can exist as
    // plain data before there is a window.
    EXPECT_EQ(LIGHTTHEMECODE.font.texture.id, 0u);
    EXPECT_EQ(LIGHTTHEMECODE.checkbox.data, nullptr);
}

}  // namespace

namespace {

// A node drawn through a camera of its own
struct throughcamera : orrery::nodes::node {
    // Borrowed, not owned: the node has to outlive this one. It is only drawn, since boot(),
    // tick() and exit() are empty and pass nothing on to it.
    orrery::nodes::node* inner;
    Camera2D lens;
    throughcamera(orrery::nodes::node* n, Camera2D c) : inner(n), lens(c) {}
    void boot() override {}
    void tick() override {}
    void draw() override {
        BeginMode2D(lens);
        inner->draw();
        EndMode2D();
    }
    void exit() override {}
};

}  // namespace

// A text input too long for its box clips its text in screen pixels: moved by a camera it
// shows what it shows without one, and turned or zoomed it shows text inside its box's bounds
TEST_F(widgets, atextinputclipsitstextunderacamera) {
    struct cameracase {
        const char* what;
        Camera2D lens;
        // True only for cameras that move by whole pixels, where the glyphs fall on the same pixel
        // pattern.
        bool same;  // The same pixels of text as without a camera
    };
    const cameracase cases[] = {
        {"offset", {{200, 150}, {0, 0}, 0, 1}, true},
        {"offset and target", {{230, 170}, {30, 20}, 0, 1}, true},
        {"turned", {{200, 150}, {0, 0}, 30, 1}, false},
        {"zoomed", {{100, 100}, {0, 0}, 0, 1.5f}, false},
    };
    const Color ink = LIGHTTHEMECODE.text;
    // Draws one node alone on black and returns how many pixels have exactly the ink colour and
    // the rectangle around them, so a shift and a loss of text can be told apart.
    const auto shown = [&ink](orrery::nodes::node* n) {
        orrery::scene scn;
        scn.clear = BLACK;
        scn.nodes = {n};
        const frame f = render(scn);
        return std::pair{f.count(ink), f.bounds(ink)};
    };
    textinput in(orrery::LIGHT, 10, 10, 100, 30, 0, "");
    // Thirty letters overflow the 100 pixel box, so without clipping the ink would run far past
    // its right edge.
    in.content = std::string(30, 'W');
    const auto [plain, plainbox] = shown(&in);
    ASSERT_GT(plain, 0);
    for (const cameracase& c : cases) {
        SCOPED_TRACE(c.what);
        throughcamera cam(&in, c.lens);
        const auto [n, box] = shown(&cam);
        if (c.same) {
            EXPECT_EQ(n, plain);
            // With no turn or zoom a camera adds offset minus target: 200 - 0 in the first case
            // and 230 - 30 = 200 in the second, so both must shift the text by the same amount.
            EXPECT_EQ(box.x, plainbox.x + c.lens.offset.x - c.lens.target.x);
        } else {
            // Turning or zooming changes which pixels the glyphs cover, so no exact count can be
            // asked for. More than half of the plain count rules out a clip area that misplaced or
            // swallowed the text.
            EXPECT_GT(n, plain / 2);
        }
        // Inside the bounds of the box's corners on the screen
        const Matrix m = GetCameraMatrix2D(c.lens);
        float left = 1e9f, right = -1e9f;
        // The four corners of the 100 x 30 box at (10, 10). A turned box has its extremes at
        // different corners depending on the angle, so the smallest and largest x are taken over
        // all four. Zoomed by 1.5 from (100, 100) they are 115 and 265.
        for (const Vector2 p : {Vector2{10, 10}, Vector2{110, 10}, Vector2{10, 40}, Vector2{110, 40}}) {
            const Vector2 s = Vector2Transform(p, m);
            left = std::min(left, s.x), right = std::max(right, s.x);
        }
        // Rounded outwards, with one pixel more on the right, because a corner between two pixels
        // may light up either of them.
        EXPECT_GE(box.x, std::floor(left));
        EXPECT_LE(box.x + box.width, std::ceil(right) + 1);
    }
}
