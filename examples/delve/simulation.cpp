// Delve's rules
#include "simulation.h"

#include <algorithm>  // Required for: std::clamp(), std::count_if(), std::any_of(), std::fill()
#include <cmath>      // Required for: std::sqrt(), std::cos(), std::sin(), std::floor(), std::fabs(), ...

namespace delve {

namespace {

// Plays the game in fixed steps and can steer the hero by itself. The simulation takes its slimes,
// pickups and spawn point from the map's objects, then step() runs timers, hero, bolts, slimes and
// contacts in that order, each stage working on the positions the earlier ones left. The stages
// share the score, health and timers, and report through an event list that step() empties first,
// so a caller reads it before stepping again. Positions are top left corners, so centres are
// converted on the way in and out. The autopilot only reads the simulation and answers with
// controls fit for step().
Vector2 centred(Vector2 point, float side) { return {point.x - side / 2, point.y - side / 2}; }

float length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// A finite input as the rules take it: each axis in [-1, 1], the whole no longer than 1
Vector2 clampmove(Vector2 m) {
    // Tested first because std::clamp() would let a NaN through into the hero's position.
    if (!std::isfinite(m.x) || !std::isfinite(m.y)) return {0, 0};
    m = {std::clamp(m.x, -1.0f, 1.0f), std::clamp(m.y, -1.0f, 1.0f)};
    const float l = length(m);
    // A diagonal {1, 1} has length 1.41 and becomes {0.71, 0.71}, so it is no faster than a
    // straight move; shorter pushes stay as they are and walk slower.
    return l > 1 ? Vector2{m.x / l, m.y / l} : m;
}

// Every object of every object layer, groups included
template <typename F>
void eachobject(const std::vector<orrery::maplayer>& layers, F f) {
    for (const orrery::maplayer& l : layers) {
        if (l.kind == orrery::layerkind::GROUP) eachobject(l.layers, f);
        if (l.kind != orrery::layerkind::OBJECTS) continue;
        for (const orrery::mapobject& o : l.objects) f(o);
    }
}

}  // namespace

// Objects are read as centre points. Only the first spawn counts, and gems holds the number still
// to collect. Each slime draws one angle in map order, so the same map and seed give the same
// headings.
simulation::simulation(const orrery::tilemap& map, uint64_t seed, const tuning& rules)
    : level(map), t(rules), dice(seed) {
    bool spawned = false;
    eachobject(map.layers, [&](const orrery::mapobject& o) {
        if (o.type == "spawn" && !spawned) {
            spawn = centred(o.pos, t.hero);
            spawned = true;
        } else if (o.type == "slime") {
            slime s;
            s.pos = s.last = centred(o.pos, t.slime);
            const float angle = dice.uniform(0, 2 * PI);
            s.velocity = {t.wander * std::cos(angle), t.wander * std::sin(angle)};
            slimes.push_back(s);
        } else if (o.type == "gem" || o.type == "heart") {
            pickups.push_back({centred(o.pos, t.pickup), o.type == "heart", false});
            if (o.type == "gem") gems++;
        }
    });
    hero.pos = hero.last = spawn;
}

int32_t simulation::alive() const {
    return static_cast<int32_t>(
        std::count_if(slimes.begin(), slimes.end(), [](const slime& s) { return s.alive; }));
}

// Each event copies the counters as they stand, so callers change score, health, lives or gems
// before emitting. Events past MAXEVENTS are dropped.
void simulation::emit(eventkind kind, Vector2 at) {
    if (eventcount < MAXEVENTS) events[eventcount++] = {kind, at, score, health, lives, gems};
}

int32_t simulation::step(const controls& in) {
    eventcount = 0;
    hero.last = hero.pos;
    for (bolt& b : bolts) b.last = b.pos;
    for (slime& s : slimes) s.last = s.pos;
    // After a win or a game over the step still clears the events and levels last with pos, so
    // nothing is reported twice and nothing seems to move.
    if (state != PLAYING) return 0;
    ticks++;
    if (cooling > 0) cooling--;
    if (mercy > 0) mercy--;
    // With down set to 3 by a death, the third step after it brings the hero back, and that same
    // step already takes input. Mercy is set after its own countdown above, so it starts whole.
    if (down > 0 && --down == 0) {
        hero.pos = hero.last = spawn;
        health = HEALTH;
        mercy = t.mercy;
        emit(RESPAWN, herocentre());
    }
    if (down == 0) {
        movehero(in);
        fire(in);
    }
    movebolts();
    moveslimes();
    if (down == 0) touch();
    return eventcount;
}

void simulation::movehero(const controls& in) {
    const Vector2 m = clampmove(in.move);
    // Without input, facing keeps the direction of the last move, which fire() falls back on.
    if (m.x == 0 && m.y == 0) return;
    const float l = length(m);
    facing = {m.x / l, m.y / l};
    const float pace = t.herospeed / TICKRATE;
    hero.pos = level.sweep(herobox(), {m.x * pace, m.y * pace}).pos;
}

void simulation::fire(const controls& in) {
    if (!in.fire || cooling > 0) return;
    Vector2 heading = facing;
    const Vector2 from = herocentre();
    if (in.aiming && std::isfinite(in.target.x) && std::isfinite(in.target.y)) {
        const Vector2 d{in.target.x - from.x, in.target.y - from.y};
        const float l = length(d);
        // A target exactly on the hero's centre gives no direction, so facing stands.
        if (l > 0) heading = {d.x / l, d.y / l};
    }
    // A bolt with no life left is a free slot. When all are in flight nothing is shot and cooling
    // stays at zero, so the next step may try again.
    for (bolt& b : bolts) {
        if (b.life > 0) continue;
        b.pos = b.last = centred(from, t.bolt);
        b.velocity = {heading.x * t.boltspeed, heading.y * t.boltspeed};
        b.life = t.boltlife;
        cooling = t.cooldown;
        emit(SHOT, from);
        return;
    }
}

void simulation::movebolts() {
    for (bolt& b : bolts) {
        if (b.life == 0) continue;
        const orrery::mapsweep moved =
            level.sweep(boltbox(b), {b.velocity.x / TICKRATE, b.velocity.y / TICKRATE});
        b.pos = moved.pos;
        const Vector2 at{b.pos.x + t.bolt / 2, b.pos.y + t.bolt / 2};
        // The wall and lifetime tests come before the slimes: a bolt with life 3 moves three
        // times, and its third move ends it without a kill.
        if (moved.hitx || moved.hity || --b.life == 0) {
            b.life = 0;
            emit(SPENT, at);
            continue;
        }
        for (slime& s : slimes) {
            if (!s.alive || !CheckCollisionRecs(boltbox(b), slimebox(s))) continue;
            s.alive = false;
            b.life = 0;
            killed++;
            score += t.killpoints;
            emit(KILL, {s.pos.x + t.slime / 2, s.pos.y + t.slime / 2});
            // One bolt kills at most one slime, the first it overlaps in list order.
            break;
        }
    }
}

void simulation::moveslimes() {
    const Vector2 me = herocentre();
    for (slime& s : slimes) {
        if (!s.alive) continue;
        const Vector2 d{me.x - (s.pos.x + t.slime / 2), me.y - (s.pos.y + t.slime / 2)};
        const float l = length(d);
        const bool chasing = down == 0 && l > 0 && l < t.reach;
        // Chasing leaves the slime's own velocity alone, so it wanders on with its old heading
        // once the hero is out of reach or down.
        const Vector2 v = chasing ? Vector2{d.x / l * t.chase, d.y / l * t.chase} : s.velocity;
        const orrery::mapsweep moved = level.sweep(slimebox(s), {v.x / TICKRATE, v.y / TICKRATE});
        s.pos = moved.pos;
        // A wandering slime turns back from the wall it met
        if (chasing) continue;
        if (moved.hitx) s.velocity.x = -s.velocity.x;
        if (moved.hity) s.velocity.y = -s.velocity.y;
    }
}

// Pickups come before slimes: a heart counts before a hit in the same step, and the last gem wins
// before any slime can hurt.
void simulation::touch() {
    const Rectangle me = herobox();
    for (pickup& p : pickups) {
        if (p.taken || !CheckCollisionRecs(me, pickupbox(p))) continue;
        const Vector2 at{p.pos.x + t.pickup / 2, p.pos.y + t.pickup / 2};
        if (p.heart) {
            // A heart waits for a hero who needs it
            if (health == HEALTH) continue;
            p.taken = true;
            health++;
            emit(HEART, at);
            continue;
        }
        p.taken = true;
        gems--;
        score += t.gempoints;
        emit(GEM, at);
        if (gems > 0) continue;
        state = WON;
        emit(WIN, at);
        return;
    }
    if (mercy > 0) return;
    if (std::any_of(slimes.begin(), slimes.end(),
                    [&](const slime& s) { return s.alive && CheckCollisionRecs(me, slimebox(s)); }))
        hurt();
}

// Mercy starts with the hit, so a slime that stays in contact can't take health on every step.
void simulation::hurt() {
    health--;
    mercy = t.mercy;
    emit(HURT, herocentre());
    if (health > 0) return;
    lives--;
    emit(DEATH, herocentre());
    if (lives > 0) {
        down = t.down;
        return;
    }
    state = OVER;
    emit(GAMEOVER, herocentre());
}

// Solidity is sampled once, at each tile's centre. The sizes build on earlier members, so columns,
// rows and solid must be declared before from and queue.
autopilot::autopilot(const simulation& s)
    : columns(s.level.width),
      rows(s.level.height),
      tile{float(s.level.tilewidth), float(s.level.tileheight)},
      solid(size_t(columns) * size_t(rows)),
      from(solid.size(), -1),
      queue(solid.size()) {
    path.reserve(solid.size());
    for (int32_t c = 0; c < columns * rows; c++) solid[size_t(c)] = s.level.solidat(centre(c));
}

int32_t autopilot::cell(Vector2 p) const {
    // Floor keeps points just left of or above the map outside: -0.5 / 16 gives -1, where a plain
    // cast would give 0.
    const int32_t x = int32_t(std::floor(p.x / tile.x)), y = int32_t(std::floor(p.y / tile.y));
    return x >= 0 && y >= 0 && x < columns && y < rows ? y * columns + x : -1;
}

Vector2 autopilot::centre(int32_t c) const {
    const int32_t row = c / columns;
    return {(float(c % columns) + 0.5f) * tile.x, (float(row) + 0.5f) * tile.y};
}

// A breadth-first search, so the goal found is the fewest tiles away. from marks visited cells and
// links each to its predecessor; a cell is queued at most once, which is why queue needs no more
// than one place per cell.
void autopilot::plan(const simulation& s) {
    path.clear();
    const int32_t start = cell(s.herocentre());
    if (start < 0) return;
    // Which cells hold what it wants: a heart when hurt, a gem always
    std::fill(from.begin(), from.end(), -1);
    int32_t head = 0, tail = 0, found = -1;
    queue[size_t(tail++)] = start;
    from[size_t(start)] = start;
    while (head < tail && found < 0) {
        const int32_t c = queue[size_t(head++)];
        for (const pickup& p : s.pickups) {
            if (p.taken || (p.heart && s.health == HEALTH)) continue;
            if (cell({p.pos.x + s.t.pickup / 2, p.pos.y + s.t.pickup / 2}) == c) found = c;
        }
        const int32_t x = c % columns;
        // The column tests stop a step from wrapping into another row: with 5 columns, cell 5 has
        // no left neighbour, though 4 is a valid index.
        for (const int32_t n : {x > 0 ? c - 1 : -1, x < columns - 1 ? c + 1 : -1, c - columns, c + columns}) {
            if (n < 0 || n >= columns * rows || solid[size_t(n)] || from[size_t(n)] >= 0) continue;
            from[size_t(n)] = c;
            queue[size_t(tail++)] = n;
        }
    }
    // Stored goal first: from 7 through 8 to 9 gives {9, 8}, so back() is the next cell to enter.
    // No goal, or one in the starting cell, leaves it empty.
    for (int32_t c = found; c >= 0 && c != start; c = from[size_t(c)]) path.push_back(c);
}

controls autopilot::steer(const simulation& s) {
    controls c;
    // A new way every second, as slimes and pickups come and go, and once the old one is walked
    if (path.empty() || int64_t(s.ticks) - planned >= TICKRATE) {
        plan(s);
        planned = int32_t(s.ticks);
    }
    const Vector2 me = s.herocentre();
    if (!path.empty() && cell(me) == path.back()) {
        const Vector2 at = centre(path.back());
        // Waiting until the hero is within 1 of the centre on both axes keeps it from turning
        // early and catching on a corner.
        if (std::fabs(at.x - me.x) < 1 && std::fabs(at.y - me.y) < 1) path.pop_back();
    }
    if (!path.empty()) {
        const Vector2 at = centre(path.back());
        const float step = s.t.herospeed / TICKRATE;
        // Close to the centre the push shrinks to the distance left: 0.75 to go at 1.5 a step
        // gives 0.5, which movehero() turns back into 0.75.
        c.move = {std::clamp((at.x - me.x) / step, -1.0f, 1.0f),
                  std::clamp((at.y - me.y) / step, -1.0f, 1.0f)};
    }
    // The nearest slime in reach, if any
    float nearest = s.t.reach * 1.5f;
    for (const slime& sl : s.slimes) {
        if (!sl.alive) continue;
        const Vector2 d{sl.pos.x + s.t.slime / 2 - me.x, sl.pos.y + s.t.slime / 2 - me.y};
        const float l = std::sqrt(d.x * d.x + d.y * d.y);
        if (l >= nearest) continue;
        // Each nearer slime narrows the search and replaces the target, so the last one written is
        // the nearest.
        nearest = l;
        c.aiming = c.fire = true;
        c.target = {me.x + d.x, me.y + d.y};
    }
    return c;
}

}  // namespace delve
