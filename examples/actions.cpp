// orrery example: actions - a ball moved by named actions bound to the arrows, WASD, the
// left stick and the D-pad, and a controls menu that lists the bindings and rebinds them by
// capture: the next key, pad button or stick pushed past half its travel
//
//   Escape or the pad's Start opens and closes the menu; in it, Tab or the D-pad walks the
//   Rebind buttons, Space, Enter or the pad's A presses one, and Escape cancels a capture
//   --tickrate N  ticks per second (default 60)
//   --log[=FILE]  on standard output, or in FILE, "action NAME presses N" for each tick in
//                 which an action was pressed, "capture NAME" when a capture starts and "bind
//                 NAME INPUT" for each capture bound
#include <orrery/actions>
#include <orrery/assets>
#include <orrery/scenes/menus>
#include <orrery/scenes/scene>
#include <orrery/scenes/widgets>
#include <string>

#include "example.h"

crier::ErrorLevel crier::level(2);

namespace ui = orrery::nodes;

// The game's actions, numbered as the names are given below
enum control : int32_t { JUMP, LEFT, RIGHT, UP, DOWN, MENU, CONTROLS };

constexpr int WIDTH = 640, HEIGHT = 400;
constexpr float SPEED = 240, RADIUS = 14;  // Pixels a second; the ball's size
constexpr Color FIELD = {20, 24, 36, 255}, MENUBACK = {34, 38, 56, 255}, BALL = {230, 180, 30, 255};

class demo : public orrery::program {
public:
    orrery::actions controls{"jump", "left", "right", "up", "down", "menu"};
    orrery::assets store;
    orrery::theme look = *orrery::DEFAULT;  // With a font that has the arrows of the sticks' names
    std::string fontfile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    void toplay();
    void tomenu();

    const char* CONF() override { return "actions.tdf"; }
    void boot() override;
    void tick() override;
    void draw() override { currentscene->draw(); }
    void exit() override {
        currentscene->exit();
        store.clear();
    }
};

// Moves by how far right, left, down and up are pushed; grows for a moment on jump
struct ball : ui::base {
    demo& app;
    Vector2 at{WIDTH / 2.0f, HEIGHT / 2.0f};
    float hop = 0;

    explicit ball(demo& a) : app(a) {}
    void tick() override {
        const orrery::actions& c = app.controls;
        const auto step = static_cast<float>(SPEED * app.tickseconds());
        at.x += (c.value(RIGHT) - c.value(LEFT)) * step;
        at.y += (c.value(DOWN) - c.value(UP)) * step;
        at.x = std::min(std::max(at.x, RADIUS), WIDTH - RADIUS);
        at.y = std::min(std::max(at.y, RADIUS), HEIGHT - RADIUS);
        if (c.pressed(JUMP)) hop = 1;
        hop = std::max(0.0f, hop - static_cast<float>(3 * app.tickseconds()));
    }
    void draw() override { DrawCircleV(at, RADIUS * (1 + hop / 2), BALL); }
};

// Opens the menu on its action
struct opener : ui::base {
    demo& app;
    explicit opener(demo& a) : app(a) {}
    void tick() override {
        if (app.controls.pressed(MENU)) app.tomenu();
    }
};

struct play : orrery::scene {
    ui::label hint;
    ball b;
    opener open;
    play(demo& app)
        : hint(&app.look, 10, 8, WIDTH - 20, 24,
               "Move: arrows, WASD, stick, D-pad   Jump: Space, A, wheel   Menu: Escape, Start"),
          b(app),
          open(app) {
        hint.fs = 15;
        clear = FIELD;
        nodes = {&hint, &b, &open};
    }
};

struct menu : orrery::scene {
    demo& app;
    ui::label title, status;
    ui::focusgroup rebinding;  // One focus for the Rebind buttons and Back
    ui::controlrow rows[CONTROLS];
    ui::button back;
    // Escape or Start while no capture waits: a capture's input is the capture's, not the game's
    ui::ticker leave{[this] {
        if (!app.controls.capturing() && app.controls.pressed(MENU)) app.toplay();
    }};

