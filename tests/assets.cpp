// The asset store: each file loaded once and freed once, and every bad file answered
// with one error line and the placeholder
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <crier/term>
#include <cstdio>
#include <fstream>
#include <orrery/assets>
#include <orrery/scenes/scene>
#include <orrery/scenes/sprite>
#include <string>
#include <vector>

#include "capture.h"
#include "tempfolder.h"
#include "truetype.h"
#include "window.h"

namespace {

const char* const FONTFILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A scratch directory of fixture files, gone with the test
class fixtures {
public:
    fixtures() { dir = maketempfolder("orrery-assets"); }
    ~fixtures() {
        for (const std::string& f : made) {
            chmod(f.c_str(), 0600);
            std::remove(f.c_str());
        }
        std::remove(dir.c_str());
    }
    fixtures(const fixtures&) = delete;
    fixtures& operator=(const fixtures&) = delete;

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        made.push_back(path);
        return path;
    }
    // A picture of one colour, w by h, in the format its name ends with
    std::string picture(const std::string& name, int w, int h, Color colour) {
        const std::string path = dir + "/" + name;
        Image im = GenImageColor(w, h, colour);
        ExportImage(im, path.c_str());
        UnloadImage(im);
        made.push_back(path);
        return path;
    }
    std::string subdir(const std::string& name) {
        const std::string path = dir + "/" + name;
        mkdir(path.c_str(), 0700);
        made.push_back(path);
        return path;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir;

private:
    std::vector<std::string> made;
};

// Root reads whatever the mode bits say; without these two capabilities, for this
// thread only, it is held to them like anyone else
class withoutdacoverride {
public:
    withoutdacoverride() {
        if (syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        __user_cap_header_struct h = header;
        active = syscall(SYS_capset, &h, lowered) == 0;
    }
    ~withoutdacoverride() {
        if (active) syscall(SYS_capset, &header, saved);
    }
    withoutdacoverride(const withoutdacoverride&) = delete;
    withoutdacoverride& operator=(const withoutdacoverride&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool active = false;
};

// The lines of `out` that report a file the store could not load
std::vector<std::string> faults(const std::string& out) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t nl = out.find('\n'); nl != std::string::npos; from = nl + 1, nl = out.find('\n', from)) {
        const std::string line = out.substr(from, nl - from);
        if (line.find("cannot load") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

struct badfile {
    const char* what;
    const char* kind;  // texture, image or font
    std::string (*make)(fixtures&);
    const char* reason;
    bool nowindow = false;
};

std::string missing(fixtures& f) { return f.dir + "/nothing.png"; }
std::string empty(fixtures& f) { return f.write("empty.png", ""); }
std::string truncatedpng(fixtures& f) {
    const std::string whole = fixtures::read(f.picture("whole.png", 32, 32, ORANGE));
    return f.write("cut.png", whole.substr(0, whole.size() / 2));
}
// The first half of a picture in another format: its header says more than is there
std::string truncatedbmp(fixtures& f) {
    const std::string whole = fixtures::read(f.picture("whole.bmp", 32, 32, ORANGE));
    return f.write("cut.bmp", whole.substr(0, whole.size() / 2));
}
std::string truncatedqoi(fixtures& f) {
    const std::string whole = fixtures::read(f.picture("whole.qoi", 32, 32, ORANGE));
    return f.write("cut.qoi", whole.substr(0, whole.size() / 2));
}
std::string truncatedfont(fixtures& f) {
    return f.write("cut.ttf", fixtures::read(FONTFILE).substr(0, 2000));
}
std::string prose(fixtures& f) { return f.write("notes.png", "these are not pixels\n"); }
std::string directory(fixtures& f) { return f.subdir("folder.png"); }
std::string unreadable(fixtures& f) {
    const std::string path = f.picture("locked.png", 4, 4, RED);
    chmod(path.c_str(), 0);
    return path;
}
std::string unreadablefont(fixtures& f) {
    const std::string path = f.write("locked.ttf", fixtures::read(FONTFILE));
    chmod(path.c_str(), 0);
    return path;
}
std::string goodpng(fixtures& f) { return f.picture("good.png", 4, 4, RED); }
std::string goodfont(fixtures&) { return FONTFILE; }
std::string pngasfont(fixtures& f) { return f.write("font.ttf", fixtures::read(goodpng(f))); }

// Larger than the store takes, and larger than memory: sparse, so it costs no disk
std::string sparse(fixtures& f, off_t size, const char* name) {
    const std::string path = f.write(name, "\x89PNG\r\n\x1a\n");
    if (truncate(path.c_str(), size) != 0) ADD_FAILURE() << "cannot make " << size << " bytes sparse";
    return path;
}
std::string terabyte(fixtures& f) { return sparse(f, off_t(1) << 40, "huge.png"); }
std::string justover(fixtures& f) { return sparse(f, orrery::MAXFILESIZE + 1, "over.ttf"); }
std::string overint(fixtures& f) { return sparse(f, (off_t(1) << 31) + 10, "over.bmp"); }

std::string le16(uint32_t v) { return {char(v), char(v >> 8)}; }
std::string le32(uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); }
// A BMP header of 24-bit pixels declaring w by h, followed by `pixels` bytes
std::string bmp(fixtures& f, int32_t w, int32_t h, size_t pixels) {
    const std::string info = le32(40) + le32(uint32_t(w)) + le32(uint32_t(h)) + le16(1) + le16(24) + le32(0) +
                             le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
    const std::string body = info + std::string(pixels, '\x7f');
    return f.write("declared" + std::to_string(w) + "x" + std::to_string(h) + ".bmp",
                   "BM" + le32(uint32_t(14 + body.size())) + le32(0) + le32(54) + body);
}
std::string bmphuge(fixtures& f) { return bmp(f, 23000, 23000, 0); }
std::string bmpnowidth(fixtures& f) { return bmp(f, 0, 226, 0); }
std::string bmpnoheight(fixtures& f) { return bmp(f, 93, 0, 0); }
std::string bmpempty(fixtures& f) { return bmp(f, 0, 0, 0); }
std::string bmpshort(fixtures& f) { return bmp(f, 100, 100, 10000); }  // 100 rows of 300 bytes wanted
// A QOI header declaring w by h, `ops` bytes of pixels, then the end marker
std::string qoi(fixtures& f, uint32_t w, uint32_t h, size_t ops) {
    const std::string body =
        "qoif" + truetype::u32(w) + truetype::u32(h) + std::string("\x04\x00", 2) + std::string(ops, '\xfd');
    return f.write("declared" + std::to_string(w) + "x" + std::to_string(h) + ".qoi",
                   body + std::string(7, '\0') + "\x01");
}
std::string qoihuge(fixtures& f) { return qoi(f, 20000, 19999, 0); }
std::string qoitall(fixtures& f) { return qoi(f, 1024, 327684, 2); }
std::string qoidense(fixtures& f) { return qoi(f, 1000, 1000, 2); }
// A PNG of 16000 by 16000 whose image data is a few bytes
std::string pngdense(fixtures& f) {
    std::string whole = fixtures::read(f.picture("small.png", 2, 2, RED));
    whole.replace(16, 8, truetype::u32(16000) + truetype::u32(16000));
    return f.write("dense.png", whole);
}

// Fonts raylib's TrueType parser or atlas code would read past, loop on or overflow with
std::string font(fixtures& f, truetype& t, const char* name) { return f.write(name, t.bytes()); }
std::string noascii(fixtures& f) {
    truetype t;
    t.first = t.last = 0x2600;  // A symbol font: its one glyph outside U+0020..U+007E, and no space
    t.space = false;
    return font(f, t, "symbols.ttf");
}
std::string cmappastend(fixtures& f) {
    truetype t;
    t.bytes();
    t.set("cmap", 8, truetype::u32(0x7ffffff0));
    return font(f, t, "cmap.ttf");
}
std::string unknowncmap(fixtures& f) {
    truetype t;
    t.bytes();
    t.set("cmap", 12, truetype::u16(2));
    return font(f, t, "format2.ttf");
}
std::string locapastend(fixtures& f) {
    truetype t;
    t.set("loca", 4, truetype::u16(0x7000));
    return font(f, t, "loca.ttf");
}
std::string nometrics(fixtures& f) {
    truetype t;
    t.set("hhea", 34, truetype::u16(0));
    return font(f, t, "hhea.ttf");
}
std::string moreglyphs(fixtures& f) {
    truetype t;
    t.set("maxp", 4, truetype::u16(40000));  // Past the end of loca and hmtx
    return font(f, t, "maxp.ttf");
}
std::string ofitself(fixtures& f) {
    truetype t;
    // Glyph 1 a composite of glyph 1, offsets in bytes
    const std::string composite = truetype::u16(0xffff) + truetype::u16(100) + truetype::u16(0) +
                                  truetype::u16(600) + truetype::u16(700) + truetype::u16(2 | 1) +
                                  truetype::u16(1) + truetype::u32(0);
    t.tables["glyf"] = composite;
    t.tables["loca"] = truetype::u16(0) + truetype::u16(0) + truetype::u16(9) + truetype::u16(9);
    return font(f, t, "recursive.ttf");
}
std::string outsidebox(fixtures& f) {
    truetype t;
    t.set("glyf", 6, truetype::u16(300));  // Declares 100..300 wide; its points reach 600
    return font(f, t, "box.ttf");
}
std::string hugeglyph(fixtures& f) {
    truetype t;
    t.set("hhea", 4, truetype::u16(1));  // One unit tall: at size 20 a unit is 20 pixels
    t.set("hhea", 6, truetype::u16(0));
    return font(f, t, "scale.ttf");
}

// Opens the window only once the rows that need none have run: under ctest each test has a
// process of its own, so they see a process that never had one
class badfiles : public windowed {
protected:
    static void SetUpTestSuite() {}
};

TEST_F(badfiles, eachgivesoneerrorlineandtheplaceholder) {
    const badfile cases[] = {
        {"no window yet", "texture", goodpng, "no window yet", true},
        {"no window yet", "font", goodfont, "no window yet", true},
        {"missing", "texture", missing, "no such file"},
        {"missing", "image", missing, "no such file"},
        {"missing", "font", missing, "no such file"},
        {"empty", "texture", empty, "empty"},
        {"empty", "font", empty, "empty"},
        {"truncated", "texture", truncatedpng, "truncated"},
        {"truncated", "image", truncatedpng, "truncated"},
        {"truncated BMP", "image", truncatedbmp, "truncated"},
        {"truncated QOI", "texture", truncatedqoi, "truncated"},
        {"truncated", "font", truncatedfont, "truncated"},
        {"not an image", "texture", prose, "not an image"},
        {"not an image", "image", prose, "not an image"},
        {"not a font", "font", pngasfont, "not a font"},
        {"a directory", "texture", directory, "a directory"},
        {"a directory", "font", directory, "a directory"},
        {"no read permission", "texture", unreadable, "no read permission"},
        {"no read permission", "font", unreadablefont, "no read permission"},
        {"a terabyte", "image", terabyte, "larger than the store takes"},
        {"a terabyte", "texture", terabyte, "larger than the store takes"},
        {"a terabyte", "font", terabyte, "larger than the store takes"},
        {"a byte over the most", "font", justover, "larger than the store takes"},
        {"past 2 GiB", "image", overint, "larger than the store takes"},
        {"BMP of 23000 x 23000 in 54 bytes", "image", bmphuge, "larger than the store decodes"},
        {"BMP of 23000 x 23000 in 54 bytes", "texture", bmphuge, "larger than the store decodes"},
        {"BMP of 0 x 226", "image", bmpnowidth, "no pixels"},
        {"BMP of 93 x 0", "image", bmpnoheight, "no pixels"},
        {"BMP of 0 x 0", "texture", bmpempty, "no pixels"},
        {"BMP short of its rows", "image", bmpshort, "more pixels than the file holds"},
        {"QOI of 20000 x 19999 in 22 bytes", "image", qoihuge, "larger than the store decodes"},
        {"QOI of 1024 x 327684 in 24 bytes", "image", qoitall, "larger than the store decodes"},
        {"QOI of 1000 x 1000 in 24 bytes", "texture", qoidense, "more pixels than the file holds"},
        {"PNG of 16000 x 16000 in a few bytes", "image", pngdense, "more pixels than the file holds"},
        {"no glyph in U+0020..U+007E", "font", noascii, "no glyphs for U+0020..U+007E"},
        {"cmap pointing past the end", "font", cmappastend, "cannot be decoded"},
        {"cmap of an unsupported format", "font", unknowncmap, "an unsupported character map"},
        {"loca pointing past glyf", "font", locapastend, "cannot be decoded"},
        {"no horizontal metrics", "font", nometrics, "cannot be decoded"},
        {"more glyphs than loca and hmtx hold", "font", moreglyphs, "cannot be decoded"},
        {"a composite glyph made of itself", "font", ofitself, "cannot be decoded"},
        {"points outside the glyph's box", "font", outsidebox, "cannot be decoded"},
        {"glyphs too large for an atlas", "font", hugeglyph, "glyphs too large"},
    };
    for (const badfile& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ", " + c.what);
        fixtures f;
        const std::string path = c.make(f);
        orrery::assets assets;
        const std::string kind = c.kind;
        if (c.nowindow && IsWindowReady()) CloseWindow();  // Only when run after other tests
        if (!c.nowindow) windowed::SetUpTestSuite();
        std::string out;
        {
            const withoutdacoverride held;
            capturedstdout capture;
            if (kind == "texture") {
                EXPECT_EQ(assets.texture(path), assets.placeholder());
            } else if (kind == "image") {
                EXPECT_EQ(assets.image(path), assets.placeholderimage());
            } else {
                EXPECT_EQ(assets.font(path, 20), assets.placeholderfont());
            }
            out = capture.text();
        }
        const std::string line = "cannot load " + kind + " \"" + path + "\"" +
                                 (kind == "font" ? " at size 20" : "") + ": " + c.reason;
        const std::vector<std::string> lines = faults(out);
        ASSERT_EQ(lines.size(), 1u) << out;
        EXPECT_NE(lines[0].find(line), std::string::npos) << lines[0];
    }
}

// Glyphs within the most a glyph may be, each two and three times the size wide and tall, that
// fit raylib's atlas: at the largest size, seconds of drawing and a 256 MiB atlas asked for in
// a few hundred bytes. Real
// fonts at that size cost a fraction of a glyph of the size squared apiece, so it is refused.
TEST_F(badfiles, glyphsmanytimesthesizeatthelargestsize) {
    windowed::SetUpTestSuite();
    fixtures f;
    truetype square, tall;
    tall.set("hhea", 4, truetype::u16(233));  // The square 700 units tall: three times the line
    tall.set("hhea", 6, truetype::u16(0));
    tall.last = 0x60;  // So few that they fit
    const std::string fine = font(f, square, "square.ttf"), huge = font(f, tall, "tall.ttf");
    orrery::assets assets;
    capturedstdout capture;
    EXPECT_NE(assets.font(fine, orrery::MAXFONTSIZE), assets.placeholderfont());
    EXPECT_EQ(assets.font(huge, orrery::MAXFONTSIZE), assets.placeholderfont());
    const std::vector<std::string> lines = faults(capture.text());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"" + huge + "\" at size 512: glyphs too large"), std::string::npos) << lines[0];
}

