// What every example shares: its options, a node that saves the last frame, and the run
//
//   --frames N        stop after N frames (default: run until the window closes)
//   --screenshot FILE save the last frame drawn as a PNG
// and whatever options the example itself takes. raylib's own log goes to standard
// error, so what an example prints on standard output is its own.
#ifndef ORRERY_EXAMPLE_H
#define ORRERY_EXAMPLE_H

#include <raylib.h>  // Required for: LoadImageFromScreen(), ExportImage(), SetTraceLogCallback()
#include <rlgl.h>    // Required for: rlDrawRenderBatchActive()

#include <crier/term>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <orrery/input>
#include <orrery/loop>
#include <orrery/program>
#include <orrery/scenes/node2d>
#include <string>
#include <utility>
#include <vector>

namespace example {

class options {
public:
    long frames = -1;        // Negative: until the window closes
    std::string screenshot;  // Empty: none

    // Whether a flag was given, and the value of an option (or the fallback)
    bool has(const std::string& name) const { return find(name) != nullptr; }
    std::string text(const std::string& name, std::string fallback) const {
        const std::string* v = find(name);
        return v != nullptr ? *v : std::move(fallback);
    }
    // A whole number of at least `least`; anything else is a usage error
    long number(const std::string& name, long fallback, long least = 0) const {
        const std::string* v = find(name);
        if (v == nullptr) return fallback;
        char* end = nullptr;
        const long n = std::strtol(v->c_str(), &end, 10);
        if (v->empty() || *end != '\0' || n < least) usage();
        return n;
    }

    // Exits with status 2 and a one-line usage
    [[noreturn]] void usage() const {
        std::fprintf(stderr, "usage: %s [--frames N] [--screenshot FILE]%s\n", program.c_str(),
                     extras.c_str());
        std::exit(2);
    }

private:
    std::string program, extras;
    std::vector<std::pair<std::string, std::string>> given;
    friend options parse(int, char**, std::initializer_list<const char*>);

    const std::string* find(const std::string& name) const {
        for (const auto& [key, value] : given)
            if (key == name) return &value;
        return nullptr;
    }
};

// raylib's lines name files as given: escaped, a name cannot reach the terminal as commands
inline void tostderr(int level, const char* format, va_list args) {
    static const char* const names[] = {"", "TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL", ""};
    char line[1024];
    (void)std::vsnprintf(line, sizeof line, format, args);
    std::fprintf(stderr, "%s: %s\n", names[level >= 0 && level < 8 ? level : 0],
                 crier::printable(line).c_str());
}

// `takes` lists the example's own options as its usage shows them: "--fps N" takes a
// value, "--report" is a flag
inline options parse(int argc, char** argv, std::initializer_list<const char*> takes = {}) {
    SetTraceLogCallback(tostderr);
    options o;
    o.program = argv[0];
    for (const char* t : takes) o.extras += std::string(" [") + t + "]";
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        bool known = arg == "--frames" || arg == "--screenshot", valued = known;
        for (const char* t : takes) {
            const std::string spec = t, name = spec.substr(0, spec.find(' '));
            if (name != arg) continue;
            known = true;
            valued = name.size() != spec.size();
        }
        if (!known || (valued && i + 1 >= argc)) o.usage();
        o.given.emplace_back(arg, valued ? argv[++i] : "");
    }
    o.frames = o.number("--frames", -1);
    o.screenshot = o.text("--screenshot", "");
    return o;
}

// Put last in a scene: counts frames, saves the last one as it is drawn, just before it
// ends, and then asks the program to stop
struct capture : orrery::nodes::node {
    std::string file;
    long frames = -1;  // Negative: no limit
    orrery::program* app = nullptr;

    void boot() override {}
    void tick() override {}
    void exit() override {}
    void draw() override {
        if (frames < 0) return;
        if (--frames > 0) return;
        if (!file.empty()) {
            rlDrawRenderBatchActive();
            Image frame = LoadImageFromScreen();
            ExportImage(frame, file.c_str());
            UnloadImage(frame);
        }
        app->quit = true;
    }
};

// Clicks a widget at its middle once its scene has been ticked `after` times, as a player's
// click would come: seen by the next tick. A game's autoplay presses its Start with it
struct autoclick : orrery::nodes::node {
    const orrery::nodes::rect* target = nullptr;
    int32_t after = 1;
    int32_t ticks = 0;

    void boot() override {}
    void tick() override {
        if (target == nullptr || ++ticks != after) return;
        const Rectangle r = target->bounds();
        const Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
        orrery::input::onbutton(MOUSE_BUTTON_LEFT, true, at);
        orrery::input::onbutton(MOUSE_BUTTON_LEFT, false, at);
    }
    void draw() override {}
    void exit() override {}
};

// A line with one number into a text's content, without allocating once it has grown
template <typename T>
void show(std::string& into, const char* format, T value) {
    char line[64];
    (void)std::snprintf(line, sizeof line, format, value);
    into.assign(line);
}

// A game's --log: when `on`, a line on standard output, flushed at once
template <typename... T>
void say(bool on, const char* format, T... values) {
    if (!on) return;
    if constexpr (sizeof...(values) == 0) {
        (void)std::fputs(format, stdout);  // A line with no values is no format
    } else {
        (void)std::printf(format, values...);
    }
    (void)std::putchar('\n');
    (void)std::fflush(stdout);
}

inline int run(orrery::program& app, capture& shot, const options& o) {
    shot.file = o.screenshot;
    shot.frames = o.frames;
    shot.app = &app;
    app.quit = o.frames == 0;
    return orrery::run(app);
}

}  // namespace example

#endif  // ORRERY_EXAMPLE_H
