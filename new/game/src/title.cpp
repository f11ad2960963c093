// The title: the game's name, Enter to play, Escape to quit
#include <orrery/input>
#include <orrery/options>
#include <orrery/scenes/nodes>

#include "game.h"

namespace {

// Shows the title screen and, on each tick, turns Enter into a change to a new play scene and
// Escape into app.quit.
struct menu : orrery::nodes::base {
    game& app;
    explicit menu(game& a) : app(a) {}
    void boot() override { orrery::logline("title"); }
    void tick() override {
        if (orrery::input::pressed(KEY_ENTER)) app.changescene(makeplay(app));
        if (orrery::input::pressed(KEY_ESCAPE)) app.quit = true;
    }
    void draw() override {
        DrawText(GAMENAME, (WIDTH - MeasureText(GAMENAME, 40)) / 2, 80, 40, RAYWHITE);
        DrawText("Enter: play    Escape: quit", 122, 160, 20, LIGHTGRAY);
        // best starts at 0 and play raises it on Escape, so nothing shows until a round with a
        // coin has ended.
        if (app.best > 0) DrawText(TextFormat("best: %d", app.best), 10, 10, 20, GOLD);
    }
};

}  // namespace

orrery::scene* maketitle(game& app) { return new onenode<menu>(app, {30, 34, 52, 255}); }
