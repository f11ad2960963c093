// A watching store on a real file system: what it loaded is read again in place when the
// file is written or moved over, a bad file keeps the old, and files it does not load itself
// call back
#include <gtest/gtest.h>
#include <raylib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <orrery/assets>
#include <orrery/tilemap>
#include <string>

#include "capture.h"
#include "window.h"

namespace {

// A scratch folder below TMPDIR, gone with the test
struct folder {
    // The path carries no trailing slash, so the helpers below put "/" before the name.
    std::string dir;
    folder() {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. The name must be a writable buffer because
        // mkdtemp() replaces its six X in place and returns a pointer to that same buffer.
        std::string name =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orrery-watch-XXXXXX";
        dir = mkdtemp(name.data());
    }
    ~folder() {
        // rmdir() removes an empty directory only, so a test that writes a file under a new name
        // must add the name here or the folder stays behind. Names a test never wrote fail to be
        // removed, and that result is dropped on purpose.
        for (const char* f : {"a.png", "b.png", "map.tmx", "level.tmx", "font.ttf"})
            (void)std::remove((dir + "/" + f).c_str());
        (void)rmdir(dir.c_str());
    }
    // A copy would delete the same directory from its own destructor while the first object still
    // uses it.
    folder(const folder&) = delete;
    folder& operator=(const folder&) = delete;
    // ExportImage() picks the format from the extension, so the name has to end in one such as
    // .png. Calling it again with the same name overwrites the file, which is how the tests make a
    // rewrite.
    std::string picture(const char* name, int w, int h) const {
        const std::string path = dir + "/" + name;
        Image im = GenImageColor(w, h, RED);
        ExportImage(im, path.c_str());
        UnloadImage(im);
        return path;
    }
    std::string copy(const char* name, const char* from) const {
        const std::string path = dir + "/" + name;
        // Both streams are temporaries that close at the end of this statement, so the bytes have
        // left the stream's buffer before the path is returned and the next reload() looks at the
        // file.
        std::ofstream(path, std::ios::binary) << std::ifstream(from, std::ios::binary).rdbuf();
        return path;
    }
    std::string write(const char* name, const std::string& bytes) const {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST(watch, animagerewrittenisreadagaininplace) {
    folder f;
    orrery::assets store;
    store.watch();
    const Image* im = store.image(f.picture("a.png", 4, 4));
    ASSERT_EQ(im->width, 4);
    EXPECT_EQ(store.reload(), 0);  // Nothing changed yet
    // From 4 x 4 to 6 x 2 both sides change, so width and height each tell the new picture from
    // the old one.
    f.picture("a.png", 6, 2);
    EXPECT_EQ(store.reload(), 1);
    EXPECT_EQ(im->width, 6);  // The same pointer, the new file
    EXPECT_EQ(im->height, 2);
    // Asking by path after the reload gives the same entry: the pixels were exchanged inside it,
    // and the count stays at 1 instead of growing by a second image.
    EXPECT_EQ(store.image(f.dir + "/a.png"), im);
    EXPECT_EQ(store.held().images, 1);
}

TEST(watch, afilemovedoveritisreadagain) {
    folder f;
    orrery::assets store;
    store.watch();
    const Image* im = store.image(f.picture("a.png", 4, 4));
    EXPECT_EQ(store.reload(), 0);  // The frame after the load, which watches it
    f.picture("b.png", 8, 8);
    // rename() puts another file under the name and never writes to the old one, so a watch tied
    // to writes on the old file alone would miss this. Many editors save this way.
    ASSERT_EQ(std::rename((f.dir + "/b.png").c_str(), (f.dir + "/a.png").c_str()), 0);
    EXPECT_EQ(store.reload(), 1);
    EXPECT_EQ(im->width, 8);
}

TEST(watch, abadnewfilegivesoneerrorlineandkeepstheold) {
    folder f;
    orrery::assets store;
    store.watch();
    const Image* im = store.image(f.picture("a.png", 4, 4));
    EXPECT_EQ(store.reload(), 0);
    f.write("a.png", "not a picture");
    std::string said;
    {
        capturedstdout out;
        // The count covers files that were read again with success, so a changed but unreadable
        // picture adds nothing to it.
        EXPECT_EQ(store.reload(), 0);
        said = out.text();
    }
    EXPECT_EQ(im->width, 4);
    EXPECT_NE(im->data, nullptr);
    EXPECT_NE(said.find("cannot load image"), std::string::npos) << said;
    // The first newline is also the last character. An empty text would satisfy this as well,
    // since npos equals size() - 1 at size 0, so the check for the message above is needed too.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // One line
    // Mended, it is read again
    f.picture("a.png", 5, 5);
    EXPECT_EQ(store.reload(), 1);
    EXPECT_EQ(im->width, 5);
}

TEST(watch, astorenotwatchingreadsnothingagain) {
    folder f;
    orrery::assets store;
    const Image* im = store.image(f.picture("a.png", 4, 4));
    EXPECT_EQ(store.reload(), 0);
    f.picture("a.png", 6, 6);
    EXPECT_EQ(store.reload(), 0);
    EXPECT_EQ(im->width, 4);
    EXPECT_FALSE(store.watching());
}

TEST(watch, watchallreachesstoresmadebeforeandafter) {
    orrery::assets before;
    orrery::assets::watchall(true);
    orrery::assets after;
    EXPECT_TRUE(before.watching());
    EXPECT_TRUE(after.watching());
    // The switch reaches stores made later too, so leaving it on would make stores in the tests
    // that follow start out watching.
    orrery::assets::watchall(false);
    EXPECT_FALSE(before.watching());
    EXPECT_FALSE(after.watching());
}

TEST(watch, afilewatchedforanownercallsbackuntilunwatched) {
    folder f;
    orrery::assets store;
    store.watch();
    const std::string map = f.write("map.tmx", "one");
    int calls = 0;
    // The address of calls serves as the owner's key: unwatch() below passes the same address to
    // drop the callback.
    store.watchfile(map, &calls, [&calls] { calls++; });
    EXPECT_EQ(store.reload(), 0);
    f.write("map.tmx", "two");
    EXPECT_EQ(store.reload(), 1);
    EXPECT_EQ(calls, 1);
    store.unwatch(&calls);
    f.write("map.tmx", "three");
    EXPECT_EQ(store.reload(), 0);
    EXPECT_EQ(calls, 1);
}

// A map of w by 2 empty tiles
std::string tmx(int w) {
    // One "0" plus w * 2 - 1 times ",0" gives the w * 2 cells of two rows: six for w = 3.
    std::string cells = "0";
    for (int i = 1; i < w * 2; i++) cells += ",0";
    const std::string width = std::to_string(w);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" +
           width +
           "\" height=\"2\" tilewidth=\"8\" tileheight=\"8\" "
           "infinite=\"0\">\n <layer id=\"1\" name=\"ground\" width=\"" +
           width + "\" height=\"2\"><data encoding=\"csv\">" + cells + "</data></layer>\n</map>\n";
}

TEST(watch, aboundmapisreadagainandabadonekeepstheold) {
    folder f;
    orrery::assets store;
    store.watch();
    orrery::tilemap level;
    const std::string path = f.dir + "/level.tmx";
    // The two maps differ in width alone, so level.width says which of them was read last.
    const std::string csv2 = tmx(2), csv3 = tmx(3);
    f.write("level.tmx", csv2);
    ASSERT_TRUE(level.load(path));
    level.bind(store);
    EXPECT_EQ(store.reload(), 0);
    f.write("level.tmx", csv3);
    EXPECT_EQ(store.reload(), 1);
    EXPECT_EQ(level.width, 3);
    std::string said;
    {
        capturedstdout out;
        f.write("level.tmx", "<map");
        store.reload();
        said = out.text();
    }
    EXPECT_EQ(level.width, 3);
    EXPECT_NE(said.find("level.tmx"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    // Unbound, it is no longer read again
    level.unbind();
    // Had this been read, the width would be 2 again.
    f.write("level.tmx", csv2);
    EXPECT_EQ(store.reload(), 0);
    EXPECT_EQ(level.width, 3);
}

// On the GPU: a texture and a font read again keep their handles and show the new file
class gpu : public windowed {};

TEST_F(gpu, atextureandafontarereadagaininplace) {
    folder f;
    orrery::assets store;
    store.watch();
    const Texture2D* t = store.texture(f.picture("a.png", 4, 4));
    const Font* font = store.font(f.copy("font.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 20);
    ASSERT_EQ(t->width, 4);
    const float wide = MeasureTextEx(*font, "wide", 20, 0).x;
    EXPECT_EQ(store.reload(), 0);
    f.picture("a.png", 12, 3);
    f.copy("font.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf");
    // One for the picture and one for the font, each changed once since the last call.
    EXPECT_EQ(store.reload(), 2);
    EXPECT_EQ(t->width, 12);
    EXPECT_EQ(t->height, 3);
    EXPECT_LT(MeasureTextEx(*font, "wide", 20, 0).x, wide);  // The condensed face, through the same pointer
    const unsigned int id = t->id;
    f.write("a.png", "not a picture");
    {
        capturedstdout out;
        EXPECT_EQ(store.reload(), 0);
    }
    // The failed read leaves the texture on the GPU as it was, under the same id.
    EXPECT_EQ(t->id, id);
    EXPECT_EQ(t->width, 12);
}

}  // namespace
