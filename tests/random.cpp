// The seeded generator: pinned numbers for fixed seeds, ranges that hold, and what bad
// ranges give
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <orrery/random>

#include <gtest/gtest.h>

namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();

struct pinnedcase {
    uint64_t seed;
    uint32_t first[4];
};

// These numbers are the sequence itself: a game recorded as a seed and its inputs replays
// only while they stay the same, on every machine
TEST(random, afixedseedgivesfixednumbers) {
    const pinnedcase cases[] = {
        {0, {3894649422u, 2055130073u, 2315086854u, 2925816488u}},
        {1, {1412771199u, 1791099446u, 124312908u, 1968572995u}},
        {8, {1658943282u, 3425254359u, 1380307894u, 1328007988u}},
        {20261221, {1819208018u, 2598198402u, 1195932957u, 3001043206u}},
    };
    for (const pinnedcase& c : cases) {
        orrery::random r(c.seed);
        for (const uint32_t want : c.first) EXPECT_EQ(r.next(), want) << "seed " << c.seed;
    }
    // The ranges are views of the same numbers: the top 24 bits spread across the range
    orrery::random r(8);
    EXPECT_FLOAT_EQ(r.uniform(0, 1), (1658943282u >> 8) * 0x1p-24f);
    EXPECT_FLOAT_EQ(r.uniform(-30, 30), -30 + 60 * ((3425254359u >> 8) * 0x1p-24f));
    EXPECT_EQ(r.between(1, 6), 2);  // 1 + 6 * (1380307894 * 2^32 + 1328007988) / 2^64
    EXPECT_EQ(r.between(INT32_MIN, INT32_MAX), 2011356107);  // INT32_MIN + 4158839755
}

TEST(random, acopycarriesonthesameandseedsdiffer) {
    orrery::random a(42);
    for (int i = 0; i < 10; i++) a.next();
    orrery::random b = a;
    for (int i = 0; i < 100; i++) ASSERT_EQ(a.next(), b.next()) << i;

    orrery::random c(42), d(43);
    int same = 0;
    for (int i = 0; i < 100; i++) same += c.next() == d.next();
    EXPECT_LE(same, 1);
}

struct rangecase {
    const char* what;
    float low, high;
};

TEST(random, uniformstayswithinitsrangeandfillsit) {
    const rangecase cases[] = {
        {"unit", 0, 1},
        {"one to two, where rounding would reach two", 1, 2},
        {"negative", -1, -0.5f},
        {"across zero", -30, 30},
        {"tiny", 0, 1e-30f},
        {"huge", 1e30f, 3e30f},
        {"the widest", -FLT_MAX, FLT_MAX},
    };
    for (const rangecase& c : cases) {
        orrery::random r(7);
        float least = c.high, most = c.low;
        for (int i = 0; i < 100000; i++) {
            const float x = r.uniform(c.low, c.high);
            ASSERT_GE(x, c.low) << c.what;
            ASSERT_LT(x, c.high) << c.what;
            least = std::fmin(least, x);
            most = std::fmax(most, x);
        }
        // Both ends are reached to within a hundredth of the width
        const double width = static_cast<double>(c.high) - c.low;
        EXPECT_LT(least - static_cast<double>(c.low), width / 100) << c.what;
        EXPECT_LT(static_cast<double>(c.high) - most, width / 100) << c.what;
    }
    // A range one float wide holds one number, however the draw rounds, and one among the
    // subnormal floats holds its ends, where halving rounds away the lowest bit
    orrery::random r(3);
    for (int i = 0; i < 1000; i++) ASSERT_EQ(r.uniform(1, std::nextafter(1.0f, 2.0f)), 1.0f);
    for (int i = 0; i < 1000; i++) {
        const float x = r.uniform(FLT_TRUE_MIN, 3 * FLT_TRUE_MIN);
        ASSERT_TRUE(x == FLT_TRUE_MIN || x == 2 * FLT_TRUE_MIN) << x;
    }
}

TEST(random, betweenincludesbothendsevenly) {
    orrery::random r(5);
    int32_t counts[6] = {};
    for (int i = 0; i < 60000; i++) {
        const int32_t x = r.between(1, 6);
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 6);
        counts[x - 1]++;
    }
    for (int32_t face = 0; face < 6; face++) {
        EXPECT_GT(counts[face], 9500) << face + 1;
        EXPECT_LT(counts[face], 10500) << face + 1;
    }
    // The ends of int32_t, and ranges two wide at either end of it
    bool low = false, high = false;
    for (int i = 0; i < 1000; i++) {
        const int32_t x = r.between(INT32_MAX - 1, INT32_MAX), y = r.between(INT32_MIN, INT32_MIN + 1);
        ASSERT_GE(x, INT32_MAX - 1);
        ASSERT_LE(y, INT32_MIN + 1);
        high = high || x == INT32_MAX;
        low = low || y == INT32_MIN;
    }
    EXPECT_TRUE(high);
    EXPECT_TRUE(low);
}

struct badcase {
    const char* what;
    float low, high, gives;  // NaN: gives NaN
};

// A bad range gives its low end, and still takes its draw, so what follows is as it would be
TEST(random, badrangesgivelowandkeepthesequence) {
    const float inf = std::numeric_limits<float>::infinity();
    const badcase cases[] = {
        {"reversed", 2, 1, 2},           {"empty", 1, 1, 1},
        {"NaN low", nan, 1, nan},        {"NaN high", 0, nan, 0},
        {"both NaN", nan, nan, nan},     {"infinite high", 0, inf, 0},
        {"infinite low", -inf, 0, -inf}, {"both infinite", -inf, inf, -inf},
    };
    for (const badcase& c : cases) {
        orrery::random r(11), twin(11);
        const float x = r.uniform(c.low, c.high);
        if (std::isnan(c.gives)) {
            EXPECT_TRUE(std::isnan(x)) << c.what;
        } else {
            EXPECT_EQ(x, c.gives) << c.what;
        }
        twin.next();
        EXPECT_EQ(r.next(), twin.next()) << c.what;
    }
    for (const int32_t high : {5, 4, INT32_MIN}) {
        orrery::random r(11), twin(11);
        EXPECT_EQ(r.between(5, high), 5) << high;
        twin.next();
        twin.next();
        EXPECT_EQ(r.next(), twin.next()) << high;
    }
}

}  // namespace
