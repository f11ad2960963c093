// Groups: their passes with the scene's rules at every depth, changescene from inside a group
// inside a group, hidden and paused groups, and the extents a camera culls by. Run under
// AddressSanitizer too, where a node called after its scene is freed is a report, not luck.
#include <crier/term>
#include <functional>
#include <list>
#include <optional>
#include <orrery/loop>
#include <orrery/program>
#include <orrery/scenes/group>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <orrery/scenes/widgets>
#include <string>
#include <vector>

#include "capture.h"
#include "journal.h"
#include "window.h"

#include <gtest/gtest.h>

namespace {

using orrery::nodes::group;
using nodelist = std::list<orrery::nodes::node*>;

// The fixture for tests that draw or run scenes; the extents test further down only does
// arithmetic and goes without a window.
class groups : public windowed {};

TEST_F(groups, passeachcallontoitsnodesinorderatanydepth) {
    journal j;
    recorder p("p", &j), q("q", &j), r("r", &j), t("t", &j);
    group inner, outer;
    // r sits two groups deep and t follows the outer group, so the journal shows each pass going
    // depth first and coming back out to finish the scene's list.
    inner.nodes = {&r};
    outer.nodes = {&q, &inner};
    orrery::scene s;
    s.nodes = {&p, &outer, &t};
    {
        capturedstdout quiet;
        s.boot();
    }
    s.tick();
    render(s);
    s.exit();
    EXPECT_EQ(j, (journal{"p.boot", "q.boot", "r.boot", "t.boot", "p.tick", "q.tick", "r.tick", "t.tick",
                          "p.draw", "q.draw", "r.draw", "t.draw", "p.exit", "q.exit", "r.exit", "t.exit"}));
    // Four recorders, two groups and the probe make 7: a group counts as a drawn node besides the
    // nodes it holds.
    EXPECT_EQ(orrery::nodes::FRAME.drawn, 7)
        << "every node, the two groups and the probe that reads the frame too";
}

// Nothing after the trigger is called once the scene is replaced, however deep the
// trigger sits: every node exits once, then the new scene boots
TEST_F(groups, changescenefromagroupinsideagroupstopseverypassatonce) {
    // The same replacement is tried from each kind of pass. For boot the trigger fires while
    // changescene(a) is still running; for tick and draw, A boots undisturbed first and the
    // journal is cleared of that.
    for (const std::string call : {"boot", "tick", "draw"}) {
        journal j;
        app program;
        auto* a = new recordingscene("A", &j);
        auto* b = new recordingscene("B", &j);
        recorder first("a0", &j), after("a1", &j), outside("a2", &j), last("a3", &j), inb("b0", &j);
        actor trigger("t", &j, call, [&] { program.changescene(b); });
        group inner, outer;
        // One node follows the trigger at each level: a1 in its own group, a2 in the outer group,
        // a3 in the scene. A pass that stopped only at the innermost level would still call a2 or
        // a3.
        inner.nodes = {&trigger, &after};
        outer.nodes = {&inner, &outside};
        a->nodes = {&first, &outer, &last};
        b->nodes = {&inb};
        crier::level.setvalue(0);
        program.changescene(a);
        if (call == "tick") {
            j.clear();
            a->tick();
        } else if (call == "draw") {
            j.clear();
            render(*a);
        }
        crier::level.setvalue(6);
        journal want =
            call == "boot" ? journal{"A.boot", "a0.boot", "t.boot"} : journal{"a0." + call, "t." + call};
        // All of A's nodes exit, including those the cut pass never reached: in the boot case a1,
        // a2 and a3 exit without having booted.
        for (const char* e :
             {"A.exit", "a0.exit", "t.exit", "a1.exit", "a2.exit", "a3.exit", "B.boot", "b0.boot"})
            want.push_back(e);
        EXPECT_EQ(j, want) << call;
        EXPECT_EQ(program.currentscene, b) << call;
        j.clear();
        // A's own pass was still on the call stack when it was replaced, so deleting it there
        // would free a scene in use. The journal above has no A.deleted; it comes with this next
        // frame.
        orrery::frame(program);
        EXPECT_EQ(j, journal{"A.deleted"}) << call;
    }
}

// A container of one's own, no group: replaced() tells it to stop calling its nodes
struct container : orrery::nodes::node {
    std::vector<orrery::nodes::node*> own;
    void boot() override {}
    void tick() override {
        for (orrery::nodes::node* n : own) {
            n->tick();
            // Has to be asked after each call, since any tick may replace the scene. By then this
            // container's exit() has already run, inside that tick, and going on would tick nodes
            // that have exited.
            if (orrery::nodes::replaced()) return;
        }
    }
    void draw() override {}
    // Makes no check of replaced(), unlike tick(): this runs while the scene is being replaced,
    // and stopping early would leave nodes without their exit.
    void exit() override {
        for (orrery::nodes::node* n : own) n->exit();
    }
};

TEST_F(groups, anodeofitsowncallingnodesknowswhenthesceneisreplaced) {
    journal j;
    app program;
    auto* a = new recordingscene("A", &j);
    recorder after("after", &j);
    actor trigger("t", &j, "tick", [&] { program.changescene(new recordingscene("B", &j)); });
    container box;
    box.own = {&trigger, &after};
    a->nodes = {&box};
    crier::level.setvalue(0);
    program.changescene(a);
    EXPECT_FALSE(orrery::nodes::replaced()) << "no pass under way";
    j.clear();
    a->tick();
    crier::level.setvalue(6);
    // "after" has an exit but no tick: the change ran the container's exit within the trigger's
    // tick, and the loop then stopped.
    EXPECT_EQ(j, (journal{"t.tick", "A.exit", "t.exit", "after.exit", "B.boot"}));
    program.changescene(nullptr);
}

// A group exited on its own, outside the scene (taken out of it, say): a changescene from its
// first node replaces the scene, and the group's exit still reaches every node of its own
TEST_F(groups, theexitofagroupoutsidethescenegoesonpastachangescene) {
    journal j;
    app program;
    auto* a = new recordingscene("A", &j);
    auto* b = new recordingscene("B", &j);
    actor trigger("t", &j, "exit", [&] { program.changescene(b); });
    recorder second("g1", &j), third("g2", &j), inside("a0", &j);
    group g;
    g.nodes = {&trigger, &second, &third};
    a->nodes = {&inside};
    crier::level.setvalue(0);
    program.changescene(a);
    j.clear();
    // Called directly, with no pass of A under way, so A is deleted at once, before B boots,
    // instead of waiting for a frame. The trigger is not among A's nodes, so it exits just once.
    g.exit();
    crier::level.setvalue(6);
    EXPECT_EQ(j, (journal{"t.exit", "A.exit", "a0.exit", "A.deleted", "B.boot", "g1.exit", "g2.exit"}));
    EXPECT_EQ(program.currentscene, b);
    program.changescene(nullptr);
}

TEST_F(groups, addremoveanderasefollowthescenesrules) {
    journal j;
    recorder other("other", &j), added("added", &j);
    group g;
    // Changes the list in the middle of a pass: "other", still to come, must not be called any
    // more, and "added" must wait for a later pass.
    actor changer("changer", &j, "tick", [&] {
        g.remove(&other);
        g.add(&added);
    });
    // Its boot ticks the group, and the eraser, the entry the boot pass calls next, erases itself in that
    // tick
    bool inner = false;
    actor eraser("eraser", &j, "tick", [&] {
        // Erases from the list directly, not through remove(). Erasing from a std::list
        // invalidates only iterators to the erased entry, which is just what a boot pass that had
        // stored its next step would be holding.
        if (inner) g.nodes.erase(std::find(g.nodes.begin(), g.nodes.end(), &eraser));
    });
    actor nester("nester", &j, "boot", [&] {
        inner = true;
        g.tick();
        inner = false;
    });
    g.nodes = {&nester, &eraser, &changer, &other};
    g.boot();
    // The nested tick runs whole inside nester's boot. The outer boot pass then skips the erased
    // eraser, boots changer, and calls neither "other", now removed, nor "added", which joined
    // during the pass.
    EXPECT_EQ(j, (journal{"nester.boot", "nester.tick", "eraser.tick", "changer.tick", "changer.boot"}));
    EXPECT_EQ(g.nodes, (nodelist{&nester, &changer, &added}));
    j.clear();
    g.tick();
    // The changer makes its two calls again here, yet "added" ticks once and "other" stays out.
    EXPECT_EQ(j, (journal{"nester.tick", "changer.tick", "added.tick"}));
}

TEST_F(groups, hiddenisnotdrawnandpausedisnotticked) {
    const Color green{0, 200, 0, 255};
    const struct {
        bool hidden, paused;
        bool drawn, ticked;
    } cases[] = {
        {false, false, true, true},
        {true, false, false, true},
        {false, true, true, false},
        {true, true, false, false},
    };
    // The two flags are independent: hidden stops only drawing and paused only ticking. The 20 by
    // 20 box gives 400 green pixels when drawn, and the watcher shows which calls got through.
    for (const auto& c : cases) {
        journal j;
        recorder watcher("w", &j);
        orrery::nodes::colored box(green, 10, 10, 20, 20);
        group g;
        g.nodes = {&box, &watcher};
        g.hidden = c.hidden;
        g.paused = c.paused;
        orrery::scene s;
        s.nodes = {&g};
        s.tick();
        const frame f = render(s);
        EXPECT_EQ(f.count(green), c.drawn ? 400 : 0) << c.hidden << c.paused;
        journal want;
        if (c.ticked) want.push_back("w.tick");
        if (c.drawn) want.push_back("w.draw");
        EXPECT_EQ(j, want) << c.hidden << c.paused;
    }
}

TEST(extents, eachnodesaysitsownornone) {
    // Textures made by hand with id 0 are enough, since only their width and height are read for
    // an extent: 30 by 10 here, 40 by 20 for the sheet.
    Texture2D* texture = new Texture2D{0, 30, 10, 1, 0};
    orrery::nodes::textured picture(texture, 5.7f, -2.5f, 1, 1);
    Texture2D sheet{0, 40, 20, 1, 0};
    orrery::nodes::sprite plain(&sheet, 10, 20), turned(&sheet, 10, 20), sized(&sheet, 0, 0, 8, 6);
    // The unturned sprite covers 40 by 20 from (10, 20), so its centre is (30, 30). A quarter turn
    // swaps the sides to 20 by 40 about that centre, which puts the corner at (20, 10).
    turned.rotation = 90;
    orrery::nodes::colored box(WHITE, 1.5f, 2.5f, 10.9f, 4), nan(WHITE, NAN, 0, 1, 1);
    orrery::nodes::text words(nullptr, orrery::DEFAULT, 0, 0, 10, 10, 10, "hi");
    orrery::nodes::button press(orrery::DEFAULT, 0, 0, 10, 10, "b");
    recorder bare("bare", nullptr);
    const struct {
        const char* name;
        const orrery::nodes::node* n;
        std::optional<Rectangle> want;
    } cases[] = {
        {"a node of its own: none", &bare, std::nullopt},
        {"colored: the whole pixels it fills", &box, Rectangle{1, 2, 10, 4}},
        {"colored without a value: none", &nan, std::nullopt},
        {"textured: its texture's size at the truncated corner", &picture, Rectangle{5, -2, 30, 10}},
        {"sprite: the texture's size", &plain, Rectangle{10, 20, 40, 20}},
        {"sprite: its own size", &sized, Rectangle{0, 0, 8, 6}},
        {"sprite turned a quarter about its centre", &turned, Rectangle{20, 10, 20, 40}},
        {"text grows with what it measures: none", &words, std::nullopt},
        {"widgets may draw past their rectangle: none", &press, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Rectangle> got = c.n->extent();
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(*got, *c.want) << c.name;
        }
    }
    group g, empty, mixed, nested;
    g.nodes = {&box, &plain};
    // The box spans (1, 2) to (11, 6) and the sprite (10, 20) to (50, 40), so the union runs from
    // (1, 2) to (50, 40): 49 by 38.
    EXPECT_EQ(*g.extent(), (Rectangle{1, 2, 49, 38})) << "the box round both";
    nested.nodes = {&g, &sized};
    EXPECT_EQ(*nested.extent(), (Rectangle{0, 0, 50, 40}));
    EXPECT_FALSE(empty.extent()) << "nothing to draw";
    // The box alone has an extent, but giving that for the group would let a camera cull the text
    // while it might still be in view.
    mixed.nodes = {&box, &words};
    EXPECT_FALSE(mixed.extent()) << "a node always drawn makes the group always drawn";
    picture.exit();
}

}  // namespace
