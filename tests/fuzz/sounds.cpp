// Fuzz target: any bytes as a sound file, through the store as an effect and as music, played
// through a pulseaudio null sink of the target's own and fed a few frames; with no server to
// be had, the checks alone, as a machine without a device runs them
#include <orrery/assets>
#include <orrery/audio>

#include "../soundserver.h"
#include "fuzz.h"

namespace {

// The server outlives every input; it ends itself once the fuzzer is gone and it is idle
std::string folder;
pid_t server = -1;

void startserver() {
    folder = soundtest::scratch();
    soundtest::pointat(folder);
    setenv("HOME", folder.c_str(), 1);
    server = soundtest::start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=10",
                               "--disable-shm=yes", "--log-level=error", "-L",
                               "module-null-sink sink_name=orrery", "-L", "module-native-protocol-unix"});
    if (server > 0)
        (void)soundtest::waitfor([] { return soundtest::filesize(folder + "/pulse/native") >= 0; });
    std::atexit([] {
        orrery::audio::close();
        soundtest::end(server);
        (void)std::system(("rm -rf " + folder).c_str());
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetTraceLogLevel(LOG_NONE);
    startserver();
    (void)orrery::audio::open();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte: a pitch from the lowest to past the highest, and NaN
    const float pitches[] = {1, 0.5f, 2, 0, orrery::MAXPITCH * 4, -1, __builtin_nanf(""), 1e30f};
    const float pitch = pitches[data[0] % 8];
    static const memoryfile file("sound");
    if (!file.write(data + 1, size - 1)) return 0;
    orrery::assets assets;
    orrery::effect* fx = assets.sound(file.path);
    orrery::track* music = assets.music(file.path);
    // What loads is within the store's bounds
    if (fx != assets.placeholdersound() && fx->samples.data != nullptr) {
        const Wave& w = fx->samples;
        if (int64_t(w.sampleRate) < orrery::MINSOUNDRATE || int64_t(w.sampleRate) > orrery::MAXSOUNDRATE ||
            w.channels < 1 || int64_t(w.channels) > orrery::MAXSOUNDCHANNELS ||
            int64_t(w.frameCount) > int64_t(orrery::MAXSOUNDSECONDS) * w.sampleRate)
            __builtin_trap();
    }
    orrery::audio::play(fx, pitch, 0);
    orrery::audio::playmusic(music);
    for (int frame = 0; frame < 4; frame++) orrery::audio::update(1.0f / 60);
    orrery::audio::stop(fx);
    orrery::audio::stopmusic(music);
    assets.clear();
    return 0;
}
