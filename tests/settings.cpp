// Settings and save slots on a real filesystem: round trips, the file kept as a person wrote
// it, bad files, failed saves, damaged slots
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>
#include <orrery/settings>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "allocations.h"
#include "capture.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

namespace {

// A missing file reads as an empty string. Binary mode keeps CRs and NULs as they are, which the
// checks on line ends and damaged bytes depend on.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spill(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// True for whatever has this name, a folder as well as a file. A failed stat for another reason,
// such as a path that leads through a file, counts as not there.
bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The search goes on one character after each hit, so overlapping matches count separately: "aa"
// is found twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Each test gets a folder of its own, so a file put aside or left over by one test cannot change
// the names or listings another one expects.
class settingsfile : public ::testing::Test {
protected:
    std::string dir;
    std::string file;
    void SetUp() override {
        dir = maketempfolder("orrery-settings");
        file = dir + "/game.tdf";
    }
    void TearDown() override { (void)std::system(("rm -rf " + dir).c_str()); }
};

// One value of each kind and every shape a value can take
struct values {
    bool flag;
    int64_t whole;
    double number;
    std::string word;
    std::vector<std::string> items;
};

TEST_F(settingsfile, everykindcomesbackexactly) {
    const double inf = std::numeric_limits<double>::infinity();
    // Chosen for what a text format loses easily: both ends of the integers, minus zero, the
    // smallest double, infinities and NaN, text with outer spaces, quotes, comment signs or bytes
    // that are not UTF-8, and an empty list against a list of one empty string.
    const values cases[] = {
        {true, 0, 0.0, "", {}},
        {false, INT64_MIN, -0.0, "plain words", {""}},
        {true, INT64_MAX, 0.1, " outer spaces ", {"a", "b", "a"}},
        {false, -1, 1.0 / 3, "\"starts quoted", {" x", "#y", "z "}},
        {true, 42, 5e-324, "a = b # not a comment", {"\"", "\\"}},
        {false, 7, 1e300, "tab\tnew\nline\rreturn", {"ünï ☃"}},
        {true, 8, inf, "ünïcødé ☃ 猫", {"\x01\x7f"}},
        {false, 9, -inf, "\xff\xfe not UTF-8 \xc3", {"\xc0\xaf"}},
        {true, 10, 123456.789e-3, "back\\slash \\x41 \\n", {"", ""}},
        {false, 11, std::nan(""), "\x01\x02\x1f\x7f", {"=", "key = value"}},
    };
    for (const values& want : cases) {
        {
            orrery::settings s(file);
            // Each default differs from the value stored, here by negation. A value equal to its
            // default may get no line in a new file, and reading it back would then prove nothing
            // about the format.
            s.boolean("flag", !want.flag) = want.flag;
            s.integer("whole", 3) = want.whole;
            s.real("number", 2.5) = want.number;
            s.text("word", "default") = want.word;
            s.list("items", {"one", "two"}) = want.items;
            ASSERT_TRUE(s.save());
        }
        capturedstdout out;
        orrery::settings s(file);
        // The references are taken before load(), which changes the values behind them in place.
        // The game keeps them the same way and never has to ask for a key again.
        const bool& flag = s.boolean("flag", !want.flag);
        const int64_t& whole = s.integer("whole", 3);
        const double& number = s.real("number", 2.5);
        const std::string& word = s.text("word", "default");
        const std::vector<std::string>& items = s.list("items", {"one", "two"});
        ASSERT_TRUE(s.load());
        const std::string written = slurp(file);
        EXPECT_EQ(out.text(), "") << written;
        EXPECT_EQ(flag, want.flag) << written;
        EXPECT_EQ(whole, want.whole) << written;
        // NaN is unequal even to itself, so it needs a check of its own. The other numbers are
        // compared byte by byte, as == would take -0.0 for 0.0.
        if (std::isnan(want.number)) {
            EXPECT_TRUE(std::isnan(number)) << written;
        } else {
            EXPECT_EQ(std::memcmp(&number, &want.number, sizeof number), 0) << number << "\n" << written;
        }
        EXPECT_EQ(word, want.word) << written;
        EXPECT_EQ(items, want.items) << written;
        // Read as it was written, saving again changes nothing
        EXPECT_EQ(s.render(), written);
        std::remove(file.c_str());
    }
}

TEST_F(settingsfile, keepscommentsunknownkeysandorder) {
    spill(file,
          "# Breakout, as I like it\n"
          "\n"
          "sound = off   \n"
          "   # the speed goes last\n"
          "colour = teal\n"
          "best = 10\n"
          "speed=1.5\n");
    capturedstdout out;
    orrery::settings s(file);
    int64_t& best = s.integer("best", 0);
    double& speed = s.real("speed", 1);
    bool& sound = s.boolean("sound", true);
    std::string& name = s.text("name", "player");
    int64_t& lives = s.integer("lives", 3);
    ASSERT_TRUE(s.load());
    // An unknown key is worth one warning, but its line is kept in the file, as the text expected
    // after the save shows.
    EXPECT_EQ(count(out.text(), "game.tdf:5: colour is not a setting of this game"), 1u) << out.text();
    EXPECT_EQ(best, 10);
    EXPECT_EQ(speed, 1.5);
    EXPECT_FALSE(sound);
    // Unchanged lines stay as they were typed; a changed one is written again in its place,
    // new keys whose values are not their defaults follow in the order declared
    best = 250;
    name = "Ada";
    // Lives is set to what it already is, its default, and it has no line in the file. The save
    // must not add one, while name, changed to "Ada", gets a line at the end.
    lives = 3;
    ASSERT_TRUE(s.save());
    EXPECT_EQ(slurp(file),
              "# Breakout, as I like it\n"
              "\n"
              "sound = off   \n"
              "   # the speed goes last\n"
              "colour = teal\n"
              "best = 250\n"
              "speed=1.5\n"
              "name = Ada\n");
    speed = 2;
    ASSERT_TRUE(s.save());
    // The line typed as "speed=1.5" kept its missing spaces through the first save, when speed was
    // unchanged. Now that the value differs it is written in the usual form, with spaces.
    EXPECT_NE(slurp(file).find("best = 250\nspeed = 2\nname = Ada\n"), std::string::npos) << slurp(file);
}

TEST_F(settingsfile, listsarerepeatedkeysandchangeinplace) {
    spill(file, "key = Space\n# and\nkey = W\nother = 1\nkey = \"Up \"\n");
    orrery::settings s(file);
    std::vector<std::string>& keys = s.list("key", {"Enter"});
    s.integer("other", 0);
    ASSERT_TRUE(s.load());
    EXPECT_EQ(keys, (std::vector<std::string>{"Space", "W", "Up "}));
    keys = {"J", "K"};
    ASSERT_TRUE(s.save());
    // The new items stand together where the first line of the key was, and the other lines of
    // that key are gone. The comment and the unrelated key keep their order around them.
    EXPECT_EQ(slurp(file), "key = J\nkey = K\n# and\nother = 1\n");
    keys.clear();
    ASSERT_TRUE(s.save());
    // An empty list still needs a line. Without any line for the key, the next load would give the
    // default back, {"Enter"}, as it does below before load() is called.
    EXPECT_EQ(slurp(file), "key =\n# and\nother = 1\n");
    orrery::settings again(file);
    again.integer("other", 0);
    EXPECT_EQ(again.list("key", {"Enter"}), std::vector<std::string>{"Enter"});
    ASSERT_TRUE(again.load());
    // Asking again for a declared key gives its present value and not the default passed in: the
    // list just read from the file is empty.
    EXPECT_EQ(again.list("key", {"Enter"}), std::vector<std::string>{});
}

// A bad file, and what the game makes of it
struct badfile {
    const char* name;
    std::string bytes;
    int64_t speed;                      // What the key reads, 4 its default
    std::string title;                  // The same, "none" its default
    std::vector<std::string> warnings;  // Each found once in what was logged, in this order
    bool asideasbad;                    // Put aside as game.tdf.bad
};

TEST_F(settingsfile, badfilesgiveawarningalineandthedefaults) {
    const std::string huge(10u << 20, 'x');
    // In these cases a bad line costs only itself: the lines around it are still read, and a bad
    // duplicate leaves the earlier good value standing, so "speed = 7" followed by "speed = fast"
    // gives 7. Only the binary one is refused as a whole and put aside.
    const badfile cases[] = {
        {"binary",
         std::string("\x89PNG\r\n\x1a\n") + std::string(3, '\0') + "\rIHDR",
         4,
         "none",
         {"game.tdf is no settings file: kept aside as"},
         true},
        {"half a line",
         "speed = 7\ntitle = Ada\nspe",
         7,
         "Ada",
         {"game.tdf:3: not a key = value line"},
         false},
        {"cut inside a value", "speed = 7\ntitle = Ad", 7, "Ad", {}, false},
        {"a byte order mark", "\xEF\xBB\xBFspeed = 7\ntitle = Ada\n", 7, "Ada", {}, false},
        {"CRLF line ends", "speed = 7\r\ntitle = Ada\r\n", 7, "Ada", {}, false},
        {"CRs doubled before the line ends", "speed = 7\r\r\ntitle = Ada\r\r", 7, "Ada", {}, false},
        {"a 10 MB line",
         "speed = 7\ntitle = " + huge + "\nlater = 1\n",
         7,
         "none",
         {"game.tdf:2: longer than 65536 bytes", "game.tdf:3: later is not a setting"},
         false},
        {"a 10 MB line without a line end",
         "speed = 7\n" + huge,
         7,
         "none",
         {"game.tdf:2: longer than"},
         false},
        {"invalid UTF-8", "title = caf\xe9\nspeed = 7\n", 7, "none", {"game.tdf:1: not UTF-8"}, false},
        {"an overlong slash", "title = \xc0\xaf\nspeed = 7\n", 7, "none", {"game.tdf:1: not UTF-8"}, false},
        {"duplicate keys",
         "speed = 5\ntitle = A\nspeed = 7\n",
         7,
         "A",
         {"game.tdf:3: speed again (also on line 1): this last one wins"},
         false},
        {"a duplicate of a bad value",
         "speed = 7\nspeed = fast\n",
         7,
         "none",
         {"game.tdf:2: speed: \"fast\" is not an integer"},
         false},
        {"a value of the wrong kind",
         "speed = 7.5\ntitle = \"open\n",
         4,
         "none",
         {"game.tdf:1: speed: \"7.5\" is not an integer", "game.tdf:2: title: \"\"open\" is not text"},
         false},
        {"an integer too large", "speed = 9223372036854775808\n", 4, "none", {"is not an integer"}, false},
        {"no key",
         " = 3\nsp ed = 2\nspeed = 7\n",
         7,
         "none",
         {"game.tdf:1: \"\" is no key", "game.tdf:2: \"sp ed\" is no key"},
         false},
        // The C1 control CSI, as UTF-8: a settings file holds no C0 controls, a text file may hold it
        {"a key that would clear the terminal",
         "\xc2\x9b"
         "2J = 3\nspeed = 7\n",
         7,
         "none",
         {"game.tdf:1: \"\\u009b2J\" is no key"},
         false},
        {"empty", "", 4, "none", {}, false},
    };
    for (const badfile& c : cases) {
        SCOPED_TRACE(c.name);
        spill(file, c.bytes);
        orrery::settings s(file);
        int64_t& speed = s.integer("speed", 4);
        const std::string& title = s.text("title", "none");
        bool loaded = false;
        std::string logged;
        {
            capturedstdout out;
            loaded = s.load();
            logged = out.text();
        }
        EXPECT_EQ(loaded, !c.asideasbad);
        EXPECT_EQ(speed, c.speed);
        EXPECT_EQ(title, c.title);
        // The search for each warning starts where the one before it was found, so the warnings
        // have to come in the order listed and not merely be there.
        size_t from = 0;
        for (const std::string& w : c.warnings) {
            const size_t at = logged.find(w, from);
            EXPECT_NE(at, std::string::npos) << "no \"" << w << "\" in " << logged.substr(0, 400);
            EXPECT_EQ(count(logged, w), 1u) << w;
            from = at == std::string::npos ? from : at;
        }
        // As many line ends as warnings: nothing else was logged, and no warning took up two
        // lines, even where the bad line was 10 MB long.
        EXPECT_EQ(count(logged, "\n"), c.warnings.size()) << logged.substr(0, 400);
        EXPECT_EQ(exists(file + ".bad"), c.asideasbad);
        if (c.asideasbad) {
            EXPECT_EQ(slurp(file + ".bad"), c.bytes);
        }
        // What the person wrote is never lost: only the changed key's line is written anew
        speed = 9;
        ASSERT_TRUE(s.save());
        orrery::settings back(file);
        EXPECT_EQ(back.integer("speed", 4), 4);
        back.text("title", "none");
        {
            // The bad and unknown lines are still in the file after the save, so loading it warns
            // again. Those warnings were checked above and are only kept out of the output here.
            capturedstdout quiet;
            back.load();
        }
        EXPECT_EQ(back.integer("speed", 4), 9);
        EXPECT_EQ(back.text("title", "none"), c.title);
        const std::string again = slurp(file);
        EXPECT_NE(again.find("speed = 9"), std::string::npos);
        if (!c.asideasbad) {
            // The original is taken line by line, without its byte order mark and its CRs, which
            // are checked on their own below. What is left of each line has to be found in the
            // saved file.
            std::istringstream was(c.bytes.substr(c.bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0));
            for (std::string l; std::getline(was, l);) {
                while (!l.empty() && l.back() == '\r') l.pop_back();
                // The one line that the new speed may replace. A refused one such as "speed = 7.5"
                // is not exempt: it has to stay, although speed is now 9.
                if (l != "speed = 7") {
                    EXPECT_NE(again.find(l), std::string::npos) << l.substr(0, 40);
                }
            }
        }
        EXPECT_EQ(again.rfind("\xEF\xBB\xBF", 0) == 0, c.bytes.rfind("\xEF\xBB\xBF", 0) == 0);
        // A file with CRLF line ends keeps them through a save. The binary case has a CRLF among
        // its bytes too, but that file was moved away and the save began a new one, hence the
        // exception.
        EXPECT_EQ(again.find("\r\n") != std::string::npos,
                  c.bytes.find("\r\n") != std::string::npos && !c.asideasbad);
        std::remove(file.c_str());
        // With the .bad file of this case still there, a later case put aside would get another
        // name, and exists() would report a leftover for cases that put nothing aside.
        std::remove((file + ".bad").c_str());
    }
}

// A save writes a new file over the old: the old one's mode goes with it, whatever it was
TEST_F(settingsfile, asavekeepsthefilesmode) {
    for (const mode_t mode : {0600, 0640, 0604}) {
        spill(file, "speed = 7\n");
        // The mode is set with chmod after the file is made, because the umask would take bits off
        // a mode given at creation.
        ASSERT_EQ(chmod(file.c_str(), mode), 0);
        orrery::settings s(file);
        int64_t& speed = s.integer("speed", 4);
        ASSERT_TRUE(s.load());
        speed = 8;
        ASSERT_TRUE(s.save());
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // The mask drops the file type from st_mode and leaves the permission bits along with
        // setuid, setgid and sticky.
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(slurp(file), "speed = 8\n");
    }
}

// MAXSETTINGFILE is the largest file read: one byte more and it is set aside
TEST_F(settingsfile, afileofexactlythesizelimitloads) {
    for (const size_t extra : {size_t(0), size_t(1)}) {
        std::string bytes = "speed = 7\n";
        // Each comment line is 1024 bytes with its sign and line end, short enough that no limit
        // on the length of a line comes into play. Only the size of the whole file is tried.
        const std::string comment = "#" + std::string(1022, 'x') + "\n";
        while (bytes.size() + comment.size() <= orrery::MAXSETTINGFILE) bytes += comment;
        // The sign and the line end are the 2 taken off, so this last line fills the file to the
        // limit exactly, or to one byte more when extra is 1.
        bytes += "#" + std::string(orrery::MAXSETTINGFILE - bytes.size() - 2 + extra, 'y') + "\n";
        ASSERT_EQ(bytes.size(), orrery::MAXSETTINGFILE + extra);
        spill(file, bytes);
        orrery::settings s(file);
        const int64_t& speed = s.integer("speed", 4);
        capturedstdout out;
        EXPECT_EQ(s.load(), extra == 0) << extra << ": " << out.text();
        EXPECT_EQ(speed, extra == 0 ? 7 : 4) << extra;
        struct stat st {};
        EXPECT_EQ(stat((file + ".bad").c_str(), &st) == 0, extra != 0) << extra;
        std::remove(file.c_str());
        std::remove((file + ".bad").c_str());
    }
}

TEST_F(settingsfile, afileputasideisneverwrittenover) {
    // The length is given because the text starts with a NUL, where a plain C string would end at
    // once: 1 + 5 characters make 6. The NUL is also what makes the file no settings file.
    spill(file, std::string("\0first", 6));
    {
        capturedstdout out;
        orrery::settings s(file);
        s.integer("speed", 4) = 6;
        EXPECT_FALSE(s.load());
        // The 6 set before the failed load is gone: a file put aside puts the values back to their
        // defaults. It has to be set again for the save to write it.
        EXPECT_EQ(s.integer("speed", 4), 4);
        s.integer("speed", 4) = 6;
        ASSERT_TRUE(s.save());
    }
    EXPECT_EQ(slurp(file), "speed = 6\n");
    spill(file, std::string("\0second", 7));
    capturedstdout out;
    orrery::settings s(file);
    EXPECT_FALSE(s.load());
    // The first file put aside still has the name ending in .bad, so the second gets .bad.2. Both
    // contents are compared below, since either could have been lost.
    EXPECT_NE(out.text().find("kept aside as " + file + ".bad.2"), std::string::npos) << out.text();
    EXPECT_EQ(slurp(file + ".bad"), std::string("\0first", 6));
    EXPECT_EQ(slurp(file + ".bad.2"), std::string("\0second", 7));
}

TEST_F(settingsfile, afailedsaveisreportedandthevaluesstay) {
    // Where the folder should be there is a file: no folder can be made, nothing written
    spill(dir + "/notafolder", "mine\n");
    orrery::settings s(dir + "/notafolder/game.tdf");
    int64_t& speed = s.integer("speed", 4);
    // No file can be read at this path, and load() still succeeds: a game started for the first
    // time has no settings yet. The trouble shows only when saving.
    ASSERT_TRUE(s.load());
    speed = 8;
    capturedstdout out;
    const bool saved = s.save();
    const std::string logged = out.text();
    EXPECT_FALSE(saved);
    EXPECT_EQ(speed, 8);
    EXPECT_NE(logged.find("cannot save " + dir + "/notafolder/game.tdf"), std::string::npos) << out.text();
    EXPECT_EQ(slurp(dir + "/notafolder"), "mine\n");
}

TEST_F(settingsfile, afilethatcannotbereadisleftbe) {
    // A folder stands where the file should be. It can be neither read as settings nor replaced by
    // a saved file, so both load() and save() have to report failure.
    ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
    capturedstdout out;
    orrery::settings s(file);
    int64_t& speed = s.integer("speed", 4);
    EXPECT_FALSE(s.load());
    EXPECT_EQ(speed, 4);
    EXPECT_NE(out.text().find("cannot read " + file + " (not a regular file)"), std::string::npos)
        << out.text();
    speed = 5;
    // The failed save has to say so even though the value in memory was changed.
    EXPECT_FALSE(s.save());
    EXPECT_NE(out.text().find("cannot save " + file), std::string::npos) << out.text();
}

TEST_F(settingsfile, savesmakethefolderandleavenothingelse) {
    const std::string folder = dir + "/deeper/still";
    orrery::settings s(folder + "/game.tdf");
    s.boolean("sound", true) = false;
    ASSERT_TRUE(s.save());
    // What saves cut short by a kill left: an old one goes, one that may be in flight stays
    spill(folder + "/game.tdf.tmp-Stale1", "round = 1\n");
    spill(folder + "/game.tdf.tmp-Fresh1", "round = 2\n");
    spill(folder + "/other.tdf.tmp-Stale2", "mine\n");
    // Both times, of access and of change, are set two minutes back, which is old enough for a
    // leftover to be removed. The Fresh1 file keeps the time it was just made.
    const timeval old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    ASSERT_EQ(utimes((folder + "/game.tdf.tmp-Stale1").c_str(), old), 0);
    ASSERT_EQ(utimes((folder + "/other.tdf.tmp-Stale2").c_str(), old), 0);
    // No value has changed since the last save, yet this one still clears away the old leftover of
    // game.tdf. The equally old one of other.tdf belongs to another file and is left alone.
    ASSERT_TRUE(s.save());
    EXPECT_EQ(slurp(folder + "/game.tdf"), "sound = false\n");
    // ls -A lists hidden files too, so nothing can stay unnoticed. tr turns each line end into a
    // space, which is why the expected text ends with one.
    EXPECT_EQ(std::system(("test \"$(ls -A " + folder +
                           " | tr '\\n' ' ')\" = "
                           "'game.tdf game.tdf.tmp-Fresh1 other.tdf.tmp-Stale2 '")
                              .c_str()),
              0);
}

TEST(configpath, followsthexdgbaseandtakespathsasgiven) {
    const char* home = std::getenv("HOME");
    // The environment belongs to the whole process, so HOME is kept here and put back at the end
    // for the tests that run after this one.
    const std::string saved = home != nullptr ? home : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/elsewhere", 1);
    EXPECT_EQ(orrery::configpath("breakout.tdf"), "/elsewhere/breakout/breakout.tdf");
    // The folder is named by the part before the first dot, so the slots of a game lie beside its
    // settings: breakout.slot.1 goes into breakout, not breakout.slot.
    EXPECT_EQ(orrery::configpath("breakout.slot.1"), "/elsewhere/breakout/breakout.slot.1");
    // The XDG rules ask for an absolute path here. A relative one is ignored, and the path falls
    // back to .config in the home folder, just as when the variable is not set.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(orrery::configpath("breakout.tdf"), "/home/someone/.config/breakout/breakout.tdf");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(orrery::configpath("game"), "/home/someone/.config/game/game");
    EXPECT_EQ(orrery::configpath("./here.tdf"), "./here.tdf");
    EXPECT_EQ(orrery::configpath("/abs/olute.tdf"), "/abs/olute.tdf");
    setenv("HOME", saved.c_str(), 1);
}

TEST(crc32, isthesameaszlibs) {
    // The widely used check value of CRC-32: the nine digits give this number in each correct
    // implementation of it.
    EXPECT_EQ(orrery::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(orrery::crc32(""), 0u);
    // A fixed seed gives the same bytes in each run, so a difference from zlib can be reproduced.
    std::mt19937 random(24);
    for (size_t length : {1u, 3u, 64u, 1000u, 65537u}) {
        std::string bytes(length, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        EXPECT_EQ(orrery::crc32(bytes),
                  ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    }
}

TEST_F(settingsfile, aslotgivesbackitsbytesortellsdamage) {
    const orrery::savefile slot(dir + "/game.slot1");
    // The string starts out filled, so the test sees that a read which finds nothing empties it. A
    // caller that ignores the state then gets no bytes of an earlier save.
    std::string got = "stale";
    EXPECT_EQ(slot.read(got), orrery::savefile::MISSING);
    EXPECT_EQ(got, "");
    // The length is given because of the leading NUL: 3 bytes of NUL and line ends, 7 of "level
    // 3", 2 of CRLF and 2 that are not UTF-8 make 14.
    const std::string bytes("\0\n\nlevel 3\r\n\xff\xfe", 14);
    // An empty save is a good one. Its bytes look the same as those of a missing slot, so only the
    // state returned tells the two apart.
    for (const std::string& saved : {bytes, std::string(), std::string("just text\n")}) {
        ASSERT_TRUE(slot.write(saved));
        EXPECT_EQ(slot.read(got), orrery::savefile::GOOD);
        EXPECT_EQ(got, saved);
    }
    ASSERT_TRUE(slot.write(bytes));
    const std::string good = slurp(slot.path);
    // Every way a file can come to differ: a byte flipped anywhere, cut short, grown
    for (size_t at = 0; at < good.size(); at++) {
        std::string bad = good;
        // The XOR turns over one bit, so the byte differs from what it was whatever its value. The
        // loop covers the whole file, including what write() adds to the bytes of the save.
        bad[at] = static_cast<char>(bad[at] ^ 0x04);
        spill(slot.path, bad);
        capturedstdout out;
        EXPECT_EQ(slot.read(got), orrery::savefile::DAMAGED) << "byte " << at;
        EXPECT_EQ(got, "");
        EXPECT_NE(out.text().find("the save " + slot.path + " is damaged"), std::string::npos) << out.text();
    }
    for (const std::string& bad :
         {good.substr(0, good.size() - 1), good.substr(0, 10), good + "x", std::string()}) {
        spill(slot.path, bad);
        capturedstdout out;
        EXPECT_EQ(slot.read(got), orrery::savefile::DAMAGED) << bad.size();
    }
    ASSERT_EQ(mkdir((dir + "/adir").c_str(), 0700), 0);
    capturedstdout out;
    // A folder in place of the slot is UNREADABLE and not DAMAGED: no bytes could be read that
    // might be judged.
    EXPECT_EQ(orrery::savefile(dir + "/adir").read(got), orrery::savefile::UNREADABLE);
}

TEST_F(settingsfile, aslotkeepstypedvalues) {
    const orrery::savefile slot(dir + "/game.slot2");
    {
        // This object only holds the values, and its own load() and save() are never called. The
        // slot does the writing, so typed values get the same check for damage as plain bytes.
        orrery::settings values(slot.path);
        values.integer("best", 0) = 4200;
        values.real("time", 0) = 61.25;
        values.text("name", "") = "Ada \"the\" first";
        values.list("route", {}) = {"north", "east"};
        values.boolean("hard", false) = true;
        ASSERT_TRUE(slot.write(values));
    }
    orrery::settings back(slot.path);
    int64_t& best = back.integer("best", 0);
    double& time = back.real("time", 0);
    std::string& name = back.text("name", "");
    std::vector<std::string>& route = back.list("route", {});
    bool& hard = back.boolean("hard", false);
    // The keys are declared before the read, which fills them in through the references taken
    // above. The same references see the defaults after the damaged read further down.
    EXPECT_EQ(slot.read(back), orrery::savefile::GOOD);
    EXPECT_EQ(best, 4200);
    EXPECT_EQ(time, 61.25);
    EXPECT_EQ(name, "Ada \"the\" first");
    EXPECT_EQ(route, (std::vector<std::string>{"north", "east"}));
    EXPECT_TRUE(hard);
    // Damaged, every value is its default
    std::string bytes = slurp(slot.path);
    bytes.back() = 'x';
    spill(slot.path, bytes);
    capturedstdout out;
    EXPECT_EQ(slot.read(back), orrery::savefile::DAMAGED);
    EXPECT_EQ(best, 0);
    EXPECT_EQ(route, std::vector<std::string>{});
}

// A range declared with a key holds what the file gives inside it, each value outside one warning
TEST_F(settingsfile, arangeclampswhatthefilegives) {
    // The defaults are 2 and 0.25, the ranges 1 to 10 and 0 to 1. A value outside goes to the
    // nearer end, so 99 gives 10 and -inf gives 0. The ends belong to the range: 10 and 0 are
    // taken without a warning.
    const struct {
        const char* line;
        int64_t integer;
        double real;
        bool warned;
    } cases[] = {
        {"level = 3\nvolume = 0.5\n", 3, 0.5, false},
        {"level = 99\nvolume = 7\n", 10, 1, true},
        {"level = -5\nvolume = -inf\n", 1, 0, true},
        {"level = 10\nvolume = 0\n", 10, 0, false},
        {"volume = nan\n", 2, 0.25, true},  // NaN is in no range: the default stands
    };
    for (const auto& c : cases) {
        orrery::settings s(dir + "/ranged.tdf");
        int64_t& level = s.integer("level", 2, 1, 10);
        double& volume = s.real("volume", 0.25, 0, 1);
        capturedstdout out;
        s.parse(c.line);
        const std::string said = out.text();
        EXPECT_EQ(level, c.integer) << c.line;
        EXPECT_EQ(volume, c.real) << c.line;
        // A value outside its range and one that is refused are worded differently, so either
        // wording counts as the warning.
        EXPECT_EQ(said.find("outside") != std::string::npos || said.find("is not") != std::string::npos,
                  c.warned)
            << c.line << said;
    }
    // Declared after the file was read, the range holds all the same
    orrery::settings late(dir + "/late.tdf");
    capturedstdout quiet;
    late.parse("level = 50\n");
    // The value was read before anything was known about the key. It is kept until the key is
    // declared and brought into the range then, so 50 comes out as 10.
    EXPECT_EQ(late.integer("level", 2, 1, 10), 10);
}

}  // namespace

namespace {

// A line of the file that names a terminal's control (a CSI, U+009B, is valid UTF-8) reaches
// the log escaped: a file cannot command the terminal the game runs in
TEST_F(settingsfile, abadlinesayswhatitholdsescaped) {
    orrery::settings s(dir + "/escaped.tdf");
    int64_t& level = s.integer("level", 2);
    capturedstdout out;
    // The text is split because a hex escape takes as many hex digits as follow it: \x9b2 would be
    // read as one number. The second line needs no split, since k is no hex digit.
    s.parse(
        "level = \xc2\x9b"
        "2J\n\xc2\x9bkey = 1\n");
    const std::string said = out.text();
    EXPECT_EQ(level, 2);
    // The raw control must be nowhere in the log, neither from the bad value on the first line nor
    // from the key on the second.
    EXPECT_EQ(said.find("\xc2\x9b"), std::string::npos) << said;
    EXPECT_NE(said.find("\\u009b2J"), std::string::npos) << said;
}

// A slot larger than any save is refused by its size, before a byte of it is read: sparse,
// it costs no disk, and read it would take all the memory there is
TEST_F(settingsfile, aslotlargerthanasaveisrefusedunread) {
    const orrery::savefile slot(dir + "/game.slot2");
    // One byte past the limit tries the boundary. The other size, 4 TiB, is far more than memory
    // could take if the file were read before its size was checked.
    for (const off_t size : {off_t(orrery::MAXSAVEFILE) + 1, off_t(1) << 42}) {
        spill(slot.path, "");
        // Growing an empty file this way leaves a hole, which takes up no blocks on a filesystem
        // that supports sparse files.
        ASSERT_EQ(truncate(slot.path.c_str(), size), 0);
        std::string got = "stale", said;
        const long before = residentbytes();
        orrery::savefile::state state = orrery::savefile::GOOD;
        {
            capturedstdout out;
            state = slot.read(got);
            said = out.text();
        }
        EXPECT_EQ(state, orrery::savefile::UNREADABLE) << size;
        // Resident memory may grow by less than 16 MiB. The message alone would not show whether
        // the bytes were read first and refused afterwards.
        EXPECT_LT(residentbytes() - before, 16L << 20) << size;
        EXPECT_EQ(got, "");
        EXPECT_NE(said.find("cannot read the save " + slot.path + ": larger than a save can be"),
                  std::string::npos)
            << said;
    }
}

// Ten thousand bad lines are ten warnings and a count, and cost no allocation each
TEST_F(settingsfile, manybadlinesgivethefirstwarningsandacount) {
    std::string text;
    for (int i = 0; i < 10000; i++) text += "this line holds no equals sign at all, only words\n";
    spill(file, text);
    orrery::settings s(file);
    s.integer("speed", 4);
    std::string said;
    size_t made = 0;
    bool loaded = false;
    {
        capturedstdout out;
        const size_t before = allocations();
        loaded = s.load();
        // Taken before the log is fetched as text, so that the copy made there is not counted as
        // the work of load().
        made = allocations() - before;
        said = out.text();
    }
    EXPECT_TRUE(loaded);
    EXPECT_LT(made, size_t(100));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), orrery::MAXWARNINGS + 1) << said;
    EXPECT_NE(said.find("game.tdf:10: not a key = value line"), std::string::npos) << said;
    EXPECT_EQ(said.find("game.tdf:11:"), std::string::npos) << said;
    EXPECT_NE(said.find(file + ": 9990 more bad lines, not shown"), std::string::npos) << said;
    // Bad lines are not shown beyond the tenth, but all of them are kept: a save would write the
    // text back as it was.
    EXPECT_EQ(s.render(), text);
}

}  // namespace

// A real set from a float, as a slider gives it, is written as the float was: read back into a
// float, the same one. A float that is short as a double too (69000016) is written as the
// double, which comes back exactly
TEST_F(settingsfile, arealfromafloatiswritteninthefloatsshortestform) {
    // As a double, 0.3f is about 0.3000000119, and written in full it would show digits nobody
    // chose. The table also has a third, which needs eight digits, and 1e-40, below the normal
    // range of a float.
    const struct {
        float given;
        const char* written;
    } cases[] = {{0.3f, "0.3"},
                 {0.1f, "0.1"},
                 {1.0f / 3, "0.33333334"},
                 {2.5f, "2.5"},
                 {-0.7f, "-0.7"},
                 {16777216.0f, "16777216"},
                 {69000016.0f, "69000016"},
                 {1e-40f, "1e-40"}};
    for (const auto& c : cases) {
        {
            orrery::settings s(file);
            // The float is widened to a double by this assignment, so the settings never see that
            // it was one. They have to find it out from the value.
            s.real("volume", 0.8) = c.given;
            ASSERT_TRUE(s.save());
        }
        EXPECT_EQ(slurp(file), std::string("volume = ") + c.written + "\n") << c.written;
        orrery::settings s(file);
        const double& volume = s.real("volume", 0.8);
        ASSERT_TRUE(s.load());
        // The double read from "0.3" is not the one that was stored, so the comparison is made as
        // floats: rounding it back has to give the very float that was set.
        EXPECT_EQ(static_cast<float>(volume), c.given) << c.written;
        std::remove(file.c_str());
    }
}
