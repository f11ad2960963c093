// The mixer and the store's sounds, heard through a sound server of each test's own
#include <gtest/gtest.h>
#include <raylib.h>  // Required for: LoadWave(), ExportWave(), UnloadWave()

#include <sys/stat.h>  // Required for: mkdir()

#include <algorithm>      // Required for: std::count()
#include <chrono>         // Required for: std::chrono::steady_clock
#include <cmath>          // Required for: std::sqrt()
#include <cstdlib>        // Required for: std::system()
#include <fstream>        // Required for: std::ofstream
#include <orrery/assets>  // Required for: orrery::assets
#include <orrery/audio>   // Required for: orrery::audio
#include <thread>         // Required for: std::this_thread::sleep_until()

#include "soundserver.h"

namespace {

using namespace orrery;
using soundtest::RATE;

constexpr double FRAME = 1.0 / 60;

// A tone of `hz` at `amplitude` (of full scale) lasting `seconds`, written by sox
std::string tone(const std::string& folder, const std::string& name, int hz, double amplitude,
                 double seconds) {
    const std::string path = folder + "/" + name;
    const bool wav = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
    const std::string command = "sox -n -r 44100 -c 1 " + std::string(wav ? "-b 16 " : "") + path +
                                " synth " + std::to_string(seconds) + " sine " + std::to_string(hz) +
                                " vol " + std::to_string(amplitude);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// Frames of a running game for `seconds`, about 60 a second: the mixer fed each with the
// time since the last, as orrery::frame does
void frames(double seconds) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto last = start, next = start;
    while (std::chrono::duration<double>(clock::now() - start).count() < seconds) {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        const auto now = clock::now();
        audio::update(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

class heard : public ::testing::Test {
protected:
    soundtest::server pulse;
    assets store;

    void SetUp() override {
        ASSERT_TRUE(pulse.ready());
        ASSERT_TRUE(audio::open());
        ASSERT_TRUE(pulse.record());
        for (int32_t b : {MASTER, MUSIC, EFFECTS}) {
            audio::setvolume(b, 1);
            audio::setmute(b, false);
        }
    }
    void TearDown() override {
        store.clear();
        audio::close();
    }

    // Records while `seconds` of frames run, `during` called at the first; what was heard
    template <typename F>
    std::vector<float> around(double seconds, F during) {
        during();
        frames(seconds);
        EXPECT_TRUE(pulse.listen(0.2));
        return pulse.heard();
    }
};

// The RMS amplitude of a sine of full-scale `amplitude` as the sink's monitor records it: a
// sine's RMS is its amplitude over root 2, and raylib pans a centred sound to each side
// at the power of half, another root 2 down
double rmsof(double amplitude) { return amplitude / 2; }

TEST_F(heard, anefffectsoundsatitsfrequencyandlevel) {
    struct row {
        const char* name;
        int hz;
    };
    for (const row& r : {row{"low.wav", 330}, row{"high.ogg", 880}, row{"mid.mp3", 440}}) {
        effect* fx = store.sound(tone(pulse.folder, r.name, r.hz, 0.5, 0.4));
        ASSERT_FALSE(fx->voices.empty()) << r.name;
        const auto s = around(0.6, [&] { audio::play(fx); });
        const size_t start = soundtest::onset(s);
        ASSERT_LT(start, s.size()) << r.name << ": silence";
        const auto m = soundtest::stat(s, start + RATE / 20, RATE / 4);
        EXPECT_NEAR(m.frequency, r.hz, r.hz * 0.05) << r.name;
        EXPECT_NEAR(m.level, rmsof(0.5), 0.04) << r.name;
        ASSERT_TRUE(pulse.record());
    }
}

TEST_F(heard, aqoafileplays) {
    const std::string wav = tone(pulse.folder, "tone.wav", 440, 0.5, 0.4);
    Wave w = LoadWave(wav.c_str());
    ASSERT_TRUE(ExportWave(w, (pulse.folder + "/tone.qoa").c_str()));
    UnloadWave(w);
    effect* fx = store.sound(pulse.folder + "/tone.qoa");
    const auto s = around(0.6, [&] { audio::play(fx); });
    const auto m = soundtest::stat(s, soundtest::onset(s) + RATE / 20, RATE / 4);
    EXPECT_NEAR(m.frequency, 440, 440 * 0.05);
    EXPECT_NEAR(m.level, rmsof(0.5), 0.04);
}

TEST_F(heard, mutedissilence) {
    effect* fx = store.sound(tone(pulse.folder, "tone.wav", 440, 0.5, 0.3));
    for (int32_t b : {MASTER, EFFECTS}) {
        audio::setmute(b, true);
        const auto s = around(0.5, [&] { audio::play(fx); });
        EXPECT_LT(soundtest::stat(s, 0, s.size()).peak, 0.002) << "bus " << b;
        audio::setmute(b, false);
        ASSERT_TRUE(pulse.record());
    }
    // A named bus muted silences what plays on it alone
    const int32_t voices = audio::bus("voices");
    audio::setmute(voices, true);
    const auto s = around(0.5, [&] { audio::play(fx, 1, 0, voices); });
    EXPECT_LT(soundtest::stat(s, 0, s.size()).peak, 0.002);
}

TEST_F(heard, themusicbusathalfgiveshalftheamplitude) {
    track* music = store.music(tone(pulse.folder, "song.ogg", 440, 0.5, 3));
    double rms[2] = {};
    for (int i = 0; i < 2; i++) {
        audio::setvolume(MUSIC, i == 0 ? 1.0f : 0.5f);
        const auto s = around(0.8, [&] { audio::playmusic(music); });
        audio::stopmusic();
        rms[i] = soundtest::stat(s, soundtest::onset(s, 0.01f) + RATE / 10, RATE / 2).level;
        ASSERT_TRUE(pulse.record());
    }
    EXPECT_NEAR(rms[0], rmsof(0.5), 0.04);
    EXPECT_NEAR(rms[1] / rms[0], 0.5, 0.08);
}

TEST_F(heard, afaderamps) {
    track* music = store.music(tone(pulse.folder, "song.wav", 440, 0.5, 4));
    const auto s = around(1.6, [&] { audio::playmusic(music, 1); });
    const size_t start = soundtest::onset(s, 0.002f);
    ASSERT_LT(start, s.size());
    // Four windows across the second of the fade, each louder than the one before by about
    // a quarter of the whole; the loudest moment of each, which a gap in the sound leaves be
    double last = 0;
    for (int i = 0; i < 4; i++) {
        const double now = soundtest::stat(s, start + size_t(i) * RATE / 4, RATE / 10).loudest;
        EXPECT_GT(now, last + (i == 0 ? 0 : 0.02)) << "window " << i;
        last = now;
    }
    EXPECT_NEAR(soundtest::stat(s, start + RATE * 12 / 10, RATE / 5).level, rmsof(0.5), 0.04);

    // And out: a second of it to silence, after which the track has stopped
    ASSERT_TRUE(pulse.record());
    const auto out = around(1.4, [&] { audio::stopmusic(music, 1); });
    EXPECT_FALSE(audio::playing(music));
    EXPECT_GT(soundtest::stat(out, 0, RATE / 10).loudest,
              soundtest::stat(out, RATE * 6 / 10, RATE / 10).loudest + 0.05);
    EXPECT_LT(soundtest::stat(out, out.size() - RATE / 5, RATE / 5).peak, 0.002);
}

TEST_F(heard, acrossfadeswapsonetrackforanother) {
    track* low = store.music(tone(pulse.folder, "low.wav", 330, 0.5, 4));
    track* high = store.music(tone(pulse.folder, "high.wav", 660, 0.5, 4));
    audio::playmusic(low);
    frames(0.3);
    ASSERT_TRUE(pulse.record());
    const auto s = around(1.5, [&] { audio::playmusic(high, 1); });
    EXPECT_NEAR(soundtest::stat(s, 0, RATE / 5).frequency, 330, 15);
    EXPECT_NEAR(soundtest::stat(s, s.size() - RATE / 2, RATE / 4).frequency, 660, 20);
    EXPECT_FALSE(audio::playing(low));
    EXPECT_TRUE(audio::playing(high));
}

TEST_F(heard, twooverlappingplaysadd) {
    effect* fx = store.sound(tone(pulse.folder, "tone.wav", 440, 0.2, 0.4));
    const auto one = around(0.6, [&] { audio::play(fx); });
    ASSERT_TRUE(pulse.record());
    const auto two = around(0.6, [&] {
        audio::play(fx);
        audio::play(fx);
    });
    const double a = soundtest::stat(one, soundtest::onset(one) + RATE / 20, RATE / 4).level;
    const double b = soundtest::stat(two, soundtest::onset(two) + RATE / 20, RATE / 4).level;
    EXPECT_NEAR(b / a, 2, 0.2);
}

TEST_F(heard, thecapoutnumbersnoplays) {
    effect* fx = store.sound(tone(pulse.folder, "tone.wav", 440, 0.1, 0.5));
    audio::setvoices(fx, 2);
    const auto s = around(0.7, [&] {
        for (int i = 0; i < 5; i++) audio::play(fx);
    });
    const double rms = soundtest::stat(s, soundtest::onset(s) + RATE / 20, RATE / 4).level;
    EXPECT_NEAR(rms, 2 * rmsof(0.1), 0.02);
}

TEST_F(heard, panandpitchperplay) {
    effect* fx = store.sound(tone(pulse.folder, "tone.wav", 440, 0.5, 0.4));
    const auto s = around(0.6, [&] { audio::play(fx, 2); });
    EXPECT_NEAR(soundtest::stat(s, soundtest::onset(s) + RATE / 40, RATE / 10).frequency, 880, 880 * 0.05);
}

TEST_F(heard, stoppingstopswithinaframe) {
    effect* fx = store.sound(tone(pulse.folder, "tone.wav", 440, 0.5, 2));
    // As long as it was let play, by the clock: a loaded machine may stretch the frames
    double played = 0;
    const auto s = around(0.8, [&] {
        const auto start = std::chrono::steady_clock::now();
        audio::play(fx);
        frames(0.5);
        audio::stop(fx);
        played = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    const double sounded = double(soundtest::offset(s) - soundtest::onset(s)) / RATE;
    EXPECT_NEAR(sounded, played, FRAME + 0.02);
    EXPECT_FALSE(audio::playing(fx));
}

TEST_F(heard, asoundisloadedonceandfreedonce) {
    const std::string path = tone(pulse.folder, "tone.wav", 440, 0.5, 0.2);
    effect* fx = store.sound(path);
    EXPECT_EQ(store.sound(path), fx);
    track* music = store.music(path);
    EXPECT_EQ(store.music(path), music);
    audio::play(fx);
    audio::playmusic(music);
    store.clear();
    audio::update(float(FRAME));
    // The store may load again after clear(); the device closes with both still held
    EXPECT_FALSE(store.sound(path)->voices.empty());
    audio::playmusic(store.music(path));
}

// A bad file is one line naming it and why, and silence that behaves as a sound
struct bad {
    const char* name;
    std::string bytes;
    const char* fault;
};

std::string wavheader(uint32_t datasize, uint16_t format = 1) {
    std::string h = "RIFF";
    auto put32 = [&h](uint32_t v) {
        for (int i = 0; i < 4; i++) h += char(v >> (8 * i));
    };
    auto put16 = [&h](uint16_t v) {
        h += char(v);
        h += char(v >> 8);
    };
    put32(36 + datasize);
    h += "WAVEfmt ";
    put32(16);
    put16(format);
    put16(1);
    put32(44100);
    put32(88200);
    put16(2);
    put16(16);
    h += "data";
    put32(datasize);
    return h;
}

std::string readall(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(heard, badfilesareonelineandsilence) {
    const std::string ogg = readall(tone(pulse.folder, "whole.ogg", 440, 0.5, 1));
    const std::string mp3 = readall(tone(pulse.folder, "whole.mp3", 440, 0.5, 1));
    const std::string flac = readall(tone(pulse.folder, "whole.flac", 440, 0.5, 0.2));
    const std::string wav = wavheader(8820) + std::string(8820, '\0');
    const std::vector<bad> rows = {
        {"missing.wav", "", "no such file"},
        {"empty.wav", "", "empty"},
        {"folder.wav", "", "a directory"},
        {"picture.wav", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "not audio"},
        {"text.ogg", "just some words", "not audio"},
        {"declaresmore.wav", wav.substr(0, 44 + 1000), "truncated"},
        {"headeronly.wav", wav.substr(0, 30), "truncated"},
        {"nosamples.wav", wavheader(0), "no samples"},
        {"compressed.wav", wavheader(8820, 0x55) + std::string(8820, '\0'), "unsupported format"},
        {"half.ogg", ogg.substr(0, ogg.size() / 2), "truncated"},
        {"half.mp3", mp3.substr(0, mp3.size() / 2 + 7), "truncated"},
        {"tone.flac", flac, "unsupported format"},
        {"half.qoa", std::string("qoaf\0\0\xac\x44\x01\0\xac\x44\x13\x80\x08\x10", 16), "truncated"},
    };
    for (const bad& r : rows) {
        const std::string path = pulse.folder + "/" + r.name;
        const std::string fault = r.fault;
        if (fault == "a directory") {
            mkdir(path.c_str(), 0755);
        } else if (fault != "no such file") {
            std::ofstream(path, std::ios::binary) << r.bytes;
        }
        for (bool music : {false, true}) {
            testing::internal::CaptureStdout();
            effect* fx = music ? nullptr : store.sound(path);
            track* t = music ? store.music(path) : nullptr;
            const std::string said = testing::internal::GetCapturedStdout();
            const std::string kind = music ? "music" : "sound";
            EXPECT_NE(said.find("cannot load " + kind + " \"" + path + "\": " + r.fault), std::string::npos)
                << r.name << " said: " << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << r.name << " said: " << said;
            EXPECT_EQ(music ? static_cast<void*>(t) : fx,
                      music ? static_cast<void*>(store.placeholdermusic()) : store.placeholdersound());
            audio::play(fx);
            audio::playmusic(t);
            audio::update(float(FRAME));
            audio::stop(fx);
            audio::stopmusic(t);
        }
    }
    store.clear();
}

// Without a server, and no device to be had: one warning, and everything after it does nothing
TEST(nodevice, onewarningthensilence) {
    const std::string folder = soundtest::scratch();
    soundtest::pointat(folder);
    const std::string path = folder + "/tone.wav";
    std::ofstream(path, std::ios::binary) << wavheader(8820) << std::string(8820, '\x10');
    testing::internal::CaptureStdout();
    {
        assets store;
        EXPECT_FALSE(audio::open());
        effect* fx = store.sound(path);
        track* music = store.music(path);
        EXPECT_NE(fx, store.placeholdersound());  // A good file, which loads as silence
        audio::setvolume(MASTER, 0.5f);
        audio::play(fx, 1.5f, -1);
        audio::playmusic(music, 1);
        audio::update(float(FRAME));
        EXPECT_FALSE(audio::playing(fx));
        EXPECT_FALSE(audio::playing(music));
        EXPECT_FALSE(audio::open());
        audio::close();
    }
    const std::string said = testing::internal::GetCapturedStdout();
    // crier's lines are the coloured ones; raylib's log has a say of its own
    EXPECT_EQ(std::count(said.begin(), said.end(), '\033'), 2) << said;
    EXPECT_NE(said.find("\033[33mno audio device"), std::string::npos) << said;
    (void)std::system(("rm -rf " + folder).c_str());
}

// A watching store reads a sound and a piece of music again in place: the effect sounds the
// new file through the same pointer, and the music plays on from where it was
TEST_F(heard, soundsreadagainplaythenewfilemusicfromwhereitwas) {
    store.watch();
    effect* fx = store.sound(tone(pulse.folder, "blip.wav", 330, 0.5, 0.4));
    track* music = store.music(tone(pulse.folder, "song.ogg", 440, 0.5, 8));
    EXPECT_EQ(store.reload(), 0);  // The frame after the loads, which watches them
    audio::playmusic(music);
    frames(1.0);
    const float at = GetMusicTimePlayed(music->stream);
    tone(pulse.folder, "blip.wav", 880, 0.5, 0.4);
    tone(pulse.folder, "song.ogg", 660, 0.5, 8);
    EXPECT_EQ(store.reload(), 2);
    EXPECT_TRUE(audio::playing(music));
    EXPECT_GE(GetMusicTimePlayed(music->stream), at - 0.1f);
    EXPECT_LT(GetMusicTimePlayed(music->stream), at + 0.5f);
    (void)pulse.heard();  // What played before: the old piece
    ASSERT_TRUE(pulse.record());
    const auto song = around(0.6, [] {});
    audio::stopmusic();
    const auto m = soundtest::stat(song, RATE / 5, RATE / 4);
    EXPECT_NEAR(m.frequency, 660, 660 * 0.05);
    ASSERT_TRUE(pulse.record());
    const auto s = around(0.6, [&] { audio::play(fx); });
    const size_t start = soundtest::onset(s);
    ASSERT_LT(start, s.size()) << "silence";
    EXPECT_NEAR(soundtest::stat(s, start + RATE / 20, RATE / 4).frequency, 880, 880 * 0.05);
}

}  // namespace
