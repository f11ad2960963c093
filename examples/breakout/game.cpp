// Breakout's scenes and the nodes that play and draw it
#include "game.h"

#include <raylib.h>  // Required for: InitWindow(), SetExitKey(), DrawRectangleRec()
#include <rlgl.h>    // Required for: rlGetTextureIdDefault()

#include <algorithm>                // Required for: std::clamp()
#include <cmath>                    // Required for: std::lround()
#include <cstdint>                  // Required for: int32_t, uint64_t
#include <orrery/format>            // Required for: orrery::format()
#include <orrery/input>             // Required for: orrery::input::current(), pointer()
#include <orrery/options>           // Required for: orrery::logline()
#include <orrery/scenes/batch>      // Required for: orrery::nodes::batch
#include <orrery/scenes/camera>     // Required for: orrery::nodes::camera
#include <orrery/scenes/group>      // Required for: orrery::nodes::group
#include <orrery/scenes/node2d>     // Required for: orrery::nodes::text, orrery::nodes::colored
#include <orrery/scenes/particles>  // Required for: orrery::nodes::particles
#include <orrery/scenes/scene>      // Required for: orrery::scene
#include <orrery/scenes/sprite>     // Required for: orrery::nodes::sprite
#include <orrery/scenes/widgets>    // Required for: orrery::nodes::button, booleanbutton, slider, label
#include <orrery/tween>             // Required for: orrery::tweens, orrery::tween

#include "../example.h"  // Required for: example::autoclick
#include "simulation.h"

namespace breakout {

namespace {

namespace input = orrery::input;
namespace ui = orrery::nodes;

orrery::theme* const LOOK = orrery::DEFAULT;
constexpr Color BACKDROP{20, 24, 36, 255};
constexpr Color VEIL{0, 0, 0, 150};          // Over the field while paused
constexpr int32_t AUTOSTART = TICKRATE / 2;  // Ticks the title shows before the autoplay presses Start
constexpr float SPEEDSTEP = 0.25f;           // The slider's notches
constexpr const char* SHEET = "sheet.png";   // In orrery::assetdir(), put there by examples/CMakeLists.txt
constexpr float VOLUMESTEP = 0.1f;           // The Volume slider's notches
constexpr float RISE = 0.12f;      // How much higher a brick sounds for each row above the bottom one
constexpr float MUSICFADE = 0.5f;  // Seconds the title's music takes to come in and to go
constexpr Rectangle COIN{100, 36, 24, 24};  // The coin's disc on the sheet
constexpr int32_t SPARKS = 24;              // Born where a brick breaks
constexpr size_t SPARKPOOL = 512;           // Enough for the bursts of many bricks at once
constexpr float SHAKE = 6;                  // Pixels the field jolts by when a life is lost
constexpr double SHAKETIME = 0.35;          // Seconds it takes to die away
constexpr double COUNTUP = 0.5;             // Seconds the score takes to count up to a break's

struct title : orrery::scene {
    ui::label name{LOOK, 0, 60, WIDTH, 80, "Breakout", ui::alignment::CENTER};
    ui::button start{LOOK, 220, 170, 160, 44, "Start"};
    ui::label speedcaption{LOOK, 200, 236, 200, 24, "", ui::alignment::CENTER};
    ui::slider speed{LOOK, 200, 266, 200, 20, MINSPEED, MAXSPEED, 1, SPEEDSTEP};
    ui::booleanbutton sound{LOOK, 220, 310, 160, 40, "Sound"};
    ui::label best{LOOK, 0, 360, WIDTH, 30, "", ui::alignment::CENTER};
    ui::label volumecaption{LOOK, 200, 396, 200, 24, "", ui::alignment::CENTER};
    ui::slider volume{LOOK, 200, 426, 200, 20, 0, 1, 1, VOLUMESTEP};
    ui::focus ring;  // Tab walks Start, Speed, Sound and Volume
    example::autoclick autostart;

