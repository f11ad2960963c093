// orrery example: scenes - two scene classes, switched with changescene() on the space key
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>

#include "example.h"

crier::ErrorLevel crier::level(2);

// A scene that holds its own nodes, a coloured backdrop and a caption, so they go with it
struct titled : orrery::scene {
    orrery::nodes::colored backdrop;
    orrery::nodes::text caption;

    titled(Color colour, const char* words, example::capture* shot)
        : backdrop(colour, 0, 0, 400, 240), caption(nullptr, orrery::DEFAULT, 40, 100, 0, 0, 20, words) {
        nodes = {&backdrop, &caption, shot};
    }
};

struct first : titled {
    explicit first(example::capture* shot)
        : titled(Color{0, 82, 172, 255}, "first scene: press space", shot) {}
};

struct second : titled {
    explicit second(example::capture* shot)
        : titled(Color{0, 117, 44, 255}, "second scene: press space", shot) {}
};

class scenes : public orrery::program {
public:
    example::capture shot;

    const char* CONF() override { return "scenes.tdf"; }
    void boot() override {
        InitWindow(400, 240, "orrery: scenes");
        SetTargetFPS(60);
        changescene(new first(&shot));
    }
    // The program owns the current scene: changescene() exits and deletes it before
    // booting the next, and the nodes it holds as members go with it
    void tick() override {
        if (!IsKeyPressed(KEY_SPACE)) return;
        onfirst = !onfirst;
        if (onfirst) {
            changescene(new first(&shot));
        } else {
            changescene(new second(&shot));
        }
    }
    void draw() override { currentscene->draw(); }
    void exit() override { changescene(nullptr); }  // Exits and deletes the last scene

private:
    bool onfirst = true;
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv);
    scenes app;
    return example::run(app, app.shot, o);
}
