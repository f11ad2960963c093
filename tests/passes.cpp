// Changes to a scene from inside one of its passes: switching scenes, adding and removing
// nodes, a node erasing itself. Run under AddressSanitizer too, where a node called after
// its scene is freed is a report, not luck.
#include <algorithm>
#include <crier/term>
#include <functional>
#include <list>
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

// The first node's boot ticks its scene; the eraser erases its own entry in that tick
struct nester : recorder {
    orrery::scene* home;
    bool starts, erases;
    bool* inner;  // In the tick inside the boot
    nester(std::string n, journal* j, orrery::scene* s, bool start, bool erase, bool* in)
        : recorder(std::move(n), j), home(s), starts(start), erases(erase), inner(in) {}
    void boot() override {
        recorder::boot();
        if (!starts) return;
        *inner = true;
        home->tick();
        *inner = false;
    }
    void tick() override {
        recorder::tick();
        if (erases && *inner) home->nodes.erase(std::find(home->nodes.begin(), home->nodes.end(), this));
    }
};

// A pass started from inside another: a node that erases its own entry in the inner pass,
// whichever entry the outer pass is at
TEST_F(passes, anodeerasingitselfinanestedpassleavestheouterpassitsplace) {
    const struct {
        const char* name;
        int eraser;
        journal calls;
        std::list<std::string> left;
    } cases[] = {
        {"the entry the outer pass calls next",
         1,
         {"n0.boot", "n0.tick", "n1.tick", "n2.tick", "n2.boot"},
         {"n0", "n2"}},
        {"the outer pass's own entry",
         0,
         {"n0.boot", "n0.tick", "n1.tick", "n2.tick", "n1.boot", "n2.boot"},
         {"n1", "n2"}},
        {"the last entry", 2, {"n0.boot", "n0.tick", "n1.tick", "n2.tick", "n1.boot"}, {"n0", "n1"}},
    };
    for (const auto& c : cases) {
        journal j;
        orrery::scene s;
        bool inner = false;
        nester n0("n0", &j, &s, true, c.eraser == 0, &inner), n1("n1", &j, &s, false, c.eraser == 1, &inner),
            n2("n2", &j, &s, false, c.eraser == 2, &inner);
        s.nodes = {&n0, &n1, &n2};
        capturedstdout quiet;
        s.boot();
        EXPECT_EQ(j, c.calls) << c.name;
        std::list<std::string> left;
        for (orrery::nodes::node* n : s.nodes) left.push_back(static_cast<recorder*>(n)->name);
        EXPECT_EQ(left, c.left) << c.name;
    }
}

TEST_F(passes, anoderemovedandaddedbackinonepassstays) {
    journal j;
    orrery::scene s;
    recorder other("other", &j);
    bool once = true;
    actor flipper("flipper", &j, "tick", [&] {
        if (once) s.remove(&other), s.add(&other);
        once = false;
    });
    s.nodes = {&other, &flipper};
    s.tick();
    EXPECT_EQ(s.nodes, (std::list<orrery::nodes::node*>{&flipper, &other}));
    j.clear();
    s.tick();
    EXPECT_EQ(j, (journal{"flipper.tick", "other.tick"}));
}

// Every node of a big scene changing it in one pass: each ends as asked, in order (the
// cost of such a pass is the benchmark's)
TEST_F(passes, everynodechangingthesceneinonepass) {
    constexpr int N = 20000;
    orrery::scene s;
    std::vector<std::unique_ptr<actor>> made;
    journal j;
    for (int i = 0; i < N; i++) {
        made.push_back(std::make_unique<actor>("n", &j, "tick", [] {}));
        actor* self = made.back().get();
        // Even ones leave, odd ones go to the end, every tenth leaves and comes back
        if (i % 10 == 0) {
            self->act = [&s, self] {
                s.remove(self);
                s.add(self);
            };
        } else if (i % 2 == 0) {
            self->act = [&s, self] { s.remove(self); };
        } else {
            self->act = [&s, self] { s.add(self); };
        }
        s.nodes.push_back(self);
    }
    s.tick();
    std::list<orrery::nodes::node*> want;
    for (int i = 1; i < N; i += 2) want.push_back(made[i].get());
    for (int i = 0; i < N; i++)
        if (i % 10 == 0 || i % 2 == 1) want.push_back(made[i].get());
    EXPECT_EQ(s.nodes, want);
}

