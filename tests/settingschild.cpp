// Test helper: saves its settings in a loop until it is killed, checking each save's word
//   settingschild FILE FIRST   (saves rounds FIRST, FIRST + 1, ...)
// Prints "started", then "saved K" or "failed K" after each save; a save whose word is not
// borne out by the file (true and the file not the new round, false and the file changed)
// prints "wrong K: why" and exits with status 3
#include <crier/term>
#include <cstdio>
#include <cstdlib>
#include <orrery/settings>
#include <string>

#include "settingsstate.h"

crier::ErrorLevel crier::level(-1);  // Failed saves are expected: their lines would only fill the pipe

namespace {

// The round the file holds whole, -1 for none or a file that is not whole
int64_t ondisk(const std::string& file) {
    orrery::settings s(file);
    const savedstate state(s);
    s.load();
    return state.whole() ? state.round : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string file = argv[1];
    orrery::settings s(file);
    savedstate state(s);
    s.load();
    int64_t last = ondisk(file);
    std::puts("started");
    std::fflush(stdout);
    for (int64_t k = std::atoll(argv[2]);; k++) {
        state.set(k);
        const bool saved = s.save();
        const int64_t now = ondisk(file);
        if (saved ? now != k : now != last) {
            std::printf("wrong %lld: saved %d, the file holds %lld, before %lld\n", static_cast<long long>(k),
                        saved, static_cast<long long>(now), static_cast<long long>(last));
            return 3;
        }
        if (saved) last = k;
        std::printf("%s %lld\n", saved ? "saved" : "failed", static_cast<long long>(k));
        std::fflush(stdout);
    }
}
