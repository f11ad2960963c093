// Overlaps between boxes and between nodes by their bounds, with the area they share, and
// where a moving point or box first meets a box
#include <limits>
#include <optional>
#include <orrery/scenes/collision>
#include <orrery/scenes/node2d>

#include "window.h"

namespace {

// Every ordered comparison with NaN is false, so a test that only looks for reasons to reject
// would let a NaN box through. The tables want NaN to give no overlap and no contact.
const float nan = std::numeric_limits<float>::quiet_NaN();

// One pair of boxes and the answer wanted from both overlaps and overlap. The shared box runs from
// the larger of the two near edges to the smaller of the two far ones: {0, 0, 10, 10} and {5, 6,
// 10, 10} share x from 5 to 10 and y from 6 to 10, so {5, 6, 5, 4}.
struct collisioncase {
    const char* what;
    Rectangle a, b;
    bool overlaps;
    Rectangle shared;  // {0, 0, 0, 0} when they do not overlap
};

// Overlap needs shared area, not just shared points: boxes that touch at x = 10 do not overlap,
// nor does a box of zero width lying well inside another. A negative size is not turned round into
// a positive one, it simply overlaps nothing.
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
        // Both orders are asked because the answer must not depend on which box comes first, not
        // even when only one of them is NaN or empty.
        EXPECT_EQ(orrery::overlaps(c.b, c.a), c.overlaps) << c.what << ", swapped";
        EXPECT_EQ(orrery::overlap(c.a, c.b), c.shared) << c.what;
        EXPECT_EQ(orrery::overlap(c.b, c.a), c.shared) << c.what << ", swapped";
        // The same numbers as nodes, whose overloads must agree with the rectangle ones. Nothing
        // is drawn, so the colour does not matter and the test needs no window.
        const orrery::nodes::colored a(BLANK, c.a.x, c.a.y, c.a.width, c.a.height);
        const orrery::nodes::colored b(BLANK, c.b.x, c.b.y, c.b.width, c.b.height);
        EXPECT_EQ(orrery::overlaps(a, b), c.overlaps) << c.what << ", as nodes";
        EXPECT_EQ(orrery::overlap(a, b), c.shared) << c.what << ", as nodes";
    }
}

// Infinity turns into NaN partway through the sums: the infinite box below starts at y = -inf with
// height inf, so its bottom edge, -inf + inf, is NaN. An infinite motion would put the face at 10
// / inf = 0 of the step. Both must give no contact.
const float inf = std::numeric_limits<float>::infinity();

// One step of a point against one box. When meets is false, t and normal are only placeholders, as
// the loop goes on to the next case before reading them.
struct sweepcase {
    const char* what;
    // The whole step, not a speed: the point ends at from + by, and t is the part of it covered at
    // contact. From x = 0 by 20, the face at x = 10 is met at 10 / 20 = 0.5.
    Vector2 from, by;
    Rectangle box;
    bool meets;
    float t;         // When it meets
    // Points out of the face, against the motion. A corner hit sets both axes, as {-1, -1}, which
    // is not of unit length.
    Vector2 normal;  // The face's, per axis
};

// Against the box from (10, 10) to (20, 20) unless a case says otherwise
const Rectangle BOX{10, 10, 10, 10};

