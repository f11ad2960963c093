// orrery example: text - text and text fields, in the default theme and in one with a TrueType font
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>

#include "example.h"

crier::ErrorLevel crier::level(2);

class textdemo : public orrery::program {
public:
    orrery::scene s;
    std::string fontfile;

    const char* CONF() override { return "text.tdf"; }
    void boot() override {
        InitWindow(560, 320, "orrery: text");
        SetTargetFPS(60);

        // A theme of our own: a loaded font gives the boxes something to measure
        look = DEFAULTTHEMECODE;
        look.font = LoadFontEx(fontfile.c_str(), 32, nullptr, 0);
        look.background = Color{40, 40, 60, 255};
        look.text = Color{255, 220, 120, 255};

        field.c = Color{250, 250, 250, 255};
        field.txc = Color{20, 60, 160, 255};
        s.nodes = {&backdrop, &plain, &plainfield, &own, &field};
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) s.tick();
    }
    void draw() override { s.draw(); }
    void exit() override {
        s.exit();
        UnloadFont(look.font);
    }

private:
    orrery::theme look{};  // Filled in boot(): the nodes only keep its address
    orrery::nodes::colored backdrop{Color{128, 128, 140, 255}, 0, 0, 560, 320};
    orrery::nodes::text plain{nullptr, orrery::DEFAULT, 30, 40, 0, 0, 20, "text,\ndefault theme"};
    orrery::nodes::textfield plainfield{
        nullptr, orrery::DEFAULT, 300, 40, 0, 0, 20, "textfield,\ndefault theme"};
    orrery::nodes::text own{nullptr, &look, 30, 200, 200, 32, 28, "text, own font"};
    orrery::nodes::textfield field{nullptr, &look, 300, 200, 200, 32, 28, "textfield\nown font"};
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--font FILE"});
    textdemo app;
    app.fontfile = o.text("--font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return example::run(app, o);
}
