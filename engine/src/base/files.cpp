// orrery: the one whole-file reader every loader uses
#include "base/files.h"

#include <fcntl.h>     // Required for: open(), O_RDONLY, O_NONBLOCK, O_CLOEXEC
#include <sys/stat.h>  // Required for: fstat(), S_ISDIR(), S_ISREG()
#include <unistd.h>    // Required for: read(), close()

#include <cerrno>   // Required for: errno, EACCES, EINTR, ENOENT, ENOTDIR
#include <cstring>  // Required for: std::strerror()
#include <new>      // Required for: std::bad_alloc

orrery::files::whole orrery::files::readwhole(const std::string& path, uint64_t most, const char* toolarge) {
    whole w;
    // Non-blocking, so a FIFO fails the regular-file test instead of waiting for a writer
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        w.fault = errno == ENOENT || errno == ENOTDIR ? "no such file"
                  : errno == EACCES                   ? "no read permission"
                                                      : std::strerror(errno);
        return w;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        w.fault = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        w.fault = "a directory";
    } else if (!S_ISREG(st.st_mode)) {
        w.fault = "not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > most) {
        // Sized before a byte is read: a sparse terabyte costs nothing to make
        w.fault = toolarge;
    } else {
        const auto size = static_cast<size_t>(st.st_size);
        try {
            w.bytes.resize(size);
            size_t got = 0;
            for (;;) {
                // Grown since it was sized: read on to its end
                if (got == w.bytes.size()) w.bytes.resize(got + 4096);
                const ssize_t n = ::read(fd, w.bytes.data() + got, w.bytes.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) w.fault = std::strerror(errno);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
                if (got > most) {
                    w.fault = toolarge;
                    break;
                }
            }
            // Shrunk while being read: what is left is cut short
            if (w.fault == nullptr && got < size) w.fault = "truncated";
            w.bytes.resize(w.fault == nullptr ? got : 0);
        } catch (const std::bad_alloc&) {
            w.bytes = {};
            w.fault = "out of memory";
        }
    }
    close(fd);
    return w;
}
