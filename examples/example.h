// What every example shares: its two options and the main loop that honours them
//
//   --frames N        stop after N frames (default: run until the window closes)
//   --screenshot FILE save the last frame drawn as a PNG
#ifndef ORRERY_EXAMPLE_H
#define ORRERY_EXAMPLE_H

#include <raylib.h>  // Required for: WindowShouldClose(), LoadImageFromScreen(), ExportImage()
#include <rlgl.h>    // Required for: rlDrawRenderBatchActive()

#include <cstdio>
#include <cstdlib>
#include <orrery/program>
#include <orrery/scenes/nodes>
#include <string>

namespace example {

struct options {
    long frames = -1;        // Negative: until the window closes
    std::string screenshot;  // Empty: none
    std::string font;        // Only the text example reads it
};

// Exits with status 2 and a one-line usage on anything it does not know
inline options parse(int argc, char** argv, bool takesfont = false) {
    options o;
    if (takesfont) o.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    auto usage = [&] {
        std::fprintf(stderr, "usage: %s [--frames N] [--screenshot FILE]%s\n", argv[0],
                     takesfont ? " [--font FILE]" : "");
        std::exit(2);
    };
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) usage();
        const char* value = argv[++i];
        if (arg == "--frames") {
            char* end = nullptr;
            o.frames = std::strtol(value, &end, 10);
            if (*value == '\0' || *end != '\0' || o.frames < 0) usage();
        } else if (arg == "--screenshot") {
            o.screenshot = value;
        } else if (arg == "--font" && takesfont) {
            o.font = value;
        } else {
            usage();
        }
    }
    return o;
}

// Put last in a scene: when armed, saves the frame being drawn, just before it ends
struct capture : orrery::nodes::node {
    std::string file;
    bool armed = false;

    void boot() override {}
    void tick() override {}
    void exit() override {}
    void draw() override {
        if (!armed || file.empty()) return;
        rlDrawRenderBatchActive();
        Image frame = LoadImageFromScreen();
        ExportImage(frame, file.c_str());
        UnloadImage(frame);
    }
};

// The usual loop: boot, then tick and draw until the window closes or the frames run out, then exit
inline int run(orrery::program& app, capture& shot, const options& o) {
    shot.file = o.screenshot;
    app.boot();
    for (long frame = 0; !WindowShouldClose() && (o.frames < 0 || frame < o.frames); frame++) {
        shot.armed = frame + 1 == o.frames;
        app.tick();
        app.draw();
    }
    app.exit();
    return 0;
}

}  // namespace example

#endif  // ORRERY_EXAMPLE_H
