// Test helpers: nodes and scenes that write each call they get into one journal, and a
// program that does nothing of its own
#ifndef ORRERY_TESTS_JOURNAL_H
#define ORRERY_TESTS_JOURNAL_H

#include <functional>
#include <orrery/program>
#include <orrery/scenes/scene>
#include <string>
#include <utility>
#include <vector>

using journal = std::vector<std::string>;

// Records each call it gets, by name
struct recorder : orrery::nodes::node {
    std::string name;
    journal* into;
    recorder(std::string n, journal* j) : name(std::move(n)), into(j) {}
    void boot() override { into->push_back(name + ".boot"); }
    void tick() override { into->push_back(name + ".tick"); }
    void draw() override { into->push_back(name + ".draw"); }
    void exit() override { into->push_back(name + ".exit"); }
};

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

// A scene that also records its own boot, exit and destruction
struct recordingscene : orrery::scene {
    std::string name;
    journal* into;
    recordingscene(std::string n, journal* j) : name(std::move(n)), into(j) {}
    void boot() override {
        into->push_back(name + ".boot");
        scene::boot();
    }
    void exit() override {
        into->push_back(name + ".exit");
        scene::exit();
    }
    ~recordingscene() override { into->push_back(name + ".deleted"); }
};

struct app : orrery::program {
    const char* CONF() override { return "app.tdf"; }
    void boot() override {}
    void tick() override {}
    void draw() override {}
    void exit() override {}
};

#endif  // ORRERY_TESTS_JOURNAL_H
