// Tick pacing against the time-stamp counter, and the clock it is measured by
#include <x86intrin.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <orrery/program>

#include <gtest/gtest.h>

namespace {

struct pacingcase {
    uint64_t now, last;
    int64_t clock;
    int32_t rate;
    bool due;
};

TEST(pacing, dueafterafullintervalandnotbefore) {
    const uint64_t last = 1000000;
    const pacingcase cases[] = {
        {last + 99, last, 6000, 60, false},  // interval 100
        {last + 100, last, 6000, 60, true},  // equality is due
        {last + 99, last, 6059, 60, false},  // 6059 / 60 truncates to 100
        {last + 100, last, 6059, 60, true},
        {last - 1, last, 6000, 60, true},  // counter behind the last tick: wraps, due
        {last, last, 50, 60, true},        // rate above the clock: interval 0
        {last, last, 6000, 0, true},       // unpaced
        {last, last, 6000, -5, true},
        {last, last, 6000, INT32_MAX, true},               // interval 0
        {last + 2, last, INT64_MAX, INT32_MAX, false},     // interval 4294967298
        {last + (1ull << 62), last, INT64_MAX, 1, false},  // elapsed below a huge interval
    };
    for (const pacingcase& c : cases)
        EXPECT_EQ(orrery::tickdue(c.now, c.last, c.clock, c.rate), c.due)
            << "now " << c.now << " last " << c.last << " clock " << c.clock << " rate " << c.rate;
}

struct app : orrery::program {
    explicit app(bool client = false) : program(client) {}
    const char* CONF() override { return "app.tdf"; }
    void boot() override {}
    void tick() override {}
    void draw() override {}
    void exit() override {}
};

void sleepms(long ms) {
    timespec t{0, ms * 1000000};
    nanosleep(&t, nullptr);
}

TEST(pacing, oneacceptedtickperinterval) {
    app a;
    a.tickrate = 20;  // 50 ms
    sleepms(60);
    EXPECT_TRUE(a.shouldtick());
    EXPECT_FALSE(a.shouldtick());
    EXPECT_FALSE(a.shouldtick());
}

TEST(pacing, missedticksarenotmadeup) {
    app a;
    a.tickrate = 20;
    sleepms(170);  // three intervals and more go by unasked
    EXPECT_TRUE(a.shouldtick());
    EXPECT_FALSE(a.shouldtick());
}

TEST(pacing, unpacedratesalwaystick) {
    app a;
    for (int32_t rate : {0, -1, INT32_MIN}) {
        a.tickrate = rate;
        EXPECT_TRUE(a.shouldtick()) << rate;
        EXPECT_TRUE(a.shouldtick()) << rate;
    }
}

TEST(pacing, framesarepacedbyframerate) {
    app a;
    a.framerate = 20;
    sleepms(60);
    EXPECT_TRUE(a.shoulddraw());
    EXPECT_FALSE(a.shoulddraw());
}

TEST(program, startsempty) {
    app a;
    EXPECT_EQ(a.currentscene, nullptr);
    EXPECT_EQ(a.tickrate, 0);
    EXPECT_EQ(a.framerate, 0);
    EXPECT_FALSE(a.client);
    EXPECT_TRUE(app(true).client);
}

TEST(calibrate, matchesthecounterrateagainstthemonotonicclock) {
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const uint64_t c0 = __rdtsc();
    sleepms(200);
    const uint64_t c1 = __rdtsc();
    clock_gettime(CLOCK_MONOTONIC, &t1);
    const double seconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    const double rate = double(c1 - c0) / seconds;
    EXPECT_NEAR(double(orrery::CPUCLOCK), rate, rate * 0.05);
}

}  // namespace
