// orrery example: ticks - a fixed number of simulation steps a second, whatever the frame
// rate, with a marker drawn between them
//
//   --fps N       raylib's frame target; 0 for none (default: the monitor's, or 60)
//   --tickrate N  ticks per second (default 60)
//   --seconds N   stop after N seconds
//   --report      at exit, print one line: ticks T dropped D seconds S (S: the time from
//                 the schedule's start, when its first tick fell due, to its last call;
//                 T + D ticks fell due over it, the first at its very start)
#include <chrono>
#include <cstdio>
#include <orrery/format>
#include <orrery/scenes/node2d>
#include <orrery/scenes/scene>

#include "example.h"

crier::ErrorLevel crier::level(2);

// Crosses the window at a fixed speed in whole ticks; drawn where it stands between the
// last tick and the next, so it glides at any frame rate: the running program says how long a
// tick is and how far between two the frame is
struct marker : orrery::nodes::colored {
    float from = 0;  // Where the last tick started it
    using colored::colored;

    void tick() override {
        const orrery::program* app = orrery::program::running();
        const float step = 120 * static_cast<float>(app->tickseconds());  // 120 pixels a second
        from = pos.x;
        pos.x += step;
        if (pos.x > 320) from = pos.x = -size.x;  // Round again, without gliding back
    }
    void draw() override {
        const orrery::program* app = orrery::program::running();
        const float x = from + (pos.x - from) * static_cast<float>(app->tickalpha());
        DrawRectangle(orrery::nodes::toint(x), orrery::nodes::toint(pos.y), orrery::nodes::toint(size.x),
                      orrery::nodes::toint(size.y), c);
    }
};

// A text node that counts the ticks and frames it is given
struct counter : orrery::nodes::text {
    using text::text;
    long ticks = 0, frames = 0;
    void tick() override {
        ticks++;
        orrery::format(content, "ticks: %ld\nframes: %ld", ticks, frames);
        text::tick();
    }
    void draw() override {
        frames++;
        text::draw();
    }
};

class ticks : public orrery::program {
public:
    orrery::scene s;
    long seconds = -1;  // Negative: no limit
    bool report = false;
    uint64_t ran = 0;
    bool started = false;
    std::chrono::steady_clock::time_point first, last;  // The schedule's first call and its last

    const char* CONF() override { return "ticks.tdf"; }
    void boot() override {
        InitWindow(320, 160, "orrery: ticks");
        const int monitor = GetMonitorRefreshRate(GetCurrentMonitor());
        SetTargetFPS(monitor > 0 ? monitor : 60);  // --fps may set another once boot is done
        s.clear = Color{30, 30, 30, 255};
        s.nodes = {&glide, &count};
        s.boot();
    }
    // Every tick that fell due since the last frame, however many: a slow frame runs two,
    // a fast one none. The time is read right before the schedule reads its counter, so the
    // report's ticks and seconds cover one span
    void tick() override {
        last = std::chrono::steady_clock::now();
        if (!started) first = last;
        started = true;
        const int32_t due = dueticks();
        ran += uint64_t(due);
        for (int32_t n = 0; n < due; n++) s.tick();
    }
    void draw() override {
        s.draw();
        if (seconds >= 0 && last - first >= std::chrono::seconds(seconds)) quit = true;
    }
    // The report is printed here rather than after run() returns: in a browser run()
    // never returns, and this is the last the program does
    void exit() override {
        s.exit();
        if (!report) return;
        const double elapsed = std::chrono::duration<double>(last - first).count();
        std::printf("ticks %llu dropped %llu seconds %.3f\n", static_cast<unsigned long long>(ran),
                    static_cast<unsigned long long>(droppedticks), elapsed);
    }

private:
    marker glide{Color{250, 200, 60, 255}, 0, 110, 20, 20};
    counter count{nullptr, orrery::DEFAULT, 40, 40, 0, 0, 20, "ticks: 0\nframes: 0"};
};

int main(int argc, char** argv) {
    const example::options o = example::parse(argc, argv, {"--tickrate N", "--seconds N", "--report"});
    ticks app;
    app.tickrate = int32_t(o.number("--tickrate", 60, 1));
    app.seconds = o.number("--seconds", -1);
    app.report = o.has("--report");
    return example::run(app, o);
}
