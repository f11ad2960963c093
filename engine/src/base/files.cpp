// orrery: the engine's one way to open a file, with the checks that keep it from blocking
#include "base/files.h"

#include <fcntl.h>     // Required for: open(), fcntl(), O_RDONLY, O_WRONLY, O_NONBLOCK, O_CLOEXEC
#include <sys/stat.h>  // Required for: fstat(), S_ISDIR(), S_ISREG()
#include <unistd.h>    // Required for: read(), write(), close()

#include <cerrno>         // Required for: errno, EACCES, EINTR, ENOENT, ENOTDIR, ENXIO, EISDIR
#include <crier/term>     // Required for: crier::error(), crier::printable()
#include <cstring>        // Required for: std::strerror()
#include <new>            // Required for: std::bad_alloc
#include <orrery/assets>  // Required for: orrery::assetpath(), orrery::MAXFILESIZE

namespace {

const char* openfault(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "no such file";
        case EACCES:
            return "no read permission";
        case EISDIR:
            return "a directory";
        case ENXIO:  // A FIFO that nobody reads, opened to write without waiting
            return "not a regular file";
        default:
            return std::strerror(error);
    }
}

// The descriptor if it names a regular file, else closed and -1 with the fault
int regular(int fd, const char*& fault) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        fault = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        fault = "a directory";
    } else if (!S_ISREG(st.st_mode)) {
        fault = "not a regular file";
    } else {
        // Reads and writes of a regular file wait for the disk as they always have
        (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

int orrery::files::openread(const std::string& path, const char*& fault) {
    fault = nullptr;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fault = openfault(errno);
        return -1;
    }
    return regular(fd, fault);
}

int orrery::files::openwrite(const std::string& path, const char*& fault) {
    fault = nullptr;
    // O_TRUNC empties nothing but a regular file: a FIFO or a device is refused unharmed
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        fault = errno == EACCES                       ? "no write permission"
                : errno == ENOENT || errno == ENOTDIR ? "no such folder"
                                                      : openfault(errno);
        return -1;
    }
    return regular(fd, fault);
}

orrery::files::whole orrery::files::read(const std::string& path, int64_t most, const char* toolarge) {
    whole w;
    const int fd = openread(path, w.fault);
    if (fd < 0) {
        w.missing = w.fault != nullptr && std::strcmp(w.fault, "no such file") == 0;
        return w;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        w.fault = std::strerror(errno);
    } else if (st.st_size > most) {
        w.fault = toolarge;
    } else {
        try {
            w.bytes.resize(static_cast<size_t>(st.st_size));
        } catch (const std::bad_alloc&) {
            w.fault = "out of memory";
        }
        size_t got = 0;
        while (w.fault == nullptr && got < w.bytes.size()) {
            const ssize_t n = ::read(fd, w.bytes.data() + got, w.bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) w.fault = std::strerror(errno);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // Shrunk while being read: what is left is cut short
        if (w.fault == nullptr && got < w.bytes.size()) w.fault = "truncated";
    }
    close(fd);
    if (w.fault != nullptr) w.bytes.clear();
    return w;
}

orrery::files::whole orrery::files::read(const std::string& path) {
    whole w = read(assetpath(path), MAXFILESIZE, "larger than the store takes");
    if (w.fault == nullptr && w.bytes.empty()) w.fault = "empty";
    return w;
}

void orrery::files::complain(const char* kind, const std::string& path, const char* fault) {
    crier::error("cannot load %s \"%s\": %s", kind, crier::printable(path).c_str(), fault);
}

bool orrery::files::writeall(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
