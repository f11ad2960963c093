// A round: the arrow keys move the player to the coins, each placed by the seeded dice;
// Escape goes back to the title
#include <orrery/input>
#include <orrery/options>
#include <orrery/scenes/nodes>

#include "game.h"

namespace {

constexpr float SPEED = 3;  // Pixels a tick
constexpr float SIZE = 16;  // The player's picture, and how near a coin must be to be taken

struct arena : orrery::nodes::base {
    game& app;
    const Texture2D* player = nullptr;
    Vector2 at{WIDTH / 2.0f, HEIGHT / 2.0f};
    Vector2 coin{0, 0};
    int32_t coins = 0;

    explicit arena(game& a) : app(a) {}
    void place() { coin = {app.dice.uniform(SIZE, WIDTH - SIZE), app.dice.uniform(SIZE, HEIGHT - SIZE)}; }
    void boot() override {
        player = app.store.texture("player.png");
        place();
        orrery::logline("play");
    }
    void tick() override {
        namespace input = orrery::input;
        if (input::pressed(KEY_ESCAPE)) {
            orrery::logline("coins %d", coins);
            if (coins > app.best) app.best = coins;
            app.changescene(maketitle(app));
            return;
        }
        if (input::keyheld(KEY_RIGHT)) at.x += SPEED;
        if (input::keyheld(KEY_LEFT)) at.x -= SPEED;
        if (input::keyheld(KEY_DOWN)) at.y += SPEED;
        if (input::keyheld(KEY_UP)) at.y -= SPEED;
        at.x = at.x < 0 ? 0 : at.x > WIDTH - SIZE ? WIDTH - SIZE : at.x;
        at.y = at.y < 0 ? 0 : at.y > HEIGHT - SIZE ? HEIGHT - SIZE : at.y;
        const float dx = at.x + SIZE / 2 - coin.x, dy = at.y + SIZE / 2 - coin.y;
        if (dx * dx + dy * dy < SIZE * SIZE) {
            coins++;
            orrery::logline("coin %d", coins);
            place();
        }
    }
    void draw() override {
        DrawCircleV(coin, 6, GOLD);
        DrawTextureV(*player, at, WHITE);
        DrawText(TextFormat("coins: %d", coins), 10, 10, 20, RAYWHITE);
    }
};

}  // namespace

orrery::scene* makeplay(game& app) { return new onenode<arena>(app, {18, 52, 40, 255}); }
