// orrery-compare: a frame against a golden image, for shell scripts; exit 0 match, 1 differ, 2 error
#include <raylib.h>  // Required for: SetTraceLogLevel()

#include <cerrno>          // Required for: errno
#include <crier/term>      // Required for: crier::ErrorLevel, crier::printable()
#include <cstdio>          // Required for: std::fprintf(), std::puts()
#include <cstdlib>         // Required for: std::strtoll()
#include <orrery/compare>  // Required for: orrery::compare()
#include <string>          // Required for: std::string

crier::ErrorLevel crier::level(2);

namespace {

[[noreturn]] void usage() {
    (void)std::fprintf(stderr,
                       "usage: orrery-compare A.png B.png [--tolerance N] [--pixels N] [--diff OUT.png]\n");
    std::exit(2);
}

// A whole number from least to most, or a usage error
long long number(const char* text, long long least, long long most) {
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || n < least || n > most) usage();
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    SetTraceLogLevel(LOG_NONE);  // What it says is the one line below
    std::string files[2], diff;
    int named = 0;
    long long tolerance = 0, pixels = 0;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const bool valued = arg == "--tolerance" || arg == "--pixels" || arg == "--diff";
        if (valued && i + 1 >= argc) usage();
        if (arg == "--tolerance") {
            tolerance = number(argv[++i], 0, 255);
        } else if (arg == "--pixels") {
            pixels = number(argv[++i], 0, INT64_MAX);
        } else if (arg == "--diff") {
            diff = argv[++i];
        } else if (arg.rfind("--", 0) == 0 || named == 2) {
            usage();
        } else {
            files[named++] = arg;
        }
    }
    if (named != 2) usage();
    const orrery::comparison c = orrery::compare(files[0], files[1], int32_t(tolerance), pixels, diff);
    (void)std::puts(crier::printable(c.describe()).c_str());
    return c.unreadable ? 2 : c.matches ? 0 : 1;
}
