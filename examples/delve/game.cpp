// Delve's scenes and the nodes that play and draw it
#include "game.h"

#include <raylib.h>  // Required for: InitWindow(), SetConfigFlags(), SetExitKey(), DrawTexturePro(), ...

#include <algorithm>                // Required for: std::clamp()
#include <cmath>                    // Required for: std::lround(), std::round()
#include <cstdint>                  // Required for: int32_t, uint64_t
#include <orrery/format>            // Required for: orrery::format()
#include <orrery/input>             // Required for: orrery::input::current(), pointer()
#include <orrery/options>           // Required for: orrery::logline()
#include <orrery/scenes/batch>      // Required for: orrery::nodes::batch
#include <orrery/scenes/camera>     // Required for: orrery::nodes::camera
#include <orrery/scenes/group>      // Required for: orrery::nodes::group
#include <orrery/scenes/menus>      // Required for: orrery::nodes::focusgroup, orrery::nodes::controlrow
#include <orrery/scenes/node2d>     // Required for: orrery::nodes::colored
#include <orrery/scenes/particles>  // Required for: orrery::nodes::particles
#include <orrery/scenes/scene>      // Required for: orrery::scene
#include <orrery/scenes/sprite>     // Required for: orrery::nodes::sprite
#include <orrery/scenes/tiled>      // Required for: orrery::nodes::tiled
#include <orrery/scenes/widgets>    // Required for: orrery::nodes::button, slider, label
#include <orrery/timer>             // Required for: orrery::timers
#include <orrery/tween>             // Required for: orrery::tweens

#include "../example.h"  // Required for: example::autoclick
#include "simulation.h"

namespace delve {

namespace {

namespace input = orrery::input;
namespace ui = orrery::nodes;

orrery::theme* const LOOK = orrery::DEFAULT;
constexpr Color BACKDROP{28, 24, 36, 255};
constexpr Color VEIL{0, 0, 0, 150};          // Over the level while paused
constexpr Color HUDBACK{0, 0, 0, 160};       // Behind the HUD's line
constexpr Color HURTTINT{255, 60, 60, 255};  // The hero's flash at a hit, fading back to white
constexpr int32_t AUTOSTART = TICKRATE / 2;  // Ticks the title shows before the autoplay presses Play
constexpr const char* SHEET = "sprites.png";
constexpr float CELL = 16;          // A sprite's cell on the sheet
constexpr float VOLUMESTEP = 0.1f;  // The sliders' notches
constexpr float MUSICFADE = 0.5f;   // Seconds the music takes to come in
constexpr int32_t MAXSPARKS = 256;  // The sparks' pool
constexpr double FLASH = 0.5;       // Seconds a hit's flash takes to fade
constexpr double COUNTUP = 0.6;     // Seconds the score shown takes to reach the score
constexpr double NOTICE = 1.5;      // Seconds a notice stays on the HUD
constexpr float SHAKE = 4;          // Screen pixels a fall jolts the view by
constexpr int32_t SLIMEFRAME = 20;  // Ticks each of a slime's two frames shows
constexpr int32_t STEPFRAME = 8;    // Ticks each of the hero's two steps shows
enum sheetcell : int32_t { HERO, HEROSTEP, SLIME, SLIMESQUASH, GEMCELL, HEARTCELL, BOLTCELL };

Rectangle cell(int32_t at) { return {float(at) * CELL, 0, CELL, CELL}; }

struct title : orrery::scene {
    ui::label name{LOOK, 0, 40, WIDTH, 50, "Delve", ui::alignment::CENTER};
    ui::button play{LOOK, 180, 110, 120, 28, "Play"};
    ui::button setup{LOOK, 180, 148, 120, 28, "Settings"};
    ui::label best{LOOK, 0, 190, WIDTH, 20, "", ui::alignment::CENTER};
    ui::label hint{LOOK,
                   0,
                   230,
                   WIDTH,
                   16,
                   "Move: arrows, WASD, stick   Fire: Space, click, A   Pause: P, Start",
                   ui::alignment::CENTER};
    ui::focus ring;  // Tab walks Play and Settings
    example::autoclick autostart;

