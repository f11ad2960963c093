// orrery: numbers read from a file's bytes, big- and little-endian, for the loaders' checks
#ifndef ORRERY_BASE_BYTES_H
#define ORRERY_BASE_BYTES_H

#include <cstdint>  // Required for: uint32_t, uint64_t

namespace orrery::bytes {

inline uint32_t big16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
inline uint32_t big24(const unsigned char* p) { return big16(p) << 8 | p[2]; }
inline uint32_t big32(const unsigned char* p) { return big16(p) << 16 | big16(p + 2); }
inline uint32_t little16(const unsigned char* p) { return uint32_t(p[1]) << 8 | p[0]; }
inline uint32_t little32(const unsigned char* p) { return little16(p + 2) << 16 | little16(p); }
inline uint64_t little64(const unsigned char* p) { return uint64_t(little32(p + 4)) << 32 | little32(p); }

}  // namespace orrery::bytes

#endif  // ORRERY_BASE_BYTES_H
