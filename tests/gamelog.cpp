// The game's own log from the shared options: --log on standard output, --log=FILE in a file of
// its own, where the engine's lines never go; and --watch
#include <gtest/gtest.h>
#include <unistd.h>

#include <crier/term>
#include <cstdlib>
#include <fstream>
#include <orrery/options>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"

namespace {

// Builds a null-terminated argv as main would get it. The name goes in before any pointer is
// taken, because inserting afterwards could move the strings and leave argv dangling. The count
// passed on leaves out the final null.
orrery::options parsed(std::vector<std::string> args) {
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return orrery::options::parse(int(args.size()), argv.data(), {"--level N"});
}

// Only makes a path and creates nothing. The process id keeps test runs at the same time off each
// other's files, and an empty TMPDIR counts as unset.
std::string scratch(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orrery-gamelog-" +
           std::to_string(getpid()) + "-" + name;
}

TEST(gamelog, nonewithoutlog) {
    const orrery::options o = parsed({"--level", "2"});
    EXPECT_FALSE(o.has("--log"));
    EXPECT_EQ(orrery::gamelog(), nullptr);
    capturedstdout out;
    orrery::logline("unseen %d", 1);
    EXPECT_EQ(out.text(), "");
}

TEST(gamelog, logtoafileholdsthegameslinesalone) {
    const std::string file = scratch("log");
    const orrery::options o = parsed({"--log=" + file, "--watch"});
    EXPECT_TRUE(o.has("--log"));
    EXPECT_EQ(o.logfile, file);
    EXPECT_TRUE(o.watch);
    std::string said;
    {
        capturedstdout out;
        orrery::logline("coin %d", 3);
        // Sits between two game lines, so an engine line leaking into the file would break the
        // exact comparison below.
        crier::error("an engine's line");
        orrery::logline("best %s", "12.5 s");
        said = out.text();
    }
    std::stringstream held;
    held << std::ifstream(file).rdbuf();
    EXPECT_EQ(held.str(), "coin 3\nbest 12.5 s\n");
    EXPECT_EQ(said.find("coin"), std::string::npos) << said;
    (void)std::remove(file.c_str());
}

TEST(gamelog, aplainlogisstandardoutput) {
    const orrery::options o = parsed({"--log"});
    EXPECT_EQ(o.logfile, "");
    EXPECT_EQ(orrery::gamelog(), stdout);
    capturedstdout out;
    orrery::logline("ready");
    EXPECT_EQ(out.text(), "ready\n");
}

TEST(gamelog, alogthatcannotbewrittenoranemptyfileexitswithstatus2) {
    // EXPECT_EXIT runs the parse in a child process, so its exit does not end the test run. The
    // folders in the path do not exist, so opening the log fails.
    EXPECT_EXIT(parsed({"--log=" + scratch("no/such/folder/log")}), ::testing::ExitedWithCode(2),
                "game: cannot write the log .*no/such/folder/log: No such file or directory");
    // An equals sign with nothing after it is a usage error, unlike the plain --log above, which
    // means standard output.
    EXPECT_EXIT(parsed({"--log="}), ::testing::ExitedWithCode(2),
                "^usage: game .*\\[--watch\\] \\[--log\\[=FILE\\]\\]");
}

}  // namespace
