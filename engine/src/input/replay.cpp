// orrery: recordings of the input latch's ticks, written a tick at a time and read back whole
#include "input/replay.h"

#include <fcntl.h>   // Required for: open(), O_WRONLY, O_CREAT, O_TRUNC, O_CLOEXEC
#include <unistd.h>  // Required for: close()

#include <algorithm>    // Required for: std::min(), std::clamp()
#include <cerrno>       // Required for: errno
#include <cmath>        // Required for: std::isfinite(), std::isnan(), std::fabs()
#include <crier/term>   // Required for: crier::error()
#include <cstdarg>      // Required for: va_list, va_start(), va_end()
#include <cstdint>      // Required for: INT32_MAX, UINT64_MAX
#include <cstdio>       // Required for: std::vsnprintf()
#include <cstdlib>      // Required for: std::strtol(), std::strtoll(), std::strtoull(), std::strtof()
#include <cstring>      // Required for: std::strerror()
#include <new>          // Required for: std::bad_alloc
#include <string_view>  // Required for: std::string_view
#include <vector>       // Required for: std::vector

#include "base/files.h"  // Required for: orrery::files::read(), orrery::files::writeall()

namespace orrery::replay {

namespace {

constexpr const char* HEADER = "orrery replay ";
constexpr int32_t MAXCODEPOINT = 0x10FFFF;
constexpr uint64_t MAXOVERFLOW = uint64_t(1) << 32;
constexpr size_t MAXREPLAYSIZE = size_t(64) << 20;  // Hours of play: past it the file is no recording

const char* const ACTIONS[] = {"press", "release", "repeat"};  // By input::keyaction
const char* const WORDS[] = {"key",   "char",  "button",    "pad",     "connect", "disconnect", "move",
                             "wheel", "focus", "unfocused", "pointer", "axis",    "overflow"};

enum modes { IDLE, RECORDING, REPLAYING };
modes mode = IDLE;
uint64_t theseed = 0;
uint64_t begun = 0;  // Ticks begun

// Recording
int fd = -1;
std::string path;
std::string failure;  // Why the recording stopped early
std::string block;    // One tick's lines, kept to reuse its room

// Replaying: the file, read whole and checked, and where each tick's lines start in it; a
// tick's lines become items as the tick begins, so a long replay holds no more than its text
struct tickstart {
    uint64_t tick;
    size_t first;  // Offset of the tick's first event line
};
std::vector<unsigned char> source;
std::vector<tickstart> starts;
size_t next = 0;  // The next of starts to reach
uint64_t lasttick = 0;
std::vector<item> current;  // The items of the tick begun

template <typename... T>
void append(const char* format, T... values) {
    char line[256];
    const int n = std::snprintf(line, sizeof line, format, values...);
    if (n > 0) block.append(line, static_cast<size_t>(n < int(sizeof line) ? n : int(sizeof line) - 1));
}

// Bytes a line could not hold as they are, and the backslash that marks them, as \xHH
void appendname(const char* name) {
    for (const char* p = name; *p != 0; p++) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == '\\') {
            append("\\x%02X", c);
        } else {
            block += static_cast<char>(c);
        }
    }
}

// A float as the reader takes it back: a pad's driver or a program's own call may give a NaN
// or a value past any screen, which would make the file unreadable
double readable(float v) {
    if (std::isnan(v)) return 0;
    return double(std::clamp(v, -MAXCOORDINATE, MAXCOORDINATE));
}

void writeline(const item& i) {
    block += WORDS[i.kind];
    switch (i.kind) {
        case KEY:
            append(" %d %s", i.a, ACTIONS[i.b >= 0 && i.b < 3 ? i.b : 0]);
            break;
        case CHAR:
        case FOCUS:
            append(" %d", i.a);
            break;
        case BUTTON:
            append(" %d %s %.9g %.9g", i.a, i.b != 0 ? "down" : "up", readable(i.x), readable(i.y));
            break;
        case PAD:
            append(" %d %d %s", i.a, i.b, i.c != 0 ? "down" : "up");
            break;
        case CONNECT:
        case DISCONNECT:
            append(" %d ", i.a);
            appendname(i.name);
            break;
        case MOVE:
        case WHEEL:
        case POINTER:
            append(" %.9g %.9g", readable(i.x), readable(i.y));
            break;
        case AXIS:
            append(" %d %d %.9g", i.a, i.b, readable(i.x));
            break;
        case OVERFLOW:
            append(" %llu", static_cast<unsigned long long>(i.count));
            break;
        case UNFOCUSED:
            break;
    }
    block += '\n';
}