// A scene whose own boot, once it has returned, is in the journal too
struct bootedscene : recordingscene {
    using recordingscene::recordingscene;
    void boot() override {
        recordingscene::boot();
        into->push_back(name + ".booted");
    }
};

TEST_F(passes, aswitchaskedforduringabootrunsafterit) {
    journal j;
    capturedstdout quiet;
    app program;
    auto* a = new bootedscene("A", &j);
    auto* b = new bootedscene("B", &j);
    actor trigger("a0", &j, "boot", [&] { program.changescene(b); });
    recorder after("a1", &j);
    a->nodes = {&trigger, &after};
    program.changescene(a);
    EXPECT_EQ(
        j, (journal{"A.boot", "a0.boot", "A.exit", "a0.exit", "a1.exit", "A.booted", "B.boot", "B.booted"}));
    EXPECT_EQ(program.currentscene, b);
    j.clear();
    orrery::frame(program);
    EXPECT_EQ(j, journal{"A.deleted"});
}

TEST_F(passes, ascenereplacedbeforeitsbootisfreedunbooted) {
    journal j;
    capturedstdout quiet;
    app program;
    auto* a = new recordingscene("A", &j);
    actor trigger("a0", &j, "boot", [&] {
        program.changescene(new recordingscene("X", &j));
        program.changescene(new recordingscene("Y", &j));
    });
    a->nodes = {&trigger};
    program.changescene(a);
    EXPECT_EQ(j, (journal{"A.boot", "a0.boot", "A.exit", "a0.exit", "X.deleted", "Y.boot"}));
    program.changescene(nullptr);
}

// A scene whose only node installs another such scene from its boot, or from its exit,
// while any are left to make
struct relayscene : orrery::scene {
    struct relay : orrery::nodes::node {
        relayscene* home = nullptr;
        void boot() override {
            if (home->fromboot) home->next();
        }
        void tick() override {}
        void draw() override {}
        void exit() override {
            if (!home->fromboot) home->next();
        }
    } only;
    orrery::program* app;
    bool fromboot;
    int* left;
    int* freed;
    relayscene(orrery::program* p, bool boot, int* l, int* f) : app(p), fromboot(boot), left(l), freed(f) {
        only.home = this;
        nodes = {&only};
    }
    ~relayscene() override { ++*freed; }
    void next() {
        if (*left == 0) return;
        --*left;
        app->changescene(new relayscene(app, fromboot, left, freed));
    }
};

// One after another, never nested (a hundred thousand nested boots overflow the stack),
// each freed once its boot has returned
TEST_F(passes, achainofscenesswitchingfromtheirbootsrunsinturn) {
    constexpr int N = 100000;
    int left = N, freed = 0;
    app program;
    crier::level.setvalue(0);
    program.changescene(new relayscene(&program, true, &left, &freed));
    crier::level.setvalue(6);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(freed, N - 1) << "all but the current scene and the one whose boot installed it";
    orrery::frame(program);
    EXPECT_EQ(freed, N);
    program.changescene(nullptr);
    EXPECT_EQ(freed, N + 1);
}

// A switch from outside: the first exit installs a scene, whose own exit may not install another
TEST_F(passes, achainofscenesswitchingfromtheirexitsstops) {
    constexpr int MOST = 1000;  // Ends the chain that never stops, so that the test fails rather than hangs
    int left = MOST, freed = 0;
    journal j;
    app program;
    crier::level.setvalue(0);
    program.changescene(new relayscene(&program, false, &left, &freed));
    crier::level.setvalue(6);
    capturedstdout out;
    program.changescene(new recordingscene("Z", &j));
    EXPECT_EQ(MOST - left, 2) << "the one its exit installed, and the one refused";
    EXPECT_EQ(freed, 3);
    EXPECT_NE(out.text().find("changescene refused"), std::string::npos) << out.text();
    EXPECT_EQ(program.currentscene->nodes.size(), 0u);
    EXPECT_EQ(j, journal{"Z.boot"});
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