    explicit title(game& app) {
        clear = BACKDROP;
        view = &app.screen;
        name.fs = 40;
        play.fs = setup.fs = 16;
        best.fs = 14;
        hint.fs = 10;
        play.group = setup.group = &ring;
        play.onclick = [&app] { app.toplay(); };
        setup.onclick = [&app] { app.tosettings(); };
        orrery::format(best.content, "Best score %d", app.best);
        // Only the title the game opens on: one gone back to waits for the player
        if (app.options.autoplay && app.games == 0) {
            autostart.target = &play;
            autostart.after = AUTOSTART;
        }
        nodes = {&name, &play, &setup, &best, &hint, &autostart};
    }
};

// The play scene's state, shared by the nodes that step and draw it
struct match {
    game& app;
    simulation rules;
    autopilot pilot;
    ui::camera cam;
    ui::particles sparks;    // Bursts where bolts end, slimes burst, gems go and the hero falls
    orrery::tweens fx;       // The hero's flash and the score counting up
    orrery::timers later;    // The HUD's notices going
    Color tint = WHITE;      // The hero's, flashed at a hit
    float shown = 0;         // The score the HUD shows, on its way to the score
    orrery::tween counting;  // Moving shown
    bool paused = false;
    bool mouse = false;   // The pointer aims, since it last moved
    bool moving = false;  // The hero moved in the last step

    match(game& a, uint64_t seed) : app(a), rules(a.level, seed), pilot(rules), sparks(MAXSPARKS, seed) {
        sparks.life = {0.2f, 0.45f};
        sparks.drag = 0.9f;
        sparks.size = {2, 4};
    }

    // The move actions as far as each is pushed; the pointer aims once it moves, until a
    // move action is pressed again
    controls player() {
        controls c;
        const orrery::actions& a = app.controls;
        // A tap that went down and up between two ticks still moves the hero in the tick
        // that reads it: the key is up again, but the latch has its press
        const auto push = [&a](int32_t m) {
            const float v = a.value(m);
            return v != 0 || !a.pressed(m) ? v : 1.0f;
        };
        c.move = {push(RIGHT) - push(LEFT), push(DOWN) - push(UP)};
        const Vector2 moved = input::current().movement;
        if (moved.x != 0 || moved.y != 0) mouse = true;
        for (const int32_t m : {UP, DOWN, LEFT, RIGHT})
            if (a.pressed(m)) mouse = false;
        c.aiming = mouse;
        c.target = cam.pointer();
        c.fire = a.pressed(FIRE) || a.down(FIRE);
        return c;
    }

