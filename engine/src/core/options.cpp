// orrery: the shared command line, and the frame-end hook that counts frames and takes the screenshot
#include <orrery/options>

#include <raylib.h>  // Required for: LoadImageFromScreen(), ExportImage(), UnloadImage(), SetTraceLogCallback()
#include <rlgl.h>    // Required for: rlDrawRenderBatchActive()

#include <unistd.h>  // Required for: close()

#include <cerrno>         // Required for: errno
#include <crier/term>     // Required for: crier::printable()
#include <cstdarg>        // Required for: va_list
#include <cstddef>        // Required for: size_t, std::ptrdiff_t
#include <cstdio>         // Required for: std::fprintf(), std::vsnprintf()
#include <cstdlib>        // Required for: std::exit(), std::strtol(), std::strtoull()
#include <cstring>        // Required for: std::strerror()
#include <orrery/assets>  // Required for: orrery::assets::watchall()
#include <orrery/clock>   // Required for: orrery::counter()
#include <orrery/loop>    // Required for: orrery::run()
#include <orrery/replay>  // Required for: orrery::replay::record(), play(), length(), ...

#include "base/files.h"  // Required for: orrery::files::openwrite()

namespace {

constexpr long MOSTFAST = 1000000;  // Ticks to a frame: more draws no less, and past it is a mistake

// raylib's lines name files as given: escaped, a name cannot reach the terminal as commands
void tostderr(int level, const char* format, va_list args) {
    static const char* const names[] = {"", "TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL", ""};
    char line[1024];
    (void)std::vsnprintf(line, sizeof line, format, args);
    (void)std::fprintf(stderr, "%s: %s\n", names[level >= 0 && level < 8 ? level : 0],
                       crier::printable(line).c_str());
}

// 0 to 2^64 - 1 in decimal, the whole text
bool seedof(const std::string& text, uint64_t& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// "frame:N" or "tick:N", N at least 1
bool momentof(const std::string& text, orrery::shotmoment& at, uint64_t& n) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = text.substr(0, colon);
    if (kind != "frame" && kind != "tick") return false;
    at = kind == "frame" ? orrery::shotmoment::ATFRAME : orrery::shotmoment::ATTICK;
    return seedof(text.substr(colon + 1), n) && n > 0;
}

[[noreturn]] void refuse(const std::string& program, const std::string& why) {
    (void)std::fprintf(stderr, "%s: %s\n", crier::printable(program).c_str(), crier::printable(why).c_str());
    std::exit(2);
}

}  // namespace

void orrery::capture::endframe() {
    if (++drawn == 1) started = counter();
    const bool last = frames >= 0 && drawn >= frames;
    // Counted as the recording counted them, the latch's: a program may tick with no pacing
    const bool ended = replay::replaying() && replay::ticks() >= replay::length();
    const bool now = at == shotmoment::ATFRAME  ? uint64_t(drawn) == moment
                     : at == shotmoment::ATTICK ? app->tickcount >= moment
                                                : last || ended;
    if (now && !taken && !file.empty()) {
        // Made and checked first: raylib would wait on a FIFO, and writes a device as a file
        const char* why = nullptr;
        const int fd = files::openwrite(file, why);
        if (fd >= 0) close(fd);
        if (why == nullptr) {
            rlDrawRenderBatchActive();
            Image shot = LoadImageFromScreen();
            errno = 0;
            if (!ExportImage(shot, file.c_str())) why = errno != 0 ? std::strerror(errno) : "not written";
            UnloadImage(shot);
        }
        if (why != nullptr) failed = why;
        taken = true;
    }
    // The ticks held back for the screenshot run from the next frame on
    if (at == shotmoment::ATTICK && app->tickcount >= moment)
        app->ticklimit = replay::replaying() ? replay::length() : UINT64_MAX;
    if (!last && !ended) return;
    // A game that quits on the replay's last tick has played it all too
    if (ended) {
        const double seconds = double(counter() - started) / double(int64_t(CPUCLOCK));
        (void)std::fprintf(stderr, "replay: %llu ticks in %.3f s, %ld frames drawn\n",
                           static_cast<unsigned long long>(replay::ticks()), seconds, drawn);
    }
    app->quit = true;
}

std::string orrery::options::text(const std::string& option, std::string fallback) const {
    const std::string* v = find(option);
    if (v == nullptr) return fallback;
    return *v;
}

long orrery::options::number(const std::string& option, long fallback, long least) const {
    const std::string* v = find(option);
    if (v == nullptr) return fallback;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(v->c_str(), &end, 10);
    if (v->empty() || *end != '\0' || errno != 0 || n < least) usage();
    return n;
}

void orrery::options::usage() const {
    (void)std::fprintf(stderr,
                       "usage: %s [--frames N] [--screenshot FILE [--at frame:N|tick:N]] [--seed N] "
                       "[--record FILE | --replay FILE [--fast N]] [--fps N] [--watch] [--log[=FILE]]%s\n",
                       crier::printable(name).c_str(), extras.c_str());
    std::exit(2);
}

