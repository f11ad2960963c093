// orrery example: scenes - two scene classes, switched with changescene() on the space key
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>

#include "example.h"

crier::ErrorLevel crier::level(2);

// A scene that builds its own nodes: a coloured backdrop and a caption
struct titled : orrery::scene {
    titled(Color backdrop, const char* caption, example::capture* shot) {
        nodes = {new orrery::nodes::colored(backdrop, 0, 0, 400, 240),
                 new orrery::nodes::text(nullptr, orrery::DEFAULT, 40, 100, 0, 0, 20, caption), shot};
    }
};

struct first : titled {
    explicit first(example::capture* shot) : titled(Color{0, 82, 172, 255}, "first scene: press space", shot) {}
};

struct second : titled {
    explicit second(example::capture* shot) : titled(Color{0, 117, 44, 255}, "second scene: press space", shot) {}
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
    // The program owns the current scene: changescene() exits and frees it before
    // booting the next. The nodes each scene made are not freed with it.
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
    void exit() override { currentscene->exit(); }

private:
    bool onfirst = true;
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv);
    scenes app;
    return example::run(app, app.shot, o);
}
