// orrery: the game's own log, which --log and --log=FILE send where the game's lines alone go
#include <orrery/options>

#include <cerrno>   // Required for: errno
#include <cstdarg>  // Required for: va_list, va_start(), va_end()
#include <cstdio>   // Required for: std::FILE, std::fopen(), std::fclose(), std::vfprintf()
#include <cstring>  // Required for: std::strerror()
#include <string>   // Required for: std::string

namespace {

std::FILE* opened = nullptr;  // --log=FILE's, ours to close
bool standard = false;        // A plain --log: standard output, whatever it is at the time

}  // namespace

std::FILE* orrery::gamelog() { return standard ? stdout : opened; }

std::string orrery::logto(const std::string& file) {
    std::FILE* to = nullptr;
    if (!file.empty()) {
        to = std::fopen(file.c_str(), "w");
        if (to == nullptr) return "cannot write the log " + file + ": " + std::strerror(errno);
    }
    if (opened != nullptr) (void)std::fclose(opened);
    opened = to;
    standard = file.empty();
    return "";
}

// printf's own convention, as crier's lines have it, so the compiler checks each format
void orrery::logline(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
    std::FILE* current = gamelog();
    if (current == nullptr) return;
    va_list args;
    va_start(args, format);
    (void)std::vfprintf(current, format, args);
    va_end(args);
    (void)std::fputc('\n', current);
    (void)std::fflush(current);
}
