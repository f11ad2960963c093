// orrery: the counter's rate, scene switching and the program's ownership of its scenes
#include <orrery/program>

#include <cerrno>      // Required for: errno, EINTR
#include <cmath>       // Required for: std::ldexp(), std::llround()
#include <crier/term>  // Required for: crier::error()
#include <cstddef>     // Required for: size_t
#include <cstdio>      // Required for: std::fopen(), std::fgets()
#include <cstring>     // Required for: std::strcmp()
#include <ctime>       // Required for: nanosleep(), clock_gettime(), timespec

#if defined(__x86_64__)
#include <cpuid.h>  // Required for: __get_cpuid_max(), __cpuid()
#endif
#if defined(__x86_64__) && defined(__linux__)
#include <linux/perf_event.h>  // Required for: perf_event_attr, perf_event_mmap_page
#include <sys/mman.h>          // Required for: mmap(), munmap()
#include <sys/syscall.h>       // Required for: SYS_perf_event_open
#include <unistd.h>            // Required for: syscall(), sysconf(), close()
#endif
#include <orrery/scenes/scene>

namespace {

int64_t clockns(clockid_t clock) noexcept {
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A counter reading and the time on `clock` it belongs to, taken close together, with how
// far apart the two clock readings around it were: a pair read across a preemption is read
// again, so neither end of a measurement carries a scheduling delay into the rate
struct stamp {
    uint64_t count;
    int64_t ns;
    int64_t width;
};

stamp take(uint64_t (*read)() noexcept, clockid_t clock) noexcept {
    stamp best{0, 0, INT64_MAX};
    for (int attempt = 0; attempt < 64 && best.width >= 200; attempt++) {
        const int64_t before = clockns(clock);
        const uint64_t count = read();
        const int64_t after = clockns(clock);
        if (after - before < best.width) best = {count, before + (after - before) / 2, after - before};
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

#if defined(__x86_64__) && defined(__linux__)
// The counts `read` makes per second of `clock`, over `nanoseconds` at least and on until the
// uncertainty of the two ends falls under a ten-thousandth of the span. It reads on rather
// than sleeps: on a loaded machine a sleep this short wakes many times too late
int64_t rateover(uint64_t (*read)() noexcept, clockid_t clock, long nanoseconds) noexcept {
    const stamp start = take(read, clock);
    for (;;) {
        const stamp end = take(read, clock);
        const int64_t span = end.ns - start.ns;
        if (span >= nanoseconds && (start.width + end.width) / 2 * 10000 <= span)
            return ratebetween(start, end);
    }
}

// The kernel's calibration, as it hands it to perf_event readers: nanoseconds are counts
// times time_mult over 2^time_shift. Published only where the scheduler's clock is the
// counter itself (not in most virtual machines)
int64_t perfpagerate() noexcept {
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_SOFTWARE;
    attr.config = PERF_COUNT_SW_DUMMY;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    const int fd = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
    if (fd < 0) return 0;
    const auto size = size_t(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return 0;
    const auto* page = static_cast<const volatile perf_event_mmap_page*>(mapped);
    bool published;
    uint32_t mult;
    uint16_t shift;
    uint32_t seq;
    do {
        seq = page->lock;
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        published = page->cap_user_time;
        mult = page->time_mult;
        shift = page->time_shift;
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
    } while (page->lock != seq);
    munmap(mapped, size);
    if (!published || mult == 0 || shift > 62) return 0;
    return std::llround(std::ldexp(1e9, shift) / mult);
}

// Where the kernel counts its time on the time-stamp counter, its raw monotonic clock is
// that counter scaled by the kernel's calibration and nothing else: half a millisecond or
// more of both read side by side gives it back, to a ten-thousandth or better
int64_t clocksourcerate() noexcept {
    std::FILE* f = std::fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "re");
    if (f == nullptr) return 0;
    char name[16] = {};
    const bool tsc = std::fgets(name, sizeof name, f) != nullptr && std::strcmp(name, "tsc\n") == 0;
    (void)std::fclose(f);
    return tsc ? rateover(orrery::counter, CLOCK_MONOTONIC_RAW, 500000) : 0;
}
#endif

#if defined(__x86_64__)
// What the processor says its counter's rate is: leaf 0x15's crystal ratio (the crystal from
// leaf 0x16's base frequency where 0x15 leaves it out, as Linux reckons it), else the
// hypervisor's leaf 0x40000010 in kHz
int64_t cpuidrate() noexcept {
    unsigned a = 0, b = 0, c = 0, d = 0;
    const unsigned top = __get_cpuid_max(0, nullptr);
    if (top >= 0x15) {
        __cpuid(0x15, a, b, c, d);
        const unsigned denominator = a, numerator = b;
        uint64_t crystal = c;
        if (crystal == 0 && top >= 0x16 && denominator != 0) {
            __cpuid(0x16, a, b, c, d);
            crystal = uint64_t(a & 0xffff) * 1000000 * denominator / numerator;
        }
        if (denominator != 0 && numerator != 0 && crystal != 0)
            return static_cast<int64_t>(crystal * numerator / denominator);
    }
    __cpuid(1, a, b, c, d);
    if ((c & 0x80000000u) == 0) return 0;  // No hypervisor, whose leaves these would be
    __cpuid(0x40000000, a, b, c, d);
    if (a >= 0x40000010 && a < 0x40010000) {
        __cpuid(0x40000010, a, b, c, d);
        if (a != 0) return int64_t(a) * 1000;
    }
    return 0;
}
#endif

// The rate the platform publishes, or 0 where it publishes none: the cheapest first, as the
// program waits for it. Opening a perf_event can take tens of milliseconds on a loaded machine
int64_t publishedrate() noexcept {
#if defined(__x86_64__)
#if defined(__linux__)
    if (const int64_t r = clocksourcerate(); r > 0) return r;
#endif
    if (const int64_t r = cpuidrate(); r > 0) return r;
#if defined(__linux__)
    if (const int64_t r = perfpagerate(); r > 0) return r;
#endif
    return 0;
#elif defined(__aarch64__)
    uint64_t rate;
    asm volatile("mrs %0, cntfrq_el0" : "=r"(rate));
    return static_cast<int64_t>(rate);
#else
    return 1000000000;  // The steady clock counts nanoseconds
#endif
}

}  // namespace

int64_t orrery::measurerate(uint64_t (*read)() noexcept, long nanoseconds) noexcept {
    const stamp start = take(read, CLOCK_MONOTONIC);
    sleepfor(nanoseconds);
    return ratebetween(start, take(read, CLOCK_MONOTONIC));
}

int64_t calibrate() noexcept { return orrery::measurerate(orrery::counter, 100000000); }

const int64_t orrery::CPUCLOCK = []() noexcept {
    const int64_t published = publishedrate();
    return published > 0 ? published : calibrate();
}();

orrery::program::~program() {
    if (current == this) current = nullptr;
    delete currentscene;
    for (scene* s : retired) delete s;
    // Nodes ask running() in every frame: a program gone must not be found there
    if (current == this) current = nullptr;
}

void orrery::program::tick() {
    for (int32_t n = dueticks(); n > 0 && currentscene != nullptr; n--) currentscene->tick();
}

void orrery::program::draw() {
    if (currentscene != nullptr) currentscene->draw();
}

void orrery::program::exit() {
    if (currentscene != nullptr) currentscene->exit();
}

// In one sweep, the busy ones kept in order: each retired scene costs the same however
// many there are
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
