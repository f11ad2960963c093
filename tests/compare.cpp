// Frames held against golden images: identical, within the tolerance, beyond it with the
// difference image written, two sizes; the same through orrery-compare's exit status
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <orrery/compare>
#include <string>

#include <gtest/gtest.h>

#include "tempfolder.h"

namespace {

// The folder is made at the first call and kept to the program's end, so the tests share it and
// each file in it needs a name of its own.
std::string folder() {
    static const tempfolder dir("orrery-compare");
    return dir.path;
}

// Three unequal channels: a pixel of BASE left as it was can't pass for grey when the difference
// image is checked.
constexpr Color BASE{40, 80, 120, 255};

// A 32 x 24 image of BASE with `count` pixels along the top row changed by `by` in green
Image changed(int32_t count, int32_t by) {
    // The caller owns the image returned and unloads it. The green channel must stay a byte: 80
    // plus `by` may not pass 255, or the cast wraps round.
    Image im = GenImageColor(32, 24, BASE);
    for (int32_t x = 0; x < count; x++)
        ImageDrawPixel(&im, x, 0, Color{BASE.r, static_cast<unsigned char>(BASE.g + by), BASE.b, BASE.a});
    return im;
}

struct comparecase {
    const char* name;
    int32_t count, by;  // The changed pixels and how far
    int32_t tolerance;  // Per channel
    int64_t pixels;     // Allowed past it
    bool matches;
    // Pixels past the tolerance, not pixels changed: five changed by 3 under a tolerance of 3
    // count as 0, changed by 4 as 5.
    int64_t differing;
};

// Each name also becomes the file name of the case's difference image, so names must be unique and
// hold no slash.
const comparecase CASES[] = {
    {"identical", 0, 0, 0, 0, true, 0},
    {"within the tolerance", 5, 3, 3, 0, true, 0},
    {"past the tolerance, fewer pixels than allowed", 5, 4, 3, 5, true, 5},
    {"past the tolerance, more pixels than allowed", 6, 4, 3, 5, false, 6},
    {"past no tolerance", 1, 1, 0, 0, false, 1},
};

TEST(compare, atableofframesagainstagoldenimage) {
    const Image golden = changed(0, 0);
    for (const comparecase& c : CASES) {
        Image frame = changed(c.count, c.by);
        const std::string diff = folder() + "/" + c.name + ".png";
        const orrery::comparison r = orrery::compare(frame, golden, c.tolerance, c.pixels, diff);
        UnloadImage(frame);
        EXPECT_EQ(bool(r), c.matches) << c.name << ": " << r.describe();
        EXPECT_EQ(r.differing, c.differing) << c.name;
        // The worst difference is reported even within the tolerance: the second case matches and
        // still gives 3.
        EXPECT_EQ(r.worst, c.by) << c.name;
        EXPECT_TRUE(r.fault.empty()) << c.name;
        // The difference image only of a failure: each differing pixel red, the rest grey
        FILE* f = std::fopen(diff.c_str(), "rb");
        EXPECT_EQ(f != nullptr, !c.matches) << c.name << ": " << r.describe();
        if (f != nullptr) std::fclose(f);
        // A match leaves no image to load, so the pixel checks below are for failures alone.
        if (c.matches) continue;
        EXPECT_EQ(r.diff, diff);
        EXPECT_NE(r.describe().find(diff), std::string::npos);
        Image d = LoadImage(diff.c_str());
        ASSERT_EQ(d.width, 32) << c.name;
        int64_t red = 0;
        for (int32_t y = 0; y < d.height; y++)
            for (int32_t x = 0; x < d.width; x++) {
                const Color p = GetImageColor(d, x, y);
                const bool isred = p.r == 255 && p.g == 0 && p.b == 0;
                red += isred;
                // The changed pixels are the first `count` of the top row. This holds for a
                // failing case only if `by` is past its tolerance, as 4 is past 3.
                EXPECT_EQ(isred, y == 0 && x < c.count) << c.name << " at " << x << "," << y;
                if (!isred) {
                    EXPECT_TRUE(p.r == p.g && p.g == p.b) << c.name << " at " << x << "," << y;
                }
            }
        EXPECT_EQ(red, c.differing) << c.name;
        UnloadImage(d);
    }
    UnloadImage(golden);
}

TEST(compare, imagesoftwosizesnevermatch) {
    // Both hold 768 pixels, so a comparison of pixel counts alone would not tell them apart.
    const Image a = GenImageColor(32, 24, BASE), b = GenImageColor(24, 32, BASE);
    // A tolerance of 255 and a million pixels allowed would let any colours through, which leaves
    // the size as the one reason to fail.
    const orrery::comparison r = orrery::compare(a, b, 255, 1 << 20, folder() + "/sizes.png");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.fault, "sizes differ, 32x24 and 24x32");
    EXPECT_TRUE(r.diff.empty());
    UnloadImage(a);
    UnloadImage(b);
}

// What a shell script sees: the exit status and the one line
int command(const std::string& args, std::string& said) {
    // The arguments reach the shell unquoted, so a path with a space in it would split in two.
    // Standard error joins the pipe, so usage and error lines are read as well.
    FILE* p = popen((std::string(ORRERY_COMPARECOMMAND) + " " + args + " 2>&1").c_str(), "r");
    said.clear();
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) said += buffer;
    // The output is read to its end before this waits for the command. A command that did not exit
    // by itself gives -1, which no case expects.
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(compare, thecommandsexitstatus) {
    const std::string golden = folder() + "/golden.png", near = folder() + "/near.png",
                      far = folder() + "/far.png", diff = folder() + "/command-diff.png";
    Image g = changed(0, 0), n = changed(3, 2), f = changed(3, 9);
    ASSERT_TRUE(ExportImage(g, golden.c_str()));
    ASSERT_TRUE(ExportImage(n, near.c_str()));
    ASSERT_TRUE(ExportImage(f, far.c_str()));
    UnloadImage(g);
    UnloadImage(n);
    UnloadImage(f);
    struct run {
        std::string args;
        int status;
        const char* says;
    };
    // Status 0 is a match, 1 a difference, 2 a comparison that could not be made or bad arguments.
    // The far image has 3 pixels off by 9: with 2 allowed it differs, with 3 allowed it matches.
    const run runs[] = {
        {golden + " " + golden, 0, "match: 0 pixels"},
        {near + " " + golden + " --tolerance 2", 0, "match: 0 pixels past a tolerance of 2"},
        {far + " " + golden + " --tolerance 2 --pixels 2 --diff " + diff, 1,
         "differ: 3 pixels past a tolerance of 2 (the worst by 9), 2 allowed; the difference in"},
        {far + " " + golden + " --pixels 3", 0, "match: 3 pixels"},
        {golden + " " + folder() + "/none.png", 2, "cannot compare: cannot read"},
        {golden, 2, "usage: orrery-compare"},
        {golden + " " + golden + " --tolerance 256", 2, "usage: orrery-compare"},
        {golden + " " + golden + " --pixels -1", 2, "usage: orrery-compare"},
        {golden + " " + golden + " --bright", 2, "usage: orrery-compare"},
    };
    for (const run& r : runs) {
        std::string said;
        EXPECT_EQ(command(r.args, said), r.status) << r.args << ": " << said;
        EXPECT_NE(said.find(r.says), std::string::npos) << r.args << ": " << said;
    }
    // Written by the third run, the one given --diff, so this must come after the loop.
    Image d = LoadImage(diff.c_str());
    EXPECT_EQ(d.width, 32) << "the difference image written";
    UnloadImage(d);
}

}  // namespace
