// orrery: settings files and save slots, read line by line and written whole
#include <orrery/settings>

#include <dirent.h>    // Required for: opendir(), readdir(), closedir()
#include <fcntl.h>     // Required for: open(), fcntl(), O_RDONLY, O_DIRECTORY, O_CLOEXEC, FD_CLOEXEC
#include <sys/stat.h>  // Required for: fstat(), stat(), lstat(), mkdir(), fchmod(), S_ISDIR(), S_ISREG()
#include <unistd.h>    // Required for: read(), write(), fsync(), close(), unlink()

#include <algorithm>   // Required for: std::find(), std::min()
#include <cerrno>      // Required for: errno, EEXIST, EINTR, EINVAL, ENOENT, ENOTDIR, ERANGE
#include <cmath>       // Required for: std::isnan(), std::signbit()
#include <crier/term>  // Required for: crier::warning(), crier::error()
#include <cstdio>      // Required for: std::snprintf(), std::rename()
#include <cstdlib>  // Required for: std::getenv(), std::strtoll(), std::strtoull(), std::strtod(), mkstemp()
#include <cstring>  // Required for: std::strerror()
#include <ctime>    // Required for: time(), time_t
#include <utility>  // Required for: std::move()

#include "base/files.h"  // Required for: orrery::files::writeall()
#include "base/utf8.h"   // Required for: orrery::utf8::decode()

#if defined(__EMSCRIPTEN__)
// From cmake/web/settings.js: stores a file as it now is (or its absence) in IndexedDB
extern "C" void orreryremember(const char* path);
#endif

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";
constexpr std::string_view SAVEHEADER = "orrery save 1 ";  // Then the length, the CRC-32 and a line end

std::string failure(const std::string& doing) { return doing + ": " + std::strerror(errno); }

std::string folderof(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the folder and any missing above it, for the user alone as the config base wants
std::string makefolder(const std::string& folder) {
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string part = folder.substr(0, at);
        struct stat st {};
        if (stat(part.c_str(), &st) != 0) {
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return failure("making " + part);
        } else if (!S_ISDIR(st.st_mode)) {
            return part + " is not a folder";
        }
        if (at == std::string::npos) return "";
    }
}

// A whole file in memory: `missing` when there is none, else `fault` says why it was not read
struct contents {
    std::string bytes;
    bool missing = false;
    std::string fault;
};

contents readwhole(const std::string& path, size_t most) {
    contents c;
    // Non-blocking, so a FIFO fails the regular-file test instead of waiting for a writer
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        c.missing = errno == ENOENT || errno == ENOTDIR;
        c.fault = std::strerror(errno);
        return c;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        c.fault = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        c.fault = "not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > most) {
        c.fault = "too large";
    } else {
        c.bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        for (;;) {
            if (got == c.bytes.size()) c.bytes.resize(got + 4096);  // Grown since fstat
            const ssize_t n = read(fd, c.bytes.data() + got, c.bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) c.fault = std::strerror(errno);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
            if (got > most) {
                c.fault = "too large";
                break;
            }
        }
        c.bytes.resize(got);
    }
    close(fd);
    return c;
}

// A save that a kill or a crash cut short leaves its temporary file behind. One older than
// STALESECONDS is no save in flight: it goes, so such leftovers do not pile up over the years
constexpr time_t STALESECONDS = 60;

void sweep(const std::string& folder, const std::string& prefix) {
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) return;
    const time_t now = time(nullptr);
    for (const dirent* e = readdir(d); e != nullptr; e = readdir(d)) {
        if (std::string_view(e->d_name).substr(0, prefix.size()) != prefix) continue;
        const std::string leftover = folder + "/" + e->d_name;
        struct stat st {};
        if (lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > STALESECONDS)
            (void)unlink(leftover.c_str());
    }
    closedir(d);
}

void remember([[maybe_unused]] const std::string& path) {
#if defined(__EMSCRIPTEN__)
    orreryremember(path.c_str());
#endif
}

// Text is what holds no control byte but the tab and the line ends: anything else was
// never a settings file, whatever else is wrong with it
bool istext(std::string_view bytes) {
    return std::none_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    });
}