// A contact is the moment the point is within the box's span on both axes, so the axis entered
// last gives t and the normal. From (12, 25) by (8, -20) x is in the span from the start and y
// reaches 20 after 5 / 20 = 0.25, hence the bottom face.
TEST(collision, apointsweptagainstabox) {
    // The tie cases bracket how close two entry times must be to count as a corner. With y
    // starting at 2e-5 the axes enter 1e-6 of a step apart and both are in the normal; at 0.01
    // they are 5e-4 apart and only x, the later one, is.
    const sweepcase cases[] = {
        {"into the left face", {0, 15}, {20, 0}, BOX, true, 0.5f, {-1, 0}},
        {"into the right face", {30, 15}, {-20, 0}, BOX, true, 0.5f, {1, 0}},
        {"into the top face", {15, 0}, {0, 20}, BOX, true, 0.5f, {0, -1}},
        {"into the bottom face", {15, 30}, {0, -20}, BOX, true, 0.5f, {0, 1}},
        {"slanted into the left face", {0, 12}, {20, 4}, BOX, true, 0.5f, {-1, 0}},
        {"slanted into the bottom face", {12, 25}, {8, -20}, BOX, true, 0.25f, {0, 1}},
        {"into the top left corner", {0, 0}, {20, 20}, BOX, true, 0.5f, {-1, -1}},
        {"into the bottom right corner", {30, 30}, {-20, -20}, BOX, true, 0.5f, {1, 1}},
        {"a hair off the corner, within the tie", {0, 2e-5f}, {20, 20}, BOX, true, 0.5f, {-1, -1}},
        {"off the corner, beyond the tie", {0, 0.01f}, {20, 20}, BOX, true, 0.5f, {-1, 0}},
        {"stopping short", {0, 15}, {5, 0}, BOX, false, 0, {0, 0}},
        {"reaching the face as the step ends", {0, 15}, {10, 0}, BOX, true, 1, {-1, 0}},
        {"moving away", {0, 15}, {-10, 0}, BOX, false, 0, {0, 0}},
        {"passing above", {0, 5}, {30, 0}, BOX, false, 0, {0, 0}},
        {"a thin wall at high speed", {-1000, 15}, {2000, 0}, {10, 10, 0.01f, 10}, true, 0.505f, {-1, 0}},
        {"a thin floor, fast and slanted", {5, -990}, {20, 2000}, {10, 10, 10, 0.01f}, true, 0.5f, {0, -1}},
        {"starting inside", {15, 15}, {20, 0}, BOX, false, 0, {0, 0}},
        {"starting on a face, moving in", {10, 15}, {5, 0}, BOX, true, 0, {-1, 0}},
        {"starting on a face, moving out", {10, 15}, {-5, 0}, BOX, false, 0, {0, 0}},
        {"sliding along a face", {0, 10}, {30, 0}, BOX, false, 0, {0, 0}},
        {"through a corner point only", {15, 5}, {10, 10}, BOX, false, 0, {0, 0}},
        {"no motion outside", {0, 15}, {0, 0}, BOX, false, 0, {0, 0}},
        {"no motion inside", {15, 15}, {0, 0}, BOX, false, 0, {0, 0}},
        {"a box without width", {0, 15}, {20, 0}, {10, 10, 0, 10}, false, 0, {0, 0}},
        {"a box of negative size", {0, 15}, {20, 0}, {20, 20, -10, -10}, false, 0, {0, 0}},
        {"a NaN point", {nan, 15}, {20, 0}, BOX, false, 0, {0, 0}},
        {"a NaN motion", {0, 15}, {20, nan}, BOX, false, 0, {0, 0}},
        {"a NaN corner", {0, 15}, {20, 0}, {nan, 10, 10, 10}, false, 0, {0, 0}},
        {"an infinite motion", {0, 15}, {inf, 0}, BOX, false, 0, {0, 0}},
        {"an infinite box", {0, 15}, {20, 0}, {10, -inf, inf, inf}, false, 0, {0, 0}},
    };
    for (const sweepcase& c : cases) {
        const std::optional<orrery::contact> met = orrery::sweep(c.from, c.by, c.box);
        // An assert, not an expect: a wrong answer ends the test here, so met is known to hold a
        // contact wherever it is read below.
        ASSERT_EQ(met.has_value(), c.meets) << c.what;
        if (!met) continue;
        EXPECT_NEAR(met->t, c.t, 1e-6f) << c.what;
        EXPECT_EQ(met->normal.x, c.normal.x) << c.what;
        EXPECT_EQ(met->normal.y, c.normal.y) << c.what;
    }
}

// As sweepcase, but with a moving box, and the still one is BOX in each case.
struct boxsweepcase {
    const char* what;
    Rectangle moving;
    Vector2 by;
    bool meets;
    float t;
    Vector2 normal;
};

// The moving box's leading edge sets the time, not its corner: 4 wide at x = 0, its right edge has
// 6 to go to the face at 10, so a step of 20 meets it at 0.3. Across the motion the two must share
// some length: at y = 7 the box reaches 11, one past the top face, and hits; at y = 6 it ends at
// 10 and slides by.
TEST(collision, aboxsweptagainstabox) {
    const boxsweepcase cases[] = {
        {"into the left face", {0, 12, 4, 4}, {20, 0}, true, 0.3f, {-1, 0}},
        {"reaching a pixel below the top face", {0, 7, 4, 4}, {20, 0}, true, 0.3f, {-1, 0}},
        {"into the bottom face", {14, 30, 2, 6}, {0, -20}, true, 0.5f, {0, 1}},
        {"into the top left corner", {0, 0, 4, 4}, {12, 12}, true, 0.5f, {-1, -1}},
        {"sliding along the top face", {0, 6, 4, 4}, {30, 0}, false, 0, {0, 0}},
        {"wider than the box, falling on it", {0, 0, 40, 4}, {0, 12}, true, 0.5f, {0, -1}},
        {"stopping short", {0, 12, 4, 4}, {5, 0}, false, 0, {0, 0}},
        {"starting overlapping", {8, 12, 4, 4}, {20, 0}, false, 0, {0, 0}},
        {"small and very fast", {-1000, 14, 0.01f, 0.01f}, {2000, 0}, true, 0.504995f, {-1, 0}},
        {"without area", {0, 12, 0, 0}, {20, 0}, false, 0, {0, 0}},
        {"of NaN size", {0, 12, nan, 4}, {20, 0}, false, 0, {0, 0}},
        {"not moving", {0, 12, 4, 4}, {0, 0}, false, 0, {0, 0}},
    };
    for (const boxsweepcase& c : cases) {
        const orrery::nodes::colored moving(BLANK, c.moving.x, c.moving.y, c.moving.width, c.moving.height);
        const orrery::nodes::colored still(BLANK, BOX.x, BOX.y, BOX.width, BOX.height);
        // The rectangle and node overloads go through the same checks, so neither can drift from
        // the other.
        const std::optional<orrery::contact> met[] = {orrery::sweep(c.moving, c.by, BOX),
                                                      orrery::sweep(moving, c.by, still)};
        for (const std::optional<orrery::contact>& m : met) {
            ASSERT_EQ(m.has_value(), c.meets) << c.what;
            if (!m) continue;
            EXPECT_NEAR(m->t, c.t, 1e-6f) << c.what;
            EXPECT_EQ(m->normal.x, c.normal.x) << c.what;
            EXPECT_EQ(m->normal.y, c.normal.y) << c.what;
        }
    }
}

}  // namespace
