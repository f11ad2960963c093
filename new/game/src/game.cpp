#include "game.h"

void game::boot() {
    InitWindow(WIDTH, HEIGHT, GAMENAME);
    if (framecap < 0) framecap = 60;  // Unless --fps gave one; set once the first frame has shown
    SetExitKey(KEY_NULL);             // Escape is the scenes' own: back to the title, or quit from it
    tickrate = 60;
    debugoverlay.store = &store;  // F3 shows what the store holds
    changescene(maketitle(*this));
}
