// orrery: the mixer, and the store's sounds and music with the checks a file passes first
#include <raylib.h>  // Required for: InitAudioDevice(), LoadSoundFromWave(), LoadMusicStreamFromMemory(), ...
#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>  // Required for: emscripten_run_script(), emscripten_run_script_int()
#endif

#include <algorithm>      // Required for: std::clamp(), std::find()
#include <crier/term>     // Required for: crier::warning()
#include <cstring>        // Required for: std::memcmp()
#include <orrery/assets>  // Required for: orrery::assets
#include <orrery/audio>

#include "base/bytes.h"  // Required for: orrery::bytes::big16(), big32(), little16(), little32()
#include "base/files.h"  // Required for: orrery::files::read(), orrery::files::complain()

namespace {

using orrery::effect;
using orrery::track;

constexpr int WAVDECODER = 1;  // raylib's Music::ctxType of a WAV file's decoder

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
    bool unfocused = false;  // Everything held for a lost focus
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

void applytrack(const track& t) { SetMusicVolume(t.stream, t.fade * gain(t.bus)); }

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

using orrery::bytes::big16;
using orrery::bytes::big32;
using orrery::bytes::little16;
using orrery::bytes::little32;
uint32_t big24(const unsigned char* p) { return big16(p) << 8 | p[2]; }
bool at(const std::vector<unsigned char>& b, size_t offset, const char* magic, size_t n) {
    return b.size() >= offset + n && std::memcmp(b.data() + offset, magic, n) == 0;
}

// Chunks must lie inside the file, the format be one dr_wav decodes, and the samples the
// data chunk declares all be there: dr_wav would quietly play what there is
const char* wavfault(const std::vector<unsigned char>& b) {
    bool format = false;
    for (size_t chunk = 12; chunk + 8 <= b.size();) {
        const uint64_t size = little32(&b[chunk + 4]);
        const size_t body = chunk + 8;
        if (at(b, chunk, "fmt ", 4)) {
            if (size < 16 || size > b.size() - body) return "truncated";
            // PCM, ADPCM, float, A-law, mu-law, IMA ADPCM, extensible
            const uint32_t tag = little16(&b[body]);
            if (tag != 1 && tag != 2 && tag != 3 && tag != 6 && tag != 7 && tag != 0x11 && tag != 0xFFFE)
                return "unsupported format";
            if (little16(&b[body + 2]) == 0 || little32(&b[body + 4]) == 0) return "cannot be decoded";
            format = true;
        } else if (at(b, chunk, "data", 4)) {
            if (!format) return "cannot be decoded";
            if (size == 0) return "no samples";
            return size > b.size() - body ? "truncated" : nullptr;
        }
        if (size > b.size() - body) return "truncated";
        chunk = body + size_t(size) + (size & 1);
    }
    return "truncated";
}

// Pages must follow each other whole, the first must open a Vorbis stream (stb_vorbis reads
// no other) and the last must close it
const char* oggfault(const std::vector<unsigned char>& b) {
    for (size_t page = 0;;) {
        if (page + 27 > b.size()) return "truncated";
        if (!at(b, page, "OggS", 4)) return "cannot be decoded";
        const size_t segments = b[page + 26];
        if (page + 27 + segments > b.size()) return "truncated";
        size_t body = 0;
        for (size_t i = 0; i < segments; i++) body += b[page + 27 + i];
        const size_t packet = page + 27 + segments;
        if (packet + body > b.size()) return "truncated";
        if (page == 0 && !at(b, packet, "\x01vorbis", 7)) {
            return at(b, packet, "OpusHead", 8) ? "unsupported format" : "cannot be decoded";
        }
        if ((b[page + 5] & 4) != 0) return nullptr;
        page = packet + body;
    }
}

// The length of the MPEG audio frame whose header starts at p, or 0 where none does
size_t mp3frame(const unsigned char* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const unsigned version = (p[1] >> 3) & 3, layer = (p[1] >> 1) & 3;
    const unsigned rate = p[2] >> 4, frequency = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 0 || rate == 0 || rate == 15 || frequency == 3) return 0;
    // Kilobits per second by rate index: MPEG-1 layers I, II, III, then MPEG-2 and 2.5 I, II and III
    static const uint16_t kbps[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    };
    static const uint32_t hz[3] = {44100, 48000, 32000};
    const bool one = version == 3;
    const size_t samplerate = hz[frequency] >> (one ? 0 : version == 2 ? 1 : 2);
    const size_t bitrate = size_t(1000) * kbps[one ? 3 - layer : layer == 3 ? 3 : 4][rate];
    if (layer == 3) return (12 * bitrate / samplerate + padding) * 4;
    return (layer == 1 && !one ? 72 : 144) * bitrate / samplerate + padding;
}

// Past its ID3 tag, frames must follow each other whole to the end or to a closing tag
const char* mp3fault(const std::vector<unsigned char>& b) {
    size_t frame = 0;
    if (at(b, 0, "ID3", 3)) {
        if (b.size() < 10) return "truncated";
        const size_t size =
            size_t(b[6] & 0x7F) << 21 | size_t(b[7] & 0x7F) << 14 | size_t(b[8] & 0x7F) << 7 | (b[9] & 0x7F);
        frame = 10 + size + ((b[5] & 0x10) != 0 ? 10 : 0);
    }
    size_t frames = 0;
    while (frame + 4 <= b.size()) {
        const size_t length = mp3frame(&b[frame]);
        // Tags or padding may close the file: the frames end there
        if (length == 0) break;
        if (length > b.size() - frame) return "truncated";
        frame += length;
        frames++;
    }
    if (frames == 0) return frame >= b.size() ? "truncated" : "cannot be decoded";
    return nullptr;
}

