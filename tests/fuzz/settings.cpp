// Fuzz target: the settings loader with any bytes as the file, and any values saved and read
// back: what save() would write reads back to the same values and writes itself again
// unchanged, whatever the file held, and values of every kind come back exactly (a number a
// float holds, as the float)
#include <cmath>
#include <cstring>
#include <orrery/settings>
#include <string>
#include <vector>

#include "fuzz.h"

namespace {

// One key of each kind, declared alike in every settings the target makes
struct declared {
    bool& flag;
    int64_t& whole;
    double& number;
    std::string& word;
    std::vector<std::string>& items;

    explicit declared(orrery::settings& s)
        : flag(s.boolean("flag", true)),
          whole(s.integer("whole", 7)),
          number(s.real("number", 0.5)),
          word(s.text("word", "default")),
          items(s.list("items", {"one", "two"})) {}

    // A number a float holds exactly, with more digits than a float's, is written in the float's
    // shortest form (a slider's 0.3f as "0.3"): it reads back as the same float, not the same double
    bool operator==(const declared& o) const {
        const auto single = static_cast<float>(number);
        const bool fromfloat = std::isfinite(number) && static_cast<double>(single) == number;
        const bool same = number == o.number || (fromfloat && static_cast<float>(o.number) == single);
        const bool numbers = std::isnan(number) ? std::isnan(o.number)
                                                : same && std::signbit(number) == std::signbit(o.number);
        return flag == o.flag && whole == o.whole && numbers && word == o.word && items == o.items;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fields in(data, size);
    const bool changes = in.u8() % 2 == 1;
    const std::string file = in.text(255) + in.text(255) + in.text(255);

    // Any file: read, written, read again, the same values and the same text
    orrery::settings first("/nonexistent/fuzz.tdf");
    declared a(first);
    first.parse(file);
    if (changes) {
        a.flag = in.u8() % 2 == 1;
        a.whole = static_cast<int64_t>(uint64_t(in.u32()) << 32 | in.u32());
        uint64_t bits = uint64_t(in.u32()) << 32 | in.u32();
        std::memcpy(&a.number, &bits, sizeof bits);
        a.word = in.text(64);
        a.items.clear();
        for (int n = in.u8() % 5; n > 0; n--) a.items.push_back(in.text(16));
    }
    const std::string written = first.render();
    orrery::settings second("/nonexistent/fuzz.tdf");
    const declared b(second);
    second.parse(written);
    if (second.render() != written || !(a == b)) __builtin_trap();
    return 0;
}