    explicit menu(demo& a)
        : app(a),
          title(&a.look, 20, 16, WIDTH - 40, 36, "Controls"),
          status(&a.look, 20, 330, WIDTH - 40, 24, "Rebind one, or Back"),
          back(&a.look, 530, 356, 90, 32, "Back") {
        title.fs = 28;
        status.fs = 16;
        back.fs = 18;
        back.onclick = [this] { app.toplay(); };
        nodes = {&leave, &title, &rebinding, &status};
        for (int32_t i = 0; i < CONTROLS; i++) {
            ui::controlrow& r = rows[i];
            const float y = 64 + 42 * float(i);
            r.controls = &app.controls;
            r.action = i;
            r.kinds = orrery::BINDKEY | orrery::BINDPAD | orrery::BINDAXIS;
            r.name = ui::label(&a.look, 20, y, 90, 32, "");
            r.bound = ui::label(&a.look, 110, y, 415, 32, "");
            r.rebind = ui::button(&a.look, 530, y, 90, 32, "Rebind");
            r.name.fs = r.bound.fs = r.rebind.fs = 18;
            r.status = &status;
            r.oncapture = [this, i] { orrery::logline("capture %s", app.controls.name(i).c_str()); };
            r.onbind = [this, i](const orrery::binding& b, int32_t) {
                orrery::logline("bind %s %s", app.controls.name(i).c_str(), orrery::inputtext(b).c_str());
            };
            rebinding.nodes.push_back(&r);
        }
        rebinding.nodes.push_back(&back);
        clear = MENUBACK;
    }
};

void demo::toplay() { changescene(new play(*this)); }
void demo::tomenu() { changescene(new menu(*this)); }

void demo::boot() {
    using orrery::key;
    using orrery::padaxis;
    using orrery::padbutton;
    InitWindow(WIDTH, HEIGHT, "orrery: actions");
    SetTargetFPS(60);
    SetExitKey(KEY_NULL);  // Escape is the menu's
    // The store's fonts hold the arrows "Left stick ←" and "D-pad ↑" are written with
    look.font = *store.font(fontfile, 36);
    const struct {
        control c;
        int32_t key, wasd, button, axis;
        int8_t direction;
    } moves[] = {
        {LEFT, KEY_LEFT, KEY_A, GAMEPAD_BUTTON_LEFT_FACE_LEFT, GAMEPAD_AXIS_LEFT_X, -1},
        {RIGHT, KEY_RIGHT, KEY_D, GAMEPAD_BUTTON_LEFT_FACE_RIGHT, GAMEPAD_AXIS_LEFT_X, 1},
        {UP, KEY_UP, KEY_W, GAMEPAD_BUTTON_LEFT_FACE_UP, GAMEPAD_AXIS_LEFT_Y, -1},
        {DOWN, KEY_DOWN, KEY_S, GAMEPAD_BUTTON_LEFT_FACE_DOWN, GAMEPAD_AXIS_LEFT_Y, 1},
    };
    for (const auto& m : moves) {
        controls.bind(m.c, key(m.key));
        controls.bind(m.c, key(m.wasd));
        controls.bind(m.c, padaxis(m.axis, m.direction));
        controls.bind(m.c, padbutton(m.button));
    }
    controls.bind(JUMP, key(KEY_SPACE));
    controls.bind(JUMP, padbutton(GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
    controls.bind(JUMP, orrery::wheel(-1));  // Turned down a notch
    controls.bind(MENU, key(KEY_ESCAPE));
    controls.bind(MENU, padbutton(GAMEPAD_BUTTON_MIDDLE_RIGHT));
    controls.keepdefaults();
    toplay();
}

void demo::tick() {
    for (int32_t n = dueticks(); n > 0; n--) {
        currentscene->tick();
        for (int32_t a = 0; a < controls.count(); a++)
            if (controls.presses(a) > 0)
                orrery::logline("action %s presses %d", controls.name(a).c_str(), controls.presses(a));
    }
}

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--tickrate N", "--font FILE"});
    demo app;
    app.tickrate = int32_t(o.number("--tickrate", 60, 1));
    app.fontfile = o.text("--font", app.fontfile);
    return example::run(app, o);
}
