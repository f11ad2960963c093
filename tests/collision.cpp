// Overlaps between boxes and between nodes by their bounds, with the area they share
#include <limits>
#include <orrery/scenes/collision>
#include <orrery/scenes/node2d>

#include "window.h"

namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();

struct collisioncase {
    const char* what;
    Rectangle a, b;
    bool overlaps;
    Rectangle shared;  // {0, 0, 0, 0} when they do not overlap
};

TEST(collision, overlapsandthesharedarea) {
    const collisioncase cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 6, 10, 10}, true, {5, 6, 5, 4}},
        {"nested", {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {"the same", {1, 1, 2, 2}, {1, 1, 2, 2}, true, {1, 1, 2, 2}},
        {"crossing", {0, 4, 20, 2}, {8, 0, 2, 20}, true, {8, 4, 2, 2}},
        {"fractional", {0, 0, 1.5f, 1}, {1, 0, 1, 1}, true, {1, 0, 0.5f, 1}},
        {"touching along an edge", {0, 0, 10, 10}, {10, 0, 10, 10}, false, {0, 0, 0, 0}},
        {"touching at a corner", {0, 0, 10, 10}, {10, 10, 5, 5}, false, {0, 0, 0, 0}},
        {"disjoint", {0, 0, 10, 10}, {30, 30, 5, 5}, false, {0, 0, 0, 0}},
        {"disjoint in y only", {0, 0, 10, 10}, {0, 11, 10, 10}, false, {0, 0, 0, 0}},
        {"zero width inside", {0, 0, 10, 10}, {5, 5, 0, 3}, false, {0, 0, 0, 0}},
        {"zero size inside", {0, 0, 10, 10}, {5, 5, 0, 0}, false, {0, 0, 0, 0}},
        {"two zero sizes at one point", {5, 5, 0, 0}, {5, 5, 0, 0}, false, {0, 0, 0, 0}},
        {"negative size over another", {10, 10, -10, -10}, {2, 2, 4, 4}, false, {0, 0, 0, 0}},
        {"NaN width", {0, 0, nan, 10}, {0, 0, 10, 10}, false, {0, 0, 0, 0}},
        {"NaN corner", {nan, 0, 10, 10}, {0, 0, 10, 10}, false, {0, 0, 0, 0}},
    };
    for (const collisioncase& c : cases) {
        EXPECT_EQ(orrery::overlaps(c.a, c.b), c.overlaps) << c.what;
        EXPECT_EQ(orrery::overlaps(c.b, c.a), c.overlaps) << c.what << ", swapped";
        EXPECT_EQ(orrery::overlap(c.a, c.b), c.shared) << c.what;
        EXPECT_EQ(orrery::overlap(c.b, c.a), c.shared) << c.what << ", swapped";
        const orrery::nodes::colored a(BLANK, c.a.x, c.a.y, c.a.width, c.a.height);
        const orrery::nodes::colored b(BLANK, c.b.x, c.b.y, c.b.width, c.b.height);
        EXPECT_EQ(orrery::overlaps(a, b), c.overlaps) << c.what << ", as nodes";
        EXPECT_EQ(orrery::overlap(a, b), c.shared) << c.what << ", as nodes";
    }
}

}  // namespace