// A failed write is said once and ends the recording: what is in the file stays readable
void put(const std::string& bytes) {
    if (files::writeall(fd, bytes)) return;
    failure = "recording to " + path + " stopped: " + std::strerror(errno);
    crier::error("%s", crier::printable(failure).c_str());
    close(fd);
    fd = -1;
    mode = IDLE;
}

// Reading: one line's words, and the faults a line can have
struct line {
    std::string_view text;
    std::vector<std::string_view> words;
};

void split(line& l) {
    l.words.clear();
    size_t at = 0;
    while (at <= l.text.size()) {
        size_t end = l.text.find(' ', at);
        if (end == std::string_view::npos) end = l.text.size();
        l.words.push_back(l.text.substr(at, end - at));
        at = end + 1;
    }
}

bool whole(std::string_view w, int64_t least, int64_t most, int64_t& out) {
    if (w.empty() || w.size() > 20) return false;
    const std::string s(w);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || !(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) return false;
    if (v < least || v > most) return false;
    out = v;
    return true;
}

bool unsignedwhole(std::string_view w, uint64_t most, uint64_t& out) {
    if (w.empty() || w.size() > 20 || w[0] < '0' || w[0] > '9') return false;
    const std::string s(w);
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v > most) return false;
    out = v;
    return true;
}

bool real(std::string_view w, float most, float& out) {
    if (w.empty() || w.size() > 40) return false;
    const std::string s(w);
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (*end != 0 || !std::isfinite(v) || std::fabs(v) > most) return false;
    out = v;
    return true;
}

bool updown(std::string_view w, int32_t& out) {
    if (w != "down" && w != "up") return false;
    out = w == "down";
    return true;
}

// A pad's name back from its escapes, cut to fit as the latch cuts it
bool unescape(std::string_view w, char (&to)[input::PADNAME]) {
    size_t n = 0;
    for (size_t i = 0; i < w.size(); i++) {
        char c = w[i];
        if (c == '\\') {
            if (i + 3 >= w.size() || w[i + 1] != 'x') return false;
            const std::string hex(w.substr(i + 2, 2));
            char* end = nullptr;
            const long v = std::strtol(hex.c_str(), &end, 16);
            if (*end != 0 || v <= 0 || hex[0] == '-' || hex[0] == '+' || hex[0] == ' ') return false;
            c = static_cast<char>(v);
            i += 3;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        }
        if (n < input::PADNAME - 1) to[n++] = c;
    }
    to[n] = 0;
    return true;
}