    void burst(Vector2 from, int32_t count, float speed, Color colour) {
        sparks.pos = from;
        sparks.speed = {speed / 3, speed};
        sparks.colour = colour;
        sparks.endcolour = {colour.r, colour.g, colour.b, 0};
        sparks.burst(count);
    }
    // Where a sound at a world point is panned: by where it shows on the screen
    float pan(Vector2 world) const { return cam.heard(world).pan; }
};

// The level's gems and hearts not taken yet
struct pickups : ui::batch {
    const match& m;
    pickups(const match& on, const Texture2D* sheet) : batch(sheet), m(on) {
        sprites.resize(on.rules.pickups.size());
        for (size_t i = 0; i < sprites.size(); i++) {
            const pickup& p = on.rules.pickups[i];
            sprites[i].pos = {p.pos.x - (CELL - on.rules.t.pickup) / 2,
                              p.pos.y - (CELL - on.rules.t.pickup) / 2};
            sprites[i].source = cell(p.heart ? HEARTCELL : GEMCELL);
        }
    }
    void tick() override {
        for (size_t i = 0; i < sprites.size(); i++)
            sprites[i].scale = m.rules.pickups[i].taken ? Vector2{0, 0} : Vector2{1, 1};
    }
};

// Every slime, slain ones left out: the batch culls those off screen
struct slimes : ui::batch {
    const match& m;
    slimes(const match& on, const Texture2D* sheet) : batch(sheet), m(on) {
        sprites.resize(on.rules.slimes.size());
        place();
    }
    // After the referee's step; the batch draws them between steps
    void tick() override {
        batch::tick();
        place();
    }
    void place() {
        const float inset = (CELL - m.rules.t.slime) / 2;
        for (size_t i = 0; i < sprites.size(); i++) {
            const slime& s = m.rules.slimes[i];
            item& it = sprites[i];
            it.pos = {s.pos.x - inset, s.pos.y - inset};
            if (s.last.x == s.pos.x && s.last.y == s.pos.y) it.was = it.pos;  // Placed, not walked
            it.scale = s.alive ? Vector2{1, 1} : Vector2{0, 0};
            // Each breathes at its own beat
            it.source = cell((m.rules.ticks + i * 7) / SLIMEFRAME % 2 == 0 ? SLIME : SLIMESQUASH);
            it.flipx = s.velocity.x < 0;
        }
    }
};

struct bolts : ui::batch {
    const match& m;
    bolts(const match& on, const Texture2D* sheet) : batch(sheet), m(on) {
        sprites.resize(MAXBOLTS);
        for (item& it : sprites) it.source = cell(BOLTCELL);
        place();
    }
    void tick() override {
        batch::tick();
        place();
    }
    void place() {
        const float inset = (CELL - m.rules.t.bolt) / 2;
        for (int32_t i = 0; i < MAXBOLTS; i++) {
            const bolt& b = m.rules.bolts[i];
            item& it = sprites[size_t(i)];
            it.pos = {b.pos.x - inset, b.pos.y - inset};
            if (b.last.x == b.pos.x && b.last.y == b.pos.y) it.was = it.pos;  // Shot, not flown
            it.scale = b.life > 0 ? Vector2{1, 1} : Vector2{0, 0};
        }
    }
};

// The hero: walks in two steps, faces where it goes, flashes at a hit, and is gone while fallen
struct hero : ui::sprite {
    const match& m;
    hero(const match& on, const Texture2D* sheet) : m(on) {
        texture = sheet;
        size = {CELL, CELL};
    }
    // After the referee's step, drawn between steps; a respawn lands unseen on the way
    void tick() override {
        sprite::tick();
        pos = heroat(m.rules.hero.pos);
        if (m.rules.hero.last.x == m.rules.hero.pos.x && m.rules.hero.last.y == m.rules.hero.pos.y) snap();
    }
    void draw() override {
        const simulation& r = m.rules;
        if (r.down > 0) return;
        source = cell(m.moving && r.ticks / STEPFRAME % 2 == 1 ? HEROSTEP : HERO);
        flipx = r.facing.x < 0;
        tint = m.tint;
        sprite::draw();
    }
    Vector2 heroat(Vector2 corner) const {
        const float inset = (CELL - m.rules.t.hero) / 2;
        return {corner.x - inset, corner.y - inset};
    }
};

// The hearts left of this life, top right
struct hearts : ui::base {
    const match& m;
    const Texture2D* sheet;
    hearts(const match& on, const Texture2D* s) : m(on), sheet(s) {}
    void draw() override {
        for (int32_t i = 0; i < m.rules.health; i++)
            DrawTexturePro(*sheet, cell(HEARTCELL), {WIDTH - 4 - CELL * float(i + 1), 1, CELL, CELL}, {0, 0},
                           0, WHITE);
    }
};

// Shown over the level while paused: its buttons resume or go back to the title
struct pausemenu : ui::group {
    ui::colored veil{VEIL, 0, 0, WIDTH, HEIGHT};
    ui::label words{LOOK, 0, 80, WIDTH, 40, "Paused", ui::alignment::CENTER};
    ui::button resume{LOOK, 180, 130, 120, 26, "Resume"};
    ui::button quit{LOOK, 180, 166, 120, 26, "Title"};
    ui::focus ring;
    pausemenu() {
        words.fs = 28;
        resume.fs = quit.fs = 14;
        resume.group = quit.group = &ring;
        hidden = true;
        nodes = {&veil, &words, &resume, &quit};
    }
};

// Steps the rules once a tick with the player's controls or the autopilot's, and answers
// what they report: the log, the sounds, the sparks, the HUD, the end of the game
struct referee : ui::base {
    match& m;
    pausemenu& menu;
    ui::text &score, &gems, &lives;
    ui::label& notice;
    orrery::timer clearing;  // The notice's going
    referee(match& on, pausemenu& p, ui::text& s, ui::text& g, ui::text& l, ui::label& n)
        : m(on), menu(p), score(s), gems(g), lives(l), notice(n) {
        menu.resume.onclick = [this] { pause(false); };
        menu.quit.onclick = [this] { m.app.totitle(); };
        showscore();
    }

