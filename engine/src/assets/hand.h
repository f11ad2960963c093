// orrery: the mixer's hand, the thread that makes every call taking raylib's audio lock, so
// that no frame waits on the device's own thread
#ifndef ORRERY_ASSETS_HAND_H
#define ORRERY_ASSETS_HAND_H

#include <raylib.h>  // Required for: Sound, Music, PlaySound(), StopSound(), UpdateMusicStream(), ...

#if !defined(__EMSCRIPTEN__)
#include <semaphore.h>  // Required for: sem_t, sem_init(), sem_post(), sem_wait()

#include <atomic>  // Required for: std::atomic
#include <cerrno>  // Required for: errno, EINTR
#include <chrono>  // Required for: std::chrono::milliseconds
#include <thread>  // Required for: std::thread, std::this_thread::yield(), std::this_thread::sleep_for()
#endif

#include <cstdint>  // Required for: uint8_t

namespace orrery::mixing {

// A call that takes raylib's audio lock, which the device's thread holds while it mixes
struct command {
    enum kind : uint8_t {
        PLAY,
        STOP,
        PAUSE,
        RESUME,
        VOLUME,
        MUSICPLAY,
        MUSICSTOP,
        MUSICPAUSE,
        MUSICRESUME,
        MUSICVOLUME,
        FEED
    };
    kind what = PLAY;
    Sound sound{};
    Music music{};
    float volume = 1, pitch = 1, pan = 0;
};

inline void apply(const command& c) {
    switch (c.what) {
        case command::PLAY:
            SetSoundVolume(c.sound, c.volume);
            SetSoundPitch(c.sound, c.pitch);
            SetSoundPan(c.sound, c.pan);
            PlaySound(c.sound);
            break;
        case command::STOP:
            StopSound(c.sound);
            break;
        case command::PAUSE:
            PauseSound(c.sound);
            break;
        case command::RESUME:
            ResumeSound(c.sound);
            break;
        case command::VOLUME:
            SetSoundVolume(c.sound, c.volume);
            break;
        case command::MUSICPLAY:
            SetMusicVolume(c.music, c.volume);
            PlayMusicStream(c.music);
            break;
        case command::MUSICSTOP:
            StopMusicStream(c.music);
            break;
        case command::MUSICPAUSE:
            PauseMusicStream(c.music);
            break;
        case command::MUSICRESUME:
            ResumeMusicStream(c.music);
            break;
        case command::MUSICVOLUME:
            SetMusicVolume(c.music, c.volume);
            break;
        case command::FEED:
            UpdateMusicStream(c.music);
            break;
    }
}

// The mixer's hand: every call that takes raylib's audio lock is handed to a thread of its
// own through a ring that neither side locks, so a frame never waits while the device's
// thread mixes (3.9 ms at worst, measured). The ring keeps the calls' order; what must see
// them all made first (freeing a sound) waits for the hand. A browser has no threads here:
// each call is made at once, and its audio has no lock to wait on
class hand {
public:
#if defined(__EMSCRIPTEN__)
    void start() {}
    void stop() {}
    void give(const command& c) { apply(c); }
    void wait() {}
#else
    hand() { (void)sem_init(&wake, 0, 0); }
    ~hand() {
        stop();
        (void)sem_destroy(&wake);
    }
    hand(const hand&) = delete;
    hand& operator=(const hand&) = delete;
    void start() {
        if (worker.joinable()) return;
        quitting = false;
        worker = std::thread([this] { run(); });
    }
    void stop() {
        if (!worker.joinable()) return;
        quitting = true;
        (void)sem_post(&wake);
        worker.join();
    }
    void give(const command& c) {
        if (!worker.joinable()) return apply(c);
        const uint32_t g = given.load(std::memory_order_relaxed);
        // Full only if the hand has been held up for a thousand calls: it catches up
        while (g - applied.load(std::memory_order_acquire) >= SIZE) std::this_thread::yield();
        ring[g % SIZE] = c;
        given.store(g + 1);
        // No system call while the hand is about: waking a thread can hand it the frame's core
        if (asleep.load()) (void)sem_post(&wake);
    }
    // Until every call given has been made
    void wait() {
        while (applied.load(std::memory_order_acquire) != given.load(std::memory_order_relaxed))
            std::this_thread::yield();
    }

private:
    static constexpr uint32_t SIZE = 1024;
    // The hand looks at the ring each millisecond while calls come, and sleeps until the next
    // one once none has come for a tenth of a second
    static constexpr auto LOOK = std::chrono::milliseconds(1);
    static constexpr int LOOKS = 100;
    command ring[SIZE];
    std::atomic<uint32_t> given{0}, applied{0};
    std::atomic<bool> quitting{false}, asleep{false};
    sem_t wake{};  // Posted only to wake the hand from its long sleep, or to end it
    std::thread worker;

    void run() {
        for (int idle = 0;;) {
            const uint32_t g = given.load(std::memory_order_acquire);
            uint32_t a = applied.load(std::memory_order_relaxed);
            idle = a == g ? idle + 1 : 0;
            for (; a != g; a++) {
                apply(ring[a % SIZE]);
                applied.store(a + 1, std::memory_order_release);
            }
            if (quitting) return;
            if (idle < LOOKS) {
                std::this_thread::sleep_for(LOOK);
                continue;
            }
            // Sequentially consistent with give(): a call given as the hand falls asleep is seen
            // by the one or posted by the other
            asleep.store(true);
            if (given.load() == applied.load(std::memory_order_relaxed) && !quitting) {
                while (sem_wait(&wake) != 0 && errno == EINTR) {
                }
            }
            asleep.store(false);
            idle = 0;
        }
    }
#endif
};

}  // namespace orrery::mixing

#endif  // ORRERY_ASSETS_HAND_H
