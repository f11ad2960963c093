// What sound costs the frame that asks for it: a trigger in a steady frame, and a frame with
// 64 copies sounding at once, on a pulseaudio server of the benchmark's own
#include <benchmark/benchmark.h>

#include <orrery/assets>
#include <orrery/audio>
#include <string>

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

}  // namespace

BENCHMARK(soundtriggerengine);
BENCHMARK(overlapping64engine);
