// Breakout's rules without a window: walls, paddle, bricks, the fastest ball against the
// thinnest obstacle, the angle clamp, lives, winning, and replays
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "simulation.h"

#include <gtest/gtest.h>

namespace {

using breakout::simulation;

// A game with every brick gone, the ball at p moving along `degrees` (0 up, 90 right) at the
// speed factor's pace, the paddle parked in the right half
simulation open(Vector2 p, float degrees, float speed = breakout::MAXSPEED,
                const breakout::field& f = breakout::field{}) {
    simulation s(1, speed, f);
    std::memset(s.bricks, 0, sizeof s.bricks);
    s.paddle = s.lastpaddle = f.width - f.paddlewidth;
    s.state = breakout::MOVING;
    s.ball = s.lastball = p;
    const float v = f.ballspeed * s.speed, a = degrees * DEG2RAD;
    s.velocity = {v * std::sin(a), -v * std::cos(a)};
    return s;
}

float speedof(const simulation& s) { return std::hypot(s.velocity.x, s.velocity.y); }
float angleof(const simulation& s) { return std::atan2(s.velocity.x, -s.velocity.y) * RAD2DEG; }

const breakout::controls STILL{};

// Steps until `done` holds, at most `most` times; how many it took, or -1
template <typename F>
int32_t stepuntil(simulation& s, int32_t most, F done) {
    for (int32_t n = 1; n <= most; n++) {
        s.step(STILL);
        if (done(s)) return n;
    }
    return -1;
}

int32_t sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

struct wallcase {
    const char* name;
    Vector2 at;
    float degrees;
    int32_t sx, sy;  // Signs of the velocity after one step
};

TEST(breakout, wallssendtheballbackandneverholdit) {
    const breakout::field f;
    const wallcase cases[] = {
        {"left", {f.radius + 2, 300}, -45, 1, -1},
        {"right", {f.width - f.radius - 2, 300}, 45, -1, -1},
        {"top", {300, f.radius + 2}, 30, 1, 1},
        {"top left corner", {f.radius + 2, f.radius + 2}, -45, 1, 1},
        {"top right corner", {f.width - f.radius - 2, f.radius + 2}, 45, -1, 1},
        {"already past the left wall", {1, 300}, -60, 1, -1},
        {"already past the top", {300, 1}, 10, 1, 1},
    };
    for (const wallcase& c : cases) {
        simulation s = open(c.at, c.degrees);
        const float v = speedof(s);
        s.step(STILL);
        EXPECT_EQ(sign(s.velocity.x), c.sx) << c.name;
        EXPECT_EQ(sign(s.velocity.y), c.sy) << c.name;
        EXPECT_NEAR(speedof(s), v, 1e-3f) << c.name;
        // Leaves the wall and stays inside the field
        const Vector2 after = s.ball;
        for (int i = 0; i < 5; i++) s.step(STILL);
        EXPECT_EQ(sign(s.ball.x - after.x), c.sx) << c.name;
        EXPECT_EQ(sign(s.ball.y - after.y), c.sy) << c.name;
        EXPECT_GE(s.ball.x, f.radius) << c.name;
        EXPECT_LE(s.ball.x, f.width - f.radius) << c.name;
        EXPECT_GE(s.ball.y, f.radius) << c.name;
    }
}

// Bounces that come at different moments of one step, in a corner whose walls lie at unequal
// distances: the ball goes its whole step's length, folded at each wall
TEST(breakout, astepthatmeetstwowallsgoesitswholelength) {
    const breakout::field f;
    const float r = f.radius;
    const struct {
        const char* name;
        Vector2 at;
        float degrees;
    } cases[] = {
        {"the left wall first, then the top", {r + 1, r + 4}, -45},
        {"the top first, then the left wall", {r + 4, r + 1}, -45},
        {"the right wall first, then the top", {f.width - r - 1, r + 4}, 40},
        {"one wall only", {r + 1, 300}, -45},
    };
    for (const auto& c : cases) {
        simulation s = open(c.at, c.degrees);
        const Vector2 d = {s.velocity.x / breakout::TICKRATE, s.velocity.y / breakout::TICKRATE};
        // Where the step ends unfolded, then mirrored in each wall it passed
        Vector2 want = {c.at.x + d.x, c.at.y + d.y};
        if (want.x < r) want.x = 2 * r - want.x;
        if (want.x > f.width - r) want.x = 2 * (f.width - r) - want.x;
        if (want.y < r) want.y = 2 * r - want.y;
        s.step(STILL);
        EXPECT_NEAR(s.ball.x, want.x, 1e-3f) << c.name;
        EXPECT_NEAR(s.ball.y, want.y, 1e-3f) << c.name;
    }
}

struct paddlecase {
    const char* name;
    float along;     // Hit point from the paddle's centre, pixels
    float incoming;  // Direction of the falling ball, degrees from straight down
    float degrees;   // Where it goes after, from straight up
};

TEST(breakout, thepaddleshitpointsetstheangle) {
    const breakout::field f;
    const float reach = f.paddlewidth / 2 + f.radius;  // Centre to the grown paddle's edge
    const paddlecase cases[] = {
        {"centre", 0, 0, 0},
        {"centre, coming in slanted", 0, 40, 0},
        {"half way right", reach / 2, 0, 30},
        {"half way left", -reach / 2, 0, -30},
        {"right edge", reach - 0.01f, 0, 60},
        {"left edge", -(reach - 0.01f), 0, -60},
    };
    for (const paddlecase& c : cases) {
        simulation s = open({0, 0}, 180 - c.incoming);
        s.paddle = s.lastpaddle = 300;
        // Starts three steps above the hit point, so it lands there
        const float step = speedof(s) / breakout::TICKRATE;
        const float a = c.incoming * DEG2RAD;
        const Vector2 hit = {300 + c.along, f.paddley - f.radius};
        s.ball = {hit.x - 3.5f * step * std::sin(a), hit.y - 3.5f * step * std::cos(a)};
        const float v = speedof(s);
        EXPECT_EQ(stepuntil(s, 10, [](const simulation& t) { return t.paddlehits == 1; }), 4) << c.name;
        EXPECT_NEAR(angleof(s), c.degrees, 0.5f) << c.name;
        EXPECT_NEAR(speedof(s), v, 1e-3f) << c.name;
        EXPECT_LE(s.ball.y, f.paddley - f.radius + 1e-3f) << c.name;
    }
}

TEST(breakout, thepaddlesfaceonlyturnstheballsideways) {
    // A ball falling past the paddle's side is turned away from it and still falls
    const breakout::field f;
    simulation s = open({0, 0}, 135);
    s.paddle = 300;
    s.ball = {300 - f.paddlewidth / 2 - f.radius - 2, f.paddley + 2};
    s.step(STILL);
    EXPECT_LT(s.velocity.x, 0);
    EXPECT_GT(s.velocity.y, 0);
    EXPECT_EQ(s.paddlehits, 0);
}

struct brickcase {
    const char* name;
    Vector2 from;    // Offset from the brick's centre
    float degrees;   // Travel
    int32_t sx, sy;  // Signs of the velocity after the hit
};

TEST(breakout, eachsideandcornerofabrickreflectsonce) {
    const breakout::field f;
    const float hw = f.brickwidth / 2 + f.radius, hh = f.brickheight / 2 + f.radius;
    const brickcase cases[] = {
        {"bottom", {0, hh + 4}, 20, 1, 1},
        {"top", {0, -hh - 4}, 160, 1, -1},
        {"left", {-hw - 4, 0}, 70, -1, -1},
        {"right", {hw + 4, 0}, -70, 1, -1},
        {"bottom left corner", {-hw - 4, hh + 4}, 45, -1, 1},
        {"bottom right corner", {hw + 4, hh + 4}, -45, 1, 1},
        {"top left corner", {-hw - 4, -hh - 4}, 135, -1, -1},
        {"top right corner", {hw + 4, -hh - 4}, -135, 1, -1},
    };
    const int32_t row = 2, column = 4;
    for (const brickcase& c : cases) {
        simulation s = open({0, 0}, c.degrees);
        s.bricks[row][column] = 1;
        s.bricks[0][0] = 1;  // So breaking it does not end the game
        const Rectangle b = s.brick(row, column);
        s.ball = {b.x + b.width / 2 + c.from.x, b.y + b.height / 2 + c.from.y};
        const Vector2 before = s.velocity;
        int32_t events = 0;
        for (int i = 0; i < 4 && events == 0; i++) events = s.step(STILL);
        ASSERT_EQ(events, 1) << c.name;
        EXPECT_EQ(s.events[0].kind, breakout::BRICK) << c.name;
        EXPECT_EQ(s.events[0].row, row) << c.name;
        EXPECT_EQ(s.events[0].column, column) << c.name;
        EXPECT_EQ(s.events[0].score, simulation::points(row)) << c.name;
        EXPECT_EQ(s.bricks[row][column], 0) << c.name;
        EXPECT_EQ(sign(s.velocity.x), c.sx) << c.name;
        EXPECT_EQ(sign(s.velocity.y), c.sy) << c.name;
        // Each component keeps its size: reflected, and only once
        EXPECT_FLOAT_EQ(std::fabs(s.velocity.x), std::fabs(before.x)) << c.name;
        EXPECT_FLOAT_EQ(std::fabs(s.velocity.y), std::fabs(before.y)) << c.name;
    }
}

TEST(breakout, theseambetweentwobricksreflectsonceandbreaksboth) {
    simulation s = open({0, 0}, 0);
    s.bricks[4][3] = s.bricks[4][4] = 1;
    s.bricks[0][0] = 1;
    const Rectangle a = s.brick(4, 3), b = s.brick(4, 4);
    s.ball = {(a.x + a.width + b.x) / 2, a.y + a.height + 20};
    int32_t events = 0;
    for (int i = 0; i < 10 && events == 0; i++) events = s.step(STILL);
    ASSERT_EQ(events, 2);
    EXPECT_EQ(s.events[0].column, 3);
    EXPECT_EQ(s.events[1].column, 4);
    EXPECT_GT(s.velocity.y, 0);
    EXPECT_EQ(s.velocity.x, 0);
}

TEST(breakout, bricksofeachstrengthtaketheirhits) {
    const simulation s(1);
    const int32_t want[breakout::ROWS] = {3, 3, 2, 2, 1};
    for (int32_t row = 0; row < breakout::ROWS; row++) {
        EXPECT_EQ(simulation::strength(row), want[row]);
        for (int32_t column = 0; column < breakout::COLUMNS; column++)
            EXPECT_EQ(s.bricks[row][column], want[row]);
    }
    EXPECT_EQ(s.left(), breakout::ROWS * breakout::COLUMNS);

    simulation hit = open({0, 0}, 0);
    hit.bricks[0][5] = 3;
    hit.bricks[0][0] = 1;
    const Rectangle b = hit.brick(0, 5);
    for (int32_t left = 2; left >= 0; left--) {
        hit.ball = {b.x + b.width / 2, b.y + b.height + 20};
        hit.velocity = {0, -std::fabs(hit.velocity.y)};
        stepuntil(hit, 20, [](const simulation& t) { return t.velocity.y > 0; });
        EXPECT_EQ(hit.bricks[0][5], left);
    }
    EXPECT_EQ(hit.score, simulation::points(0));
}

// The fastest ball against obstacles one step of it thick, and thinner, where checking only
// where each step ends would miss them, starting at every phase of a step before them: it
// is always sent back, never through
TEST(breakout, thefastestballnevercrossesaonestepobstacle) {
    const float step = breakout::field{}.ballspeed * breakout::MAXSPEED / breakout::TICKRATE;
    const float thicknesses[] = {1, 0.5f, 0.1f};  // In steps, grown by the ball's size
    const float phases[] = {0, 0.1f, 0.25f, 0.5f, 0.75f, 0.999f};
    const float angles[] = {0, 30, -59};
    for (const float thick : thicknesses)
        for (const float phase : phases)
            for (const float degrees : angles) {
                breakout::field f;
                f.radius = 0.1f;
                f.brickheight = f.paddleheight = thick * step - 2 * f.radius;
                const float ahead = (3 + phase) * step * std::cos(degrees * DEG2RAD);
                const float aside = ahead * std::tan(degrees * DEG2RAD);

                // A brick, from below
                simulation s = open({0, 0}, degrees, breakout::MAXSPEED, f);
                s.bricks[3][5] = 1;
                s.bricks[0][0] = 1;
                const Rectangle b = s.brick(3, 5);
                s.ball = {b.x + b.width / 2 - aside, b.y + b.height + f.radius + ahead};
                stepuntil(s, 10, [](const simulation& t) { return t.velocity.y > 0; });
                const auto where = [&] {
                    return testing::Message()
                           << "thickness " << thick << " phase " << phase << " angle " << degrees;
                };
                EXPECT_EQ(s.bricks[3][5], 0) << where();
                EXPECT_GT(s.velocity.y, 0) << where();
                EXPECT_GE(s.ball.y, b.y + b.height) << where();

                // The paddle, from above
                simulation p = open({0, 0}, 180 + degrees, breakout::MAXSPEED, f);
                p.paddle = p.lastpaddle = 300;
                p.ball = {300 + aside, f.paddley - f.radius - ahead};
                stepuntil(p, 10, [](const simulation& t) { return t.paddlehits > 0; });
                EXPECT_EQ(p.paddlehits, 1) << where();
                EXPECT_LT(p.velocity.y, 0) << where();
                EXPECT_LE(p.ball.y, f.paddley) << where();
            }
}

// However it bounces, the ball never goes flatter than the paddle can send it
TEST(breakout, theangleisclampedsotheballnevertravelsflat) {
    const float steepest = std::cos(breakout::MAXANGLE * DEG2RAD);
    for (const float speed : {breakout::MINSPEED, 1.0f, breakout::MAXSPEED})
        for (uint64_t seed = 1; seed <= 4; seed++) {
            simulation s(seed, speed);
            breakout::autopilot pilot(seed);
            pilot.reach = 1;  // Meets every ball, out to the paddle's very edge
            for (int32_t n = 0; n < 120 * 60 && s.state != breakout::WON; n++) {
                s.step(pilot.steer(s));
                if (s.state != breakout::MOVING) continue;
                ASSERT_GE(std::fabs(s.velocity.y), steepest * speedof(s) - 1e-3f)
                    << "seed " << seed << " speed " << speed << " tick " << s.ticks;
            }
        }
    // A hit beyond the paddle's corner goes no flatter than one at the edge
    const breakout::field f;
    simulation s = open({0, 0}, 225);
    s.paddle = 300;
    s.ball = {300 + f.paddlewidth / 2 + f.radius + 3, f.paddley - f.radius - 3};
    stepuntil(s, 5, [](const simulation& t) { return t.paddlehits > 0; });
    EXPECT_NEAR(angleof(s), breakout::MAXANGLE, 0.01f);
}

TEST(breakout, aserveleavesupwardwithinitsangle) {
    for (uint64_t seed = 0; seed < 50; seed++) {
        simulation s(seed);
        breakout::controls go;
        go.launch = true;
        s.step(go);
        ASSERT_EQ(s.state, breakout::MOVING);
        EXPECT_LE(std::fabs(angleof(s)), breakout::SERVEANGLE) << "seed " << seed;
    }
}

struct speedcase {
    float given, kept;
};

TEST(breakout, thespeedfactorisheldtoitsrange) {
    const speedcase cases[] = {{1, 1},     {0.5f, 0.5f}, {2, 2},   {1.5f, 1.5f},  {0.1f, 0.5f},
                               {-3, 0.5f}, {7, 2},       {NAN, 1}, {INFINITY, 2}, {-INFINITY, 0.5f}};
    for (const speedcase& c : cases) {
        EXPECT_EQ(simulation(1, c.given).speed, c.kept) << c.given;
        simulation s = open({300, 300}, 30, 1);
        s.setspeed(c.given);
        EXPECT_EQ(s.speed, c.kept) << c.given;
        EXPECT_NEAR(speedof(s), s.f.ballspeed * c.kept, 1e-3f) << c.given;
        EXPECT_NEAR(angleof(s), 30, 1e-3f) << c.given;
    }
}

TEST(breakout, thepaddlemovesatitsspeedandstaysinthefield) {
    const breakout::field f;
    const float most = f.paddlespeed / breakout::TICKRATE;
    simulation s(1);
    const float start = s.paddle;
    breakout::controls c;
    c.direction = 1;
    s.step(c);
    EXPECT_FLOAT_EQ(s.paddle, start + most);
    EXPECT_FLOAT_EQ(s.ball.x, s.paddle);  // A served ball rides along
    c.direction = 9;                      // Any size is one step
    s.step(c);
    EXPECT_FLOAT_EQ(s.paddle, start + 2 * most);
    for (int i = 0; i < 200; i++) s.step(c);
    EXPECT_FLOAT_EQ(s.paddle, f.width - f.paddlewidth / 2);

    c = {};
    c.aiming = true;
    c.target = s.paddle - most / 2;  // Near: reached
    s.step(c);
    EXPECT_FLOAT_EQ(s.paddle, f.width - f.paddlewidth / 2 - most / 2);
    c.target = -1000;  // Far: one step toward it, and never past the wall
    const float was = s.paddle;
    s.step(c);
    EXPECT_FLOAT_EQ(s.paddle, was - most);
    for (int i = 0; i < 200; i++) s.step(c);
    EXPECT_FLOAT_EQ(s.paddle, f.paddlewidth / 2);
    c.target = NAN;  // No target at all
    s.step(c);
    EXPECT_FLOAT_EQ(s.paddle, f.paddlewidth / 2);
    c.direction = 1;  // A direction wins over a target
    c.target = 0;
    s.step(c);
    EXPECT_FLOAT_EQ(s.paddle, f.paddlewidth / 2 + most);
}

TEST(breakout, threeballslostendthegame) {
    simulation s(3);
    breakout::controls go;
    go.launch = true;
    for (int32_t lives = breakout::LIVES - 1; lives >= 0; lives--) {
        s.step(go);
        ASSERT_EQ(s.state, breakout::MOVING);
        // Straight down past a paddle moved out of the way
        s.velocity = {0, std::fabs(s.velocity.y)};
        s.ball = {s.paddle, s.f.paddley + s.f.paddleheight + 10};
        const int32_t ticks = stepuntil(s, 200, [](const simulation& t) { return t.eventcount > 0; });
        ASSERT_GT(ticks, 0);
        EXPECT_EQ(s.events[0].kind, breakout::LIFELOST);
        EXPECT_EQ(s.events[0].lives, lives);
        EXPECT_EQ(s.lives, lives);
        if (lives > 0) {
            ASSERT_EQ(s.eventcount, 1);
            EXPECT_EQ(s.state, breakout::SERVING);
            EXPECT_FLOAT_EQ(s.ball.x, s.paddle);  // Back on the paddle, not gliding there
            EXPECT_FLOAT_EQ(s.lastball.y, s.ball.y);
        } else {
            ASSERT_EQ(s.eventcount, 2);
            EXPECT_EQ(s.events[1].kind, breakout::GAMEOVER);
            EXPECT_EQ(s.state, breakout::OVER);
        }
    }
    // Over is over: steps change nothing
    const uint64_t ticks = s.ticks;
    EXPECT_EQ(s.step(go), 0);
    EXPECT_EQ(s.ticks, ticks);
    EXPECT_EQ(s.state, breakout::OVER);
}

// A ball falling past the paddle: the life is lost in the step that takes the ball's top
// edge below the field, not before, and only then
TEST(breakout, alifeislostoncethewholeballhasleftthefield) {
    const breakout::field f;
    const float fall = 3;  // Pixels a step, straight down
    const struct {
        float past;  // How far the first step takes the ball's top edge below the field
        int32_t steps;
    } cases[] = {{0, 2}, {0.25f, 1}, {-0.25f, 2}, {-fall, 3}};
    for (const auto& c : cases) {
        simulation s = open({100, 0}, 180);
        s.velocity = {0, fall * breakout::TICKRATE};
        s.ball.y = f.height + f.radius - fall + c.past;
        const int32_t steps = stepuntil(s, 10, [](const simulation& t) { return t.eventcount > 0; });
        EXPECT_EQ(steps, c.steps) << c.past;
        EXPECT_EQ(s.events[0].kind, breakout::LIFELOST) << c.past;
    }
}

TEST(breakout, thelastbrickwinsthegame) {
    simulation s = open({0, 0}, 0);
    s.bricks[1][7] = 1;
    const Rectangle b = s.brick(1, 7);
    s.ball = {b.x + b.width / 2, b.y + b.height + 30};
    s.score = 500;
    const int32_t ticks = stepuntil(s, 20, [](const simulation& t) { return t.eventcount > 0; });
    ASSERT_GT(ticks, 0);
    ASSERT_EQ(s.eventcount, 2);
    EXPECT_EQ(s.events[0].kind, breakout::BRICK);
    EXPECT_EQ(s.events[1].kind, breakout::WIN);
    EXPECT_EQ(s.events[1].score, 500 + simulation::points(1));
    EXPECT_EQ(s.state, breakout::WON);
    EXPECT_EQ(s.left(), 0);
    EXPECT_EQ(s.step(STILL), 0);
}

// Everything a game is, compared field by field
void expectsame(const simulation& a, const simulation& b) {
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.lives, b.lives);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.ticks, b.ticks);
    EXPECT_EQ(a.paddlehits, b.paddlehits);
    EXPECT_EQ(a.ball.x, b.ball.x);
    EXPECT_EQ(a.ball.y, b.ball.y);
    EXPECT_EQ(a.velocity.x, b.velocity.x);
    EXPECT_EQ(a.velocity.y, b.velocity.y);
    EXPECT_EQ(a.paddle, b.paddle);
    EXPECT_EQ(std::memcmp(a.bricks, b.bricks, sizeof a.bricks), 0);
}

