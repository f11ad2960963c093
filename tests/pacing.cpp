// Tick pacing against the time-stamp counter, and the clock it is measured by
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <orrery/clock>
#include <orrery/program>
#include <string>
#include <type_traits>
#include <vector>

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
    timespec t{ms / 1000, ms % 1000 * 1000000};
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

// The rate of `read` over one second, from stamps whose two clock readings lie close
double ratepersecond(uint64_t (*read)() noexcept) {
    auto stampat = [read](double& seconds) {
        for (;;) {
            timespec a, b;
            clock_gettime(CLOCK_MONOTONIC, &a);
            const uint64_t c = read();
            clock_gettime(CLOCK_MONOTONIC, &b);
            const double sa = double(a.tv_sec) + double(a.tv_nsec) * 1e-9;
            const double sb = double(b.tv_sec) + double(b.tv_nsec) * 1e-9;
            if (sb - sa < 20e-6) {
                seconds = (sa + sb) / 2;
                return c;
            }
        }
    };
    double s0 = 0, s1 = 0;
    const uint64_t c0 = stampat(s0);
    sleepms(1000);
    const uint64_t c1 = stampat(s1);
    return double(c1 - c0) / (s1 - s0);
}

TEST(calibrate, matchesthecounterrateoveronesecond) {
    const double rate = ratepersecond(orrery::counter);
    EXPECT_NEAR(double(orrery::CPUCLOCK), rate, rate * 0.0005);
}

// Each test is a process of its own: here the first read comes at once, and must hold the
// same accuracy
TEST(calibrate, afirstreadsoonaftertheprogramstartsisasaccurate) {
    const double first = double(orrery::CPUCLOCK);
    const double rate = ratepersecond(orrery::counter);
    EXPECT_NEAR(first, rate, rate * 0.0005);
}

// The rate is set before the entry point: a first read waits for nothing. The bound is
// loose, as the machine may be loaded; the wait it rules out is a whole 100 ms.
TEST(calibrate, afirstreadafterthemeasurementspanwaitsfornothing) {
    sleepms(150);
    const auto before = std::chrono::steady_clock::now();
    const auto rate = int64_t(orrery::CPUCLOCK);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(60));
    EXPECT_GT(rate, 0);
}

// A constant of the entry point's start, with an integer's type: what printf's %lld, auto
// and decltype see is an int64_t
static_assert(std::is_same_v<decltype(orrery::CPUCLOCK), const int64_t>);

TEST(calibrate, theclockisaplainintegersetbeforemain) {
    auto copy = orrery::CPUCLOCK;
    static_assert(std::is_same_v<decltype(copy), int64_t>);
    char printed[32];
    std::snprintf(printed, sizeof printed, "%lld", static_cast<long long>(orrery::CPUCLOCK));
    EXPECT_EQ(std::string(printed), std::to_string(copy));
    EXPECT_GT(copy, 0);
}

// Where the platform publishes no rate, the measurement over a sleep holds the same accuracy
TEST(calibrate, themeasuredsleepmatchesthecounterrate) {
    const double measured = double(calibrate());
    const double rate = ratepersecond(orrery::counter);
    EXPECT_NEAR(measured, rate, rate * 0.0005);
}

// The steady clock is the counter where the processor has none: on the web, say
TEST(calibrate, thesteadyclockfallbackcountsnanoseconds) {
    const double rate = ratepersecond(orrery::steadycounter);
    EXPECT_NEAR(rate, 1e9, 1e9 * 0.0005);
    EXPECT_NEAR(double(orrery::measurerate(orrery::steadycounter, 100000000)), 1e9, 1e9 * 0.0005);
    uint64_t last = orrery::steadycounter();
    for (int i = 0; i < 1000; i++) {
        const uint64_t now = orrery::steadycounter();
        ASSERT_GE(now, last);
        last = now;
    }
}

// Counter values in units of one interval of 100 counts (clock 6000 at 60 per second),
// with the schedule due at 1000
struct plancase {
    const char* what;
    uint64_t now, next;
    int64_t clock;
    int32_t rate, maxcatchup;
    int32_t run;
    uint64_t dropped, after;
};