// The most a glyph may be is the same across as down: one too wide, as tall as the size, is
// refused as one too tall is, and one as wide as the size and as tall loads. Few enough that
// the atlas would hold them, so only the glyph's own bound can say no
TEST_F(badfiles, aglyphtoowidebutnottootallisrefused) {
    windowed::SetUpTestSuite();
    fixtures f;
    // At size 20 a unit is a fiftieth of a pixel, and a glyph may be 96 pixels: 4800 units
    const auto made = [&f](int16_t width, const char* name) {
        truetype t;
        t.last = 0x22;
        t.set("glyf", 6, truetype::u16(uint32_t(100 + width)));        // xMax
        t.set("glyf", 20, truetype::u16(uint32_t(width)));             // The second point's x step
        t.set("glyf", 24, truetype::u16(uint32_t(uint16_t(-width))));  // The fourth's
        return font(f, t, name);
    };
    const std::string fine = made(1000, "fine.ttf"), wide = made(6000, "wide.ttf");
    orrery::assets assets;
    capturedstdout capture;
    EXPECT_NE(assets.font(fine, 20), assets.placeholderfont());
    EXPECT_EQ(assets.font(wide, 20), assets.placeholderfont());
    const std::vector<std::string> lines = faults(capture.text());
    ASSERT_EQ(lines.size(), 1u) << capture.text();
    EXPECT_NE(lines[0].find("\"" + wide + "\" at size 20: glyphs too large"), std::string::npos) << lines[0];
}

