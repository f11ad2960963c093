// The terminal log: bytes of every kind at every threshold, and the banner
#include <climits>
#include <crier/term>
#include <string>

#include "capture.h"

#include <gtest/gtest.h>

namespace {

using linefn = void (*)(const char*, ...);

// One row per kind of line, so the tests can run every kind through the same variadic pointer and
// compare bytes.
struct kind {
    const char* name;
    linefn write;
    int threshold;         // Lowest level that writes it; INT_MIN: always
    const char* expected;  // What write("x %i", 7) puts out
};

// Each kind writes from its threshold upward: at level 2, success, warning, error and fatal appear
// while echo and message stay silent.
const kind kinds[] = {
    {"echo", crier::echo, 4, "x 7\n"},
    {"message", crier::message, 3, "\033[1m\033[37mx 7\033[0m\n"},
    {"success", crier::success, 2, "\033[32mx 7\033[0m\n"},
    {"warning", crier::warning, 1, "\033[33mx 7\033[0m\n"},
    {"error", crier::error, 0, "\033[1m\033[31mx 7\033[0m\n"},
    {"fatal", crier::fatal, INT_MIN, "\033[1m\033[37m\033[41mx 7\033[0m\n"},
};

class crierlog : public ::testing::Test {
protected:
    // The level is global and outlives a test. 6 lies above the highest threshold, 4, so tests
    // that set no level of their own see every kind written.
    void TearDown() override { crier::level.setvalue(6); }
};

TEST_F(crierlog, eachkindwritesexactlyfromitsthreshold) {
    for (int level : {INT_MIN, -1, 0, 1, 2, 3, 4, 6, INT_MAX}) {
        for (const kind& k : kinds) {
            crier::level.setvalue(level);
            capturedstdout out;
            k.write("x %i", 7);
            // INT_MIN as threshold makes this hold at every level, INT_MIN itself included, so
            // fatal is always expected.
            const std::string expected = level >= k.threshold ? k.expected : "";
            EXPECT_EQ(out.text(), expected) << k.name << " at level " << level;
        }
    }
}

TEST_F(crierlog, echoisplainandfillsdirectives) {
    capturedstdout out;
    crier::echo("plain");
    crier::echo("initializing object of ID: %i", 2);
    crier::echo("100%% sure");
    EXPECT_EQ(out.text(), "plain\ninitializing object of ID: 2\n100% sure\n");
}

// The format is not a literal on purpose: clang would warn of it, and warnings are errors here
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
TEST_F(crierlog, asuppressedcallreadsnoneofitsarguments) {
    // Were these directives filled, they would read arguments that are not there
    const char* hungry = "%s %s %s %n";
    for (int level : {3, 0, -1}) {
        crier::level.setvalue(level);
        capturedstdout out;
        crier::echo(hungry);
        if (level < 3) crier::message(hungry);
        if (level < 0) crier::error(hungry);
        EXPECT_EQ(out.text(), "") << "at level " << level;
    }
}
#pragma GCC diagnostic pop

TEST_F(crierlog, fatalreturnsandthecallergoeson) {
    // Below every threshold but fatal's. The second line can only appear if the first call
    // returned.
    crier::level.setvalue(-5);
    capturedstdout out;
    crier::fatal("one");
    crier::fatal("two");
    EXPECT_EQ(out.text(), "\033[1m\033[37m\033[41mone\033[0m\n\033[1m\033[37m\033[41mtwo\033[0m\n");
}

TEST_F(crierlog, coloursarereadateachcall) {
    const char* saved = crier::YELLOW;
    crier::YELLOW = "<y>";
    capturedstdout out;
    crier::warning("w");
    // Put back before the second warning, which then shows the usual colour again, and so that
    // later tests find it unchanged.
    crier::YELLOW = saved;
    crier::warning("w");
    EXPECT_EQ(out.text(), "<y>w\033[0m\n\033[33mw\033[0m\n");
}

TEST_F(crierlog, bannerwritesallsixlinesandrestoresthelevel) {
    const std::string banner =
        "orrery test 1.0\n"
        "\033[33mbe warned that\033[0m\n"
        "\033[1m\033[31mERRORS MIGHT OCCUR!!!\033[0m\n"
        "\033[32mbut dont worry\033[0m\n"
        "\033[1m\033[37mthis is not an error\033[0m\n"
        "\033[1m\033[37m\033[41mI SWEAR\033[0m\n";
    // At -3 only fatal would normally write, yet the whole banner is expected.
    for (int level : {-3, 0, 4, 6}) {
        crier::level.setvalue(level);
        capturedstdout out;
        crier::startup("orrery test", "1.0");
        EXPECT_EQ(out.text(), banner) << "at level " << level;
        EXPECT_EQ(crier::level.value, level);
    }
}

// Past the stack buffer the pieces are joined on the heap: every kind, fatal's two
// prefixes among them, keeps them in order, at the lengths around the buffer's end too
TEST_F(crierlog, longformatsofeverykindkeeptheirpiecesinorder) {
    // With its newline, echo's format is 5 bytes longer than the padding: 250 gives 255, 251 gives
    // 256. Fatal adds 14 bytes of prefixes and a 4-byte reset.
    for (size_t length : {240, 250, 251, 252, 253, 254, 255, 256, 1000}) {
        const std::string padding(length, 'y');
        const std::string format = padding + "x %i";
        for (const kind& k : kinds) {
            capturedstdout out;
            k.write(format.c_str(), 7);
            std::string expected = k.expected;
            // The padding belongs after the colour prefixes and before the text, so it goes in
            // where "x 7" starts.
            expected.insert(expected.find("x 7"), padding);
            EXPECT_EQ(out.text(), expected)
                << k.name << " with " << length << " characters before the directive";
        }
    }
}

}  // namespace
