// Included last by the units that mix the log and raylib in either order: raylib's
// colour macros must be raylib's, and the log must still write its own colours
#ifndef ORRERY_TESTS_MACROS_H
#define ORRERY_TESTS_MACROS_H

#include "capture.h"
#include "window.h"

static void expectbothintact() {
    const Color yellow = YELLOW;
    const Color green = GREEN;
    EXPECT_EQ(yellow, (Color{253, 249, 0, 255}));
    EXPECT_EQ(green, (Color{0, 228, 48, 255}));
    capturedstdout out;
    crier::warning("w");
    crier::success("s");
    EXPECT_EQ(out.text(), "\033[33mw\033[0m\n\033[32ms\033[0m\n");
}

#endif  // ORRERY_TESTS_MACROS_H
