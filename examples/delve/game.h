// Delve on orrery: the program and its scenes, title, play (with its pause menu), settings
// and game over
//
// The rules live in simulation.h; this is the window side: a 480 x 270 screen scaled into a
// window that may be resized, widgets on the title, settings and game-over scenes, and on the
// play scene a camera over the level that follows the hero, with a HUD over it.
#ifndef DELVE_GAME_H
#define DELVE_GAME_H

#include <cstdint>              // Required for: int32_t, uint64_t
#include <orrery/actions>       // Required for: orrery::actions
#include <orrery/assets>        // Required for: orrery::assets
#include <orrery/audio>         // Required for: orrery::effect, orrery::track
#include <orrery/program>       // Required for: orrery::program
#include <orrery/scenes/nodes>  // Required for: orrery::theme, orrery::DEFAULT
#include <orrery/settings>      // Required for: orrery::settings
#include <orrery/tilemap>       // Required for: orrery::tilemap
#include <orrery/view>          // Required for: orrery::view
#include <string>               // Required for: std::string
#include <vector>               // Required for: std::vector

namespace delve {

constexpr int32_t WIDTH = 480;  // The virtual screen
constexpr int32_t HEIGHT = 270;

// What the command line asks for
struct settings {
    uint64_t seed = 0;      // Of the first game; each game after it takes the next
    bool autoplay = false;  // The hero plays itself, and the first title presses Play
    std::string level =
        "delve.tmx";  // The level's map: in orrery::assetdir(), put there by examples/CMakeLists.txt
};

// The player's actions, numbered as game::controls names them
enum control : int32_t { UP, DOWN, LEFT, RIGHT, FIRE, PAUSE, BACK, CONTROLS };

class game : public orrery::program {
public:
    settings options;
    orrery::actions controls{"up", "down", "left", "right", "fire", "pause", "back"};  // Keys, mouse and pad
    orrery::view screen{WIDTH, HEIGHT};
    orrery::theme arrows = *orrery::DEFAULT;  // For the bindings' names: a font with the sticks' arrows
    float music = 0.6f;                       // The settings' sliders: the music's and the effects' buses
    float effects = 1;
    int32_t best = 0;       // Best score of every run
    int32_t games = 0;      // Games started
    orrery::assets store;   // The pictures and sounds, loaded once for every game
    orrery::tilemap level;  // Loaded once; each game plays a fresh simulation of it
    // What the game plays, from the store: silence where a file is bad or there is no device,
    // and before the first frame has shown
    struct {
        orrery::effect *fire, *kill, *gem, *heart, *hurt, *death, *over;
        orrery::track* theme;
    } sounds{};

    // The best score, the volumes and the controls, kept across runs in the player's config
    // folder (in the browser, across reloads): read at boot, saved at each scene change and
    // whenever the player may be leaving (suspend(): the window closing, the page hidden or
    // closed), so a volume moved on the settings scene is kept without Back
    orrery::settings config{CONF()};
    int64_t& keptbest = config.integer("best", 0, 0, INT32_MAX);
    double& keptmusic = config.real("music", 0.6, 0, 1);
    double& kepteffects = config.real("effects", 1, 0, 1);
    std::vector<std::string>& keptbindings = config.list("binding", {});

    const char* CONF() override { return "delve.tdf"; }
    void boot() override;
    void shown() override;
    void exit() override;
    void suspend() override { keep(); }

    // The scene changes, each logged; called from the node whose tick saw the reason
    void totitle();
    void toplay();
    void tosettings();
    void toover(int32_t score, bool won);
    void keep();  // Saves the best score, the volumes and the controls; a failed save is an error line
};

}  // namespace delve

#endif  // DELVE_GAME_H