// The length of the UTF-8 sequence at the start of `s`, or 0 when it is not one: no
// overlong forms, no surrogates, nothing past U+10FFFF
size_t utf8length(std::string_view s) {
    size_t n = 0;
    return orrery::utf8::decode(s, 0, n) >= 0 ? n : 0;
}

bool isutf8(std::string_view s) {
    while (!s.empty()) {
        const size_t n = utf8length(s);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool iskey(std::string_view key) {
    if (key.empty()) return false;
    for (const char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Text as a value: plain where it reads back the same, else quoted with escapes
std::string quote(std::string_view s, bool emptyquoted) {
    bool plain = !(emptyquoted && s.empty()) && isutf8(s) && trim(s).size() == s.size() &&
                 (s.empty() || s.front() != '"');
    for (const unsigned char c : s) plain = plain && c >= 0x20 && c != 0x7F;
    if (plain) return std::string(s);
    std::string out = "\"";
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.front());
        const size_t n = utf8length(s);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (n == 0 || c < 0x20 || c == 0x7F) {
            char hex[5];
            (void)std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out.append(s.substr(0, n));
            s.remove_prefix(n);
            continue;
        }
        s.remove_prefix(1);
    }
    return out + "\"";
}

int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text a value stands for; false when a quoted one is not closed or has a bad escape
bool unquote(std::string_view v, std::string& out) {
    out.clear();
    if (v.empty() || v.front() != '"') {
        out.assign(v);
        return true;
    }
    for (size_t i = 1; i < v.size(); i++) {
        const char c = v[i];
        if (c == '"') return i + 1 == v.size();
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == v.size()) return false;
        switch (v[i]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                const int high = i + 2 < v.size() ? hexdigit(v[i + 1]) : -1;
                const int low = high >= 0 ? hexdigit(v[i + 2]) : -1;
                if (low < 0) return false;
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return false;
}

// The shortest form strtod reads back as the same double
std::string shortest(double d) {
    char text[40];
    for (int precision = 1; precision <= 17; precision++) {
        (void)std::snprintf(text, sizeof text, "%.*g", precision, d);
        if (std::strtod(text, nullptr) == d) break;
    }
    return text;
}

struct truth {
    const char* word;
    bool value;
};
constexpr truth TRUTHS[] = {{"true", true}, {"false", false}, {"yes", true}, {"no", false},
                            {"on", true},   {"off", false},   {"1", true},   {"0", false}};

const char* const KINDS[] = {"true or false", "an integer", "a number", "text", "a list"};

}  // namespace

bool orrery::files::writeall(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string orrery::configfolder(std::string_view game) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The base folder must be absolute; a relative one is to be ignored
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/" + std::string(game);
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/" + std::string(game);
}

std::string orrery::configpath(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return std::string(name);
    return configfolder(name.substr(0, name.find('.'))) + "/" + std::string(name);
}

// The order is the point: the new bytes are on the disk before the name points at them, and
// the name is on the disk before the caller hears the save is done. A temporary name of its
// own per save, so two processes saving at once each rename a whole file
std::string orrery::writewhole(const std::string& path, std::string_view bytes) {
    const std::string folder = folderof(path);
    std::string why = makefolder(folder);
    if (!why.empty()) return why;
    const std::string prefix = path.substr(path.rfind('/') + 1) + ".tmp-";
    sweep(folder, prefix);
    std::string temp = folder + "/" + prefix + "XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return failure("making a file in " + folder);
    (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The file keeps the mode it had; a new one is the user's to read and write, others' to read
    struct stat old {};
    (void)fchmod(fd, stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644);
    if (!orrery::files::writeall(fd, bytes)) {
        why = failure("writing " + temp);
    } else if (fsync(fd) != 0) {
        why = failure("flushing " + temp);
    }
    if (close(fd) != 0 && why.empty()) why = failure("closing " + temp);
    if (why.empty() && std::rename(temp.c_str(), path.c_str()) != 0) why = failure("renaming " + temp);
    if (!why.empty()) {
        (void)unlink(temp.c_str());
        return why;
    }
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A file system that cannot flush a folder (EINVAL) has no more to do
    if (dir < 0 || (fsync(dir) != 0 && errno != EINVAL)) why = failure("flushing " + folder);
    if (dir >= 0) close(dir);
    remember(path);
    return why;
}

orrery::settings::settings(std::string_view name) : path(configpath(name)) {}

orrery::settings::value& orrery::settings::declare(const std::string& key, kind type, value fallback) {
    const auto found = entries.find(key);
    if (found != entries.end()) {
        entry& e = found->second;
        if (e.type == type) return e.now;
        crier::error("settings: %s is %s already, not %s: that value is never saved", key.c_str(),
                     KINDS[e.type], KINDS[type]);
        e.spare = std::move(fallback);
        return e.spare;
    }
    entry& e = entries[key];
    e.type = type;
    e.valid = iskey(key);
    if (!e.valid)
        crier::error("settings: \"%s\" is no key (letters, digits, _ - and .): it is never saved",
                     key.c_str());
    e.fallback = e.now = e.read = std::move(fallback);
    order.push_back(key);
    // Declared after the file was read: its lines are taken now
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].key == key) take(e, static_cast<int32_t>(i), false);
    return e.now;
}

bool& orrery::settings::boolean(const std::string& key, bool fallback) {
    value v;
    v.boolean = fallback;
    return declare(key, BOOLEAN, v).boolean;
}

int64_t& orrery::settings::integer(const std::string& key, int64_t fallback) {
    value v;
    v.integer = fallback;
    return declare(key, INTEGER, v).integer;
}

double& orrery::settings::real(const std::string& key, double fallback) {
    value v;
    v.real = fallback;
    return declare(key, REAL, v).real;
}

std::string& orrery::settings::text(const std::string& key, std::string fallback) {
    value v;
    v.text = std::move(fallback);
    return declare(key, TEXT, std::move(v)).text;
}

std::vector<std::string>& orrery::settings::list(const std::string& key, std::vector<std::string> fallback) {
    value v;
    v.list = std::move(fallback);
    return declare(key, LIST, std::move(v)).list;
}

void orrery::settings::warn(int32_t index, const std::string& why) const {
    // The why quotes the file's own text: escaped, so no line of it can drive the terminal
    crier::warning("%s:%d: %s", crier::printable(path).c_str(), index + 1, crier::printable(why).c_str());
}

// Line `index` gives entry `e` its value, or is one more item of its list
void orrery::settings::take(entry& e, int32_t index, bool loud) {
    const line& l = lines[static_cast<size_t>(index)];
    const std::string_view v = l.value;
    value got;
    bool ok = false;
    if (e.type == BOOLEAN) {
        for (const truth& t : TRUTHS) {
            if (v == t.word) ok = true, got.boolean = t.value;
        }
    } else if (e.type == INTEGER || e.type == REAL) {
        const std::string number(v);
        char* end = nullptr;
        errno = 0;
        if (e.type == INTEGER) {
            got.integer = std::strtoll(number.c_str(), &end, 10);
        } else {
            got.real = std::strtod(number.c_str(), &end);
        }
        // strtod's overflow gives an infinity, which is a number; strtoll's a clamp, which is not
        ok = !number.empty() && *end == '\0' && (e.type == REAL || errno != ERANGE);
    } else if (e.type == TEXT) {
        ok = unquote(v, got.text);
    } else {
        std::string item;
        ok = unquote(v, item);
        if (ok) {
            if (e.items.empty()) e.read.list.clear();
            e.items.push_back(index);
            // A bare `key =` is the empty list's line, no item
            if (!v.empty()) e.read.list.push_back(item);
            e.now.list = e.read.list;
        }
    }
    if (!ok) {
        const std::string shown = v.size() > 40 ? std::string(v.substr(0, 40)) + "..." : std::string(v);
        if (loud)
            warn(index, l.key + ": \"" + shown + "\" is not " + KINDS[e.type == LIST ? TEXT : e.type] +
                            ", the default stands");
        return;
    }
    if (e.type == LIST) return;
    if (e.at >= 0 && loud) {
        warn(index, l.key + " again (also on line " + std::to_string(e.at + 1) + "): this last one wins");
    }
    e.at = index;
    e.read = got;
    e.now = std::move(got);
}

void orrery::settings::parse(std::string_view bytes) { read(bytes, true); }

void orrery::settings::read(std::string_view bytes, bool loud) {
    bom = bytes.substr(0, BOM.size()) == BOM;
    if (bom) bytes.remove_prefix(BOM.size());
    crlf = false;
    lines.clear();
    for (auto& [key, e] : entries) {
        e.now = e.read = e.fallback;
        e.at = -1;
        e.items.clear();
    }
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        std::string_view raw = bytes.substr(start, end - start);
        // Every CR before the line end goes: none is ever part of a value, and one left would
        // read as a CRLF line end once the file is written again
        if (start == 0) crlf = !raw.empty() && raw.back() == '\r';
        while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        start = end + 1;
        const auto index = static_cast<int32_t>(lines.size());
        lines.push_back({std::string(raw), "", ""});
        const std::string_view body = trim(raw);
        const size_t equals = body.find('=');
        if (body.empty() || body.front() == '#') continue;
        const std::string_view key = equals == std::string_view::npos ? "" : trim(body.substr(0, equals));
        std::string fault;
        if (raw.size() > MAXSETTINGLINE) {
            fault = "longer than " + std::to_string(MAXSETTINGLINE) + " bytes, the line is passed over";
        } else if (!isutf8(raw)) {
            fault = "not UTF-8, the line is passed over";
        } else if (equals == std::string_view::npos) {
            fault = "not a key = value line, passed over";
        } else if (!iskey(key)) {
            fault = "\"" + std::string(key) + "\" is no key, the line is passed over";
        } else if (entries.find(key) == entries.end()) {
            fault = std::string(key) + " is not a setting of this game, kept as it is";
        }
        // An unknown key's line is kept by its key too: one declared later takes it
        if (iskey(key) && raw.size() <= MAXSETTINGLINE && isutf8(raw)) {
            lines.back().key = key;
            lines.back().value = trim(body.substr(equals + 1));
        }
        if (fault.empty()) take(entries.find(key)->second, index, loud);
        if (!fault.empty() && loud) warn(index, fault);
    }
}

