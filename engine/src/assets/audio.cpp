// orrery: the mixer, and the store's sounds and music with the checks a file passes first
#include <raylib.h>  // Required for: InitAudioDevice(), LoadSoundFromWave(), LoadMusicStreamFromMemory(), ...
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>  // Required for: emscripten_run_script(), emscripten_run_script_int()
#endif

#include <algorithm>      // Required for: std::clamp(), std::find()
#include <cmath>          // Required for: std::isnan()
#include <crier/term>     // Required for: crier::warning()
#include <cstring>        // Required for: std::strcmp()
#include <functional>     // Required for: std::hash
#include <map>            // Required for: std::map
#include <orrery/assets>  // Required for: orrery::assets
#include <orrery/audio>
#include <orrery/clock>    // Required for: orrery::counter()
#include <orrery/program>  // Required for: orrery::CPUCLOCK
#include <string_view>     // Required for: std::string_view

#include "assets/hand.h"        // Required for: orrery::mixing::hand, orrery::mixing::command
#include "assets/soundcheck.h"  // Required for: orrery::soundcheck::examine()
#include "base/files.h"         // Required for: orrery::files::read(), orrery::files::complain()

namespace {

using orrery::effect;
using orrery::track;

constexpr int WAVDECODER = 1;  // raylib's Music::ctxType of a WAV file's decoder

using orrery::mixing::command;
using orrery::mixing::hand;

// What the mixer knows: whether the device is there, the buses, and what the store loaded
struct bus {
    std::string name;
    float volume = 1;
    bool muted = false;
};

enum class device { unopened, open, failed };

struct mixer {
    device state = device::unopened;
    std::vector<bus> buses = {{"master"}, {"music"}, {"effects"}};  // In the order of their constants
    std::vector<effect*> effects;             // Every effect the store holds, so a bus reaches its voices
    std::vector<track*> tracks;               // Every track the store holds
    track* sounding[orrery::MAXTRACKS] = {};  // Playing or fading, fed each frame
    bool pauseonfocus = false;
    bool unfocused = false;                 // Everything held for a lost focus
    std::map<std::string, size_t> refused;  // What the decoders refused, by "sound:" or "music:" and path
    hand calls;                             // Every call that takes raylib's audio lock
};

mixer& the() {
    static mixer m;
    return m;
}

bool usable(int32_t b) { return b >= 0 && b < int32_t(the().buses.size()); }

float gain(int32_t b) {
    if (!usable(b) || b == orrery::MASTER) return 1;
    const bus& it = the().buses[size_t(b)];
    return it.muted ? 0 : it.volume;
}

void applymaster() {
    const bus& m = the().buses[orrery::MASTER];
    SetMasterVolume(m.muted ? 0 : m.volume);
}

void give(command::kind what, const Sound& sound, float volume = 1, float pitch = 1, float pan = 0) {
    command c;
    c.what = what, c.sound = sound, c.volume = volume, c.pitch = pitch, c.pan = pan;
    the().calls.give(c);
}
void give(command::kind what, const Music& music, float volume = 1) {
    command c;
    c.what = what, c.music = music, c.volume = volume;
    the().calls.give(c);
}

void applytrack(const track& t) { give(command::MUSICVOLUME, t.stream, t.fade * gain(t.bus)); }

// Seconds by the engine's counter, against which each copy's end is reckoned: asking raylib
// whether a copy still sounds would take its lock
double now() { return double(orrery::counter()) / double(int64_t(orrery::CPUCLOCK)); }

// A copy sounds from the device's next period on, a few milliseconds after it is asked for
constexpr double STARTDELAY = 0.05;

bool sounding(const orrery::voice& v) { return !v.held && v.until > now(); }

// Whether the device takes what the mixer plays: a browser holds the page's audio back
// until the user's first gesture there
bool running() {
#if defined(__EMSCRIPTEN__)
    return emscripten_run_script_int(
               "window.miniaudio !== undefined && window.miniaudio.devices.some("
               "d => d != null && d.webaudio.state === 'running') ? 1 : 0") != 0;
#else
    return IsAudioDeviceReady();
#endif
}

// No longer fed each frame
void release(track* t) {
    std::replace(std::begin(the().sounding), std::end(the().sounding), t, static_cast<track*>(nullptr));
}

void forget(std::vector<effect*>& list, effect* fx) {
    list.erase(std::remove(list.begin(), list.end(), fx), list.end());
}
void forget(std::vector<track*>& list, track* t) {
    list.erase(std::remove(list.begin(), list.end(), t), list.end());
}

// A file raylib's decoder refused, remembered by its path and a hash of its bytes: a game
// that asks for it each frame is refused again without the decoder, whose failures leak.
// The same path with other bytes, a file mended, is decoded afresh
constexpr size_t MAXREFUSED = 256;

size_t fingerprint(const std::vector<unsigned char>& b) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

bool refusedbefore(const std::string& key, const std::vector<unsigned char>& b) {
    const auto found = the().refused.find(key);
    return found != the().refused.end() && found->second == fingerprint(b);
}

void refuse(const std::string& key, const std::vector<unsigned char>& b) {
    auto& refused = the().refused;
    if (refused.size() >= MAXREFUSED) refused.erase(refused.begin());
    refused[key] = fingerprint(b);
}

// The file read and checked, or the fault that stops it
orrery::soundcheck::verdict examine(const std::string& path, orrery::files::whole& file, bool streamed) {
    file = orrery::files::read(path);
    if (file.fault != nullptr) {
        orrery::soundcheck::verdict v;
        v.fault = file.fault;
        return v;
    }
    return orrery::soundcheck::examine(file.bytes, streamed);
}

// raylib streams a WAV of 16, 24 or 32 bits and reads nothing of the rest: those are decoded
// whole to 16 bits first, and streamed from a plain WAV of that. Empty when it cannot be
std::vector<unsigned char> sixteenbits(const std::vector<unsigned char>& file) {
    Wave w = LoadWaveFromMemory(".wav", file.data(), int(file.size()));
    std::vector<unsigned char> out;
    if (IsWaveValid(w) && w.sampleSize == 16) {
        const uint32_t data = w.frameCount * w.channels * 2;
        const auto put = [&out](uint32_t v, int n) {
            for (int i = 0; i < n; i++) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
        };
        const auto tag = [&out](const char* four) { out.insert(out.end(), four, four + 4); };
        tag("RIFF");
        put(36 + data, 4);
        tag("WAVE");
        tag("fmt ");
        put(16, 4);
        put(1, 2);
        put(w.channels, 2);
        put(w.sampleRate, 4);
        put(w.sampleRate * w.channels * 2, 4);
        put(w.channels * 2, 2);
        put(16, 2);
        tag("data");
        put(data, 4);
        const auto* samples = static_cast<const unsigned char*>(w.data);
        out.insert(out.end(), samples, samples + data);
    }
    UnloadWave(w);
    return out;
}

// raylib's QOA player reads a whole frame's worth past each frame it plays, the last too:
// it is handed a copy with that much of silence after the file
constexpr size_t QOAPADDING = 8 + 16 * orrery::MAXSOUNDCHANNELS + 256 * 8 * orrery::MAXSOUNDCHANNELS;

// The copies an effect plays through: `count` of them, each a sound of its own. raylib's
// aliases would share one copy of the samples, but UnloadSoundAlias leaves each alias's
// resampling cache behind (64 bytes a copy, every time)
void makevoices(effect& fx, int32_t count) {
    the().calls.wait();
    for (orrery::voice& v : fx.voices) UnloadSound(v.sound);
    fx.voices.clear();
    fx.next = 0;
    if (fx.samples.data == nullptr) return;
    fx.voices.resize(size_t(count));
    for (orrery::voice& v : fx.voices) v.sound = LoadSoundFromWave(fx.samples);
}

}  // namespace

