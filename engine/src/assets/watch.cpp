// orrery: the store's files watched while the game runs, and read again between frames
#include <orrery/assets>
#include <orrery/audio>

#include <algorithm>   // Required for: std::find(), std::remove_if()
#include <cstdint>     // Required for: int32_t, size_t
#include <filesystem>  // Required for: std::filesystem::weakly_canonical()
#include <map>         // Required for: std::map
#include <set>         // Required for: std::set
#include <string>      // Required for: std::string, std::u32string
#include <tuple>       // Required for: std::get()
#include <utility>     // Required for: std::swap(), std::move()
#include <vector>      // Required for: std::vector

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/inotify.h>  // Required for: inotify_init1(), inotify_add_watch(), inotify_event
#include <unistd.h>       // Required for: read(), close()
#define ORRERY_INOTIFY
#endif

#include "base/held.h"  // Required for: orrery::held::hold(), orrery::held::drop()
#include "base/utf8.h"  // Required for: orrery::utf8::encode()

namespace {

// Every store there is, for watchall() and reloadchanged(); never freed, as a map that
// outlives every store still asks it to forget its files
std::vector<orrery::assets*>& stores() {
    static auto* all = new std::vector<orrery::assets*>;
    return *all;
}
bool everystore = false;  // --watch

enum class kind : int32_t { TEXTURE, IMAGE, FONT, SOUND, MUSIC, FILE };

// One thing the store holds that a file on disk is read into
struct holder {
    kind what;
    std::string key;   // The path as the store was given it
    int32_t size = 0;  // A font's
    const void* owner = nullptr;
    std::u32string added = {};  // A font's characters beyond the store's own
};

// Characters as the store's font() is given them, UTF-8
std::string utf8of(const std::u32string& characters) {
    std::string out;
    char bytes[4];
    for (const char32_t c : characters) out.append(bytes, orrery::utf8::encode(uint32_t(c), bytes));
    return out;
}

// Where a path leads, made the same whichever way it is written, so an event's folder and
// name find it; "" for a path that cannot be made so
std::string wherefile(const std::string& path) {
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::weakly_canonical(orrery::assetpath(path), failed);
    return failed ? std::string() : full.string();
}

}  // namespace

namespace orrery {

struct assetwatch {
    struct callback {
        std::string path;
        const void* owner;
        std::function<void()> reload;
    };
    int fd = -1;
    std::map<int, std::string> folders;                // By watch descriptor
    std::map<std::string, std::vector<holder>> files;  // By where the file is
    std::vector<callback> callbacks;
    std::set<std::string> changed;  // Files written since the last reload
    size_t synced = SIZE_MAX;       // What the store held when files was last made

    assetwatch() {
#if defined(ORRERY_INOTIFY)
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#endif
    }
    ~assetwatch() {
#if defined(ORRERY_INOTIFY)
        if (fd >= 0) close(fd);
#endif
    }
    assetwatch(const assetwatch&) = delete;
    assetwatch& operator=(const assetwatch&) = delete;

    static size_t held(const assets& a, const assetwatch& w) {
        return a.textures.size() + a.images.size() + a.fonts.size() + a.sounds.size() + a.tracks.size() +
               w.callbacks.size();
    }

    void follow(const std::string& where, holder h) {
        if (where.empty()) return;
        files[where].push_back(std::move(h));
#if defined(ORRERY_INOTIFY)
        const std::string folder = std::filesystem::path(where).parent_path().string();
        for (const auto& [wd, name] : folders) {
            if (name == folder) return;
        }
        const int wd = inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        if (wd >= 0) folders[wd] = folder;
#endif
    }

    // What the store holds now, each by where its file is
    void sync(const assets& a) {
        if (held(a, *this) == synced) return;
        synced = held(a, *this);
        files.clear();
        for (const auto& [key, t] : a.textures) follow(wherefile(key), {kind::TEXTURE, key});
        for (const auto& [key, im] : a.images) follow(wherefile(key), {kind::IMAGE, key});
        for (const auto& [key, f] : a.fonts)
            follow(wherefile(std::get<0>(key)),
                   {kind::FONT, std::get<0>(key), std::get<1>(key), nullptr, std::get<2>(key)});
        for (const auto& [key, fx] : a.sounds) follow(wherefile(key), {kind::SOUND, key});
        for (const auto& [key, t] : a.tracks) follow(wherefile(key), {kind::MUSIC, key});
        for (const callback& c : callbacks) follow(wherefile(c.path), {kind::FILE, c.path, 0, c.owner});
    }