    // A line in the middle of the HUD for a moment
    void tell(const char* words) {
        notice.content = words;
        m.later.cancel(clearing);
        clearing = m.later.afterseconds(NOTICE, [this] { notice.content.clear(); });
    }

    void pause(bool on) {
        if (m.paused == on) return;
        m.paused = on;
        m.cam.paused = on;
        menu.hidden = !on;
        orrery::logline(on ? "paused" : "resumed");
    }
    void showscore() {
        orrery::format(score.content, "Score %d", static_cast<int32_t>(std::lround(m.shown)));
        orrery::format(gems.content, "Gems left %d", m.rules.gems);
        orrery::format(lives.content, "Lives %d", m.rules.lives);
    }

    void tick() override {
        game& app = m.app;
        if (app.controls.pressed(BACK)) {
            app.totitle();
            return;
        }
        if (app.controls.pressed(PAUSE)) pause(!m.paused);
        // A player who turned to another window or tab comes back to a paused game; the
        // autopilot has no one to wait for
        if (input::current().unfocused && !app.options.autoplay) pause(true);
        if (m.paused) return;
        const controls c = app.options.autoplay ? m.pilot.steer(m.rules) : m.player();
        const int32_t count = m.rules.step(c);
        const bool moved =
            m.rules.hero.pos.x != m.rules.hero.last.x || m.rules.hero.pos.y != m.rules.hero.last.y;
        if (m.moving != moved) {
            const Vector2 at = m.rules.herocentre();
            orrery::logline(moved ? "walk %.0f %.0f" : "stop %.0f %.0f", static_cast<double>(at.x),
                            static_cast<double>(at.y));
        }
        m.moving = moved;
        for (int32_t i = 0; i < count; i++)
            if (!answer(m.rules.events[i])) return;  // This scene ended there
        if (count > 0 && static_cast<float>(m.rules.score) != m.shown) {
            m.counting.cancel();
            m.counting = m.fx.to(m.shown, static_cast<float>(m.rules.score), COUNTUP, orrery::QUADOUT);
        }
        showscore();
    }
    // One event's sound, sparks and line; false once the game is over
    bool answer(const event& e) {
        game& app = m.app;
        const float pan = m.pan(e.at);
        switch (e.kind) {
            case SHOT:
                orrery::audio::play(app.sounds.fire, 1, pan);
                orrery::logline("fire");
                break;
            case SPENT:
                m.burst(e.at, 3, 60, Color{255, 230, 120, 255});
                break;
            case KILL:
                orrery::audio::play(app.sounds.kill, 1 + 0.05f * float(m.rules.killed % 5), pan);
                m.burst(e.at, 10, 90, Color{90, 200, 80, 255});
                orrery::logline("kill score %d", e.score);
                break;
            case GEM:
                orrery::audio::play(app.sounds.gem, 1, pan);
                m.burst(e.at, 8, 70, Color{80, 220, 240, 255});
                orrery::logline("gem score %d left %d", e.score, e.gems);
                if (e.gems == 1) tell("One gem left");
                break;
            case HEART:
                orrery::audio::play(app.sounds.heart, 1, pan);
                orrery::logline("heart health %d", e.health);
                break;
            case HURT:
                orrery::audio::play(app.sounds.hurt, 1, pan);
                m.cam.shake(SHAKE / 2, 0.2);
                m.fx.fromto(m.tint, HURTTINT, WHITE, FLASH, orrery::QUADIN);
                orrery::logline("hurt health %d", e.health);
                break;
            case DEATH:
                orrery::audio::play(app.sounds.death, 1, pan);
                m.cam.shake(SHAKE, 0.5);
                m.burst(e.at, 24, 80, Color{60, 120, 220, 255});
                if (e.lives > 0) tell(e.lives == 1 ? "Last life" : "Fallen");
                orrery::logline("death lives %d", e.lives);
                break;
            case RESPAWN:
                orrery::logline("respawn");
                break;
            case WIN:
            case GAMEOVER:
                orrery::audio::play(app.sounds.over);
                app.toover(e.score, e.kind == WIN);
                return false;
        }
        return true;
    }
};

struct play : orrery::scene {
    match m;
    ui::tiled ground;
    pickups things;
    slimes crowd;
    hero me;
    bolts shots;
    ui::group hud;
    ui::colored backing{HUDBACK, 0, 0, WIDTH, 18};
    ui::text score{nullptr, LOOK, 6, 4, 0, 0, 10, ""};
    ui::text gems{nullptr, LOOK, 120, 4, 0, 0, 10, ""};
    ui::text lives{nullptr, LOOK, 260, 4, 0, 0, 10, ""};
    hearts health;
    ui::label notice{LOOK, 0, 40, WIDTH, 20, "", ui::alignment::CENTER};
    pausemenu menu;
    referee ref;