// One event line into an item: the reason it cannot be, or null
const char* parse(const line& l, item& i) {
    const std::vector<std::string_view>& w = l.words;
    int32_t kind = -1;
    for (int32_t k = 0; k < int32_t(sizeof WORDS / sizeof WORDS[0]); k++)
        if (w[0] == WORDS[k]) kind = k;
    if (kind < 0) return nullptr;  // The caller names the word
    i = item{};
    i.kind = static_cast<itemkind>(kind);
    const size_t n = w.size();
    int64_t v = 0, u = 0;
    switch (i.kind) {
        case KEY:
            if (n != 3 || !whole(w[1], -1, input::KEYS - 1, v))
                return "key takes a key code from -1 to 511 and an action";
            i.a = int32_t(v);
            for (int32_t a = 0; a < 3; a++) {
                if (w[2] != ACTIONS[a]) continue;
                i.b = a;
                return "";
            }
            return "a key's action is press, release or repeat";
        case CHAR:
            if (n != 2 || !whole(w[1], 0, MAXCODEPOINT, v))
                return "char takes a code point from 0 to 1114111";
            i.a = int32_t(v);
            return "";
        case BUTTON:
            if (n != 5 || !whole(w[1], 0, input::MOUSEBUTTONS - 1, v) || !updown(w[2], i.b) ||
                !real(w[3], MAXCOORDINATE, i.x) || !real(w[4], MAXCOORDINATE, i.y))
                return "button takes a button from 0 to 7, down or up, and a position";
            i.a = int32_t(v);
            return "";
        case PAD:
            if (n != 4 || !whole(w[1], 0, input::MAXPADS - 1, v) ||
                !whole(w[2], 0, input::PADBUTTONS - 1, u) || !updown(w[3], i.c))
                return "pad takes a pad from 0 to 3, a button from 0 to 17, and down or up";
            i.a = int32_t(v);
            i.b = int32_t(u);
            return "";
        case CONNECT:
        case DISCONNECT:
            if (n < 2 || !whole(w[1], 0, input::MAXPADS - 1, v))
                return "a pad's connect takes a pad from 0 to 3 and its name";
            i.a = int32_t(v);
            if (!unescape(l.text.substr(std::min(l.text.size(), w[0].size() + w[1].size() + 2)), i.name))
                return "a pad's name holds a bad escape or a control byte";
            return "";
        case MOVE:
        case WHEEL:
        case POINTER:
            if (n != 3 || !real(w[1], MAXCOORDINATE, i.x) || !real(w[2], MAXCOORDINATE, i.y))
                return "takes two numbers, each at most 10000000 across";
            return "";
        case AXIS:
            if (n != 4 || !whole(w[1], 0, input::MAXPADS - 1, v) || !whole(w[2], 0, input::PADAXES - 1, u) ||
                !real(w[3], MAXCOORDINATE, i.x))
                return "axis takes a pad from 0 to 3, an axis from 0 to 5 and a value";
            i.a = int32_t(v);
            i.b = int32_t(u);
            return "";
        case FOCUS:
            if (n != 2 || !whole(w[1], 0, 1, v)) return "focus takes 0 or 1";
            i.a = int32_t(v);
            return "";
        case UNFOCUSED:
            return n == 1 ? "" : "unfocused takes nothing";
        case OVERFLOW:
            if (n != 2 || !unsignedwhole(w[1], MAXOVERFLOW, i.count))
                return "overflow takes a count up to 2^32";
            return "";
    }
    return "";
}

std::string fault(const std::string& file, size_t number, const std::string& reason) {
    return file + ":" + std::to_string(number) + ": " + reason;
}

// The whole file checked, and where its ticks begin; or the first fault in it
std::string load(const std::string& file, std::string_view text, uint64_t& seedout, uint64_t& length,
                 std::vector<tickstart>& ticks) {
    line l;
    size_t number = 0;
    uint64_t tick = 0;
    bool ended = false, seeded = false;
    for (size_t at = 0; at < text.size();) {
        number++;
        const size_t end = text.find('\n', at);
        if (end == std::string_view::npos) return fault(file, number, "truncated: the last line has no end");
        l.text = text.substr(at, end - at);
        at = end + 1;
        split(l);
        const std::string_view first = l.words[0];
        if (number == 1) {
            if (l.text.substr(0, std::string_view(HEADER).size()) != HEADER)
                return fault(file, number, "not a replay: it does not begin \"orrery replay\"");
            int64_t v = 0;
            if (l.words.size() != 3 || !whole(l.words[2], 0, INT32_MAX, v) || v != VERSION)
                return fault(file, number,
                             "version " + crier::printable(std::string(l.text.substr(14))) +
                                 ", where this program reads 1");
            continue;
        }
        if (number == 2) {
            if (first != "seed" || l.words.size() != 2 || !unsignedwhole(l.words[1], UINT64_MAX, seedout))
                return fault(file, number, "the second line is \"seed N\", N from 0 to 2^64 - 1");
            seeded = true;
            continue;
        }
        if (ended) return fault(file, number, "a line after the end line");
        if (first == "tick" || first == "end") {
            uint64_t t = 0;
            if (l.words.size() != 2 || !unsignedwhole(l.words[1], MAXTICK, t))
                return fault(file, number, std::string(first) + " takes a tick from 1 to 2^40");
            if (first == "end") {
                if (t < tick) return fault(file, number, "the end before tick " + std::to_string(tick));
                length = t;
                ended = true;
                continue;
            }
            if (t <= tick)
                return fault(
                    file, number,
                    "tick " + std::to_string(t) + " after tick " + std::to_string(tick) + ": out of order");
            tick = t;
            ticks.push_back({t, at});
            continue;
        }
        item i;
        const char* why = parse(l, i);
        if (why == nullptr)
            return fault(file, number, "unknown event \"" + crier::printable(std::string(first)) + "\"");
        if (*why != 0) return fault(file, number, std::string(first) + ": " + why);
        if (tick == 0) return fault(file, number, "an event before the first tick");
    }
    if (!seeded) return fault(file, number + 1, "truncated: no seed line");
    if (!ended) length = tick;
    return "";
}

}  // namespace