bool orrery::audio::open() {
    mixer& m = the();
    if (m.state != device::unopened) return m.state == device::open;
    InitAudioDevice();
    if (!IsAudioDeviceReady()) {
        m.state = device::failed;
        crier::warning("no audio device: the program runs on without sound");
        return false;
    }
    m.state = device::open;
    m.calls.start();
    applymaster();
#if defined(__EMSCRIPTEN__)
    // miniaudio resumes the page's audio at a click or a tap: a key is a gesture too
    emscripten_run_script(
        "(m => { if (m !== undefined && m.unlock_event_types.indexOf('keydown') < 0) {"
        " m.unlock_event_types.push('keydown'); document.addEventListener('keydown', m.unlock, true); } })"
        "(window.miniaudio)");
#endif
    return true;
}

bool orrery::audio::ready() { return the().state == device::open; }

void orrery::audio::close() {
    mixer& m = the();
    if (m.state != device::open) return;
    // raylib's device leaves its buffers behind: freed after it they would lock a mutex gone
    while (!m.effects.empty()) unload(m.effects.back());
    while (!m.tracks.empty()) unload(m.tracks.back());
    m.calls.stop();
    CloseAudioDevice();
    m.state = device::unopened;
    m.unfocused = false;
}

int32_t orrery::audio::bus(const std::string& name) {
    mixer& m = the();
    for (size_t i = 0; i < m.buses.size(); i++) {
        if (m.buses[i].name == name) return int32_t(i);
    }
    if (m.buses.size() >= size_t(MAXBUSES)) return -1;
    m.buses.push_back({name});
    return int32_t(m.buses.size() - 1);
}

