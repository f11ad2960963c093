// Timers: the ticks they fire on, across a pause, with starts and cancels from their callbacks
#include <cmath>
#include <orrery/scenes/group>
#include <orrery/timer>
#include <vector>

#include <gtest/gtest.h>

#include "allocations.h"

namespace {

using orrery::timer;
using orrery::timers;

// Steps the list `length` ticks, then gives what its callbacks wrote
template <typename T>
std::vector<T> fired(timers& list, int length, const std::vector<T>& into) {
    for (int i = 0; i < length; i++) list.tick();
    return into;
}

// Each way to start one, and the ticks of 40 it fires on
TEST(timers, fireonthetickstheycount) {
    const struct {
        const char* name;
        double tickseconds;
        timer (*start)(timers&, std::vector<int64_t>&);
        std::vector<int64_t> ticks;
    } cases[] = {
        {"after 3",
         1.0 / 60,
         [](timers& l, std::vector<int64_t>& f) { return l.after(3, [&] { f.push_back(l.ticks); }); },
         {3}},
        {"every 7",
         1.0 / 60,
         [](timers& l, std::vector<int64_t>& f) { return l.every(7, [&] { f.push_back(l.ticks); }); },
         {7, 14, 21, 28, 35}},
        {"after 0 is after 1",
         1.0 / 60,
         [](timers& l, std::vector<int64_t>& f) { return l.after(0, [&] { f.push_back(l.ticks); }); },
         {1}},
        {"every -4 is every 1",
         1.0 / 60,
         [](timers& l, std::vector<int64_t>& f) { return l.every(-4, [&] { f.push_back(l.ticks); }); },
         {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
          21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
        {"0.05 s at 60 a second",
         1.0 / 60,
         [](timers& l, std::vector<int64_t>& f) {
             return l.afterseconds(0.05, [&] { f.push_back(l.ticks); });
         },
         {3}},
        {"every 0.1 s at 20 a second",
         1.0 / 20,
         [](timers& l, std::vector<int64_t>& f) {
             return l.everyseconds(0.1, [&] { f.push_back(l.ticks); });
         },
         {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40}},
        {"0.3 s at 120 a second: the nearest tick",
         1.0 / 120,
         [](timers& l, std::vector<int64_t>& f) {
             return l.afterseconds(0.3, [&] { f.push_back(l.ticks); });
         },
         {36}},
        {"a NaN of seconds is a tick",
         1.0 / 60,
         [](timers& l, std::vector<int64_t>& f) {
             return l.afterseconds(std::nan(""), [&] { f.push_back(l.ticks); });
         },
         {1}},
    };
    for (const auto& c : cases) {
        timers list;
        list.tickseconds = c.tickseconds;
        std::vector<int64_t> ticks;
        const timer t = c.start(list, ticks);
        EXPECT_TRUE(list.active(t)) << c.name;
        EXPECT_EQ(fired(list, 40, ticks), c.ticks) << c.name;
    }
}

// A group that pauses stops its timers: they fire as many of its ticks later as it was paused
TEST(timers, stopwithapausedgroup) {
    timers list;
    orrery::nodes::group world;
    world.add(&list);
    std::vector<int64_t> at;
    int64_t outer = 0;
    list.every(4, [&] { at.push_back(outer); });
    for (outer = 1; outer <= 12; outer++) {
        world.paused = outer >= 3 && outer < 6;  // Three ticks paused
        world.tick();
    }
    EXPECT_EQ(at, (std::vector<int64_t>{4 + 3, 8 + 3}));
    EXPECT_EQ(list.ticks, 9);
}

// Timers due on one tick fire in the order started; a callback cancels one due after it, and a
// repeating one cancels itself
TEST(timers, cancelinsideacallback) {
    timers list;
    std::vector<int> calls;
    timer second, self;
    list.after(2, [&] {
        calls.push_back(1);
        EXPECT_TRUE(list.cancel(second));
    });
    second = list.after(2, [&] { calls.push_back(2); });
    int fires = 0;
    self = list.every(1, [&] {
        calls.push_back(3);
        if (++fires == 3) {
            EXPECT_TRUE(list.cancel(self));
        }
        EXPECT_EQ(list.active(self), fires < 3);
    });
    EXPECT_EQ(fired(list, 6, calls), (std::vector<int>{3, 1, 3, 3}));
    EXPECT_FALSE(list.active(second));
    EXPECT_FALSE(list.cancel(second)) << "a stale handle cancels nothing";
    EXPECT_EQ(list.running(), 0u);
}

// A timer started inside a callback waits for the next tick, even in a list so full that it
// takes the slot of the one firing; a one-shot is no longer active inside its own callback
TEST(timers, startinsideacallback) {
    timers list(1);
    std::vector<int64_t> at;
    std::function<void()> again = [&] {
        at.push_back(list.ticks);
        EXPECT_EQ(list.running(), 0u);
        if (at.size() < 3) {
            EXPECT_TRUE(list.after(0, again));
        }
    };
    EXPECT_TRUE(list.after(2, again));
    EXPECT_FALSE(list.after(5, [] {})) << "the list of one is full";
    for (int i = 0; i < 8; i++) list.tick();
    EXPECT_EQ(at, (std::vector<int64_t>{2, 3, 4}));
}

// left() counts down, clear() cancels all, and a handle outlives its slot's next timer
TEST(timers, countdownclearandstalehandles) {
    timers list(2);
    const timer a = list.after(5, [] {});
    list.tick();
    EXPECT_EQ(list.left(a), 4);
    list.clear();
    EXPECT_EQ(list.running(), 0u);
    EXPECT_EQ(list.left(a), 0);
    const timer b = list.after(1, [] {});
    EXPECT_EQ(b.slot, a.slot);
    EXPECT_NE(b, a);
    EXPECT_FALSE(list.cancel(a));
    EXPECT_TRUE(list.active(b));
    EXPECT_FALSE(list.active(timer{}));
}

// Firing, restarting and canceling allocate nothing once the list is made
TEST(timers, asteadytickallocatesnothing) {
    timers list(8);
    int count = 0;
    int* counter = &count;
    list.every(1, [counter] { ++*counter; });
    list.every(3, [counter] { *counter += 2; });
    list.tick();
    const size_t before = allocations();
    for (int i = 0; i < 1000; i++) {
        const timer t = list.after(2, [counter] { ++*counter; });
        list.tick();
        if (i % 2 == 0) list.cancel(t);
    }
    EXPECT_EQ(allocations(), before);
    EXPECT_GT(count, 1000);
}

// Start order, not slot order: a timer started into a slot an earlier one freed still fires
// after the timers started before it that fall due on the same tick
TEST(timers, thesametickfiresinstartorderwhereafreedslotwasreused) {
    timers list;
    std::vector<char> order;
    const timer gone = list.after(3, [&] { order.push_back('x'); });
    list.after(3, [&] { order.push_back('a'); });
    list.after(3, [&] { order.push_back('b'); });
    ASSERT_TRUE(list.cancel(gone));
    const timer reused = list.after(3, [&] { order.push_back('c'); });
    EXPECT_EQ(reused.slot, gone.slot) << "the freed slot is the one taken";
    EXPECT_EQ(fired(list, 3, order), (std::vector<char>{'a', 'b', 'c'}));
    list.every(2, [&] { order.push_back('e'); });
    const timer second = list.after(1, [&] { order.push_back('y'); });
    list.cancel(second);
    list.every(2, [&] { order.push_back('f'); });
    order.clear();
    EXPECT_EQ(fired(list, 4, order), (std::vector<char>{'e', 'f', 'e', 'f'}));
}

}  // namespace
