// orrery: the processor clock measurement and scene switching
#include <orrery/program>

#include <cerrno>  // Required for: errno, EINTR
#include <ctime>   // Required for: nanosleep(), timespec
#include <orrery/scenes/scene>

int64_t calibrate() noexcept {
    const uint64_t start = __rdtsc();
    // A signal may cut the sleep short: sleep what remains, so the estimate
    // stays ten times the counts of a full 100 ms
    timespec wait{0, 100000000};
    while (nanosleep(&wait, &wait) == -1 && errno == EINTR) {
    }
    return static_cast<int64_t>((__rdtsc() - start) * 10);
}

const int64_t orrery::CPUCLOCK = calibrate();

void orrery::program::changescene(scene* scn) {
    if (scn == currentscene) return;
    // The old scene's nodes get their exit and nothing more: deleting a scene
    // frees only its list, never the nodes it points to
    if (currentscene != nullptr) {
        currentscene->exit();
        delete currentscene;
    }
    currentscene = scn;
    if (currentscene != nullptr) currentscene->boot();
}