const std::string* orrery::options::find(const std::string& option) const {
    for (const auto& [key, value] : given)
        if (key == option) return &value;
    return nullptr;
}

orrery::options orrery::options::parse(int argc, char** argv, std::initializer_list<const char*> takes) {
    SetTraceLogCallback(tostderr);
    options o;
    o.name = argc > 0 ? argv[0] : "program";
    // A program that lists a shared flag as its own (as --log was before it was shared) shows it once
    for (const char* t : takes) {
        if (std::string(t) != "--log" && std::string(t) != "--watch") o.extras += std::string(" [") + t + "]";
    }
    static const char* const SHARED[] = {"--frames", "--screenshot", "--at",   "--seed",
                                         "--record", "--replay",     "--fast", "--fps"};
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        // The shared flags, --log with its file after an equals sign
        if (arg == "--watch" || arg == "--log" || arg.rfind("--log=", 0) == 0) {
            const size_t equals = arg.find('=');
            if (equals != std::string::npos && equals + 1 == arg.size()) o.usage();
            o.given.emplace_back(arg.substr(0, equals),
                                 equals == std::string::npos ? "" : arg.substr(equals + 1));
            continue;
        }
        bool known = false, valued = false;
        for (const char* s : SHARED) known = valued = known || arg == s;
        for (const char* t : takes) {
            const std::string listed = t, option = listed.substr(0, listed.find(' '));
            if (option != arg) continue;
            known = true;
            valued = option.size() != listed.size();
        }
        if (!known || (valued && i + 1 >= argc)) o.usage();
        o.given.emplace_back(arg, valued ? argv[++i] : "");
    }
    o.frames = o.number("--frames", -1);
    o.screenshot = o.text("--screenshot", "");
    o.recordto = o.text("--record", "");
    o.replayfrom = o.text("--replay", "");
    const long fast = o.number("--fast", 0, 1);
    if (fast > MOSTFAST) o.usage();
    o.fast = static_cast<int32_t>(fast);
    const long fps = o.number("--fps", -1);
    if (fps > MAXFPS) o.usage();
    o.fps = static_cast<int32_t>(fps);
    const bool replaying = o.has("--replay");
    if ((o.has("--at") && !momentof(o.text("--at", ""), o.at, o.moment)) ||
        (o.has("--at") && o.screenshot.empty()) || (o.has("--fast") && !replaying) ||
        (replaying && (o.has("--record") || o.has("--seed"))) ||
        (o.has("--seed") && !seedof(o.text("--seed", ""), o.seed)) || (replaying && o.replayfrom.empty()) ||
        (o.has("--record") && o.recordto.empty()))
        o.usage();
    if (replaying) {
        const std::string why = replay::play(o.replayfrom);
        if (!why.empty()) refuse(o.name, why);
        o.seed = replay::seed();
    } else if (!o.has("--seed")) {
        o.seed = counter();
    }
    o.watch = o.has("--watch");
    o.logfile = o.text("--log", "");
    if (o.has("--log")) {
        const std::string why = logto(o.logfile);
        if (!why.empty()) refuse(o.name, why);
    }
    if (o.has("--record")) {
        const std::string why = replay::record(o.recordto, o.seed);
        if (!why.empty()) refuse(o.name, why);
    }
    return o;
}

int orrery::options::run(orrery::program& app) const {
    // One program runs at a time, and in a browser this never returns: the capture outlives it
    static capture shot;
    shot = capture{};
    return run(app, shot);
}

int orrery::options::run(orrery::program& app, capture& shot) const {
    shot.file = screenshot;
    shot.frames = frames;
    shot.at = at;
    shot.moment = moment;
    shot.app = &app;
    app.framecap = fps;
    if (watch) assets::watchall(true);
    app.quit = frames == 0;
    if (replay::replaying()) {
        app.ticklimit = replay::length();
        app.fastforward = fast;
    }
    if (at == shotmoment::ATTICK && moment < app.ticklimit) app.ticklimit = moment;
    const size_t hook = app.frameend.size();
    app.frameend.emplace_back([&shot] { shot.endframe(); });
    const int status = orrery::run(app);
    app.frameend.erase(app.frameend.begin() + static_cast<std::ptrdiff_t>(hook));
    if (status != 0) return status;
    if (!shot.failed.empty()) {
        (void)std::fprintf(stderr, "%s: cannot write the screenshot %s: %s\n", crier::printable(name).c_str(),
                           crier::printable(screenshot).c_str(), shot.failed.c_str());
        return 1;
    }
    // A recording cut short has said why already
    if (!recordto.empty() && !replay::fault().empty()) return 1;
    if (screenshot.empty() || shot.taken || frames == 0) return 0;
    (void)std::fprintf(stderr, "%s: no screenshot: its frame was never drawn\n",
                       crier::printable(name).c_str());
    // With no window there was no frame to draw, which a headless run has always been let pass
    return shot.drawn > 0 ? 1 : 0;
}
