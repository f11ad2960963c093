// Delve's rules without a window: the hero, slimes and bolts against the level's walls,
// contact and mercy, pickups, death and respawn, the end of the game, the level itself and
// replays
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "simulation.h"

#include <gtest/gtest.h>
#include "tempfolder.h"

namespace {

using delve::simulation;

constexpr float TILE = 16;

// A folder of the running test's own, gone when it ends: ctest runs the tests side by side,
// each a process
std::string scratch() {
    static const tempfolder own("orrery-delve");
    return own.path + "/";
}

// A level drawn in text, a character a tile: '#' a wall, anything else floor, and on the
// floor '@' the spawn, 's' a slime, 'g' a gem and 'h' a heart, each at its tile's middle
struct level {
    orrery::tilemap map;
    explicit level(const std::vector<std::string>& rows) {
        std::string cells, things;
        int32_t id = 1;
        for (size_t y = 0; y < rows.size(); y++)
            for (size_t x = 0; x < rows[y].size(); x++) {
                const char c = rows[y][x];
                cells += std::string(c == '#' ? "2" : "1") + (x + 1 < rows[y].size() ? ","
                                                              : y + 1 < rows.size()  ? ",\n"
                                                                                     : "\n");
                const char* kind = c == '@'   ? "spawn"
                                   : c == 's' ? "slime"
                                   : c == 'g' ? "gem"
                                   : c == 'h' ? "heart"
                                              : nullptr;
                if (kind == nullptr) continue;
                char line[160];
                std::snprintf(line, sizeof line,
                              "<object id=\"%d\" type=\"%s\" x=\"%g\" y=\"%g\"><point/></object>\n", id++,
                              kind, (double(x) + 0.5) * TILE, (double(y) + 0.5) * TILE);
                things += line;
            }
        const std::string tmx =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
            "width=\"" +
            std::to_string(rows[0].size()) + "\" height=\"" + std::to_string(rows.size()) +
            "\" tilewidth=\"16\" tileheight=\"16\">\n"
            "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"2\" "
            "columns=\"2\">\n"
            "<image source=\"none.png\" width=\"32\" height=\"16\"/>\n"
            "<tile id=\"1\"><properties><property name=\"solid\" type=\"bool\" "
            "value=\"true\"/></properties></tile>\n"
            "</tileset>\n<layer id=\"1\" name=\"ground\" width=\"" +
            std::to_string(rows[0].size()) + "\" height=\"" + std::to_string(rows.size()) +
            "\"><data encoding=\"csv\">\n" + cells +
            "</data></layer>\n<objectgroup id=\"2\" name=\"things\">\n" + things + "</objectgroup>\n</map>\n";
        const std::string file = scratch() + "level.tmx";
        FILE* f = std::fopen(file.c_str(), "wb");
        (void)std::fwrite(tmx.data(), 1, tmx.size(), f);
        (void)std::fclose(f);
        EXPECT_TRUE(map.load(file));
    }
};

// Whether a box meets a solid tile of the map
bool insolid(const orrery::tilemap& map, Rectangle box) {
    bool met = false;
    map.eachsolid(box, [&](Rectangle r) { met = met || CheckCollisionRecs(box, r); });
    return met;
}

// The slimes standing still, so a test moves only what it means to
void still(simulation& s) {
    for (delve::slime& sl : s.slimes) sl.velocity = {0, 0};
}

// Steps n times with the same controls; the events of every step, in order
std::vector<delve::eventkind> run(simulation& s, int32_t n, const delve::controls& c = {}) {
    std::vector<delve::eventkind> seen;
    for (int32_t i = 0; i < n; i++) {
        const int32_t count = s.step(c);
        for (int32_t e = 0; e < count; e++) seen.push_back(s.events[e].kind);
    }
    return seen;
}

int32_t count(const std::vector<delve::eventkind>& seen, delve::eventkind kind) {
    int32_t n = 0;
    for (const delve::eventkind k : seen) n += k == kind ? 1 : 0;
    return n;
}

struct movecase {
    const char* name;
    Vector2 move;
    int32_t ticks;
    Vector2 end;  // The hero's corner after them
};

TEST(delve, theherowalksatitsspeedandstopsflushonthewalls) {
    // clang-format off
    level l({"##########",  // The spawn's middle is 40, 40: the hero's corner 35, 35
             "#........#",
             "#.@......#",
             "#........#",
             "##########"});
    // clang-format on
    const delve::tuning t;
    const float step = t.herospeed / delve::TICKRATE, diagonal = step / std::sqrt(2.0f);
    const movecase cases[] = {
        {"right, a second", {1, 0}, 20, {35 + 20 * step, 35}},
        {"right, to the wall", {1, 0}, 200, {9 * TILE - t.hero, 35}},
        {"left, to the wall", {-1, 0}, 200, {TILE, 35}},
        {"up, to the wall", {0, -1}, 200, {35, TILE}},
        {"down, to the wall", {0, 1}, 200, {35, 4 * TILE - t.hero}},
        {"diagonally, cut to unit length", {1, 1}, 4, {35 + 4 * diagonal, 35 + 4 * diagonal}},
        {"diagonally into a wall, sliding along it", {1, -1}, 60, {35 + 60 * diagonal, TILE}},
        {"past full travel, cut to 1", {5, 0}, 4, {35 + 4 * step, 35}},
        {"no value, still", {NAN, 1}, 10, {35, 35}},
    };
    for (const movecase& c : cases) {
        simulation s(l.map, 1);
        still(s);
        delve::controls in;
        in.move = c.move;
        run(s, c.ticks, in);
        EXPECT_NEAR(s.hero.pos.x, c.end.x, 1e-3f) << c.name;
        EXPECT_NEAR(s.hero.pos.y, c.end.y, 1e-3f) << c.name;
        EXPECT_FALSE(insolid(l.map, s.herobox())) << c.name;
    }
}

TEST(delve, wanderingslimesturnbackfromthewallsandneverenterthem) {
    // clang-format off
    level l({"#######",
             "#@....#",
             "#.....#",
             "#...s.#",
             "#.....#",
             "#######"});
    // clang-format on
    const struct {
        const char* name;
        Vector2 velocity;
        int32_t sx, sy;  // Signs of the velocity once it has met the walls it heads for, 0 for none
    } cases[] = {
        {"right", {24, 0}, -1, 0},
        {"left", {-24, 0}, 1, 0},
        {"down", {0, 24}, 0, -1},
        {"into the corner", {17, 17}, -1, -1},
    };
    delve::tuning far;
    far.reach = 0;  // Never chasing
    for (const auto& c : cases) {
        simulation s(l.map, 1, far);
        s.slimes[0].velocity = c.velocity;
        for (int32_t i = 0; i < 150; i++) {
            s.step({});
            ASSERT_FALSE(insolid(l.map, s.slimebox(s.slimes[0]))) << c.name << " at tick " << i;
        }
        EXPECT_EQ(s.slimes[0].velocity.x, std::fabs(c.velocity.x) * float(c.sx)) << c.name;
        EXPECT_EQ(s.slimes[0].velocity.y, std::fabs(c.velocity.y) * float(c.sy)) << c.name;
        // It bounces for as long as it wanders
        run(s, 600);
        EXPECT_FALSE(insolid(l.map, s.slimebox(s.slimes[0]))) << c.name;
    }
}

TEST(delve, aslimechasesaheroinreachandwandersotherwise) {
    // clang-format off
    level l({"###############",
             "#@...s.......s#",
             "###############"});
    // clang-format on
    simulation s(l.map, 1);
    still(s);
    const Vector2 near = s.slimes[0].pos, far = s.slimes[1].pos;
    run(s, 10);
    EXPECT_LT(s.slimes[0].pos.x, near.x) << "64 pixels away, within reach: it comes";
    EXPECT_NEAR(near.x - s.slimes[0].pos.x, 10 * s.t.chase / delve::TICKRATE, 1e-3f);
    EXPECT_EQ(s.slimes[1].pos.x, far.x) << "out of reach, standing still as it wanders";
}

TEST(delve, aslimehurtsonceandmercyholdsthenext) {
    // clang-format off
    level l({"#######",
             "#@s...#",
             "#######"});
    // clang-format on
    simulation s(l.map, 1);
    still(s);
    s.slimes[0].pos = s.hero.pos;
    std::vector<delve::eventkind> seen = run(s, 1);
    ASSERT_EQ(count(seen, delve::HURT), 1);
    EXPECT_EQ(s.health, delve::HEALTH - 1);
    EXPECT_EQ(s.events[0].health, delve::HEALTH - 1);
    // Still touching: no hurt through the mercy, one more as it ends
    seen = run(s, s.t.mercy - 1);
    EXPECT_EQ(count(seen, delve::HURT), 0);
    seen = run(s, 1);
    EXPECT_EQ(count(seen, delve::HURT), 1);
    EXPECT_EQ(s.health, delve::HEALTH - 2);
}

TEST(delve, thelasthitofalifefellstheheroandherisesatthespawn) {
    // clang-format off
    level l({"########",
             "#@....s#",
             "########"});
    // clang-format on
    simulation s(l.map, 1);
    still(s);
    delve::controls right;
    right.move = {1, 0};
    // Walked into the slime and held there: a hit, then one at each mercy's end
    std::vector<delve::eventkind> seen;
    while (s.lives == delve::LIVES) {
        const std::vector<delve::eventkind> step = run(s, 1, right);
        seen.insert(seen.end(), step.begin(), step.end());
        ASSERT_LT(s.ticks, 1000u);
    }
    EXPECT_EQ(count(seen, delve::HURT), delve::HEALTH);
    ASSERT_EQ(seen.back(), delve::DEATH);
    EXPECT_EQ(s.health, 0);
    EXPECT_EQ(s.lives, delve::LIVES - 1);
    // Down, it neither moves nor is hurt
    const Vector2 fell = s.hero.pos;
    seen = run(s, s.t.down - 1, right);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(s.hero.pos.x, fell.x);
    seen = run(s, 1, right);
    ASSERT_EQ(count(seen, delve::RESPAWN), 1);
    EXPECT_EQ(s.hero.pos.x, s.spawn.x + s.t.herospeed / delve::TICKRATE) << "risen at the spawn, and walking";
    EXPECT_EQ(s.health, delve::HEALTH);
    EXPECT_EQ(s.mercy, s.t.mercy);
}

TEST(delve, thelastlifelostendsthegameandstepsthenchangenothing) {
    // clang-format off
    level l({"#####",
             "#@s.#",
             "#####"});
    // clang-format on
    simulation s(l.map, 1);
    still(s);
    const std::vector<delve::eventkind> seen = run(s, 5000);
    EXPECT_EQ(count(seen, delve::DEATH), delve::LIVES);
    EXPECT_EQ(count(seen, delve::RESPAWN), delve::LIVES - 1);
    EXPECT_EQ(count(seen, delve::GAMEOVER), 1);
    EXPECT_EQ(seen.back(), delve::GAMEOVER);
    EXPECT_EQ(s.state, delve::OVER);
    const uint64_t ticks = s.ticks;
    EXPECT_EQ(s.step({}), 0);
    EXPECT_EQ(s.ticks, ticks);
}

TEST(delve, gemsscoreheartshealandthelastgemwins) {
    // clang-format off
    level l({"#########",
             "#@h.g.g.#",
             "#########"});
    // clang-format on
    simulation s(l.map, 1);
    EXPECT_EQ(s.gems, 2);
    delve::controls right;
    right.move = {1, 0};
    // A heart waits for a hero who needs it: passed over at full health
    std::vector<delve::eventkind> seen = run(s, 20, right);
    EXPECT_EQ(count(seen, delve::HEART), 0);
    EXPECT_FALSE(s.pickups[0].taken);
    seen = run(s, 200, right);
    EXPECT_EQ(count(seen, delve::GEM), 2);
    EXPECT_EQ(s.score, 2 * s.t.gempoints);
    EXPECT_EQ(seen.back(), delve::WIN);
    EXPECT_EQ(s.state, delve::WON);
    EXPECT_EQ(s.gems, 0);

    // Hurt, the hero takes it
    simulation hurt(l.map, 1);
    hurt.health = 1;
    seen = run(hurt, 20, right);
    EXPECT_EQ(count(seen, delve::HEART), 1);
    EXPECT_EQ(hurt.health, 2);
    EXPECT_TRUE(hurt.pickups[0].taken);
}

TEST(delve, boltsslayslimesandendonwalls) {
    // clang-format off
    level l({"################",
             "#@.......s.....#",
             "#..............#",
             "################"});
    // clang-format on
    simulation s(l.map, 1);
    still(s);
    delve::controls fire;
    fire.fire = true;
    // Facing right at first: the shot meets the slime 128 pixels on
    std::vector<delve::eventkind> seen = run(s, 1, fire);
    ASSERT_EQ(count(seen, delve::SHOT), 1);
    seen = run(s, 40);
    EXPECT_EQ(count(seen, delve::KILL), 1);
    EXPECT_FALSE(s.slimes[0].alive);
    EXPECT_EQ(s.score, s.t.killpoints);
    EXPECT_EQ(s.killed, 1);
    EXPECT_EQ(s.alive(), 0);
    // Aimed down at the wall below: spent there
    fire.aiming = true;
    fire.target = {s.herocentre().x, 1000};
    seen = run(s, 1, fire);
    ASSERT_EQ(count(seen, delve::SHOT), 1);
    seen = run(s, 10);
    EXPECT_EQ(count(seen, delve::SPENT), 1);
    for (const delve::bolt& b : s.bolts) EXPECT_EQ(b.life, 0);
}

TEST(delve, shotscooldownandthepoollimitsthem) {
    // clang-format off
    level l({"##################################################################",
             "#@...............................................................#",
             "##################################################################"});
    // clang-format on
    const struct {
        const char* name;
        int32_t cooldown, ticks, shots;
    } cases[] = {
        {"the game's cooldown, a second held", 15, 60, 4},
        {"no cooldown: one a tick until the pool is empty", 0, 20, delve::MAXBOLTS},
    };
    for (const auto& c : cases) {
        delve::tuning t;
        t.cooldown = c.cooldown;
        t.boltlife = 1000;
        simulation s(l.map, 1, t);
        delve::controls fire;
        fire.fire = true;
        EXPECT_EQ(count(run(s, c.ticks, fire), delve::SHOT), c.shots) << c.name;
    }
    // A bolt that meets nothing fades at the end of its life
    simulation s(l.map, 1);
    delve::controls fire;
    fire.fire = true;
    run(s, 1, fire);
    const std::vector<delve::eventkind> seen = run(s, s.t.boltlife);
    EXPECT_EQ(count(seen, delve::SPENT), 1);
}

TEST(delve, thegameslevelholdsitsthings) {
    orrery::tilemap map;
    ASSERT_TRUE(map.load(DELVE_ASSETS "delve.tmx"));
    simulation s(map, 1);
    EXPECT_EQ(s.slimes.size(), 1200u);
    EXPECT_EQ(s.gems, 40);
    EXPECT_EQ(s.pickups.size(), 52u);
    EXPECT_FALSE(insolid(map, s.herobox()));
    for (const delve::slime& sl : s.slimes) ASSERT_FALSE(insolid(map, s.slimebox(sl)));
    // Ten seconds on, every slime is still out of the walls
    run(s, 10 * delve::TICKRATE);
    for (const delve::slime& sl : s.slimes) ASSERT_FALSE(insolid(map, s.slimebox(sl)));
}

// The autopilot's inputs for a game of `seed`, `played` stepped with them
std::vector<delve::controls> record(simulation& played, int32_t ticks) {
    delve::autopilot pilot(played);
    std::vector<delve::controls> inputs;
    for (int32_t n = 0; n < ticks && played.state == delve::PLAYING; n++) {
        inputs.push_back(pilot.steer(played));
        played.step(inputs.back());
    }
    return inputs;
}

TEST(delve, theautopilotwalksthemazetothegems) {
    // clang-format off
    level l({"#########",
             "#@#...#g#",
             "#.#.#.#.#",
             "#...#...#",
             "#########"});
    // clang-format on
    simulation s(l.map, 1);
    record(s, 20 * delve::TICKRATE);
    EXPECT_EQ(s.state, delve::WON);
}

TEST(delve, arecordedgamereplaysthesameforitsseed) {
    orrery::tilemap map;
    ASSERT_TRUE(map.load(DELVE_ASSETS "delve.tmx"));
    for (const uint64_t seed : {1ULL, 8ULL}) {
        simulation played(map, seed);
        const std::vector<delve::controls> inputs = record(played, 30 * delve::TICKRATE);
        EXPECT_GT(played.score, 0) << "seed " << seed;
        simulation replayed(map, seed);
        for (const delve::controls& c : inputs) replayed.step(c);
        EXPECT_EQ(replayed.score, played.score);
        EXPECT_EQ(replayed.hero.pos.x, played.hero.pos.x);
        EXPECT_EQ(replayed.hero.pos.y, played.hero.pos.y);
        EXPECT_EQ(replayed.lives, played.lives);
        EXPECT_EQ(replayed.health, played.health);
        for (size_t i = 0; i < played.slimes.size(); i++) {
            ASSERT_EQ(replayed.slimes[i].pos.x, played.slimes[i].pos.x) << "slime " << i;
            ASSERT_EQ(replayed.slimes[i].alive, played.slimes[i].alive) << "slime " << i;
        }
    }
    // Another seed heads the slimes off another way
    simulation a(map, 1), b(map, 2);
    EXPECT_NE(a.slimes[0].velocity.x, b.slimes[0].velocity.x);
}

}  // namespace
