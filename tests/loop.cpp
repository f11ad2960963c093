// The frame loop the desktop and the browser share: steps while the step says so and the
// window stays open, then one finish
#include <orrery/loop>
#include <string>
#include <vector>

#include "window.h"

#include <gtest/gtest.h>

namespace {

// Records each call; the step asks to stop on its `last` call
struct looped {
    int last;
    std::vector<std::string> calls;
};

bool step(void* p) {
    auto& l = *static_cast<looped*>(p);
    l.calls.push_back("step");
    return static_cast<int>(l.calls.size()) < l.last;
}

void finish(void* p) { static_cast<looped*>(p)->calls.push_back("finish"); }

class loop : public windowed {};

}  // namespace

// No window: raylib says it should close, so not one step runs, and finish still does
TEST(repeat, withoutawindowonlyfinishes) {
    ASSERT_FALSE(IsWindowReady());
    looped l{5, {}};
    orrery::repeat(step, finish, &l);
    EXPECT_EQ(l.calls, std::vector<std::string>{"finish"});
}

TEST_F(loop, stepsuntilthestepsaysstopthenfinishesonce) {
    for (int last : {1, 2, 5}) {
        looped l{last, {}};
        orrery::repeat(step, finish, &l);
        std::vector<std::string> want(static_cast<size_t>(last), "step");
        want.emplace_back("finish");
        EXPECT_EQ(l.calls, want) << "stopping on step " << last;
    }
}
