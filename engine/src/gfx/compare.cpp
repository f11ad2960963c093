// orrery: images compared channel by channel, and the difference drawn for a person to see
#include <orrery/compare>

#include <cstdio>   // Required for: std::snprintf()
#include <cstdlib>  // Required for: std::abs()

namespace {

constexpr Color DIFFERS{255, 0, 0, 255};

// A copy in 8-bit RGBA, whatever the image was; the caller unloads it
Image rgba(const Image& from) {
    Image copy = ImageCopy(from);
    if (copy.data != nullptr && copy.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8)
        ImageFormat(&copy, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    return copy;
}

}  // namespace

// A fault takes the place of the counts, which mean nothing when no pixels were compared. The
// buffer cuts a longer line short, but the diff path is appended to the string afterwards and so
// is kept whole.
std::string orrery::comparison::describe() const {
    char line[256];
    if (!fault.empty()) {
        (void)std::snprintf(line, sizeof line, "cannot compare: %s", fault.c_str());
    } else {
        (void)std::snprintf(line, sizeof line,
                            "%s: %lld pixels past a tolerance of %d (the worst by %d), %lld allowed",
                            matches ? "match" : "differ", static_cast<long long>(differing), tolerance, worst,
                            static_cast<long long>(pixels));
    }
    std::string s = line;
    if (!diff.empty()) s += "; the difference in " + diff;
    return s;
}

// Faults return before any copy is made, so those paths have nothing to unload. Otherwise the
// golden's copy is compared and painted over in one pass, becoming the difference image.
orrery::comparison orrery::compare(const Image& frame, const Image& golden, int32_t tolerance, int64_t pixels,
                                   const std::string& diff) {
    comparison c;
    c.tolerance = tolerance;
    c.pixels = pixels;
    if (frame.data == nullptr || golden.data == nullptr) {
        c.fault = "an image with no pixels";
        c.unreadable = true;
        return c;
    }
    // The loop walks both buffers with one index taken from the frame's size, so unequal sizes
    // must stop here.
    if (frame.width != golden.width || frame.height != golden.height) {
        char sizes[96];
        (void)std::snprintf(sizes, sizeof sizes, "sizes differ, %dx%d and %dx%d", frame.width, frame.height,
                            golden.width, golden.height);
        c.fault = sizes;
        return c;
    }
    Image a = rgba(frame), b = rgba(golden);
    const auto* pa = static_cast<const unsigned char*>(a.data);
    auto* pb = static_cast<unsigned char*>(b.data);
    // Widened before the multiply, so the product is not computed in int.
    const int64_t count = int64_t(a.width) * a.height;
    for (int64_t i = 0; i < count; i++) {
        int32_t most = 0;
        for (int32_t ch = 0; ch < 4; ch++) {
            const int32_t d = std::abs(int32_t(pa[i * 4 + ch]) - int32_t(pb[i * 4 + ch]));
            // A pixel differs by its largest channel, not the sum: channels off by 3, 10, 0 and 2
            // give 10.
            if (d > most) most = d;
        }
        // Taken from pixels within tolerance too, so a match can still report a worst above zero.
        if (most > c.worst) c.worst = most;
        // Painting overwrites the golden's pixel, which is safe only after its four channels have
        // been read above.
        unsigned char* out = pb + i * 4;
        if (most > tolerance) {
            c.differing++;
            out[0] = DIFFERS.r, out[1] = DIFFERS.g, out[2] = DIFFERS.b, out[3] = DIFFERS.a;
        } else {
            // The golden image faint and grey beneath, so the red shows where it falls
            const auto grey = static_cast<unsigned char>((out[0] * 3 + out[1] * 6 + out[2]) / 30 + 170);
            // The grey runs from 170 for black to 255 for white (2550 / 30 + 170).
            out[0] = out[1] = out[2] = grey;
            out[3] = 255;
        }
    }
    c.matches = c.differing <= pixels;
    // The path is recorded only once the export succeeds, so describe() never names an image that
    // was not written.
    if (!c.matches && !diff.empty() && ExportImage(b, diff.c_str())) c.diff = diff;
    UnloadImage(a);
    UnloadImage(b);
    return c;
}

orrery::comparison orrery::compare(const std::string& frame, const std::string& golden, int32_t tolerance,
                                   int64_t pixels, const std::string& diff) {
    Image a = LoadImage(frame.c_str()), b = LoadImage(golden.c_str());
    comparison c;
    if (a.data == nullptr || b.data == nullptr) {
        c.tolerance = tolerance;
        c.pixels = pixels;
        // When neither file loads, the frame is the one named.
        c.fault = "cannot read " + (a.data == nullptr ? frame : golden);
        c.unreadable = true;
    } else {
        // This replaces the whole of c, tolerance and pixels included, so only the branch above
        // sets them by hand.
        c = compare(a, b, tolerance, pixels, diff);
    }
    UnloadImage(a);
    UnloadImage(b);
    return c;
}
