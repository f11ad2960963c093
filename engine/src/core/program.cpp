// orrery: the counter's rate, scene switching and the program's ownership of its scenes
#include <orrery/program>

#include <cerrno>      // Required for: errno, EINTR
#include <crier/term>  // Required for: crier::error()
#include <cstddef>     // Required for: size_t
#include <ctime>       // Required for: nanosleep(), clock_gettime(), timespec
#include <orrery/scenes/scene>

namespace {

int64_t monotonicns() noexcept {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A counter reading and the monotonic time it belongs to, taken close together: a pair
// read across a preemption is read again, so neither end of a measurement carries a
// scheduling delay into the rate
struct stamp {
    uint64_t count;
    int64_t ns;
};

stamp take(uint64_t (*read)() noexcept) noexcept {
    stamp best{};
    int64_t narrowest = INT64_MAX;
    for (int attempt = 0; attempt < 16; attempt++) {
        const int64_t before = monotonicns();
        const uint64_t count = read();
        const int64_t after = monotonicns();
        if (after - before < narrowest) {
            narrowest = after - before;
            best = {count, before + (after - before) / 2};
        }
        if (narrowest < 2000) break;
    }
    return best;
}

// A signal may cut the sleep short: sleep what remains. The real length is measured
// anyway, so neither a short nor a long sleep enters the rate.
void sleepfor(long nanoseconds) noexcept {
    timespec wait{nanoseconds / 1000000000, nanoseconds % 1000000000};
    while (nanosleep(&wait, &wait) == -1 && errno == EINTR) {
    }
}

int64_t ratebetween(const stamp& start, const stamp& end) noexcept {
    const double seconds = double(end.ns - start.ns) * 1e-9;
    return seconds > 0 ? static_cast<int64_t>(double(end.count - start.count) / seconds) : 0;
}

#if defined(__x86_64__)
constexpr long MEASURED = 100000000;  // Nanoseconds a measured rate spans at least

// The counter's rate is not published here: its measurement starts with the program
const stamp& started() noexcept {
    static const stamp s = take(orrery::counter);
    return s;
}
[[maybe_unused]] const bool STARTEDATLOAD = (started(), true);
#endif

}  // namespace

int64_t orrery::measurerate(uint64_t (*read)() noexcept, long nanoseconds) noexcept {
    const stamp start = take(read);
    sleepfor(nanoseconds);
    return ratebetween(start, take(read));
}

int64_t calibrate() noexcept {
#if defined(__x86_64__)
    return orrery::measurerate(orrery::counter, MEASURED);
#elif defined(__aarch64__)
    uint64_t rate;
    asm volatile("mrs %0, cntfrq_el0" : "=r"(rate));
    return static_cast<int64_t>(rate);
#else
    return 1000000000;  // The steady clock counts nanoseconds
#endif
}

int64_t orrery::counterrate::settle() noexcept {
    static const int64_t rate = [] {
#if defined(__x86_64__)
        const stamp& start = started();
        const int64_t gone = monotonicns() - start.ns;
        if (gone < MEASURED) sleepfor(long(MEASURED - gone));
        return ratebetween(start, take(counter));
#else
        return calibrate();
#endif
    }();
    known.store(rate, std::memory_order_relaxed);
    return rate;
}

const orrery::counterrate orrery::CPUCLOCK;

orrery::program::~program() {
    delete currentscene;
    for (scene* s : retired) delete s;
    // Nodes ask running() in every frame: a program gone must not be found there
    if (current == this) current = nullptr;
}

// In one sweep, the busy ones kept in order: each retired scene costs the same however
// many there are
void orrery::program::tick() {
    for (int32_t n = dueticks(); n > 0 && currentscene != nullptr; n--) currentscene->tick();
}

void orrery::program::draw() {
    if (currentscene != nullptr) currentscene->draw();
}

void orrery::program::exit() {
    if (currentscene != nullptr) currentscene->exit();
}

void orrery::program::freeretired() {
    size_t kept = 0;
    for (scene* s : retired) {
        if (s->busy()) {
            retired[kept++] = s;
        } else {
            delete s;
        }
    }
    retired.resize(kept);
}

void orrery::program::changescene(scene* scn) {
    if (scn == currentscene) return;
    if (chained) {
        crier::error("changescene refused: the exit of a scene that an exit installed asked to switch again");
        delete scn;
        return;
    }
    // A program that runs frames of its own, without orrery::frame, still frees what an
    // earlier switch retired, once that scene's passes have returned
    freeretired();
    // The old scene's nodes get their exit and nothing more: deleting a scene frees
    // only its list, never the nodes it points to. A scene whose exit is under way (a
    // node's exit asked for this) finishes that exit instead, and one never booted has
    // nothing to exit. A node's exit may itself install a scene, which is then replaced
    // in turn, once.
    for (bool first = true; currentscene != nullptr; first = false) {
        scene* old = currentscene;
        currentscene = nullptr;
        if (old == unbooted) {
            unbooted = nullptr;
        } else if (!old->exiting) {
            const bool outer = chained;
            chained = !first;
            old->exit();
            chained = outer;
            old->halt();
        }
        // Still inside one of its own passes: the pass must be let finish first
        if (old->busy()) {
            retired.push_back(old);
        } else {
            delete old;
        }
    }
    currentscene = scn;
    unbooted = scn;
    if (booting) return;
    // Each boot runs to its end before the scene it installed boots
    booting = true;
    while (unbooted != nullptr) {
        scene* next = unbooted;
        unbooted = nullptr;
        next->boot();
    }
    booting = false;
}
