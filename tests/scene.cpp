// Scenes: the order of every lifecycle call, the boot log, and scene switching
#include <orrery/program>
#include <orrery/scenes/scene>
#include <string>
#include <vector>

#include "capture.h"
#include "journal.h"

#include <gtest/gtest.h>

namespace {

// The ID in each line is the node's index in the list. The log and the journal are compared
// separately here, so this does not show how the two interleave; the last test of the file does.
TEST(scene, bootslogsthenbootseachnodeafteritsline) {
    journal j;
    recorder p("P", &j), q("Q", &j), r("R", &j);
    orrery::scene s;
    s.nodes = {&p, &q, &r};
    capturedstdout out;
    s.boot();
    EXPECT_EQ(out.text(),
              "initializing scene\ninitializing object of ID: 0\ninitializing object of ID: 1\n"
              "initializing object of ID: 2\n");
    EXPECT_EQ(j, (journal{"P.boot", "Q.boot", "R.boot"}));
}

TEST(scene, bootlinesfollowthelevel) {
    journal j;
    recorder p("P", &j);
    orrery::scene s;
    s.nodes = {&p};
    crier::level.setvalue(3);
    capturedstdout out;
    s.boot();
    // The level is shared by the whole process, so it is put back before the expectations, and
    // later tests find their log lines again.
    crier::level.setvalue(6);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(j, (journal{"P.boot"}));
}

TEST(scene, ticksandexitsinlistorder) {
    journal j;
    recorder p("P", &j), q("Q", &j);
    orrery::scene s;
    s.nodes = {&p, &q};
    s.tick();
    s.exit();
    EXPECT_EQ(j, (journal{"P.tick", "Q.tick", "P.exit", "Q.exit"}));
    // exit() leaves the list as it was: the nodes have been exited, not removed.
    EXPECT_EQ(s.nodes.size(), 2u);
}

TEST(scene, emptysceneonlylogs) {
    orrery::scene s;
    capturedstdout out;
    s.boot();
    s.tick();
    s.exit();
    EXPECT_EQ(out.text(), "initializing scene\n");
}

// Copying a scene copies its pointers and not the nodes, so both copies tick the same two
// recorders and the journal shows the round twice.
TEST(scene, acopyholdsthesamenodes) {
    journal j;
    recorder p("P", &j), q("Q", &j);
    orrery::scene s;
    s.nodes = {&p, &q};
    orrery::scene copy = s;
    orrery::scene assigned;
    assigned = s;
    copy.tick();
    assigned.tick();
    EXPECT_EQ(j, (journal{"P.tick", "Q.tick", "P.tick", "Q.tick"}));
}

// A scene does not own its nodes. Here they are locals, so a scene that deleted them would free
// stack memory.
TEST(scene, destroyingasceneleavesitsnodesalive) {
    journal j;
    recorder p("P", &j);
    {
        orrery::scene s;
        s.nodes = {&p};
    }
    p.tick();
    EXPECT_EQ(j, (journal{"P.tick"}));
}

TEST(changescene, exitsfreesthenbootsinorder) {
    journal j;
    recorder a1("a1", &j), b1("b1", &j);
    app program;
    capturedstdout out;
    // The scenes are made with new because changescene() deletes the one it leaves, as "A.deleted"
    // shows. Their nodes stay locals of the test.
    auto* a = new recordingscene("A", &j);
    a->nodes = {&a1};
    program.changescene(a);
    EXPECT_EQ(program.currentscene, a);
    auto* b = new recordingscene("B", &j);
    b->nodes = {&b1};
    program.changescene(b);
    EXPECT_EQ(program.currentscene, b);
    EXPECT_EQ(j, (journal{"A.boot", "a1.boot", "A.exit", "a1.exit", "A.deleted", "B.boot", "b1.boot"}));
    // Deletes B too, while the journal it writes to is still alive.
    program.changescene(nullptr);
}

// A program of scenes need write no tick, draw or exit: its own run its current scene's, the
// tick as many times as dueticks() gives (unpaced: one a call), and with no scene nothing
TEST(changescene, aprogramofscenesticksandexitsitsscenebyitself) {
    journal j;
    recorder r("r", &j);
    struct plain : orrery::program {
        const char* CONF() override { return "plain.tdf"; }
        void boot() override {}
    } p;
    // First a round with no current scene, where each call has to return without touching one.
    p.tick();
    p.draw();
    p.exit();
    auto* s = new recordingscene("S", &j);
    s->nodes = {&r};
    p.changescene(s);
    j.clear();
    p.tick();
    p.tick();
    p.exit();
    // No "S.deleted" here: exit() exits the scene but does not free it, unlike a change of scene.
    EXPECT_EQ(j, (journal{"r.tick", "r.tick", "S.exit", "r.exit"}));
}

TEST(changescene, thecurrentsceneisleftalone) {
    journal j;
    app program;
    auto* a = new recordingscene("A", &j);
    program.changescene(a);
    j.clear();
    // Going through exit, delete and boot for the same pointer would boot a scene that was just
    // freed, so the call has to do nothing.
    program.changescene(a);
    EXPECT_EQ(program.currentscene, a);
    EXPECT_TRUE(j.empty());
    program.changescene(nullptr);
}

TEST(changescene, nullexitsandfreesandleavesnone) {
    journal j;
    app program;
    // Leaving no scene for no scene is allowed and adds nothing to the journal.
    program.changescene(nullptr);
    EXPECT_EQ(program.currentscene, nullptr);
    program.changescene(new recordingscene("A", &j));
    program.changescene(nullptr);
    EXPECT_EQ(program.currentscene, nullptr);
    EXPECT_EQ(j, (journal{"A.boot", "A.exit", "A.deleted"}));
}

// Log lines and boots in one journal: a node's boot line has to be out before its boot runs
struct bootwatcher : orrery::nodes::node {
    std::string name;
    journal* into;
    capturedstdout* log;
    size_t* seen;  // Bytes of the log already in the journal, shared by the watchers
    bootwatcher(std::string n, journal* j, capturedstdout* out, size_t* s)
        : name(std::move(n)), into(j), log(out), seen(s) {}
    // Moves the log's complete new lines into the journal
    void catchup() {
        // Only lines that have their line end are moved. A line still being written stays behind
        // seen and is picked up whole by a later call.
        const std::string text = log->text();
        for (size_t nl = text.find('\n', *seen); nl != std::string::npos; nl = text.find('\n', *seen)) {
            into->push_back(text.substr(*seen, nl - *seen));
            *seen = nl + 1;
        }
    }
    void boot() override {
        // The lines logged so far go in ahead of this boot. A boot line printed too late would
        // therefore land after the ".boot" entry and break the order.
        catchup();
        into->push_back(name + ".boot");
    }
    void tick() override {}
    void draw() override {}
    void exit() override {}
};

TEST(scene, eachnodesbootlinecomesrightbeforeitsboot) {
    journal j;
    capturedstdout out;
    size_t seen = 0;
    bootwatcher p("P", &j, &out, &seen), q("Q", &j, &out, &seen), r("R", &j, &out, &seen);
    orrery::scene s;
    s.nodes = {&p, &q, &r};
    s.boot();
    // Collects whatever was logged after the last boot, so a stray line at the end would be
    // noticed too.
    p.catchup();
    EXPECT_EQ(j,
              (journal{"initializing scene", "initializing object of ID: 0", "P.boot",
                       "initializing object of ID: 1", "Q.boot", "initializing object of ID: 2", "R.boot"}));
}

}  // namespace