    // The store gives every game the sheet and the level it loaded for the first
    play(game& app, uint64_t seed)
        : m(app, seed),
          things(m, app.store.texture(SHEET)),
          crowd(m, app.store.texture(SHEET)),
          me(m, app.store.texture(SHEET)),
          shots(m, app.store.texture(SHEET)),
          health(m, app.store.texture(SHEET)),
          ref(m, menu, score, gems, lives, notice) {
        clear = BACKDROP;
        view = &app.screen;
        ground.map = &app.level;
        ground.missing = app.store.placeholder();
        ui::camera& cam = m.cam;
        // The tweens before the hero they flash; all three lists stop with the camera's pause
        cam.nodes = {&m.fx, &m.later, &ground, &things, &crowd, &me, &shots, &m.sparks};
        cam.followed = &me;
        cam.aim = {CELL / 2, CELL / 2};
        cam.deadzone = {48, 27};
        cam.smoothing = 0.8f;
        cam.limits = app.level.pixelbounds();
        cam.offset = {WIDTH / 2.0f, HEIGHT / 2.0f};
        me.tick();
        cam.target = cam.held({me.pos.x + cam.aim.x, me.pos.y + cam.aim.y});
        score.theme = gems.theme = lives.theme = LOOK;
        notice.fs = 16;
        hud.nodes = {&backing, &score, &gems, &lives, &health, &notice};
        nodes = {&ref, &cam, &hud, &menu};
    }
    // Escape belongs to the game while it plays, not to raylib's close
    void boot() override {
        SetExitKey(KEY_NULL);
        scene::boot();
    }
    void exit() override {
        scene::exit();
        SetExitKey(KEY_ESCAPE);
    }
};

struct setup : orrery::scene {
    game& app;
    ui::label heading{LOOK, 0, 6, WIDTH, 26, "Settings", ui::alignment::CENTER};
    ui::focusgroup menu;  // The sliders, the rows and Back: one focus among them
    ui::label musiccaption{LOOK, 20, 38, 120, 16, ""};
    ui::slider musicslider{LOOK, 150, 40, 200, 12, 0, 1, 0, VOLUMESTEP};
    ui::label effectscaption{LOOK, 20, 58, 120, 16, ""};
    ui::slider effectsslider{LOOK, 150, 60, 200, 12, 0, 1, 0, VOLUMESTEP};
    ui::controlrow rows[BACK + 1];
    ui::label status{LOOK, 20, 244, 340, 20, "Rebind a control, or Back"};
    ui::button back{LOOK, 380, 244, 80, 20, "Back"};
    ui::ticker leave{[this] {
        if (!app.controls.capturing() && app.controls.pressed(BACK)) app.totitle();
    }};

