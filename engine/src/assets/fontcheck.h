// orrery: a TrueType font checked before raylib reads it. stb_truetype trusts each offset and
// count inside the tables, and raylib's atlas code each glyph size, so anything they would
// read past, loop on or overflow is refused before them
#ifndef ORRERY_FONTCHECK_H
#define ORRERY_FONTCHECK_H

#include <cstdint>  // Required for: int32_t
#include <vector>   // Required for: std::vector

namespace orrery::fontcheck {

// Null when the bytes are a font with every table inside the file, else why not
const char* directory(const std::vector<unsigned char>& bytes);
// Null when raylib can load the font at this size with these characters (those it has no
// glyph for left out, as raylib leaves them), else why not
const char* load(const std::vector<unsigned char>& bytes, int32_t size, const std::vector<int>& codepoints);

}  // namespace orrery::fontcheck

#endif  // ORRERY_FONTCHECK_H