namespace {

// A bus's volume or mute changed: what plays on it now sounds at the new level
void reapply(int32_t b) {
    const mixer& m = the();
    if (m.state != device::open) return;
    if (b == orrery::MASTER) return applymaster();
    for (effect* fx : m.effects) {
        for (const orrery::voice& v : fx->voices) {
            if (v.bus == b) give(command::VOLUME, v.sound, v.volume * gain(b));
        }
    }
    for (track* t : m.tracks) {
        if (t->bus == b) applytrack(*t);
    }
}

}  // namespace

void orrery::audio::setvolume(int32_t b, float volume) {
    if (!usable(b)) return;
    the().buses[size_t(b)].volume = volume > 0 ? std::min(volume, 1.0f) : 0;  // NaN too is silence
    reapply(b);
}

float orrery::audio::volume(int32_t b) { return usable(b) ? the().buses[size_t(b)].volume : 0; }

void orrery::audio::setmute(int32_t b, bool muted) {
    if (!usable(b)) return;
    the().buses[size_t(b)].muted = muted;
    reapply(b);
}

bool orrery::audio::muted(int32_t b) { return usable(b) && the().buses[size_t(b)].muted; }

void orrery::audio::play(effect* fx, float pitch, float pan, int32_t b, float volume) {
    if (fx == nullptr || fx->voices.empty() || !ready() || !usable(b) || !running()) return;
    // The first copy at rest, else the one that has sounded longest
    size_t pick = size_t(fx->next);
    for (size_t i = 0; i < fx->voices.size(); i++) {
        if (!fx->voices[i].held && !sounding(fx->voices[i])) {
            pick = i;
            break;
        }
    }
    fx->next = int32_t((pick + 1) % fx->voices.size());
    voice& v = fx->voices[pick];
    v.bus = b;
    v.volume = volume > 0 ? std::min(volume, 1.0f) : 0;  // NaN too is silence
    v.held = false;
    // raylib divides the device's rate by the pitch and keeps the result in 32 bits
    const float held = std::isnan(pitch) ? 1 : std::clamp(pitch, MINPITCH, MAXPITCH);
    const Sound& s = v.sound;
    v.until = now() + STARTDELAY + double(s.frameCount) / double(s.stream.sampleRate) / double(held);
    give(command::PLAY, s, v.volume * gain(b), held, pan);
}

void orrery::audio::stop(effect* fx) {
    if (fx == nullptr || !ready()) return;
    for (voice& v : fx->voices) {
        give(command::STOP, v.sound);
        v.held = false;
        v.until = 0;
    }
}