// A recorded game: what the autopilot did for a seed, then keys held for a while
std::vector<breakout::controls> record(uint64_t seed, simulation& s) {
    std::vector<breakout::controls> inputs;
    breakout::autopilot pilot(seed);
    for (int32_t n = 0; n < 120 * 90; n++) {
        breakout::controls c = pilot.steer(s);
        if (n % 700 < 40) c.direction = n % 1400 < 700 ? -1 : 1;
        inputs.push_back(c);
        s.step(c);
    }
    return inputs;
}

TEST(breakout, arecordedgamereplaysthesameforitsseed) {
    for (const uint64_t seed : {1ULL, 42ULL, 20261221ULL}) {
        simulation played(seed);
        const std::vector<breakout::controls> inputs = record(seed, played);
        EXPECT_GT(played.score, 0) << "seed " << seed;

        simulation replayed(seed);
        int32_t events = 0;
        for (const breakout::controls& c : inputs) events += replayed.step(c);
        EXPECT_GT(events, 0);
        expectsame(played, replayed);
    }
    // Another seed serves differently, so the same inputs play another game
    simulation a(1), b(2);
    breakout::controls go;
    go.launch = true;
    a.step(go);
    b.step(go);
    EXPECT_NE(a.velocity.x, b.velocity.x);
}

}  // namespace
