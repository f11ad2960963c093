// The demonstration application: a 500x500 window titled "test" showing the welcome scene
#ifndef ORRERY_LAUNCHER_H
#define ORRERY_LAUNCHER_H

#include <raylib.h>  // Required for: SetConfigFlags(), InitWindow(), SetTargetFPS(), GetMonitorRefreshRate(), WHITE

#include <list>                  // Required for: std::list
#include <orrery/program>        // Required for: orrery::program
#include <orrery/scenes/node2d>  // Required for: orrery::nodes::colored, orrery::nodes::textfield
#include <orrery/scenes/scene>   // Required for: orrery::scene
#include <string>                // Required for: std::string

class launcher : public orrery::program {
public:
    bool vsync = true;  // Not consulted: the vertical-sync hint is always requested
    orrery::scene s;    // Driven directly, never through changescene()

    const char* CONF() override { return "test.tdf"; }  // Named only, never opened

    void boot() override {
        SetConfigFlags(FLAG_VSYNC_HINT);
        InitWindow(500, 500, "test");
        SetTargetFPS(GetMonitorRefreshRate(GetCurrentMonitor()));
        tickrate = GetMonitorRefreshRate(GetCurrentMonitor());
        welcome();
        s.boot();
    }

    void tick() override {
        if (shouldtick()) s.tick();
    }

    void draw() override { s.draw(); }

    void exit() override { s.exit(); }

private:
    // A white backdrop over the whole window and the greeting over it. The nodes
    // live until the process ends: the scene does not own them
    void welcome() {
        auto* backdrop = new orrery::nodes::colored(WHITE, 0, 0, 500, 500);
        auto* greeting = new orrery::nodes::textfield(nullptr, orrery::DEFAULT, 100, 100, 220, 32, 32,
                                                      std::string("welcome to orrery!\nhehe"));
        s.nodes = std::list<orrery::nodes::node*>{backdrop, greeting};
    }
};

#endif  // ORRERY_LAUNCHER_H