void orrery::audio::setvoices(effect* fx, int32_t count) {
    if (fx == nullptr || !ready()) return;
    makevoices(*fx, std::clamp(count, 1, MAXVOICES));
}

bool orrery::audio::playing(const effect* fx) {
    if (fx == nullptr || !ready()) return false;
    return std::any_of(fx->voices.begin(), fx->voices.end(),
                       [](const voice& v) { return v.held || sounding(v); });
}

void orrery::audio::playmusic(track* music, float seconds) {
    if (music == nullptr || music->stream.ctxData == nullptr || !ready()) return;
    mixer& m = the();
    for (track* other : m.sounding) {
        if (other != nullptr && other != music) stopmusic(other, seconds);
    }
    // Already sounding, or fading out: it fades back in from where it is
    if (music->playing) {
        music->target = 1;
        music->rate = seconds > 0 ? 1 / seconds : 0;
        if (seconds <= 0) music->fade = 1;
        applytrack(*music);
        return;
    }
    track** slot = std::find(std::begin(m.sounding), std::end(m.sounding), music);
    if (slot == std::end(m.sounding)) slot = std::find(std::begin(m.sounding), std::end(m.sounding), nullptr);
    // Every slot fading out still: the oldest gives way at once
    if (slot == std::end(m.sounding)) {
        slot = std::begin(m.sounding);
        give(command::MUSICSTOP, (*slot)->stream);
        (*slot)->playing = false;
    }
    *slot = music;
    music->target = 1;
    music->fade = seconds > 0 ? 0 : 1;
    music->rate = seconds > 0 ? 1 / seconds : 0;
    music->playing = true;
    music->held = false;
    music->stream.looping = true;
    give(command::MUSICPLAY, music->stream, music->fade * gain(music->bus));
}

void orrery::audio::stopmusic(track* music, float seconds) {
    if (music == nullptr || !music->playing || !ready()) return;
    if (seconds > 0) {
        music->target = 0;
        music->rate = 1 / seconds;
        return;
    }
    give(command::MUSICSTOP, music->stream);
    music->playing = false;
    music->held = false;
    release(music);
}

void orrery::audio::stopmusic(float seconds) {
    for (track* t : the().sounding) stopmusic(t, seconds);
}

bool orrery::audio::playing(const track* music) { return music != nullptr && music->playing; }

void orrery::audio::setpauseonfocus(bool pause) { the().pauseonfocus = pause; }

namespace {

// Everything sounding held, or everything held let go
void hold(bool held) {
    mixer& m = the();
    m.unfocused = held;
    for (effect* fx : m.effects) {
        for (orrery::voice& v : fx->voices) {
            // While held, `until` keeps what was left to play
            if (held && sounding(v)) {
                give(command::PAUSE, v.sound);
                v.until -= now();
                v.held = true;
            } else if (!held && v.held) {
                give(command::RESUME, v.sound);
                v.until += now();
                v.held = false;
            }
        }
    }
    for (track* t : m.sounding) {
        if (t == nullptr || t->held == held) continue;
        t->held = held;
        give(held ? command::MUSICPAUSE : command::MUSICRESUME, t->stream);
    }
}

}  // namespace

void orrery::audio::update(float seconds) {
    const mixer& m = the();
    if (m.state != device::open) return;
    const bool away = m.pauseonfocus && IsWindowReady() && !IsWindowFocused();
    if (away != m.unfocused) hold(away);
    // Before the page's first gesture nothing plays: no fade may pass unheard
    if (away || !running()) return;
    for (track* t : m.sounding) {
        if (t == nullptr) continue;
        give(command::FEED, t->stream);
        if (t->fade == t->target) continue;
        const float step = t->rate * seconds;
        t->fade =
            t->target > t->fade ? std::min(t->target, t->fade + step) : std::max(t->target, t->fade - step);
        applytrack(*t);
        if (t->fade == 0 && t->target == 0) stopmusic(t, 0);
    }
}

