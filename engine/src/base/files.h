// orrery: what the store's loaders share, a file read whole and the one line a bad file gives
#ifndef ORRERY_FILES_H
#define ORRERY_FILES_H

#include <string>       // Required for: std::string
#include <string_view>  // Required for: std::string_view
#include <vector>       // Required for: std::vector

namespace orrery::files {

// A whole file in memory, or why it could not be read
struct whole {
    std::vector<unsigned char> bytes;
    const char* fault = nullptr;
};

// The store's own reading, with its checks on what the path names
whole read(const std::string& path);

// The crier::error line of a file the store refuses: what it was to be, the path, why
void complain(const char* kind, const std::string& path, const char* fault);

// All the bytes to fd, through short writes and signals; false with errno set when it fails
bool writeall(int fd, std::string_view bytes);

}  // namespace orrery::files

#endif  // ORRERY_FILES_H
