#include "game.h"

#include <cstdarg>  // Required for: va_list, va_start(), va_end()
#include <cstdio>   // Required for: std::vprintf(), std::fflush()

void game::boot() {
    InitWindow(WIDTH, HEIGHT, GAMENAME);
    SetTargetFPS(60);
    SetExitKey(KEY_NULL);  // Escape is the scenes' own: back to the title, or quit from it
    tickrate = 60;
    debugoverlay.store = &store;  // F3 shows what the store holds
    changescene(maketitle(*this));
}

void game::say(const char* format, ...) const {
    if (!log) return;
    va_list args;
    va_start(args, format);
    (void)std::vprintf(format, args);
    va_end(args);
    (void)std::putchar('\n');
    (void)std::fflush(stdout);
}