    explicit title(game& app) : music(app.sounds.title) {
        clear = BACKDROP;
        name.fs = 56;
        for (ui::widget* w : {static_cast<ui::widget*>(&start), static_cast<ui::widget*>(&speed),
                              static_cast<ui::widget*>(&sound), static_cast<ui::widget*>(&volume)})
            w->group = &ring;
        start.onclick = [&app] { app.toplay(); };
        speed.value = app.speed;
        caption(app.speed);
        speed.onchange = [this, &app](float v) {
            app.speed = v;
            caption(v);
        };
        sound.on = app.sound;
        sound.ontoggle = [&app](bool on) {
            app.sound = on;
            orrery::audio::setmute(orrery::MASTER, !on);
        };
        volume.value = app.volume;
        orrery::format(volumecaption.content, "Volume %.0f%%", static_cast<double>(app.volume) * 100);
        volume.onchange = [this, &app](float v) {
            app.volume = v;
            orrery::audio::setvolume(orrery::MASTER, v);
            orrery::format(volumecaption.content, "Volume %.0f%%", static_cast<double>(v) * 100);
        };
        orrery::format(best.content, "Best score %d", app.best);
        // Only the title the game opens on: one gone back to with Escape waits for the player
        if (app.options.autoplay && app.games == 0) {
            autostart.target = &start;
            autostart.after = AUTOSTART;
        }
        nodes = {&name, &start, &speedcaption, &speed, &sound, &best, &volumecaption, &volume, &autostart};
    }
    void boot() override {
        orrery::audio::playmusic(music, MUSICFADE);
        scene::boot();
    }
    void exit() override {
        scene::exit();
        orrery::audio::stopmusic(music, MUSICFADE);
    }

    orrery::track*& music;  // The game's, loaded once the first frame has shown

    void caption(float v) { orrery::format(speedcaption.content, "Speed %gx", static_cast<double>(v)); }
};

// The play scene's state, shared by the nodes that step and draw it
struct match {
    game& app;
    simulation rules;
    autopilot pilot;
    bool paused = false;
    bool mouse = false;  // The paddle follows the pointer, since it last moved

    match(game& a, uint64_t seed) : app(a), rules(seed, a.speed), pilot(seed) {}

    // How far between the last step and the next to draw: held at the last while paused
    float alpha() const { return paused ? 1.0f : static_cast<float>(app.tickalpha()); }
    float paddle() const { return rules.lastpaddle + (rules.paddle - rules.lastpaddle) * alpha(); }

    // The left and right actions while held; the pointer once it moves, until one is held again
    controls player() {
        controls c;
        const orrery::actions& a = app.controls;
        c.direction = (a.down(RIGHT) ? 1 : 0) - (a.down(LEFT) ? 1 : 0);
        const Vector2 moved = input::current().movement;
        if (moved.x != 0 || moved.y != 0) mouse = true;
        if (c.direction != 0) mouse = false;
        c.aiming = mouse;
        c.target = input::pointer().x;
        c.launch = a.pressed(LAUNCH);
        return c;
    }
};

// A node that only draws the match, in the game's theme
struct view : ui::base {
    const match& m;
    explicit view(const match& on) : m(on) { theme = LOOK; }
};

// A brick's colour in the game's theme by the hits it still takes
Color brickcolour(int32_t hits) {
    if (hits >= 3) return LOOK->booleanbutton[5];
    if (hits == 2) return LOOK->booleanbutton[2];
    return LOOK->buttontext[0];
}

// The wall, each brick in its colour
struct wall : view {
    using view::view;

    void draw() override {
        for (int32_t row = 0; row < ROWS; row++)
            for (int32_t column = 0; column < COLUMNS; column++) {
                const int32_t hits = m.rules.bricks[row][column];
                if (hits > 0) DrawRectangleRec(m.rules.brick(row, column), brickcolour(hits));
            }
    }
};

struct paddle : view {
    using view::view;

