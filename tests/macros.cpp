// The log and raylib in one unit, raylib's header first: both compile, and
// raylib's colour macros are what raylib made them
#include <raylib.h>

#include <crier/term>

#include "window.h"

namespace {

TEST(macros, raylibscoloursurvivethelog) {
    const Color yellow = YELLOW;
    const Color green = GREEN;
    EXPECT_EQ(yellow, (Color{253, 249, 0, 255}));
    EXPECT_EQ(green, (Color{0, 228, 48, 255}));
}

}  // namespace
