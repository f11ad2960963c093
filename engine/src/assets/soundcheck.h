// orrery: what the store knows of a sound file before raylib's decoders see it
#ifndef ORRERY_SOUNDCHECK_H
#define ORRERY_SOUNDCHECK_H

#include <cstdint>  // Required for: int64_t, int32_t
#include <vector>   // Required for: std::vector

namespace orrery::soundcheck {

// A sound file as its decoder will take it: the format told by the first bytes, and what the
// decoder will count and allocate for it
struct verdict {
    const char* type = nullptr;   // The extension raylib's decoders go by
    const char* fault = nullptr;  // Null when the file is whole and within every bound
    int64_t frames = 0;           // As the decoder counts them
    int64_t rate = 0;             // Frames a second
    int32_t channels = 0;
    bool convert = false;  // Music that raylib cannot stream as it is: decoded to 16 bits first
};

// Checks a file to be decoded whole (an effect) or streamed (music)
verdict examine(const std::vector<unsigned char>& bytes, bool streamed);

}  // namespace orrery::soundcheck

#endif  // ORRERY_SOUNDCHECK_H