    void draw() override {
        Rectangle r = m.rules.paddlebox();
        r.x = m.paddle() - r.width / 2;
        DrawRectangleRec(r, theme->text);
    }
};

// The coin of the sprites example's sheet, shrunk to the ball's size, placed at each step and
// drawn between steps as every sprite is
struct ball : ui::sprite {
    const match& m;
    ball(const match& on, const Texture2D* sheet) : m(on) {
        texture = sheet;
        source = COIN;
        size = {2 * on.rules.f.radius, 2 * on.rules.f.radius};
        place();
    }

    // After the referee's step: a ball served or lost lands where the rules put it, unseen on
    // the way
    void tick() override {
        sprite::tick();
        place();
        if (m.rules.lastball.x == m.rules.ball.x && m.rules.lastball.y == m.rules.ball.y) snap();
    }
    void place() { pos = {m.rules.ball.x - size.x / 2, m.rules.ball.y - size.y / 2}; }
};

// What answers the rules' events without taking part in them: sparks of the brick's colour where
// one breaks, a jolt of the field when a life is lost, the score counting up. The rules never
// read any of it, so a seed and the same input still play the same game
struct effects {
    ui::camera field;  // The wall, paddle, ball and sparks, jolted as one
    ui::group hud;     // The score and lives over the field, paused with it
    ui::particles sparks;
    orrery::tweens tweens;
    orrery::tween counting;
    float shown = 0;  // The score as it counts up

    explicit effects(uint64_t seed) : sparks(SPARKPOOL, seed) {
        field.screen = {WIDTH, HEIGHT};
        sparks.life = {0.4f, 0.9f};
        sparks.speed = {60, 220};
        sparks.gravity = {0, 500};
        sparks.drag = 1.5f;
        sparks.size = {4, 7};
        sparks.endsize = {2, 3};
    }

    void broke(Rectangle brick, int32_t score) {
        sparks.pos = {brick.x + brick.width / 2, brick.y + brick.height / 2};
        sparks.area = {brick.width, brick.height};
        sparks.colour = brickcolour(1);  // As it was drawn before its last hit
        sparks.endcolour = {sparks.colour.r, sparks.colour.g, sparks.colour.b, 0};
        sparks.burst(SPARKS);
        // A break during the count goes on from where it stands
        counting.cancel();
        counting = tweens.to(shown, float(score), COUNTUP, orrery::CUBICOUT);
    }
    void paused(bool held) { field.paused = hud.paused = held; }
};

// Shows the score as it counts up, once a tick after the tweens have stepped it
struct tally : ui::base {
    const effects& fx;
    ui::text& score;
    int32_t written = 0;
    tally(const effects& on, ui::text& s) : fx(on), score(s) {}

    void tick() override {
        const auto now = static_cast<int32_t>(std::lround(fx.shown));
        if (now == written) return;
        written = now;
        orrery::format(score.content, "Score %d", now);
    }
};

// Steps the rules once a tick with the player's controls or the autopilot's, and answers
// what they report: the log, the score and lives shown, the end of the game
struct referee : ui::base {
    match& m;
    effects& fx;
    ui::text& lives;
    referee(match& on, effects& e, ui::text& l) : m(on), fx(e), lives(l) {}

