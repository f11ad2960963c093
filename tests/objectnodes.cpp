// A map's objects by type, and a node for each that a game takes off its branch again
#include <gtest/gtest.h>

#include <orrery/scenes/objectnodes>
#include <orrery/scenes/scene>
#include <orrery/tilemap>
#include <string>

namespace {

// Checks a real map's objects by type and the nodes built from them. The lambda given to make
// turns each object into a gem holding its position; the gem joins both the scene and the
// objectnodes that made it, so the tests compare the two counts after every removal. Removal is
// tried between passes and from inside a scene's tick.
struct gem : orrery::nodes::node {
    Vector2 at;
    explicit gem(Vector2 p) : at(p) {}
    gem(const gem&) = delete;  // Made in place
    gem& operator=(const gem&) = delete;
    void boot() override {}
    void tick() override {}
    void draw() override {}
    void exit() override {}
};

// Joined by literal concatenation, so DELVEDIR must be a string literal that ends in its own
// separator.
const std::string DELVE = DELVEDIR "delve.tmx";

TEST(mapobjects, objectsbytypecomefromeveryobjectlayer) {
    orrery::tilemap map;
    ASSERT_TRUE(map.load(DELVE));
    EXPECT_EQ(map.objects("gem").size(), 40u);
    EXPECT_EQ(map.objects("heart").size(), 12u);
    EXPECT_EQ(map.objects("spawn").size(), 1u);
    EXPECT_TRUE(map.objects("nosuchtype").empty());
    for (const orrery::mapobject* o : map.objects("heart")) EXPECT_EQ(o->type, "heart");
}

TEST(mapobjects, anodeforeachobjecttakenoffitsbranch) {
    orrery::tilemap map;
    ASSERT_TRUE(map.load(DELVE));
    orrery::scene world;
    orrery::nodes::objectnodes<gem> gems;
    // The lambda must return a temporary: gem can be neither copied nor moved, so returning a
    // named local would not compile.
    EXPECT_EQ(gems.make(map, "gem", world, [](const orrery::mapobject& o) { return gem{o.pos}; }), 40u);
    EXPECT_EQ(world.nodes.size(), 40u);
    EXPECT_EQ(gems.size(), 40u);
    gem* first = nullptr;
    gems.each([&first](gem& g) {
        if (first == nullptr) first = &g;
    });
    // Stops the test here, since the next line dereferences first.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->at.x, map.objects("gem").front()->pos.x);
    EXPECT_EQ(gems.objectid(first), map.objects("gem").front()->id);
    EXPECT_TRUE(gems.remove(first));
    EXPECT_FALSE(gems.remove(first));  // Once
    EXPECT_EQ(world.nodes.size(), 39u);
    EXPECT_EQ(gems.size(), 39u);
    gems.clear();
    EXPECT_TRUE(world.nodes.empty());
}

// Collected during a tick: each is taken off as the pass ends, and no node the pass still
// walks is freed under it
struct collector : orrery::nodes::node {
    // Must be set before the scene's first tick, which dereferences it.
    orrery::nodes::objectnodes<gem>* gems = nullptr;
    void boot() override {}
    void tick() override {
        gems->each([this](gem& g) { gems->remove(&g); });
    }
    void draw() override {}
    void exit() override {}
};

TEST(mapobjects, nodestakenoffduringapassgowhenitends) {
    orrery::tilemap map;
    ASSERT_TRUE(map.load(DELVE));
    orrery::scene world;
    collector c;
    world.add(&c);
    // Declared after world, so destroyed before it, while the scene still exists.
    orrery::nodes::objectnodes<gem> gems;
    gems.make(map, "heart", world, [](const orrery::mapobject& o) { return gem{o.pos}; });
    c.gems = &gems;
    world.tick();
    EXPECT_EQ(gems.size(), 0u);
    // Twelve hearts and the collector made 13 nodes; only the collector is left.
    ASSERT_EQ(world.nodes.size(), 1u);
    EXPECT_EQ(world.nodes.front(), &c);
}

}  // namespace
