// orrery example: sound - effects from the asset store on buttons, a music player with fades,
// and a volume slider per bus
//
//   --play   plays the first effect and the first track as it starts, as the buttons would
//
// The sounds are examples/assets/*.wav, made by examples/assets/makesounds.py. Without an
// audio device the example says so once and runs on in silence
#include <orrery/assets>
#include <orrery/audio>
#include <orrery/scenes/scene>
#include <orrery/scenes/widgets>
#include <string>

#include "example.h"

crier::ErrorLevel crier::level(2);

namespace ui = orrery::nodes;
namespace audio = orrery::audio;

constexpr float FADE = 2;  // Seconds of every fade and cross-fade

class sound : public orrery::program {
public:
    orrery::scene s;
    orrery::assets store;
    bool play = false;

    const char* CONF() override { return "sound.tdf"; }
    void boot() override {
        InitWindow(480, 360, "orrery: sound");
        SetTargetFPS(60);
        audio::setpauseonfocus(true);
        const std::string dir = orrery::assetdir();  // Where examples/CMakeLists.txt puts the sounds
        // A bus of the example's own, for the jingles, beside the effects bus
        const int32_t jingles = audio::bus("jingles");
        orrery::effect* brick = store.sound(dir + "/brick.wav");
        orrery::effect* win = store.sound(dir + "/win.wav");
        orrery::effect* over = store.sound(dir + "/over.wav");
        tracks[0] = store.music(dir + "/title.wav");
        tracks[1] = store.music(dir + "/night.wav");

        // Each click a copy more, a little higher and further right than the last: up to the
        // cap of copies at once, the oldest then giving way
        hit.onclick = [this, brick] {
            audio::play(brick, 1 + 0.1f * float(clicks % 5), float(clicks % 5) / 2 - 1);
            clicks++;
        };
        fanfare.onclick = [win, jingles] { audio::play(win, 1, 0, jingles); };
        sadness.onclick = [over, jingles] { audio::play(over, 1, 0, jingles); };
        fadein.onclick = [this] { audio::playmusic(tracks[current], FADE); };
        fadeout.onclick = [] { audio::stopmusic(FADE); };
        crossfade.onclick = [this] {
            current = 1 - current;
            audio::playmusic(tracks[current], FADE);
        };
        const int32_t buses[4] = {orrery::MASTER, orrery::MUSIC, orrery::EFFECTS, jingles};
        for (int i = 0; i < 4; i++) {
            volumes[i].onchange = [bus = buses[i]](float v) { audio::setvolume(bus, v); };
            mutes[i].on = true;
            mutes[i].ontoggle = [bus = buses[i]](bool on) { audio::setmute(bus, !on); };
        }
        if (play) {
            hit.onclick();
            audio::playmusic(tracks[current]);
        }

        s.clear = Color{40, 44, 52, 255};
        s.nodes = {&effects, &hit, &fanfare, &sadness, &music, &fadein, &fadeout, &crossfade};
        for (int i = 0; i < 4; i++) s.nodes.insert(s.nodes.end(), {&names[i], &volumes[i], &mutes[i]});
        s.boot();
    }
    void tick() override { s.tick(); }
    void draw() override { s.draw(); }
    // orrery::run closes the audio device after exit(): clear the store while it is open
    void exit() override { s.exit(); }

private:
    orrery::theme* look = orrery::DEFAULT;
    orrery::track* tracks[2] = {};
    int current = 0;  // The track the player plays
    int clicks = 0;

    ui::label effects{look, 20, 16, 440, 24, "Effects"};
    ui::button hit{look, 20, 44, 140, 36, "Brick"};
    ui::button fanfare{look, 170, 44, 140, 36, "Win"};
    ui::button sadness{look, 320, 44, 140, 36, "Game over"};
    ui::label music{look, 20, 96, 440, 24, "Music"};
    ui::button fadein{look, 20, 124, 140, 36, "Fade in"};
    ui::button fadeout{look, 170, 124, 140, 36, "Fade out"};
    ui::button crossfade{look, 320, 124, 140, 36, "Cross-fade"};
    ui::label names[4] = {{look, 20, 184, 100, 24, "Master"},
                          {look, 20, 224, 100, 24, "Music"},
                          {look, 20, 264, 100, 24, "Effects"},
                          {look, 20, 304, 100, 24, "Jingles"}};
    ui::slider volumes[4] = {{look, 130, 188, 220, 20, 0, 1, 1, 0.05f},
                             {look, 130, 228, 220, 20, 0, 1, 1, 0.05f},
                             {look, 130, 268, 220, 20, 0, 1, 1, 0.05f},
                             {look, 130, 308, 220, 20, 0, 1, 1, 0.05f}};
    ui::booleanbutton mutes[4] = {{look, 370, 182, 90, 32, "On"},
                                  {look, 370, 222, 90, 32, "On"},
                                  {look, 370, 262, 90, 32, "On"},
                                  {look, 370, 302, 90, 32, "On"}};
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--play"});
    sound app;
    app.play = o.has("--play");
    return example::run(app, o);
}