using store = windowed;

// MAXIMAGESIZE is the widest and the tallest picture decoded: one exactly that wide loads,
// a pixel more is refused
TEST_F(store, animageexactlythesizelimitacrossordownloads) {
    fixtures f;
    const struct {
        int w, h;
        bool loads;
    } cases[] = {
        {orrery::MAXIMAGESIZE, 1, true},
        {1, orrery::MAXIMAGESIZE, true},
        {orrery::MAXIMAGESIZE + 1, 1, false},
        {1, orrery::MAXIMAGESIZE + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const std::string path =
            f.picture("edge" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png", c.w, c.h, ORANGE);
        orrery::assets assets;
        capturedstdout capture;
        const Image* im = assets.image(path);
        EXPECT_EQ(im != assets.placeholderimage(), c.loads) << capture.text();
        if (c.loads) {
            EXPECT_EQ(im->width, c.w);
            EXPECT_EQ(im->height, c.h);
        } else {
            EXPECT_NE(capture.text().find("larger than the store decodes"), std::string::npos)
                << capture.text();
        }
    }
}

// Told apart by their first bytes, whatever the name says
TEST_F(store, pngbmpandqoiload) {
    fixtures f;
    for (const char* name : {"a.png", "a.bmp", "a.qoi"}) {
        const std::string written = f.picture(name, 3, 2, Color{10, 200, 30, 255});
        const std::string renamed = f.write(std::string(name) + ".dat", fixtures::read(written));
        orrery::assets assets;
        for (const std::string& path : {written, renamed}) {
            const Image* im = assets.image(path);
            ASSERT_NE(im, assets.placeholderimage()) << path;
            EXPECT_EQ(im->width, 3) << path;
            EXPECT_EQ(im->height, 2) << path;
            EXPECT_EQ(GetImageColor(*im, 2, 1), (Color{10, 200, 30, 255})) << path;
            EXPECT_NE(assets.texture(path), assets.placeholder()) << path;
            EXPECT_EQ(assets.texture(path)->width, 3) << path;
        }
    }
}

// A relative path is a file of the assets folder beside the executable when there is one
// there, and one of the working folder otherwise, wherever the program was started from
TEST_F(store, arelativepathisfoundbesidetheexecutablefirst) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string exe = self;
    EXPECT_EQ(orrery::assetdir(), exe.substr(0, exe.rfind('/')) + "/assets");
    mkdir(orrery::assetdir().c_str(), 0700);
    const std::string name = "relative" + std::to_string(getpid()) + ".png";
    const std::string inside = orrery::assetdir() + "/" + name;
    Image im = GenImageColor(5, 3, RED);
    ASSERT_TRUE(ExportImage(im, inside.c_str()));
    UnloadImage(im);
    fixtures f;
    f.picture(name, 2, 2, GREEN);
    f.picture("onlyhere.png", 4, 1, BLUE);
    char was[4096] = {};
    ASSERT_NE(getcwd(was, sizeof was), nullptr);
    ASSERT_EQ(chdir(f.dir.c_str()), 0);
    orrery::assets assets;
    EXPECT_EQ(assets.image(name)->width, 5);
    EXPECT_EQ(assets.image("onlyhere.png")->width, 4);
    EXPECT_EQ(assets.image(f.dir + "/" + name)->width, 2);
    EXPECT_EQ(chdir(was), 0);
    std::remove(inside.c_str());
}

TEST_F(store, thesamepathgivesthesameasset) {
    fixtures f;
    const std::string a = f.picture("a.png", 8, 4, RED), b = f.picture("b.png", 2, 2, GREEN);
    orrery::assets assets;
    const Texture2D* first = assets.texture(a);
    EXPECT_NE(first->id, 0u);
    EXPECT_EQ(first->width, 8);
    EXPECT_EQ(assets.texture(a), first);
    EXPECT_NE(assets.texture(b), first);
    // Handles stay put however much more the store loads
    for (int i = 0; i < 20; i++) assets.texture(f.picture("more" + std::to_string(i) + ".png", 1, 1, BLUE));
    EXPECT_EQ(assets.texture(a), first);
    EXPECT_EQ(first->width, 8);

    const Image* im = assets.image(a);
    EXPECT_EQ(im->width, 8);
    EXPECT_EQ(assets.image(a), im);

    const Font* font = assets.font(FONTFILE, 20);
    EXPECT_EQ(font->baseSize, 20);
    EXPECT_EQ(assets.font(FONTFILE, 20), font);
    EXPECT_NE(assets.font(FONTFILE, 21), font);
    EXPECT_NE(assets.font(FONTFILE, 20), assets.placeholderfont());
}

// Counting unloads that still unload, so the sanitizers and valgrind see every one freed
int texturesfreed = 0, imagesfreed = 0, fontsfreed = 0;
void counttexture(Texture2D t) {
    texturesfreed++;
    UnloadTexture(t);
}
void countimage(Image im) {
    imagesfreed++;
    UnloadImage(im);
}
void countfont(Font font) {
    fontsfreed++;
    UnloadFont(font);
}

class counted : public store {
protected:
    void SetUp() override { texturesfreed = imagesfreed = fontsfreed = 0; }
    static void count(orrery::assets& a) {
        a.unloadtexture = counttexture;
        a.unloadimage = countimage;
        a.unloadfont = countfont;
    }
};

TEST_F(counted, eachresourceisunloadedonce) {
    fixtures f;
    const std::string a = f.picture("a.png", 4, 4, RED), b = f.picture("b.png", 4, 4, GREEN);
    {
        orrery::assets assets;
        count(assets);
        for (int twice = 0; twice < 2; twice++) {
            assets.texture(a);
            assets.texture(b);
            assets.image(a);
            assets.font(FONTFILE, 16);
            assets.font(FONTFILE, 32);
            assets.texture(f.dir + "/missing.png");  // The checker: one texture, one image
        }
        EXPECT_EQ(texturesfreed + imagesfreed + fontsfreed, 0);
        assets.clear();
        EXPECT_EQ(texturesfreed, 3);
        EXPECT_EQ(imagesfreed, 2);
        EXPECT_EQ(fontsfreed, 2);
        assets.clear();
        EXPECT_EQ(texturesfreed + imagesfreed + fontsfreed, 7);
        // Usable again after a clear; the destructor frees what came since
        EXPECT_NE(assets.texture(a)->id, 0u);
    }
    EXPECT_EQ(texturesfreed, 4);
    EXPECT_EQ(imagesfreed, 2);
    EXPECT_EQ(fontsfreed, 2);
}

TEST_F(counted, afterthewindowclosesonlymemoryisfreed) {
    fixtures f;
    const std::string a = f.picture("a.png", 4, 4, RED);
    {
        orrery::assets assets;
        count(assets);
        assets.texture(a);
        assets.image(a);
        assets.font(FONTFILE, 16);
        CloseWindow();
    }
    EXPECT_EQ(texturesfreed, 0);
    EXPECT_EQ(fontsfreed, 0);  // Its glyphs are freed all the same: the sanitizers would say
    EXPECT_EQ(imagesfreed, 1);
    SetUpTestSuite();
}

// A made font loads: the hostile rows above are it spoiled in one place each
TEST_F(store, abuiltfontloadsatthelargestsize) {
    fixtures f;
    truetype t;
    const std::string path = font(f, t, "square.ttf");
    orrery::assets assets;
    for (int size : {orrery::MINFONTSIZE, 20, orrery::MAXFONTSIZE}) {
        std::string out;
        const Font *made = nullptr, *dejavu = nullptr;
        {
            capturedstdout quiet;  // raylib warns of glyphs taller than the size asked for
            made = assets.font(path, size);
            dejavu = assets.font(FONTFILE, size);
            out = quiet.text();
        }
        EXPECT_TRUE(faults(out).empty()) << out;
        ASSERT_NE(made, assets.placeholderfont()) << size;
        EXPECT_EQ(made->glyphCount, 95) << size;
        ASSERT_NE(dejavu, assets.placeholderfont()) << size;
        EXPECT_EQ(dejavu->baseSize, size);
        // Printable ASCII, Latin-1's 96 and the four arrows: every one DejaVu Sans has
        EXPECT_EQ(dejavu->glyphCount, 95 + 96 + 4) << size;
    }
}

// A path is echoed with its control characters escaped: it can neither clear the terminal
// nor forge a second line
TEST_F(store, theerrorlineescapesthepath) {
    fixtures f;
    const std::string path = f.dir + "/\x1b[2J\nforged: \x9b\xc2\x9b.png";
    orrery::assets assets;
    for (const std::string kind : {"image", "font"}) {
        capturedstdout capture;
        if (kind == "image") {
            assets.image(path);
        } else {
            assets.font(path, 20);
        }
        const std::string out = capture.text();
        const std::string shown = f.dir + "/\\x1b[2J\\nforged: \\x9b\\u009b.png";
        EXPECT_NE(out.find("cannot load " + kind + " \"" + shown + "\""), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << out;
    }
}

// Asked again, the store hands back what it decoded the first time, even once the file
// has changed or gone: a second decode would show the new pixels or an error line
TEST_F(store, thesameimageaskedtwiceisdecodedonce) {
    fixtures f;
    const std::string path = f.picture("once.png", 4, 4, RED);
    orrery::assets assets;
    const Image* im = assets.image(path);
    const Texture2D* t = assets.texture(path);
    const Font* font = assets.font(FONTFILE, 20);
    f.picture("once.png", 4, 4, GREEN);
    EXPECT_EQ(assets.image(path), im);
    EXPECT_EQ(GetImageColor(*assets.image(path), 0, 0), (RED));
    std::remove(path.c_str());
    capturedstdout capture;
    EXPECT_EQ(assets.image(path), im);
    EXPECT_EQ(assets.texture(path), t);
    EXPECT_EQ(assets.font(FONTFILE, 20), font);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(store, fontsizesoutofrangegivetheplaceholder) {
    orrery::assets assets;
    for (int size : {0, -5, orrery::MAXFONTSIZE + 1}) {
        capturedstdout capture;
        EXPECT_EQ(assets.font(FONTFILE, size), assets.placeholderfont()) << size;
        EXPECT_EQ(faults(capture.text()).size(), 1u) << size;
    }
    capturedstdout quiet;  // raylib warns of glyphs taller than the size asked for
    EXPECT_NE(assets.font(FONTFILE, orrery::MINFONTSIZE), assets.placeholderfont());
}

TEST_F(store, theplaceholdersareamagentaandblackcheckerandraylibsfont) {
    orrery::assets assets;
    capturedstdout quiet;
    const Texture2D* t = assets.texture("/nonexistent/sheet.png");
    EXPECT_EQ(assets.texture("/nonexistent/other.png"), t);
    orrery::nodes::sprite s(t, 0, 0);
    orrery::scene sc;
    sc.nodes = {&s};
    const frame f = render(sc);
    EXPECT_EQ(f.count(MAGENTA) + f.count(BLACK), 400 * 300);
    EXPECT_EQ(f.count(MAGENTA), 32 * 64);
    EXPECT_EQ(f.at(0, 0), (MAGENTA));
    EXPECT_EQ(f.at(8, 0), (BLACK));
    const Image* im = assets.image("/nonexistent/sheet.png");
    EXPECT_EQ(GetImageColor(*im, 0, 0), (MAGENTA));
    EXPECT_EQ(GetImageColor(*im, 9, 0), (BLACK));
    EXPECT_EQ(assets.placeholderfont()->texture.id, GetFontDefault().texture.id);
}

}  // namespace

namespace {

// Whether the font has a glyph of its own for cp, not the '?' raylib falls back on
bool holds(const Font& f, int cp) { return f.glyphs[GetGlyphIndex(f, cp)].value == cp; }

}  // namespace

// A store font holds what the engine writes in its own names, Latin-1 and the letters a game
// asks for; a font nobody asked more of holds no more than that
TEST_F(store, afontholdsthearrowslatin1andthelettersasked) {
    orrery::assets assets;
    const Font* plain = assets.font(FONTFILE, 20);
    ASSERT_NE(plain, assets.placeholderfont());
    // "Left stick ←", "D-pad ↑" and the other arrows of the input names, and Latin-1
    for (const int cp : {0x2190, 0x2191, 0x2192, 0x2193, int('A'), int('~'), 0xe9, 0xc5, 0xa9, 0xff})
        EXPECT_TRUE(holds(*plain, cp)) << std::hex << cp;
    EXPECT_FALSE(holds(*plain, 0x0105)) << "a letter no one asked for";
    const Font* polish = assets.font(
        FONTFILE, 20, "za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85 ja\xc5\xba\xc5\x84");
    ASSERT_NE(polish, plain);
    for (const int cp : {0x0105, 0x0119, 0x0107, 0x0142, 0x0144, 0x015b, 0x017a, 0x017c, 0x2190, 0xe9})
        EXPECT_TRUE(holds(*polish, cp)) << std::hex << cp;
    EXPECT_EQ(polish->glyphCount, plain->glyphCount + 8) << "each letter once, ASCII and ó already there";
    // The same letters in another order, repeated, or with a bad byte, are the same font
    EXPECT_EQ(assets.font(FONTFILE, 20,
                          "\xc5\x84\xc5\xba\xc4\x85\xc5\x9b\xc4\x99\xc4\x87\xc5\x82\xc5\xbc\xc5\xbc\xff"),
              polish);
    EXPECT_EQ(assets.font(FONTFILE, 20, "abc \xc3\xa9"), plain) << "nothing beyond every font's";
    // A letter the file has no glyph for draws as its '?', as raylib's own loading leaves it
    const Font* han = assets.font(FONTFILE, 20, "\xe6\xbc\xa2");
    EXPECT_FALSE(holds(*han, 0x6f22));
    EXPECT_EQ(han->glyphCount, plain->glyphCount);
}
