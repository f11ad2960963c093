// Breakout's rules: a paddle, a ball and a wall of bricks, stepped one fixed tick at a time.
// It knows no window: step it with the player's controls, then read its state.
//
// Coordinates are pixels of a field `width` x `height`, y downward. The ball collides as a
// square of half-size `radius`: each obstacle is grown by the radius and the ball's centre
// is swept along its path against them, so no speed carries it through anything. Rows are
// counted from the top, columns from the left, both from 0.
#ifndef BREAKOUT_SIMULATION_H
#define BREAKOUT_SIMULATION_H

#include <raylib.h>  // Required for: Vector2, Rectangle

#include <cstdint>        // Required for: int32_t, uint64_t
#include <orrery/random>  // Required for: orrery::random

namespace breakout {

constexpr int32_t TICKRATE = 120;  // Steps per second
constexpr int32_t ROWS = 5;
constexpr int32_t COLUMNS = 10;
constexpr int32_t LIVES = 3;
constexpr float MINSPEED = 0.5f;   // Slowest speed factor
constexpr float MAXSPEED = 2.0f;   // Fastest speed factor
constexpr float MAXANGLE = 60;     // Degrees from straight up the paddle sends the ball at most
constexpr float SERVEANGLE = 30;   // Degrees either side of straight up a serve may take
constexpr int32_t MAXEVENTS = 32;  // More than one step can make

// The field's geometry and speeds; the defaults are the game's
struct field {
    float width = 600, height = 480;
    float brickleft = 20, bricktop = 60;  // Corner of the top-left brick
    float brickwidth = 52, brickheight = 18, brickgap = 4;
    float paddlewidth = 80, paddleheight = 12, paddley = 440;  // paddley: the paddle's top
    float radius = 5;                                          // The ball's half-size
    float ballspeed = 360;                                     // Pixels per second at a speed factor of 1
    float paddlespeed = 720;                                   // Pixels per second
};

// What the player does in one step. A direction wins over a target.
struct controls {
    int32_t direction = 0;  // -1 left, 1 right, 0 still
    bool aiming = false;    // Whether to head for target
    float target = 0;       // Paddle centre x to head for, at the paddle's speed
    bool launch = false;    // Serves a ball resting on the paddle
};

enum eventkind : int32_t {
    BRICK,     // A brick broke: row, column and score
    LIFELOST,  // The ball fell past the paddle: lives left
    WIN,       // The last brick broke: score
    GAMEOVER,  // The last life was lost: score
};

struct event {
    eventkind kind;
    int32_t row, column;  // BRICK only
    int32_t score;
    int32_t lives;
};

enum phase : int32_t {
    SERVING,  // The ball rests on the paddle until launched
    MOVING,
    WON,   // No brick left; steps change nothing
    OVER,  // No life left; steps change nothing
};

struct simulation {
    field f;
    float speed;          // Speed factor, in [MINSPEED, MAXSPEED]
    orrery::random dice;  // Serve angles
    Vector2 ball;         // Centre
    Vector2 velocity;     // Pixels per second
    float paddle;         // Centre x
    Vector2 lastball;     // Where the ball and paddle were before the last step, to draw between steps
    float lastpaddle;
    int32_t bricks[ROWS][COLUMNS];  // Hits each still takes; 0 is gone
    int32_t score = 0;
    int32_t lives = LIVES;
    phase state = SERVING;
    uint64_t ticks = 0;         // Steps taken
    int32_t paddlehits = 0;     // Times the paddle sent the ball back
    event events[MAXEVENTS]{};  // What the last step did, in order
    int32_t eventcount = 0;

    // A new game. A speed outside [MINSPEED, MAXSPEED] is clamped into it; NaN is 1.
    explicit simulation(uint64_t seed, float speedfactor = 1, const field& geometry = field{});

    // One tick: moves the paddle, then the ball, and returns how many events it made
    int32_t step(const controls& in);

    // Changes the ball's speed factor, keeping its direction; clamped as the constructor does
    void setspeed(float factor);

    Rectangle brick(int32_t row, int32_t column) const;  // Where it is, drawn size
    Rectangle paddlebox() const;
    int32_t left() const;  // Bricks still standing

    static int32_t strength(int32_t row);  // Hits a brick of the row takes: 3, 3, 2, 2, 1
    static int32_t points(int32_t row);    // Score for breaking it: 10 per hit it took

private:
    float maxstep() const;  // Paddle travel in one tick
    void serve();           // Puts the ball on the paddle
    void launch();
    void moveball();
    void offpaddle();  // Sends the ball up at the angle its hit point on the paddle sets
    void damage(int32_t row, int32_t column);
    void emit(const event& e);
};

// Plays for a demo or a test: follows the ball and meets it off centre by a random amount,
// now and then too far off, so it breaks bricks and also loses lives
struct autopilot {
    orrery::random dice;
    float offset = 0;       // Where on the paddle it means to meet the ball, from the centre
    int32_t seenhits = -1;  // paddlehits when offset was chosen
    float reach = 1.5f;     // Largest offset, in half paddle widths

    explicit autopilot(uint64_t seed) : dice(seed ^ 0x9e3779b97f4a7c15ULL) {}
    controls steer(const simulation& s);
};

}  // namespace breakout

#endif  // BREAKOUT_SIMULATION_H
