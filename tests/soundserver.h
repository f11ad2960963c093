// A sound server of the test's own, a pulseaudio user daemon with a null sink, and what it hears
#ifndef ORRERY_TESTS_SOUNDSERVER_H
#define ORRERY_TESTS_SOUNDSERVER_H

#include <signal.h>    // Required for: kill(), SIGTERM
#include <spawn.h>     // Required for: posix_spawnp()
#include <sys/stat.h>  // Required for: stat()
#include <sys/wait.h>  // Required for: waitpid()
#include <unistd.h>    // Required for: usleep()

#include <algorithm>  // Required for: std::nth_element(), std::min()
#include <chrono>     // Required for: std::chrono::steady_clock
#include <cmath>      // Required for: std::sqrt()
#include <cstdio>     // Required for: popen(), fgets()
#include <cstdlib>    // Required for: setenv(), mkstemp()
#include <fstream>    // Required for: std::ifstream, std::ofstream
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

#include "tempfolder.h"  // Required for: maketempfolder(), temproot()

extern char** environ;

namespace soundtest {

constexpr int RATE = 44100;  // What parec records: mono, 16-bit

// A child process, started from its argument list and ended with SIGTERM
inline pid_t start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) == 0 ? pid : -1;
}
inline void end(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

inline long filesize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Waits until `done` holds, or the deadline passes; whether it held
template <typename F>
bool waitfor(F done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        usleep(2000);
    }
    return true;
}

// A folder of the test's own, for the server's socket and the test's files
inline std::string scratch() { return maketempfolder("orrery-sound"); }

// Points this process's sound clients at `folder` and never lets them start a server of their
// own. Their streams keep a fifth of a second ahead, so a loaded machine that holds the
// mixing thread back a while leaves no gap in what is heard; a stream's start and its end
// come that much later alike
inline void pointat(const std::string& folder) {
    std::ofstream(folder + "/client.conf") << "autospawn = no\n";
    setenv("PULSE_LATENCY_MSEC", "200", 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", (folder + "/client.conf").c_str(), 1);
}

// The server, started in its own folder and ready once its socket is there
class server {
public:
    std::string folder = scratch();

    server() {
        pointat(folder);
        setenv("HOME", folder.c_str(), 1);  // Its cookie and state, kept out of the machine's
        daemon = start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                        "--log-level=error", "-L", "module-null-sink sink_name=orrery", "-L",
                        "module-native-protocol-unix"});
        up = waitfor([this] { return filesize(folder + "/pulse/native") >= 0; });
    }
    ~server() {
        end(recorder);
        end(daemon);
        (void)std::system(("rm -rf " + folder).c_str());
    }
    server(const server&) = delete;
    server& operator=(const server&) = delete;

    bool ready() const { return up; }

    // Starts recording what the sink plays, and waits until samples arrive
    bool record() {
        recording = folder + "/heard.raw";
        recorder = start({"parec", "-d", "orrery.monitor", "--format=s16le", "--rate=44100", "--channels=1",
                          "--latency-msec=100", recording});
        return waitfor([this] { return filesize(recording) > 0; });
    }
    // Waits until `seconds` more have been recorded
    bool listen(double seconds) {
        const long until = filesize(recording) + long(seconds * RATE) * 2;
        return waitfor([&] { return filesize(recording) >= until; }, seconds + 10);
    }
    // Stops recording; the samples heard, from -1 to 1
    std::vector<float> heard() {
        end(recorder);
        std::ifstream in(recording, std::ios::binary);
        std::vector<float> s;
        int16_t v = 0;
        while (in.read(reinterpret_cast<char*>(&v), 2)) s.push_back(float(v) / 32768);
        return s;
    }

private:
    pid_t daemon = -1, recorder = -1;
    bool up = false;
    std::string recording;
};

// What sox's stat says of part of a recording
struct measure {
    double rms = 0;        // RMS amplitude
    double peak = 0;       // Maximum amplitude
    double frequency = 0;  // Of the typical period
    double level = 0;      // The typical RMS amplitude of a fiftieth of a second
    double loudest = 0;    // The highest of those
};

inline double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

inline measure stat(const std::vector<float>& samples, size_t from, size_t count) {
    measure m;
    if (from >= samples.size()) return m;
    count = std::min(count, samples.size() - from);
    std::string file = temproot() + "/orrery-stat-XXXXXX";
    char* name = file.data();
    const int fd = mkstemp(name);
    if (fd < 0) return m;
    std::vector<int16_t> pcm;
    for (size_t i = from; i < from + count; i++) pcm.push_back(int16_t(samples[i] * 32767));
    (void)!write(fd, pcm.data(), pcm.size() * 2);
    close(fd);
    const std::string command =
        std::string("sox -t raw -r 44100 -e signed -b 16 -c 1 ") + name + " -n stat 2>&1";
    FILE* out = popen(command.c_str(), "r");
    char line[256];
    while (out != nullptr && fgets(line, sizeof line, out) != nullptr) {
        double v = 0;
        if (std::sscanf(line, "RMS     amplitude: %lf", &v) == 1) m.rms = v;
        if (std::sscanf(line, "Maximum amplitude: %lf", &v) == 1) m.peak = v;
    }
    if (out != nullptr) pclose(out);
    unlink(name);
    // A loaded machine drops a few milliseconds of sound now and then: the typical period
    // and the typical level of short stretches are what a gap leaves alone. Rises through
    // zero are counted past a tenth of the peak either way, so noise cannot count twice,
    // and placed between samples by the line through them
    const float band = float(m.peak) / 10;
    std::vector<double> periods, levels;
    double rise = -1;
    bool below = false;
    for (size_t i = from + 1; i < from + count; i++) {
        if (samples[i] < -band) below = true;
        if (below && samples[i - 1] <= 0 && samples[i] > 0) {
            const double at = double(i - 1) + samples[i - 1] / double(samples[i - 1] - samples[i]);
            if (rise >= 0) periods.push_back(at - rise);
            rise = at;
            below = false;
        }
    }
    for (size_t i = from; i + RATE / 50 <= from + count; i += RATE / 50) {
        double sum = 0;
        for (size_t j = i; j < i + RATE / 50; j++) sum += double(samples[j]) * samples[j];
        levels.push_back(std::sqrt(sum / (RATE / 50)));
    }
    if (!periods.empty()) m.frequency = RATE / median(periods);
    if (!levels.empty()) m.level = median(levels);
    if (!levels.empty()) m.loudest = *std::max_element(levels.begin(), levels.end());
    return m;
}

// Where sound first rises above `level`, or the end when it never does
inline size_t onset(const std::vector<float>& s, float level = 0.02f, size_t from = 0) {
    for (size_t i = from; i < s.size(); i++) {
        if (s[i] > level || s[i] < -level) return i;
    }
    return s.size();
}
// Where sound last stood above `level`, one past it
inline size_t offset(const std::vector<float>& s, float level = 0.02f) {
    for (size_t i = s.size(); i > 0; i--) {
        if (s[i - 1] > level || s[i - 1] < -level) return i;
    }
    return 0;
}

}  // namespace soundtest

#endif  // ORRERY_TESTS_SOUNDSERVER_H