void orrery::audio::adopt(effect* fx) { the().effects.push_back(fx); }
void orrery::audio::adopt(track* music) { the().tracks.push_back(music); }

void orrery::audio::unload(effect* fx) {
    forget(the().effects, fx);
    if (fx->samples.data == nullptr) return;
    makevoices(*fx, 0);
    UnloadWave(fx->samples);
    fx->samples = Wave{};
}

void orrery::audio::unload(track* music) {
    forget(the().tracks, music);
    release(music);
    music->playing = false;
    if (music->stream.ctxData == nullptr) return;
    the().calls.wait();
    // raylib closes a WAV file's decoder but never frees it (408 bytes a track)
    void* decoder = music->stream.ctxData;
    const bool wav = music->stream.ctxType == WAVDECODER;
    UnloadMusicStream(music->stream);
    if (wav) MemFree(decoder);
    music->stream = Music{};
}

orrery::effect* orrery::assets::sound(const std::string& path) {
    if (auto found = sounds.find(path); found != sounds.end()) return &found->second;
    files::whole file;
    const soundcheck::verdict format = examine(path, file, false);
    const char* fault = format.fault;
    Wave samples{};
    if (fault == nullptr && audio::open()) {
        const std::string key = "sound:" + path;
        if (refusedbefore(key, file.bytes)) {
            fault = "cannot be decoded";
        } else {
            samples = LoadWaveFromMemory(format.type, file.bytes.data(), int(file.bytes.size()));
            // What was decoded is what was checked: its copies are sized from it in 32 bits
            const bool within = IsWaveValid(samples) && int64_t(samples.frameCount) <= format.frames &&
                                int64_t(samples.sampleRate) == format.rate &&
                                int32_t(samples.channels) == format.channels;
            if (!within) {
                UnloadWave(samples);
                samples = Wave{};
                refuse(key, file.bytes);
                fault = "cannot be decoded";
            }
        }
    }
    if (fault != nullptr) {
        files::complain("sound", path, fault);
        return placeholdersound();
    }
    effect& fx = sounds.emplace(path, effect{}).first->second;
    fx.samples = samples;
    makevoices(fx, DEFAULTVOICES);
    audio::adopt(&fx);
    return &fx;
}

orrery::track* orrery::assets::music(const std::string& path) {
    if (auto found = tracks.find(path); found != tracks.end()) return &found->second;
    files::whole file;
    const soundcheck::verdict format = examine(path, file, true);
    const char* fault = format.fault;
    Music stream{};
    if (fault == nullptr && audio::open()) {
        const std::string key = "music:" + path;
        if (format.convert) file.bytes = sixteenbits(file.bytes);
        const bool qoa = std::strcmp(format.type, ".qoa") == 0;
        const size_t size = file.bytes.size();
        if (qoa) file.bytes.resize(size + QOAPADDING);
        if (file.bytes.empty() || refusedbefore(key, file.bytes)) {
            fault = "cannot be decoded";
        } else {
            stream = LoadMusicStreamFromMemory(format.type, file.bytes.data(), int(file.bytes.size()));
            if (!IsMusicValid(stream)) {
                track failed;
                failed.stream = stream;
                audio::unload(&failed);
                refuse(key, file.bytes);
                fault = "cannot be decoded";
            }
        }
    }
    if (fault != nullptr) {
        files::complain("music", path, fault);
        return placeholdermusic();
    }
    track& t = tracks.emplace(path, track{}).first->second;
    // Moving the vector keeps its bytes where the decoder already reads them
    t.bytes = std::move(file.bytes);
    t.stream = stream;
    audio::adopt(&t);
    return &t;
}

orrery::effect* orrery::assets::placeholdersound() { return &silence; }
orrery::track* orrery::assets::placeholdermusic() { return &silenttrack; }

void orrery::assets::clearaudio() {
    for (auto& [path, fx] : sounds) audio::unload(&fx);
    for (auto& [path, t] : tracks) audio::unload(&t);
    sounds.clear();
    tracks.clear();
}
