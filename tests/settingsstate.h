// Test helper: the settings a killed child saves, one state per round, each told from the others
#ifndef ORRERY_TESTS_SETTINGSSTATE_H
#define ORRERY_TESTS_SETTINGSSTATE_H

#include <cstdint>
#include <orrery/settings>
#include <string>
#include <vector>

// The values of every kind a state has; sizes vary with the round, so the file grows and
// shrinks from one save to the next
struct savedstate {
    int64_t& round;
    bool& odd;
    double& half;
    std::string& fill;
    std::vector<std::string>& items;

    explicit savedstate(orrery::settings& s)
        : round(s.integer("round", -1)),
          odd(s.boolean("odd", false)),
          half(s.real("half", 0)),
          fill(s.text("fill", "")),
          items(s.list("items", {})) {}

    void set(int64_t k) {
        round = k;
        odd = k % 2 == 1;
        half = static_cast<double>(k) / 2;
        fill.assign(static_cast<size_t>(k * 7919 % 9000), static_cast<char>('a' + k % 26));
        items.clear();
        for (int64_t i = 0; i < k % 7; i++) items.push_back(std::to_string(k * 10 + i));
    }

    // Whether every value is that of the state its round names
    bool whole() const {
        if (round < 0) return false;
        std::string f(static_cast<size_t>(round * 7919 % 9000), static_cast<char>('a' + round % 26));
        std::vector<std::string> l;
        for (int64_t i = 0; i < round % 7; i++) l.push_back(std::to_string(round * 10 + i));
        return odd == (round % 2 == 1) && half == static_cast<double>(round) / 2 && fill == f && items == l;
    }
};

#endif  // ORRERY_TESTS_SETTINGSSTATE_H