    // The files written or moved in since the last call
    void drain() {
#if defined(ORRERY_INOTIFY)
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                const auto folder = folders.find(e->wd);
                if (folder == folders.end() || e->len == 0) continue;
                const std::string where = folder->second + "/" + e->name;
                if (files.count(where) != 0) changed.insert(where);
            }
        }
#endif
    }

    // Reads the file again into a store of its own, with the same checks, and trades what it
    // made for what this store held, which the other store then frees: the slot, and every
    // pointer to it, stays. A load that fails leaves the old one
    static bool reread(assets& a, const holder& h) {
        assets fresh;
        fresh.unloadtexture = a.unloadtexture;
        fresh.unloadimage = a.unloadimage;
        fresh.unloadfont = a.unloadfont;
        switch (h.what) {
            case kind::TEXTURE:
                fresh.texture(h.key);
                if (fresh.textures.empty()) return false;
                std::swap(a.textures.find(h.key)->second, fresh.textures.begin()->second);
                return true;
            case kind::IMAGE:
                fresh.image(h.key);
                if (fresh.images.empty()) return false;
                std::swap(a.images.find(h.key)->second, fresh.images.begin()->second);
                return true;
            case kind::FONT:
                fresh.font(h.key, h.size, utf8of(h.added));
                if (fresh.fonts.empty()) return false;
                std::swap(a.fonts.find({h.key, h.size, h.added})->second, fresh.fonts.begin()->second);
                return true;
            case kind::SOUND: {
                fresh.sound(h.key);
                if (fresh.sounds.empty()) return false;
                effect& old = a.sounds.find(h.key)->second;
                effect& made = fresh.sounds.begin()->second;
                const auto voices = int32_t(old.voices.size());
                audio::stop(&old);
                std::swap(old, made);
                if (voices > 0 && int32_t(old.voices.size()) != voices) audio::setvoices(&old, voices);
                return true;
            }
            case kind::MUSIC: {
                fresh.music(h.key);
                if (fresh.tracks.empty()) return false;
                track& old = a.tracks.find(h.key)->second;
                track& made = fresh.tracks.begin()->second;
                const bool sounding = old.playing && old.stream.ctxData != nullptr;
                const float at = sounding ? GetMusicTimePlayed(old.stream) : 0;
                if (sounding) StopMusicStream(old.stream);
                std::swap(old.stream, made.stream);
                std::swap(old.bytes, made.bytes);
                if (sounding && old.stream.ctxData != nullptr) {
                    // On from where it was, or from the start of a shorter piece
                    old.stream.looping = true;
                    PlayMusicStream(old.stream);
                    if (at < GetMusicTimeLength(old.stream)) SeekMusicStream(old.stream, at);
                    audio::setvolume(old.bus, audio::volume(old.bus));
                }
                return true;
            }
            case kind::FILE:
                break;
        }
        return false;
    }
};

}  // namespace orrery

// Every store is held for orrery::run to clear after the program's exit, while the window is open
orrery::assets::assets() {
    held::hold(this, [](void* s) { static_cast<assets*>(s)->clear(); });
    stores().push_back(this);
    if (everystore) watch();
}

orrery::assets::~assets() {
    held::drop(this);
    clear();
    watch(false);
    auto& all = stores();
    all.erase(std::find(all.begin(), all.end(), this));
}

void orrery::assets::watch(bool on) {
    if (on && watcher == nullptr) {
        watcher = new assetwatch;
    } else if (!on && watcher != nullptr) {
        delete watcher;
        watcher = nullptr;
    }
}

bool orrery::assets::watching() const { return watcher != nullptr; }

void orrery::assets::watchall(bool on) {
    everystore = on;
    for (assets* a : stores()) a->watch(on);
}

void orrery::assets::watchfile(const std::string& path, const void* owner, std::function<void()> reload) {
    if (watcher == nullptr) return;
    watcher->callbacks.push_back({path, owner, std::move(reload)});
}

void orrery::assets::unwatch(const void* owner) {
    for (assets* a : stores()) {
        if (a->watcher == nullptr) continue;
        auto& c = a->watcher->callbacks;
        c.erase(std::remove_if(c.begin(), c.end(),
                               [owner](const assetwatch::callback& e) { return e.owner == owner; }),
                c.end());
    }
}

int32_t orrery::assets::reload() {
    if (watcher == nullptr || watcher->fd < 0) return 0;
    watcher->sync(*this);
    watcher->drain();
    if (watcher->changed.empty()) return 0;
    const std::set<std::string> changed = std::move(watcher->changed);
    watcher->changed.clear();
    int32_t read = 0;
    std::set<const void*> called;  // A map with several files changed reloads once
    for (const std::string& where : changed) {
        const auto found = watcher->files.find(where);
        if (found == watcher->files.end()) continue;
        // A copy: a callback may watch and unwatch files, and a reread makes a store
        const std::vector<holder> holders = found->second;
        for (const holder& h : holders) {
            if (h.what != kind::FILE) {
                read += assetwatch::reread(*this, h) ? 1 : 0;
                continue;
            }
            if (!called.insert(h.owner).second) continue;
            for (const assetwatch::callback& c : std::vector<assetwatch::callback>(watcher->callbacks)) {
                if (c.owner == h.owner && c.path == h.key) c.reload();
            }
            read++;
        }
    }
    watcher->synced = SIZE_MAX;  // Callbacks may have changed what is watched
    return read;
}

void orrery::assets::reloadchanged() {
    // By index, allocating nothing a frame: a reread makes a store of its own for a moment,
    // added at the end and gone again before the next one
    const std::vector<assets*>& all = stores();
    for (size_t i = 0; i < all.size(); i++) {
        if (all[i]->watcher != nullptr) all[i]->reload();
    }
}