bool orrery::settings::load() {
    keep = false;
    const contents c = readwhole(path, MAXSETTINGFILE);
    if (c.missing) {
        parse("");
        return true;
    }
    if (c.fault.empty() && istext(c.bytes)) {
        parse(c.bytes);
        return true;
    }
    parse("");
    if (c.fault.empty() || c.fault == "too large") {
        std::string aside = path + ".bad";
        struct stat st {};
        for (int n = 2; stat(aside.c_str(), &st) == 0; n++) aside = path + ".bad." + std::to_string(n);
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            remember(path);
            remember(aside);
            crier::warning("%s is no settings file: kept aside as %s, the defaults stand", path.c_str(),
                           aside.c_str());
            return false;
        }
        crier::error(
            "%s is no settings file and cannot be put aside (%s): the defaults stand, the file is left be",
            path.c_str(), std::strerror(errno));
    } else {
        crier::error("cannot read %s (%s): the defaults stand, the file is left be", path.c_str(),
                     c.fault.c_str());
    }
    keep = true;
    return false;
}

std::string orrery::settings::render() const {
    const char* eol = crlf ? "\r\n" : "\n";
    std::string out(bom ? BOM : "");
    const auto keyline = [&out, eol](const std::string& key, const std::string& v) {
        out += key;
        out += v.empty() ? " =" : " = ";
        out += v;
        out += eol;
    };
    const auto emit = [&keyline](const std::string& key, const entry& e) {
        const value& v = e.now;
        switch (e.type) {
            case BOOLEAN:
                keyline(key, v.boolean ? "true" : "false");
                break;
            case INTEGER:
                keyline(key, std::to_string(v.integer));
                break;
            case REAL:
                keyline(key, shortest(v.real));
                break;
            case TEXT:
                keyline(key, quote(v.text, false));
                break;
            case LIST:
                for (const std::string& item : v.list) keyline(key, quote(item, true));
                if (v.list.empty()) keyline(key, "");
                break;
        }
    };
    for (size_t i = 0; i < lines.size(); i++) {
        const line& l = lines[i];
        const auto found = l.key.empty() ? entries.end() : entries.find(l.key);
        if (found != entries.end() && found->second.valid && changed(found->second)) {
            const entry& e = found->second;
            const auto index = static_cast<int32_t>(i);
            if (e.type != LIST && e.at == index) {
                emit(l.key, e);
                continue;
            }
            if (e.type == LIST && !e.items.empty() && e.items.front() == index) emit(l.key, e);
            if (e.type == LIST && std::find(e.items.begin(), e.items.end(), index) != e.items.end()) continue;
        }
        out += l.text;
        out += eol;
    }
    for (const std::string& key : order) {
        const entry& e = entries.find(key)->second;
        if (e.valid && e.at < 0 && e.items.empty() && !same(e.type, e.now, e.fallback)) emit(key, e);
    }
    return out;
}

