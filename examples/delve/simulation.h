// Delve's rules: a hero in a walled crypt of slimes, gems and hearts, stepped one fixed tick
// at a time. It knows no window: load the level, step it with the player's controls, then
// read its state.
//
// Coordinates are the level's pixels, y downward; every body is a box by its top-left corner.
// The level is a Tiled map: its solid tiles stop the hero, the slimes and the bolts, and the
// points of its object layers say where things are, by their type: "spawn" (the hero's, the
// first one), "slime", "gem" and "heart", each centred on its point.
#ifndef DELVE_SIMULATION_H
#define DELVE_SIMULATION_H

#include <raylib.h>  // Required for: Vector2, Rectangle

#include <cstdint>         // Required for: int32_t, uint64_t
#include <orrery/random>   // Required for: orrery::random
#include <orrery/tilemap>  // Required for: orrery::tilemap
#include <vector>          // Required for: std::vector

namespace delve {

constexpr int32_t TICKRATE = 60;  // Steps per second
constexpr int32_t LIVES = 3;
constexpr int32_t HEALTH = 3;      // Hits a life takes
constexpr int32_t MAXBOLTS = 8;    // In flight at once; a shot with none free is not fired
constexpr int32_t MAXEVENTS = 64;  // More than one step can make

// Sizes, speeds and times; the defaults are the game's
struct tuning {
    float hero = 10;          // The hero's side
    float herospeed = 90;     // Pixels per second
    float slime = 10;         // A slime's side
    float wander = 24;        // A slime's speed out of reach of the hero, pixels per second
    float chase = 36;         // Its speed towards a hero within reach
    float reach = 72;         // How near the hero must be, centre to centre, for a slime to chase
    float bolt = 4;           // A bolt's side
    float boltspeed = 240;    // Pixels per second
    int32_t boltlife = 45;    // Ticks a bolt flies before it fades
    int32_t cooldown = 15;    // Ticks between shots
    int32_t mercy = 60;       // Ticks after a hit in which no slime hurts
    int32_t down = 45;        // Ticks a fallen hero lies before rising at the spawn
    float pickup = 10;        // A gem's or heart's side
    int32_t gempoints = 25;   // Score for a gem
    int32_t killpoints = 10;  // Score for a slime
};

// What the player does in one step
struct controls {
    Vector2 move{0, 0};   // Each axis in [-1, 1]; longer than 1 is cut to 1
    bool aiming = false;  // Whether to shoot at target rather than the way the hero faces
    Vector2 target{0, 0};
    bool fire = false;  // Shoots when the last shot has cooled down
};

enum eventkind : int32_t {
    SHOT,      // A bolt left the hero
    SPENT,     // A bolt met a wall or faded out: at where it ended
    KILL,      // A bolt met a slime: score
    GEM,       // A gem taken: score, gems left
    HEART,     // A heart taken: health
    HURT,      // A slime touched the hero: health
    DEATH,     // The last hit of a life: lives left
    RESPAWN,   // The hero rose at the spawn
    WIN,       // The last gem taken: score
    GAMEOVER,  // The last life lost: score
};

struct event {
    eventkind kind;
    Vector2 at;  // The centre of what it happened to
    int32_t score, health, lives, gems;
};

enum phase : int32_t {
    PLAYING,
    WON,   // No gem left; steps change nothing
    OVER,  // No life left; steps change nothing
};

struct body {
    Vector2 pos{0, 0};       // Top-left corner
    Vector2 last{0, 0};      // Where it was before the last step, to draw between steps
    Vector2 velocity{0, 0};  // Pixels per second
};

struct slime : body {
    bool alive = true;
};

struct bolt : body {
    int32_t life = 0;  // Ticks left; 0 is a free slot
};

struct pickup {
    Vector2 pos{0, 0};  // Top-left corner
    bool heart = false;
    bool taken = false;
};

struct simulation {
    const orrery::tilemap& level;
    tuning t;
    orrery::random dice;  // The slimes' first headings
    Vector2 spawn{0, 0};  // The hero's corner at the start and after each fall
    body hero;
    Vector2 facing{1, 0};  // A unit vector: where a shot goes with no target
    std::vector<slime> slimes;
    std::vector<pickup> pickups;
    bolt bolts[MAXBOLTS]{};
    int32_t score = 0;
    int32_t health = HEALTH;
    int32_t lives = LIVES;
    int32_t gems = 0;     // Left to take
    int32_t cooling = 0;  // Ticks until the next shot
    int32_t mercy = 0;    // Ticks in which no slime hurts
    int32_t down = 0;     // Ticks until a fallen hero rises; 0 while up
    phase state = PLAYING;
    uint64_t ticks = 0;         // Steps taken
    int32_t killed = 0;         // Slimes slain
    event events[MAXEVENTS]{};  // What the last step did, in order
    int32_t eventcount = 0;

    // A new game on a loaded level; the seed sets each slime's first heading
    simulation(const orrery::tilemap& map, uint64_t seed, const tuning& rules = tuning{});

    // One tick: the hero, the bolts, the slimes, then what touches what. Returns how many
    // events it made
    int32_t step(const controls& in);

    Rectangle herobox() const { return {hero.pos.x, hero.pos.y, t.hero, t.hero}; }
    Rectangle slimebox(const slime& s) const { return {s.pos.x, s.pos.y, t.slime, t.slime}; }
    Rectangle boltbox(const bolt& b) const { return {b.pos.x, b.pos.y, t.bolt, t.bolt}; }
    Rectangle pickupbox(const pickup& p) const { return {p.pos.x, p.pos.y, t.pickup, t.pickup}; }
    Vector2 herocentre() const { return {hero.pos.x + t.hero / 2, hero.pos.y + t.hero / 2}; }
    int32_t alive() const;  // Slimes not slain

private:
    void movehero(const controls& in);
    void fire(const controls& in);
    void movebolts();
    void moveslimes();
    void touch();  // Pickups and slimes against the hero
    void hurt();
    void emit(eventkind kind, Vector2 at);
};

// Plays for a demo or a test: walks the shortest way through the level to the nearest gem
// (a heart first when hurt), and shoots at the nearest slime in reach
struct autopilot {
    explicit autopilot(const simulation& s);
    controls steer(const simulation& s);

private:
    int32_t columns, rows;
    Vector2 tile;                   // A cell's size
    std::vector<bool> solid;        // Per cell, row by row: whether the hero cannot stand there
    std::vector<int32_t> from;      // Per cell, the search's way back; -1 unseen
    std::vector<int32_t> queue;     // The search's cells, sized once
    std::vector<int32_t> path;      // Cells to walk, the next last
    int32_t planned = -1;           // The tick the path was found at
    int32_t cell(Vector2 p) const;  // The cell of a point, or -1 outside the level
    Vector2 centre(int32_t c) const;
    void plan(const simulation& s);  // A path to the nearest wanted pickup
};

}  // namespace delve

#endif  // DELVE_SIMULATION_H
