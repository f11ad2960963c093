// SFML 2.5 drawing orrery-frames' bunnymark: n 32 by 32 bunnies of one texture, moving and
// bouncing off the window's edges, as one sf::VertexArray of quads a frame, in a window of
// SFML's own (no depth or stencil buffer)
//   sfml-bunnymark N FRAMES   runs FRAMES frames, each inside countedframe(), for callgrind
#include <SFML/Graphics.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int WIDTH = 800, HEIGHT = 450, SIDE = 32;

struct bunny {
    float x, y, vx, vy;
};

// As orrery-frames places and moves them
bunny startof(int i) {
    return {float((i * 37) % (WIDTH - SIDE)), float((i * 53) % (HEIGHT - SIDE)), float(i % 7) - 3.0f + 0.5f,
            float(i % 5) - 2.0f + 0.25f};
}

void step(bunny& b) {
    b.x += b.vx;
    b.y += b.vy;
    if (b.x < 0 || b.x > WIDTH - SIDE) b.vx = -b.vx;
    if (b.y < 0 || b.y > HEIGHT - SIDE) b.vy = -b.vy;
}

// A radial gradient of the same colours as orrery-frames' bunny, opaque as it is
sf::Image makebunny() {
    sf::Image im;
    im.create(SIDE, SIDE);
    for (int y = 0; y < SIDE; y++) {
        for (int x = 0; x < SIDE; x++) {
            const float d = std::hypot(float(x) - SIDE / 2.0f, float(y) - SIDE / 2.0f) / (SIDE / 2.0f);
            const float t = std::fmin(1.0f, std::fmax(0.0f, (d - 0.2f) / 0.8f));
            im.setPixel(unsigned(x), unsigned(y),
                        sf::Color(sf::Uint8(240 + (120 - 240) * t), sf::Uint8(240 + (90 - 240) * t),
                                  sf::Uint8(250 + (200 - 250) * t), 255));
        }
    }
    return im;
}

[[gnu::noinline]] void countedframe(sf::RenderWindow& window, std::vector<bunny>& bunnies,
                                    sf::VertexArray& quads, const sf::Texture& texture) {
    sf::Event e;
    while (window.pollEvent(e)) {
    }
    for (size_t i = 0; i < bunnies.size(); i++) {
        bunny& b = bunnies[i];
        step(b);
        sf::Vertex* q = &quads[i * 4];
        q[0].position = {b.x, b.y};
        q[1].position = {b.x + SIDE, b.y};
        q[2].position = {b.x + SIDE, b.y + SIDE};
        q[3].position = {b.x, b.y + SIDE};
    }
    window.clear(sf::Color::Transparent);
    window.draw(quads, sf::RenderStates(&texture));
    window.display();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[1]) < 1 || std::atoi(argv[2]) < 1) {
        std::fprintf(stderr, "usage: sfml-bunnymark N FRAMES\n");
        return 2;
    }
    const int n = std::atoi(argv[1]), frames = std::atoi(argv[2]);
    sf::RenderWindow window(sf::VideoMode(WIDTH, HEIGHT), "sfml bunnymark");
    window.setVerticalSyncEnabled(false);
    window.setFramerateLimit(0);
    sf::Texture texture;
    texture.loadFromImage(makebunny());
    std::vector<bunny> bunnies;
    sf::VertexArray quads(sf::Quads, size_t(n) * 4);
    for (int i = 0; i < n; i++) {
        bunnies.push_back(startof(i));
        sf::Vertex* q = &quads[size_t(i) * 4];
        q[0].texCoords = {0, 0};
        q[1].texCoords = {SIDE, 0};
        q[2].texCoords = {SIDE, SIDE};
        q[3].texCoords = {0, SIDE};
    }
    for (int f = 0; f < frames; f++) countedframe(window, bunnies, quads, texture);
    return 0;
}
