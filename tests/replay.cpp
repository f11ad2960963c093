// Recordings of the input latch: every kind of event back at its own tick, live input shut
// out meanwhile, a recording killed mid-game still read, bad files refused by line, and the
// pacing's tick limit and fast-forward
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <orrery/input>
#include <orrery/options>
#include <orrery/program>
#include <orrery/replay>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tempfolder.h"

namespace {

namespace input = orrery::input;
namespace replay = orrery::replay;

// The folder is made on the first call and is the same one for the rest of the process, so the
// tests here share it: two tests that write the same file name write over each other's file.
std::string folder() {
    static const tempfolder dir("orrery-replay");
    return dir.path;
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file,
// so the text is complete on disk before the path is handed back. An earlier file of that name is
// replaced.
std::string written(const std::string& name, const std::string& text) {
    const std::string path = folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A file that cannot be opened gives an empty string, not a failure, so a check on the text is
// also the check that the file is there.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A tick's events as text, everything a reader of the latch could see
std::string describe() {
    const input::events& e = input::current();
    std::string s;
    char line[160];
    // One read position for each kind of event. The order array mixes the kinds while each kind's
    // data lies in an array of its own: KEY, CHAR, KEY reads keys[0], chars[0], keys[1].
    int32_t at[5] = {};
    for (int32_t o = 0; o < e.ordercount; o++) {
        const int32_t k = at[e.order[o]]++;
        switch (e.order[o]) {
            case input::KEY:
                std::snprintf(line, sizeof line, "key %d %d;", e.keys[k].key, e.keys[k].action);
                break;
            case input::CHAR:
                std::snprintf(line, sizeof line, "char %d;", e.chars[k]);
                break;
            case input::BUTTON:
                // %a prints a float in hexadecimal and exactly, so a position that comes back
                // wrong in its last bit gives a different text. A rounded decimal form would hide
                // that.
                std::snprintf(line, sizeof line, "button %d %d %a %a;", e.buttons[k].button,
                              e.buttons[k].down, double(e.buttons[k].at.x), double(e.buttons[k].at.y));
                break;
            case input::PAD:
                std::snprintf(line, sizeof line, "pad %d %d %d;", e.pads[k].pad, e.pads[k].button,
                              e.pads[k].down);
                break;
            case input::CONNECT:
                std::snprintf(line, sizeof line, "connect %d %d %s;", e.connects[k].pad,
                              e.connects[k].connected, e.connects[k].name);
                break;
        }
        s += line;
    }
    // State that is no event in the order goes in as well: movement, wheel, the overflow count,
    // focus and the pointer. Without it a replay could give back each event and still leave the
    // latch different.
    std::snprintf(line, sizeof line,
                  "move %a %a wheel %a %a unfocused %d overflow %llu focus %d pointer %a %a;",
                  double(e.movement.x), double(e.movement.y), double(e.wheel.x), double(e.wheel.y),
                  e.unfocused, static_cast<unsigned long long>(e.overflow), input::focused(),
                  double(input::screenpointer().x), double(input::screenpointer().y));
    s += line;
    for (int32_t p = 0; p < input::MAXPADS; p++)
        for (int32_t a = 0; a < input::PADAXES; a++) {
            std::snprintf(line, sizeof line, " %a", double(e.axes[p][a]));
            s += line;
        }
    // Only the key, button and pad that session() works with are asked for here: KEY_A, the left
    // button, and pad 1 with its name.
    std::snprintf(line, sizeof line, " held %d%d%d %s", input::keyheld(KEY_A),
                  input::buttonheld(MOUSE_BUTTON_LEFT), input::gamepaddown(1, GAMEPAD_BUTTON_RIGHT_FACE_DOWN),
                  input::gamepadname(1));
    return s + line;
}

// The latch and the replay are global, so each test begins from a reset latch and ends with the
// replay or recording stopped. A test that returns early through an ASSERT still passes through
// TearDown, which keeps its recording out of the next test.
class recording : public ::testing::Test {
protected:
    void SetUp() override { input::reset(); }
    void TearDown() override {
        replay::stop();
        input::readpad = input::platformpad;
        input::reset();
    }
};

// What pad 1 reads as; the other pads read as a default state. It outlives a call of session():
// tick 4 fills it in and tick 7 puts it back to the default, so a session run to its end leaves
// nothing behind.
input::padstate pad;
input::padstate readpad(int32_t p) { return p == 1 ? pad : input::padstate{}; }

// The ticks of a short session: what each tick's frame feeds the latch
void session(int32_t tick) {
    // Ticks 2, 5, 8 and 9 have no case and feed nothing. They make gaps between the events and an
    // empty stretch at the end, both of which the recording has to keep in its count of ticks.
    switch (tick) {
        case 1:
            // A press, a repeat and a release of one key in a single tick, with a char and a
            // button between them: the order across the kinds has to survive, not just the order
            // within each. The char is a code point that does not fit in 16 bits.
            input::onkey(KEY_A, input::PRESS);
            input::onkey(KEY_A, input::REPEAT);
            input::onchar(0x1F600);
            input::onbutton(MOUSE_BUTTON_LEFT, true, {10.25f, 20.1f});
            input::onkey(KEY_A, input::RELEASE);
            break;
        case 3:
            input::onmove({0.1f, -3});
            input::onwheel({0, -1.5f});
            input::onfocus(false);
            break;
        case 4:
            input::onfocus(true);
            pad.connected = true;
            // The name holds a backslash and a tab. Events are lines of text, so the test below
            // expects these two escaped as \x5C and \x09, while the spaces stay as they are.
            std::strcpy(pad.name, "Pad \\ one\ttab");
            pad.buttons[GAMEPAD_BUTTON_RIGHT_FACE_DOWN] = true;
            pad.axes[GAMEPAD_AXIS_LEFT_X] = 0.7f;
            pad.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] = 1.0f / 3;
            for (int32_t p = 0; p < input::MAXPADS; p++) input::onpad(p, readpad(p));
            break;
        case 6:
            input::onkey(KEY_A, input::PRESS);
            // Three chars more than CAPACITY in one tick, between a key press and a button
            // release. describe() prints the overflow count, so the replay has to arrive at the
            // same count as the live session did.
            for (int32_t i = 0; i < input::CAPACITY + 3; i++) input::onchar('x');
            input::onbutton(MOUSE_BUTTON_LEFT, false, {-1e-7f, 1e6f});
            break;
        case 7:
            pad = input::padstate{};
            for (int32_t p = 0; p < input::MAXPADS; p++) input::onpad(p, readpad(p));
            break;
        default:
            break;
    }
}

// Two ticks past the last one with events, which is 7. Only the end line can tell a reader that
// the session went on to 9.
constexpr int32_t TICKS = 9;

TEST_F(recording, everyeventcomesbackatitstickandliveinputisshutout) {
    const std::string path = folder() + "/session.replay";
    // The largest 64-bit seed, 18446744073709551615 in decimal. A seed passed through a signed
    // integer or a double on its way to the file and back would not come out the same.
    ASSERT_EQ(replay::record(path, 0xFFFFFFFFFFFFFFFFULL), "");
    std::vector<std::string> seen;
    for (int32_t t = 1; t <= TICKS; t++) {
        // The order of a real frame: events are fed, advance() turns them into the tick's events,
        // and only then are they read.
        session(t);
        input::advance();
        seen.push_back(describe());
    }
    replay::stop();
    const std::string text = contents(path);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with these three lines.
    EXPECT_EQ(text.rfind("orrery replay 1\nseed 18446744073709551615\ntick 1\n", 0), 0u) << text;
    EXPECT_NE(text.find("connect 1 Pad \\x5C one\\x09tab\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nend 9\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("tick 2\n"), std::string::npos) << "a tick with nothing is not written: " << text;

    // Keys held, the pointer and the pad's name are left over from the recorded session. Without
    // the reset they could make a replay look right that never gave them back.
    input::reset();
    ASSERT_EQ(replay::play(path), "");
    EXPECT_TRUE(replay::replaying());
    EXPECT_EQ(replay::seed(), 0xFFFFFFFFFFFFFFFFULL);
    EXPECT_EQ(replay::length(), uint64_t(TICKS));
    // Live input of every kind, each frame, changes nothing the ticks see
    input::padstate other;
    // This pad holds the same button as the recorded one but has no name and no axes set. If it
    // got through, describe() would differ already at tick 1, where the recording has no pad yet.
    other.connected = true;
    other.buttons[GAMEPAD_BUTTON_RIGHT_FACE_DOWN] = true;
    for (int32_t t = 1; t <= TICKS; t++) {
        input::onkey(KEY_B, input::PRESS);
        input::onkey(KEY_A, input::PRESS);
        input::onchar('q');
        input::onbutton(MOUSE_BUTTON_RIGHT, true, {1, 1});
        input::onmove({5, 5});
        input::onwheel({1, 1});
        input::onfocus(t % 2 == 0);
        input::onpad(1, other);
        input::advance();
        EXPECT_EQ(describe(), seen[size_t(t - 1)]) << "tick " << t;
        // Held as the replay holds it, whatever the keyboard says
        EXPECT_EQ(input::down(KEY_A), input::keyheld(KEY_A)) << "tick " << t;
        // KEY_B is pressed by the live input alone and is nowhere in the session, so finding it
        // down would mean that the live state leaks through down().
        EXPECT_FALSE(input::down(KEY_B)) << "tick " << t;
    }
}

// What no file could hold (a NaN from a pad, travel past any screen) is written so the file reads back
TEST_F(recording, whatafilecannotholdiswrittensothefilereadsback) {
    const std::string path = folder() + "/odd.replay";
    ASSERT_EQ(replay::record(path, 1), "");
    input::padstate odd;
    odd.connected = true;
    // The reader refuses such values, as the cases "nan" and "hugeposition" in BAD show. Written
    // out as they are, they would make a recording that its own program cannot play.
    odd.axes[GAMEPAD_AXIS_LEFT_Y] = NAN;
    odd.axes[GAMEPAD_AXIS_RIGHT_TRIGGER] = 1e30f;
    input::onpad(0, odd);
    input::onmove({INFINITY, -1e20f});
    input::onbutton(MOUSE_BUTTON_LEFT, true, {NAN, 3});
    input::advance();
    replay::stop();
    // Only that the file is accepted is checked. Which numbers take the place of NaN and infinity
    // is not fixed by this test.
    EXPECT_EQ(replay::play(path), "") << contents(path);
}

// A recording killed between ticks keeps every tick it began; the replay ends at the last
TEST_F(recording, akilledrecordingkeepseverywholetick) {
    const std::string path = folder() + "/killed.replay";
    // Through this pipe the child tells that its 40 ticks are done. Killing it after a fixed wait
    // instead could strike in the middle of the loop on a slow machine.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit or by the signal, never by returning: a return would carry on
    // with the rest of the test run in a second process. Status 3 means that the recording could
    // not start.
    if (child == 0) {
        if (replay::record(path, 7) != "") _exit(3);
        for (int32_t t = 1; t <= 40; t++) {
            input::onkey(KEY_SPACE, t % 2 == 0 ? input::RELEASE : input::PRESS);
            input::advance();
        }
        (void)!write(ready[1], "k", 1);
        pause();
        _exit(4);
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read below
    // return 0 and the test fail. With it open the read would wait forever.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    // SIGKILL cannot be caught, so no destructor or exit handler of the child gets to flush or
    // finish the file. What is read back is what had left the process by then.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(replay::play(path), "");
    EXPECT_EQ(replay::seed(), 7u);
    // No end line was written, so the length comes from the last tick in the file. Each of the 40
    // ticks has a key event, so none is missing from it.
    EXPECT_EQ(replay::length(), 40u);
    for (int32_t t = 1; t <= 40; t++) {
        input::advance();
        ASSERT_EQ(input::current().keycount, 1) << t;
        EXPECT_EQ(input::current().keys[0].action, t % 2 == 0 ? input::RELEASE : input::PRESS) << t;
    }
}

struct badfile {
    const char* name;
    const char* text;
    const char* says;  // After "FILE:"
};

// Each reason begins with the number of the line at fault. A missing line counts as the one after
// the last, hence 2 for "noseed". Ticks have to rise strictly, counting from 0 before the first,
// which is why "tick 0" is refused as coming after tick 0.
const badfile BAD[] = {
    {"truncated", "orrery replay 1\nseed 3\ntick 1\nkey 32 pre", "4: truncated: the last line has no end"},
    {"noseed", "orrery replay 1\n", "2: truncated: no seed line"},
    {"unknown", "orrery replay 1\nseed 3\ntick 1\njump 1\n", "4: unknown event \"jump\""},
    {"outoforder", "orrery replay 1\nseed 3\ntick 5\nkey 32 press\ntick 5\n",
     "5: tick 5 after tick 5: out of order"},
    {"backwards", "orrery replay 1\nseed 3\ntick 9\ntick 2\n", "4: tick 2 after tick 9: out of order"},
    {"version", "orrery replay 2\nseed 3\n", "1: version 2, where this program reads 1"},
    {"notreplay", "hello\n", "1: not a replay"},
    {"hugetick", "orrery replay 1\nseed 3\ntick 99999999999999999999\n",
     "3: tick takes a tick from 1 to 2^40"},
    {"tickzero", "orrery replay 1\nseed 3\ntick 0\n", "3: tick 0 after tick 0"},
    {"hugekey", "orrery replay 1\nseed 3\ntick 1\nkey 100000 press\n", "4: key: key takes a key code"},
    {"badaction", "orrery replay 1\nseed 3\ntick 1\nkey 32 hold\n", "4: key: a key's action is"},
    {"hugeposition", "orrery replay 1\nseed 3\ntick 1\nbutton 0 down 1e30 4\n", "4: button: button takes"},
    {"nan", "orrery replay 1\nseed 3\ntick 1\nmove nan 0\n", "4: move: takes two numbers"},
    {"pad", "orrery replay 1\nseed 3\ntick 1\npad 4 0 down\n", "4: pad: pad takes a pad from 0 to 3"},
    {"badname", "orrery replay 1\nseed 3\ntick 1\nconnect 0 a\\q\n",
     "4: connect: a pad's name holds a bad escape"},
    {"early", "orrery replay 1\nseed 3\nchar 97\n", "3: an event before the first tick"},
    {"afterend", "orrery replay 1\nseed 3\ntick 1\nend 4\ntick 5\n", "5: a line after the end line"},
    {"shortend", "orrery replay 1\nseed 3\ntick 8\nend 4\n", "4: the end before tick 8"},
    {"negativeseed", "orrery replay 1\nseed -3\n", "2: the second line is \"seed N\""},
    {"extra", "orrery replay 1\nseed 3\ntick 1\nunfocused now\n", "4: unfocused: unfocused takes nothing"},
};

TEST(replayfile, abadfileisrefusedbyitsnamelineandreason) {
    for (const badfile& b : BAD) {
        const std::string path = written(std::string(b.name) + ".replay", b.text);
        const std::string why = replay::play(path);
        // The message has to begin with the whole path and a colon. The reason is then looked for
        // anywhere in it, so a table entry may give just the start of a longer message.
        EXPECT_EQ(why.substr(0, path.size() + 1), path + ":") << b.name << ": " << why;
        EXPECT_NE(why.find(b.says), std::string::npos) << b.name << ": " << why;
        EXPECT_FALSE(replay::replaying()) << b.name;
    }
    EXPECT_NE(replay::play(folder() + "/none.replay").find("none.replay:0: no such file"), std::string::npos);
}

// The options helper says the same and exits with status 2
TEST(replayfile, theoptionshelperexitswithstatus2) {
    for (const badfile& b : BAD) {
        const std::string path = written(std::string(b.name) + ".replay", b.text);
        std::string arg0 = "game", flag = "--replay", file = path;
        char* argv[] = {arg0.data(), flag.data(), file.data(), nullptr};
        std::string pattern;
        // EXPECT_EXIT takes a regular expression, so each character with a meaning there gets a
        // backslash: "2^40" becomes "2\^40". Unescaped, the dot in ".replay" would match any
        // character and the "^" would match no text at all.
        for (const char c : path + ":" + b.says) {
            if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) pattern += '\\';
            pattern += c;
        }
        // The parsing runs in a child process, since it ends in an exit. What it does to the
        // replay's global state stays in that child.
        EXPECT_EXIT(orrery::options::parse(3, argv), ::testing::ExitedWithCode(2), pattern) << b.name;
    }
}

TEST(options, abadargumentprintstheusageandexitswithstatus2) {
    // This file is valid, so the cases that name it fail for the options given along with it and
    // not for the file.
    const std::string good = written("good.replay", "orrery replay 1\nseed 3\n");
    const std::vector<std::vector<std::string>> cases = {
        {"--nosuch"},
        {"--frames"},
        {"--frames", "-1"},
        {"--at", "tick:3"},
        {"--screenshot", "a.png", "--at", "tick:0"},
        {"--screenshot", "a.png", "--at", "later:3"},
        {"--seed", "-5"},
        {"--seed", "18446744073709551616"},
        {"--fast", "10"},
        {"--fps", "-1"},
        {"--fps", "10001"},
        {"--replay", good, "--fast", "0"},
        {"--replay", good, "--seed", "4"},
        {"--replay", good, "--record", folder() + "/r.replay"},
        {"--level"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"game"};
        args.insert(args.end(), c.begin(), c.end());
        // The pointers lead into the strings of args, so args has to be complete before this loop:
        // a later insert could move the strings and leave the pointers dangling.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EXIT(orrery::options::parse(int(args.size()), argv.data(), {"--level N"}),
                    ::testing::ExitedWithCode(2), "^usage: game \\[--frames N\\].* \\[--level N\\]\n")
            << c[0];
    }
}

TEST(options, theseedisgiventherecordingsorfromtheclock) {
    std::string arg0 = "game", flag = "--seed", n = "18446744073709551615";
    char* given[] = {arg0.data(), flag.data(), n.data(), nullptr};
    EXPECT_EQ(orrery::options::parse(3, given).seed, 18446744073709551615ULL);
    const std::string good = written("seeded.replay", "orrery replay 1\nseed 12\ntick 3\nchar 97\n");
    std::string replayflag = "--replay", file = good, fast = "--fast", four = "4";
    char* replayed[] = {arg0.data(), replayflag.data(), file.data(), fast.data(), four.data(), nullptr};
    // Parsing --replay also starts the replay, which is why length() answers below: 3, the last
    // tick, as the file has no end line. This test has no fixture to clean up after it, so it
    // calls stop() itself.
    const orrery::options o = orrery::options::parse(5, replayed);
    EXPECT_EQ(o.seed, 12u);
    EXPECT_EQ(o.fast, 4);
    EXPECT_EQ(replay::length(), 3u);
    EXPECT_EQ(o.fps, -1);  // Not given: the program's own
    replay::stop();
    std::string fpsflag = "--fps", most = std::to_string(orrery::MAXFPS);
    char* capped[] = {arg0.data(), fpsflag.data(), most.data(), nullptr};
    EXPECT_EQ(orrery::options::parse(3, capped).fps, orrery::MAXFPS);
}

struct bare : orrery::program {
    const char* CONF() override { return "bare.tdf"; }
    void boot() override {}
    void tick() override {}
    void draw() override {}
    void exit() override {}
};

TEST(pacing, shouldtickstopsatthelimitandfastforwardisalwaysdue) {
    bare p;
    // At one tick a second, pacing could not grant three ticks in a row within this loop. That all
    // three come at once is the work of fastforward, and the fourth is refused by ticklimit alone.
    p.tickrate = 1;
    p.fastforward = 1;
    p.ticklimit = 3;
    for (int32_t i = 0; i < 3; i++) EXPECT_TRUE(p.shouldtick()) << i;
    EXPECT_FALSE(p.shouldtick());
    EXPECT_EQ(p.tickcount, 3u);
}

TEST(options, arecordingthatcannotbemadeexitswithstatus2) {
    // Two ways to fail: on Linux /dev/full can be opened but refuses each write for lack of space,
    // while the other path cannot be opened, as its folder does not exist.
    for (const std::string& to : {std::string("/dev/full"), folder() + "/no/such/folder.replay"}) {
        std::string arg0 = "game", flag = "--record", file = to;
        char* argv[] = {arg0.data(), flag.data(), file.data(), nullptr};
        EXPECT_EXIT(orrery::options::parse(3, argv), ::testing::ExitedWithCode(2), "game: cannot record to ")
            << to;
    }
}

TEST(pacing, fastforwardhandsoutitsticksuptothelimit) {
    bare p;
    p.tickrate = 1;  // A tick a second: paced, none would be due in this test
    p.fastforward = 5;
    p.ticklimit = 12;
    // Each call hands out five ticks until the limit of 12 cuts the third one short: 5 + 5 + 2,
    // then 0.
    EXPECT_EQ(p.dueticks(), 5);
    EXPECT_EQ(p.dueticks(), 5);
    EXPECT_EQ(p.dueticks(), 2);
    EXPECT_EQ(p.dueticks(), 0);
    EXPECT_EQ(p.tickalpha(), 0) << "held at its tick, a frame shows that tick";
    EXPECT_EQ(p.tickcount, 12u);
    EXPECT_EQ(p.tickalpha(), 0);
}

// Ticks due beyond the limit are neither run nor dropped: they run once it is raised
TEST(pacing, tickspastthelimitwaitandrunwhenitrises) {
    const auto interval = uint64_t(int64_t(orrery::CPUCLOCK)) / 10000;  // Measured before the schedule starts
    bare p;
    p.tickrate = 10000;
    // High enough that the twenty or so ticks falling due in the wait below are not cut by the
    // catch-up limit, which would spoil the check on droppedticks.
    p.maxcatchup = 1000;
    p.ticklimit = 3;
    EXPECT_EQ(p.dueticks(), 1);
    const uint64_t start = orrery::counter();
    while (orrery::counter() - start < 20 * interval) {
    }
    // About 20 ticks are due by now, but one has run and the limit is 3, so two are handed out and
    // the others wait.
    EXPECT_EQ(p.dueticks(), 2);
    EXPECT_EQ(p.dueticks(), 0);
    EXPECT_EQ(p.tickalpha(), 0) << "held at its tick, a frame shows that tick";
    p.ticklimit = UINT64_MAX;
    const int32_t run = p.dueticks();
    // Of the 20 intervals waited, two ticks were handed out above, which leaves 18. Asking for 17
    // allows for one at the edge of an interval, and a slow machine can only make it more.
    EXPECT_GE(run, 17);
    EXPECT_EQ(p.droppedticks, 0u);
    EXPECT_EQ(p.tickcount, 3u + uint64_t(run));
}

// A program that ticks its scene once a frame, asking no pacing of dueticks(): its replay
// still ends where the recording did, counted by the latch's ticks
TEST(pacing, areplayendsforaprogramthatticksonceaframe) {
    ASSERT_EQ(replay::play(written("once.replay", "orrery replay 1\nseed 3\ntick 2\nchar 97\nend 4\n")), "");
    bare p;
    orrery::capture shot;
    shot.app = &p;
    int frames = 0;
    // The bound of 100 frames ends the loop if quit is never set, so a mistake shows as a failed
    // test and not as a hang.
    while (!p.quit && frames < 100) {
        input::advance();  // As the scene's tick does
        shot.endframe();
        frames++;
    }
    replay::stop();
    EXPECT_TRUE(p.quit);
    // One tick a frame and an end line at 4: the replay runs on past its last event at tick 2 and
    // asks to quit in the fourth frame.
    EXPECT_EQ(frames, 4);
}

}  // namespace
