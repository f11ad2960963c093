// Fuzz target: crier's lines and printable(), with any text as the argument: each line is
// exactly what one printf of it gives, and printable() leaves no control character behind
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz.h"

namespace {

// What the line writes to standard output, read back from memory
template <typename Line>
std::string written(Line line) {
    char* buffer = nullptr;
    size_t length = 0;
    FILE* saved = stdout;
    stdout = open_memstream(&buffer, &length);
    line();
    std::fclose(stdout);
    stdout = saved;
    std::string out(buffer, length);
    std::free(buffer);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fields in(data, size);
    const int32_t level = int32_t(in.u8() % 8) - 1;
    const int number = int(in.u32());
    const std::string text = in.rest();
    crier::level.value = level;
    const char* shown = text.c_str();  // Up to its first NUL, as printf reads it
    const std::string error = written([&] { crier::error("cannot load \"%s\" at %d", shown, number); });
    const std::string echo = written([&] { crier::echo("%s|%d", shown, number); });
    char line[64];
    std::snprintf(line, sizeof line, "\" at %d", number);
    const std::string wanterror =
        level >= 0 ? std::string(crier::BOLDRED) + "cannot load \"" + shown + line + "\033[0m\n" : "";
    std::snprintf(line, sizeof line, "|%d\n", number);
    const std::string wantecho = level >= 4 ? std::string(shown) + line : "";
    if (error != wanterror || echo != wantecho) __builtin_trap();

    // Printable: no control byte and no backslash left unescaped, the same for plain text
    const std::string safe = crier::printable(text);
    for (size_t i = 0; i < safe.size(); i++) {
        const auto c = static_cast<unsigned char>(safe[i]);
        if (c < 0x20 || c == 0x7f) __builtin_trap();
        if (c == 0xc2 && i + 1 < safe.size() && static_cast<unsigned char>(safe[i + 1]) < 0xa0)
            __builtin_trap();
    }
    bool plain = true;
    for (const char c : text) plain = plain && c >= 0x20 && c < 0x7f && c != '\\';
    if (plain && safe != text) __builtin_trap();
    return 0;
}
