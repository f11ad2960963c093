// The game: a title scene and a play scene, switched with changescene(), and what they share
#ifndef GAME_GAME
#define GAME_GAME

#include <raylib.h>  // Required for: Color

#include <cstdint>              // Required for: int32_t, uint64_t
#include <orrery/assets>        // Required for: orrery::assets
#include <orrery/program>       // Required for: orrery::program
#include <orrery/random>        // Required for: orrery::random
#include <orrery/scenes/scene>  // Required for: orrery::scene

#ifndef GAMENAME
#define GAMENAME "game"  // The project's name, from CMake
#endif

constexpr int32_t WIDTH = 480;  // The window, in pixels
constexpr int32_t HEIGHT = 270;

struct game : orrery::program {
    orrery::assets store;  // Every picture and sound, loaded once
    orrery::random dice;   // Seeded from the command line, so a replay plays the same game
    int32_t best = 0;      // The most coins in a round since the game started

    explicit game(uint64_t seed) : dice(seed) {}
    const char* CONF() override { return "game"; }
    void boot() override;
};

// A scene of one node of the game's, `N`, on a backdrop of its own
template <typename N>
struct onenode : orrery::scene {
    N n;
    onenode(game& app, Color backdrop) : n(app) {
        clear = backdrop;
        nodes = {&n};
    }
};

orrery::scene* maketitle(game& app);
orrery::scene* makeplay(game& app);

#endif  // GAME_GAME
