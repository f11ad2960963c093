// orrery: how the engine opens files, each checked to be a regular file before it can block,
// a file read whole, and the one line a bad file of the store gives
#ifndef ORRERY_FILES_H
#define ORRERY_FILES_H

#include <cstdint>      // Required for: int64_t
#include <string>       // Required for: std::string
#include <string_view>  // Required for: std::string_view
#include <vector>       // Required for: std::vector

namespace orrery::files {

// A whole file in memory, or why it could not be read
struct whole {
    std::vector<unsigned char> bytes;
    const char* fault = nullptr;
    bool missing = false;  // No such file, or a folder on its way is none
};

// Opens `path` to read without waiting: a FIFO or a device is refused as "not a regular
// file" before a read could block on it. -1 with `fault` set when it is no file to read
int openread(const std::string& path, const char*& fault);
// Opens `path` to write, made if missing and emptied: a FIFO with no reader, a device or
// a folder is refused before a write could block on it or reach it
int openwrite(const std::string& path, const char*& fault);

// The file at `path` whole; one over `most` bytes is refused as `toolarge` before a byte of
// it is read, so a sparse terabyte costs nothing. An empty file is no fault here
whole read(const std::string& path, int64_t most, const char* toolarge);

// The store's own reading: assetpath(), the store's size cap, and an empty file refused
whole read(const std::string& path);

// The crier::error line of a file the store refuses: what it was to be, the path, why
void complain(const char* kind, const std::string& path, const char* fault);

// All the bytes to fd, through short writes and signals; false with errno set when it fails
bool writeall(int fd, std::string_view bytes);

}  // namespace orrery::files

#endif  // ORRERY_FILES_H