    void tick() override {
        if (m.app.controls.pressed(BACK)) {
            m.app.totitle();
            return;
        }
        if (m.app.controls.pressed(PAUSE)) m.paused = !m.paused;
        // A player who turned to another window or tab comes back to a paused game; the
        // autopilot has no one to wait for
        if (input::current().unfocused && !m.app.options.autoplay) m.paused = true;
        fx.paused(m.paused);
        if (m.paused) return;
        const controls c = m.app.options.autoplay ? m.pilot.steer(m.rules) : m.player();
        const Vector2 before = m.rules.velocity;
        const int32_t hits = m.rules.paddlehits;
        const int32_t count = m.rules.step(c);
        bounced(before, hits, count);
        for (int32_t i = 0; i < count; i++) {
            const event& e = m.rules.events[i];
            switch (e.kind) {
                case BRICK:
                    orrery::audio::play(m.app.sounds.brick, 1 + RISE * float(ROWS - 1 - e.row));
                    orrery::logline("brick %d %d score %d", e.row, e.column, e.score);
                    fx.broke(m.rules.brick(e.row, e.column), e.score);
                    break;
                case LIFELOST:
                    if (e.lives > 0) orrery::audio::play(m.app.sounds.lost);
                    orrery::logline("life lost %d", e.lives);
                    orrery::format(lives.content, "Lives %d", e.lives);
                    fx.field.shake(SHAKE, SHAKETIME);
                    break;
                case WIN:
                case GAMEOVER:
                    orrery::audio::play(e.kind == WIN ? m.app.sounds.win : m.app.sounds.over);
                    m.app.toover(e.score, e.kind == WIN);  // This scene ends here
                    return;
            }
        }
    }
    // The rules report bricks, not bounces: the paddle counts its own, and a wall is a turn
    // of the ball in a step that broke nothing
    void bounced(Vector2 before, int32_t hits, int32_t events) const {
        const Vector2 after = m.rules.velocity;
        if (m.rules.paddlehits != hits) {
            orrery::audio::play(m.app.sounds.paddle, 1, (m.rules.ball.x / WIDTH) * 2 - 1);
        } else if (events == 0 && m.rules.state == MOVING &&
                   (before.x * after.x < 0 || (before.y < 0 && after.y > 0))) {
            orrery::audio::play(m.app.sounds.wall, 1, (m.rules.ball.x / WIDTH) * 2 - 1);
        }
    }
};

// Shown over the field while paused
struct pausecover : view {
    ui::colored veil{VEIL, 0, 0, WIDTH, HEIGHT};
    ui::label words{LOOK, 0, 0, WIDTH, HEIGHT, "Paused", ui::alignment::CENTER};
    explicit pausecover(const match& on) : view(on) { words.fs = 40; }

    void draw() override {
        if (!m.paused) return;
        veil.draw();
        words.draw();
    }
};

// The referee, then the field through its camera, the HUD over it and the pause cover over all
struct play : orrery::scene {
    match m;
    effects fx;
    wall bricks{m};
    paddle bat{m};
    ball puck;
    ui::text score{nullptr, LOOK, 20, 20, 0, 0, 20, "Score 0"};
    ui::text lives{nullptr, LOOK, WIDTH - 100, 20, 0, 0, 20, ""};
    tally counter{fx, score};
    referee ref{m, fx, lives};
    pausecover cover{m};

