// What sound costs the frame that asks for it: a trigger in a steady frame, and a frame with
// 64 copies sounding at once, on a pulseaudio server of the benchmark's own
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <orrery/assets>
#include <orrery/audio>
#include <string>
#include <thread>
#include <vector>

#include "allocations.h"
#include "soundserver.h"

namespace {

namespace audio = orrery::audio;

// The server, the device and a tenth of a second's tone, once for every case; without
// pulseaudio the cases say so and measure nothing
struct stage {
    soundtest::server pulse;
    orrery::assets store;
    orrery::effect* blip = nullptr;

    stage() {
        if (!pulse.ready() || !audio::open()) return;
        const std::string path = pulse.folder + "/blip.wav";
        if (std::system(("sox -n -r 44100 -c 1 -b 16 " + path + " synth 0.1 sine 440 vol 0.1").c_str()) != 0)
            return;
        blip = store.sound(path);
        audio::setvoices(blip, orrery::MAXVOICES);
    }
};

stage& scene() {
    static stage s;
    return s;
}

// A play and a frame's update, steady: the voices were made when the sound loaded
void soundtriggerengine(benchmark::State& state) {
    orrery::effect* blip = scene().blip;
    if (blip == nullptr) return state.SkipWithError("no sound server");
    audio::play(blip);
    audio::update(1.0f / 60);
    const size_t before = allocations();
    for (auto _ : state) {
        audio::play(blip, 1.25f, 0.5f);
        audio::update(1.0f / 60);
    }
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(allocations() - before) / double(state.iterations()));
    audio::stop(blip);
}

// A frame that starts 64 copies at once and feeds the mixer: well inside a sixtieth of a
// second, the mixing itself being the device's own thread
void overlapping64engine(benchmark::State& state) {
    orrery::effect* blip = scene().blip;
    if (blip == nullptr) return state.SkipWithError("no sound server");
    for (auto _ : state) {
        for (int i = 0; i < orrery::MAXVOICES; i++) audio::play(blip, 1 + 0.01f * float(i));
        audio::update(1.0f / 60);
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    audio::stop(blip);
}

// Frames paced at 60 a second with 64 plays a second spread over them, as a game's effects
// come, or with none: the longest a play took in any frame, and the frames that came more
// than 20 ms after the one before. The plays go through `trigger`: the mixer's, or raylib's
// own PlaySound, which waits for raylib's audio lock while the device's thread mixes. On a
// loaded machine the scheduler may take the core from any call: a play during which the
// thread was preempted is counted apart, and one during which it slept (a wait on a lock)
// is counted as a wait
constexpr int STALLFRAMES = 180;

struct switches {
    long slept, preempted;
};
switches now() {
    rusage u{};
    (void)getrusage(RUSAGE_THREAD, &u);
    return {u.ru_nvcsw, u.ru_nivcsw};
}

template <typename F>
void stall(benchmark::State& state, F trigger) {
    if (scene().blip == nullptr) return state.SkipWithError("no sound server");
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(16667);
    double longest = 0, owed = 0;
    int64_t late = 0, waits = 0, preempted = 0;
    auto next = clock::now(), last = next;
    for (auto _ : state) {
        next += period;
        std::this_thread::sleep_until(next);
        const auto start = clock::now();
        if (start - last > std::chrono::milliseconds(20)) late++;
        last = start;
        for (owed += 64.0 / 60; owed >= 1; owed -= 1) {
            const switches a = now();
            const auto before = clock::now();
            trigger();
            const double took = std::chrono::duration<double, std::micro>(clock::now() - before).count();
            const switches b = now();
            waits += b.slept - a.slept;
            preempted += b.preempted > a.preempted ? 1 : 0;
            if (b.preempted == a.preempted) longest = std::max(longest, took);
        }
        audio::update(1.0f / 60);
    }
    state.counters["longest_play_us"] = longest;
    state.counters["play_waits"] = double(waits);
    state.counters["plays_preempted"] = double(preempted);
    state.counters["frames_over_20ms"] = double(late);
    audio::stop(scene().blip);
}

void soundstallengine(benchmark::State& state) {
    stall(state, [] { audio::play(scene().blip, 1, 0); });
}

void silentstallengine(benchmark::State& state) {
    stall(state, [] {});
}

// raylib's own: a sound of its own with its aliases, played as the mixer did before its hand
void soundstallraw(benchmark::State& state) {
    static std::vector<Sound> copies;
    if (copies.empty() && scene().blip != nullptr) {
        copies.push_back(LoadSoundFromWave(scene().blip->samples));
        for (int i = 1; i < orrery::DEFAULTVOICES; i++) copies.push_back(LoadSoundAlias(copies[0]));
    }
    size_t next = 0;
    stall(state, [&next] {
        PlaySound(copies[next]);
        next = (next + 1) % copies.size();
    });
}

double largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double total(const std::vector<double>& v) {
    double t = 0;
    for (const double x : v) t += x;
    return t;
}

}  // namespace

BENCHMARK(soundtriggerengine);
BENCHMARK(overlapping64engine);
BENCHMARK(soundstallengine)
    ->Iterations(STALLFRAMES)
    ->ComputeStatistics("max", largest)
    ->ComputeStatistics("sum", total);
BENCHMARK(silentstallengine)
    ->Iterations(STALLFRAMES)
    ->ComputeStatistics("max", largest)
    ->ComputeStatistics("sum", total);
BENCHMARK(soundstallraw)
    ->Iterations(STALLFRAMES)
    ->ComputeStatistics("max", largest)
    ->ComputeStatistics("sum", total);
