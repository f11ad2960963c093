// orrery: what the loaders share, a file read whole and the one line a bad file gives
#ifndef ORRERY_FILES_H
#define ORRERY_FILES_H

#include <cstdint>      // Required for: uint64_t
#include <string>       // Required for: std::string
#include <string_view>  // Required for: std::string_view
#include <vector>       // Required for: std::vector

namespace orrery::files {

// A whole file in memory, or why it could not be read
struct whole {
    std::vector<unsigned char> bytes;
    const char* fault = nullptr;
};

// The one whole-file reader: `path` as given, without waiting on a FIFO, refused before a
// byte is read when it names no regular file or one over `most` bytes. Its faults: "no such
// file", "no read permission", "a directory", "not a regular file", `toolarge`, "out of
// memory", "truncated" (shrunk while read), or the system's reason; a file that grows while it
// is read is read to its end, up to `most`
whole readwhole(const std::string& path, uint64_t most, const char* toolarge);
inline bool missing(const whole& w) { return w.fault != nullptr && std::string(w.fault) == "no such file"; }

// The store's own reading, with its checks on what the path names: looked up in assetdir(),
// at most MAXFILESIZE, and never empty
whole read(const std::string& path);

// The crier::error line of a file the store refuses: what it was to be, the path, why
void complain(const char* kind, const std::string& path, const char* fault);

// All the bytes to fd, through short writes and signals; false with errno set when it fails
bool writeall(int fd, std::string_view bytes);

}  // namespace orrery::files

#endif  // ORRERY_FILES_H
