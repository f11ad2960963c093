// orrery: settings files, read line by line and written whole (data/saves.cpp writes them)
#include <orrery/settings>

#include <sys/stat.h>  // Required for: stat()

#include <algorithm>   // Required for: std::find(), std::min(), std::clamp(), std::none_of(), std::count()
#include <cerrno>      // Required for: errno, ERANGE
#include <cmath>       // Required for: std::isnan(), std::signbit(), std::isfinite()
#include <crier/term>  // Required for: crier::warning(), crier::error(), crier::printable()
#include <cstdio>      // Required for: std::snprintf(), std::rename()
#include <cstdlib>     // Required for: std::strtoll(), std::strtod(), std::strtof()
#include <cstring>     // Required for: std::strerror(), std::strcmp()
#include <utility>     // Required for: std::move()

#include "base/files.h"  // Required for: orrery::files::read()
#include "base/utf8.h"   // Required for: orrery::utf8::decode()
#include "data/saves.h"  // Required for: orrery::saves::remember()

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

// The words a file too large to read is refused with, told apart from every other fault
constexpr const char* TOOLARGE = "too large";

std::string_view bytesof(const orrery::files::whole& w) {
    return {reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size()};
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

// The shortest form strtod reads back as the same double. A double that needs more digits
// than any float does, yet that a float holds exactly, came from a float (a slider's): it is
// written in the float's shortest form, 0.3 and not the 0.30000001192092896 the float is as a
// double, and read back as the same float. Every other value comes back exactly
std::string shortest(double d) {
    char text[40];
    int precision = 1;
    for (; precision <= 17; precision++) {
        (void)std::snprintf(text, sizeof text, "%.*g", precision, d);
        if (std::strtod(text, nullptr) == d) break;
    }
    const auto single = static_cast<float>(d);
    if (precision <= 9 || !std::isfinite(d) || static_cast<double>(single) != d) return text;
    for (precision = 1; precision <= 9; precision++) {
        (void)std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(single));
        if (std::strtof(text, nullptr) == single) break;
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

orrery::settings::settings(std::string_view name) : path(configpath(name)) {}

orrery::settings::value& orrery::settings::declare(const std::string& key, kind type, value fallback,
                                                   const range* within) {
    const auto found = entries.find(key);
    if (found != entries.end()) {
        entry& e = found->second;
        if (e.type == type) return e.now;
        crier::error("settings: %s is %s already, not %s: that value is never saved",
                     crier::printable(key).c_str(), KINDS[e.type], KINDS[type]);
        e.spare = std::move(fallback);
        return e.spare;
    }
    entry& e = entries[key];
    e.type = type;
    e.valid = iskey(key);
    if (within != nullptr) e.within = *within;
    if (!e.valid)
        crier::error("settings: \"%s\" is no key (letters, digits, _ - and .): it is never saved",
                     crier::printable(key).c_str());
    e.fallback = e.now = e.read = std::move(fallback);
    order.push_back(key);
    // Declared after the file was read: its lines are taken now
    for (size_t i = 0; i < lines.size(); i++)
        if (keyof(lines[i]) == key) take(e, static_cast<int32_t>(i), false);
    return e.now;
}

template <typename T>
T& orrery::settings::declared(const std::string& key, kind type, T value::*field, T fallback,
                              const range* within) {
    value v;
    v.*field = std::move(fallback);
    return declare(key, type, std::move(v), within).*field;
}

bool& orrery::settings::boolean(const std::string& key, bool fallback) {
    return declared(key, BOOLEAN, &value::boolean, fallback);
}

int64_t& orrery::settings::integer(const std::string& key, int64_t fallback) {
    return declared(key, INTEGER, &value::integer, fallback);
}

double& orrery::settings::real(const std::string& key, double fallback) {
    return declared(key, REAL, &value::real, fallback);
}

int64_t& orrery::settings::integer(const std::string& key, int64_t fallback, int64_t low, int64_t high) {
    range within;
    within.lowinteger = low;
    within.highinteger = high;
    return declared(key, INTEGER, &value::integer, fallback, &within);
}

double& orrery::settings::real(const std::string& key, double fallback, double low, double high) {
    range within;
    within.lowreal = low;
    within.highreal = high;
    return declared(key, REAL, &value::real, fallback, &within);
}

std::string& orrery::settings::text(const std::string& key, std::string fallback) {
    return declared(key, TEXT, &value::text, std::move(fallback));
}

std::vector<std::string>& orrery::settings::list(const std::string& key, std::vector<std::string> fallback) {
    return declared(key, LIST, &value::list, std::move(fallback));
}

void orrery::settings::warn(int32_t index, const std::string& why) const {
    warned++;
    // The why quotes the file's own text: escaped, so no line of it can drive the terminal
    crier::warning("%s:%d: %s", crier::printable(path).c_str(), index + 1, crier::printable(why).c_str());
}

// Past MAXWARNINGS a bad line is only counted: its words are never made
bool orrery::settings::hushed() const {
    if (warned < MAXWARNINGS) return false;
    warned++;
    return true;
}

// Line `index` gives entry `e` its value, or is one more item of its list
void orrery::settings::take(entry& e, int32_t index, bool loud) {
    const line& l = lines[static_cast<size_t>(index)];
    const std::string_view v = valueof(l);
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
        const range& r = e.within;
        const bool ranged = e.type == INTEGER ? r.lowinteger > INT64_MIN || r.highinteger < INT64_MAX
                                              : r.lowreal > -HUGE_VAL || r.highreal < HUGE_VAL;
        // A real that is NaN is no value in any range
        ok = ok && !(ranged && e.type == REAL && std::isnan(got.real));
        const bool outside =
            ok && (e.type == INTEGER ? got.integer < r.lowinteger || got.integer > r.highinteger
                                     : got.real < r.lowreal || got.real > r.highreal);
        if (outside) {
            std::string held;
            if (e.type == INTEGER) {
                got.integer = std::clamp(got.integer, r.lowinteger, r.highinteger);
                held = std::to_string(r.lowinteger) + " to " + std::to_string(r.highinteger) + ", held at " +
                       std::to_string(got.integer);
            } else {
                got.real = std::clamp(got.real, r.lowreal, r.highreal);
                held =
                    shortest(r.lowreal) + " to " + shortest(r.highreal) + ", held at " + shortest(got.real);
            }
            if (loud) warn(index, std::string(keyof(l)) + ": " + number + " is outside " + held);
        }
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
        if (!loud || hushed()) return;
        const std::string shown = v.size() > 40 ? std::string(v.substr(0, 40)) + "..." : std::string(v);
        warn(index, std::string(keyof(l)) + ": \"" + shown + "\" is not " +
                        KINDS[e.type == LIST ? TEXT : e.type] + ", the default stands");
        return;
    }
    if (e.type == LIST) return;
    if (e.at >= 0 && loud && !hushed()) {
        warn(index, std::string(keyof(l)) + " again (also on line " + std::to_string(e.at + 1) +
                        "): this last one wins");
    }
    e.at = index;
    e.read = got;
    e.now = std::move(got);
}

void orrery::settings::parse(std::string_view bytes) { read(bytes, true); }

void orrery::settings::read(std::string_view given, bool loud) {
    bom = given.substr(0, BOM.size()) == BOM;
    if (bom) given.remove_prefix(BOM.size());
    source.assign(given);
    const std::string_view bytes = source;
    crlf = false;
    warned = 0;
    lines.clear();
    lines.shrink_to_fit();
    lines.reserve(size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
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
        const auto place = [&bytes](std::string_view part) { return uint32_t(part.data() - bytes.data()); };
        lines.push_back({place(raw), uint32_t(raw.size())});
        const std::string_view body = trim(raw);
        const size_t equals = body.find('=');
        if (body.empty() || body.front() == '#') continue;
        const std::string_view key = equals == std::string_view::npos ? "" : trim(body.substr(0, equals));
        enum { GOOD, LONG, NOTUTF8, NOEQUALS, NOKEY, UNKNOWN } bad = GOOD;
        if (raw.size() > MAXSETTINGLINE) {
            bad = LONG;
        } else if (!isutf8(raw)) {
            bad = NOTUTF8;
        } else if (equals == std::string_view::npos) {
            bad = NOEQUALS;
        } else if (!iskey(key)) {
            bad = NOKEY;
        } else if (entries.find(key) == entries.end()) {
            bad = UNKNOWN;
        }
        // An unknown key's line is kept by its key too: one declared later takes it
        if (bad == GOOD || bad == UNKNOWN) {
            const std::string_view v = trim(body.substr(equals + 1));
            lines.back().keyat = place(key), lines.back().keysize = uint32_t(key.size());
            lines.back().valueat = place(v), lines.back().valuesize = uint32_t(v.size());
        }
        if (bad == GOOD) take(entries.find(key)->second, index, loud);
        if (bad == GOOD || !loud || hushed()) continue;
        const std::string k(key);
        warn(index, bad == LONG
                        ? "longer than " + std::to_string(MAXSETTINGLINE) + " bytes, the line is passed over"
                    : bad == NOTUTF8  ? "not UTF-8, the line is passed over"
                    : bad == NOEQUALS ? "not a key = value line, passed over"
                    : bad == NOKEY    ? "\"" + k + "\" is no key, the line is passed over"
                                      : k + " is not a setting of this game, kept as it is");
    }
    if (warned > MAXWARNINGS)
        crier::warning("%s: %lld more bad lines, not shown", crier::printable(path).c_str(),
                       (long long)(warned - MAXWARNINGS));
}

bool orrery::settings::load() {
    keep = false;
    const files::whole c = files::read(path, MAXSETTINGFILE, TOOLARGE);
    if (c.missing) {
        parse("");
        return true;
    }
    if (c.fault == nullptr && istext(bytesof(c))) {
        parse(bytesof(c));
        return true;
    }
    parse("");
    if (c.fault == nullptr || c.fault == TOOLARGE) {
        std::string aside = path + ".bad";
        struct stat st {};
        for (int n = 2; stat(aside.c_str(), &st) == 0; n++) aside = path + ".bad." + std::to_string(n);
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            saves::remember(path);
            saves::remember(aside);
            crier::warning("%s is no settings file: kept aside as %s, the defaults stand",
                           crier::printable(path).c_str(), crier::printable(aside).c_str());
            return false;
        }
        crier::error(
            "%s is no settings file and cannot be put aside (%s): the defaults stand, the file is left be",
            crier::printable(path).c_str(), std::strerror(errno));
    } else {
        // A folder in the file's place is no regular file either, as this has always said
        const char* why = std::strcmp(c.fault, "a directory") == 0 ? "not a regular file" : c.fault;
        crier::error("cannot read %s (%s): the defaults stand, the file is left be",
                     crier::printable(path).c_str(), why);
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
        const std::string_view k = keyof(l);
        const auto found = k.empty() ? entries.end() : entries.find(k);
        if (found != entries.end() && found->second.valid && changed(found->second)) {
            const entry& e = found->second;
            const auto index = static_cast<int32_t>(i);
            if (e.type != LIST && e.at == index) {
                emit(std::string(k), e);
                continue;
            }
            if (e.type == LIST && !e.items.empty() && e.items.front() == index) emit(std::string(k), e);
            if (e.type == LIST && std::find(e.items.begin(), e.items.end(), index) != e.items.end()) continue;
        }
        out += textof(l);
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
        crier::error("cannot save %s: the file there could not be read, and is left be",
                     crier::printable(path).c_str());
        return false;
    }
    const std::string written = render();
    const std::string why = writewhole(path, written);
    if (!why.empty()) {
        crier::error("cannot save %s: %s", crier::printable(path).c_str(), crier::printable(why).c_str());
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