    // The store gives every game the sheet it loaded for the first
    play(game& app, uint64_t seed) : m(app, seed), fx(seed), puck(m, app.store.texture(SHEET)) {
        clear = BACKDROP;
        orrery::format(lives.content, "Lives %d", m.rules.lives);
        fx.field.nodes = {&bricks, &bat, &puck, &fx.sparks};
        // The tweens step first, so the count shows this tick's value
        fx.hud.nodes = {&fx.tweens, &counter, &score, &lives};
        nodes = {&ref, &fx.field, &fx.hud, &cover};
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

struct over : orrery::scene {
    ui::label headline{LOOK, 0, 100, WIDTH, 80, "", ui::alignment::CENTER};
    ui::label result{LOOK, 0, 190, WIDTH, 40, "", ui::alignment::CENTER};
    ui::button again{LOOK, 220, 260, 160, 44, "Play again"};

    over(game& app, int32_t score, bool won) {
        clear = BACKDROP;
        headline.fs = 48;
        headline.content = won ? "You win" : "Game over";
        orrery::format(result.content, "Score %d", score);
        again.onclick = [&app] { app.toplay(); };
        nodes = {&headline, &result, &again};
    }
};

}  // namespace

void game::boot() {
    // Its own size at any pixel ratio, drawn at the screen's pixels
    SetConfigFlags(FLAG_WINDOW_HIGHDPI);
    InitWindow(WIDTH, HEIGHT, "orrery: breakout");
    if (framecap < 0) framecap = 60;  // Unless --fps gave one; set once the first frame has shown
    orrery::audio::setmute(orrery::MASTER, !sound);
    orrery::audio::setvolume(orrery::MASTER, volume);
    tickrate = TICKRATE;
    // A step costs microseconds beside a frame, so a frame up to a second late is made up in
    // full: on a slow machine, or under a memory checker, the game keeps time instead of
    // slowing down. Of a longer stall (a suspended process) a second is made up, the rest dropped.
    maxcatchup = TICKRATE;
    // Keys and the mouse as before, and a pad: the left stick or the D-pad, A, Start, B
    using orrery::key;
    using orrery::padbutton;
    for (const int32_t k : {KEY_LEFT, KEY_A}) controls.bind(LEFT, key(k));
    for (const int32_t k : {KEY_RIGHT, KEY_D}) controls.bind(RIGHT, key(k));
    for (const int32_t k : {KEY_SPACE, KEY_UP, KEY_W}) controls.bind(LAUNCH, key(k));
    controls.bind(LEFT, padbutton(GAMEPAD_BUTTON_LEFT_FACE_LEFT));
    controls.bind(RIGHT, padbutton(GAMEPAD_BUTTON_LEFT_FACE_RIGHT));
    controls.bind(LEFT, orrery::padaxis(GAMEPAD_AXIS_LEFT_X, -1));
    controls.bind(RIGHT, orrery::padaxis(GAMEPAD_AXIS_LEFT_X, 1));
    controls.bind(LAUNCH, orrery::mouse(MOUSE_BUTTON_LEFT));
    controls.bind(LAUNCH, padbutton(GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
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
    speed = static_cast<float>(keptspeed);
    sound = keptsound;
    totitle();
}

// What the first frame does not wait for, done once it has shown
void game::shown() {
    // The sounds, whose first opens the audio device: in orrery::assetdir(), put there by
    // examples/CMakeLists.txt. Until now each was null, which plays as silence
    sounds = {store.sound("paddle.wav"), store.sound("wall.wav"), store.sound("brick.wav"),
              store.sound("lost.wav"),   store.sound("win.wav"),  store.sound("over.wav"),
              store.music("title.wav")};
    if (dynamic_cast<title*>(currentscene) != nullptr) orrery::audio::playmusic(sounds.title, MUSICFADE);
    // A run of sparks all white, as a burst's first frame is, takes the engine's texture-only
    // shader, which it and the driver make at its first use: one white texel drawn under the
    // title's second clear, and no frame of play pays for them
    const Texture2D texel{rlGetTextureIdDefault(), 1, 1, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    ui::batch warm(&texel);
    warm.sprites.push_back({});
    warm.draw();
}

// orrery::run frees what the store holds after this, before the window closes. What is kept
// was saved by suspend(), just before
void game::exit() { currentscene->exit(); }

void game::keep() {
    keptbest = best;
    keptspeed = speed;
    keptsound = sound;
    keptbindings = controls.changedlines();
    (void)config.save();
}

void game::totitle() {
    orrery::logline("scene title");
    changescene(new title(*this));
}

void game::toplay() {
    keep();
    orrery::logline("scene play");
    changescene(new play(*this, options.seed + static_cast<uint64_t>(games++)));
}

void game::toover(int32_t score, bool won) {
    if (score > best) best = score;
    keep();
    orrery::logline("scene %s score %d", won ? "won" : "over", score);
    changescene(new over(*this, score, won));
}

}  // namespace breakout