bool orrery::settings::save() {
    if (keep) {
        crier::error("cannot save %s: the file there could not be read, and is left be", path.c_str());
        return false;
    }
    const std::string written = render();
    const std::string why = writewhole(path, written);
    if (!why.empty()) {
        crier::error("cannot save %s: %s", path.c_str(), why.c_str());
        return false;
    }
    // What is on the disk now is what the lines say: values as they are, read afresh from it
    std::vector<value> now;
    for (const auto& [key, e] : entries) now.push_back(e.now);
    read(written, false);
    size_t i = 0;
    for (auto& [key, e] : entries) e.now = now[i++];
    return true;
}

bool orrery::settings::same(kind type, const value& a, const value& b) {
    switch (type) {
        case BOOLEAN:
            return a.boolean == b.boolean;
        case INTEGER:
            return a.integer == b.integer;
        case REAL:  // -0 is not 0 to a program that divides by it
            return (a.real == b.real && std::signbit(a.real) == std::signbit(b.real)) ||
                   (std::isnan(a.real) && std::isnan(b.real));
        case TEXT:
            return a.text == b.text;
        case LIST:
            return a.list == b.list;
    }
    return false;
}

orrery::savefile::savefile(std::string_view name) : path(configpath(name)) {}

bool orrery::savefile::write(std::string_view bytes) const {
    char header[64];
    (void)std::snprintf(header, sizeof header, "%.*s%zu %08X\n", static_cast<int>(SAVEHEADER.size()),
                        SAVEHEADER.data(), bytes.size(), static_cast<unsigned>(crc32(bytes)));
    const std::string why = writewhole(path, std::string(header) + std::string(bytes));
    if (why.empty()) return true;
    crier::error("cannot save %s: %s", path.c_str(), why.c_str());
    return false;
}

