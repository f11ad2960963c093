// orrery example: settings - a volume, a mute and a player's name that come back at the next
// start, kept in a file a person can edit; the runs so far counted in it too
//
//   --config PATH  the settings file (default: settings.tdf in the user's config folder)
//   --name TEXT    the player's name to save at the start
//   --volume V     the volume to save at the start, 0 to 1
//   --mute         save the sound muted at the start
//   --log          one line on standard output per event: "loaded runs R volume V mute
//                  on|off name N" once the file is read, "saved runs R volume V mute on|off
//                  name N" or "not saved" after each save (at the start and on Save); crier
//                  then writes only its errors there. --log=FILE: those lines in FILE, crier's
//                  all on standard output
#include <cstdio>
#include <cstdlib>
#include <orrery/scenes/scene>
#include <orrery/scenes/widgets>
#include <orrery/settings>
#include <string>

#include "example.h"

crier::ErrorLevel crier::level(2);

namespace ui = orrery::nodes;

constexpr const char* CONFNAME = "settings.tdf";

class keeper : public orrery::program {
public:
    orrery::scene s;
    std::string name, volumegiven;  // From the command line, saved at the start
    bool mute = false;

    // The settings and their defaults: the values live in conf, as long as it does
    orrery::settings conf;
    int64_t& runs = conf.integer("runs", 0);
    double& volume = conf.real("volume", 0.8);
    bool& muted = conf.boolean("mute", false);
    std::string& player = conf.text("name", "player");

    explicit keeper(const std::string& file) : conf(file) {}
    const char* CONF() override { return CONFNAME; }
    void boot() override {
        InitWindow(420, 300, "orrery: settings");
        SetTargetFPS(60);
        tickrate = 60;
        // A missing file leaves the defaults; a bad line is a warning and its default
        conf.load();
        say("loaded");
        if (!name.empty()) player = name;
        if (!volumegiven.empty()) volume = std::strtod(volumegiven.c_str(), nullptr);
        if (mute) muted = true;
        runs += 1;
        save();

        s.clear = Color{30, 30, 40, 255};
        where.content = "Kept in " + conf.path;
        where.fs = 10;
        level.value = static_cast<float>(volume);
        level.onchange = [this](float v) { volume = v; };
        silent.checked = muted;
        silent.oncheck = [this](bool on) { muted = on; };
        who.content = player;
        who.onsubmit = [this](const std::string& text) { player = text; };
        keep.onclick = [this] {
            player = who.content;
            save();
        };
        for (ui::widget* w : {static_cast<ui::widget*>(&level), static_cast<ui::widget*>(&silent),
                              static_cast<ui::widget*>(&who), static_cast<ui::widget*>(&keep)})
            w->group = &ring;
        s.nodes = {&where, &levelname, &level, &silent, &who, &keep, &status};
        s.boot();
    }
    void tick() override {
        for (int32_t n = dueticks(); n > 0; n--) s.tick();
    }
    void draw() override { s.draw(); }
    void exit() override { s.exit(); }

private:
    ui::focus ring;
    ui::label where{orrery::DEFAULT, 20, 16, 380, 20, ""};
    ui::label levelname{orrery::DEFAULT, 240, 60, 120, 20, "Volume"};
    ui::slider level{orrery::DEFAULT, 20, 60, 200, 20, 0, 1, 0, 0.05f};
    ui::checkbox silent{orrery::DEFAULT, 20, 104, 24, 24, "Mute"};
    ui::textinput who{orrery::DEFAULT, 20, 150, 240, 32, 24, "name"};
    ui::button keep{orrery::DEFAULT, 20, 204, 120, 40, "Save"};
    ui::label status{orrery::DEFAULT, 160, 214, 240, 20, ""};

    // A failed save is an error line from the engine; the values stay as they are
    void save() {
        const bool saved = conf.save();
        status.content = saved ? "Saved, run " + std::to_string(runs) : "Not saved";
        if (saved)
            say("saved");
        else
            orrery::logline("not saved");
    }
    void say(const char* what) const {
        orrery::logline("%s runs %lld volume %g mute %s name %s", what, static_cast<long long>(runs), volume,
                        muted ? "on" : "off", player.c_str());
    }
};

int main(int argc, char** argv) {
    const example::options o =
        example::parse(argc, argv, {"--config PATH", "--name TEXT", "--volume V", "--mute"});
    keeper app(o.text("--config", CONFNAME));
    app.name = o.text("--name", "");
    app.volumegiven = o.text("--volume", "");
    app.mute = o.has("--mute");
    if (orrery::gamelog() == stdout) crier::level.setvalue(0);  // Standard output is the log's, errors apart
    return example::run(app, o);
}
