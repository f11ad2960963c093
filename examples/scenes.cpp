// orrery example: scenes - two scene classes, switched with changescene() on the space key
// (or a pad's A: the action "switch") from inside a node's tick
#include <orrery/actions>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>

#include "example.h"

crier::ErrorLevel crier::level(2);

enum control : int32_t { SWITCH };
orrery::actions controls{"switch"};

// Replaces the scene it is in when space is pressed. changescene() from inside a tick is
// safe: the scene is exited at once, no node after this one is called, and it is freed
// once the frame is over.
struct switcher : orrery::nodes::base {
    orrery::program* app;
    orrery::scene* (*next)(orrery::program*);

    switcher(orrery::program* a, orrery::scene* (*n)(orrery::program*)) : app(a), next(n) {}
    void tick() override {
        if (controls.pressed(SWITCH)) app->changescene(next(app));
    }
};

// A scene that holds its own nodes, a backdrop colour, a caption and its switcher, so
// they go with it
struct titled : orrery::scene {
    orrery::nodes::text caption;
    switcher flip;

    titled(Color colour, const char* words, orrery::program* app, orrery::scene* (*next)(orrery::program*))
        : caption(nullptr, orrery::DEFAULT, 40, 100, 0, 0, 20, words), flip(app, next) {
        clear = colour;
        nodes = {&caption, &flip};
    }
};

orrery::scene* makefirst(orrery::program* app);

orrery::scene* makesecond(orrery::program* app) {
    return new titled(Color{0, 117, 44, 255}, "second scene: press space", app, makefirst);
}

orrery::scene* makefirst(orrery::program* app) {
    return new titled(Color{0, 82, 172, 255}, "first scene: press space", app, makesecond);
}

class scenes : public orrery::program {
public:
    const char* CONF() override { return "scenes.tdf"; }
    void boot() override {
        InitWindow(400, 240, "orrery: scenes");
        SetTargetFPS(60);
        tickrate = 60;
        controls.bind(SWITCH, orrery::key(KEY_SPACE));
        controls.bind(SWITCH, orrery::padbutton(GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
        changescene(makefirst(this));
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) currentscene->tick();
    }
    void draw() override { currentscene->draw(); }
    // The program owns the current scene and frees it when it goes; exit() only exits it
    void exit() override { currentscene->exit(); }
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv);
    scenes app;
    return example::run(app, o);
}
