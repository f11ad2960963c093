// orrery: files written whole, the config folder, and save slots behind their checksum
#include <orrery/settings>

#include <dirent.h>    // Required for: opendir(), readdir(), closedir()
#include <fcntl.h>     // Required for: open(), fcntl(), O_RDONLY, O_DIRECTORY, O_CLOEXEC, FD_CLOEXEC
#include <sys/stat.h>  // Required for: stat(), lstat(), mkdir(), fchmod(), S_ISREG()
#include <unistd.h>    // Required for: write(), fsync(), close(), unlink()

#include <algorithm>   // Required for: std::min()
#include <cerrno>      // Required for: errno, EEXIST, EINTR, EINVAL
#include <crier/term>  // Required for: crier::warning(), crier::error(), crier::printable()
#include <cstdint>     // Required for: uint32_t, uint64_t, SIZE_MAX
#include <cstdio>      // Required for: std::snprintf(), std::rename()
#include <cstdlib>     // Required for: std::getenv(), std::strtoull(), std::strtoul(), mkstemp()
#include <cstring>     // Required for: std::strerror()
#include <ctime>       // Required for: time(), time_t
#include <string>      // Required for: std::string

#include "base/files.h"  // Required for: orrery::files::readwhole(), orrery::files::writeall()
#include "data/saves.h"

#if defined(__EMSCRIPTEN__)
// From cmake/web/settings.js: stores a file as it now is (or its absence) in IndexedDB
extern "C" void orreryremember(const char* path);
#endif

namespace {

constexpr std::string_view SAVEHEADER = "orrery save 1 ";  // Then the length, the CRC-32 and a line end

std::string failure(const std::string& doing) { return doing + ": " + std::strerror(errno); }

std::string folderof(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder and any missing above it, for the user alone as the config base wants
std::string makefolder(const std::string& folder) {
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        struct stat st {};
        if (stat(part.c_str(), &st) != 0) {
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return failure("making " + part);
        } else if (!S_ISDIR(st.st_mode)) {
            return part + " is not a folder";
        }
        if (at == std::string::npos) return "";
    }
}

// A save that a kill or a crash cut short leaves its temporary file behind. One older than
// STALESECONDS is no save in flight: it goes, so such leftovers do not pile up over the years
constexpr time_t STALESECONDS = 60;

void sweep(const std::string& folder, const std::string& prefix) {
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) return;
    const time_t now = time(nullptr);
    for (const dirent* e = readdir(d); e != nullptr; e = readdir(d)) {
        if (std::string_view(e->d_name).substr(0, prefix.size()) != prefix) continue;
        const std::string leftover = folder + "/" + e->d_name;
        struct stat st {};
        if (lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > STALESECONDS)
            (void)unlink(leftover.c_str());
    }
    closedir(d);
}

}  // namespace

namespace orrery {

void saves::remember([[maybe_unused]] const std::string& path) {
#if defined(__EMSCRIPTEN__)
    orreryremember(path.c_str());
#endif
}

}  // namespace orrery

bool orrery::files::writeall(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string orrery::configfolder(std::string_view game) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The base folder must be absolute; a relative one is to be ignored
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/" + std::string(game);
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/" + std::string(game);
}

std::string orrery::configpath(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return std::string(name);
    return configfolder(name.substr(0, name.find('.'))) + "/" + std::string(name);
}

// The order is the point: the new bytes are on the disk before the name points at them, and
// the name is on the disk before the caller hears the save is done. A temporary name of its
// own per save, so two processes saving at once each rename a whole file
std::string orrery::writewhole(const std::string& path, std::string_view bytes) {
    const std::string folder = folderof(path);
    std::string why = makefolder(folder);
    if (!why.empty()) return why;
    const std::string prefix = path.substr(path.rfind('/') + 1) + ".tmp-";
    sweep(folder, prefix);
    std::string temp = folder + "/" + prefix + "XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return failure("making a file in " + folder);
    (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The file keeps the mode it had; a new one is the user's to read and write, others' to read
    struct stat old {};
    (void)fchmod(fd, stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644);
    if (!orrery::files::writeall(fd, bytes)) {
        why = failure("writing " + temp);
    } else if (fsync(fd) != 0) {
        why = failure("flushing " + temp);
    }
    if (close(fd) != 0 && why.empty()) why = failure("closing " + temp);
    if (why.empty() && std::rename(temp.c_str(), path.c_str()) != 0) why = failure("renaming " + temp);
    if (!why.empty()) {
        (void)unlink(temp.c_str());
        return why;
    }
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A file system that cannot flush a folder (EINVAL) has no more to do
    if (dir < 0 || (fsync(dir) != 0 && errno != EINVAL)) why = failure("flushing " + folder);
    if (dir >= 0) close(dir);
    saves::remember(path);
    return why;
}

orrery::savefile::savefile(std::string_view name) : path(configpath(name)) {}

bool orrery::savefile::write(std::string_view bytes) const {
    char header[64];
    (void)std::snprintf(header, sizeof header, "%.*s%zu %08X\n", static_cast<int>(SAVEHEADER.size()),
                        SAVEHEADER.data(), bytes.size(), static_cast<unsigned>(crc32(bytes)));
    const std::string why = writewhole(path, std::string(header) + std::string(bytes));
    if (why.empty()) return true;
    crier::error("cannot save %s: %s", crier::printable(path).c_str(), crier::printable(why).c_str());
    return false;
}

orrery::savefile::state orrery::savefile::read(std::string& bytes) const {
    bytes.clear();
    const files::whole w = files::readwhole(path, SIZE_MAX, "too large");
    if (files::missing(w)) return MISSING;
    if (w.fault != nullptr) {
        crier::warning("cannot read the save %s: %s", crier::printable(path).c_str(), w.fault);
        return UNREADABLE;
    }
    const std::string text(w.bytes.begin(), w.bytes.end());
    // The header line: SAVEHEADER, the length in decimal, a space, the CRC-32 in eight hex digits
    const std::string_view all = text;
    const size_t end = all.find('\n');
    const std::string_view first = all.substr(0, end);
    const std::string_view head = first.substr(std::min(SAVEHEADER.size(), first.size()));
    const size_t space = head.find(' ');
    const std::string lengthtext(head.substr(0, space));
    const std::string crctext(space == std::string_view::npos ? "" : head.substr(space + 1));
    const bool headed = end != std::string_view::npos && all.substr(0, SAVEHEADER.size()) == SAVEHEADER &&
                        !lengthtext.empty() && lengthtext.size() <= 19 &&
                        lengthtext.find_first_not_of("0123456789") == std::string::npos &&
                        crctext.size() == 8 &&
                        crctext.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    const uint64_t length = headed ? std::strtoull(lengthtext.c_str(), nullptr, 10) : 0;
    const auto crc = static_cast<uint32_t>(headed ? std::strtoul(crctext.c_str(), nullptr, 16) : 0);
    const std::string_view body = headed ? all.substr(end + 1) : std::string_view();
    if (!headed || body.size() != length || crc32(body) != crc) {
        crier::warning("the save %s is damaged (%s): it is not used", crier::printable(path).c_str(),
                       !headed                 ? "no header"
                       : body.size() != length ? "cut short or grown"
                                               : "checksum differs");
        return DAMAGED;
    }
    bytes.assign(body);
    return GOOD;
}

orrery::savefile::state orrery::savefile::read(settings& values) const {
    std::string bytes;
    const state s = read(bytes);
    values.parse(bytes);
    return s;
}

uint32_t orrery::crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