TEST(schedule, runswhatfellduesinceitbegan) {
    const plancase cases[] = {
        {"exactly due", 1000, 1000, 6000, 60, 5, 1, 0, 1100},
        {"just before due", 999, 1000, 6000, 60, 5, 0, 0, 1000},
        {"a counter reading far behind", 10, 1000, 6000, 60, 5, 0, 0, 1000},
        {"inside the first interval", 1099, 1000, 6000, 60, 5, 1, 0, 1100},
        {"two due", 1100, 1000, 6000, 60, 5, 2, 0, 1200},
        {"catch-up cap reached", 1499, 1000, 6000, 60, 5, 5, 0, 1500},
        {"one past the cap: the cap runs, one dropped", 1500, 1000, 6000, 60, 5, 5, 1, 1600},
        {"a long stall: the cap runs, the rest dropped", 101050, 1000, 6000, 60, 5, 5, 996, 101100},
        {"a cap below one is one", 1100, 1000, 6000, 60, 0, 1, 1, 1200},
        {"truncated interval", 1100, 1000, 6059, 60, 5, 2, 0, 1200},
        {"rate zero: one per call", 5, 1000, 6000, 0, 5, 1, 0, 5},
        {"negative rate", 5, 1000, 6000, -3, 5, 1, 0, 5},
        {"interval under one count", 5, 1000, 50, 60, 5, 1, 0, 5},
    };
    for (const plancase& c : cases) {
        const orrery::tickplan p = orrery::planticks(c.now, c.next, c.clock, c.rate, c.maxcatchup);
        EXPECT_EQ(p.run, c.run) << c.what;
        EXPECT_EQ(p.dropped, c.dropped) << c.what;
        EXPECT_EQ(p.next, c.after) << c.what;
    }
}

// More due than maxcatchup runs maxcatchup and drops only the rest, so a machine a little
// too slow keeps most of its speed; the schedule keeps its phase either way
TEST(schedule, runsthecapanddropsonlywhatisbeyondit) {
    struct {
        uint64_t due;
        int32_t maxcatchup;
        int32_t run;
        uint64_t dropped;
    } const cases[] = {
        {1, 1, 1, 0},       {2, 1, 1, 1},      {5, 5, 5, 0},    {6, 5, 5, 1},
        {20, 15, 15, 5},    {16, 15, 15, 1},   {15, 15, 15, 0}, {120, 120, 120, 0},
        {121, 120, 120, 1}, {1000, 5, 5, 995}, {3, 0, 1, 2},    {3, -7, 1, 2},
    };
    for (const auto& c : cases) {
        // Due at 1000 with intervals of 100: `due` ticks have fallen due by 1000 + 100 * (due - 1)
        const uint64_t now = 1000 + 100 * (c.due - 1) + 50;
        const orrery::tickplan p = orrery::planticks(now, 1000, 6000, 60, c.maxcatchup);
        EXPECT_EQ(p.run, c.run) << c.due << " due, cap " << c.maxcatchup;
        EXPECT_EQ(p.dropped, c.dropped) << c.due << " due, cap " << c.maxcatchup;
        EXPECT_EQ(p.next, 1000 + 100 * c.due) << c.due << " due, cap " << c.maxcatchup;
    }
}

// Frames at a steady period against ticks of 100 counts, the schedule begun at 0: what
// runs plus what is dropped follows elapsed time exactly, at any frame period
uint64_t ticksover(uint64_t period, uint64_t span, int32_t maxcatchup, uint64_t* dropped) {
    uint64_t next = 0, ran = 0;
    *dropped = 0;
    for (uint64_t now = 0; now <= span; now += period) {
        const orrery::tickplan p = orrery::planticks(now, next, 6000, 60, maxcatchup);
        ran += uint64_t(p.run);
        *dropped += p.dropped;
        next = p.next;
    }
    return ran;
}

TEST(schedule, holdsitsrateatanyframeperiod) {
    struct {
        uint64_t period;
        uint64_t ran, dropped;
    } const cases[] = {
        {1, 101, 0},    // frames far faster than ticks: one tick every 100 frames
        {99, 100, 0},   // a hair early every frame (last frame at 9999): none lost, unlike shouldtick()
        {100, 101, 0},  // frames at the tick rate
        {101, 100, 0},  // a hair late: now and then two in a frame
        {250, 101, 0},  // slower than ticks: two or three a frame
        {700, 71, 28},  // slower than the cap: five ticks a frame, two dropped at each
    };
    for (const auto& c : cases) {
        uint64_t dropped = 0;
        EXPECT_EQ(ticksover(c.period, 10000, 5, &dropped), c.ran) << "period " << c.period;
        EXPECT_EQ(dropped, c.dropped) << "period " << c.period;
    }
}

