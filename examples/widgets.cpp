// orrery example: widgets - a button, a toggle, a checkbox, a slider and a text input,
// all drawn from one theme and sharing one keyboard focus (Tab moves it)
//
//   --theme NAME  default, or light for the light theme on a light backdrop
//   --tickrate N  ticks per second (default 60)
//   --fps N       raylib's frame target (default 60)
//   --log[=FILE]  one line per event, on standard output or in FILE: "button Start", "toggle
//                 Sound on", "checkbox Grid off", "slider Volume 0.80", "submit TEXT"
//   --highdpi     drawn at the screen's own pixels (FLAG_WINDOW_HIGHDPI), the window's size unchanged
#include <orrery/scenes/scene>
#include <orrery/scenes/widgets>
#include <string>

#include "example.h"

crier::ErrorLevel crier::level(2);

class widgets : public orrery::program {
public:
    orrery::scene s;
    orrery::theme* look = orrery::DEFAULT;
    bool highdpi = false;

    const char* CONF() override { return "widgets.tdf"; }
    void boot() override {
        if (highdpi) SetConfigFlags(FLAG_WINDOW_HIGHDPI);
        InitWindow(400, 320, "orrery: widgets");
        SetTargetFPS(60);
        s.clear = look == orrery::LIGHT ? Color{235, 235, 240, 255} : Color{30, 30, 40, 255};
        orrery::nodes::widget* all[] = {&start, &sound, &grid, &volume, &volumename, &name};
        for (orrery::nodes::widget* w : all) {
            w->theme = look;
            w->group = &ring;
        }
        start.onclick = [] { orrery::logline("button Start"); };
        sound.on = true;
        sound.ontoggle = [](bool on) { orrery::logline("toggle Sound %s", on ? "on" : "off"); };
        grid.oncheck = [](bool on) { orrery::logline("checkbox Grid %s", on ? "on" : "off"); };
        volume.onchange = [](float v) { orrery::logline("slider Volume %.2f", double(v)); };
        name.onsubmit = [](const std::string& text) {
            orrery::logline("submit %s", crier::printable(text).c_str());
        };
        s.nodes = {&start, &sound, &grid, &volume, &volumename, &name};
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) s.tick();
    }
    void draw() override { s.draw(); }
    void exit() override { s.exit(); }

private:
    orrery::nodes::focus ring;
    orrery::nodes::button start{nullptr, 20, 20, 160, 40, "Start"};
    orrery::nodes::booleanbutton sound{nullptr, 20, 80, 160, 40, "Sound"};
    orrery::nodes::checkbox grid{nullptr, 20, 140, 24, 24, "Grid"};
    orrery::nodes::slider volume{nullptr, 20, 190, 200, 20, 0, 1, 0.5f};
    orrery::nodes::label volumename{nullptr, 230, 190, 100, 20, "Volume"};
    orrery::nodes::textinput name{nullptr, 20, 240, 240, 32, 32, "name"};
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--theme NAME", "--tickrate N", "--highdpi"});
    const std::string theme = o.text("--theme", "default");
    if (theme != "default" && theme != "light") o.usage();
    widgets app;
    app.look = theme == "light" ? orrery::LIGHT : orrery::DEFAULT;
    app.tickrate = int32_t(o.number("--tickrate", 60, 1));
    app.highdpi = o.has("--highdpi");
    return example::run(app, o);
}
