// A folder of a test's own in the temporary folder (TMPDIR, else /tmp), removed with all it
// holds when the test lets it go, whether it passed or failed
#ifndef ORRERY_TESTS_TEMPFOLDER
#define ORRERY_TESTS_TEMPFOLDER

#include <cstdlib>       // Required for: std::getenv(), mkdtemp()
#include <filesystem>    // Required for: std::filesystem::remove_all()
#include <string>        // Required for: std::string
#include <system_error>  // Required for: std::error_code

#include <unistd.h>  // Required for: getpid()

// Where temporary files go: TMPDIR, as POSIX has it, else /tmp
inline std::string temproot() {
    const char* t = std::getenv("TMPDIR");
    return t != nullptr && *t != '\0' ? t : "/tmp";
}

// A new folder named `prefix`-XXXXXX there; empty when none could be made
inline std::string maketempfolder(const std::string& prefix) {
    std::string name = temproot() + "/" + prefix + "-XXXXXX";
    return mkdtemp(name.data()) != nullptr ? name : "";
}

// A temporary folder that goes with all it holds when this does, in the process that made
// it: a child forked by a death test, exiting, leaves it to the test
struct tempfolder {
    const std::string path;
    const pid_t owner = getpid();
    explicit tempfolder(const std::string& prefix) : path(maketempfolder(prefix)) {}
    ~tempfolder() {
        std::error_code ignored;
        if (!path.empty() && getpid() == owner) std::filesystem::remove_all(path, ignored);
    }
    tempfolder(const tempfolder&) = delete;
    tempfolder& operator=(const tempfolder&) = delete;
};

#endif  // ORRERY_TESTS_TEMPFOLDER