std::string record(const std::string& file, uint64_t seed) {
    stop();
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return "cannot record to " + file + ": " + std::strerror(errno);
    fd = out;
    path = file;
    failure.clear();
    mode = RECORDING;
    theseed = seed;
    begun = 0;
    block.clear();
    append("%s%d\nseed %llu\n", HEADER, VERSION, static_cast<unsigned long long>(seed));
    put(block);
    return mode == RECORDING ? "" : "cannot record to " + file + ": " + std::strerror(errno);
}

std::string play(const std::string& file) {
    stop();
    files::whole f = files::read(file);
    if (f.fault != nullptr) return file + ":0: " + f.fault;
    if (f.bytes.size() > MAXREPLAYSIZE) return file + ":0: larger than a replay can be, 64 MiB";
    std::vector<tickstart> found;
    uint64_t seeded = 0, lasting = 0;
    try {
        std::string why =
            load(file, std::string_view(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size()),
                 seeded, lasting, found);
        if (!why.empty()) return why;
    } catch (const std::bad_alloc&) {
        return file + ":0: out of memory";
    }
    source = std::move(f.bytes);
    starts = std::move(found);
    next = 0;
    lasttick = lasting;
    theseed = seeded;
    begun = 0;
    mode = REPLAYING;
    return "";
}

void stop() {
    if (mode == RECORDING) {
        block.clear();
        append("end %llu\n", static_cast<unsigned long long>(begun));
        put(block);
        if (fd >= 0) close(fd);
        fd = -1;
    }
    source.clear();
    starts.clear();
    mode = IDLE;
}

bool recording() { return mode == RECORDING; }
const std::string& fault() { return failure; }
bool replaying() { return mode == REPLAYING; }
uint64_t seed() { return mode == IDLE ? 0 : theseed; }
uint64_t length() { return mode == REPLAYING ? lasttick : begun; }
uint64_t ticks() { return begun; }

void begintick() {
    if (mode != IDLE) begun++;
}

void write(const item* list, int32_t count) {
    if (mode != RECORDING || count == 0) return;
    block.clear();
    append("tick %llu\n", static_cast<unsigned long long>(begun));
    for (int32_t i = 0; i < count; i++) writeline(list[i]);
    put(block);
}

const item* replayed(int32_t& count) {
    count = 0;
    if (mode != REPLAYING || next >= starts.size() || starts[next].tick != begun) return nullptr;
    // Checked as the file was loaded: each line up to the next tick or the end is an event
    const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
    static line l;
    current.clear();
    for (size_t at = starts[next++].first; at < text.size();) {
        const size_t end = text.find('\n', at);
        l.text = text.substr(at, end - at);
        at = end + 1;
        split(l);
        if (l.words[0] == "tick" || l.words[0] == "end") break;
        current.emplace_back();
        (void)parse(l, current.back());
    }
    count = int32_t(current.size());
    return current.data();
}

}  // namespace orrery::replay
