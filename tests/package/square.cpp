/*
 * Moves the square by the held arrow keys once a tick, draws it at a fixed height and, when
 * logging, prints its progress to standard output.
 */
#include "square.h"

#include <cstdio>
#include <orrery/input>

float moved(float x, bool left, bool right) {
    if (right) x += STEP;
    if (left) x -= STEP;
    return x < 0 ? 0 : x > RIGHTWALL ? RIGHTWALL : x;
}

void square::boot() {
    if (log) std::printf("ready\n");
}

void square::tick() {
    const float was = x;
    x = moved(x, orrery::input::keyheld(KEY_LEFT), orrery::input::keyheld(KEY_RIGHT));
    // Compares 40-pixel bands: 156 to 160 goes from band 3 to 4 and prints.
    if (log && static_cast<int>(was) / 40 != static_cast<int>(x) / 40)
        std::printf("x %d\n", static_cast<int>(x));
    if (log && was != x && (x == 0 || x == RIGHTWALL)) std::printf("wall %s\n", x == 0 ? "left" : "right");
    std::fflush(stdout);
}

void square::draw() { DrawTexture(*texture, static_cast<int>(x), 112, WHITE); }