// Every frame's length must fit, and together they must hold the samples the header counts
const char* qoafault(const std::vector<unsigned char>& b) {
    if (b.size() < 8) return "truncated";
    const uint32_t declared = big32(&b[4]);
    if (declared == 0) return "no samples";
    uint64_t samples = 0;
    for (size_t frame = 8; frame + 8 <= b.size() && samples < declared;) {
        const uint32_t size = big16(&b[frame + 6]);
        if (b[frame] == 0 || big24(&b[frame + 1]) == 0 || size < 8) return "cannot be decoded";
        if (size > b.size() - frame) return "truncated";
        samples += big16(&b[frame + 4]);
        frame += size;
    }
    return samples < declared ? "truncated" : nullptr;
}

// A sound format raylib decodes, told by its first bytes rather than the file's name
struct soundformat {
    const char* type;   // The extension raylib's decoders go by
    const char* fault;  // Null when the whole file is there
};

soundformat identifysound(const std::vector<unsigned char>& b) {
    if (at(b, 0, "RIFF", 4) && at(b, 8, "WAVE", 4)) return {".wav", wavfault(b)};
    if (at(b, 0, "OggS", 4)) return {".ogg", oggfault(b)};
    if (at(b, 0, "qoaf", 4)) return {".qoa", qoafault(b)};
    if (at(b, 0, "ID3", 3) || (b.size() >= 4 && mp3frame(b.data()) != 0)) return {".mp3", mp3fault(b)};
    // Audio, but none this raylib decodes: its build leaves FLAC out, and AIFF, MIDI and
    // the rest it never reads
    static const char* const others[] = {"fLaC", "FORM", "MThd", ".snd", "caff", "wvpk", "RIFF"};
    const bool known = std::any_of(std::begin(others), std::end(others),
                                   [&b](const char* magic) { return at(b, 0, magic, 4); });
    return {nullptr, known ? "unsupported format" : "not audio"};
}

// The file read and checked, or the fault that stops it
soundformat examine(const std::string& path, orrery::files::whole& file) {
    file = orrery::files::read(path);
    if (file.fault != nullptr) return {nullptr, file.fault};
    return identifysound(file.bytes);
}

// The copies an effect plays through: `count` of them, each a sound of its own. raylib's
// aliases would share one copy of the samples, but UnloadSoundAlias leaves each alias's
// resampling cache behind (64 bytes a copy, every time)
void makevoices(effect& fx, int32_t count) {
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
            if (v.bus == b) SetSoundVolume(v.sound, v.volume * gain(b));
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
        if (!IsSoundPlaying(fx->voices[i].sound)) {
            pick = i;
            break;
        }
    }
    fx->next = int32_t((pick + 1) % fx->voices.size());
    voice& v = fx->voices[pick];
    v.bus = b;
    v.volume = volume > 0 ? std::min(volume, 1.0f) : 0;  // NaN too is silence
    v.held = false;
    SetSoundVolume(v.sound, v.volume * gain(b));
    SetSoundPitch(v.sound, pitch);
    SetSoundPan(v.sound, pan);
    PlaySound(v.sound);
}

void orrery::audio::stop(effect* fx) {
    if (fx == nullptr || !ready()) return;
    for (voice& v : fx->voices) {
        StopSound(v.sound);
        v.held = false;
    }
}

void orrery::audio::setvoices(effect* fx, int32_t count) {
    if (fx == nullptr || !ready()) return;
    makevoices(*fx, std::clamp(count, 1, MAXVOICES));
}

bool orrery::audio::playing(const effect* fx) {
    if (fx == nullptr || !ready()) return false;
    return std::any_of(fx->voices.begin(), fx->voices.end(),
                       [](const voice& v) { return v.held || IsSoundPlaying(v.sound); });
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
        StopMusicStream((*slot)->stream);
        (*slot)->playing = false;
    }
    *slot = music;
    music->target = 1;
    music->fade = seconds > 0 ? 0 : 1;
    music->rate = seconds > 0 ? 1 / seconds : 0;
    music->playing = true;
    music->held = false;
    music->stream.looping = true;
    applytrack(*music);
    PlayMusicStream(music->stream);
}

void orrery::audio::stopmusic(track* music, float seconds) {
    if (music == nullptr || !music->playing || !ready()) return;
    if (seconds > 0) {
        music->target = 0;
        music->rate = 1 / seconds;
        return;
    }
    StopMusicStream(music->stream);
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
            if (held && IsSoundPlaying(v.sound)) {
                PauseSound(v.sound);
                v.held = true;
            } else if (!held && v.held) {
                ResumeSound(v.sound);
                v.held = false;
            }
        }
    }
    for (track* t : m.sounding) {
        if (t == nullptr || t->held == held) continue;
        t->held = held;
        if (held) {
            PauseMusicStream(t->stream);
        } else {
            ResumeMusicStream(t->stream);
        }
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
        UpdateMusicStream(t->stream);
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
    const soundformat format = examine(path, file);
    const char* fault = format.fault;
    Wave samples{};
    if (fault == nullptr && audio::open()) {
        samples = LoadWaveFromMemory(format.type, file.bytes.data(), int(file.bytes.size()));
        if (!IsWaveValid(samples)) {
            UnloadWave(samples);
            fault = "cannot be decoded";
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
    const soundformat format = examine(path, file);
    const char* fault = format.fault;
    Music stream{};
    if (fault == nullptr && audio::open()) {
        stream = LoadMusicStreamFromMemory(format.type, file.bytes.data(), int(file.bytes.size()));
        if (!IsMusicValid(stream)) {
            track failed;
            failed.stream = stream;
            audio::unload(&failed);
            fault = "cannot be decoded";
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
