// Breakout on orrery: the program and its three scenes, title, play and game over
//
// The rules live in simulation.h; this is the window side: widgets on the title and
// game-over scenes, and on the play scene a node that steps the simulation 120 times a
// second and nodes that draw it between steps.
#ifndef BREAKOUT_GAME_H
#define BREAKOUT_GAME_H

#include <cstdint>          // Required for: int32_t, uint64_t
#include <orrery/actions>   // Required for: orrery::actions
#include <orrery/assets>    // Required for: orrery::assets
#include <orrery/audio>     // Required for: orrery::effect, orrery::track
#include <orrery/program>   // Required for: orrery::program
#include <orrery/settings>  // Required for: orrery::settings
#include <string>           // Required for: std::string
#include <vector>           // Required for: std::vector

#include "simulation.h"  // Required for: MINSPEED, MAXSPEED

namespace breakout {

constexpr int32_t WIDTH = 600;  // The window, the field's size
constexpr int32_t HEIGHT = 480;

// What the command line asks for
struct settings {
    uint64_t seed = 0;      // Of the first game; each game after it takes the next
    bool autoplay = false;  // The paddle follows the ball, and the first title presses Start
};

// The player's actions, numbered as game::controls names them
enum control : int32_t { LEFT, RIGHT, LAUNCH, PAUSE, BACK };

class game : public orrery::program {
public:
    settings options;
    orrery::actions controls{"left", "right", "launch", "pause", "back"};  // Keys, mouse and pad
    float speed = 1;                                                       // From the title's slider
    bool sound = true;     // The title's toggle: off mutes the master bus
    float volume = 1;      // The title's Volume slider: the master bus's volume
    int32_t best = 0;      // Best score of every run
    int32_t games = 0;     // Games started
    orrery::assets store;  // The ball's sheet and the sounds, loaded once for every game
    // What the game plays, from the store: silence where a file is bad or there is no device,
    // and before the first frame has shown
    struct {
        orrery::effect *paddle, *wall, *brick, *lost, *win, *over;
        orrery::track* title;
    } sounds{};

    // The best score and the options, kept across runs in the player's config folder (in
    // the browser, across reloads): read at boot, saved as a game starts and ends, and whenever
    // the player may be leaving (suspend())
    orrery::settings config{CONF()};
    int64_t& keptbest = config.integer("best", 0, 0, INT32_MAX);
    double& keptspeed = config.real("speed", 1, MINSPEED, MAXSPEED);
    bool& keptsound = config.boolean("sound", true);
    // The controls, one "binding = ACTION INPUT" line each, as orrery::actions writes them
    std::vector<std::string>& keptbindings = config.list("binding", {});

    const char* CONF() override { return "breakout.tdf"; }
    void boot() override;
    void shown() override;
    void exit() override;
    void suspend() override { keep(); }  // The window closing, the page hidden or closed

    // The scene changes, each logged; called from the node whose tick saw the reason
    void totitle();
    void toplay();
    void toover(int32_t score, bool won);
    void keep();  // Saves the best score, the options and the controls; a failed save is an error line, play
                  // goes on
};

}  // namespace breakout

#endif  // BREAKOUT_GAME_H