    explicit setup(game& a) : app(a) {
        clear = BACKDROP;
        view = &a.screen;
        heading.fs = 20;
        status.fs = back.fs = 10;
        nodes = {&leave, &heading, &menu};
        slider(musiccaption, musicslider, "Music", app.music, orrery::MUSIC, "music");
        slider(effectscaption, effectsslider, "Effects", app.effects, orrery::EFFECTS, "effects");
        for (int32_t i = 0; i <= BACK; i++) {
            ui::controlrow& r = rows[i];
            const float y = 82 + 22 * float(i);
            r.controls = &app.controls;
            r.action = i;
            r.name = ui::label(LOOK, 20, y, 70, 18, "");
            r.bound = ui::label(&app.arrows, 90, y, 280, 18, "");
            r.rebind = ui::button(LOOK, 380, y, 80, 18, "Rebind");
            r.name.fs = r.bound.fs = r.rebind.fs = 10;
            r.status = &status;
            r.oncapture = [this, i] { orrery::logline("capture %s", app.controls.name(i).c_str()); };
            r.onbind = [this, i](const orrery::binding& b, int32_t) {
                orrery::logline("bind %s %s", app.controls.name(i).c_str(), orrery::inputtext(b).c_str());
            };
            menu.nodes.push_back(&r);
        }
        back.onclick = [this] { app.totitle(); };
        menu.nodes.push_back(&status);
        menu.nodes.push_back(&back);
    }
    // A volume slider with its caption: it sets its bus as it moves
    void slider(ui::label& caption, ui::slider& s, const char* what, float& value, int32_t bus,
                const char* logged) {
        caption.fs = 10;
        s.value = value;
        orrery::format(caption.content, "%s %.0f%%", what, static_cast<double>(value) * 100);
        s.onchange = [&caption, &value, what, bus, logged](float v) {
            value = v;
            orrery::audio::setvolume(bus, v);
            orrery::format(caption.content, "%s %.0f%%", what, static_cast<double>(v) * 100);
            orrery::logline("%s %.1f", logged, static_cast<double>(v));
        };
        menu.nodes.push_back(&caption);
        menu.nodes.push_back(&s);
    }
    void boot() override {
        SetExitKey(KEY_NULL);
        scene::boot();
    }
    void exit() override {
        scene::exit();
        SetExitKey(KEY_ESCAPE);
    }
};

struct over : orrery::scene {
    ui::label headline{LOOK, 0, 50, WIDTH, 50, "", ui::alignment::CENTER};
    ui::label result{LOOK, 0, 110, WIDTH, 24, "", ui::alignment::CENTER};
    ui::label best{LOOK, 0, 136, WIDTH, 20, "", ui::alignment::CENTER};
    ui::button again{LOOK, 180, 170, 120, 26, "Play again"};
    ui::button back{LOOK, 180, 206, 120, 26, "Title"};
    ui::focus ring;

