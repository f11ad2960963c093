// The mixer and the store's sounds, heard through a sound server of each test's own
#include <gtest/gtest.h>
#include <raylib.h>  // Required for: LoadWave(), ExportWave(), UnloadWave()

#include <sys/stat.h>  // Required for: mkdir()

#include <algorithm>      // Required for: std::count()
#include <chrono>         // Required for: std::chrono::steady_clock
#include <cmath>          // Required for: std::sqrt()
#include <cstdarg>        // Required for: va_list
#include <cstdlib>        // Required for: std::system()
#include <cstring>        // Required for: std::strstr()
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

// Every copy sounding, a new play takes the copy that has sounded longest, and the next play
// the one after it
TEST_F(heard, theoldestcopygiveswaytoanewplay) {
    effect* fx = store.sound(tone(pulse.folder, "tone.wav", 440, 0.1, 3));
    audio::setvoices(fx, 3);
    ASSERT_EQ(fx->voices.size(), 3u);
    for (const float v : {0.1f, 0.2f, 0.3f}) audio::play(fx, 1, 0, EFFECTS, v);
    // A play reaches the mixing thread without waiting for it: each copy sounds once it has
    for (const voice& v : fx->voices)
        ASSERT_TRUE(soundtest::waitfor([&] { return IsSoundPlaying(v.sound); }));
    audio::play(fx, 1, 0, EFFECTS, 0.4f);
    EXPECT_FLOAT_EQ(fx->voices[0].volume, 0.4f) << "the first played gives way";
    EXPECT_FLOAT_EQ(fx->voices[1].volume, 0.2f);
    EXPECT_FLOAT_EQ(fx->voices[2].volume, 0.3f);
    audio::play(fx, 1, 0, EFFECTS, 0.5f);
    EXPECT_FLOAT_EQ(fx->voices[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(fx->voices[1].volume, 0.5f) << "then the second";
    EXPECT_FLOAT_EQ(fx->voices[2].volume, 0.3f);
    audio::stop(fx);
}

// A fade out moves the gain evenly: half way through, half of it, still playing
TEST_F(heard, afadeoutishalfwaydownatitsmiddle) {
    track* music = store.music(tone(pulse.folder, "song.wav", 440, 0.5, 4));
    audio::playmusic(music);
    audio::update(float(FRAME));
    audio::stopmusic(music, 1);
    EXPECT_TRUE(audio::playing(music)) << "a fade, not a cut";
    EXPECT_FLOAT_EQ(music->fade, 1);
    for (int i = 0; i < 5; i++) audio::update(0.1f);
    EXPECT_NEAR(music->fade, 0.5f, 1e-4);
    EXPECT_TRUE(audio::playing(music));
    for (int i = 0; i < 4; i++) audio::update(0.1f);
    EXPECT_NEAR(music->fade, 0.1f, 1e-4);
    audio::update(0.2f);
    EXPECT_FALSE(audio::playing(music)) << "faded out, stopped";
}

TEST_F(heard, panandpitchperplay) {
    effect* fx = store.sound(tone(pulse.folder, "tone.wav", 440, 0.5, 0.4));
    const auto s = around(0.6, [&] { audio::play(fx, 2); });
    EXPECT_NEAR(soundtest::stat(s, soundtest::onset(s) + RATE / 40, RATE / 10).frequency, 880, 880 * 0.05);
}

// A pitch far past either end is held to it: raylib divides the device's rate by the pitch
// into 32 bits, which such a pitch overflows or zeroes
TEST_F(heard, extremepitchesareheldtotheirrange) {
    effect* fx = store.sound(tone(pulse.folder, "tone.wav", 880, 0.5, 0.3));
    struct row {
        float pitch;
        double hz;
    };
    for (const row& r : {row{1e30f, 880 * MAXPITCH}, row{1e-30f, 880 * MINPITCH}}) {
        ASSERT_TRUE(pulse.record());
        const auto s = around(0.8, [&] { audio::play(fx, r.pitch); });
        audio::stop(fx);
        const size_t start = soundtest::onset(s);
        ASSERT_LT(start, s.size()) << r.pitch << ": silence";
        EXPECT_NEAR(soundtest::stat(s, start + RATE / 40, RATE / 8).frequency, r.hz, r.hz * 0.05) << r.pitch;
    }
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

void put16(std::string& s, uint32_t v) {
    s += char(v);
    s += char(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A WAV of one fmt chunk of `fmt` bytes and a data chunk
std::string wavof(const std::string& fmt, const std::string& data) {
    std::string chunks = "fmt ";
    put32(chunks, uint32_t(fmt.size()));
    chunks += fmt + "data";
    put32(chunks, uint32_t(data.size()));
    chunks += data;
    std::string h = "RIFF";
    put32(h, uint32_t(4 + chunks.size()));
    return h + "WAVE" + chunks;
}

std::string fmtof(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits) {
    std::string f;
    put16(f, tag);
    put16(f, channels);
    put32(f, rate);
    put32(f, rate * align);
    put16(f, align);
    put16(f, bits);
    return f;
}

// Ogg's CRC-32: polynomial 0x04C11DB7, most significant bit first, over the page with its
// checksum field zero
uint32_t oggcrc(const std::string& page) {
    uint32_t c = 0;
    for (const char byte : page) {
        c ^= uint32_t(uint8_t(byte)) << 24;
        for (int k = 0; k < 8; k++) c = (c & 0x80000000u) != 0 ? c << 1 ^ 0x04C11DB7u : c << 1;
    }
    return c;
}

// An Ogg stream of `packets`, a page each: the first opens the stream, the last closes it at `granule`
std::string oggof(const std::vector<std::string>& packets, uint64_t granule) {
    std::string out;
    for (size_t i = 0; i < packets.size(); i++) {
        const std::string& p = packets[i];
        std::string page = "OggS";
        page += char(0);
        page += char(i == 0 ? 2 : i + 1 == packets.size() ? 4 : 0);
        const uint64_t g = i + 1 == packets.size() ? granule : 0;
        put32(page, uint32_t(g));
        put32(page, uint32_t(g >> 32));
        put32(page, 0x0A1B2C3D);
        put32(page, uint32_t(i));
        put32(page, 0);
        std::string lacing;
        size_t left = p.size();
        for (; left >= 255; left -= 255) lacing += char(255);
        lacing += char(left);
        page += char(lacing.size());
        page += lacing + p;
        const uint32_t crc = oggcrc(page);
        for (int k = 0; k < 4; k++) page[22 + size_t(k)] = char(crc >> (8 * k));
        out += page;
    }
    return out;
}

// Bits least significant first, as Vorbis packs its setup header
struct bitwriter {
    std::string bytes;
    int used = 8;
    bitwriter& put(uint32_t v, int n) {
        for (int i = 0; i < n; i++, used++) {
            if (used == 8) bytes += char(0), used = 0;
            bytes.back() = char(uint8_t(bytes.back()) | ((v >> i) & 1) << used);
        }
        return *this;
    }
};

// A mono Vorbis stream's first two headers, then `setup` after its own packet type, and one
// packet of audio: enough for the headers to be read
std::string vorbisof(const std::string& setup, uint32_t comments = 0) {
    std::string id = std::string("\x01vorbis", 7);
    put32(id, 0);
    id += char(1);
    put32(id, 22050);
    for (int i = 0; i < 3; i++) put32(id, 0);
    id += char(0xB8);  // Blocks of 2^8 and 2^11
    id += char(1);
    std::string notes = std::string("\x03vorbis", 7);
    put32(notes, 0);
    put32(notes, comments);
    notes += char(1);
    return oggof({id, notes, std::string("\x05vorbis", 7) + setup, std::string(8, '\0')}, 100);
}

// A setup header stb_vorbis reads up to its mappings: a book of two entries, a floor 1 and a
// residue of nothing, then a mapping of a type there is none of
std::string badmapping() {
    bitwriter w;
    w.put(0, 8).put(0x564342, 24).put(1, 16).put(2, 24).put(0, 1).put(0, 1).put(0, 5).put(0, 5).put(0, 4);
    w.put(0, 6).put(0, 16);
    w.put(0, 6).put(1, 16).put(0, 5).put(0, 2).put(4, 4);
    w.put(0, 6).put(0, 16).put(0, 24).put(0, 24).put(0, 24).put(0, 6).put(0, 8).put(0, 3).put(0, 1);
    w.put(0, 6).put(1, 16);
    return w.bytes;
}

// The file at `path` with the last page of its Ogg stream claiming `granule` frames
std::string claiming(const std::string& ogg, uint64_t granule) {
    const size_t last = ogg.rfind("OggS");
    std::string out = ogg;
    for (int k = 0; k < 8; k++) out[last + 6 + size_t(k)] = char(granule >> (8 * k));
    for (int k = 0; k < 4; k++) out[last + 22 + size_t(k)] = 0;
    const uint32_t crc = oggcrc(out.substr(last));
    for (int k = 0; k < 4; k++) out[last + 22 + size_t(k)] = char(crc >> (8 * k));
    return out;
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
        // Counts that size what the decoders allocate, each past what the file can hold
        {"onehertz.wav", wavof(fmtof(1, 1, 1, 1, 8), std::string(12000, '\x80')), "rate out of range"},
        {"tenchannels.wav", wavof(fmtof(1, 10, 8000, 20, 16), std::string(2000, '\0')), "too many channels"},
        // 62 bytes: dr_wav's count of its frames wraps below zero
        {"imabyte.wav", wavof(fmtof(0x11, 1, 8000, 256, 4) + std::string("\x02\0\xf9\x01", 4), "\x01"),
         "truncated"},
        {"msadpcmsteps.wav",
         wavof(fmtof(2, 1, 8000, 64, 4) + std::string("\x20\0\x74\0\x07\0", 6) + std::string(28, '\0'),
               std::string("\0\x10\0\0\0\0\0", 7) + std::string(57, '\x77')),
         "cannot be decoded"},
        {"claims97m.ogg", claiming(ogg, 97400000), "truncated"},
        {"claims2to31.ogg", claiming(ogg, uint64_t(1) << 31), "truncated"},
        {"comments.ogg", vorbisof(badmapping(), 0x7FFFFFFF), "truncated"},
        {"codebook.ogg",
         vorbisof(bitwriter{}
                      .put(0, 8)
                      .put(0x564342, 24)
                      .put(1, 16)
                      .put(0xFFFFFF, 24)
                      .put(1, 1)
                      .put(0, 5)
                      .put(0xFFFFFF, 24)
                      .put(0, 4)
                      .bytes),
         "larger than the store decodes"},
        // qoa writes a frame's 5120 samples where the header's count leaves room for 100
        {"qoaover.qoa",
         std::string("qoaf\0\0\0\x64\x01\0\x56\x22\x14\0\x08\x18", 16) + std::string(0x818 - 8, '\0'),
         "cannot be decoded"},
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

// raylib's log lines that say a decoder refused a file
int decoderfailures = 0;
void countfailures(int, const char* text, va_list) {
    if (std::strstr(text, "Failed to load") != nullptr || std::strstr(text, "could not be loaded") != nullptr)
        decoderfailures++;
}

// A file that passes every check and that stb_vorbis still refuses is decoded once: asked
// for again, as a game may each frame, it is refused without the decoder, whose failures
// leak. Mended, the same path loads
TEST_F(heard, afailedfileisremembered) {
    const std::string path = pulse.folder + "/mapping.ogg";
    std::ofstream(path, std::ios::binary) << vorbisof(badmapping());
    SetTraceLogCallback(countfailures);
    decoderfailures = 0;
    for (int i = 0; i < 3; i++) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(store.sound(path), store.placeholdersound());
        EXPECT_EQ(store.music(path), store.placeholdermusic());
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("\"" + path + "\": cannot be decoded"), std::string::npos) << said;
    }
    SetTraceLogCallback(nullptr);
    EXPECT_EQ(decoderfailures, 2);
    std::ofstream(path, std::ios::binary) << readall(tone(pulse.folder, "good.ogg", 440, 0.5, 0.2));
    EXPECT_NE(store.sound(path), store.placeholdersound());
}

// An effect is decoded whole, each copy at the device's format: past MAXSOUNDSECONDS it is
// refused, while the same file streams as music
TEST_F(heard, aneffectlongerthanthecapisrefusedandstreams) {
    const int64_t frames = int64_t(MAXSOUNDSECONDS + 1) * MINSOUNDRATE;
    const std::string path = pulse.folder + "/long.wav";
    std::ofstream(path, std::ios::binary)
        << wavof(fmtof(1, 1, MINSOUNDRATE, 1, 8), std::string(size_t(frames), '\x80'));
    testing::internal::CaptureStdout();
    EXPECT_EQ(store.sound(path), store.placeholdersound());
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("\"" + path + "\": longer than an effect may be"), std::string::npos) << said;
    EXPECT_NE(store.music(path), store.placeholdermusic());
}

// Every kind of sample a WAV holds sounds as an effect and as music: raylib streams 16, 24
// and 32 bits only, and the rest are decoded to 16 bits first
TEST_F(heard, everykindofwavsoundsandstreams) {
    const char* const kinds[] = {"-e unsigned-integer -b 8",
                                 "-e signed-integer -b 24",
                                 "-e signed-integer -b 32",
                                 "-e floating-point -b 32",
                                 "-e floating-point -b 64",
                                 "-e a-law",
                                 "-e u-law",
                                 "-e ima-adpcm",
                                 "-e ms-adpcm"};
    int n = 0;
    for (const char* kind : kinds) {
        const std::string path = pulse.folder + "/kind" + std::to_string(n++) + ".wav";
        const std::string command =
            "sox -n -r 44100 -c 1 " + std::string(kind) + " " + path + " synth 0.5 sine 440 vol 0.5";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        for (bool music : {false, true}) {
            effect* fx = music ? nullptr : store.sound(path);
            track* t = music ? store.music(path) : nullptr;
            ASSERT_TRUE(music ? t != store.placeholdermusic() : fx != store.placeholdersound()) << kind;
            ASSERT_TRUE(pulse.record());
            const auto s = around(0.7, [&] {
                audio::play(fx);
                audio::playmusic(t);
            });
            audio::stopmusic(t);
            const size_t start = soundtest::onset(s);
            ASSERT_LT(start, s.size()) << kind << (music ? " as music" : "") << ": silence";
            const auto m = soundtest::stat(s, start + RATE / 20, RATE / 4);
            EXPECT_NEAR(m.frequency, 440, 440 * 0.05) << kind << (music ? " as music" : "");
            EXPECT_NEAR(m.level, rmsof(0.5), 0.06) << kind << (music ? " as music" : "");
        }
    }
}

// Music of every format fed for a while, a short QOA file looping many times over, and an
// 8-bit WAV decoded to 16 bits first: memcheck runs this too
TEST(streamed, everyformatfeedsitsstream) {
    soundtest::server pulse;
    ASSERT_TRUE(pulse.ready());
    ASSERT_TRUE(audio::open());
    {
        assets store;
        const std::string wav = tone(pulse.folder, "tone.wav", 440, 0.5, 0.1);
        Wave w = LoadWave(wav.c_str());
        ASSERT_TRUE(ExportWave(w, (pulse.folder + "/tone.qoa").c_str()));
        UnloadWave(w);
        const std::string eight = pulse.folder + "/eight.wav";
        ASSERT_EQ(std::system(("sox " + wav + " -e unsigned-integer -b 8 " + eight).c_str()), 0);
        for (const std::string& path :
             {wav, eight, pulse.folder + "/tone.qoa", tone(pulse.folder, "tone.ogg", 440, 0.5, 0.1),
              tone(pulse.folder, "tone.mp3", 440, 0.5, 0.1)}) {
            track* t = store.music(path);
            ASSERT_NE(t, store.placeholdermusic()) << path;
            audio::playmusic(t);
            frames(0.3);
            audio::stopmusic(t);
        }
        store.clear();
    }
    audio::close();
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
