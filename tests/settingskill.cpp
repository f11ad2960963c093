// Settings survive a kill at any moment: a child saving in a loop is killed with SIGKILL a
// thousand times, and the file always holds one whole saved round; the same on a full disk
// and in a read-only folder, each a small tmpfs of the test's own
#include <dirent.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <orrery/settings>
#include <random>
#include <string>

#include "capture.h"
#include "settingsstate.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

namespace {

constexpr int ROUNDS = 1000;
constexpr long MOSTDELAYNS = 3000000;  // The most a kill waits after the saves it waits for
constexpr int STARTMS = 20000;         // For a child to start, or to finish a save
constexpr int64_t SPAN = 1000000;      // Rounds apart the children start, so each child's are its own

// What a thousand kills came to
struct outcome {
    int rounds = 0;
    int saved = 0;   // Saves the children said were done
    int failed = 0;  // Saves they said failed
    std::string fault;
};

// The round the file holds whole; -1 when there is no file, -2 when it is not whole or a line is bad
int64_t ondisk(const std::string& file) {
    if (access(file.c_str(), F_OK) != 0) return -1;
    orrery::settings s(file);
    const savedstate state(s);
    capturedstdout out;
    s.load();
    return state.whole() && out.text().empty() ? state.round : -2;
}

// Removes the temporary files a killed save left, and tells how many there were
int leftovers(const std::string& dir, const std::string& name) {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    for (dirent* e = d != nullptr ? readdir(d) : nullptr; e != nullptr; e = readdir(d)) {
        if (std::strncmp(e->d_name, (name + ".tmp-").c_str(), name.size() + 5) != 0) continue;
        n++;
        (void)unlink((dir + "/" + e->d_name).c_str());
    }
    if (d != nullptr) closedir(d);
    return n;
}

// Starts the child, kills it at a random moment of its saves, checks the file; `rounds` times
outcome killloop(const std::string& dir, int rounds, uint64_t seed, bool readonly) {
    const std::string file = dir + "/game.tdf";
    std::mt19937_64 random(seed);
    outcome o;
    int64_t before = ondisk(file);
    for (o.rounds = 0; o.rounds < rounds && o.fault.empty(); o.rounds++) {
        const int64_t first = (o.rounds + 1) * SPAN;
        int out[2];
        if (pipe(out) != 0) return o.fault = "no pipe", o;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execl(ORRERY_SETTINGSCHILD, ORRERY_SETTINGSCHILD, file.c_str(), std::to_string(first).c_str(),
                  nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string said;
        char buffer[4096];
        pollfd p{out[0], POLLIN, 0};
        // The kill falls after a random count of saves done, then a random time into the next
        const auto lines = [&said] { return std::count(said.begin(), said.end(), '\n'); };
        const long wanted = 1 + static_cast<long>(random() % 4);
        while (lines() < wanted && poll(&p, 1, STARTMS) == 1) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            said.append(buffer, static_cast<size_t>(n));
        }
        if (said.rfind("started\n", 0) != 0 || lines() < wanted)
            o.fault = "the child did not start or save: " + said;
        timespec delay{0, static_cast<long>(random() % MOSTDELAYNS)};
        nanosleep(&delay, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(n));
        close(out[0]);
        if (!WIFSIGNALED(status))
            o.fault = "the child ended by itself: " + said.substr(said.rfind('\n', said.size() - 2) + 1);
        int64_t last = first - 1;  // The last round the child finished, saved or not
        for (size_t at = said.find('\n'); at != std::string::npos && at + 1 < said.size();
             at = said.find('\n', at + 1)) {
            long long k = 0;
            if (std::sscanf(said.c_str() + at + 1, "saved %lld", &k) == 1) o.saved++, last = k;
            if (std::sscanf(said.c_str() + at + 1, "failed %lld", &k) == 1) o.failed++, last = k;
        }
        // The round before, or one this child began; never a mix
        const int64_t now = ondisk(file);
        const bool fits = now == before || (!readonly && now >= first && now <= last + 1);
        if (!fits && o.fault.empty()) {
            o.fault = "after kill " + std::to_string(o.rounds + 1) + " the file holds " +
                      std::to_string(now) + ", not " + std::to_string(before) + " or one of " +
                      std::to_string(first) + " to " + std::to_string(last + 1);
        }
        before = now;
        // A save in flight leaves its temporary file; a failed one takes its own away
        const int left = leftovers(dir, "game.tdf");
        if (left > 1 && o.fault.empty()) o.fault = std::to_string(left) + " temporary files left at once";
    }
    return o;
}

// Runs the kill loop on a tmpfs of `kib` KiB of its own, in a process with a mount namespace
// of its own (and a user namespace where the test is not root), so nothing of it outlives the
// test. `fillkib` of it are taken before, `readonly` remounts it so once the first round is
// saved. False when this machine lets no file system be mounted
bool ontmpfs(int kib, int fillkib, bool readonly, outcome& o) {
    const tempfolder scratch("orrery-settingskill");
    const std::string& dir = scratch.path;
    int back[2];
    if (pipe(back) != 0) return false;
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(back[0]);
        const auto write = [](const char* path, const std::string& text) {
            std::ofstream f(path);
            f << text;
            return static_cast<bool>(f.flush());
        };
        if (unshare(CLONE_NEWNS | (uid != 0 ? CLONE_NEWUSER : 0)) != 0) _exit(77);
        if (uid != 0 && !(write("/proc/self/setgroups", "deny") &&
                          write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                          write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
            _exit(77);
        const std::string size = "size=" + std::to_string(kib) + "k";
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) != 0)
            _exit(77);
        if (fillkib > 0)
            write((dir + "/filler").c_str(), std::string(static_cast<size_t>(fillkib) << 10, 'f'));
        {
            orrery::settings s(dir + "/game.tdf");
            savedstate(s).set(0);
            if (!s.save()) _exit(78);
        }
        if (readonly && mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(78);
        const outcome got = killloop(dir, ROUNDS, static_cast<uint64_t>(kib * 31 + fillkib), readonly);
        const std::string report = std::to_string(got.rounds) + " " + std::to_string(got.saved) + " " +
                                   std::to_string(got.failed) + "\n" + got.fault;
        (void)!::write(back[1], report.data(), report.size());
        _exit(0);
    }
    close(back[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(back[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    close(back[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const size_t end = report.find('\n');
    if (std::sscanf(report.c_str(), "%d %d %d", &o.rounds, &o.saved, &o.failed) != 3) o.fault = "no report";
    if (end != std::string::npos) o.fault += report.substr(end + 1);
    return true;
}

TEST(settingskill, thefileisalwaysonewholesavedround) {
    const tempfolder dir("orrery-settingskill");
    const outcome o = killloop(dir.path, ROUNDS, 24, false);
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.rounds, ROUNDS);
    EXPECT_GE(o.saved, ROUNDS);
    EXPECT_EQ(o.failed, 0);
}

TEST(settingskill, onafulldiskfailedsavesleavetheoldround) {
    // 32 KiB with 20 taken: the old file and the new one fit together only when both are small
    outcome o;
    if (!ontmpfs(32, 20, false, o)) GTEST_SKIP() << "no file system can be mounted here (no mount namespace)";
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.rounds, ROUNDS);
    EXPECT_GT(o.saved, 0);
    EXPECT_GT(o.failed, 0);
}

TEST(settingskill, inareadonlyfoldereverysavefailsandthefilestays) {
    outcome o;
    if (!ontmpfs(256, 0, true, o)) GTEST_SKIP() << "no file system can be mounted here (no mount namespace)";
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.rounds, ROUNDS);
    EXPECT_EQ(o.saved, 0);
    EXPECT_GT(o.failed, 0);
}

}  // namespace
