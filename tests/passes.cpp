// Changes to a scene from inside one of its passes: switching scenes, adding and removing
// nodes, a node erasing itself. Run under AddressSanitizer too, where a node called after
// its scene is freed is a report, not luck.
#include <algorithm>
#include <functional>
#include <orrery/loop>
#include <orrery/program>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <string>

#include "capture.h"
#include "journal.h"
#include "window.h"

#include <gtest/gtest.h>

namespace {

// A recorder that also does something of its own in one kind of call
struct actor : recorder {
    std::string when;
    std::function<void()> act;
    actor(std::string n, journal* j, std::string w, std::function<void()> a)
        : recorder(std::move(n), j), when(std::move(w)), act(std::move(a)) {}
    void boot() override { record("boot"); }
    void tick() override { record("tick"); }
    void draw() override { record("draw"); }
    void exit() override { record("exit"); }
    void record(const std::string& call) {
        into->push_back(name + "." + call);
        if (call == when) act();
    }
};

class passes : public windowed {};

void run(orrery::scene& s, const std::string& call) {
    if (call == "tick") s.tick();
    if (call == "draw") s.draw();
}

TEST_F(passes, changescenefrominsideapass) {
    for (const std::string call : {"boot", "tick", "draw"}) {
        journal j;
        capturedstdout quiet;
        app program;
        auto* a = new recordingscene("A", &j);
        auto* b = new recordingscene("B", &j);
        recorder first("a0", &j), last("a2", &j), inb("b0", &j);
        actor trigger("a1", &j, call, [&] { program.changescene(b); });
        a->nodes = {&first, &trigger, &last};
        b->nodes = {&inb};
        program.changescene(a);
        if (call != "boot") {
            j.clear();
            run(*a, call);
        }
        // Exited at once, nothing after the trigger called, the new scene booted at once
        const journal before =
            call == "boot" ? journal{"A.boot", "a0.boot", "a1.boot"} : journal{"a0." + call, "a1." + call};
        journal want = before;
        for (const char* e : {"A.exit", "a0.exit", "a1.exit", "a2.exit", "B.boot", "b0.boot"})
            want.push_back(e);
        EXPECT_EQ(j, want) << call;
        EXPECT_EQ(program.currentscene, b) << call;
        // Freed once the frame is over, never before
        j.clear();
        orrery::frame(program);
        EXPECT_EQ(j, journal{"A.deleted"}) << call;
    }
}

// A program with frames of its own, not orrery::frame: the next switch frees what the last retired
TEST_F(passes, thenextchangescenefreesaretiredscene) {
    journal j;
    capturedstdout quiet;
    app program;
    auto* a = new recordingscene("A", &j);
    actor trigger("a0", &j, "tick", [&] { program.changescene(new recordingscene("B", &j)); });
    a->nodes = {&trigger};
    program.changescene(a);
    a->tick();
    j.clear();
    program.changescene(new recordingscene("C", &j));
    EXPECT_EQ(j, (journal{"A.deleted", "B.exit", "B.deleted", "C.boot"}));
}

TEST_F(passes, changescenefromanodesexitletstheexitfinish) {
    journal j;
    capturedstdout quiet;
    app program;
    auto* a = new recordingscene("A", &j);
    auto* b = new recordingscene("B", &j);
    recorder last("a1", &j);
    actor trigger("a0", &j, "exit", [&] { program.changescene(b); });
    a->nodes = {&trigger, &last};
    program.changescene(a);
    j.clear();
    program.currentscene->exit();
    EXPECT_EQ(j, (journal{"A.exit", "a0.exit", "B.boot", "a1.exit"})) << "every node exits once";
    EXPECT_EQ(program.currentscene, b);
    j.clear();
    orrery::frame(program);
    EXPECT_EQ(j, journal{"A.deleted"});
}

TEST_F(passes, addandremovewaitfortheendofthepass) {
    journal j;
    orrery::scene s;
    recorder other("other", &j), added("added", &j);
    actor remover("remover", &j, "tick", [&] {
        s.remove(&other);
        s.add(&added);
    });
    s.nodes = {&remover, &other};
    s.tick();
    EXPECT_EQ(j, journal{"remover.tick"}) << "a node removed in a pass is not called again in it";
    EXPECT_EQ(s.nodes, (std::list<orrery::nodes::node*>{&remover, &added}));
    j.clear();
    s.tick();
    EXPECT_EQ(j, (journal{"remover.tick", "added.tick"}));
}

TEST_F(passes, anoderemovingitselfoutsideapassgoesatonce) {
    journal j;
    orrery::scene s;
    recorder a("a", &j), b("b", &j);
    s.nodes = {&a, &b, &a};
    s.remove(&a);
    EXPECT_EQ(s.nodes, (std::list<orrery::nodes::node*>{&b}));
    s.add(&a);
    EXPECT_EQ(s.nodes, (std::list<orrery::nodes::node*>{&b, &a}));
}

TEST_F(passes, anodemayremoveoreraseitselfduringadraw) {
    journal j;
    orrery::scene s;
    recorder before("before", &j), after("after", &j);
    actor leaver("leaver", &j, "draw", [&] { s.remove(&leaver); });
    actor eraser("eraser", &j, "draw",
                 [&] { s.nodes.erase(std::find(s.nodes.begin(), s.nodes.end(), &eraser)); });
    s.nodes = {&before, &leaver, &eraser, &after};
    render(s);
    EXPECT_EQ(j, (journal{"before.draw", "leaver.draw", "eraser.draw", "after.draw"}));
    EXPECT_EQ(s.nodes, (std::list<orrery::nodes::node*>{&before, &after}));
}

TEST_F(passes, aremoveafteranaddinapassremoves) {
    journal j;
    orrery::scene s;
    recorder extra("extra", &j);
    actor flipper("flipper", &j, "tick", [&] {
        s.add(&extra);
        s.remove(&extra);
        s.add(&extra);
        s.remove(&extra);
    });
    s.nodes = {&flipper};
    s.tick();
    EXPECT_EQ(s.nodes, (std::list<orrery::nodes::node*>{&flipper}));
}

TEST_F(passes, theclearcolourfillsthewindow) {
    orrery::scene s;
    s.clear = Color{10, 20, 30, 255};
    const frame f = render(s);
    EXPECT_EQ(f.count(Color{10, 20, 30, 255}), f.width * f.height);
    orrery::scene plain;
    EXPECT_EQ(plain.clear, (Color{0, 0, 0, 0}));
}

TEST(program, thedestructorfreesaninstalledscenewithoutexitingit) {
    journal j;
    {
        app program;
        capturedstdout quiet;
        program.changescene(new recordingscene("A", &j));
    }
    EXPECT_EQ(j, (journal{"A.boot", "A.deleted"}));
}

TEST(rect, boundsandcontains) {
    const orrery::nodes::colored r(WHITE, 10, 20, 30, 40);
    EXPECT_EQ(r.bounds(), (Rectangle{10, 20, 30, 40}));
    const struct {
        Vector2 p;
        bool in;
    } cases[] = {
        {{10, 20}, true},  {{39.9f, 59.9f}, true}, {{40, 30}, false},
        {{20, 60}, false}, {{9.9f, 30}, false},    {{25, 19.9f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.contains(c.p), c.in) << c.p.x << ", " << c.p.y;
    EXPECT_FALSE(orrery::nodes::colored(WHITE, 10, 20, 0, 40).contains({10, 30})) << "zero width";
    EXPECT_FALSE(orrery::nodes::colored(WHITE, 10, 20, -5, 40).contains({8, 30})) << "negative width";
}

}  // namespace
