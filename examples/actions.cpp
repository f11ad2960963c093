// orrery example: actions - a ball moved by named actions bound to the arrows, WASD, the
// left stick and the D-pad, and a controls menu that lists the bindings and rebinds them by
// capture: the next key, pad button or stick pushed past half its travel
//
//   Escape or the pad's Start opens and closes the menu; in it, Tab or the D-pad walks the
//   Rebind buttons, Space, Enter or the pad's A presses one, and Escape cancels a capture
//   --tickrate N  ticks per second (default 60)
//   --log         on standard output, "action NAME presses N" for each tick in which an
//                 action was pressed, "capture NAME" when a capture starts and "bind NAME
//                 INPUT" for each capture bound
#include <cstdio>
#include <orrery/actions>
#include <orrery/assets>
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
    example::capture shot;
    orrery::assets store;
    orrery::theme look = *orrery::DEFAULT;  // With a font that has the arrows of the sticks' names
    std::string fontfile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    bool log = false;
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
struct ball : ui::node {
    demo& app;
    Vector2 at{WIDTH / 2.0f, HEIGHT / 2.0f};
    float hop = 0;

    explicit ball(demo& a) : app(a) {}
    void boot() override {}
    void exit() override {}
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
struct opener : ui::node {
    demo& app;
    explicit opener(demo& a) : app(a) {}
    void boot() override {}
    void draw() override {}
    void exit() override {}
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
        nodes = {&hint, &b, &open, &app.shot};
    }
};

// One action's line in the menu: its name, its keyboard and its pad bindings, and a button
// that captures a new one
struct row {
    ui::label name, keys, pads;
    ui::button rebind;
};

struct menu : orrery::scene {
    demo& app;
    ui::focus ring;
    ui::label title, status;
    row rows[CONTROLS];
    ui::button back;
    struct catcher : ui::node {
        menu& m;
        explicit catcher(menu& on) : m(on) {}
        void boot() override {}
        void draw() override {}
        void exit() override {}
        void tick() override { m.step(); }
    } catch_{*this};
    int32_t waiting = orrery::actions::NONE;  // The action a capture is for

    explicit menu(demo& a)
        : app(a),
          title(&a.look, 20, 16, WIDTH - 40, 36, "Controls"),
          status(&a.look, 20, 330, WIDTH - 40, 24, "Rebind one, or Back"),
          back(&a.look, 530, 356, 90, 32, "Back") {
        title.fs = 28;
        status.fs = 16;
        back.fs = 18;
        back.group = &ring;
        back.onclick = [this] { app.toplay(); };
        nodes = {&catch_, &title};
        for (int32_t i = 0; i < CONTROLS; i++) {
            row& r = rows[i];
            const float y = 64 + 42 * float(i);
            r.name = ui::label(&a.look, 20, y, 90, 32, app.controls.name(i));
            r.keys = ui::label(&a.look, 110, y, 180, 32, "");
            r.pads = ui::label(&a.look, 295, y, 230, 32, "");
            r.rebind = ui::button(&a.look, 530, y, 90, 32, "Rebind");
            for (ui::widget* w : {static_cast<ui::widget*>(&r.name), static_cast<ui::widget*>(&r.keys),
                                  static_cast<ui::widget*>(&r.pads), static_cast<ui::widget*>(&r.rebind)}) {
                w->fs = 18;
                w->group = &ring;
                nodes.push_back(w);
            }
            r.rebind.onclick = [this, i] {
                waiting = i;
                app.controls.capture(orrery::BINDKEY | orrery::BINDPAD | orrery::BINDAXIS);
                if (app.log) std::printf("capture %s\n", app.controls.name(i).c_str());
                status.content =
                    "Press a key, a pad button or a stick for " + app.controls.name(i) + " (Escape: cancel)";
            };
        }
        nodes.push_back(&status);
        nodes.push_back(&back);
        nodes.push_back(&app.shot);
        clear = MENUBACK;
        refresh();
    }

    // Left by Back with the mouse while a capture waits: the capture goes with the menu
    void exit() override {
        app.controls.cancelcapture();
        orrery::scene::exit();
    }

    void refresh() {
        for (int32_t i = 0; i < CONTROLS; i++) {
            std::string keys, pads;
            for (const orrery::binding& b : app.controls.bindings(i)) {
                std::string& to = b.frompad() ? pads : keys;
                to += (to.empty() ? "" : ", ") + orrery::inputname(b);
            }
            rows[i].keys.content = keys;
            rows[i].pads.content = pads;
        }
    }

    // A capture's input replaces the action's bindings from the same device; taken from
    // another action, it leaves that one
    void bound(const orrery::binding& b) {
        const int32_t a = waiting;
        waiting = orrery::actions::NONE;
        if (b.kind == orrery::BINDKEY && b.code == KEY_ESCAPE) {
            status.content = "Cancelled";
            return;
        }
        const int32_t other = app.controls.rebind(a, b);
        status.content = orrery::inputname(b) + " is " + app.controls.name(a);
        if (other != orrery::actions::NONE) status.content += ", no longer " + app.controls.name(other);
        if (app.log) std::printf("bind %s %s\n", app.controls.name(a).c_str(), orrery::inputtext(b).c_str());
        refresh();
    }

    void step() {
        const bool wascapturing = app.controls.capturing();
        if (wascapturing) {
            if (const std::optional<orrery::binding> b = app.controls.captured()) bound(*b);
            return;
        }
        if (app.controls.pressed(MENU)) app.toplay();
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
        if (!log) continue;
        for (int32_t a = 0; a < controls.count(); a++)
            if (controls.presses(a) > 0)
                std::printf("action %s presses %d\n", controls.name(a).c_str(), controls.presses(a));
        std::fflush(stdout);
    }
}

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--tickrate N", "--log", "--font FILE"});
    demo app;
    app.tickrate = int32_t(o.number("--tickrate", 60, 1));
    app.log = o.has("--log");
    app.fontfile = o.text("--font", app.fontfile);
    return example::run(app, app.shot, o);
}