orrery::savefile::state orrery::savefile::read(std::string& bytes) const {
    bytes.clear();
    contents c = readwhole(path, SIZE_MAX);
    if (c.missing) return MISSING;
    if (!c.fault.empty()) {
        crier::warning("cannot read the save %s: %s", path.c_str(), c.fault.c_str());
        return UNREADABLE;
    }
    // The header line: SAVEHEADER, the length in decimal, a space, the CRC-32 in eight hex digits
    const std::string_view all = c.bytes;
    const size_t end = all.find('\n');
    const std::string_view first = all.substr(0, end);
    const std::string_view head = first.substr(std::min(SAVEHEADER.size(), first.size()));
    const size_t space = head.find(' ');
    const std::string lengthtext(head.substr(0, space));
    const std::string crctext(space == std::string_view::npos ? "" : head.substr(space + 1));
    const bool headed = end != std::string_view::npos && all.substr(0, SAVEHEADER.size()) == SAVEHEADER &&
                        !lengthtext.empty() && lengthtext.size() <= 19 &&
                        lengthtext.find_first_not_of("0123456789") == std::string::npos &&
                        crctext.size() == 8 &&
                        crctext.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    const uint64_t length = headed ? std::strtoull(lengthtext.c_str(), nullptr, 10) : 0;
    const auto crc = static_cast<uint32_t>(headed ? std::strtoul(crctext.c_str(), nullptr, 16) : 0);
    const std::string_view body = headed ? std::string_view(c.bytes).substr(end + 1) : std::string_view();
    if (!headed || body.size() != length || crc32(body) != crc) {
        crier::warning("the save %s is damaged (%s): it is not used", path.c_str(),
                       !headed                 ? "no header"
                       : body.size() != length ? "cut short or grown"
                                               : "checksum differs");
        return DAMAGED;
    }
    bytes.assign(body);
    return GOOD;
}

uint32_t orrery::crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}
