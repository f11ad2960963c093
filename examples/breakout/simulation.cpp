// Breakout's rules
#include "simulation.h"

#include <algorithm>  // Required for: std::min(), std::max(), std::clamp(), std::count_if()
#include <cmath>      // Required for: std::sin(), std::cos(), std::fabs(), std::isnan(), INFINITY
#include <orrery/scenes/collision>  // Required for: orrery::sweep(), orrery::contact, orrery::SWEEPTIE

namespace breakout {

namespace {

constexpr int32_t MAXBOUNCES = 4;          // In one step; what is left of the step after them is dropped
// Both are negative so that a plain row >= 0 test in moveball() picks out the bricks.
constexpr int32_t WALL = -1, PADDLE = -2;  // What was met, in place of a brick's row

// Growing an obstacle by the radius lets the ball be swept as a point. A 52 x 18 brick grown by 5
// becomes 62 x 28, so neighbours 4 apart overlap and the ball cannot slip between them.
Rectangle grow(Rectangle r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// A speed factor as the game takes it
float clampspeed(float factor) { return std::isnan(factor) ? 1 : std::clamp(factor, MINSPEED, MAXSPEED); }

}  // namespace

// paddle is set before serve() runs, because serve() places the ball from it.
simulation::simulation(uint64_t seed, float speedfactor, const field& geometry)
    : f(geometry), speed(clampspeed(speedfactor)), dice(seed), paddle(geometry.width / 2) {
    for (int32_t row = 0; row < ROWS; row++)
        for (int32_t column = 0; column < COLUMNS; column++) bricks[row][column] = strength(row);
    serve();
    lastpaddle = paddle;
}

int32_t simulation::strength(int32_t row) { return row < 2 ? 3 : row < 4 ? 2 : 1; }
// Paid once, when the brick breaks: a top-row brick gives nothing for its first two hits, then 30.
int32_t simulation::points(int32_t row) { return 10 * strength(row); }

// Computed from the geometry alone, so a broken brick still has a rectangle; callers check bricks
// themselves. With the defaults, column 1 starts at 20 + 56 = 76.
Rectangle simulation::brick(int32_t row, int32_t column) const {
    return {f.brickleft + static_cast<float>(column) * (f.brickwidth + f.brickgap),
            f.bricktop + static_cast<float>(row) * (f.brickheight + f.brickgap), f.brickwidth, f.brickheight};
}

Rectangle simulation::paddlebox() const {
    return {paddle - f.paddlewidth / 2, f.paddley, f.paddlewidth, f.paddleheight};
}

int32_t simulation::left() const {
    int32_t n = 0;
    for (const int32_t* row : bricks)
        n += static_cast<int32_t>(std::count_if(row, row + COLUMNS, [](int32_t b) { return b > 0; }));
    return n;
}

// 720 / 120 = 6 pixels with the defaults.
float simulation::maxstep() const { return f.paddlespeed / TICKRATE; }

void simulation::setspeed(float factor) {
    const float was = speed;
    speed = clampspeed(factor);
    // Dividing by the old factor needs no zero check, as clampspeed() keeps it at 0.5 or more. A
    // resting ball stays at zero and picks up the new factor in launch().
    velocity.x *= speed / was;
    velocity.y *= speed / was;
}

void simulation::serve() {
    state = SERVING;
    ball = {paddle, f.paddley - f.radius};
    velocity = {0, 0};
    // Without this, drawing between steps would slide the ball from where it fell back to the
    // paddle.
    lastball = ball;
}

void simulation::launch() {
    const float angle = dice.uniform(-SERVEANGLE, SERVEANGLE) * DEG2RAD;
    const float v = f.ballspeed * speed;
    // Angles are measured from straight up, hence sine for x and a negative cosine for y: 30
    // degrees at 360 gives (180, -312).
    velocity = {v * std::sin(angle), -v * std::cos(angle)};
    state = MOVING;
}

void simulation::emit(const event& e) {
    if (eventcount < MAXEVENTS) events[eventcount++] = e;
}

int32_t simulation::step(const controls& in) {
    // Cleared before the early return, so a finished game reports no stale events.
    eventcount = 0;
    lastball = ball;
    lastpaddle = paddle;
    if (state == WON || state == OVER) return 0;
    ticks++;

    const float most = maxstep();
    if (in.direction != 0) {
        paddle += static_cast<float>(std::clamp(in.direction, -1, 1)) * most;
    } else if (in.aiming && !std::isnan(in.target)) {
        // The clamp stops the paddle exactly on a near target: 3 pixels away it moves 3, 100 away
        // it moves 6.
        paddle += std::clamp(in.target - paddle, -most, most);
    }
    paddle = std::clamp(paddle, f.paddlewidth / 2, f.width - f.paddlewidth / 2);

    if (state == SERVING) {
        ball.x = paddle;
        lastball = ball;
        // The launch only sets the velocity; the ball first moves in the next step.
        if (in.launch) launch();
        return eventcount;
    }
    moveball();
    return eventcount;
}

void simulation::offpaddle() {
    // The ball touches until its centre is half a paddle plus a radius away, 45 by default. A hit
    // 22.5 right of centre gives along = 0.5, so 30 degrees to the right.
    const float reach = f.paddlewidth / 2 + f.radius;
    const float along = std::clamp((ball.x - paddle) / reach, -1.0f, 1.0f);
    const float angle = along * MAXANGLE * DEG2RAD;
    const float v = f.ballspeed * speed;
    velocity = {v * std::sin(angle), -v * std::cos(angle)};
    paddlehits++;
}

void simulation::damage(int32_t row, int32_t column) {
    // The brick must still stand, or its count would go below zero and it would score again.
    if (--bricks[row][column] > 0) return;
    score += points(row);
    emit({BRICK, row, column, score, lives});
    if (left() > 0) return;
    state = WON;
    emit({WIN, 0, 0, score, lives});
}

void simulation::moveball() {
    const float r = f.radius;
    const Rectangle pad = grow(paddlebox(), r);

    // The paddle moved into a falling ball from above: it takes the ball at once
    if (velocity.y > 0 && CheckCollisionPointRec(ball, pad) && ball.y <= f.paddley) {
        // With the top at 440 and a radius of 5, a ball at 438 is lifted to 435.
        ball.y = f.paddley - r;
        offpaddle();
    }

    float remaining = 1;
    for (int32_t bounce = 0; bounce < MAXBOUNCES && remaining > 0 && state == MOVING; bounce++) {
        const Vector2 d = {velocity.x * remaining / TICKRATE, velocity.y * remaining / TICKRATE};

        // Every obstacle in turn, with where the ball would meet it; walls are met even by a
        // ball already past them, at once, so none holds the ball
        auto visit = [&](auto&& with) {
            if (d.x < 0) with(orrery::contact{std::max(0.0f, (r - ball.x) / d.x), {1, 0}}, WALL, 0);
            if (d.x > 0)
                with(orrery::contact{std::max(0.0f, (f.width - r - ball.x) / d.x), {-1, 0}}, WALL, 0);
            if (d.y < 0) with(orrery::contact{std::max(0.0f, (r - ball.y) / d.y), {0, 1}}, WALL, 0);
            // There is no wall below, so a ball that misses the paddle falls out of the field.
            if (d.y > 0)
                if (const auto c = orrery::sweep(ball, d, pad)) with(*c, PADDLE, 0);
            for (int32_t row = 0; row < ROWS; row++)
                for (int32_t column = 0; column < COLUMNS; column++)
                    if (bricks[row][column] > 0)
                        if (const auto c = orrery::sweep(ball, d, grow(brick(row, column), r)))
                            with(*c, row, column);
        };

        float first = INFINITY;
        // The earliest contact must be known before anything is damaged, so this pass only
        // measures and the second one acts.
        visit([&](const orrery::contact& c, int32_t, int32_t) { first = std::min(first, c.t); });
        // Wall times are not limited to this step, so a value above 1 means the wall lies beyond
        // it.
        if (first > 1) {
            ball.x += d.x;
            ball.y += d.y;
            break;
        }

        // All that the ball meets at that moment, each axis reflected once however many
        // faces it meets there
        float nx = 0, ny = 0;
        bool paddletop = false;
        visit([&](const orrery::contact& c, int32_t row, int32_t column) {
            if (c.t > first + orrery::SWEEPTIE) return;
            if (c.normal.x != 0) nx = c.normal.x;
            if (c.normal.y != 0) ny = c.normal.y;
            if (row == PADDLE && c.normal.y != 0) paddletop = true;
            if (row >= 0) damage(row, column);
        });
        ball.x += d.x * first;
        ball.y += d.y * first;
        if (paddletop) offpaddle();
        // The sign comes from the normal instead of a flip, so a ball already past a wall is
        // turned inward and never back out.
        if (nx != 0) velocity.x = nx * std::fabs(velocity.x);
        if (ny != 0 && !paddletop) velocity.y = ny * std::fabs(velocity.y);
        // A wall met a third of the way leaves 2/3 of the step, travelled at the new velocity on
        // the next pass.
        remaining *= 1 - first;
    }

    // The ball is lost once its top edge is below the field: centre past 485 by default. A win in
    // this step returns first, so it costs no life.
    if (state != MOVING || ball.y - r <= f.height) return;
    lives--;
    emit({LIFELOST, 0, 0, score, lives});
    if (lives > 0) {
        serve();
        return;
    }
    state = OVER;
    emit({GAMEOVER, 0, 0, score, lives});
}

controls autopilot::steer(const simulation& s) {
    // seenhits starts at -1, so the first call draws an offset; it then holds until the next
    // paddle hit, which keeps the aim steady.
    if (s.paddlehits != seenhits) {
        seenhits = s.paddlehits;
        // By default up to 60 pixels either way, while the paddle reaches only 45, so larger
        // offsets aim to miss.
        offset = dice.uniform(-reach, reach) * s.f.paddlewidth / 2;
    }
    controls c;
    c.aiming = true;
    c.target = s.ball.x - offset;
    c.launch = s.state == SERVING;
    return c;
}

}  // namespace breakout