    over(game& app, int32_t score, bool won) {
        clear = BACKDROP;
        view = &app.screen;
        headline.fs = 36;
        result.fs = 16;
        best.fs = 12;
        again.fs = back.fs = 14;
        again.group = back.group = &ring;
        headline.content = won ? "You win" : "Game over";
        orrery::format(result.content, "Score %d", score);
        orrery::format(best.content, "Best %d", app.best);
        again.onclick = [&app] { app.toplay(); };
        back.onclick = [&app] { app.totitle(); };
        nodes = {&headline, &result, &best, &again, &back};
    }
};

}  // namespace

void game::boot() {
    SetConfigFlags(FLAG_WINDOW_RESIZABLE | FLAG_WINDOW_HIGHDPI);
    InitWindow(2 * WIDTH, 2 * HEIGHT, "orrery: delve");
    if (framecap < 0) framecap = 60;  // Unless --fps gave one; set once the first frame has shown
    // In orrery::assetdir(), put there by examples/CMakeLists.txt
    level.load(options.level);
    // "Left stick ←" and "D-pad ↑": the store's fonts hold the arrows the input names use
    arrows.font = *store.font("delve.ttf", 20);
    level.bind(store);
    tickrate = TICKRATE;
    // A step costs little beside a frame, so a frame up to a second late is made up in full
    maxcatchup = TICKRATE;
    // Keys and the mouse, and a pad: the left stick or the D-pad, A, Start, B
    using orrery::key;
    using orrery::padaxis;
    using orrery::padbutton;
    const struct {
        control action;
        int32_t keys[2];
        int32_t pad;
        int32_t axis;
        int8_t direction;
    } defaults[] = {{UP, {KEY_UP, KEY_W}, GAMEPAD_BUTTON_LEFT_FACE_UP, GAMEPAD_AXIS_LEFT_Y, -1},
                    {DOWN, {KEY_DOWN, KEY_S}, GAMEPAD_BUTTON_LEFT_FACE_DOWN, GAMEPAD_AXIS_LEFT_Y, 1},
                    {LEFT, {KEY_LEFT, KEY_A}, GAMEPAD_BUTTON_LEFT_FACE_LEFT, GAMEPAD_AXIS_LEFT_X, -1},
                    {RIGHT, {KEY_RIGHT, KEY_D}, GAMEPAD_BUTTON_LEFT_FACE_RIGHT, GAMEPAD_AXIS_LEFT_X, 1}};
    for (const auto& d : defaults) {
        for (const int32_t k : d.keys) controls.bind(d.action, key(k));
        controls.bind(d.action, padbutton(d.pad));
        controls.bind(d.action, padaxis(d.axis, d.direction));
    }
    controls.bind(FIRE, key(KEY_SPACE));
    controls.bind(FIRE, orrery::mouse(MOUSE_BUTTON_LEFT));
    controls.bind(FIRE, padbutton(GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
    controls.bind(PAUSE, key(KEY_P));
    controls.bind(PAUSE, padbutton(GAMEPAD_BUTTON_MIDDLE_RIGHT));
    controls.bind(BACK, key(KEY_ESCAPE));
    controls.bind(BACK, padbutton(GAMEPAD_BUTTON_RIGHT_FACE_RIGHT));
    controls.keepdefaults();
    // The file is the player's to edit: what it says is held to what the game can take, and
    // a binding line it cannot read leaves that action its defaults
    config.load();
    (void)controls.readlines(keptbindings);
    best = static_cast<int32_t>(keptbest);
    music = static_cast<float>(keptmusic);
    effects = static_cast<float>(kepteffects);
    orrery::audio::setvolume(orrery::MUSIC, music);
    orrery::audio::setvolume(orrery::EFFECTS, effects);
    totitle();
}

// What the first frame does not wait for, done once it has shown: the sounds, whose first
// opens the audio device, and the music. Until then each was null, which plays as silence
void game::shown() {
    sounds = {store.sound("fire.wav"),  store.sound("kill.wav"), store.sound("gem.wav"),
              store.sound("heart.wav"), store.sound("hurt.wav"), store.sound("death.wav"),
              store.sound("over.wav"),  store.music("delve.wav")};
    orrery::audio::setvoices(sounds.fire, 8);
    orrery::audio::setvoices(sounds.kill, 8);
    orrery::audio::playmusic(sounds.theme, MUSICFADE);
}

// orrery::run frees what the store, the level and the screen hold after this, before the
// window closes. What is kept was saved by suspend(), just before
void game::exit() { currentscene->exit(); }

void game::keep() {
    keptbest = best;
    // As the sliders show them, to the hundredth: the float 0.6 is kept as 0.6, not as the
    // double it is, 0.6000000238418579
    keptmusic = std::round(double(music) * 100) / 100;
    kepteffects = std::round(double(effects) * 100) / 100;
    keptbindings = controls.changedlines();
    (void)config.save();
}

void game::totitle() {
    keep();
    orrery::logline("scene title");
    changescene(new title(*this));
}

void game::toplay() {
    keep();
    orrery::logline("scene play");
    changescene(new play(*this, options.seed + static_cast<uint64_t>(games++)));
}

void game::tosettings() {
    orrery::logline("scene settings");
    changescene(new setup(*this));
}

void game::toover(int32_t score, bool won) {
    if (score > best) best = score;
    keep();
    orrery::logline("scene %s score %d", won ? "won" : "over", score);
    changescene(new over(*this, score, won));
}

}  // namespace delve