TEST(schedule, aratechangecountsfromthenextinterval) {
    // 60 a second, due at 1000; at 1000 the rate becomes 30 (intervals of 200)
    orrery::tickplan p = orrery::planticks(1000, 1000, 6000, 30, 5);
    EXPECT_EQ(p.run, 1);
    EXPECT_EQ(p.next, 1200u);
    p = orrery::planticks(1199, p.next, 6000, 30, 5);
    EXPECT_EQ(p.run, 0);
    // Back to 60: the tick due at 1200 stands, the ones after it come every 100
    p = orrery::planticks(1300, 1200, 6000, 60, 5);
    EXPECT_EQ(p.run, 2);
    EXPECT_EQ(p.next, 1400u);
}

TEST(schedule, thefractionbetweenticks) {
    struct {
        uint64_t now, next;
        int32_t rate;
        double fraction;
    } const cases[] = {
        {1000, 1100, 60, 0.0},  // a tick just ran
        {1025, 1100, 60, 0.25},        {1099, 1100, 60, 0.99},
        {900, 1100, 60, 0.0},           // before the interval began: a counter reading behind
        {1100, 1100, 60, 1 - 0x1p-53},  // due, not yet run: never a whole 1
        {5000, 1100, 60, 1 - 0x1p-53}, {1050, 1100, 0, 0.0},  // unpaced
    };
    for (const auto& c : cases)
        EXPECT_EQ(orrery::tickfraction(c.now, c.next, 6000, c.rate), c.fraction) << c.now << " " << c.next;
}

TEST(dueticks, thefirstcallrunsoneandunpacedrunsonepercall) {
    app a;
    a.tickrate = 1;  // a tick a second: nothing more falls due during this test
    EXPECT_EQ(a.dueticks(), 1);
    EXPECT_EQ(a.dueticks(), 0);
    EXPECT_GE(a.tickalpha(), 0.0);
    EXPECT_LT(a.tickalpha(), 1.0);
    EXPECT_EQ(a.tickseconds(), 1.0);
    a.tickrate = 0;
    EXPECT_EQ(a.dueticks(), 1);
    EXPECT_EQ(a.dueticks(), 1);
    EXPECT_EQ(a.tickalpha(), 0.0);
    EXPECT_EQ(a.tickseconds(), 0.0);
}

TEST(dueticks, tickalphaiszerobeforethefirstcall) {
    app a;
    a.tickrate = 60;
    EXPECT_EQ(a.tickalpha(), 0.0);
}

TEST(dueticks, astallrunsthecapanddropsandcountstherest) {
    app a;
    a.tickrate = 100;  // 10 ms
    a.maxcatchup = 3;
    EXPECT_EQ(a.dueticks(), 1);
    sleepms(200);  // twenty intervals go by
    EXPECT_EQ(a.dueticks(), 3);
    EXPECT_GE(a.droppedticks, 17u);
}

// Each stall's dropped ticks add to those before: over two, run and dropped together are every
// tick that fell due from the first call to the last, by the counter read just before each
TEST(dueticks, droppedticksovertwostallsaretheirsum) {
    app a;
    a.tickrate = 1000;  // 1 ms
    a.maxcatchup = 3;
    const uint64_t first = orrery::counter();
    uint64_t run = uint64_t(a.dueticks());
    sleepms(40);
    run += uint64_t(a.dueticks());
    const uint64_t once = a.droppedticks;
    EXPECT_GE(once, 30u);
    sleepms(40);
    const uint64_t last = orrery::counter();
    run += uint64_t(a.dueticks());
    EXPECT_GE(a.droppedticks, once + 30);
    const uint64_t interval = uint64_t(orrery::CPUCLOCK / a.tickrate);
    const uint64_t due = (last - first) / interval + 1;
    EXPECT_NEAR(double(run + a.droppedticks), double(due), 1) << run << " run";
}

}  // namespace
